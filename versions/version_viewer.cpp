/*
 * Gathers the plain texts that the version viewer shows. Two fixed tables hold the configured
 * settings and the six programs, each built once on first use. The settings are read from
 * netServer.ini and checked for existence. Each program name is mapped to a file in the program
 * folder, then read for its version and file details. programRow combines the file properties, the
 * version block, and the file system into one row.
 */
#include "version_viewer.h"

#include <ctime>

#include "cls_file_prop.h"
#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program.h"
#include "version_resource.h"

// Built on first call. The order here is the order of the settings rows.
const std::vector<ConfigurationSetting>& configurationSettings() {
  static const std::vector<ConfigurationSetting> settings = {
      {"Main Data Path for Files", serverini::kServer, serverini::kDataPath},
      {"Backup Directory", serverini::kServer, serverini::kBackupDataPath},
      {"Base Path where users Map to", serverini::kServer, serverini::kClientRootDataPath},
      {"Path where users folders live", serverini::kNetwork, serverini::kUserPath},
      {"Path for Client Tools", serverini::kServer, serverini::kClientToolsPath},
  };
  return settings;
}

const std::vector<OrvantaProgram>& orvantaPrograms() {
  static const std::vector<OrvantaProgram> programs = {
      {"OrvantaServer.exe", "The Main Diary Server"},
      {"Outfitter.exe", "Configuration Program"},
      {"Verscope.exe", "This Program - shows version info "},
      {"Gatherer.exe", "Tool to retrieve users data"},
      {"Indexer.exe", "Tool to indexing user data"},
      {"Monitor.exe", "Watches server performance"},
  };
  return programs;
}

// A folder of just "/" keeps its slash.
std::string programFolderText() {
  std::string folder = platform::ProgramFolder();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string settingsFile() { return serverini::path(); }

std::string settingValue(const std::string& section, const std::string& key) {
  return ReadIniValue(settingsFile(), section, key);
}

bool settingExists(const std::string& value) {
  return platform::FileExists(value) || platform::FolderExists(value);
}

// When nothing is found, the text after the last '.' is dropped, so "Monitor.exe" gives the folder
// plus "Monitor". A name without any '.' is kept whole.
std::string programPath(const std::string& file) {
  const std::string found = programFile(platform::ProgramFolder() + file);
  if (platform::KindOfFile(found) != platform::FileKind::Missing) return found;
  const std::string bare = file.substr(0, file.rfind('.'));
  return platform::ProgramFolder() + bare;
}

ProgramRow programRow(const std::string& fullFileName, const std::string& description) {
  clsFileProp properties;
  // Called first so that a file which cannot be read shows the file properties' warning before the
  // row is built.
  properties.FindFileInfo(fullFileName, /*largeIcon=*/true);
  ProgramRow row;
  row.texts = {GetFileNameFromPath(fullFileName), GetFileVersionString(fullFileName), description};
  // The date and the length are the file's own; a file that has neither ends
  // its row after the description.
  std::time_t modified = 0;
  const std::int64_t size = platform::FileSize(fullFileName);
  // When either the size or the time is missing, the row keeps only its first three texts and
  // complete stays false.
  if (size < 0 || !platform::FileTime(fullFileName, modified)) return row;
  row.texts.push_back(vb::Format(vb::DateTime::FromTime(modified), "yyyy-mm-dd DDD hh:mm:ss"));
  // Pads the length to six digits, so 4096 shows as "004096".
  row.texts.push_back(vb::Format(static_cast<double>(size), "000000"));
  row.texts.push_back(fullFileName);
  row.complete = true;
  return row;
}

std::string defaultReportName(const vb::DateTime& today) {
  // The report name depends only on the day, so a second report on the same day has the same name.
  return platform::ProgramFolder() + "rep-versions-" + vb::Format(today, "yyyymmdd") + ".csv";
}
