#include <algorithm>
#include <cerrno>

#include "files.h"
#include "files_internal.h"

namespace platform {

// ---- line reading ------------------------------------------------------------

std::vector<std::string> SplitLines(std::string_view text) {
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

bool LineReader::Fill(IoError& error) {
  if (eof_) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t had = buffer_.size();
  buffer_.resize(had + detail::kReadChunk);
  long n = file_.Read(buffer_.data() + had, detail::kReadChunk, error);
  buffer_.resize(had + static_cast<std::size_t>(std::max(n, 0L)));
  if (n == 0) eof_ = true;
  return n > 0;
}

bool LineReader::AtEnd() {
  if (pos_ < buffer_.size()) return false;
  // A read error is not the end: ReadLine meets it again and reports it.
  IoError ignored;
  Fill(ignored);
  return eof_ && pos_ >= buffer_.size();
}

bool LineReader::ReadLine(std::string& line, IoError& error) {
  std::size_t scanned = 0;  // bytes after pos_ already known to hold no line end
  for (;;) {
    std::size_t end = buffer_.find_first_of("\r\n", pos_ + scanned);
    if (std::min(end, buffer_.size()) - pos_ > kLongestLine) {
      error = MakeIoError(EOVERFLOW, file_.path());
      return false;
    }
    if (end != std::string::npos) {
      // A CR last in the buffer may be the first half of a CR LF.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !eof_) {
        scanned = end - pos_;
        if (!Fill(error) && !eof_) return false;
        continue;
      }
      line.assign(buffer_, pos_, end - pos_);
      pos_ = end + 1;
      lastEnd_ = buffer_[end] == '\n' ? End::LF : End::CR;
      if (buffer_[end] == '\r' && pos_ < buffer_.size() && buffer_[pos_] == '\n') {
        ++pos_;
        lastEnd_ = End::CRLF;
      }
      return true;
    }
    scanned = buffer_.size() - pos_;
    if (eof_ || !Fill(error)) {
      if (!eof_) return false;  // a read error
      if (pos_ == buffer_.size()) return false;
      line.assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      lastEnd_ = End::None;
      return true;
    }
  }
}

}  // namespace platform
