// Sectioned settings files ("[section]", "key=value" lines), read and written
// one value at a time with the rules Windows programs expect of them.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace platform
