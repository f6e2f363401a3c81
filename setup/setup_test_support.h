// For the setup program's tests: an installation in a temporary folder, with
// the program folder, an empty data folder and the users folder below the
// clients' base folder; the program-wide values reset; boxes scripted and
// log lines kept; a 1024 by 768 screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "mod_outfitter.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "platform/test_support.h"
#include "users/cusers.h"

namespace setup_test {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    for (const std::string& folder : {data, users}) std::filesystem::create_directories(folder);
    platform::SetScreenSizeHook([] { return platform::ScreenSize{1024, 768}; });
    gIniPath = program / "netServer.ini";
    gDataPath = gUserPath = gBackupDataPath = gClientRootDataPath = gPublicMessagesPath =
        gClientToolsPath = "";
    gDefaultLocalPath = "C:\\Program Files\\quillmoor\\Orvanta";
    gDefaultClientsNetworkPath = "N:\\users\\";
    gBrowsePath = "";
    gUsers = cUsers();
    gCancelled = false;
    setEndProgram([this] { ++ended; });
  }
  ~SetupTest() override {
    setEndProgram(nullptr);
    platform::SetScreenSizeHook(nullptr);
    gUsers = cUsers();
  }

  // netServer.ini as the folders window writes it for the base folder root.
  void WriteSettings() {
    const std::pair<const char*, std::string> server[] = {
        {"installPath", root},
        {"dataPath", data},
        {"BackupDataPath", root + "backup/"},
        {"ClientRootDataPath", clients},
        {"PublicMessagesPath", clients + "messages/"},
        {"ClientToolsPath", clients + "tools/"}};
    for (const auto& [key, value] : server) WriteIniValue("server", key, value, gIniPath);
    WriteIniValue("network", "userPath", users, gIniPath);
    WriteIniValue("client", "DefaultLocalPath", gDefaultLocalPath, gIniPath);
    WriteIniValue("client", "DefaultClientsNetworkPath", gDefaultClientsNetworkPath, gIniPath);
  }

  // Users with these display names in gUsers, whose database lies in the
  // data folder; the users folder is gUserPath.
  void AddUsers(const std::vector<std::string>& names) {
    gUserPath = users;
    gUsers.init(data);
    gUsers.LoadFromDisk(false);
    int number = 0;
    for (const std::string& name : names)
      gUsers.AddDefault("U0" + std::to_string(++number), name, "", "", name, "pw", "", "", "", "");
  }

  testing_support::InstalledProgram program{"Outfitter"};
  // Each folder ends in "/".
  const std::string root = program.path() + "netdata/";
  const std::string data = root + "data/";
  const std::string clients = root + "public/";
  const std::string users = clients + "users/";
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  int ended = 0;
};

// A client settings file with its DateCreated value replaced by "<date>", once
// the value has been checked to be a moment in the file's format.
inline std::string WithoutDateCreated(const std::string& content) {
  static const std::regex stamp("DateCreated=\\d{4}-[A-Z][a-z]{2}-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
  return std::regex_replace(content, stamp, "DateCreated=<date>\r\n");
}

}  // namespace setup_test
