/*
 * Builds program-log lines as date,time,executable,login,machine,text and appends them to the
 * program's own log, writing a LOGGING ERROR line when the append fails; named-log lines go to
 * appendNamedLogLine.
 */
#include "modlog.h"

#include "foundation/sysinfo.h"
#include "platform/files.h"
#include "platform/program.h"

void logMessage(const std::string& text, int level) {
  // The login and machine names are fetched before the level check, so they are looked up even for
  // a line that is dropped.
  const std::string who = getLoginName() + "," + getMachineName();
  if (gLogLevel < level) return;
  vb::DateTime now = vb::DateTime::Now();
  const std::string line = vb::Format(now, "yyyymmdd") + "," + vb::Format(now, "hh:mm:ss") + "," +
                           platform::ExecutableName() + "," + who + "," + text;
  platform::IoError error;
  if (!platform::AppendLogLine(ownLogFileName(), line, error))
    writeLoggingError("LOGGING ERROR ", text);
}

void logToNamedFile(const std::string& fileName, const std::string& text, int lineFormat, int level,
                    const std::string& extra) {
  appendNamedLogLine(fileName, text, lineFormat, level, extra);
}

std::string getVersionText() { return programVersionText(); }

std::string getLoginName() { return cachedUserName(); }
