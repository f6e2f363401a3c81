#include "profile.h"

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "files.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// What one line of a settings file is. Reading and writing share this, so the
// writer finds exactly the line the reader would have read.
struct ParsedLine {
  enum Kind { Other, Comment, Section, Entry } kind = Other;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // entry value, trimmed
};

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  std::string_view text = TrimBlanks(line);
  if (text.empty()) return parsed;
  if (text.front() == ';') {
    parsed.kind = ParsedLine::Comment;
    return parsed;
  }
  if (text.front() == '[') {
    std::size_t close = text.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = ParsedLine::Section;
      parsed.name = TrimBlanks(text.substr(1, close - 1));
      return parsed;
    }
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = ParsedLine::Entry;
  parsed.name = TrimBlanks(text.substr(0, equals));
  parsed.value = TrimBlanks(text.substr(equals + 1));
  return parsed;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Where a key lives in a file's lines; npos parts are missing.
struct KeyPlace {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t section = npos;  // the section's header line
  std::size_t sectionEnd = 0;  // one past the section's last line
  std::size_t key = npos;      // the key's line
};

// The first section of that name wins, and within it the first key.
KeyPlace FindKey(const std::vector<std::string>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ParsedLine parsed = ParseLine(lines[i]);
    if (place.section == KeyPlace::npos) {
      if (parsed.kind == ParsedLine::Section && EqualsNoCase(parsed.name, section))
        place.section = i;
      continue;
    }
    if (parsed.kind == ParsedLine::Section) {
      place.sectionEnd = i;
      return place;
    }
    if (parsed.kind == ParsedLine::Entry && place.key == KeyPlace::npos &&
        EqualsNoCase(parsed.name, key))
      place.key = i;
  }
  place.sectionEnd = lines.size();
  return place;
}

// A line break in any part, a "]" in the section or a key that would read back
// as something else would change the file's structure; names with blanks
// around them would be read back without them, so the same name would never
// find its line again. Such writes are refused.
bool WritesCleanly(std::string_view section, std::string_view key, std::string_view value) {
  for (std::string_view part : {section, key, value})
    if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  if (TrimBlanks(section) != section || TrimBlanks(key) != key) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos) return false;
  if (!key.empty() && (key.front() == ';' || key.front() == '[')) return false;
  return true;
}

}  // namespace

ProfileText::ProfileText(std::string_view content) : lines_(SplitLines(content)) {}

void ProfileText::AppendLine(std::string line) { lines_.push_back(std::move(line)); }

bool ProfileText::Write(const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!WritesCleanly(section, key, value)) return false;
  std::string entry = key + "=" + value;
  KeyPlace place = FindKey(lines_, section, key);
  if (place.key != KeyPlace::npos) {
    lines_[place.key] = std::move(entry);
  } else if (place.section != KeyPlace::npos) {
    std::size_t last = place.section;
    for (std::size_t i = place.section + 1; i < place.sectionEnd; ++i)
      if (!TrimBlanks(lines_[i]).empty()) last = i;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(entry));
  } else {
    lines_.push_back("[" + section + "]");
    lines_.push_back(std::move(entry));
  }
  return true;
}

bool ProfileText::Read(const std::string& section, const std::string& key,
                       std::string& value) const {
  value.clear();
  KeyPlace place = FindKey(lines_, section, key);
  if (place.key == KeyPlace::npos) return false;
  std::string_view found = Unquote(ParseLine(lines_[place.key]).value);
  // The value is C text to its callers: it ends at a NUL byte.
  value.assign(found.substr(0, found.find('\0')));
  return true;
}

std::string ProfileText::Text() const {
  std::size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::size_t GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, std::string& value, std::size_t bufferSize) {
  value.clear();
  std::string content;
  IoError error;
  if (!ReadWholeFile(ResolveName(file), content, error)) return 0;
  std::string found;
  if (!ProfileText(content).Read(section, key, found) || bufferSize == 0) return 0;
  value.assign(found.substr(0, bufferSize - 1));
  return value.size();
}

bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file) {
  if (!WritesCleanly(section, key, value)) return false;
  const std::string path = ResolveName(file);
  std::string content;
  IoError error;
  // Only a file that is not there may be started afresh; one that cannot be
  // read now (held by another program) must not be overwritten.
  if (!ReadWholeFile(path, content, error) && error.code != ENOENT) return false;
  ProfileText text(content);
  text.Write(section, key, value);
  return ReplaceFile(path, text.Text(), error);
}

}  // namespace platform
