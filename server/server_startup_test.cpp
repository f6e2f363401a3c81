#include "server/server_startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <thread>

#include "platform/process.h"
#include "server/server_test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::WriteFile;

TEST(ServerSettings, TheIntervalIsKeptBetweenItsBoundsAsWritten) {
  struct Case {
    std::string read, kept;
  } cases[] = {{"50000", "32000"}, {"0", "1"},       {"", "1"},
               {"abc", "1"},       {"1500", "1500"}, {"2000ms", "2000ms"}};
  for (const auto& c : cases) EXPECT_EQ(clampedInterval(c.read), c.kept) << c.read;
}

TEST(InitServer, WithoutSettingsTheSetupProgramStartsAndTheServerEnds) {
  ServerInstallation install;
  // InitServer returns at its first check once the settings file is gone, so it never reaches the
  // lock or the users.
  std::filesystem::remove(install.program / "netServer.ini");
  install.StandIn("Outfitter");
  EXPECT_FALSE(InitServer(install.window));
  EXPECT_TRUE(install.log.contains(
      "The server has not been configured. ServerSetup program will now start"));
  // One start with an empty argument line, since the setup program is launched with "".
  EXPECT_EQ(install.Calls("Outfitter"), std::vector<std::string>{""});
  EXPECT_FALSE(Exists(install.program / "SERVER.RUNNING"));
}

TEST(InitServer, AMissingDataFolderStartsTheSetupProgram) {
  ServerInstallation install;
  // The settings exist but name a folder that was never created, so the data path check fails
  // after the settings are loaded.
  WriteIniValue("server", "dataPath", install.program / "nowhere/", gIniPath);
  install.StandIn("Outfitter");
  EXPECT_FALSE(InitServer(install.window));
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  EXPECT_EQ(install.dialogs.messages[0].title, "No Users Path");
  EXPECT_EQ(install.Calls("Outfitter").size(), 1u);
}

TEST(InitServer, LoadsTheUsersAndClearsStaleFiles) {
  ServerInstallation install;
  install.AddUser("Ann");
  // Saved after each AddUser so that InitServer, which rebuilds gUsers from disk, finds both
  // users.
  gUsers.SaveToDisk("");
  for (const char* stale : {"REQUEST.TXT", "ALIVE.TXT", "SERVER.FIN", "RESULTS.TXT.OK"})
    WriteFile(install.UserFile("Ann", stale), "x");
  WriteFile(install.UserFile("Ann", "D200310.DAT"), "data");
  install.AddUser("Bob");
  gUsers.SaveToDisk("");
  // DONE lines that Bob has not yet read are answers, not stale files.
  WriteFile(install.UserFile("Bob", "SERVER.FIN"), "DONE\r\n");
  EXPECT_TRUE(InitServer(install.window));
  EXPECT_EQ(gUsers.Count(), 2);
  EXPECT_EQ(install.window.users.items, (std::vector<std::string>{"Ann  ", "Bob  "}));
  for (const char* stale : {"REQUEST.TXT", "ALIVE.TXT", "SERVER.FIN", "RESULTS.TXT.OK"})
    EXPECT_FALSE(Exists(install.UserFile("Ann", stale))) << stale;
  EXPECT_EQ(ReadFile(install.UserFile("Bob", "SERVER.FIN")), "DONE\r\n");
  // Only names in the stale list go. A data file in the same folder stays.
  EXPECT_TRUE(Exists(install.UserFile("Ann", "D200310.DAT")));
  EXPECT_EQ(gDiaryServer->dataPath(), install.dataPath);
  // Reset so that the next InitServer sees no engine and takes the program-start path.
  gDiaryServer.reset();
}

