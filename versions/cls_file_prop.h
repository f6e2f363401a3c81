// The properties of one file, read in one call (FindFileInfo): attributes,
// the three times, the size, the eight version strings, the type name and an
// icon index, and a report text of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vbruntime.h"

class clsFileProp {
 public:
  std::int32_t IconIndex() const { return iconIndex_; }
  const std::string& FileType() const { return fileType_; }
  bool Compress() const { return compressed_; }
  bool Temporary() const { return false; }
  bool Normal() const { return normal_; }
  bool Archive() const { return false; }
  bool Directory() const { return directory_; }
  bool System() const { return false; }
  bool Hidden() const { return hidden_; }
  bool ReadOnly() const { return readOnly_; }
  const std::string& LastWriteTime() const { return lastWriteText_; }
  const std::string& LastAccessTime() const { return lastAccessText_; }
  const std::string& CreationTime() const { return creationText_; }
  const std::string& ByteSize() const { return byteSize_; }
  const std::string& ProductVersion() const { return versions_[7]; }
  const std::string& ProductName() const { return versions_[6]; }
  const std::string& OriginalFileName() const { return versions_[5]; }
  const std::string& LegalCopyright() const { return versions_[4]; }
  const std::string& InternalName() const { return versions_[3]; }
  const std::string& FileVersion() const { return versions_[2]; }
  const std::string& FileDescription() const { return versions_[1]; }
  const std::string& CompanyName() const { return versions_[0]; }
  const std::string& FileName() const { return fileName_; }

  // Reads everything. A file that cannot be opened gives the warning "Can't
  // open the file" and leaves the object as it was. The icon is always 0.
  void FindFileInfo(const std::string& fileName, bool largeIcon);
  // "yyyy-mm-dd hh:mm:ss"
  std::string GetDateCreated() const;
  std::string GetDateModified() const;
  // "yyyy-mm-dd"
  std::string GetDateAccessed() const;
  // The times, three version strings and the flags, one per line.
  std::string GetAllFileInfo() const;

 private:
  std::string fileName_;
  std::string byteSize_;
  std::string creationText_, lastAccessText_, lastWriteText_;
  vb::DateTime creation_, lastAccess_, lastWrite_;
  std::string versions_[8];
  bool readOnly_ = false, hidden_ = false, directory_ = false, normal_ = false, compressed_ = false;
  std::string fileType_;
  std::int32_t iconIndex_ = 0;
};

// The value of key in a version block found as the raw text search finds it:
// after the key's first occurrence and its NUL, padded to 4, up to the next
// NUL or the block's end, at most 128 characters. False when the key is not
// in the block.
bool FindRawVersionValue(std::string_view block, std::string_view key, std::string& value);
