// modOutfitter: the setup program's program-wide values, the settings file it
// reads, and the server folders it creates.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The six server folders (gDataPath, gUserPath, ...) are the shared globals.
#include "foundation/server_settings.h"

// The settings file: netServer.ini in the program folder, in any case.
extern std::string gIniPath;
// Section client: how the client machines see their folders.
extern std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
// The folder picker's start folder, and its result ("" when cancelled).
extern std::string gBrowsePath;
// The number of nodes of the folder picker's tree once its drives are loaded.
extern long gTreeBaseCount;

// Where an installation's settings file may lie besides the program folder,
// in the order they are tried.
extern const std::vector<std::string> kServerIniFolders;

// The first of the program folder and the candidates that holds a
// "netserver.ini" (in any case), without a trailing "/"; the program folder
// when none does.
std::string findServerIniFolder(const std::vector<std::string>& candidates = kServerIniFolders);
// Fills the six server folders and the two client values from gIniPath.
void readServerPaths();
// Reads the folders when the data folder is unknown, offers to quit when it is
// still unknown, and creates the six server folders. False when the user chose
// to quit: the program has been ended.
bool checkServerSettings();
// A trailing separator of folder is removed in the caller's text. True when
// the folder holds a file of that name (in any case).
bool fileExistsInFolder(std::string& folder, const std::string& name);

// Ends the program at once, as its Exit does. The program installs how.
void endProgram();
void setEndProgram(std::function<void()> end);
