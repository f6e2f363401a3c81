// The results file as it is written: a large buffer in front of one open
// descriptor, and whole files copied into it by the kernel. A search writes
// hundreds of megabytes here, so nothing goes through a line-at-a-time file
// object and no block is ever held in memory whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/files.h"

class ResultsWriter {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  // fd stays the caller's; it must not be opened for appending (the kernel
  // copy refuses such a file).
  explicit ResultsWriter(int fd);
  ResultsWriter(const ResultsWriter&) = delete;
  ResultsWriter& operator=(const ResultsWriter&) = delete;

  void Write(std::string_view data);
  // Copies the rest of the open file source to the output. False when the
  // source could not be read (readError says why); what was read is written.
  bool CopyFrom(int source, platform::IoError& readError);
  // Writes out what the buffer holds. False once any write has failed.
  bool Flush();
  // The first write failure; once there is one, everything else is dropped.
  bool failed() const { return static_cast<bool>(writeError_); }
  const platform::IoError& writeError() const { return writeError_; }

 private:
  bool WriteOut(const char* data, std::size_t size);
  bool CopyByReading(int source, off_t size, platform::IoError& readError);

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  platform::IoError writeError_;
};
