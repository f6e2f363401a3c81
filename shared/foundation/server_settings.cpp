#include "server_settings.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/program.h"
#include "settings_access.h"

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

int readScanSpeed(const std::string& iniFile) {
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
