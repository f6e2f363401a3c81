// For tests of the Monitor: a program folder with netServer.ini, a data
// folder with the users database and a users folder, the Monitor's own log
// module writing into it, scripted boxes, and stand-ins for the programs it
// starts.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "log/modlog.h"
#include "mod_monitor.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "users/cusers.h"

class MemoryMonitorWindow : public MonitorWindow {
 public:
  platform::RowSink& messageRows() override { return rows; }
  bool listsEveryPoll() const override { return listPolls; }
  std::string rowLimit() const override { return limit; }
  void setStateLabel(const std::string& text, Colour back) override {
    label = text;
    colour = back;
  }
  void setCaption(const std::string& text) override { caption = text; }

  // The kinds of the rows, in order.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& row : rows.rows) kinds.push_back(row.size() > 1 ? row[1] : "");
    return kinds;
  }

  platform::MemoryRows rows;
  bool listPolls = false;
  std::string limit = "15";
  std::string label;
  Colour colour;
  std::string caption = "Server Monitor";
};

using testing_support::WaitUntil;

class MonitorInstallation {
 public:
  MonitorInstallation() {
    for (const char* sub : {"data", "clients/users"})
      std::filesystem::create_directories(program / sub);
    WriteIniValue("server", "dataPath", data, ini);
    WriteIniValue("server", "ClientRootDataPath", clients, ini);
    WriteIniValue("network", "userPath", users, ini);
    WriteIniValue("client", "DefaultLocalPath", "C:\\Program Files\\quillmoor\\Orvanta", ini);
    WriteIniValue("client", "DefaultClientsNetworkPath", "N:\\users\\", ini);
    setProgramLog(&log);
    gLogLevel = 0;
    gServerUp = true;
    gIniPath = ini;
    testing_support::WriteFile(data + "users.txt", "");
    gUsers = cUsers();
    gUsers.init(data);
  }
  ~MonitorInstallation() {
    setProgramLog(nullptr);
    gLogLevel = 0;
    gUsers = cUsers();
  }

  // A user whose folder lies in the users folder.
  void AddUser(const std::string& name) {
    std::filesystem::create_directories(users + name);
    AddUserAt(name, users + name + "/");
  }
  // A user with this server folder, as written.
  void AddUserAt(const std::string& name, const std::string& serverPath) {
    gUsers.AddDefault("U" + name, name, "N:\\users\\" + name + "\\", "C:\\Orvanta\\", name, "pw",
                      serverPath, "", "", "");
  }
  void SaveUsers() { gUsers.SaveToDisk(""); }
  // A stand-in for one of the programs the Monitor starts: it runs body and
  // appends its arguments, one line a start, to <name>.calls.
  void StandIn(const std::string& name, const std::string& body = "") {
    const std::string script = program / name;
    testing_support::WriteFile(script, "#!/bin/sh\ncd '" + program.path() + "' || exit 1\n" + body +
                                           "\necho \"$*\" >> '" + script + ".calls'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // The starts of a stand-in so far, waiting until there are at least expected.
  std::vector<std::string> Calls(const std::string& name, std::size_t expected = 1) const {
    WaitUntil([&] { return CallsNow(name).size() >= expected; });
    return CallsNow(name);
  }
  std::string Read(const std::string& name) const {
    return testing_support::ReadFile(program / name);
  }

  std::vector<std::string> CallsNow(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string content = Read(name + ".calls");
    for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos;
         start = end + 1)
      lines.push_back(content.substr(start, end - start));
    return lines;
  }

  testing_support::InstalledProgram program{"Monitor"};
  const std::string ini = program / "netServer.ini";
  const std::string data = program / "data/";
  const std::string clients = program / "clients/";
  const std::string users = program / "clients/users/";
  ModuleLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
};
