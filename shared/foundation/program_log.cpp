/*
 * Holds the one installed program log and writes named log files. A silent log is installed from
 * the start, so programLog() works before any setProgramLog call. Named lines pass a level filter,
 * get a timestamp prefix chosen by a format number, and go to the given file or to the program's
 * own log. A line that cannot be appended leaves a note in error.log.
 */
#include "program_log.h"

#include "platform/files.h"
#include "platform/program.h"
#include "sysinfo.h"

// A line is written only when its level is at most this value, so the default of 0 admits only
// level 0 and below.
std::int16_t gLogLevel = 0;

namespace {

class SilentLog : public ProgramLog {
 public:
  void log(const std::string&, int) override {}
  void pimlog(const std::string&, const std::string&, int, int, const std::string&) override {}
};

// The static pointer starts at a silent log, so programLog() never dereferences null.
ProgramLog*& installed() {
  static SilentLog silent;
  static ProgramLog* current = &silent;
  return current;
}

}  // namespace

ProgramLog& programLog() { return *installed(); }

void setProgramLog(ProgramLog* log) {
  static SilentLog silent;
  // Passing null installs a silent log again instead of storing null.
  installed() = log ? log : &silent;
}

std::string ownLogFileName() {
  return platform::ProgramFolder() + platform::ExecutableName() + ".log";
}

std::string formatNamedLogLine(const vb::DateTime& now, int lineFormat, const std::string& text,
                               const std::string& extra, const std::string& userName,
                               const std::string& computerName) {
  // The stamp looks like "20240131,09:05:07". Format 1 adds user and computer, 2 adds nothing, 77
  // adds extra, and any other number returns the bare text.
  const std::string stamp = vb::Format(now, "yyyymmdd") + "," + vb::Format(now, "hh:mm:ss");
  switch (lineFormat) {
    case 1:
      return stamp + "," + userName + "," + computerName + "," + text;
    case 2:
      return stamp + "," + text;
    case 77:
      return stamp + "," + extra + "," + text;
    default:
      return text;
  }
}

void appendNamedLogLine(const std::string& fileName, const std::string& text, int lineFormat,
                        int level, const std::string& extra) {
  if (gLogLevel < level) return;
  const std::string line = formatNamedLogLine(vb::DateTime::Now(), lineFormat, text, extra,
                                              cachedUserName(), getMachineName());
  platform::IoError error;
  // An empty fileName selects the program's own log file. When the append fails, the text is
  // written to error.log instead.
  if (!platform::AppendLogLine(fileName.empty() ? ownLogFileName() : fileName, line, error))
    writeLoggingError("PIM LOGGING ERROR ", text);
}

void writeLoggingError(const std::string& prefix, const std::string& text) {
  vb::DateTime now = vb::DateTime::Now();
  std::string line = prefix + vb::Format(now, "yyyy-mm-dd") + " " + vb::Format(now, "hh:mm:ss") +
                     " - text = " + text;
  platform::IoError ignored;
  // The result is ignored, so a failing error log ends here and makes no further attempt.
  platform::AppendLogLine(platform::ProgramFolder() + "error.log", line, ignored);
}
