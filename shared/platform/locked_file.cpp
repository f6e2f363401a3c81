#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "files.h"
#include "files_internal.h"

// Open files with their locks, and the whole-file operations built on them.
namespace platform {
namespace {

using namespace detail;

// A file that another process keeps replacing is given up on after this many
// reopenings rather than chased forever.
constexpr int kReopenLimit = 16;

// Takes a flock without blocking; with wait, retries until the deadline.
// Returns 0 or the errno value (EBUSY for a lock held elsewhere).
int TakeLock(int fd, int kind, bool wait, Clock::time_point deadline) {
  for (;;) {
    if (flock(fd, kind | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (!wait || Clock::now() >= deadline) return EBUSY;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether the name still leads to the open file, whose state is left in
// opened: a file renamed over the name or deleted while we waited for its
// lock is not the one the caller meant.
bool StillNamed(int fd, const Place& place, struct stat& opened) {
  struct stat named;
  return fstat(fd, &opened) == 0 &&
         fstatat(place.folder(), place.name(), &named, place.StatFlags()) == 0 &&
         SameFile(opened, named);
}

// Never blocking: not on a pipe's other end, whatever the mode.
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
    case OpenMode::Hold:
      return O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    case OpenMode::Write:
      return O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;  // emptied once locked
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  }
  return O_RDONLY | O_NONBLOCK | O_CLOEXEC;
}

int LockKind(OpenMode mode) { return mode == OpenMode::Read ? LOCK_SH : LOCK_EX; }

// Whether the open file may be used: a regular file, and in the confined
// folder one of a single name; to be read, one within the limit for files
// that clients send; to be appended to, one below it, since its client may
// never collect what we write there.
int UsableCode(OpenMode mode, const Place& place, const struct stat& st) {
  const bool confined = place.confined();
  if (int code = UsableFileCode(st, confined)) return code;
  if (!confined) return 0;
  if (mode == OpenMode::Read) return st.st_size > kLargestClientFile ? EFBIG : 0;
  return mode == OpenMode::Append && st.st_size >= kLargestClientFile ? EFBIG : 0;
}

std::int64_t SizeOnceLocked(OpenMode mode, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return -1;
  return mode == OpenMode::Write ? 0 : st.st_size;
}

int OpenAt(const Place& place, int flags) {
  return openat(place.folder(), place.name(), flags | place.NoFollow(), 0666);
}

}  // namespace

// ---- open files with their locks ----------------------------------------

LockedFile::~LockedFile() { Close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      sizeWhenOpened_(other.sizeWhenOpened_),
      readLimit_(other.readLimit_),
      bytesRead_(other.bytesRead_) {
  other.fd_ = -1;
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    sizeWhenOpened_ = other.sizeWhenOpened_;
    readLimit_ = other.readLimit_;
    bytesRead_ = other.bytesRead_;
    other.fd_ = -1;
  }
  return *this;
}

void LockedFile::Opened(int fd, std::string path, std::int64_t size) {
  fd_ = fd;
  path_ = std::move(path);
  sizeWhenOpened_ = size;
}

std::int64_t LockedFile::SizeWhenOpened() const {
  if (sizeWhenOpened_ == kSizeNotLookedUp) {
    struct stat st;
    sizeWhenOpened_ = fstat(fd_, &st) == 0 ? SizeOnceLocked(OpenMode::Read, st) : -1;
  }
  return sizeWhenOpened_;
}

bool LockedFile::OpenQuickly(const std::string& path, OpenMode mode) {
  // A reader outside the confined folder needs nothing more: a search opens
  // thousands of small files, and a lookup costs more than the read that
  // finds a file's end.
  if (mode == OpenMode::Read && SurelyOutsideConfinedFolder(path)) {
    const int fd = open(path.c_str(), OpenFlags(mode));
    if (fd < 0) return false;
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    Opened(fd, path, kSizeNotLookedUp);
    return true;
  }
  Place place;
  if (place.Reach(path, /*resolveCase=*/false) != 0) return false;
  // Without O_CREAT: a missing exact name may have a case variant to write to.
  int fd = OpenAt(place, OpenFlags(mode) & ~O_CREAT);
  if (fd < 0) return false;
  struct stat st;
  // The lock before the size, so that the size is the one the lock keeps. A
  // reader that got in before a replacement reads the whole old version; a
  // writer must still make sure that it writes to the file of that name.
  bool opened = flock(fd, LockKind(mode) | LOCK_NB) == 0 && fstat(fd, &st) == 0 &&
                UsableCode(mode, place, st) == 0 &&
                (mode == OpenMode::Read || StillNamed(fd, place, st)) &&
                (mode != OpenMode::Write || ftruncate(fd, 0) == 0);
  if (!opened) {
    close(fd);
    return false;
  }
  Opened(fd, place.TakePath(), SizeOnceLocked(mode, st));
  readLimit_ = place.confined() ? kLargestClientFile : -1;
  return true;
}

bool LockedFile::Open(const std::string& path, OpenMode mode, IoError& error, bool wait) {
  Close();
  // The common case in three calls; anything else goes the full way below,
  // which also tells why it failed.
  if (OpenQuickly(path, mode)) return true;
  Place place;
  if (int code = place.Reach(path)) {
    error = MakeIoError(code, place.path());
    return false;
  }
  return OpenReached(place, mode, error, wait);
}

bool LockedFile::OpenReached(const detail::Place& place, OpenMode mode, IoError& error,
                             bool wait) {
  Close();
  const auto deadline = Clock::now() + kLockWait;
  for (int attempt = 0;; ++attempt) {
    int fd = OpenAt(place, OpenFlags(mode));
    if (fd < 0) {
      error = MakeIoError(errno, place.path());
      return false;
    }
    struct stat st;
    int code = fstat(fd, &st) != 0 ? errno : UsableCode(mode, place, st);
    if (code == 0) code = TakeLock(fd, LockKind(mode), wait, deadline);
    if (code == 0 && !StillNamed(fd, place, st)) code = attempt < kReopenLimit ? -1 : EBUSY;
    if (code == 0 && mode == OpenMode::Write && ftruncate(fd, 0) != 0) code = errno;
    if (code == 0) {
      Opened(fd, place.path(), SizeOnceLocked(mode, st));
      readLimit_ = place.confined() ? kLargestClientFile : -1;
      return true;
    }
    close(fd);
    if (code == -1) continue;  // replaced or deleted while we waited: open it again
    error = MakeIoError(code, place.path());
    return false;
  }
}

bool LockedFile::CreateNew(const std::string& path, IoError& error) {
  Close();
  Place place;
  if (int code = place.Reach(path, /*resolveCase=*/false)) {
    error = MakeIoError(code, path);
    return false;
  }
  // O_EXCL never follows a link in the last name either.
  int fd = OpenAt(place, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  if (fd < 0) {
    error = MakeIoError(errno, path);
    return false;
  }
  // Nobody else knows the new name yet, so the lock is free. The new file is
  // not emptied again: ext4 starts writing out a file emptied in place as
  // soon as it is closed, which would cost a large results file its speed.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = MakeIoError(errno, path);
    close(fd);
    unlinkat(place.folder(), place.name(), 0);
    return false;
  }
  Opened(fd, path, 0);
  return true;
}

void LockedFile::Close() {
  if (fd_ >= 0) close(fd_);  // closing the description releases its flock
  fd_ = -1;
  path_.clear();
  sizeWhenOpened_ = -1;
  readLimit_ = -1;
  bytesRead_ = 0;
}

bool detail::WriteAll(int fd, std::string_view data, IoError& error, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = MakeIoError(n == 0 ? EIO : errno, path);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool LockedFile::Write(std::string_view data, IoError& error) {
  if (fd_ < 0) {
    error = MakeIoError(EBADF, path_);
    return false;
  }
  return WriteAll(fd_, data, error, path_);
}

long LockedFile::Read(char* buffer, std::size_t size, IoError& error) {
  if (fd_ < 0) {
    error = MakeIoError(EBADF, path_);
    return -1;
  }
  for (;;) {
    ssize_t n = read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = MakeIoError(errno, path_);
      return -1;
    }
    // A client's file that grows while it is read is not followed for ever.
    bytesRead_ += n;
    if (readLimit_ >= 0 && bytesRead_ > readLimit_) {
      error = MakeIoError(EFBIG, path_);
      return -1;
    }
    return static_cast<long>(n);
  }
}

// ---- whole-file operations -----------------------------------------------

namespace {

// Exactly size bytes, or false.
bool ReadFully(LockedFile& file, char* buffer, std::size_t size) {
  IoError ignored;
  while (size > 0) {
    const long n = file.Read(buffer, size, ignored);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, IoError& error,
                   std::int64_t maxBytes) {
  LockedFile file;
  if (!file.Open(path, OpenMode::Read, error)) return false;
  std::string data;
  char buffer[kReadChunk];
  for (;;) {
    long n = file.Read(buffer, sizeof buffer, error);
    if (n < 0) return false;
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (maxBytes >= 0 && static_cast<std::int64_t>(data.size()) > maxBytes) {
      error = MakeIoError(EFBIG, file.path());
      return false;
    }
  }
  content = std::move(data);
  return true;
}

bool SameContent(const std::string& a, const std::string& b) {
  LockedFile first, second;
  IoError ignored;
  if (!first.Open(a, OpenMode::Read, ignored) || !second.Open(b, OpenMode::Read, ignored))
    return false;
  const std::int64_t size = first.SizeWhenOpened();
  if (size < 0 || size != second.SizeWhenOpened()) return false;
  // Piece by piece: neither file is ever held whole.
  std::unique_ptr<char[]> one(new char[kReadChunk]), two(new char[kReadChunk]);
  std::int64_t compared = 0;
  while (compared < size) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::int64_t>(size - compared, kReadChunk));
    if (!ReadFully(first, one.get(), piece) || !ReadFully(second, two.get(), piece) ||
        std::memcmp(one.get(), two.get(), piece) != 0)
      return false;
    compared += static_cast<std::int64_t>(piece);
  }
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view content, IoError& error) {
  ReplacingWriter writer;
  return writer.Open(path, error) && writer.Write(content, error) && writer.Commit(error);
}

bool AppendLine(const std::string& path, std::string_view text, IoError& error) {
  LockedFile file;
  if (!file.Open(path, OpenMode::Append, error)) return false;
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  // One write, so concurrent appenders never mix lines.
  if (file.Write(line, error)) return true;
  // Part of it may have landed before the disk filled: cut back, so that no
  // reader meets half a line and the next line does not join it.
  const std::int64_t before = file.SizeWhenOpened();
  if (before >= 0) {
    while (ftruncate(file.fd(), before) != 0 && errno == EINTR) {
    }
  }
  return false;
}

namespace {

// Acts on a file about to lose its name (act: 0 or the errno value) while it
// holds the file's exclusive lock, taken without waiting: a file that
// another of our programs holds keeps its name (EBUSY). A file we may not
// read is acted on after a look at it, as on Windows; none of our programs
// can hold what we cannot open.
template <class Act>
int WithNameHeld(const Place& place, Act act) {
  for (int attempt = 0;; ++attempt) {
    int fd = OpenAt(place, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
      struct stat st;
      const int code = fstatat(place.folder(), place.name(), &st, place.StatFlags()) != 0
                           ? errno
                           : UsableFileCode(st, place.confined());
      return code == 0 ? act() : code;
    }
    if (fd < 0) return errno;
    struct stat st;
    int code = fstat(fd, &st) != 0 ? errno : UsableFileCode(st, place.confined());
    if (code == 0) code = TakeLock(fd, LOCK_EX, false, Clock::now());
    if (code == 0 && !StillNamed(fd, place, st)) code = attempt < kReopenLimit ? -1 : EBUSY;
    if (code == 0) code = act();
    close(fd);
    if (code != -1) return code;  // else replaced meanwhile: open it again
  }
}

}  // namespace

bool DeleteFile(const std::string& path, IoError& error) {
  Place place;
  int code = place.Reach(path);
  if (code == 0)
    code = WithNameHeld(place,
                        [&] { return unlinkat(place.folder(), place.name(), 0) == 0 ? 0 : errno; });
  if (code == 0) return true;
  error = MakeIoError(code, place.path());
  return false;
}

bool RenameFile(const std::string& from, const std::string& to, IoError& error) {
  Place source, target;
  int code = source.Reach(from);
  if (code == 0) code = target.Reach(to);
  struct stat st;
  if (code == 0 && fstatat(target.folder(), target.name(), &st, target.StatFlags()) == 0)
    code = UsableFileCode(st, target.confined());
  if (code == 0)
    code = WithNameHeld(source, [&] {
      const int renamed = renameat(source.folder(), source.name(), target.folder(), target.name());
      return renamed == 0 ? 0 : errno;
    });
  if (code == 0) return true;
  error = MakeIoError(code, source.path());
  return false;
}

namespace {

RenameAt2Call& RenameAt2ForTests() {
  static RenameAt2Call call = nullptr;
  return call;
}

}  // namespace

int detail::RenameAt2(int fromFolder, const char* from, int toFolder, const char* to,
                      unsigned flags) {
  if (RenameAt2ForTests()) return RenameAt2ForTests()(fromFolder, from, toFolder, to, flags);
  return renameat2(fromFolder, from, toFolder, to, flags);
}

namespace {

// 0, or the errno value. Where the file system refuses the flag (an NFS
// client), a link under the new name and an unlink of the old do the same:
// the link fails while the name is taken. A kill between the two leaves two
// names of the file, which RenameFileNoReplace then mends.
int RenameNoReplaceAt(const Place& source, const Place& target) {
  if (RenameAt2(source.folder(), source.name(), target.folder(), target.name(),
                RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(source.folder(), source.name(), target.folder(), target.name(), 0) != 0) return errno;
  if (unlinkat(source.folder(), source.name(), 0) == 0) return 0;
  const int code = errno;
  unlinkat(target.folder(), target.name(), 0);
  return code;
}

}  // namespace

void detail::SetRenameAt2ForTests(RenameAt2Call call) { RenameAt2ForTests() = call; }

bool RenameFileNoReplace(const std::string& from, const std::string& to, IoError& error) {
  Place source, target;
  int code = source.Reach(from);
  if (code == 0) code = target.Reach(to, /*resolveCase=*/false);
  struct stat st, there;
  if (code == 0 && fstatat(source.folder(), source.name(), &st, source.StatFlags()) != 0)
    code = errno;
  // A rename cut short between its link and its unlink: the file has both
  // names, and only the old one has to go.
  if (code == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1 && source.path() != target.path() &&
      fstatat(target.folder(), target.name(), &there, target.StatFlags()) == 0 &&
      SameFile(st, there)) {
    if (unlinkat(source.folder(), source.name(), 0) == 0) return true;
    code = errno;
  }
  if (code == 0) code = WithNameHeld(source, [&] { return RenameNoReplaceAt(source, target); });
  if (code == 0) return true;
  error = MakeIoError(code, code == EEXIST ? target.path() : source.path());
  return false;
}

LockState FileLockState(const std::string& path) {
  Place place;
  if (place.Reach(path) != 0) return LockState::Untested;
  int fd = OpenAt(place, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LockState::Untested;
  struct stat st;
  int code = fstat(fd, &st) != 0 ? errno : RegularFileCode(st);
  // A shared lock conflicts only with a writer's exclusive one, so a reader
  // of the file does not count as holding it.
  if (code == 0) code = TakeLock(fd, LOCK_SH, false, Clock::now());
  close(fd);
  if (code == 0) return LockState::Free;
  return code == EBUSY ? LockState::Held : LockState::Untested;
}

namespace {

// Both take the locks of a copy: a file that another program writes is
// neither copied nor linked, and one that another program holds is not
// replaced. A file of the confined folder is never linked out of it: its
// client may write it in place.
bool CopyOrLink(const std::string& source, const std::string& destination, IoError& error,
                bool flush, bool link) {
  Place to;
  const int reached = to.Reach(destination);
  if (ResolveName(source) == to.path()) {
    error = MakeIoError(EINVAL, to.path());
    return false;
  }
  LockedFile in;
  if (!in.Open(source, OpenMode::Read, error)) return false;
  if (reached != 0) {
    error = MakeIoError(reached, to.path());
    return false;
  }
  struct stat sourceStat, destinationStat;
  if (fstat(in.fd(), &sourceStat) != 0) {
    error = MakeIoError(errno, in.path());
    return false;
  }
  const bool replacing = fstatat(to.folder(), to.name(), &destinationStat, to.StatFlags()) == 0;
  if (replacing && SameFile(sourceStat, destinationStat)) return true;
  // Only a file is replaced; anything else stays where it is.
  if (int code = replacing ? UsableFileCode(destinationStat, to.confined()) : 0) {
    error = MakeIoError(code, to.path());
    return false;
  }
  if (link && !LiesInConfinedFolder(in.path())) {
    LockedFile held;
    if (replacing && !held.Open(to.path(), OpenMode::Hold, error)) return false;
    const IoError linked = LinkOver(in.path(), to);
    if (!linked) return true;
    if (!NoLinkHere(linked)) {
      error = linked;
      return false;
    }
  }
  // A copy is a file of ours: it takes neither the source's mode nor the
  // mode of what it replaces.
  ReplacingWriter out;
  return out.Open(to.path(), error, ReplacingWriter::Mode::Own) && out.CopyFrom(in, error) &&
         out.Commit(error, flush);
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& destination, IoError& error,
              bool flush) {
  return CopyOrLink(source, destination, error, flush, /*link=*/false);
}

bool LinkOrCopyFile(const std::string& source, const std::string& destination, IoError& error) {
  return CopyOrLink(source, destination, error, /*flush=*/true, /*link=*/true);
}

bool MakeFolder(const std::string& path) {
  Place place;
  if (place.Reach(path) != 0) return false;
  if (mkdirat(place.folder(), place.name(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && fstatat(place.folder(), place.name(), &st, place.StatFlags()) == 0 &&
         S_ISDIR(st.st_mode);
}

}  // namespace platform
