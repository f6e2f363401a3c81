/*
 * Tests the Monitor's poll of its running lock, the seconds-to-milliseconds poll interval,
 * SafeKill's logging, loading the settings and users, the listing of user folders and the clearing
 * of leftover files. Each test works inside a MonitorInstallation: a fresh program folder with its
 * settings file, an empty users database, the Monitor's log and scripted message boxes. PollTest
 * plays the server by holding the lock file open through a LockedFile, and plays a stopped server
 * by releasing it. MemoryMonitorWindow records the label, colour, caption and rows that each poll
 * produces. The installation sets gServerUp to true, so a first poll of a stopped server counts as
 * a change.
 */
#include "monitor/mod_monitor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "foundation/sysinfo.h"
#include "monitor/monitor_commands.h"
#include "monitor/monitor_test_support.h"
#include "platform/files.h"

namespace {

using testing_support::Exists;
using testing_support::WriteFile;

class PollTest : public ::testing::Test {
 protected:
  // The server's hold on its running lock.
  void Hold() {
    platform::IoError error;
    // Keeps the lock open for writing, so the poll cannot delete it and finds it held; a failed
    // open stops the test and prints the error text.
    ASSERT_TRUE(server.Open(lock, platform::OpenMode::Write, error)) << error.description;
  }
  void Release() { server.Close(); }

  MonitorInstallation install;
  MemoryMonitorWindow window;
  // The same name that pollServer reaches through inProgramFolder(kRunningLock).
  const std::string lock = install.program / "SERVER.RUNNING";
  platform::LockedFile server;
};

TEST_F(PollTest, AStaleFileIsDeletedAndTheServerReportedStopped) {
  // Nobody holds this file, so the poll deletes it. gServerUp starts true, so this poll is a
  // change to stopped and gives exactly one DOWN row.
  WriteFile(lock, "20031002 14:05:09 , started server\r\n");
  pollServer(window);
  EXPECT_FALSE(Exists(lock));
  EXPECT_TRUE(std::regex_match(window.label,
                               std::regex("Server has STOPPED - last polled at \r\n[A-Z][a-z]{2}, "
                                          "\\d\\d:\\d\\d:\\d\\d")))
      << window.label;
  EXPECT_EQ(window.colour, kLightRed);
  EXPECT_EQ(window.Kinds(), std::vector<std::string>{"DOWN"});
  EXPECT_EQ(window.rows.rows[0][2], "Server has STOPPED");
  EXPECT_EQ(window.caption, "DOWN - Server Monitor");
  EXPECT_FALSE(gServerUp);
}

TEST_F(PollTest, AHeldFileStaysAndTheServerIsReportedRunning) {
  Hold();
  pollServer(window);
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(window.label.starts_with("Server is Running - last polled at \r\n")) << window.label;
  EXPECT_EQ(window.colour, kLightGreen);
  EXPECT_TRUE(window.rows.rows.empty());
  // gServerUp was already true, so a running server is no change: no row is added and the caption
  // keeps its starting text.
  EXPECT_EQ(window.caption, "Server Monitor");

  // Release, then a poll, records DOWN; a new hold, then a poll, records UP, so the second row
  // reads "Server is Running".
  Release();
  pollServer(window);
  Hold();
  pollServer(window);
  EXPECT_EQ(window.Kinds(), (std::vector<std::string>{"DOWN", "UP"}));
  EXPECT_EQ(window.rows.rows[1][2], "Server is Running");
  EXPECT_EQ(window.caption, "OK - Server Monitor");
}

// The edges of the state, and the rows kept, over a run of polls.
TEST_F(PollTest, RowsAtEachChangeAndUpToTheLimit) {
  // addMonitorMessage clears the list only when it already holds more rows than the limit. Under
  // 15, the 16th row is added to 15 rows. Before the 17th row the list holds 16, so it is cleared
  // and keeps one row. With "abc", the case shows that every row after the first clears the list.
  struct Case {
    const char* what;
    std::string polls;  // R: the server holds the lock at that poll; S: stopped
    bool listPolls;
    std::string limit;
    std::vector<std::string> kinds;  // of the rows afterwards
  } cases[] = {
      {"first poll, stopped", "S", false, "15", {"DOWN"}},
      {"first poll, running", "R", false, "15", {}},
      {"first poll, running, polls listed", "R", true, "15", {"polling"}},
      {"a change each way and back", "SSRRS", false, "15", {"DOWN", "UP", "DOWN"}},
      {"16 rows under 15", std::string(16, 'R'), true, "15",
       std::vector<std::string>(16, "polling")},
      {"the 17th row empties the list", std::string(17, 'R'), true, "15", {"polling"}},
      {"3 rows under 2", "RRR", true, "2", {"polling", "polling", "polling"}},
      {"the 4th row under 2 empties the list", "RRRR", true, "2", {"polling"}},
      {"no number empties the list before every row", "SS", true, "abc", {"polling"}},
  };
  // Each case gets a fresh window and starts with gServerUp set to true. So an S at the first poll
  // is a change and gives a DOWN row, while an R at the first poll is not a change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryMonitorWindow fresh;
    fresh.listPolls = c.listPolls;
    fresh.limit = c.limit;
    gServerUp = true;
    for (char poll : c.polls) {
      // A run of R polls opens the lock only once.
      if (poll == 'R' && !server.IsOpen()) Hold();
      if (poll == 'S') Release();
      pollServer(fresh);
    }
    // No hold carries over into the next case.
    Release();
    EXPECT_EQ(fresh.Kinds(), c.kinds);
  }
}

