/*
 * Reads a program's version block and caches the block, its language and code page text, and its
 * eight strings in globals that stay as the last read left them. readVersionResource loads the
 * block, then builds gVersionLangCodepage from the Translation value. It then fills
 * gVersionStrings through queryStringFileInfo, which searches the cached gVersionBlock.
 * queryStringFileInfo therefore gives answers only for the file that readVersionResource last
 * loaded. GetFileVersionString rereads the whole block on every call.
 */
#include "version_resource.h"

#include <cstdio>
#include <string_view>

#include "foundation/text_utils.h"
#include "platform/version_info.h"

std::string gVersionLangCodepage;
VersionResourceStrings gVersionStrings;

namespace {
// Kept between calls so that queryStringFileInfo can search the block that readVersionResource
// loaded last.
std::string gVersionBlock;
}  // namespace

// An empty ProductVersion gives "" here, even when the block holds a FileVersion.
std::string GetFileVersionString(const std::string& fileName) {
  return readVersionResource(fileName) ? gVersionStrings.FileVersion : "";
}

// Every early return leaves gVersionStrings and gVersionLangCodepage as the previous read left
// them.
bool readVersionResource(const std::string& fileName) {
  if (platform::VersionBlockSize(fileName) == 0) return false;
  if (!platform::ReadVersionBlock(fileName, gVersionBlock)) return false;
  std::string_view translation;
  // A Translation value shorter than four bytes fails the read before any string is replaced.
  if (!platform::QueryVersionValue(gVersionBlock, "\\VarFileInfo\\Translation", translation) ||
      translation.size() < 4)
    return false;
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(translation[i]));
  };
  // Bytes 1 and 0 become the high half and bytes 3 and 2 the low half, so the bytes 12 34 56 78
  // give 0x34127856 and the text "34127856".
  const unsigned number = (byte(1) << 24) | (byte(0) << 16) | (byte(3) << 8) | byte(2);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", number);
  gVersionLangCodepage = hex;

  gVersionStrings.CompanyName = queryStringFileInfo("CompanyName");
  gVersionStrings.FileDescription = queryStringFileInfo("FileDescription");
  gVersionStrings.FileVersion = queryStringFileInfo("FileVersion");
  gVersionStrings.InternalName = queryStringFileInfo("InternalName");
  gVersionStrings.LegalCopyright = queryStringFileInfo("LegalCopyright");
  gVersionStrings.OriginalFileName = queryStringFileInfo("OriginalFileName");
  gVersionStrings.ProductName = queryStringFileInfo("ProductName");
  gVersionStrings.ProductVersion = queryStringFileInfo("ProductVersion");
  // All eight strings are already stored when this returns false.
  return !Trim(gVersionStrings.ProductVersion).empty();
}

std::string queryStringFileInfo(const std::string& key) {
  std::string_view value;
  if (!platform::QueryVersionValue(gVersionBlock,
                                   "\\StringFileInfo\\" + gVersionLangCodepage + "\\" + key, value))
    return "";
  // A value is cut first at its first NUL and then at kVersionValueBuffer, so 200 'v' characters
  // give 128.
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, kVersionValueBuffer));
}
