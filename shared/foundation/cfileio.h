// A text file opened by mode name ("INPUT", "OUTPUT", "APPEND"), read and
// written a line at a time, with a bounded wait for a file that another program
// may still hold. Failures are logged or shown where they happen; nothing is
// passed to the caller as an error.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

class cFileIO {
 public:
  cFileIO() = default;
  ~cFileIO();
  cFileIO(const cFileIO&) = delete;
  cFileIO& operator=(const cFileIO&) = delete;

  // A regular file of name fname exists ("*" and "?" allowed).
  bool Exists();
  void init(const std::string& fileName);
  // Tries to open the file for reading until it can, for at most seconds,
  // while another program holds it or it is not there yet; any other failure
  // ends the wait at once.
  bool waitUntilFileCanBeOpened(int seconds);
  // "INPUT", "OUTPUT" or "APPEND", without regard to case. "OUTPUT" writes a
  // new copy that replaces the file when it is closed.
  void OpenFile(const std::string& mode);
  void printLine(const std::string& text);
  // Appends one line, opening and closing the file when it is not open.
  // False (and a box) when it could not be written.
  bool appendLine(const std::string& text);
  // The next line; at the end, the empty text, and moreData turns false.
  std::string getLine();
  // How the line that getLine gave last ended.
  platform::LineReader::End lastLineEnd() const {
    return reader_ ? reader_->LastEnd() : platform::LineReader::End::None;
  }
  void closeFile();
  // Deletes the file; a missing file is no error.
  void Clear();
  void fname(const std::string& fileName) { fname_ = fileName; }
  const std::string& fname() const { return fname_; }
  bool moreData() const { return moreData_; }
  bool isOpen() const { return isOpen_; }
  // Every line followed by separator, and the empty text of the final read
  // with one more. The file is left open.
  std::string LoadFileToString(const std::string& separator);

 private:
  enum class Mode { None, Input, Output, Append };
  void closeHandles();
  bool writeLine(const std::string& text, platform::IoError& error);
  bool readLine(std::string& line, platform::IoError& error);

  std::string fname_;
  bool moreData_ = false;
  bool isOpen_ = false;
  Mode mode_ = Mode::None;
  platform::LockedFile file_;
  std::unique_ptr<platform::LineReader> reader_;
  std::unique_ptr<platform::ReplacingWriter> writer_;
};
