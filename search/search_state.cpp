/*
 * Defines the worker's global state and a switchable log. objectLog gives the log passed to
 * setObjectLog, and passing nullptr returns it to gLog.
 */
#include "search_state.h"

#include "platform/program.h"

std::string gIniPath;
std::string gFileCriteria, gFileOutput, gFileConfirm;
SearchCriteria gCriteria;
std::string gAdvancedSearchText;

cLog gLog(/*levelTest=*/false);

namespace {
ProgramLog* installedObjectLog = nullptr;
}  // namespace

ProgramLog& objectLog() { return installedObjectLog ? *installedObjectLog : gLog; }
void setObjectLog(ProgramLog* log) { installedObjectLog = log; }

std::string inProgramFolder(const std::string& name) { return platform::ProgramFolder() + name; }
