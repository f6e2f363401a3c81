/*
 * Holds the setup program's shared values and its start-up check of the server settings.
 * findServerIniFolder finds the settings file. readServerPaths reads the server folders and client
 * values from gIniPath. checkServerSettings runs that read when the data folder is still empty,
 * asks whether to quit, and then creates each server folder. endProgram runs whatever
 * setEndProgram installed, so the embedding program decides how ending works.
 */
#include "mod_outfitter.h"

#include <utility>

#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/settings_access.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program.h"

std::string gIniPath;
std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
std::string gBrowsePath;
long gTreeBaseCount = 0;

const std::vector<std::string> kServerIniFolders = {"/opt/orvanta", "/opt/quillmoor/orvanta",
                                                    "/opt/quillmoor/diary", "/opt/diary"};

namespace {

// A function-local static is created on first use, so the hook exists whenever setEndProgram or
// endProgram is called, whatever the order in which globals are initialised.
std::function<void()>& endHook() {
  static std::function<void()> end;
  return end;
}

// A relative folder would land wherever the program happens to run.
void createServerFolder(const std::string& folder) {
  // Only a leading "/" counts as absolute: both "" and "backup/" are logged and left uncreated.
  if (folder.empty() || folder[0] != '/') {
    programLog().log("Server folder not created - '" + folder + "' is not an absolute folder", 0);
    return;
  }
  std::string path = folder;
  clsPath created;
  created.initFull(path, true);
}

}  // namespace

std::string findServerIniFolder(const std::vector<std::string>& candidates) {
  std::string programFolder = platform::ProgramFolder();
  // The program folder is tried before every candidate, so a settings file beside the program
  // wins. fileExistsInFolder strips its trailing separator, so the result has none.
  if (fileExistsInFolder(programFolder, "netserver.ini")) return programFolder;
  // The loop variable is a copy because fileExistsInFolder may shorten its argument, and the
  // candidates are const.
  for (std::string folder : candidates)
    if (fileExistsInFolder(folder, "netserver.ini")) return folder;
  programLog().log("Cant find INI file - using default path", 0);
  return programFolder;
}

void readServerPaths() {
  serverini::loadFolders(gIniPath);
  gDefaultLocalPath = ReadIniValue(gIniPath, serverini::kClient, serverini::kDefaultLocalPath);
  gDefaultClientsNetworkPath =
      ReadIniValue(gIniPath, serverini::kClient, serverini::kDefaultClientsNetworkPath);
}

bool checkServerSettings() {
  // Reading happens only while the data folder is unknown, so values that are already set are
  // kept.
  if (gDataPath.empty()) readServerPaths();
  if (gDataPath.empty()) {
    // If the user answers No, the program carries on with empty folders. Each of these is then
    // logged and skipped by createServerFolder.
    if (platform::MsgBox("Do you want to quit?", platform::Buttons::YesNo,
                         "Cant read any server settings") == platform::Answer::Yes) {
      endProgram();
      return false;
    }
  }
  // The folders are handled one at a time: one that is refused is logged, and the others are still
  // created.
  for (const std::string* folder : {&gDataPath, &gUserPath, &gBackupDataPath, &gClientRootDataPath,
                                    &gPublicMessagesPath, &gClientToolsPath})
    createServerFolder(*folder);
  return true;
}

bool fileExistsInFolder(std::string& folder, const std::string& name) {
  // Any trailing separator is dropped from the caller's own string, then exactly one "/" is
  // appended. So "dir/" and "dir" both list "dir/".
  if (endsInSeparator(folder)) folder.pop_back();
  return !platform::ListFiles(folder + "/", name).empty();
}

void endProgram() {
  // With no hook installed, nothing happens.
  if (endHook()) endHook()();
}

void setEndProgram(std::function<void()> end) { endHook() = std::move(end); }
