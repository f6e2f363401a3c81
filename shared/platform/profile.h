// Sectioned settings files ("[section]", "key=value" lines), read and written
// one value at a time with the rules Windows programs expect of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Copies the value of key in section of file into value, cut to fit a buffer of
// bufferSize characters with its terminator (at most bufferSize - 1 characters),
// and returns the number of characters copied. Section and key names match
// without regard to case; lines starting with ";" are comments; blanks around
// names and values are dropped and a value in matching quotes loses them.
// A missing file, section or key and an empty value all give 0 and "".
std::size_t GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, std::string& value, std::size_t bufferSize);

// Sets key in section of file to value. Only that line changes; a missing key
// is added at the end of its section, a missing section at the end of the file,
// a missing file is created. The file is replaced atomically; lines end in
// CR LF. False when the file could not be written.
bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file);

// A settings file's lines in memory, read and changed by the same rules as the
// file itself: for a file that is built whole and then written once.
class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string_view content);

  // A line as it is, such as a comment.
  void AppendLine(std::string line);
  // Changes the lines as WriteProfileString changes the file; false when the
  // write is refused (a line break, or a name that would read back otherwise).
  bool Write(const std::string& section, const std::string& key, const std::string& value);
  // The value as GetProfileString reads it, without a length limit; false
  // when the key is missing.
  bool Read(const std::string& section, const std::string& key, std::string& value) const;
  // The whole content, every line ended by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace platform
