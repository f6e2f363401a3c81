#include "pending_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "files_internal.h"

namespace platform {

PendingLine::PendingLine() = default;
PendingLine::~PendingLine() { Abandon(); }

bool PendingLine::Prepare(const std::string& path, IoError& error) {
  Abandon();
  place_ = std::make_unique<detail::Place>();
  int code = place_->Reach(path);
  struct stat st;
  if (code == 0 && fstatat(place_->folder(), place_->name(), &st, place_->StatFlags()) == 0)
    code = detail::UsableFileCode(st, place_->confined());
  else if (code == 0 && errno != ENOENT)
    code = errno;
  for (int attempt = 0; code == 0; ++attempt) {
    tempName_ = detail::TempBaseNameFor(detail::BaseNameOf(place_->name()));
    fd_ = openat(place_->folder(), place_->NameBeside(tempName_).c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt == 100) code = errno;
  }
  struct statx sx;
  if (code == 0 && statx(fd_, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) code = errno;
  if (code != 0) {
    error = MakeIoError(code, place_->path());
    Abandon();
    return false;
  }
  identity_ = detail::IdentityOf(sx);
  path_ = place_->path();
  pendingPath_ = place_->Beside(tempName_);
  return true;
}

bool PendingLine::Deliver(std::string_view line, IoError& error) {
  if (fd_ < 0) {
    error = MakeIoError(EBADF, path_);
    return false;
  }
  // Every line its reader has not yet taken is kept. A missing file is
  // looked up first: its open would search for a case variant again.
  struct stat st;
  const bool replacing = fstatat(place_->folder(), place_->name(), &st, place_->StatFlags()) == 0;
  if (replacing) {
    LockedFile current;
    if (!current.OpenReached(*place_, OpenMode::Read, error)) return false;
    std::unique_ptr<char[]> buffer(new char[detail::kReadChunk]);
    for (;;) {
      const long n = current.Read(buffer.get(), detail::kReadChunk, error);
      if (n < 0) return false;
      if (n == 0) break;
      if (!detail::WriteAll(fd_, std::string_view(buffer.get(), n), error, path_)) return false;
    }
  } else if (errno != ENOENT) {
    error = MakeIoError(errno, path_);
    return false;
  }
  const std::string text = std::string(line) + "\r\n";
  if (!detail::WriteAll(fd_, text, error, path_)) return false;
  // Exchanged with the file it replaces rather than renamed over it: a
  // rename over a file makes ext4 write the new one out at once, which slows
  // every save's flush of its master. The old file then goes. Where there is
  // none to exchange with, or the file system cannot exchange, a rename.
  const std::string pending = place_->NameBeside(tempName_);
  if (replacing && detail::RenameAt2(place_->folder(), pending.c_str(), place_->folder(),
                                     place_->name(), RENAME_EXCHANGE) == 0) {
    unlinkat(place_->folder(), pending.c_str(), 0);
  } else if ((replacing && errno != ENOENT && errno != EINVAL && errno != ENOSYS) ||
             renameat(place_->folder(), pending.c_str(), place_->folder(), place_->name()) != 0) {
    error = MakeIoError(errno, path_);
    return false;
  }
  tempName_.clear();
  Release();
  return true;
}

void PendingLine::Abandon() {
  if (fd_ >= 0 && !tempName_.empty())
    unlinkat(place_->folder(), place_->NameBeside(tempName_).c_str(), 0);
  Release();
}

void PendingLine::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  tempName_.clear();
  place_.reset();
}

}  // namespace platform
