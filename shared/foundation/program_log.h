// One logging interface for the shared procedures, with two implementations:
// the program log object (cLog) of the server and the version viewer, and the
// program log module of the other four programs. A program installs its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vbruntime.h"

// The program-wide log level: a line of level L is written only when this is at
// least L, so level 0 lines are always written.
extern std::int16_t gLogLevel;

class ProgramLog {
 public:
  virtual ~ProgramLog() = default;
  // A line of the program's own log.
  virtual void log(const std::string& text, int level) = 0;
  // A line of a named log; an empty fileName means the program's own log.
  virtual void pimlog(const std::string& fileName, const std::string& text, int lineFormat,
                      int level, const std::string& extra) = 0;
};

// The installed log; a silent one until a program installs its own.
ProgramLog& programLog();
void setProgramLog(ProgramLog* log);

// The program's own log file: program folder, executable name, ".log".
std::string ownLogFileName();

// A named-log line: format 1 is date, time, user, computer, text; 2 is date,
// time, text; 77 is date, time, extra, text; any other is the text alone.
// Date "yyyymmdd", time "hh:mm:ss", joined by "," without blanks.
std::string formatNamedLogLine(const vb::DateTime& now, int lineFormat, const std::string& text,
                               const std::string& extra, const std::string& userName,
                               const std::string& computerName);

// The body of both named-log writers: the level test, the line, and
// error.log when the line cannot be appended.
void appendNamedLogLine(const std::string& fileName, const std::string& text, int lineFormat,
                        int level, const std::string& extra);

// The last resort when a log line cannot be written: one line in error.log in
// the program folder, "<prefix><date> <time> - text = <text>". Lost when that
// fails too.
void writeLoggingError(const std::string& prefix, const std::string& text);