// A child of this test, as a user who may not delete files in the program
// folder, polls once; its exit status says what it saw: 0 stopped, 1 running.
int PollAsUnprivilegedUser(MemoryMonitorWindow& window) {
  // The user switch happens only in the child. The parent keeps its rights, so it can reset the
  // permissions afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // The group is dropped before the user, because once root has given up its user id it can no
    // longer call setgid. Exit status 3 marks a failed switch, and the callers' expected 0 or 1
    // then rejects it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    gServerUp = true;
    pollServer(window);
    // The exit status carries gServerUp back, since the child's globals and window are its own.
    _exit(gServerUp ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // -1 when the child did not exit normally, for example when it was killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Before, a file that this user may not delete was taken as a running server
// for ever; now the lock decides, where it can be tested.
TEST_F(PollTest, AFileThatCannotBeDeletedIsJudgedByItsLock) {
  namespace fs = std::filesystem;
  WriteFile(lock, "20031002 14:05:09 , started server\r\n");
  // With no write permission on the folder, the unprivileged child cannot delete the lock, so the
  // delete fails and the lock's state decides.
  fs::permissions(install.program.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  // Readable by everyone, so the child can still test whether the lock is held.
  fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  EXPECT_EQ(PollAsUnprivilegedUser(window), 0) << "a file nobody holds means stopped";
  EXPECT_TRUE(Exists(lock));

  Hold();
  EXPECT_EQ(PollAsUnprivilegedUser(window), 1) << "a held file means running";
  Release();

  // With no permissions the lock cannot be tested at all, which serverHoldsLock counts as held.
  fs::permissions(lock, fs::perms::none);
  EXPECT_EQ(PollAsUnprivilegedUser(window), 1) << "a lock that cannot be tested keeps the rule";
  fs::permissions(install.program.path(), fs::perms::owner_all);
}

TEST(PollInterval, SecondsTimesAThousand) {
  // Val of the text times 1000, rounded half to even: "0.2" gives 200 and "60" gives 60000.
  EXPECT_EQ(pollInterval("0.2"), 200);
  EXPECT_EQ(pollInterval("0.5"), 500);
  EXPECT_EQ(pollInterval("5"), 5000);
  EXPECT_EQ(pollInterval("60"), 60000);
}

TEST(SafeKill, LogsWhatHappenedAndRecordsWhatStayed) {
  MonitorInstallation install;
  const std::string file = install.program / "REQUEST.TXT";
  // Three calls give three log lines in order: no file, deleted, and still present while held.
  SafeKill(file);
  WriteFile(file, "x");
  SafeKill(file);
  EXPECT_FALSE(Exists(file));
  WriteFile(file, "x");
  platform::LockedFile held;
  platform::IoError error;
  // With the file held open, SafeKill finds it still there and also writes it to svr_err.log.
  ASSERT_TRUE(held.Open(file, platform::OpenMode::Append, error));
  SafeKill(file);
  EXPECT_TRUE(Exists(file));

  const auto lines = testing_support::ReadLines(install.program / "Monitor.log");
  ASSERT_EQ(lines.size(), 3u);
  const std::string who = getLoginName() + "," + getMachineName() + ",";
  const std::regex stamp("\\d{8},\\d\\d:\\d\\d:\\d\\d,");
  const std::string texts[] = {"SafeKill - file didnt exist to kill " + file,
                               "SafeKill - Successfully Deleted " + file,
                               "SafeKill - could not delete " + file};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
    // Each Monitor.log line ends with the module name, the login and machine, and then the text.
    EXPECT_TRUE(lines[i].ends_with(",Monitor," + who + texts[i])) << lines[i];
  }
  const auto recorded = testing_support::ReadLines(install.program / "svr_err.log");
  ASSERT_EQ(recorded.size(), 1u);
  // The svr_err.log line has the stamp and the login and machine, without the module field that
  // Monitor.log lines carry.
  EXPECT_TRUE(std::regex_match(recorded[0], std::regex("\\d{8},\\d\\d:\\d\\d:\\d\\d," + who +
                                                       "SafeKill - could not delete .*")))
      << recorded[0];
}

TEST(InitMonitor, ReadsTheSettingsAndListsTheUsers) {
  MonitorInstallation install;
  install.AddUser("Ann");
  install.AddUser("Bob");
  install.SaveUsers();
  // Both are cleared first, so that anything found afterwards was set by initMonitor itself.
  gUsers = cUsers();
  gIniPath.clear();
  platform::MemoryList users;
  initMonitor(users);
  EXPECT_EQ(gIniPath, install.ini);
  EXPECT_EQ(gDataPath, install.data);
  EXPECT_EQ(gClientRootDataPath, install.clients);
  EXPECT_EQ(gDefaultClientsNetworkPath, "N:\\users\\");
  // netServer.ini gives no backup folder, so the path reads as empty.
  EXPECT_EQ(gBackupDataPath, "");
  // ListUsers writes each name followed by two spaces.
  EXPECT_EQ(users.items, (std::vector<std::string>{"Ann  ", "Bob  "}));
}

TEST(UserPaths, ListsEveryUsersFolderBetweenAHeadingAndAClosingRow) {
  MonitorInstallation install;
  install.AddUser("Ann");
  install.AddUser("Bob");
  install.SaveUsers();
  readServerPaths();
  platform::MemoryRows rows;
  // listUserPaths reloads the users from disk, which is why they were saved first.
  listUserPaths(rows);
  EXPECT_EQ(rows.rows,
            (std::vector<std::vector<std::string>>{{"USER LIST"},
                                                   {"User # 1", "Ann", install.users + "Ann/"},
                                                   {"User # 2", "Bob", install.users + "Bob/"},
                                                   {"-------------"}}));
}

// Unattended every box is answered Yes: a Monitor that is to end must not go
// on deleting the files of every folder.
TEST(ClearExtraFiles, AProgramThatIsToEndOffersAndDeletesNothingMore) {
  MonitorInstallation install;
  install.AddUser("Ann");
  readServerPaths();
  testing_support::WriteFile(install.users + "Ann/CHAT.TXT.OK", "left over");
  EXPECT_EQ(testing_support::RunAskedToEnd([&] {
              // Yes answers are queued in case a box appears. The program is already asked to end,
              // so offerLeftoverFiles returns before the first file, and clearExtraFiles returns
              // before its closing box: no message and no deletion.
              for (int i = 0; i < 3; ++i) install.dialogs.QueueAnswer(platform::Answer::Yes);
              clearExtraFiles();
              return static_cast<int>(install.dialogs.messages.size());
            }),
            0);
  EXPECT_TRUE(testing_support::Exists(install.users + "Ann/CHAT.TXT.OK"));
}

}  // namespace
