// The program log object of the server and the version viewer: dated lines in
// a log file named after the program, filtered by the program-wide level,
// mirrored into a list where a window binds one, and the named logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sinks.h"
#include "program_log.h"

// The error a caller hands in, for the error texts.
struct ErrObject {
  long number = 0;
  std::string description;
};

class cLog : public ProgramLog {
 public:
  // The search worker and the indexer write every line of log, whatever its
  // level; they build their object with levelTest false.
  explicit cLog(bool levelTest = true);

  void log(const std::string& text, int level) override;
  void logError() {}  // kept for callers; does nothing
  void Clear() {}     // kept for callers; does nothing
  // Empty names become the program's defaults and are written back.
  void init(std::string& logFile, std::string& errorFile, std::string& tempFile, bool runSilent,
            std::int16_t logLevel);

  void listBox(platform::ListSink* list) { listBox_ = list; }
  void setlistBox(platform::ListSink* list) { listBox_ = list; }
  platform::ListSink* listBox() const { return listBox_; }
  void LogLevel(std::int16_t level) { logLevel_ = level; }
  std::int16_t LogLevel() const { return logLevel_; }
  void tempFile(const std::string& name) { tempFile_ = name; }
  const std::string& tempFile() const { return tempFile_; }
  void errorFile(const std::string& name) { errorFile_ = name; }
  const std::string& errorFile() const { return errorFile_; }
  void logFile(const std::string& name) { logFile_ = name; }
  const std::string& logFile() const { return logFile_; }
  void runSilent(bool silent) { runSilent_ = silent; }
  bool runSilent() const { return runSilent_; }
  void err(const ErrObject& error) { err_ = error; }
  const ErrObject& err() const { return err_; }

  void pimlog(const std::string& fileName, const std::string& text, int lineFormat, int level,
              const std::string& extra) override;
  // One line of the non-empty items with their positions; no level test.
  void logArray(const std::vector<std::string>& items);
  std::string getAppVersionString() const;
  std::string getAppVersionNum() const;
  // True when the file can be opened for appending.
  bool CheckFileAvailability(const std::string& fileName) const;

  // Error texts built from err; nothing in the programs shows them yet.
  std::string ShowErrorMessage(const std::string& context) const;
  std::string FormatErrorText(const std::string& context) const;

 private:
  std::string FormatLogLine(const std::string& text) const;

  bool levelTest_;
  ErrObject err_;
  bool runSilent_ = false;
  std::string logFile_;
  std::string errorFile_;
  std::string tempFile_;
  std::int16_t logLevel_ = 0;
  platform::ListSink* listBox_ = nullptr;
  bool listReady_ = false;
  std::string userName_;
  std::string computerName_;
};
