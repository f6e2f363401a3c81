/*
 * Implements cLog on top of ProgramLog. init settles the file names and the computer and user
 * names that every line carries. log formats and writes one dated line, falling back to the error
 * file. The other methods give version texts, a file check and error texts built from the stored
 * ErrObject. Lines are mirrored into the bound list only once init has finished, so the opening
 * lines never reach it.
 */
#include "clog.h"

#include "platform/files.h"
#include "platform/program.h"
#include "sysinfo.h"

cLog::cLog(bool levelTest) : levelTest_(levelTest) {}

void cLog::init(std::string& logFile, std::string& errorFile, std::string& tempFile, bool runSilent,
                std::int16_t logLevel) {
  const std::string folder = platform::ProgramFolder();
  // Each empty name is replaced and written back through the reference, so the caller learns the
  // defaults. The log name comes from ownLogFileName; the other two sit in the program folder.
  if (logFile.empty()) logFile = ownLogFileName();
  if (errorFile.empty()) errorFile = folder + "error.log";
  if (tempFile.empty()) tempFile = folder + "temp.log";
  logFile_ = logFile;
  errorFile_ = errorFile;
  tempFile_ = tempFile;
  runSilent_ = runSilent;
  logLevel_ = logLevel;
  userName_ = cachedUserName();
  computerName_ = getMachineName();
  // The hyphen line is logged at level 0, so it is written even when runSilent suppresses the
  // start line.
  if (!runSilent_) log("Started Program", 1);
  log(std::string(54, '-'), 0);
  listReady_ = true;
}

std::string cLog::FormatLogLine(const std::string& text) const {
  // Builds "date, time, computer, user, text", each part joined by a comma and a space.
  return vb::Format(vb::DateTime::Now(), "yyyy-mm-dd, hh:mm:ss") + ", " + computerName_ + ", " +
         userName_ + ", " + text;
}

void cLog::log(const std::string& text, int level) {
  // Filtering uses the program-wide gLogLevel, not logLevel_. A line passes when its level is at
  // or below it, and an object built with levelTest false writes every level.
  if (levelTest_ && gLogLevel < level) return;
  const std::string line = FormatLogLine(text);
  // Written directly rather than through cFileIO: its failures are reported
  // through this log, which would try the same file again. A line that cannot
  // reach the log goes to the error file instead.
  platform::IoError error;
  // An empty log name also sends the line to the error file; a failed write to the error file is
  // dropped.
  if (logFile_.empty() || !platform::AppendLogLine(logFile_, line, error)) {
    if (!errorFile_.empty()) platform::AppendLogLine(errorFile_, line, error);
  }
  if (listReady_ && listBox_) listBox_->AddItem(line);
}

void cLog::pimlog(const std::string& fileName, const std::string& text, int lineFormat, int level,
                  const std::string& extra) {
  appendNamedLogLine(fileName, text, lineFormat, level, extra);
}

void cLog::logArray(const std::vector<std::string>& items) {
  vb::DateTime now = vb::DateTime::Now();
  std::string line = vb::Format(now, "yyyymmdd") + "," + vb::Format(now, "hhmm") + "," + userName_ +
                     "," + computerName_ + ", ARRAY=";
  // Positions count from zero and are kept for skipped items, so {"zero", "", "two"} gives
  // "0-zero2-two", with no separator between entries.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty()) line += std::to_string(i) + "-" + items[i];
  platform::IoError error;
  // This write has no level test and no error-file fallback of its own; a failure goes to
  // writeLoggingError.
  if (!platform::AppendLogLine(logFile_, line, error))
    writeLoggingError("ARRAY LOGGING ERROR ", "error logging array");
}

std::string cLog::getAppVersionString() const { return programVersionText(); }

std::string cLog::getAppVersionNum() const {
  return std::to_string(platform::VersionMajor()) + "." + std::to_string(platform::VersionMinor()) +
         "." + std::to_string(platform::VersionRevision());
}

bool cLog::CheckFileAvailability(const std::string& fileName) const {
  platform::LockedFile file;
  platform::IoError error;
  // True only if an append open succeeds at once, without waiting.
  return file.Open(fileName, platform::OpenMode::Append, error, /*wait=*/false);
}

std::string cLog::ShowErrorMessage(const std::string& context) const {
  return "An error has occurred in the application " + platform::ExecutableName() + "\r\n" +
         context + "\r\n\r\nThe error code is " + std::to_string(err_.number) +
         " with description \r\n" + err_.description + "\r\n";
}

std::string cLog::FormatErrorText(const std::string& context) const {
  return platform::ExecutableName() + " error - " + context + " Err# " +
         std::to_string(err_.number) + " = " + err_.description;
}
