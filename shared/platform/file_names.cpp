/*
 * Answers questions about names on disk: ASCII case-insensitive comparison and wildcard matching,
 * mapping a spelled path onto the case that exists, existence, size, time and stamp queries,
 * folder listings, and turning errno values into short descriptions. Most queries first pass the
 * name through Place::Reach. Only when Reach returns 0 do they stat what Place::folder and
 * Place::name designate, so they see the same name a later open would. Listings hand a filter to
 * ReadFolder and copy names out of its FolderEntry results. MakeIoError itself queries the disk
 * for ENOENT, to tell a missing file from a missing folder.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "files.h"
#include "files_internal.h"

// Names, queries, listings and error texts.
namespace platform {
namespace detail {

// Device and inode together identify one file, so two names for it, such as a hard link or another
// spelling, compare equal.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An empty folder leaves the name as given, and a folder already ending in '/' gets no second one:
// "d/" with "x" and "d" with "x" both give "d/x".
std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Trailing slashes are dropped first, but never the last character, so "/" stays "/". "a/b//"
// becomes "a/b" and yields "a"; "/x" yields "/"; "x" yields ".".
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A trailing slash gives an empty result: "a/b/" yields "", and "b" with no slash yields itself.
std::string BaseNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Maps the kind of file to its errno value: 0 for a regular file, ELOOP for a link (seen only when
// the stat did not follow it), EISDIR for a folder and ENXIO for anything else.
int RegularFileCode(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

// When confined, a regular file with more than one hard link is refused with EMLINK even though
// its type is fine; unconfined, only the type counts.
int UsableFileCode(const struct stat& st, bool confined) {
  if (int code = RegularFileCode(st)) return code;
  return confined && st.st_nlink > 1 ? EMLINK : 0;
}

}  // namespace detail

namespace {

using namespace detail;

// 0 when the name exists (a dangling link counts), else the errno value.
int LookUp(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

// The first name in the folder (case variants ordered by their bytes) that
// equals name without regard to case; empty when there is none.
std::string FindCaseVariant(const std::string& folder, const std::string& name) {
  // Keeping the smallest match makes the choice independent of readdir order: with "README" and
  // "Readme" both present, "README" wins because 'E' is a smaller byte than 'e'. An unopenable
  // folder gives the same empty result as no match.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return "";
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (EqualsNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best;
}

// The lambda holds the view, not a copy of the characters, so the function may only be called
// while the caller's pattern still lives; the listings here use it only within their own call.
std::function<bool(std::string_view)> Matching(std::string_view pattern) {
  return [pattern](std::string_view name) { return WildcardMatch(pattern, name); };
}

}  // namespace

// ---- names --------------------------------------------------------------

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// The result is Place::path whatever Reach returned, so a name that cannot be reached still yields
// a path.
std::string ResolveName(const std::string& path) {
  Place place;
  place.Reach(path);
  return place.path();
}

// A name that already exists, a dangling link included, comes back unchanged without a walk. For
// "/Data/new.txt" where only "/data" exists: "/Data" fails with ENOENT, FindCaseVariant("/",
// "Data") gives "data", then "/data/new.txt" fails with no variant, and the result is
// "/data/new.txt".
std::string detail::ResolveUnconfined(const std::string& path) {
  if (path.empty() || LookUp(path) == 0) return path;
  // Walk the components; once one is found neither exactly nor in another
  // case, nothing below it can exist and the rest stays as spelled.
  std::string resolved;
  std::size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  bool searching = true;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::size_t end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(start, end - start);
    // Empty parts from "//", and "." or "..", are kept as spelled and never looked up.
    if (searching && !part.empty() && part != "." && part != "..") {
      int code = LookUp(resolved + part);
      if (code != 0) {
        // Only ENOENT leads to a folder scan; any other failure, such as EACCES or ENOTDIR, stops
        // the search at once.
        std::string variant = code == ENOENT ? FindCaseVariant(resolved, part) : "";
        if (variant.empty())
          searching = false;
        else
          part = variant;
      }
    }
    resolved += part;
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

// '*' matches any run, '?' any one character, and letters compare ignoring ASCII case. For "a*c"
// against "abcbc": 'a' matches, '*' records starAt 1, each mismatch makes the star take one more
// character, and 'c' finally matches the last character with p at the end: true.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;  // also names without a dot
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperChar(pattern[p]) == UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // This holds only when just stars were left to skip, as with "ab*" against "ab".
  return p == pattern.size();
}

// ---- queries -----------------------------------------------------------------

namespace {

// The state of the resolved name; false when there is none to be had.
bool StatOf(const std::string& path, struct stat& st) {
  // Reach must return 0 before the stat runs; the flags come from Place::StatFlags, so whether a
  // final link is followed is up to Place.
  Place place;
  return place.Reach(path) == 0 &&
         fstatat(place.folder(), place.name(), &st, place.StatFlags()) == 0;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

// Unlike FileExists, this also refuses whatever UsableFileCode rejects, including files with
// several hard links when Place reports confined.
bool UsableFileExists(const std::string& path) {
  Place place;
  struct stat st;
  return place.Reach(path) == 0 &&
         fstatat(place.folder(), place.name(), &st, place.StatFlags()) == 0 &&
         UsableFileCode(st, place.confined()) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

// AT_SYMLINK_NOFOLLOW makes any entry count, a dangling link or a folder included, where
// FileExists would say false.
bool NameIsTaken(const std::string& path) {
  Place place;
  struct stat st;
  return place.Reach(path) == 0 &&
         fstatat(place.folder(), place.name(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Folders and other kinds also report a time; only a link seen unfollowed is refused, and out is
// untouched on false.
bool FileTime(const std::string& path, std::time_t& out) {
  struct stat st;
  if (!StatOf(path, st) || S_ISLNK(st.st_mode)) return false;
  out = st.st_mtime;
  return true;
}

// -1 stands both for a name that cannot be reached and for one that is not a regular file.
std::int64_t FileSize(const std::string& path) {
  struct stat st;
  if (!StatOf(path, st) || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Times become nanoseconds: 12 seconds and 5 nanoseconds give 12000000005. The mode keeps the
// permission, setuid, setgid and sticky bits and drops the file type bits.
std::optional<FileStamp> ReadFileStamp(const std::string& path) {
  struct stat st;
  if (!StatOf(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return FileStamp{st.st_dev,        st.st_ino,        st.st_size,
                   ns(st.st_mtim),   ns(st.st_ctim),   static_cast<unsigned>(st.st_mode & 07777)};
}

// ---- listings ----------------------------------------------------------------

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
  // The code ReadFolder returns is dropped, so an unreadable folder shows up only as an empty or
  // short list.
  std::vector<FolderEntry> found;
  ReadFolder(folder, Matching(pattern), false, false, found);
  std::vector<std::string> names;
  names.reserve(found.size());
  for (FolderEntry& entry : found) names.push_back(std::move(entry.name));
  return names;
}

bool ListFilesReportingOdd(const std::string& folder,
                           const std::function<bool(std::string_view)>& keep,
                           std::vector<std::string>& files, std::vector<std::string>& odd,
                           IoError& error) {
  std::vector<FolderEntry> found;
  // odd is cleared before the read so it holds only this folder's reports; files is replaced only
  // on success, so after a failure it keeps the caller's earlier contents.
  odd.clear();
  if (int code = ReadFolder(folder, keep, false, false, found, &odd); code != 0) {
    error = MakeIoError(code, folder);
    return false;
  }
  files.clear();
  files.reserve(found.size());
  for (FolderEntry& entry : found) files.push_back(std::move(entry.name));
  return true;
}

std::vector<ListEntry> ListEntries(const std::string& folder, std::string_view pattern) {
  std::vector<FolderEntry> found;
  // Differs from ListFiles only in passing true as the first flag and copying each entry's
  // isFolder; read errors are dropped here too.
  ReadFolder(folder, Matching(pattern), true, false, found);
  std::vector<ListEntry> entries;
  entries.reserve(found.size());
  for (FolderEntry& entry : found) entries.push_back({std::move(entry.name), entry.isFolder});
  return entries;
}

bool ListFilesWithSizes(const std::string& folder,
                        const std::function<bool(std::string_view)>& keep,
                        std::vector<FileEntry>& files, IoError& error) {
  std::vector<FolderEntry> found;
  // Differs from ListFilesReportingOdd in passing true as the second flag and keeping each entry's
  // size; files is replaced only on success.
  if (int code = ReadFolder(folder, keep, false, true, found); code != 0) {
    error = MakeIoError(code, folder);
    return false;
  }
  files.clear();
  files.reserve(found.size());
  for (FolderEntry& entry : found) files.push_back({std::move(entry.name), entry.size});
  return true;
}

// ---- errors --------------------------------------------------------------

IoError MakeIoError(int code, const std::string& path) {
  // Code 0 yields an empty description. For ENOENT the parent folder is checked on disk:
  // "/a/b.txt" with "/a" present reads "File not found", otherwise "Path not found". Codes not
  // listed fall back to strerror's text.
  IoError error;
  error.code = code;
  switch (code) {
    case 0:
      break;
    case ENOENT:
      error.description = FolderExists(ParentOf(path)) ? "File not found" : "Path not found";
      break;
    case ENOTDIR:
      error.description = "Path not found";
      break;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
      error.description = "Permission denied";
      break;
    case EISDIR:
    case ENXIO:   // a pipe, socket or device where a file was expected
    case ELOOP:   // a link where none is followed
    case EMLINK:  // a second name of a file, where it may name one outside
      error.description = "Path/File access error";
      break;
    case EFBIG:
      error.description = "File too large";
      break;
    case EOVERFLOW:
      error.description = "Line too long";
      break;
    case ECANCELED:
      error.description = "Stopped: the program is ending";
      break;
    case ENOSPC:
      error.description = "Disk full";
      break;
    case EMFILE:
    case ENFILE:
      error.description = "Too many files";
      break;
    case EINVAL:
      error.description = "Invalid procedure call or argument";
      break;
    default:
      error.description = std::strerror(code);
      break;
  }
  return error;
}

// Components that do not exist yet are peeled off the end into missing until a prefix resolves,
// then reattached. For "/srv/new/sub" where only "/srv" exists, missing grows to "/sub" then
// "/new/sub", realpath canonicalizes "/srv", and the result is that plus "/new/sub".
std::string RealFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string missing;
  for (;;) {
    char resolved[PATH_MAX];
    if (!folder.empty() && realpath(detail::ResolveUnconfined(folder).c_str(), resolved))
      return std::string(resolved) + missing;
    const std::size_t slash = folder.find_last_of('/');
    // When no prefix resolved before reaching the first component, or a single component below the
    // root, the result is empty.
    if (slash == std::string::npos || slash == 0) return "";
    const std::string name = folder.substr(slash + 1);
    // A missing ".." cannot be reattached without knowing where it leads, so the whole answer is
    // empty.
    if (name == "..") return "";
    // Empty parts from doubled slashes and "." add nothing to missing.
    if (!name.empty() && name != ".") missing = "/" + name + missing;
    folder.erase(slash);
  }
}

}  // namespace platform
