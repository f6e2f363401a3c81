// netServer.ini, the one settings file of the system, beside the programs.
#pragma once

#include <string>

#include "platform/vbruntime.h"

namespace serverini {

inline constexpr char kFileName[] = "netServer.ini";

inline constexpr char kServer[] = "server";
inline constexpr char kNetwork[] = "network";
inline constexpr char kClient[] = "client";
inline constexpr char kPerformance[] = "performance";

// Section server.
inline constexpr char kDatePathsUpdated[] = "DatePathsUpdated";
inline constexpr char kInstallPath[] = "installPath";
inline constexpr char kDataPath[] = "dataPath";
inline constexpr char kBackupDataPath[] = "BackupDataPath";
inline constexpr char kClientRootDataPath[] = "ClientRootDataPath";
inline constexpr char kPublicMessagesPath[] = "PublicMessagesPath";
inline constexpr char kClientToolsPath[] = "ClientToolsPath";
// Section network.
inline constexpr char kUserPath[] = "userPath";
// Section client: Windows paths as the client machines see them.
inline constexpr char kDefaultLocalPath[] = "DefaultLocalPath";
inline constexpr char kDefaultClientsNetworkPath[] = "DefaultClientsNetworkPath";
// Section performance: the scan speed, 1 to 32000.
inline constexpr char kInterval[] = "interval";

inline constexpr int kSlowestSpeed = 1;
inline constexpr int kFastestSpeed = 32000;

// The settings file in the program folder, whichever case its name is spelled in.
std::string path();
bool exists();

// The six folders that the server, the indexer and the search worker load,
// as written (each ends in its separator). Read in this order: dataPath,
// userPath, BackupDataPath, ClientRootDataPath, PublicMessagesPath,
// ClientToolsPath.
struct Folders {
  std::string dataPath;
  std::string userPath;
  std::string BackupDataPath;
  std::string ClientRootDataPath;
  std::string PublicMessagesPath;
  std::string ClientToolsPath;
};
Folders readFolders(const std::string& iniFile);

}  // namespace serverini

// The six folders as a program loaded them, shared by its parts.
extern std::string gDataPath, gUserPath, gBackupDataPath, gClientRootDataPath, gPublicMessagesPath,
    gClientToolsPath;

namespace serverini {

// Reads the six folders of iniFile into the globals above.
void loadFolders(const std::string& iniFile);

}  // namespace serverini

// The folder that holds the user folders: gUserPath, or gClientRootDataPath
// when no users folder is set. Nothing below it is reached through a link
// (platform::SetConfinedFolder), since clients decide what lies there.
std::string usersFolder();
// Whether folder lies inside the users folder, links resolved; the users
// folder itself does not.
bool isInUsersFolder(const std::string& folder);
// Whether a user's folder may be scanned and written, by its names alone: a
// plain display name and a folder spelled below the users folder. What lies
// there is checked where it is opened, at every scan: a link is never
// followed there.
bool mayBeOwnUserFolder(const std::string& displayName, const std::string& folder);
// The same, and what lies there now is a folder reached without a link, or
// nothing yet.
bool isOwnUserFolder(const std::string& displayName, const std::string& folder);

namespace serverini {

// The scan speed, "1" when missing or below 1 and "32000" when above.
int readScanSpeed(const std::string& iniFile);
void writeScanSpeed(const std::string& iniFile, int speed);

// The DatePathsUpdated value: "yyyy-mmm-dd hh:mm:ss", such as 2003-Aug-21 14:05:09.
std::string datePathsUpdatedStamp(const vb::DateTime& when);

}  // namespace serverini