// A user whose folder the scan never takes is named once at start, with
// why: it lies outside the users folder, or is an earlier user's folder.
TEST(InitServer, TellsOfUsersWhoseFolderIsNeverScanned) {
  ServerInstallation install;
  testing_support::TempFolder outside;
  install.AddUser("Ann");
  install.AddUser("Bob").serverPath = outside.path();
  // Cy's folder is Ann's, written with other case and an extra slash, and is still told as Ann's
  // folder.
  install.AddUser("Cy").serverPath = install.usersPath + "/ann";
  // Dee's folder is in place and only the display name is odd. The expected lines below contain
  // nothing for Dee.
  install.AddUser("Dee").DisplayName = "../Dee";
  gUsers.SaveToDisk("");
  EXPECT_TRUE(InitServer(install.window));
  std::vector<std::string> told;
  for (const std::string& line : install.log.lines)
    if (line.find(" is not scanned: ") != std::string::npos) told.push_back(line);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "User Bob is not scanned: the folder " + outside.path() +
                          " lies outside the users folder " + install.usersPath,
                      "User Cy is not scanned: the folder " + install.usersPath +
                          "/ann is the folder of Ann"}));
}

TEST(RunningLock, HeldFromRunToHaltAndNotLeakedByASecondRun) {
  ServerInstallation install;
  install.StandIn("Indexer");
  const std::string lock = install.program / "SERVER.RUNNING";
  install.server.Run();
  EXPECT_TRUE(install.window.timerEnabled);
  platform::IoError error;
  EXPECT_FALSE(platform::DeleteFile(lock, error));
  // While the server runs, its own handle on the lock keeps this delete from succeeding.
  EXPECT_EQ(error.code, EBUSY);

  // A second Run without a Halt must not leave a second handle behind, or the delete after Halt
  // would fail.
  install.server.Run();  // again, without a Halt
  install.server.ScanForRequests();
  install.server.Halt();
  EXPECT_FALSE(install.window.timerEnabled);
  auto lines = ReadLines(lock);
  ASSERT_EQ(lines.size(), 3u);
  // Only the first and last of the three lines are checked: a start and a stop, each after an
  // eight-digit date and a time.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{8} \d\d:\d\d:\d\d , started server)")));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\d{8} \d\d:\d\d:\d\d , stopped server)")));
  EXPECT_TRUE(std::regex_match(install.window.info.caption,
                               std::regex("HALTED Orvanta Server after 1 scans at .*")));
  EXPECT_TRUE(platform::DeleteFile(lock, error)) << error.description;
  // Calls waits for a second .calls line, so two starts of the indexer are expected in all.
  EXPECT_EQ(install.Calls("Indexer", 2).size(), 2u);
}

TEST(RunningLock, ARunRecreatesTheFileWithItsStartedLine) {
  ServerInstallation install;
  install.StandIn("Indexer");
  // The old lines are replaced rather than appended to, so after Run and Halt only a started and a
  // stopped line remain.
  WriteFile(install.program / "SERVER.RUNNING", "old\r\nlines\r\nleft over\r\n");
  install.server.Run();
  install.server.Halt();
  EXPECT_EQ(ReadLines(install.program / "SERVER.RUNNING").size(), 2u);
}

// A Monitor's poll holds a stale file for the moment of its delete; a Run at
// that moment still gets the lock.
TEST(RunningLock, ARunWaitsOutAPollThatHoldsTheStaleFile) {
  ServerInstallation install;
  install.StandIn("Indexer");
  const std::string lock = install.program / "SERVER.RUNNING";
  WriteFile(lock, "20031002 14:05:09 , started server\r\n");
  platform::IoError error;
  auto poll = std::make_unique<platform::LockedFile>();
  ASSERT_TRUE(poll->Open(lock, platform::OpenMode::Append, error)) << error.description;
  // The other handle is closed after 50 ms. Run must wait that hold out within AnotherServerRuns'
  // deadline instead of reporting another server.
  std::thread release([&poll] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    poll->Close();
  });
  install.server.Run();
  release.join();
  EXPECT_FALSE(install.log.contains("ERROR - cant lock file when starting server!!"));
  // Once the poll's handle is closed the server holds the file itself, so the state is still Held.
  EXPECT_EQ(platform::FileLockState(lock), platform::LockState::Held);
  install.server.Halt();
  EXPECT_EQ(ReadLines(lock).size(), 2u);
}

