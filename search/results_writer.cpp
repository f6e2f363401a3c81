#include "results_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Files up to this length are read into the buffer.
constexpr off_t kSmallFile = 16 << 10;

// Errors that say the destination is full or refuses more; anything else
// from a kernel copy is retried the plain way.
bool isWriteFailure(int code) { return code == ENOSPC || code == EDQUOT || code == EFBIG; }

}  // namespace

ResultsWriter::ResultsWriter(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

bool ResultsWriter::WriteOut(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = platform::MakeIoError(n == 0 ? EIO : errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void ResultsWriter::Write(std::string_view data) {
  if (failed()) return;
  if (used_ + data.size() > kBufferSize) {
    if (!Flush()) return;
    if (data.size() >= kBufferSize) {
      WriteOut(data.data(), data.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data.data(), data.size());
  used_ += data.size();
}

bool ResultsWriter::Flush() {
  if (failed()) return false;
  const std::size_t pending = used_;
  used_ = 0;
  return pending == 0 || WriteOut(buffer_.get(), pending);
}

bool ResultsWriter::CopyFrom(int source, platform::IoError& readError) {
  struct stat st;
  if (fstat(source, &st) != 0) {
    readError = platform::MakeIoError(errno);
    return false;
  }
  // Small files join the buffer, so thousands of them cost few writes;
  // larger ones are copied by the kernel without passing through this
  // process, which saves copying them twice.
  if (!S_ISREG(st.st_mode))
    return CopyByReading(source, std::numeric_limits<off_t>::max(), readError);
  if (st.st_size < kSmallFile) return CopyByReading(source, st.st_size, readError);
  if (!Flush()) return true;  // the output is lost already; not the source's fault
  off_t left = st.st_size;
  while (left > 0) {
    ssize_t n = copy_file_range(source, nullptr, fd_, nullptr, static_cast<std::size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n == 0) return true;  // the file became shorter
    if (errno == EINTR) continue;
    if (isWriteFailure(errno)) {
      writeError_ = platform::MakeIoError(errno);
      return true;
    }
    // Not between these two files: the plain way from where the copy got
    // to (the call moves both offsets by what it copied).
    return CopyByReading(source, left, readError);
  }
  return true;
}

bool ResultsWriter::CopyByReading(int source, off_t size, platform::IoError& readError) {
  // Up to size bytes, the length when the file was opened; a regular file is
  // not read again for an end it has already reached.
  off_t copied = 0;
  for (;;) {
    if (used_ == kBufferSize && !Flush()) return true;
    ssize_t n = read(source, buffer_.get() + used_, kBufferSize - used_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readError = platform::MakeIoError(errno);
      return false;
    }
    if (failed()) return true;
    used_ += static_cast<std::size_t>(n);
    copied += n;
    if (n == 0 || copied >= size) return true;
  }
}
