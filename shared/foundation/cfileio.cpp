/*
 * Implements cFileIO, a text file read and written a line at a time, where the open mode decides
 * which handle carries the data. OUTPUT goes through a ReplacingWriter that buffers lines and puts
 * them in place at close. APPEND writes straight to the locked file handle, and INPUT wraps that
 * same handle in a LineReader. OpenFile always closes what was open first, and closeHandles is the
 * one place where handles are released and the mode returns to None. The isOpen_ flag is kept
 * apart from mode_: only OpenFile sets it and only closeFile clears it, and appendLine uses it to
 * decide whether to open and close around its write.
 */
#include "cfileio.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "program_log.h"

namespace {

// Error given for any read or write while no mode is open; it carries EBADF and the text that the
// boxes show.
const platform::IoError kNotOpen{EBADF, "Bad file name or number"};

// True when the name holds a '*' or '?', which sends Exists to a folder listing instead of a
// direct check.
bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

cFileIO::~cFileIO() { closeHandles(); }

bool cFileIO::Exists() {
  // An empty name is never looked up, so an object that was never given a name reports no file.
  if (fname_.empty()) return false;
  if (!hasWildcard(fname_)) return platform::FileExists(fname_);
  // Splits at the last '/': for "dir/U*.T?T" the folder is "dir/" and the pattern is "U*.T?T". A
  // bare pattern with no slash is searched in the current folder ".".
  std::size_t slash = fname_.rfind('/');
  std::string folder = slash == std::string::npos ? "." : fname_.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? fname_ : fname_.substr(slash + 1);
  return !platform::ListFiles(folder, pattern).empty();
}

void cFileIO::init(const std::string& fileName) { fname_ = fileName; }

// Releases the writer, the reader and the file, then returns mode_ to None; isOpen_ is left for
// closeFile to change.
void cFileIO::closeHandles() {
  if (writer_) {
    platform::IoError error;
    // Lines are buffered, so a write can first fail here; it is shown like
    // one that fails in printLine.
    if (writer_->IsOpen() && !writer_->Commit(error)) {
      programLog().log("cFileIO - An error occurred writing the file " + fname_ +
                           "\r\nErr = " + error.description,
                       0);
      platform::MsgBox("An error occurred printing to file " + fname_ +
                       "\r\nErr = " + error.description);
    }
    writer_.reset();
  }
  reader_.reset();
  file_.Close();
  mode_ = Mode::None;
}

void cFileIO::OpenFile(const std::string& mode) {
  // Closing first means a reopen never leaves an older handle behind, and any buffered OUTPUT
  // lines are committed before the new mode starts.
  closeHandles();
  const std::string upper = platform::UpperAscii(mode);
  // Compared after uppercasing, so "input" or "Append" work. Any other text, including the empty
  // one, maps to None and only shows a box, which leaves the object closed because closeHandles
  // has already run.
  Mode wanted = upper == "APPEND"   ? Mode::Append
                : upper == "OUTPUT" ? Mode::Output
                : upper == "INPUT"  ? Mode::Input
                                    : Mode::None;
  if (wanted == Mode::None) {
    platform::MsgBox("Invalid method of opening file");
    return;
  }
  platform::IoError error;
  bool opened = false;
  // OUTPUT never touches file_, so the existing file stays as it was until commit. On failure the
  // writer is dropped, so closeHandles has nothing to commit.
  if (wanted == Mode::Output) {
    writer_ = std::make_unique<platform::ReplacingWriter>();
    opened = writer_->Open(fname_, error);
    if (!opened) writer_.reset();
  } else {
    opened = file_.Open(
        fname_, wanted == Mode::Input ? platform::OpenMode::Read : platform::OpenMode::Append,
        error);
    // Only INPUT gets a reader; APPEND writes through file_ directly.
    if (opened && wanted == Mode::Input) reader_ = std::make_unique<platform::LineReader>(file_);
  }
  // A failed open is only logged, never shown. mode_ stays None and moreData_ is not set, so a
  // read loop on an object that never opened does not start.
  if (!opened) {
    programLog().log(
        "cFileIO - An error occurred opening the file " + fname_ + "\r\nErr = " + error.description,
        0);
    return;
  }
  // isOpen_ and moreData_ turn true only after a successful open.
  mode_ = wanted;
  isOpen_ = true;
  moreData_ = true;
}

bool cFileIO::writeLine(const std::string& text, platform::IoError& error) {
  // Every line ends in CR LF, so "abc" is written as the five bytes "abc\r\n".
  std::string line = text + "\r\n";
  if (mode_ == Mode::Output) return writer_->Write(line, error);
  if (mode_ == Mode::Append) return file_.Write(line, error);
  // INPUT gets its own "Bad file mode" error, so the box tells a wrong mode apart from a closed
  // file.
  error = mode_ == Mode::Input ? platform::IoError{EBADF, "Bad file mode"} : kNotOpen;
  return false;
}

// A failure is shown in a box only; the caller gets nothing back.
void cFileIO::printLine(const std::string& text) {
  platform::IoError error;
  if (!writeLine(text, error))
    platform::MsgBox("An error occurred printing to file " + fname_ +
                     "\r\nErr = " + error.description);
}

bool cFileIO::appendLine(const std::string& text) {
  platform::IoError error;
  bool written;
  // When the object is not open, it opens for APPEND, writes and closes again, so the file is not
  // held between calls. If that open fails, writeLine reports the not-open error and closeFile
  // finds isOpen_ false.
  if (isOpen_) {
    written = writeLine(text, error);
  } else {
    OpenFile("APPEND");
    written = writeLine(text, error);
    closeFile();
  }
  if (!written)
    platform::MsgBox("An error occurred appending to file " + fname_ +
                     "\r\nErr = " + error.description);
  return written;
}

bool cFileIO::readLine(std::string& line, platform::IoError& error) {
  // Without a reader, a closed object is reported as not open, and an OUTPUT or APPEND one as
  // being in the wrong mode.
  if (!reader_) {
    error = mode_ == Mode::None ? kNotOpen : platform::IoError{EBADF, "Bad file mode"};
    return false;
  }
  return reader_->ReadLine(line, error);
}

// Loops until a line is read, the end is met or the user gives up. Only the end or Ignore turns
// moreData_ false, so a loop that tests moreData before each call receives one extra empty text
// after the last line.
std::string cFileIO::getLine() {
  for (;;) {
    // The end test comes before the read, so the empty text comes on the call after the last line,
    // not with it. With no reader this test is skipped, and the read error goes to the box.
    if (reader_ && reader_->AtEnd()) {
      moreData_ = false;
      return "";
    }
    std::string line;
    platform::IoError error;
    if (readLine(line, error)) return line;
    // Abort ends the whole program with EXIT_FAILURE, Retry repeats the read, and any other answer
    // is treated as Ignore.
    platform::Answer answer = platform::MsgBox(
        "An error occurred reading from the file " + fname_ + "\r\nErr = " + error.description +
            "Click OK to resume",
        platform::Buttons::AbortRetryIgnore, "Error reading from File", platform::Icon::None,
        /*defaultButton=*/2);
    if (answer == platform::Answer::Abort) std::exit(EXIT_FAILURE);
    if (answer != platform::Answer::Retry) {
      // Ignore: a reader loop must still come to its end.
      moreData_ = false;
      return "";
    }
  }
}

void cFileIO::closeFile() {
  // closeHandles runs only when the object was marked open; isOpen_ ends false either way.
  if (isOpen_) closeHandles();
  isOpen_ = false;
}

void cFileIO::Clear() {
  // The deletion error is discarded, so a missing file leaves no log line or box.
  platform::IoError ignored;
  platform::DeleteFile(fname_, ignored);
}

std::string cFileIO::LoadFileToString(const std::string& separator) {
  // Starts from a fresh INPUT open whatever state the object was in, then reads to the end. For
  // "a\r\nb\r\n" with separator "x" the result is "axbxx", where the last "x" follows the empty
  // final read.
  closeFile();
  OpenFile("INPUT");
  std::string text;
  while (moreData_) text += getLine() + separator;
  return text;
}

bool cFileIO::waitUntilFileCanBeOpened(int seconds) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed on a steady clock before the first probe, so changes to the wall clock
  // neither shorten nor extend the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  closeHandles();
  platform::BusyCursor busy;
  // The probe is separate from file_, so the object itself is still closed after the wait.
  platform::LockedFile probe;
  platform::IoError error;
  long attempts = 0;
  bool opened = probe.Open(fname_, platform::OpenMode::Read, error, /*wait=*/false);
  // Only a holder's lock or a file still to come can pass by waiting.
  auto mayPass = [&] { return error.code == EBUSY || error.code == ENOENT; };
  // Each round lets pending events run and sleeps 5 ms, so a 10-second wait makes no more than
  // about 2000 attempts. The logged count leaves out the first try, so a free file logs 0
  // attempts.
  while (!opened && mayPass() && Clock::now() <= deadline) {
    platform::DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++attempts;
    opened = probe.Open(fname_, platform::OpenMode::Read, error, /*wait=*/false);
  }
  if (opened) {
    programLog().log("SUCCESS - waitUntilFileCanOpened took " + std::to_string(attempts) +
                         " attempts for " + fname_,
                     1);
    return true;
  }
  programLog().log("FAIL - waitUntilFileCanOpened Timed out waiting for file to be opened after " +
                       std::to_string(attempts) + " attempts for file " + fname_,
                   1);
  return false;
}
