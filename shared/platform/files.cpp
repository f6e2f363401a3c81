/*
 * Opens files under flock locks, replaces them atomically, lists and queries names, and reads text
 * line by line. Each path is first passed through ResolveName, which maps missing components onto
 * existing ones differing only in ASCII case. LockedFile takes a shared lock for reading and an
 * exclusive one for writing or appending. After locking it checks that the name still leads to the
 * opened file and reopens when it was replaced. ReplacingWriter and CopyFile write a hidden
 * temporary file beside the target while holding the target's exclusive lock, then fsync and
 * rename it over the target, in the order Open, Write, Commit. LineReader pulls chunks through
 * LockedFile::Read.
 */
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Size of the stack buffers in ReadWholeFile and CopyFile, and how much each LineReader::Fill asks
// for.
constexpr std::size_t kReadChunk = 64 * 1024;
// A file that another process keeps replacing is given up on after this many
// reopenings rather than chased forever.
constexpr int kReopenLimit = 16;

// Only ASCII a to z change; every other byte, including those of non-ASCII letters, stays, so each
// case-insensitive comparison here is ASCII-only.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders by uppercased name and breaks ties by raw bytes: "b", "a", "A" sort as "A", "a", "b",
// since "A" and "a" tie and 'A' is the smaller byte.
bool LessByUpperName(const std::string& a, const std::string& b) {
  std::string ua = UpperAscii(a), ub = UpperAscii(b);
  return ua != ub ? ua < ub : a < b;  // case variants in a fixed order
}

