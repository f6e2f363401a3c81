#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "events.h"
#include "files.h"
#include "files_internal.h"

// A file written under a temporary name and renamed into place, through a
// buffer that whole files are copied into.
namespace platform {
namespace {

// Errors that say the destination is full or refuses more; anything else
// from a kernel copy is retried the plain way.
bool IsWriteFailure(int code) { return code == ENOSPC || code == EDQUOT || code == EFBIG; }

// The most the kernel copies in one call: between two calls the copy looks
// whether the program is to end.
constexpr std::size_t kKernelCopyPiece = std::size_t{8} << 20;

}  // namespace

ReplacingWriter::ReplacingWriter() = default;
ReplacingWriter::~ReplacingWriter() { Abandon(); }

bool ReplacingWriter::Open(const std::string& path, IoError& error, Mode mode,
                           bool keepContent) {
  Abandon();
  failure_ = IoError{};
  place_ = std::make_unique<detail::Place>();
  if (int code = place_->Reach(path)) {
    error = MakeIoError(code, place_->path());
    place_.reset();
    return false;
  }
  target_ = place_->path();
  mode_t kept = 0;  // 0: the mode a new file is created with
  struct stat st;
  if (fstatat(place_->folder(), place_->name(), &st, place_->StatFlags()) == 0) {
    // Only a file is replaced: a folder, pipe or (in the confined folder) a
    // link or a second name of a file stays where it is.
    if (int code = detail::UsableFileCode(st, place_->confined())) {
      error = MakeIoError(code, target_);
      Abandon();
      return false;
    }
    if (!targetLock_.Open(target_, keepContent ? OpenMode::Read : OpenMode::Hold, error)) {
      Abandon();
      return false;
    }
    if (mode == Mode::KeepTarget && !place_->confined()) kept = st.st_mode & 07777;
  }
  for (int attempt = 0;; ++attempt) {
    tempName_ = detail::TempBaseNameFor(detail::BaseNameOf(place_->name()));
    if (temp_.CreateNew(place_->Beside(tempName_), error)) break;
    if (error.code != EEXIST || attempt == 100) {
      error = MakeIoError(error.code, target_);
      Abandon();
      return false;
    }
  }
  if (kept != 0 && fchmod(temp_.fd(), kept) != 0) {
    error = MakeIoError(errno, target_);
    Abandon();
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  if (keepContent && targetLock_.IsOpen() && !CopyFrom(targetLock_, error)) {
    Abandon();
    return false;
  }
  return true;
}

void ReplacingWriter::Abandon() {
  if (temp_.IsOpen()) {
    temp_.Close();
    unlinkat(place_->folder(), place_->NameBeside(tempName_).c_str(), 0);
  }
  tempName_.clear();
  targetLock_.Close();
  place_.reset();
  used_ = 0;
}

bool ReplacingWriter::SetPermissions(unsigned permissions, IoError& error) {
  if (!IsOpen()) {
    error = failure_ ? failure_ : MakeIoError(EBADF, target_);
    return false;
  }
  if (fchmod(temp_.fd(), permissions) == 0) return true;
  return Fail(MakeIoError(errno, target_), error);
}

bool ReplacingWriter::Fail(const IoError& failure, IoError& error) {
  // Whatever was written is incomplete: it must never replace the target.
  Abandon();
  failure_ = failure;
  error = failure;
  return false;
}

bool ReplacingWriter::WriteOut(std::string_view data, IoError& error) {
  IoError failure;
  return temp_.Write(data, failure) || Fail(MakeIoError(failure.code, target_), error);
}

bool ReplacingWriter::Flush(IoError& error) {
  const std::size_t pending = used_;
  used_ = 0;
  return pending == 0 || WriteOut(std::string_view(buffer_.get(), pending), error);
}

bool ReplacingWriter::Write(std::string_view data, IoError& error) {
  if (!IsOpen()) {
    error = failure_ ? failure_ : MakeIoError(EBADF, target_);
    return false;
  }
  if (used_ + data.size() > kBufferSize) {
    if (!Flush(error)) return false;
    if (data.size() >= kBufferSize) return WriteOut(data, error);
  }
  std::memcpy(buffer_.get() + used_, data.data(), data.size());
  used_ += data.size();
  return true;
}

bool ReplacingWriter::CopyFrom(LockedFile& source, IoError& error) {
  if (!IsOpen()) {
    error = failure_ ? failure_ : MakeIoError(EBADF, target_);
    return false;
  }
  // Small files join the buffer, so thousands of them cost few writes;
  // larger ones are copied by the kernel without passing through this
  // process, which saves copying them twice. A regular file is copied as
  // long as it was when opened, which its lock has kept it.
  const std::int64_t size = source.SizeWhenOpened();
  if (size < 0) return CopyByReading(source, std::numeric_limits<std::int64_t>::max(), error);
  if (size < kSmallFile) return CopyByReading(source, size, error);
  if (!Flush(error)) return false;
  off_t left = size;
  while (left > 0) {
    if (TerminationRequested()) return Fail(MakeIoError(ECANCELED, target_), error);
    ssize_t n = copy_file_range(source.fd(), nullptr, temp_.fd(), nullptr,
                                std::min(static_cast<std::size_t>(left), kKernelCopyPiece), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n == 0) return true;  // the file became shorter
    if (errno == EINTR) continue;
    if (IsWriteFailure(errno)) return Fail(MakeIoError(errno, target_), error);
    // Not between these two files: the plain way from where the copy got
    // to (the call moves both offsets by what it copied).
    return CopyByReading(source, left, error);
  }
  return true;
}

bool ReplacingWriter::CopyByReading(LockedFile& source, std::int64_t size, IoError& error) {
  // Up to size bytes: a regular file is not read again for an end it has
  // already reached.
  std::int64_t copied = 0;
  for (;;) {
    if (copied >= size) return true;
    if (TerminationRequested()) return Fail(MakeIoError(ECANCELED, target_), error);
    if (used_ == kBufferSize && !Flush(error)) return false;
    long n = source.Read(buffer_.get() + used_, kBufferSize - used_, error);
    if (n < 0) return false;
    used_ += static_cast<std::size_t>(n);
    copied += n;
    if (n == 0) return true;
  }
}

bool ReplacingWriter::Commit(IoError& error, bool flush) {
  if (!IsOpen()) {
    error = failure_ ? failure_ : MakeIoError(EINVAL, target_);
    return false;
  }
  if (!Flush(error)) return false;
  if ((flush && fsync(temp_.fd()) != 0) ||
      renameat(place_->folder(), place_->NameBeside(tempName_).c_str(), place_->folder(),
               place_->name()) != 0) {
    error = MakeIoError(errno, target_);
    Abandon();
    return false;
  }
  temp_.Close();
  tempName_.clear();
  targetLock_.Close();
  place_.reset();
  return true;
}

}  // namespace platform
