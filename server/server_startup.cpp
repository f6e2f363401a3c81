#include "server_startup.h"

#include <chrono>
#include <set>
#include <string_view>
#include <thread>

#include "cdiaryserver.h"
#include "foundation/launcher.h"
#include "foundation/network_check.h"
#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/vbruntime.h"
#include "scanned_folders.h"
#include "server_state.h"
#include "taken_request.h"
#include "unconfirmed_saves.h"
#include "users/cusers.h"

namespace {

const char kNotConfigured[] =
    "The server has not been configured. ServerSetup program will now start";

void startSetupProgram() { LaunchProgram(inProgramFolder("Outfitter.exe"), false, ""); }

// Lines that tell, at a start, of the requests given back one by one; the
// rest are counted.
constexpr int kTakenToldAtStart = 20;

// A SERVER.FIN holds the DONE lines of saves that its client has not yet
// read: those are answers, not stale files, and their client may rely on
// them (a save's mark went when its DONE was delivered).
bool holdsDone(const std::string& path) {
  platform::LockedFile file;
  platform::IoError error;
  if (!file.Open(path, platform::OpenMode::Read, error)) return false;
  platform::LineReader lines(file);
  for (std::string line; lines.ReadLine(line, error);)
    if (line == "DONE") return true;
  return false;
}

// The files a client leaves that mean nothing once the server restarts.
const char* const kStaleFiles[] = {"REQUEST.TXT", "RESULTS.TXT", "RESULTS.TXT.OK", "REQUEST.TXT.OK",
                                   "SERVER.FIN",  "ALIVE.TXT",   "DEAD.TXT"};

}  // namespace

std::string clampedInterval(const std::string& text) {
  const double value = vb::Val(text);
  if (value > serverini::kFastestSpeed) return "32000";
  if (value < serverini::kSlowestSpeed) return "1";
  return text;
}

void LoadServerSettings() {
  using namespace serverini;
  loadFolders(gIniPath);
  gDefaultLocalPath = ReadIniValue(gIniPath, kClient, kDefaultLocalPath);
  gDefaultClientsNetworkPath = ReadIniValue(gIniPath, kClient, kDefaultClientsNetworkPath);
  gInterval = clampedInterval(ReadIniValue(gIniPath, kPerformance, kInterval));
}

bool InitServer(ServerWindow& window) {
  gIniPath = serverini::path();
  if (!platform::FileExists(gIniPath)) {
    programLog().log(kNotConfigured, 0);
    startSetupProgram();
    return false;
  }
  // Before anything is cleared away that the running server may be using.
  if (AnotherServerRuns()) {
    TellAnotherServerRuns();
    return false;
  }
  LoadServerSettings();
  gUsers = cUsers();
  if (gDataPath.empty() || !platform::FolderExists(gDataPath)) {
    platform::MsgBox("The users dataPath is invalid - you need to run server setup",
                     platform::Buttons::OK, "No Users Path", platform::Icon::Critical);
    startSetupProgram();
    return false;
  }
  gUsers.init(gDataPath);
  gUsers.LoadFromDisk(false);
  gUsers.ListUsers(window.lstUsers());
  TellUnscannedUserFolders(gUsers);

  auto engine = std::make_unique<cDiaryServer>();
  // Made anew by Configure: the searches under way go on under the new one,
  // and what they have taken up stays theirs.
  const bool programStart = !gDiaryServer;
  if (!programStart) engine->TakeSearchesOf(*gDiaryServer);
  gDiaryServer = std::move(engine);
  gDiaryServer->init(window.lstLog(), window.lblCurrent(), window.lblInfo(), 0, window);
  gDiaryServer->dataPath(gDataPath);
  gDiaryServer->dataPathBackup(gBackupDataPath);
  if (gDiaryServer->dataPath().empty() || gDiaryServer->dataPathBackup().empty()) {
    programLog().log(kNotConfigured, 0);
    startSetupProgram();
    return false;
  }
  if (programStart) GiveBackWhatAnEndLeft();
  ClearUserRequestFiles();
  return true;
}

bool StartServer(ServerWindow& window) {
  gLogLevel = 1;
  std::string logFile, errorFile, tempFile;
  gLog.init(logFile, errorFile, tempFile, false, 0);
  setProgramLog(&gLog);
  programLog().log("Server started - version : " + gLog.getAppVersionString(), 0);
  platform::DoEvents();

  if (!InitServer(window)) return false;
  RemoveLeftoverTempFiles();
  window.setTxtNice(gInterval);
  requestLog("Server autostarting on form_load");
  window.setCaption("Orvanta Server - " + gLog.getAppVersionString());
  platform::DoEvents();
  platform::DoEvents();
  gDiaryDataPath = gDataPath;

  std::string clientRoot = gClientRootDataPath;
  if (!CheckServerShare(window.lstLog(), clientRoot)) {
    for (const std::string& line :
         {std::string("====================================================="),
          std::string("             -= ERROR =-"), " the path " + gClientRootDataPath,
          std::string(" needs to be shared publically as 'netserver'"), std::string(" "),
          std::string("=====================================================")})
      window.lstLog().AddItem(line);
  }
  // Asked to end meanwhile: it ends without having run.
  if (platform::TerminationRequested()) return true;
  // A server started at the same moment may have taken the lock since.
  if (!gDiaryServer->Run()) return false;
  platform::DoEvents();
  return true;
}

