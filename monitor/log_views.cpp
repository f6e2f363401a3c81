/*
 * Reads log files for the viewer, always from the start, in pieces of one mebibyte. readPieces
 * stops on an empty or failed read, on a false from its callback, or when termination is
 * requested; an empty name or a file that will not open gives nothing. forEachLine cuts those
 * pieces into lines ended by CR LF, LF or CR, carrying a partial line or a trailing CR across
 * piece boundaries. firstLines and the day views build on it and add CR LF to each kept line,
 * while wholeLog copies the bytes unchanged. addLogFileFacts and shownLogLabel only format the
 * fact rows and the view's label.
 */
#include "log_views.h"

#include <algorithm>
#include <cstring>

#include "foundation/path_utils.h"
#include "platform/events.h"
#include "platform/files.h"

namespace {

// A line longer than a piece is gathered in forEachLine's pending buffer, not lost.
constexpr std::size_t kPiece = 1 << 20;
// The rule of 56 dashes that frames each file's path in allTodaysEntries.
const std::string kFrame(56, '-');

// Reads the file from its start a piece at a time; false from use ends it,
// and so does the program's end.
template <typename Use>
void readPieces(const std::string& fullName, Use use) {
  platform::LockedFile file;
  platform::IoError error;
  if (fullName.empty() || !file.Open(fullName, platform::OpenMode::Read, error)) return;
  std::vector<char> buffer(kPiece);
  for (;;) {
    // Checked before every read, so even a large file stops within one piece of a termination
    // request.
    if (platform::TerminationRequested()) return;
    const long n = file.Read(buffer.data(), buffer.size(), error);
    // A short read is passed on as it is. Zero, or an error's negative count, ends the loop.
    if (n <= 0 || !use(buffer.data(), static_cast<std::size_t>(n))) return;
  }
}

void appendTodaysLines(std::string& text, const std::string& fullName, const DayKey& key) {
  forEachLine(fullName, [&](std::string_view line) {
    // Always returns true, so the whole file is scanned; matching lines are not assumed to be
    // contiguous.
    if (isLineOfDay(line, key)) text.append(line).append("\r\n");
    return true;
  });
}

}  // namespace

// The same date in its two spellings; only the date part of now is used.
DayKey todaysKey(const vb::DateTime& now) {
  return {vb::Format(now, "yyyymmdd"), vb::Format(now, "yyyy-mm-dd")};
}

// A pure prefix test: a line indented by a space, or one holding only part of the key, does not
// match.
bool isLineOfDay(std::string_view line, const DayKey& key) {
  return line.starts_with(key.compact) || line.starts_with(key.dashed);
}

void addLogFileFacts(platform::RowSink& rows, const std::string& fullName) {
  std::string name, folder;
  std::int64_t size = 0;
  vb::DateTime changed;  // the zero date
  std::time_t modified = 0;
  // Both existence and a readable modification time are needed; otherwise all four rows keep their
  // empty defaults.
  if (platform::FileExists(fullName) && platform::FileTime(fullName, modified)) {
    name = GetFileNameFromPath(fullName);
    folder = GetFolderFromPath(fullName);
    // A negative size from FileSize is clamped to 0.
    size = std::max<std::int64_t>(platform::FileSize(fullName), 0);
    changed = vb::DateTime::FromTime(modified);
  }
  rows.AddRow({"File Name", name});
  rows.AddRow({"Path", folder});
  // With "###,###,###", 1234567 becomes "1,234,567", and a zero size formats as empty, leaving "
  // Bytes".
  rows.AddRow({"File Size", vb::Format(static_cast<double>(size), "###,###,###") + " Bytes"});
  rows.AddRow({"Date Last Modifed", vb::Format(changed, "DDD, dd-MMM-yyyy hh:mm:ss")});
}

