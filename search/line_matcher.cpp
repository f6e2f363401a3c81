#include "line_matcher.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// A plain loop the compiler turns into vector code.
void UpperCopy(const char* from, char* to, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(from[i]);
    to[i] = static_cast<char>(c - ((static_cast<unsigned char>(c - 'a') < 26) << 5));
  }
}

// Just past the last line end of data[0, size), or 0 when there is none. A
// CR LF cut in two by the buffer reads as a CR end and an empty line, which
// never matches, so the cut needs no care.
std::size_t EndOfWholeLines(const char* data, std::size_t size) {
  const void* lf = memrchr(data, '\n', size);
  std::size_t from = lf ? static_cast<const char*>(lf) - data + 1 : 0;
  const void* cr = memrchr(data + from, '\r', size - from);
  return cr ? static_cast<const char*>(cr) - data + 1 : from;
}

bool OnlyBlanks(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != ' ') return false;
  return true;
}

// Writes the matching lines of the whole lines in raw[0, size), which starts
// at a line start; upper is raw upper-cased.
void WriteMatchesIn(const char* raw, const char* upper, std::size_t size, std::string_view text,
                    platform::ReplacingWriter& out) {
  // A write that fails leaves the writer abandoned; its owner reports it.
  platform::IoError ignored;
  std::size_t from = 0;  // always a line start or a line end
  while (from < size) {
    const void* found = memmem(upper + from, size - from, text.data(), text.size());
    if (!found) return;
    const std::size_t hit = static_cast<const char*>(found) - upper;

    const void* lf = memrchr(raw + from, '\n', hit - from);
    std::size_t start = lf ? static_cast<const char*>(lf) - raw + 1 : from;
    const void* cr = memrchr(raw + start, '\r', hit - start);
    if (cr) start = static_cast<const char*>(cr) - raw + 1;

    const void* nextLf = std::memchr(raw + hit, '\n', size - hit);
    std::size_t end = nextLf ? static_cast<const char*>(nextLf) - raw : size;
    const void* nextCr = std::memchr(raw + hit, '\r', end - hit);
    if (nextCr) end = static_cast<const char*>(nextCr) - raw;

    if (!OnlyBlanks(raw + start, end - start)) {
      out.Write(std::string_view(raw + start, end - start), ignored);
      out.Write("\r\n", ignored);
    }
    from = end;
  }
}

}  // namespace

bool WriteMatchingLines(platform::LockedFile& file, std::string_view upperText,
                        platform::ReplacingWriter& out, platform::IoError& error) {
  if (upperText.empty()) return true;
  // Kept from file to file: a search reads thousands of small files.
  static thread_local std::vector<char> raw, upper;
  if (raw.size() != kChunk) {  // first use, or grown for a long line before
    raw = std::vector<char>(kChunk);
    upper = std::vector<char>(kChunk);
  }
  std::size_t kept = 0;  // the start of a line not yet ended, from the round before
  for (;;) {
    // A line longer than the buffer makes the buffer grow to hold it.
    if (raw.size() - kept < kChunk / 2) {
      raw.resize(raw.size() * 2);
      upper.resize(raw.size());
    }
    const long n = file.Read(raw.data() + kept, raw.size() - kept, error);
    if (n < 0) return false;
    const std::size_t size = kept + static_cast<std::size_t>(n);
    UpperCopy(raw.data() + kept, upper.data() + kept, static_cast<std::size_t>(n));
    if (n == 0) {  // the last line may have no end
      WriteMatchesIn(raw.data(), upper.data(), size, upperText, out);
      return true;
    }
    const std::size_t whole = EndOfWholeLines(raw.data(), size);
    WriteMatchesIn(raw.data(), upper.data(), whole, upperText, out);
    kept = size - whole;
    std::memmove(raw.data(), raw.data() + whole, kept);
    std::memmove(upper.data(), upper.data() + whole, kept);
  }
}