std::string runningLockPath() { return inProgramFolder("SERVER.RUNNING"); }

bool AnotherServerRuns() {
  const std::string lock = runningLockPath();
  const auto deadline = std::chrono::steady_clock::now() + platform::kLockWait;
  while (platform::FileLockState(lock) == platform::LockState::Held) {
    if (std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void TellAnotherServerRuns() {
  programLog().log("ERROR - cant lock file when starting server!!", 0);
  platform::MsgBox("another server is running in this program folder", platform::Buttons::OK, "",
                   platform::Icon::Critical);
}

void ClearUserRequestFiles() {
  // Whether the DONE of a save that an end cut short was delivered shows in
  // the user folders: it is looked for before anything there is cleared away.
  const int unconfirmed = ResolveUnconfirmedSaves(gDataPath);
  if (unconfirmed > 0)
    programLog().log(std::to_string(unconfirmed) +
                         " saves were cut short before their DONE: their backups are kept",
                     0);
  for (const auto& user : gUsers.NewEnum()) {
    if (platform::TerminationRequested()) break;
    if (!isOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    for (const char* name : kStaleFiles) {
      const std::string path = JoinPath(user->serverPath, name);
      if (std::string_view(name) == "SERVER.FIN" && holdsDone(path)) continue;
      platform::IoError ignored;
      platform::DeleteFile(path, ignored);
    }
  }
}

void GiveBackWhatAnEndLeft() {
  // A search of REQUEST.TXT that was in progress is cleared with it.
  TakenAtStart taken;
  int told = 0;
  auto tell = [&](const std::string& line) {
    if (++told <= kTakenToldAtStart) programLog().log(line, 0);
  };
  for (const auto& user : gUsers.NewEnum()) {
    if (platform::TerminationRequested()) break;
    if (!isOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    const TakenAtStart found = GiveBackTakenRequests(user->serverPath, tell);
    taken.requests += found.requests;
    taken.confirmations += found.confirmations;
    taken.cleared += found.cleared;
  }
  if (told > 0)
    programLog().log(
        "Taken up and not finished when the server ended: " + std::to_string(taken.requests) +
            " requests given back, " + std::to_string(taken.confirmations) +
            " .OK files given back, " + std::to_string(taken.cleared) + " searches cleared",
        0);
}

void RemoveLeftoverTempFiles() {
  // A pending SERVER.FIN that a save's mark still names tells, at the next
  // start, that its DONE was not delivered.
  const std::set<std::string> named = PendingFilesOfMarks(gDataPath);
  auto isNamed = [&](std::string_view name) { return named.count(std::string(name)) > 0; };
  int removed = platform::RemoveStaleTempFiles(gDataPath);
  removed += platform::RemoveStaleTempFiles(gBackupDataPath);
  for (const auto& user : gUsers.NewEnum()) {
    if (platform::TerminationRequested()) break;
    if (isOwnUserFolder(user->DisplayName, user->serverPath))
      removed += platform::RemoveStaleTempFiles(user->serverPath, isNamed);
  }
  programLog().log(
      "Removed " + std::to_string(removed) + " temporary files left by programs that ended", 0);
}

void RunIndexer() { LaunchProgram(inProgramFolder("indexer.exe"), true, "runSilent"); }

bool SafeKill(const std::string& fileName, std::string* failure) {
  // The delete itself finds the name; only a failure needs a second look.
  platform::IoError error;
  const bool deleted = platform::DeleteFile(fileName, error);
  if (!deleted && !platform::NameIsTaken(fileName)) {
    programLog().log("SafeKill - file didnt exist to kill " + fileName, 3);
    return true;
  }
  if (!deleted && failure) {
    *failure = "cannot delete " + fileName + " - " + error.description;
    return false;
  }
  if (!deleted) {
    programLog().log("SafeKill - could not delete " + fileName, 3);
    programLog().pimlog(inProgramFolder("svr_err.log"),
                        "SafeKill - could not delete (locked open?)" + fileName, 1, 0, "");
    return false;
  }
  programLog().log("SafeKill - Successfully Deleted " + fileName, 3);
  return true;
}

bool DeleteHandledRequest(const std::string& baseName, std::string* failure) {
  return SafeKill(baseName + ".OK", failure) && SafeKill(baseName, failure);
}
