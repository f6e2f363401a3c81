// The search worker's program-wide state: the settings as loaded, the three
// paths of the command line, the criteria of the one search, and the logs.
#pragma once

#include <string>

#include "foundation/clog.h"
#include "foundation/server_settings.h"
#include "search_criteria.h"

extern std::string gIniPath;
extern std::string gFileCriteria, gFileOutput, gFileConfirm;
extern SearchCriteria gCriteria;
// The search text composed by the advanced criteria window.
extern std::string gAdvancedSearchText;

// The program log object; it writes every line, whatever its level.
extern cLog gLog;
// Where the lines meant for the program log object go: gLog, unless a test
// listens in.
ProgramLog& objectLog();
void setObjectLog(ProgramLog* log);

// A log file in the program folder, such as "search.log".
std::string inProgramFolder(const std::string& name);
