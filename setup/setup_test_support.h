// For the setup program's tests: an installation in a temporary folder, with
// the program folder, an empty data folder and the users folder below the
// clients' base folder; the program-wide values reset; boxes scripted and
// log lines kept; a 1024 by 768 screen.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "mod_outfitter.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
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
    platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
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

  // The folders of section server that the folders window derives from the
  // base folder root.
  std::vector<std::pair<const char*, std::string>> ServerFolders() const {
    return {{"installPath", root},
            {"dataPath", data},
            {"BackupDataPath", root + "backup/"},
            {"ClientRootDataPath", clients},
            {"PublicMessagesPath", clients + "messages/"},
            {"ClientToolsPath", clients + "tools/"}};
  }

  // netServer.ini as the folders window writes it for the base folder root.
  void WriteSettings() {
    for (const auto& [key, value] : ServerFolders()) WriteIniValue("server", key, value, gIniPath);
    WriteIniValue("network", "userPath", users, gIniPath);
    WriteIniValue("client", "DefaultLocalPath", gDefaultLocalPath, gIniPath);
    WriteIniValue("client", "DefaultClientsNetworkPath", gDefaultClientsNetworkPath, gIniPath);
  }

  // Users with these display names in gUsers, whose database lies in the
  // data folder; the users folder is gUserPath.
  void AddUsers(const std::vector<std::string>& names) {
    gUserPath = users;
    platform::RefreshConfinedFolder();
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

// Another program that holds a file under its exclusive lock, for as long as
// the object lives: a shell takes the lock and becomes a sleep that keeps it.
class LockHoldingChild {
 public:
  explicit LockHoldingChild(const std::string& file)
      : child_(platform::SpawnProgram(
            "/bin/sh", {"-c", "exec 9<>\"$0\" && flock -x 9 && exec sleep 600", file})),
        file_(file) {}
  ~LockHoldingChild() {
    if (!child_.started()) return;
    kill(child_.pid, SIGKILL);
    while (!platform::ChildEnded(child_.pid))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  LockHoldingChild(const LockHoldingChild&) = delete;
  LockHoldingChild& operator=(const LockHoldingChild&) = delete;

  // True once the file is held; false when the child ended or never took it.
  bool Holding() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child_.started() && std::chrono::steady_clock::now() < deadline) {
      platform::LockedFile probe;
      platform::IoError error;
      if (!probe.Open(file_, platform::OpenMode::Read, error, /*wait=*/false) &&
          error.code == EBUSY)
        return true;
      if (platform::ChildEnded(child_.pid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  platform::Spawned child_;
  std::string file_;
};

// A client settings file with its DateCreated value replaced by "<date>", once
// the value has been checked to be a moment in the file's format.
inline std::string WithoutDateCreated(const std::string& content) {
  static const std::regex stamp("DateCreated=\\d{4}-[A-Z][a-z]{2}-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
  return std::regex_replace(content, stamp, "DateCreated=<date>\r\n");
}

// The client settings file for Alice as the Users step writes it on a 1024 by
// 768 screen, apart from the moment it was written.
inline std::string AlicesClientSettings() {
  std::string file =
      "; -------------------------------------------------\r\n"
      "; INI File for Quillmoor Softwares Orvanta Client\r\n"
      "; -------------------------------------------------\r\n"
      " \r\n"
      "[info]\r\n"
      "Title=Quillmoor Softwares Orvanta\r\n"
      "ThisFile=created by Outfitter v 1. 0. 12\r\n"
      "DateCreated=<date>\r\n"
      "copyright=Copyright Quillmoor Software\r\n"
      "author=Quillmoor Software\r\n"
      "email=support@quillmoor.example\r\n"
      "url=https://quillmoor.example/orvanta\r\n"
      "[network]\r\n"
      "dataPath=N:\\users\\Alice\\\r\n"
      "[diary]\r\n"
      "dataPath=C:\\Program Files\\quillmoor\\Orvanta\r\n"
      "userName=Alice\r\n"
      "[display]\r\nleft=1000\r\ntop=1000\r\nwidth=9225\r\nheight=6840\r\n"
      "[ClientMain]\r\nSizeHoriz=4020\r\nSizeVert= 5760\r\nLeft=500\r\nTop=500\r\n"
      "Width= 12288\r\nHeight= 9216\r\n"
      "[calendar]\r\nrows=1\r\ncols=1\r\nGridOrList=0\r\nDayWeekMonth=0\r\nShowCalendar=1\r\n"
      "ShowFileList=1\r\n"
      "[appointments]\r\nWordwrap=1\r\nAutosize=1\r\nAutosizeWidth=0\r\nRowHeightMin=255\r\n"
      "RowHeightMax=750\r\n"
      "[timeslots]\r\nStartTime=2\r\nStopTime=3\r\nnumTimeSlotPerHour=2\r\n"
      "[FileAccess]\r\nEnableFileAccess=1\r\nFileAccessAutomationMode=1\r\nDisplayWhere=False\r\n"
      "DisplayFileEvents=0\r\n"
      "[ListViewHeadings]\r\nDate=Date\r\nTime=Time\r\ndetails=Details\r\nReference=<hide>\r\n"
      "ID=<hide>\r\nLength=Length\r\n";
  const char* const hidden[] = {"ActionID",   "ContactID", "UrlID",  "JobtodoID",      "RemindDate",
                                "RemindTime", "Priority",  "Status", "ActionToPerform"};
  for (const char* key : hidden) file += std::string(key) + "=<hide>\r\n";
  file += "[TaskHeadings]\r\nDate=<hide>\r\nTime=<hide>\r\ndetails=Details\r\n";
  for (const char* key : {"Reference", "ID", "Length"}) file += std::string(key) + "=<hide>\r\n";
  for (const char* key : hidden) file += std::string(key) + "=<hide>\r\n";
  file +=
      "[colour]\r\n"
      "normal_ForeColor=0\r\nnormal_BackColor=&HF0F4F4\r\n"
      "multi_ForeColor=0\r\nmulti_BackColor=&HC0C0FF\r\n"
      "heading_ForeColor=0\r\nheading_BackColor=11518402\r\n"
      "weekend_ForeColor=0\r\nweekend_BackColor=&HE0E9E9\r\n"
      "spanning_ForeColor=0\r\nspanning_BackColor=&HC0C0C0\r\n"
      "today_ForeColor=0\r\ntoday_BackColor=&HF0F4F4\r\n"
      "PCFile_ForeColor=0\r\nPCFile_BackColor=&HF0F4F4\r\n";
  return file;
}

}  // namespace setup_test