TEST(RunningLock, ARunAfterAHaltTakesTheLockAgain) {
  ServerInstallation install;
  install.StandIn("Indexer");
  const std::string lock = install.program / "SERVER.RUNNING";
  ASSERT_TRUE(install.server.Run());
  install.server.Halt();
  EXPECT_TRUE(install.server.Run());
  EXPECT_TRUE(install.window.timerEnabled);
  EXPECT_EQ(platform::FileLockState(lock), platform::LockState::Held);
  // A fresh run after a Halt leaves a file with just its started line.
  EXPECT_EQ(ReadLines(lock).size(), 1u);
  EXPECT_TRUE(install.dialogs.messages.empty());
}

// Only a hold that outlasts a Monitor's poll is another server.
TEST(AnotherServer, IsALockHeldBeyondAMoment) {
  struct Case {
    const char* what;
    bool fileThere;
    // The zero value means the file is not held at all.
    std::chrono::milliseconds held;  // from the start of the look; 0: not held
    bool another;
  } cases[] = {
      {"no lock file", false, {}, false},
      {"a stale lock file", true, {}, false},
      {"a poll deleting the stale file", true, std::chrono::milliseconds(50), false},
      {"a running server", true, std::chrono::hours(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerInstallation install;
    const std::string lock = runningLockPath();
    if (c.fileThere) WriteFile(lock, "20031002 14:05:09 , started server\r\n");
    platform::LockedFile holder;
    platform::IoError error;
    std::thread release;
    if (c.held.count() > 0) {
      ASSERT_TRUE(holder.Open(lock, platform::OpenMode::Append, error)) << error.description;
      // A running server's hold is never released in time, so AnotherServerRuns hits its deadline
      // and returns true.
      if (!c.another)
        release = std::thread([&holder, &c] {
          std::this_thread::sleep_for(c.held);
          holder.Close();
        });
    }
    EXPECT_EQ(AnotherServerRuns(), c.another);
    // Joined before the case ends, because holder, which the thread closes, lives only in this
    // iteration.
    if (release.joinable()) release.join();
  }
}

// Another server holds SERVER.RUNNING: the start-up and a Run do nothing but
// say so, once; after it has gone they go through.
TEST(AnotherServer, StopsTheStartUpAndTheRunUntilItHasGone) {
  struct Case {
    const char* what;
    std::function<bool(ServerInstallation&)> start;
  } cases[] = {
      {"start-up", [](ServerInstallation& install) { return InitServer(install.window); }},
      {"Run", [](ServerInstallation& install) { return install.server.Run(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerInstallation install;
    install.StandIn("Indexer");
    install.AddUser("Ann");
    gUsers.SaveToDisk("");
    // This request must survive, since a start that meets another server returns before
    // ClearUserRequestFiles.
    WriteFile(install.UserFile("Ann", "REQUEST.TXT"), "criteria");
    const std::string lock = install.program / "SERVER.RUNNING";
    platform::LockedFile other;
    platform::IoError error;
    ASSERT_TRUE(other.Open(lock, platform::OpenMode::Write, error));
    ASSERT_TRUE(other.Write("the other's started line\r\n", error));
    // Cleared so that only this start's lines are compared below.
    install.log.lines.clear();

    EXPECT_FALSE(c.start(install));
    ASSERT_EQ(install.dialogs.messages.size(), 1u);
    EXPECT_EQ(install.dialogs.messages[0].text, "another server is running in this program folder");
    // Exactly one log line and one box: nothing else of the start-up ran.
    EXPECT_EQ(install.log.lines,
              std::vector<std::string>{"ERROR - cant lock file when starting server!!"});
    EXPECT_TRUE(Exists(install.UserFile("Ann", "REQUEST.TXT")));
    EXPECT_FALSE(install.window.timerEnabled);
    EXPECT_FALSE(install.server.isRunning());
    // No .calls file at all means the indexer was never launched.
    EXPECT_FALSE(Exists(install.program / "Indexer.calls"));
    // The other server's content is untouched, so nothing was written to its lock.
    EXPECT_EQ(ReadFile(lock), "the other's started line\r\n");

    other.Close();
    // With the other handle closed, the same installation goes through.
    EXPECT_TRUE(c.start(install));
    gDiaryServer.reset();
  }
}

TEST(SafeKill, LogsWhatHappened) {
  ServerInstallation install;
  // SafeKill logs its outcomes at level 3, so this level lets them reach the log.
  ScopedLogLevel level(3);
  const std::string file = install.program / "x.txt";
  install.log.lines.clear();
  // The file does not exist yet, which SafeKill treats as success with its own line.
  SafeKill(file);
  EXPECT_EQ(install.log.lines,
            std::vector<std::string>{"SafeKill - file didnt exist to kill " + file});

  install.log.lines.clear();
  WriteFile(file, "x");
  platform::LockedFile holder;
  platform::IoError error;
  // An open read handle makes the delete fail. The file stays, and the failure goes to the log and
  // to svr_err.log.
  ASSERT_TRUE(holder.Open(file, platform::OpenMode::Read, error));
  SafeKill(file);
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(install.log.lines, std::vector<std::string>{"SafeKill - could not delete " + file});
  ASSERT_EQ(install.log.named.size(), 1u);
  EXPECT_EQ(install.log.named[0].text, "SafeKill - could not delete (locked open?)" + file);
  EXPECT_EQ(install.log.named[0].fileName, install.program / "svr_err.log");

  holder.Close();
  install.log.lines.clear();
  SafeKill(file);
  EXPECT_EQ(install.log.lines, std::vector<std::string>{"SafeKill - Successfully Deleted " + file});
}

TEST(ServerData, ShowStatsAndBackup) {
  ServerInstallation install;
  platform::MemoryList list;
  install.server.ShowStats(list);
  EXPECT_EQ(list.items.size(), 5u);
  // The second of the five statistics lines names the data path.
  EXPECT_EQ(list.items[1], "datapath =" + install.dataPath);

  WriteFile(install.dataPath + "D200310.Ann", "a");
  WriteFile(install.dataPath + "D200311.Ann", "b");
  install.server.Backup();
  EXPECT_EQ(ReadFile(install.backupPath + "D200311.Ann"), "b");
  // The first 25 characters, which precede the message, are skipped.
  EXPECT_EQ(install.window.log.items.back().substr(25),
            "Backed up 2 data files in " + install.dataPath + " to " + install.backupPath);
}

TEST(StartUp, TemporaryFilesOfEndedProgramsGoFromTheServersFoldersOnly) {
  ServerInstallation install;
  install.AddUser("Ann");
  testing_support::TempFolder outside;
  // Eve's folder lies outside the users folder, so its temp file must stay.
  gUsers.AddDefault("U9", "Eve", "", "", "", "", outside.path(), "", "", "");
  // The process is waited on until it has ended, so temp files carrying its id count as left by an
  // ended program.
  platform::Spawned ended = platform::SpawnProgram("true", {});
  while (!platform::ChildEnded(ended.pid))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string pid = std::to_string(ended.pid);
  // One temp file each in the data, backup and Ann's folders, named with the ended process id.
  const std::string left[] = {install.dataPath + ".D202612.Ann.tmp." + pid + ".1",
                              install.backupPath + ".D202612.Ann.tmp." + pid + ".2",
                              install.UserFile("Ann", ".RESULTS.TXT.tmp." + pid + ".1")};
  for (const std::string& file : left) WriteFile(file, "partial");
  WriteFile(outside / (".notes.tmp." + pid + ".1"), "not the server's");

  RemoveLeftoverTempFiles();
  for (const std::string& file : left) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_TRUE(Exists(outside / (".notes.tmp." + pid + ".1")));
  // Three removed: the file outside the server's folders is not counted.
  EXPECT_TRUE(install.log.contains("Removed 3 temporary files left by programs that ended"));
}

}  // namespace
