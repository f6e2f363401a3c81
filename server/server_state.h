// The server program's own state, shared by its parts: the settings as loaded,
// the counters that the statistics show, the log and the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/clog.h"
#include "foundation/server_settings.h"
#include "records/mod_diary.h"  // gDiaryDataPath

class cDiaryServer;

extern cLog gLog;
extern std::string gIniPath;
// The scan speed text, "1" to "32000" (a text such as "2000ms" is kept as read).
extern std::string gInterval;
extern std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
// A user's status changed during the current scan.
extern bool gUsersChanged;
extern std::int32_t gNumRequests, gNumDataSaves, gNumSearchRequests, gNumPings, gNumScans,
    gNumActiveUsers, gNumDataFiles;
extern std::unique_ptr<cDiaryServer> gDiaryServer;

// The request log in the program folder, as every server part writes it.
void requestLog(const std::string& text, int level = 3);
// The program folder joined with a file name.
std::string inProgramFolder(const std::string& name);
