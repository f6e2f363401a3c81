// Helpers shared by the parts of the file layer; not for use outside it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace platform {
struct FileIdentity;
}

namespace platform::detail {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;

// ASCII only, as every "without regard to case" rule folds.
inline char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameFile(const struct stat& a, const struct stat& b);
std::string JoinName(const std::string& folder, const std::string& name);
// The folder part of a path, without its final "/"; "." for a bare name.
std::string ParentOf(std::string path);
std::string BaseNameOf(const std::string& path);

// Where a path leads: an open folder and a name in it, for the *at calls.
// Below the confined folder (files.h) every folder on the way is opened
// without following a link and ".." is refused; the last name is to be used
// with NoFollow() and StatFlags(), so a link there is never followed either.
// Elsewhere the folder is AT_FDCWD and the name the whole path.
class Place {
 public:
  Place() = default;
  ~Place();
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  // 0, or the errno value of a folder on the way that could not be opened
  // (ELOOP for a link, EACCES for ".."). With resolveCase every name is
  // resolved like ResolveName resolves it.
  int Reach(const std::string& path, bool resolveCase = true);
  int folder() const { return folder_; }
  const char* name() const { return confined_ ? name_.c_str() : path_.c_str(); }
  // The path reached, names resolved: for messages and as the file's name.
  const std::string& path() const { return path_; }
  // The same, handed over by a place that is no longer used: a search opens
  // thousands of files and copies each name once.
  std::string TakePath() { return std::move(path_); }
  bool confined() const { return confined_; }
  int NoFollow() const { return confined_ ? O_NOFOLLOW : 0; }
  int StatFlags() const { return confined_ ? AT_SYMLINK_NOFOLLOW : 0; }
  // Another name in the same folder: as a path, and as a name to be used
  // with folder().
  std::string Beside(const std::string& name) const;
  std::string NameBeside(const std::string& name) const;

  // The first name in an open folder (case variants ordered by their bytes)
  // that equals name without regard to case; empty when there is none.
  static std::string FindCaseVariantAt(int folder, const std::string& name);

 private:
  void Release();
  // Outside the users folder: the path as it stands.
  int ReachOutside(const std::string& path, bool resolveCase);

  std::shared_ptr<const void> roots_;  // keeps the users folder's descriptor open
  int folder_ = AT_FDCWD;
  bool ownsFolder_ = false;
  std::string name_;
  std::string path_;
  bool confined_ = false;
};

// True when path cannot lie below the confined folder, as Place::Reach
// would find: the common case of a file opened elsewhere, answered mostly
// without a lock.
bool SurelyOutsideConfinedFolder(const std::string& path);

bool IsLinkAt(int folder, const char* name);
// ResolveName for a path outside the confined folder.
std::string ResolveUnconfined(const std::string& path);
// Opens a folder for reading its names, through Place; nullptr with the
// errno value in error (ELOOP for a link below the confined folder).
DIR* OpenFolder(const std::string& folder, bool& confined, int& error);

// The descriptor's file is a regular file; 0, or the errno value that tells
// why not (EISDIR for a folder, ENXIO for a pipe, socket or device).
// (ELOOP for a link, as lstat sees it).
int RegularFileCode(const struct stat& st);
// RegularFileCode, and in the confined folder a file with more than one name
// is refused as a link is (EMLINK): it may be a second name of a file outside.
int UsableFileCode(const struct stat& st, bool confined);

struct FolderEntry {
  std::string upper;  // the sort key, made once
  std::string name;
  bool isFolder = false;
  std::int64_t size = 0;  // where sizes were asked for
};

// Reads a folder: names starting with "." are left out, and a name that keep
// turns down costs no lookup. The entry's type comes from the folder itself
// where it can; a link is followed, and a link loop or a dangling link is left
// out. Sorted by upper-cased name. errno's value when the folder cannot be read.
// In the confined folder a link is never followed: it is left out and, like
// a pipe, socket or device, named in odd when odd is given; so is, then, a
// file with more than one name.
int ReadFolder(const std::string& folder, const std::function<bool(std::string_view)>& keep,
               bool includeFolders, bool wantSizes, std::vector<FolderEntry>& found,
               std::vector<std::string>* odd = nullptr);

// Writes all of data, in as few write() calls as the kernel allows; errors
// name path.
bool WriteAll(int fd, std::string_view data, IoError& error, const std::string& path);

// What tells the file that st describes from others (file_info.h).
FileIdentity IdentityOf(const struct statx& st);

// A fresh temporary name beside target: "." + its name + ".tmp." + this
// process's id + "." + a counter. The start-up clean-up knows our temporary
// files by this form.
std::string TempNameFor(const std::string& target);
// The same name without its folder, for a name in an open folder.
std::string TempBaseNameFor(const std::string& targetName);
// The writing process's id when name has the form above, else 0.
long TempNameOwner(const std::string& name);

// renameat2 as the file layer calls it. A test puts in its place one that
// refuses a flag (EINVAL), as an NFS client does; nullptr puts the system's
// back.
using RenameAt2Call = int (*)(int fromFolder, const char* from, int toFolder, const char* to,
                              unsigned flags);
void SetRenameAt2ForTests(RenameAt2Call call);
int RenameAt2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);

// Gives the file from the name to, in one step: a link under a temporary name
// beside to, renamed over it. The link's or the rename's error.
IoError LinkOver(const std::string& from, const Place& to);

}  // namespace platform::detail
