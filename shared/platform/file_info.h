// The properties of one file in one look, in place of the Windows file-time
// and attribute functions: times, size and the flags that have a meaning here.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "files.h"

namespace platform {

// What tells one file from another: a file put under the same name later
// (renamed over it, or made anew after a delete) has another identity,
// whatever its content.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The birth time in nanoseconds where the file system keeps one (else 0),
  // since a freed inode number may soon be given to a new file.
  std::int64_t born = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  std::int64_t size = 0;
  std::time_t accessed = 0;
  std::time_t modified = 0;
  std::time_t created = 0;  // the birth time where the file system keeps one, else modified
  bool readOnly = false;    // no write bit at all
  bool hidden = false;      // the name starts with "."
  bool directory = false;
  bool compressed = false;  // the file system compresses it
  FileIdentity identity;
};

// Opens the file or folder (name resolved) for reading, without waiting, and
// reads its properties; false, with the error, when it cannot be opened or is
// neither a regular file nor a folder (a named pipe, a socket, a device).
bool ReadFileInfo(const std::string& path, FileInfo& info, IoError& error);

}  // namespace platform
