/*
 * Holds the program-wide state that server_state.h declares, with every counter at zero and no
 * engine at start, plus helpers that write the request log and build paths in the program folder.
 */
#include "server_state.h"

#include "cdiaryserver.h"
#include "foundation/path_utils.h"
#include "platform/files.h"
#include "platform/program.h"

cLog gLog;
std::string gIniPath;
std::string gInterval;
std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
bool gUsersChanged = false;
std::int32_t gNumRequests = 0, gNumDataSaves = 0, gNumSearchRequests = 0, gNumPings = 0,
             gNumScans = 0, gNumActiveUsers = 0, gNumDataFiles = 0;
std::unique_ptr<cDiaryServer> gDiaryServer;

void requestLog(const std::string& text, int level) {
  programLog().pimlog(inProgramFolder("svr_req.log"), text, 1, level, "");
}

// The name is appended without a separator, so ProgramFolder's text must end with one.
std::string inProgramFolder(const std::string& name) { return platform::ProgramFolder() + name; }
