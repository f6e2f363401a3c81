/*
 * Loads the six folders of netServer.ini into globals and judges user folders against them.
 * loadFolders fills the globals and then has the file layer refresh its confined folder. A static
 * initializer hands that layer the usersFolder function rather than a path, so later loads change
 * what it returns. isInUsersFolder compares resolved paths, while the two user-folder checks rely
 * on the file layer's confinement. The scan speed is read clamped to its bounds and written as a
 * plain integer.
 */
#include "server_settings.h"

#include <algorithm>

#include "path_utils.h"
#include "platform/files.h"
#include "platform/program.h"
#include "settings_access.h"

std::string gDataPath, gUserPath, gBackupDataPath, gClientRootDataPath, gPublicMessagesPath,
    gClientToolsPath;

namespace serverini {

std::string path() { return platform::ResolveName(platform::ProgramFolder() + kFileName); }

bool exists() { return platform::FileExists(path()); }

Folders readFolders(const std::string& iniFile) {
  Folders folders;
  folders.dataPath = ReadIniValue(iniFile, kServer, kDataPath);
  folders.userPath = ReadIniValue(iniFile, kNetwork, kUserPath);
  folders.BackupDataPath = ReadIniValue(iniFile, kServer, kBackupDataPath);
  folders.ClientRootDataPath = ReadIniValue(iniFile, kServer, kClientRootDataPath);
  folders.PublicMessagesPath = ReadIniValue(iniFile, kServer, kPublicMessagesPath);
  folders.ClientToolsPath = ReadIniValue(iniFile, kServer, kClientToolsPath);
  return folders;
}

void loadFolders(const std::string& iniFile) {
  // All six values are read before any global changes, so the globals are never left holding a mix
  // of old and new settings.
  Folders folders = readFolders(iniFile);
  gDataPath = std::move(folders.dataPath);
  gUserPath = std::move(folders.userPath);
  gBackupDataPath = std::move(folders.BackupDataPath);
  gClientRootDataPath = std::move(folders.ClientRootDataPath);
  gPublicMessagesPath = std::move(folders.PublicMessagesPath);
  gClientToolsPath = std::move(folders.ClientToolsPath);
  // The users folder may have changed: nothing below the new one is followed.
  platform::RefreshConfinedFolder();
}

}  // namespace serverini

// An empty gUserPath falls back to gClientRootDataPath. When both are empty, the result is "", and
// the tests then expect no folder to count as a user's own.
std::string usersFolder() { return gUserPath.empty() ? gClientRootDataPath : gUserPath; }

namespace {

// Every program that loads the settings keeps its hands out of links below
// the users folder, whichever folder that is at the time.
const bool confined = [] {
  // Runs during static initialization, before main, in every program that links this file.
  platform::SetConfinedFolder(usersFolder);
  return true;
}();

}  // namespace

bool isInUsersFolder(const std::string& folder) {
  const std::string root = platform::RealFolder(usersFolder());
  const std::string real = platform::RealFolder(folder);
  // If either folder cannot be resolved, the answer is false rather than a match between empty
  // strings.
  if (root.empty() || real.empty()) return false;
  // A bare prefix test would put /srv/users2 inside /srv/users; a '/' is therefore required right
  // after the root, unless the root already ends in one. The strict size test leaves out the users
  // folder itself. Example: root /srv/users/ and real /srv/users/Ann give true.
  return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
         (root.back() == '/' || real[root.size()] == '/');
}

bool mayBeOwnUserFolder(const std::string& displayName, const std::string& folder) {
  // The tests show "../Ann" refused by its display name and "users/../other/Cy/" refused by its
  // path.
  return isPlainName(displayName) && platform::LiesInConfinedFolder(folder);
}

bool isOwnUserFolder(const std::string& displayName, const std::string& folder) {
  // An existing folder passes. A folder not yet made passes only when no other entry, such as a
  // plain file, already takes its name.
  return mayBeOwnUserFolder(displayName, folder) &&
         (platform::FolderExists(folder) || !platform::NameIsTaken(folder));
}

namespace serverini {

int readScanSpeed(const std::string& iniFile) {
  // vb::Val reads a missing or non-numeric value as 0, which is clamped up to 1. "450.5" rounds
  // half to even to 450, while "451.5" would give 452.
  double speed = vb::Val(ReadIniValue(iniFile, kPerformance, kInterval));
  if (speed < kSlowestSpeed) return kSlowestSpeed;
  if (speed > kFastestSpeed) return kFastestSpeed;
  return static_cast<int>(vb::RoundHalfEven(speed));
}

void writeScanSpeed(const std::string& iniFile, int speed) {
  WriteIniValue(kPerformance, kInterval, std::to_string(speed), iniFile);
}

std::string datePathsUpdatedStamp(const vb::DateTime& when) {
  return vb::Format(when, "yyyy-mmm-dd hh:mm:ss");
}

}  // namespace serverini
