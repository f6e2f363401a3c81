// The version viewer's reading of a program's version block: the block, its
// language and code page and its eight strings are kept between calls, as the
// last read left them.
#pragma once

#include <string>

struct VersionResourceStrings {
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string OriginalFileName;
  std::string ProductName;
  std::string ProductVersion;
};

// The longest string value that is read; longer ones are cut.
inline constexpr std::size_t kVersionValueBuffer = 128;

// Eight hexadecimal digits, language then code page: "040904B0".
extern std::string gVersionLangCodepage;
extern VersionResourceStrings gVersionStrings;

// The FileVersion when readVersionResource succeeds, else "".
std::string GetFileVersionString(const std::string& fileName);
// Reads the block and its eight strings; true when the trimmed ProductVersion
// is not empty.
bool readVersionResource(const std::string& fileName);
// One string of the loaded block, up to its first NUL and at most
// kVersionValueBuffer characters; "" when the block has no such string.
std::string queryStringFileInfo(const std::string& key);
