// The indexer's settings and its two index steps: datafiles.lis, the list of
// the data folder's monthly data files that the search worker reads instead of
// scanning the folder, and the keyword index that is not written yet.
#pragma once

#include <string>

#include "foundation/clog.h"
#include "foundation/server_settings.h"

inline constexpr char kKeywordIndexFileName[] = "keyword.lis";
inline constexpr char kTimingLogName[] = "svr_timing.log";
inline constexpr char kErrorLogName[] = "svr_error.log";
inline constexpr char kIndexingFailed[] =
    "Indexing Failed - aborting CreateListofDataFiles and ending program ERR=";

// Program-wide state, set during start-up.
extern std::string gIniPath;
// gDataPath (server_settings.h) is the only folder the indexer uses.
// Both empty while no data folder is set, so that no index lands in the root.
extern std::string gIndexPath;
extern std::string gKeywordIndexPath;
// Writes every line, whatever its level.
extern cLog gLog;

// The settings file beside the program, its six folder settings and the two
// index paths.
void LoadIniPaths();
// Rewrites datafiles.lis in one piece. On a failure the old index stays, the
// reason goes to svr_error.log and the result is false: the caller then ends
// the program.
bool CreateListofDataFiles();
// Reserved for keyword.lis; does nothing.
void CreateListofKeywords();

// A line of a named log in the program folder, line format 1, level 0.
void logToProgramFolderLog(const std::string& logName, const std::string& text);
