// The logic behind the server window's commands that is more than a call:
// the deletion of the log files, the dummy requests and the speed choices.
#pragma once

#include <string>
#include <vector>

#include "foundation/stop_password.h"
#include "platform/sinks.h"

// The programs' log files in the program folder that exist, with their sizes.
struct LogFiles {
  std::vector<std::string> names;
  long long totalBytes = 0;
  std::string listText;  // "name  (size)" a line
};
LogFiles findLogFiles();
// The question asked before deleting them.
std::string logFilesDeletionPrompt(const LogFiles& files);
// Deletes them and tells the log list.
void deleteLogFiles(const LogFiles& files, platform::ListSink& logList);

// Writes a request into the first two users' folders as a client would.
void createDummyFiles();

// The scan speed value of the Speed menu's entries 0 to 4.
std::string speedValue(int index);
