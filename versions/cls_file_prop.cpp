/*
 * Gathers one file's properties in FindFileInfo and turns them into text: the three times, the
 * size, the attributes, the type name and eight version strings. FindFileInfo reads the file
 * information first and returns without touching any field when that fails. Otherwise it
 * overwrites the times, flags, name, size, type and icon, and fills each version string with
 * FindRawVersionValue from the raw version block. The date getters and GetAllFileInfo only format
 * the stored DateTime values and flags, so they show whatever the last successful call stored, or
 * the default DateTime before any call.
 */
#include "cls_file_prop.h"

#include "platform/dialogs.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/version_block.h"
#include "platform/version_info.h"
#include "qtplatform/qt_file_type.h"
#include "version_resource.h"

namespace {

// The keys as the block stores them, in the order of the version strings.
constexpr const char* kVersionKeys[8] = {"CompanyName",  "FileDescription", "FileVersion",
                                         "InternalName", "LegalCopyright",  "OriginalFilename",
                                         "ProductName",  "ProductVersion"};
// FindFileInfo cuts the type name to this many characters.
constexpr std::size_t kTypeNameLength = 80;

// Fields are not padded, so 6 Aug 2003 9:05:02 gives "2003-8-6 at 9:5:2".
std::string timeText(const vb::DateTime& time) { return vb::Format(time, "yyyy-m-d\" at \"h:n:s"); }

// Padded day with month and weekday names, such as "06-Aug-2003 (Wed)".
std::string dayText(const vb::DateTime& time) { return vb::Format(time, "dd-MMM-yyyy (DDD)"); }

std::string flagText(bool flag) { return flag ? "True" : "False"; }

}  // namespace

// Only the first occurrence of the key counts, and the value is read at a fixed offset after it
// rather than from a parsed structure.
bool FindRawVersionValue(std::string_view block, std::string_view key, std::string& value) {
  const std::size_t at = block.find(key);
  if (at == std::string_view::npos) return false;
  // The key and its NUL are rounded up to a multiple of 4. For example, "FileVersion" (11 + 1 =
  // 12) starts 12 bytes on, and "InternalName" (12 + 1 = 13) starts 16 bytes on.
  const std::size_t start = at + platform::versionblock::Align4(key.size() + 1);
  // A key found at the very end still counts as found, with an empty value.
  if (start >= block.size()) {
    value.clear();
    return true;
  }
  std::string_view rest = block.substr(start);
  // The value ends at the next NUL, or at the block's end if there is none.
  rest = rest.substr(0, rest.find('\0'));
  value = std::string(rest.substr(0, kVersionValueBuffer));
  return true;
}

void clsFileProp::FindFileInfo(const std::string& fileName, bool largeIcon) {
  if (fileName.empty()) return;
  platform::FileInfo info;
  platform::IoError error;
  if (!platform::ReadFileInfo(fileName, info, error)) {
    platform::MsgBox("Can't open the file", platform::Buttons::OK, "", platform::Icon::Exclamation);
    return;
  }
  // The three times are kept both as DateTime, for the getters and the report, and as unpadded
  // text.
  lastAccess_ = vb::DateTime::FromTime(info.accessed);
  creation_ = vb::DateTime::FromTime(info.created);
  lastWrite_ = vb::DateTime::FromTime(info.modified);
  lastAccessText_ = timeText(lastAccess_);
  creationText_ = timeText(creation_);
  lastWriteText_ = timeText(lastWrite_);

  readOnly_ = info.readOnly;
  hidden_ = info.hidden;
  directory_ = info.directory;
  compressed_ = info.compressed;
  // True only when none of the four flags is set, so a read-only hidden file is not Normal.
  normal_ = !readOnly_ && !hidden_ && !directory_ && !compressed_;

  // The stored name is the argument upper-cased in ASCII, not a name read back from the file.
  fileName_ = platform::UpperAscii(fileName);
  // Digit grouping such as 1234567 gives "1,234,567 bytes". A size of 0 formats to nothing, which
  // gives " bytes".
  byteSize_ = vb::Format(static_cast<double>(info.size), "###,###,###") + " bytes";

  std::string block;
  // versions_ is not cleared first, so a file without a readable block keeps the strings from an
  // earlier call.
  if (platform::VersionBlockSize(fileName) > 0 && platform::ReadVersionBlock(fileName, block))
    for (int i = 0; i < 8; ++i) FindRawVersionValue(block, kVersionKeys[i], versions_[i]);

  fileType_ = fileTypeName(fileName).substr(0, kTypeNameLength);
  // The icon index is always reset to 0, whatever largeIcon is.
  iconIndex_ = 0;
}

std::string clsFileProp::GetDateCreated() const {
  return vb::Format(creation_, "yyyy-mm-dd") + " " + vb::Format(creation_, "hh:mm:ss");
}

std::string clsFileProp::GetDateModified() const {
  return vb::Format(lastWrite_, "yyyy-mm-dd") + " " + vb::Format(lastWrite_, "hh:mm:ss");
}

// Unlike the other two getters, this one gives the date only.
std::string clsFileProp::GetDateAccessed() const { return vb::Format(lastAccess_, "yyyy-mm-dd"); }

std::string clsFileProp::GetAllFileInfo() const {
  const std::string end = "\r\n";
  // The three times share the first line, separated by two spaces. The version strings and flags
  // follow, one per CRLF line, with an empty line after IconIndex.
  return "File Created on = " + dayText(creation_) + " at " + vb::Format(creation_, "hh:mm:ss") +
         "  " + "Last Written on = " + dayText(lastWrite_) + " at " +
         vb::Format(lastWrite_, "hh:mm:ss") + "  " + "Last Accessed on= " + dayText(lastAccess_) +
         end + "OriginalFileName= " + OriginalFileName() + end +
         "ProductName     = " + ProductName() + end + "FileVersion     = " + FileVersion() + end +
         "Temporary       = " + flagText(Temporary()) + end +
         "IconIndex       = " + std::to_string(iconIndex_) + end + end +
         "Normal          = " + flagText(Normal()) + end +
         "Archive         = " + flagText(Archive()) + end +
         "ReadOnly        = " + flagText(ReadOnly()) + end +
         "System          = " + flagText(System()) + end +
         "Hidden          = " + flagText(Hidden()) + end +
         "Compress        = " + flagText(Compress()) + end;
}