void forEachLine(const std::string& fullName,
                 const std::function<bool(std::string_view line)>& handle) {
  std::string pending;   // a line begun in an earlier piece
  bool afterCR = false;  // that piece ended in CR, whose LF may open this one
  bool stopped = false;
  // When nothing is pending, the line is handed straight from the buffer. Otherwise the tail is
  // joined to pending, which is cleared after the call whatever handle returns.
  auto hand = [&](const char* begin, const char* end) {
    if (pending.empty()) return handle(std::string_view(begin, end - begin));
    pending.append(begin, end);
    const bool more = handle(pending);
    pending.clear();
    return more;
  };
  readPieces(fullName, [&](const char* p, std::size_t size) {
    const char* const end = p + size;
    // A CR that ended the previous piece and an LF that opens this one make a single CR LF end.
    // Skipping the LF keeps it from producing an empty line.
    if (afterCR && *p == '\n') ++p;
    afterCR = false;
    const char* lf = nullptr;  // the next LF at or after p, or end
    while (p < end) {
      // lf is searched again only once p has moved past it. A run of CR-ended lines before one LF
      // therefore scans for that LF once.
      if (!lf || lf < p) {
        lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lf) lf = end;
      }
      // CR is searched only before lf, so whichever of CR or LF comes first ends the line.
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', lf - p));
      const char* lineEnd = cr ? cr : lf;
      // lineEnd reaches end only when the rest of the piece has neither CR nor LF. That partial
      // line waits in pending for the next piece or the final flush.
      if (lineEnd == end) {
        pending.append(p, end);
        break;
      }
      if (!hand(p, lineEnd)) {
        stopped = true;
        return false;
      }
      p = lineEnd + 1;
      // A CR as the piece's last byte may be the first half of a CR LF split across pieces, so the
      // next piece is told to check.
      if (cr && p == end) afterCR = true;
      if (cr && p < end && *p == '\n') ++p;
    }
    return true;
  });
  // A last line with no end is handed over once reading finishes, unless handle asked to stop. An
  // empty file hands nothing.
  if (!stopped && !pending.empty()) handle(pending);
}

std::string wholeLog(const std::string& fullName) {
  std::string text;
  const std::int64_t size = platform::FileSize(fullName);
  // Reserved from the size seen now; append still grows the text if the file has grown since.
  if (size > 0) text.reserve(static_cast<std::size_t>(size));
  readPieces(fullName, [&](const char* data, std::size_t n) {
    text.append(data, n);
    return true;
  });
  return text;
}

std::string firstLines(const std::string& fullName, int count) {
  std::string text;
  int taken = 0;
  forEachLine(fullName, [&](std::string_view line) {
    // For a count of 0, the first line is refused and the text stays empty.
    if (taken == count) return false;
    text.append(line).append("\r\n");
    return ++taken < count;
  });
  return text;
}

std::string todaysEntries(const std::string& fullName, const DayKey& key) {
  std::string text;
  appendTodaysLines(text, fullName, key);
  return text;
}

std::string allTodaysEntries(const std::string& folder, const std::vector<std::string>& names,
                             const DayKey& key) {
  std::string text;
  for (const std::string& name : names) {
    const std::string fullName = JoinPath(folder, name);
    // A listed name with no file is skipped entirely, frame included.
    if (!platform::FileExists(fullName)) continue;
    // Each file gets dashes, its full path and dashes, each followed by CR LF, then its day's
    // lines and a closing CR LF.
    text += kFrame + "\r\n" + fullName + "\r\n" + kFrame + "\r\n";
    appendTodaysLines(text, fullName, key);
    text += "\r\n";
  }
  return text;
}

std::string shownLogLabel(int view, const std::string& shownFile) {
  // The all-files view ignores shownFile.
  if (view == kAllTodaysEntries) return "Displaying Today's Entries from All Logfiles";
  if (shownFile.empty()) return kNoLogFileShown;
  // Any view other than first lines or today's entries, kViewContents included, reads "Displaying
  // all of".
  const char* what = view == kTodaysEntries ? "Today's Entries of "
                     : view == kFirstLines  ? "First 100 lines of "
                                            : "Displaying all of ";
  return what + GetFileNameFromPath(shownFile);
}
