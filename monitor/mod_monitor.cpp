#include "mod_monitor.h"

#include <cerrno>

#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "log/modlog.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/vbruntime.h"
#include "users/cusers.h"

std::string gIniPath;
std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
bool gServerUp = false;

namespace {

std::string now(const char* pattern) { return vb::Format(vb::DateTime::Now(), pattern); }

// The server runs while it holds SERVER.RUNNING. The poll could not delete a
// file that is still there: either it is held, or this user may not delete
// it, and then its lock decides. A lock that cannot be tested counts as held.
bool serverHoldsLock(const std::string& lock, const platform::IoError& deleteError) {
  if (!platform::FileExists(lock)) return false;
  if (deleteError.code == EBUSY) return true;
  return platform::FileLockState(lock) != platform::LockState::Free;
}

}  // namespace

std::string inProgramFolder(const std::string& name) { return platform::ProgramFolder() + name; }

std::string monitorCaption() { return "Server Monitor " + getVersionText(); }

void SafeKill(const std::string& fileName) {
  if (!platform::FileExists(fileName)) {
    logMessage("SafeKill - file didnt exist to kill " + fileName, 0);
    return;
  }
  // The file deleted is the one the name leads to now; a case variant of its
  // name that stays behind is another file.
  const std::string target = platform::ResolveName(fileName);
  platform::IoError ignored;
  platform::DeleteFile(target, ignored);
  if (platform::ResolveName(fileName) != target || !platform::FileExists(target)) {
    logMessage("SafeKill - Successfully Deleted " + fileName, 0);
    return;
  }
  const std::string text = "SafeKill - could not delete " + fileName;
  logMessage(text, 0);
  logToNamedFile(inProgramFolder("svr_err.log"), text, 1, 0, "");
}

void readServerPaths() {
  using namespace serverini;
  loadFolders(gIniPath);
  gDefaultLocalPath = ReadIniValue(gIniPath, kClient, kDefaultLocalPath);
  gDefaultClientsNetworkPath = ReadIniValue(gIniPath, kClient, kDefaultClientsNetworkPath);
}

void initMonitor(platform::ListSink& lstUsers) {
  gIniPath = serverini::path();
  readServerPaths();
  gUsers = cUsers();
  gUsers.init(gDataPath);
  gUsers.LoadFromDisk(false);
  gUsers.ListUsers(lstUsers);
}

void addMonitorMessage(platform::RowSink& list, const std::string& logLimit,
                       const std::string& kind, const std::string& text) {
  if (static_cast<double>(list.Count()) > vb::Val(logLimit)) list.Clear();
  list.AddRow({now("DDD, hh:mm:ss"), kind, text});
}

void pollServer(MonitorWindow& window) {
  const std::string lock = inProgramFolder(kRunningLock);
  platform::IoError deleteError;
  platform::DeleteFile(lock, deleteError);
  platform::DoEvents();
  const bool running = serverHoldsLock(lock, deleteError);
  const std::string state = running ? "Server is Running" : "Server has STOPPED";
  window.setStateLabel(state + " - last polled at \r\n" + now("DDD, hh:mm:ss"),
                       running ? kLightGreen : kLightRed);
  if (!running && gServerUp) {
    addMonitorMessage(window.messageRows(), window.rowLimit(), "DOWN", "Server has STOPPED");
    showServerDown(window);
  } else if (running && !gServerUp) {
    addMonitorMessage(window.messageRows(), window.rowLimit(), "UP", "Server is Running");
    showServerUp(window);
  }
  gServerUp = running;
  if (window.listsEveryPoll())
    addMonitorMessage(window.messageRows(), window.rowLimit(), "polling", state);
}

void showServerDown(MonitorWindow& window) { window.setCaption("DOWN - Server Monitor"); }

void showServerUp(MonitorWindow& window) { window.setCaption("OK - Server Monitor"); }
