#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Whether the name still leads to the open file: a file renamed over the name
// or deleted while we waited for its lock is not the one the caller meant.
bool StillNamed(int fd, const std::string& name) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && stat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY | O_CLOEXEC;
    case OpenMode::Write:
      return O_WRONLY | O_CREAT | O_CLOEXEC;  // emptied once locked
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  }
  return O_RDONLY | O_CLOEXEC;
}

// ---- replacement through a temporary file, shared by ReplacingWriter and
// CopyFile ----

void DropReplacement(std::string& tempPath, LockedFile& temp, LockedFile& targetLock) {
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
  if (stat(target.c_str(), &st) == 0) {
    // Append mode takes the exclusive lock without emptying the file.
    if (!targetLock.Open(target, OpenMode::Append, error)) return false;
    if ((st.st_mode & 07777) != 0) mode = st.st_mode & 07777;
  }
  for (int attempt = 0;; ++attempt) {
    tempPath = TempNameFor(target);
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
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
                       LockedFile& targetLock, IoError& error, bool flush = true) {
  if (!temp.IsOpen()) {
    error = MakeIoError(EINVAL, target);
    return false;
  }
  if ((flush && fsync(temp.fd()) != 0) || rename(tempPath.c_str(), target.c_str()) != 0) {
    error = MakeIoError(errno, target);
    DropReplacement(tempPath, temp, targetLock);
    return false;
  }
  temp.Close();
  tempPath.clear();
  targetLock.Close();
  return true;
}

}  // namespace

// ---- open files with their locks ----------------------------------------

LockedFile::~LockedFile() { Close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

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
  return writer.Open(path, error) && writer.Write(content, error) && writer.Commit(error);
}

bool AppendLine(const std::string& path, std::string_view text, IoError& error) {
  LockedFile file;
  if (!file.Open(path, OpenMode::Append, error)) return false;
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  return file.Write(line, error);  // one write, so concurrent appenders never mix lines
}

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

LockState FileLockState(const std::string& path) {
  int fd = open(ResolveName(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LockState::Untested;
  struct stat st;
  int code = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  // A shared lock conflicts only with a writer's exclusive one, so a reader
  // of the file does not count as holding it.
  if (code == 0) code = TakeLock(fd, LOCK_SH, false, Clock::now());
  close(fd);
  if (code == 0) return LockState::Free;
  return code == EBUSY ? LockState::Held : LockState::Untested;
}

bool CopyFile(const std::string& source, const std::string& destination, IoError& error,
              bool flush) {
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
  if (!BeginReplacement(to, tempPath, temp, targetLock, sourceStat.st_mode & 07777, error))
    return false;
  char buffer[kReadChunk];
  for (;;) {
    long n = in.Read(buffer, sizeof buffer, error);
    if (n == 0) break;
    if (n < 0 || !temp.Write(std::string_view(buffer, static_cast<std::size_t>(n)), error)) {
      DropReplacement(tempPath, temp, targetLock);
      return false;
    }
  }
  return FinishReplacement(to, tempPath, temp, targetLock, error, flush);
}

bool MakeFolder(const std::string& path) {
  const std::string name = ResolveName(path);
  if (mkdir(name.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- an atomic writer ----------------------------------------------------------

ReplacingWriter::~ReplacingWriter() {
  if (IsOpen()) {
    IoError ignored;
    Commit(ignored);
  }
}

bool ReplacingWriter::Open(const std::string& path, IoError& error) {
  Abandon();
  target_ = ResolveName(path);
  return BeginReplacement(target_, tempPath_, temp_, targetLock_, 0, error);
}

bool ReplacingWriter::Write(std::string_view data, IoError& error) {
  if (temp_.Write(data, error)) return true;
  // Whatever was written is incomplete: never let it replace the target.
  Abandon();
  return false;
}

bool ReplacingWriter::Commit(IoError& error) {
  return FinishReplacement(target_, tempPath_, temp_, targetLock_, error);
}

void ReplacingWriter::Abandon() { DropReplacement(tempPath_, temp_, targetLock_); }

}  // namespace platform
