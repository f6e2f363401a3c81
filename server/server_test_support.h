// For tests of the server's logic: a window in memory and a temporary
// installation (program folder with netServer.ini, data, backup and users
// folders) with users whose folders lie in the users folder.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "cdiaryserver.h"
#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/test_support.h"
#include "server_state.h"
#include "server_window.h"
#include "users/cusers.h"

class MemoryServerWindow : public ServerWindow {
 public:
  platform::ListSink& lstLog() override { return log; }
  platform::ListSink& lstUsers() override { return users; }
  platform::CaptionSink& lblCurrent() override { return current; }
  platform::CaptionSink& lblInfo() override { return info; }
  platform::CaptionSink& lblNumScans() override { return numScans; }
  platform::CaptionSink& lblUserInfo() override { return userInfo; }
  bool chkShowScans() const override { return showScans; }
  std::string txtNice() const override { return nice; }
  void setTxtNice(const std::string& text) override { nice = text; }
  void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
  void setTimerInterval(int milliseconds) override { timerInterval = milliseconds; }
  void setCaption(const std::string& text) override { caption = text; }

  platform::MemoryList log, users;
  platform::MemoryCaption current, info, numScans, userInfo;
  bool showScans = false;
  std::string nice;
  bool timerEnabled = false;
  int timerInterval = 0;
  std::string caption;
};

// A configured installation with an engine ready to scan. The users are added
// with AddUser; the program-wide state is reset for every test.
class ServerInstallation {
 public:
  ServerInstallation() {
    for (const char* sub : {"data", "backup", "clients/users"})
      std::filesystem::create_directories(program / sub);
    gIniPath = program / "netServer.ini";
    WriteIniValue("server", "dataPath", dataPath, gIniPath);
    WriteIniValue("server", "BackupDataPath", backupPath, gIniPath);
    WriteIniValue("server", "ClientRootDataPath", program / "clients/", gIniPath);
    WriteIniValue("network", "userPath", usersPath, gIniPath);
    gDataPath = dataPath;
    gBackupDataPath = backupPath;
    gUserPath = usersPath;
    gClientRootDataPath = program / "clients/";
    platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
    gUsersChanged = false;
    gNumRequests = gNumDataSaves = gNumSearchRequests = gNumPings = gNumScans = gNumActiveUsers =
        gNumDataFiles = 0;
    gUsers = cUsers();
    gUsers.init(dataPath);
    gUsers.LoadFromDisk(false);
    server.init(window.log, window.current, window.info, 0, window);
    server.pacingClock([this] { return now; });
    server.dataPath(dataPath);
    server.dataPathBackup(backupPath);
  }
  ~ServerInstallation() { gUsers = cUsers(); }

  // Time enough for a request that failed to be tried again.
  void Later() { now += RetryPause(); }

  // A user whose folder is usersPath/name/.
  cUser& AddUser(const std::string& name) {
    const std::string folder = usersPath + name + "/";
    std::filesystem::create_directories(folder);
    return gUsers.AddDefault("U" + name, name, "N:\\users\\" + name + "\\", "C:\\Orvanta\\", name,
                             "pw", folder, "", "", "");
  }
  std::string UserFile(const std::string& user, const std::string& name) const {
    return usersPath + user + "/" + name;
  }
  // A stand-in for one of the other programs: it appends its arguments, one
  // line a start, to <name>.calls in the program folder.
  void StandIn(const std::string& programName) {
    const std::string script = program / programName;
    testing_support::WriteFile(script, "#!/bin/sh\necho \"$*\" >> \"" + script + ".calls\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // A search worker that answers once release exists, as the real one
  // does: its results ("found"), its confirmation, and its criteria deleted.
  // Each start adds its process id to Gatherer.pids and its arguments to
  // Gatherer.calls, in that order.
  void WaitingSearchWorker(const std::string& release) {
    const std::string script = program / "Gatherer";
    testing_support::WriteFile(
        script, "#!/bin/sh\n"
                "echo $$ >> \"" + script + ".pids\"\n"
                "echo \"$*\" >> \"" + script + ".calls\"\n"
                "criteria=${1%%, *}; rest=${1#*, }; results=${rest%%, *}; confirm=${rest#*, }\n"
                "while [ ! -e \"" + release + "\" ]; do sleep 0.01; done\n"
                "printf 'found\\r\\n' > \"$results\" && printf 'Whew\\r\\n' > \"$confirm\" && "
                "rm -f \"$criteria\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // The process ids of the search worker's starts, in their order.
  std::vector<platform::ProcessId> SearchWorkerIds() const {
    std::vector<platform::ProcessId> ids;
    std::istringstream lines(testing_support::ReadFile(program / "Gatherer.pids"));
    for (platform::ProcessId id; lines >> id;) ids.push_back(id);
    return ids;
  }
  // The starts of a stand-in, waiting a while for the first one.
  std::vector<std::string> Calls(const std::string& programName, std::size_t expected = 1) {
    const std::string calls = program / (programName + ".calls");
    for (int i = 0; i < 2000; ++i) {
      std::string content = testing_support::ReadFile(calls);
      std::size_t lines =
          static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
      if (lines >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> lines;
    std::string content = testing_support::ReadFile(calls);
    for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos;
         start = end + 1)
      lines.push_back(content.substr(start, end - start));
    return lines;
  }

  testing_support::InstalledProgram program;
  const std::string dataPath = program / "data/";
  const std::string backupPath = program / "backup/";
  const std::string usersPath = program / "clients/users/";
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  MemoryServerWindow window;
  PacedNames::Clock::time_point now{};  // the engine's clock for its retries
  cDiaryServer server;
};