// 0 when the name exists (a dangling link counts), else the errno value.
int LookUp(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder part of a path, without its final "/"; "." for a bare name.
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first name in the folder (case variants ordered by their bytes) that
// equals name without regard to case; empty when there is none.
std::string FindCaseVariant(const std::string& folder, const std::string& name) {
  // Keeping the smallest match makes the result independent of readdir order; an unopenable folder
  // gives the same empty result as no match.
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

// Takes a flock without blocking; with wait, retries until the deadline.
// Returns 0 or the errno value (EBUSY for a lock held elsewhere).
int TakeLock(int fd, int kind, bool wait, Clock::time_point deadline) {
  for (;;) {
    if (flock(fd, kind | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    // EWOULDBLOCK becomes EBUSY, which MakeIoError describes as "Permission denied".
    if (!wait || Clock::now() >= deadline) return EBUSY;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether the name still leads to the open file: a file renamed over the name
// or deleted while we waited for its lock is not the one the caller meant.
bool StillNamed(int fd, const std::string& name) {
  struct stat opened, named;
  // fstat looks at the open descriptor and stat follows the name, links included; a name that no
  // longer exists fails stat and so counts as different.
  return fstat(fd, &opened) == 0 && stat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

// Write omits O_TRUNC: emptying at open time would wipe a file another holder still has locked, so
// LockedFile::Open truncates only after locking and checking the name.
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY | O_CLOEXEC;
    case OpenMode::Write: return O_WRONLY | O_CREAT | O_CLOEXEC;  // emptied once locked
    case OpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  }
  // Reached only for a value outside the three modes.
  return O_RDONLY | O_CLOEXEC;
}

// For "dir/report.txt" in process 4242 with the counter at 3 this gives
// "dir/.report.txt.tmp.4242.3". The leading dot keeps ListFolder from showing it, the pid and
// atomic counter keep processes and threads apart, and the target's folder keeps the later rename
// on one filesystem.
std::string TempNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return JoinName(ParentOf(target), "." + BaseNameOf(target) + ".tmp." +
                                        std::to_string(getpid()) + "." +
                                        std::to_string(++counter));
}

// ---- replacement through a temporary file, shared by ReplacingWriter and
// CopyFile ----

void DropReplacement(std::string& tempPath, LockedFile& temp, LockedFile& targetLock) {
  // The temporary file is unlinked only while still open, so once FinishReplacement has renamed it
  // nothing is removed; a second call finds nothing open and does nothing further.
  if (temp.IsOpen()) {
    temp.Close();
    unlink(tempPath.c_str());
  }
  tempPath.clear();
  targetLock.Close();
}

// Locks an existing target and creates the temporary file beside it. The
// temporary file takes the target's permission bits, else modeForNew (0 keeps
// the default).
bool BeginReplacement(const std::string& target, std::string& tempPath, LockedFile& temp,
                      LockedFile& targetLock, mode_t modeForNew, IoError& error) {
  mode_t mode = modeForNew;
  struct stat st;
  // A missing target takes no lock, and the new file gets modeForNew.
  if (stat(target.c_str(), &st) == 0) {
    // Append mode takes the exclusive lock without emptying the file.
    if (!targetLock.Open(target, OpenMode::Append, error)) return false;
    if ((st.st_mode & 07777) != 0) mode = st.st_mode & 07777;
  }
  // O_EXCL guarantees the temporary name is new; a clash with a leftover file retries with the
  // next counter value, up to 101 tries, and any other failure ends at once.
  for (int attempt = 0;; ++attempt) {
    tempPath = TempNameFor(target);
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The file is closed and reopened through LockedFile, without waiting, so it is held under
      // an exclusive lock; Write mode empties it, which changes nothing for a file just created.
      close(fd);
      break;
    }
    if (errno != EEXIST || attempt == 100) {
      error = MakeIoError(errno, target);
      tempPath.clear();
      targetLock.Close();
      return false;
    }
  }
  if (!temp.Open(tempPath, OpenMode::Write, error, false) ||
      (mode != 0 && fchmod(temp.fd(), mode) != 0)) {
    // A failed Open has already filled error; only a failed fchmod leaves errno to report.
    if (temp.IsOpen()) error = MakeIoError(errno, tempPath);
    temp.Close();
    unlink(tempPath.c_str());
    tempPath.clear();
    targetLock.Close();
    return false;
  }
  return true;
}

bool FinishReplacement(const std::string& target, std::string& tempPath, LockedFile& temp,
                       LockedFile& targetLock, IoError& error) {
  // A replacement never begun, already dropped or already finished has no open temporary file and
  // gets EINVAL.
  if (!temp.IsOpen()) {
    error = MakeIoError(EINVAL, target);
    return false;
  }
  // fsync comes first so the new bytes are on disk before the target's name points at them; rename
  // then swaps the name in one step, so readers see either the old file or the whole new one.
  if (fsync(temp.fd()) != 0 || rename(tempPath.c_str(), target.c_str()) != 0) {
    error = MakeIoError(errno, target);
    DropReplacement(tempPath, temp, targetLock);
    return false;
  }
  temp.Close();
  tempPath.clear();
  // The lock released here belongs to the old file, now unnamed; anyone waiting on it in
  // LockedFile::Open then fails StillNamed and reopens the new file.
  targetLock.Close();
  return true;
}

// Collects regular files, plus folders when includeFolders is set, whose names match pattern,
// sorts them by LessByUpperName and builds each result with makeEntry. An unopenable folder gives
// an empty list.
template <typename Entry, typename MakeEntry>
std::vector<Entry> ListFolder(const std::string& folder, std::string_view pattern,
                              bool includeFolders, MakeEntry makeEntry) {
  std::string resolved = ResolveName(folder.empty() ? "." : folder);
  std::vector<std::pair<std::string, bool>> found;
  if (DIR* dir = opendir(resolved.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // Each name starting with '.' is skipped, which covers "." and "..", hidden files and the
      // temporary files TempNameFor makes.
      if (name.empty() || name[0] == '.' || !WildcardMatch(pattern, name)) continue;
      struct stat st;
      // stat follows a link to what it names; a link loop or a dangling link
      // fails here and is left out.
      if (stat(JoinName(resolved, name).c_str(), &st) != 0) continue;
      bool isFolder = S_ISDIR(st.st_mode);
      if (S_ISREG(st.st_mode) || (includeFolders && isFolder)) found.emplace_back(name, isFolder);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return LessByUpperName(a.first, b.first); });
  std::vector<Entry> result;
  result.reserve(found.size());
  for (auto& [name, isFolder] : found) result.push_back(makeEntry(std::move(name), isFolder));
  return result;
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

// From the first component with no match on, the spelling is kept: "Docs/A/b" with only "docs"
// present, and no case variant of "A" inside it, becomes "docs/A/b".
std::string ResolveName(const std::string& path) {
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
    if (searching && !part.empty() && part != "." && part != "..") {
      int code = LookUp(resolved + part);
      if (code != 0) {
        // Any failure other than ENOENT, such as EACCES or ENOTDIR, stops the search without
        // scanning.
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

// '?' takes any one character and letters compare ignoring ASCII case: "?.TXT" matches "a.txt" but
// not "ab.txt", since with no star seen there is nothing to backtrack to.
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
  // True only when just stars were left to skip, as with "ab*" against "ab".
  return p == pattern.size();
}

// ---- queries -----------------------------------------------------------------

bool FileExists(const std::string& path) {
  // stat follows links, so a link to a regular file counts and a dangling link does not.
  struct stat st;
  return stat(ResolveName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return stat(ResolveName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any kind of entry reports its time, folders included; out is untouched on false.
bool FileTime(const std::string& path, std::time_t& out) {
  struct stat st;
  if (stat(ResolveName(path).c_str(), &st) != 0) return false;
  out = st.st_mtime;
  return true;
}

// -1 covers both a missing name and one that is not a regular file.
std::int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(ResolveName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// ---- listings ----------------------------------------------------------------

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
  // Folders are left out, and makeEntry keeps just the name.
  return ListFolder<std::string>(folder, pattern, false,
                                 [](std::string name, bool) { return name; });
}

std::vector<ListEntry> ListEntries(const std::string& folder, std::string_view pattern) {
  return ListFolder<ListEntry>(folder, pattern, true, [](std::string name, bool isFolder) {
    return ListEntry{std::move(name), isFolder};
  });
}

// ---- errors --------------------------------------------------------------

IoError MakeIoError(int code, const std::string& path) {
  // For ENOENT the parent folder is checked on disk: "/a/b.txt" with "/a" present reads "File not
  // found", otherwise "Path not found". Unlisted codes use strerror's text.
  IoError error;
  error.code = code;
  switch (code) {
    case 0: break;
    case ENOENT:
      error.description = FolderExists(ParentOf(path)) ? "File not found" : "Path not found";
      break;
    case ENOTDIR: error.description = "Path not found"; break;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS: error.description = "Permission denied"; break;
    case EISDIR: error.description = "Path/File access error"; break;
    case ENOSPC: error.description = "Disk full"; break;
    case EMFILE:
    case ENFILE: error.description = "Too many files"; break;
    case EINVAL: error.description = "Invalid procedure call or argument"; break;
    default: error.description = std::strerror(code); break;
  }
  return error;
}

// ---- open files with their locks ----------------------------------------

LockedFile::~LockedFile() { Close(); }

// Setting the source's fd_ to -1 stops its destructor from closing the descriptor, which would
// also release the lock now owned here.
LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    // Closing first releases the file this object held rather than leaking its descriptor and
    // lock.
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

// Each pass opens, rejects folders with EISDIR, locks (shared for Read, exclusive otherwise),
// checks that the name still leads to the file and only then truncates for Write. kLockWait sets
// one deadline for all passes. Attempts 0 to 15 reopen after a replacement and attempt 16 reports
// EBUSY, so there are at most 17 opens.
bool LockedFile::Open(const std::string& path, OpenMode mode, IoError& error, bool wait) {
  Close();
  const std::string name = ResolveName(path);
  const int kind = mode == OpenMode::Read ? LOCK_SH : LOCK_EX;
  const auto deadline = Clock::now() + kLockWait;
  for (int attempt = 0;; ++attempt) {
    int fd = open(name.c_str(), OpenFlags(mode), 0666);
    if (fd < 0) {
      error = MakeIoError(errno, name);
      return false;
    }
    struct stat st;
    // Opening a folder read-only succeeds, so folders are caught by fstat rather than by open.
    int code = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (code == 0) code = TakeLock(fd, kind, wait, deadline);
    if (code == 0 && !StillNamed(fd, name)) code = attempt < kReopenLimit ? -1 : EBUSY;
    if (code == 0 && mode == OpenMode::Write && ftruncate(fd, 0) != 0) code = errno;
    if (code == 0) {
      fd_ = fd;
      path_ = name;
      return true;
    }
    close(fd);
    if (code == -1) continue;  // replaced or deleted while we waited: open it again
    error = MakeIoError(code, name);
    return false;
  }
}

void LockedFile::Close() {
  if (fd_ >= 0) close(fd_);  // closing the description releases its flock
  fd_ = -1;
  path_.clear();
}

// Loops because write may take only part of the data; a zero return becomes EIO so the loop cannot
// spin. After a failure, some of data may already be in the file.
bool LockedFile::Write(std::string_view data, IoError& error) {
  if (fd_ < 0) {
    error = MakeIoError(EBADF, path_);
    return false;
  }
  while (!data.empty()) {
    ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = MakeIoError(n == 0 ? EIO : errno, path_);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Returns the byte count, 0 at the end of the file, or -1 with error filled; EINTR is retried.
long LockedFile::Read(char* buffer, std::size_t size, IoError& error) {
  if (fd_ < 0) {
    error = MakeIoError(EBADF, path_);
    return -1;
  }
  for (;;) {
    ssize_t n = read(fd_, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    error = MakeIoError(errno, path_);
    return -1;
  }
}

// ---- whole-file operations -----------------------------------------------

bool ReadWholeFile(const std::string& path, std::string& content, IoError& error) {
  // content is assigned only after the whole file has been read, so on failure the caller's string
  // is unchanged. The shared lock keeps exclusive LockedFile users of the same file waiting until
  // the read ends.
  LockedFile file;
  if (!file.Open(path, OpenMode::Read, error)) return false;
  std::string data;
  char buffer[kReadChunk];
  for (;;) {
    long n = file.Read(buffer, sizeof buffer, error);
    if (n < 0) return false;
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  content = std::move(data);
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view content, IoError& error) {
  ReplacingWriter writer;
  // The && chain stops at the first failure, so Commit runs only after every byte reached the
  // temporary file; a failed Write has already abandoned it.
  return writer.Open(path, error) && writer.Write(content, error) && writer.Commit(error);
}

bool AppendLine(const std::string& path, std::string_view text, IoError& error) {
  LockedFile file;
  if (!file.Open(path, OpenMode::Append, error)) return false;
  std::string line;
  line.reserve(text.size() + 2);
  // Lines end in CR LF, which SplitLines and LineReader treat as a single line end.
  line.append(text).append("\r\n");
  return file.Write(line, error);  // one write, so concurrent appenders never mix lines
}

// The file is locked exclusively without waiting, so one another LockedFile holds gives EBUSY,
// reported as "Permission denied", and the unlink happens while the lock is held. Folders get
// EISDIR rather than being removed. A file replaced between open and lock is reopened, within
// kReopenLimit.
bool DeleteFile(const std::string& path, IoError& error) {
  const std::string name = ResolveName(path);
  for (int attempt = 0;; ++attempt) {
    // O_NONBLOCK: opening a pipe must not stall the delete.
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = MakeIoError(errno, name);
      return false;
    }
    struct stat st;
    int code = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (code == 0) code = TakeLock(fd, LOCK_EX, false, Clock::now());
    if (code == 0 && !StillNamed(fd, name)) code = attempt < kReopenLimit ? -1 : EBUSY;
    if (code == 0 && unlink(name.c_str()) != 0) code = errno;
    close(fd);
    if (code == -1) continue;
    if (code == 0) return true;
    error = MakeIoError(code, name);
    return false;
  }
}

// Copying a file onto itself is refused by equal resolved names and again by equal device and
// inode, which catches hard links and other spellings. The copy goes to a temporary file renamed
// over the destination, so the destination never holds a partial copy.
bool CopyFile(const std::string& source, const std::string& destination, IoError& error) {
  const std::string from = ResolveName(source);
  const std::string to = ResolveName(destination);
  if (from == to) {
    error = MakeIoError(EINVAL, to);
    return false;
  }
  LockedFile in;
  if (!in.Open(from, OpenMode::Read, error)) return false;
  struct stat sourceStat, destinationStat;
  if (fstat(in.fd(), &sourceStat) != 0) {
    error = MakeIoError(errno, from);
    return false;
  }
  if (stat(to.c_str(), &destinationStat) == 0 && SameFile(sourceStat, destinationStat)) {
    error = MakeIoError(EINVAL, to);
    return false;
  }

  std::string tempPath;
  LockedFile temp, targetLock;
  // The source's permission bits apply only to a new destination; an existing one keeps its own,
  // so a 0755 source over an existing 0644 file gives 0644.
  if (!BeginReplacement(to, tempPath, temp, targetLock, sourceStat.st_mode & 07777, error))
    return false;
  char buffer[kReadChunk];
  for (;;) {
    long n = in.Read(buffer, sizeof buffer, error);
    if (n == 0) break;
    // On a read failure Read has already filled error; either way the temporary file is removed
    // and the destination stays untouched.
    if (n < 0 || !temp.Write(std::string_view(buffer, static_cast<std::size_t>(n)), error)) {
      DropReplacement(tempPath, temp, targetLock);
      return false;
    }
  }
  return FinishReplacement(to, tempPath, temp, targetLock, error);
}

bool MakeFolder(const std::string& path) {
  // An existing name counts as success only when it is a folder, and stat follows links, so a link
  // to a folder counts; 0777 is reduced by the umask.
  const std::string name = ResolveName(path);
  if (mkdir(name.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- an atomic writer ----------------------------------------------------------

ReplacingWriter::~ReplacingWriter() {
  // A writer destroyed while open commits what it holds and drops any error; one whose Write
  // failed was already abandoned, so Commit finds no temporary file and the target stays as it
  // was.
  if (IsOpen()) {
    IoError ignored;
    Commit(ignored);
  }
}

bool ReplacingWriter::Open(const std::string& path, IoError& error) {
  // An unfinished earlier replacement is dropped first, releasing its target lock and removing its
  // temporary file.
  Abandon();
  target_ = ResolveName(path);
  // modeForNew 0 means a new target keeps the mode open gave it, 0666 less the umask; an existing
  // target keeps its own bits.
  return BeginReplacement(target_, tempPath_, temp_, targetLock_, 0, error);
}

bool ReplacingWriter::Write(std::string_view data, IoError& error) {
  if (temp_.Write(data, error)) return true;
  // Whatever was written is incomplete: never let it replace the target.
  Abandon();
  return false;
}

bool ReplacingWriter::Commit(IoError& error) {
  // After a successful Commit the temporary file is closed and tempPath_ is empty, so a second
  // Commit reports EINVAL.
  return FinishReplacement(target_, tempPath_, temp_, targetLock_, error);
}

void ReplacingWriter::Abandon() { DropReplacement(tempPath_, temp_, targetLock_); }

// ---- line reading ------------------------------------------------------------

std::vector<std::string> SplitLines(std::string_view text) {
  // CR, LF and CR LF each end one line: "a\r\nb\n\nc" gives "a", "b", "" and "c". A final line end
  // adds no empty line, so "a\n" gives just "a", and empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// Consumed bytes before pos_ are dropped first, so the buffer holds only unread data and pos_
// becomes 0. The buffer grows by kReadChunk, then shrinks to the bytes actually read, so a failed
// read adds nothing. Returns true only when bytes were added, and a zero-byte read marks the end.
bool LineReader::Fill(IoError& error) {
  if (eof_) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t had = buffer_.size();
  buffer_.resize(had + kReadChunk);
  long n = file_.Read(buffer_.data() + had, kReadChunk, error);
  buffer_.resize(had + static_cast<std::size_t>(std::max(n, 0L)));
  if (n == 0) eof_ = true;
  return n > 0;
}

// May read from the file to find out, which changes the buffer but not which line comes next.
bool LineReader::AtEnd() {
  if (pos_ < buffer_.size()) return false;
  // A read error is not the end: ReadLine meets it again and reports it.
  IoError ignored;
  Fill(ignored);
  return eof_ && pos_ >= buffer_.size();
}

// Returns false both at the end and on a read error, and only the error case fills error. A last
// line with no ending is still returned.
bool LineReader::ReadLine(std::string& line, IoError& error) {
  std::size_t scanned = 0;  // bytes after pos_ already known to hold no line end
  for (;;) {
    // scanned counts from pos_, and Fill moves pos_ to 0 while keeping the unread bytes in front,
    // so the offset stays valid across fills and old bytes are not searched again.
    std::size_t end = buffer_.find_first_of("\r\n", pos_ + scanned);
    if (end != std::string::npos) {
      // A CR last in the buffer may be the first half of a CR LF.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !eof_) {
        // For "ab\r" with more to come, the scan resumes at the CR after the fill; if "\nc"
        // arrives, "ab" is returned and pos_ lands on 'c'.
        scanned = end - pos_;
        // Fill may return false because it reached the end; then eof_ is set and the CR is taken
        // as a line end on the next pass.
        if (!Fill(error) && !eof_) return false;
        continue;
      }
      line.assign(buffer_, pos_, end - pos_);
      pos_ = end + 1;
      if (buffer_[end] == '\r' && pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
      return true;
    }
    scanned = buffer_.size() - pos_;
    if (eof_ || !Fill(error)) {
      if (!eof_) return false;  // a read error
      // Nothing is left after the last line end, so this is the end of the input.
      if (pos_ == buffer_.size()) return false;
      line.assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      return true;
    }
  }
}

}  // namespace platform
