#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <regex>

#include "server/default_lists.h"
#include "server/server_test_support.h"
#include "server/server_ticks.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : ann(install.AddUser("Ann")) {}
  std::string File(const std::string& name) const { return install.UserFile("Ann", name); }
  void Put(const std::string& name, const std::string& content = "x") {
    WriteFile(File(name), content);
  }
  void Scan() { install.server.ScanForRequests(); }
  // Every program the scans started has ended.
  static void WaitForChildren() {
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
  }

  ServerInstallation install;
  cUser& ann;
};

TEST_F(ScanTest, ASearchWaitsForItsConfirmationThenGoesToTheSearchWorker) {
  install.StandIn("Gatherer");
  ScopedLogLevel level(3);
  Put("REQUEST.TXT", "[search]\r\ndetail=lunch\r\n");
  Scan();
  Scan();
  EXPECT_TRUE(Exists(File("REQUEST.TXT")));
  EXPECT_EQ(gNumSearchRequests, 0);
  EXPECT_EQ(std::count_if(install.log.named.begin(), install.log.named.end(),
                          [](const auto& line) {
                            return line.text ==
                                   "         found request file - waiting for confirmation file";
                          }),
            2);

  Put("REQUEST.TXT.OK");
  Scan();
  EXPECT_EQ(gNumSearchRequests, 1);
  EXPECT_FALSE(Exists(File("REQUEST.TXT")));
  EXPECT_FALSE(Exists(File("REQUEST.TXT.OK")));
  EXPECT_EQ(ReadFile(File("REQUEST.TXT_IN_PROGRESS")), "[search]\r\ndetail=lunch\r\n");
  EXPECT_EQ(ann.status, "Searching for data");
  EXPECT_EQ(install.Calls("Gatherer"),
            std::vector<std::string>{File("REQUEST.TXT_IN_PROGRESS") + ", " + File("RESULTS.TXT") +
                                     ", " + File("RESULTS.TXT.OK")});
  Scan();  // the in-progress copy belongs to the search worker
  EXPECT_TRUE(Exists(File("REQUEST.TXT_IN_PROGRESS")));
}

TEST_F(ScanTest, LogOnAndOffAreActedOnAtOnceInAnyCase) {
  struct Case {
    std::string file;
    std::string statusPattern;
    std::string listLine;
  } cases[] = {
      {"alive.txt", "LOGGED ON \\d\\d:\\d\\d:\\d\\d", "User Ann is logged on"},
      {"ALIVE.TXT.OK", "LOGGED ON \\d\\d:\\d\\d:\\d\\d", "User Ann is logged on"},
      {"Exit.txt", "", "User Ann logged off"},
      {"DEAD", "", "User Ann logged off"},
  };
  for (const auto& c : cases) {
    ann.status = "something";
    install.window.log.Clear();
    Put(c.file);
    Scan();
    EXPECT_FALSE(Exists(File(c.file))) << c.file;
    EXPECT_TRUE(std::regex_match(ann.status, std::regex(c.statusPattern))) << ann.status;
    ASSERT_EQ(install.window.log.items.size(), 1u) << c.file;
    EXPECT_EQ(install.window.log.items[0].substr(25), c.listLine);
    // A changed state is published to every user.
    EXPECT_EQ(ReadFile(File("USERS.TXT")), "Ann , " + ann.status + "\r\n");
  }
}

TEST_F(ScanTest, ChatPingsAreAnsweredAndTheAnswerIsNotAPing) {
  Put("CHAT.TXT");
  Scan();
  Put("chat.txt");
  Scan();
  Scan();
  EXPECT_EQ(ReadFile(File("CHAT.TXT.OK")),
            "Yes, the server is here!\r\nYes, the server is here!\r\n");
  EXPECT_EQ(gNumPings, 2);
  EXPECT_TRUE(std::regex_match(ann.status, std::regex("last polled \\d\\d:\\d\\d:\\d\\d")));
}

TEST_F(ScanTest, NineRequestsAFolderAScan) {
  for (int i = 1; i <= 12; ++i) Put("CHAT." + std::to_string(i));
  Scan();
  EXPECT_EQ(gNumPings, 9);
  Scan();
  EXPECT_EQ(gNumPings, 12);
}

// Files that wait for their ".OK" do not fill the nine places of a scan
// either: a client that crashed while writing cannot hold up its later
// requests for ever.
TEST_F(ScanTest, FilesWaitingForTheirConfirmationDoNotHoldBackALaterRequest) {
  install.AddUser("Bob");
  for (int month = 1; month <= 9; ++month) Put("D2026" + std::to_string(10 + month) + ".DAT");
  Put("FIND.TXT", "[search]\r\ndetail=x\r\n");
  Put("MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n");
  Put("MESSAGE.TXT.OK");
  Scan();
  EXPECT_EQ(ReadFile(install.UserFile("Bob", "_4CLIENT.MESSAGE")), "Subject\r\nAnn\r\nHello\r\n");
}

// The server's own files must not fill the nine places of a scan.
TEST_F(ScanTest, PermanentFilesDoNotHoldBackALaterRequest) {
  for (const char* own :
       {"ALL_DATA.TXT", "CHAT.TXT.OK", "COMMON_LOCATIONS.TXT", "COMMON_REFERENCES.TXT",
        "RESULTS.TXT", "sample-orvanta.ini", "SERVER.FIN", "USERS.TXT", "_4CLIENT.ADD", "old.BAK",
        "REQUEST.TXT_IN_PROGRESS"})
    Put(own);
  Put("ZNOTES.DOC");
  Scan();
  EXPECT_FALSE(Exists(File("ZNOTES.DOC")));
  EXPECT_TRUE(Exists(install.backupPath + "ZNOTES.DOC.Ann"));
  for (const char* own : {"ALL_DATA.TXT", "SERVER.FIN", "_4CLIENT.ADD", "REQUEST.TXT_IN_PROGRESS"})
    EXPECT_TRUE(Exists(File(own))) << own;
}

TEST_F(ScanTest, DataFilesBecomeMasterCopiesWithTheirBackup) {
  install.StandIn("Indexer");
  Put("D200310.DAT", "first version\r\n");
  Scan();
  EXPECT_TRUE(Exists(File("D200310.DAT")));  // waits for its confirmation
  Put("D200310.DAT.OK");
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "first version\r\n");
  EXPECT_FALSE(Exists(File("D200310.DAT")));
  EXPECT_FALSE(Exists(File("D200310.DAT.OK")));
  EXPECT_EQ(install.Calls("Indexer"), std::vector<std::string>{"runSilent"});

  Put("d200310.dat", "second version\r\n");
  Put("d200310.dat.ok");
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "second version\r\n");
  // Names are found without regard to case, and made as the client spells them.
  EXPECT_EQ(ReadFile(platform::ResolveName(install.backupPath + "D200310.Ann")),
            "first version\r\n");
  EXPECT_EQ(ReadFile(File("SERVER.FIN")), "DONE\r\nDONE\r\n");
  EXPECT_EQ(gNumDataSaves, 2);
  EXPECT_EQ(gNumDataFiles, 3);  // the master, the ".BAK" its copy kept, and CUSERS.TXT
}

// A burst of saves must not start a crowd of indexers: one run, started once
// every save of the scan is in place, lists them all.
TEST_F(ScanTest, TheSavesOfOneScanAreIndexedByOneRun) {
  install.StandIn("Indexer");
  install.AddUser("Bob");
  for (const std::string name : {"D200310.DAT", "D200311.DAT"}) {
    Put(name, name);
    Put(name + ".OK");
  }
  WriteFile(install.UserFile("Bob", "D200310.DAT"), "Bob's");
  WriteFile(install.UserFile("Bob", "D200310.DAT.OK"), "");
  auto indexerCalls = [&] {
    WaitForChildren();
    return install.Calls("Indexer", 0);
  };

  Scan();
  EXPECT_EQ(indexerCalls(), std::vector<std::string>{"runSilent"});
  EXPECT_EQ(ReadFile(install.dataPath + "D200311.Ann"), "D200311.DAT");
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Bob"), "Bob's");
  EXPECT_EQ(gNumDataSaves, 3);
  EXPECT_EQ(gNumDataFiles, 3);  // counted once the three masters were in place

  Scan();  // nothing saved
  EXPECT_EQ(indexerCalls().size(), 1u);
}

// The saves keep older versions as second names of one file; the Backup
// command then finds some of its copies already in place.
TEST_F(ScanTest, TheBackupCommandCopiesWhatTheSavesKept) {
  install.StandIn("Indexer");
  for (const char* version : {"first", "second", "third"}) {
    Put("D200310.DAT", version);
    Put("D200310.DAT.OK");
    Scan();
  }
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann.BAK"), "second");
  install.server.Backup();
  EXPECT_FALSE(install.log.contains("SafeFileCopy Failed")) << "a failure where nothing failed";
  EXPECT_EQ(ReadFile(install.backupPath + "D200310.Ann"), "third");
  EXPECT_EQ(ReadFile(install.backupPath + "D200310.Ann.BAK"), "second");
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann.BAK"), "second");
}

TEST_F(ScanTest, ADataFileNameWithoutAnExtensionIsSavedUnderTheDisplayName) {
  install.StandIn("Indexer");
  Put("DIARY", "data");
  Put("DIARY.OK");
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "Ann"), "data");
}

// A ".OK" whose file is gone would confirm the client's next file of that
// name before it is whole.
TEST_F(ScanTest, AConfirmationWithoutItsFileIsDeletedAndDoesNothingElse) {
  install.StandIn("Indexer");
  install.StandIn("Gatherer");
  const char* const strays[] = {"D200310.DAT.OK", "ADD.TXT.OK", "MESSAGE.TXT.OK", "FIND.OK",
                                "_CHANGE_REQUEST.TXT.OK"};
  for (const char* stray : strays) Put(stray);
  Scan();
  // Listed, then gone with its file before its turn: nothing to do either.
  for (const char* stray : strays) install.server.ProcessRequest(File(stray), ann);
  for (const char* stray : strays) {
    EXPECT_FALSE(Exists(File(stray))) << stray;
    EXPECT_EQ(std::count_if(install.log.named.begin(), install.log.named.end(),
                            [&](const auto& line) {
                              return line.fileName == install.program / "svr_req.log" &&
                                     line.text ==
                                         "         confirmation file without its file - deleting " +
                                             File(stray);
                            }),
              1)
        << stray;
  }
  EXPECT_FALSE(Exists(File("SERVER.FIN")));
  EXPECT_FALSE(Exists(File("USERS.TXT")));  // no user's state changed
  EXPECT_EQ(gNumDataSaves, 0);
  EXPECT_EQ(gNumSearchRequests, 0);
  EXPECT_FALSE(Exists(install.program / "Gatherer.calls"));
  EXPECT_FALSE(Exists(install.program / "Indexer.calls"));
  EXPECT_TRUE(install.dialogs.messages.empty());
}

// A ".OK" that another program holds cannot be deleted: its request stays
// with it, so no ".OK" is ever left without its file.
TEST_F(ScanTest, AHeldConfirmationKeepsItsRequestUntilALaterScan) {
  install.AddUser("Bob");
  install.StandIn("Gatherer");
  const std::string record = "Bob\x1f" + FieldLine({"M1", "20240105", "Meeting", "1000", "30",
                                                    "Meeting attendees: Ann,Bob", "", "", "", "",
                                                    "", "", "", "", "Budget"});
  struct Case {
    std::string request, body;
  } cases[] = {
      {"ADD.TXT", record + "\r\n"},
      {"MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n"},
      {"_CHANGE_REQUEST.TXT", ";\r\nOLD " + record.substr(4) + "\r\nNEW " + record.substr(4)},
      {"REQUEST.TXT", "[search]\r\ndetail=lunch\r\n"},
  };
  for (const auto& c : cases) {
    Put(c.request, c.body);
    Put(c.request + ".OK");
    platform::LockedFile holder;
    platform::IoError error;
    ASSERT_TRUE(holder.Open(File(c.request + ".OK"), platform::OpenMode::Read, error));
    Scan();
    EXPECT_TRUE(Exists(File(c.request))) << c.request;
    EXPECT_TRUE(Exists(File(c.request + ".OK"))) << c.request;
    holder.Close();
    install.Later();
    Scan();
    EXPECT_FALSE(Exists(File(c.request))) << c.request;
    EXPECT_FALSE(Exists(File(c.request + ".OK"))) << c.request;
  }
}

TEST_F(ScanTest, ASaveWhoseConfirmationIsHeldIsCompletedByTheNextScan) {
  install.StandIn("Indexer");
  WriteFile(install.dataPath + "D200310.Ann", "first version");
  Put("D200310.DAT", "second version");
  Put("D200310.DAT.OK");
  platform::LockedFile holder;
  platform::IoError error;
  ASSERT_TRUE(holder.Open(File("D200310.DAT.OK"), platform::OpenMode::Read, error));
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "second version");
  EXPECT_EQ(ReadFile(install.backupPath + "D200310.Ann"), "first version");
  EXPECT_TRUE(Exists(File("D200310.DAT")));
  EXPECT_FALSE(Exists(File("SERVER.FIN")));

  holder.Close();
  install.Later();
  Scan();
  EXPECT_EQ(ReadFile(File("SERVER.FIN")), "DONE\r\n");
  EXPECT_FALSE(Exists(File("D200310.DAT")));
  EXPECT_FALSE(Exists(File("D200310.DAT.OK")));
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "second version");
  // The save repeated keeps the version before it as the backup.
  EXPECT_EQ(ReadFile(install.backupPath + "D200310.Ann"), "first version");
  EXPECT_EQ(install.Calls("Indexer"), std::vector<std::string>{"runSilent"});
  EXPECT_TRUE(install.dialogs.messages.empty());
}

// Tried again once a pause, not at every scan, and told at each try.
TEST_F(ScanTest, ASearchWhoseWorkerCannotStartWaitsAndIsToldOncePerTry) {
  Put("REQUEST.TXT", "[search]\r\ndetail=lunch\r\n");
  Put("REQUEST.TXT.OK");
  for (int scan = 0; scan < 3; ++scan) Scan();
  EXPECT_TRUE(Exists(File("REQUEST.TXT")));
  EXPECT_TRUE(Exists(File("REQUEST.TXT.OK")));
  EXPECT_FALSE(Exists(File("REQUEST.TXT_IN_PROGRESS")));
  const std::string told = "FindData : could not start " + (install.program / "Gatherer.exe") +
                           " - File not found " + (install.program / "Gatherer.exe") + " - " +
                           File("REQUEST.TXT") + " waits for a later scan - tried again in " +
                           RetryPauseText();
  EXPECT_EQ(std::count(install.log.lines.begin(), install.log.lines.end(), told), 1);
  EXPECT_TRUE(install.dialogs.messages.empty());
  EXPECT_EQ(gNumSearchRequests, 1);
  EXPECT_EQ(install.window.log.items.size(), 1u);

  install.StandIn("Gatherer");
  Scan();
  EXPECT_TRUE(Exists(File("REQUEST.TXT"))) << "tried again before its pause";
  install.Later();
  Scan();
  EXPECT_EQ(install.Calls("Gatherer").size(), 1u);
  EXPECT_FALSE(Exists(File("REQUEST.TXT")));
  EXPECT_FALSE(Exists(File("REQUEST.TXT.OK")));
  EXPECT_EQ(gNumSearchRequests, 2);
}

TEST_F(ScanTest, AFailedSaveKeepsTheClientsFilesAndBothCopies) {
  install.StandIn("Indexer");
  WriteFile(install.dataPath + "D200310.Ann", "master");
  WriteFile(install.backupPath + "D200310.Ann", "backup");
  Put("D200310.DAT", "new");
  Put("D200310.DAT.OK");
  platform::LockedFile reader;  // another program is reading the master
  platform::IoError error;
  ASSERT_TRUE(reader.Open(install.dataPath + "D200310.Ann", platform::OpenMode::Read, error));
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "master");
  EXPECT_EQ(ReadFile(install.backupPath + "D200310.Ann"), "master");
  EXPECT_TRUE(Exists(File("D200310.DAT")));
  EXPECT_TRUE(Exists(File("D200310.DAT.OK")));
  EXPECT_FALSE(Exists(File("SERVER.FIN")));
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  // The box names the file and its user.
  EXPECT_EQ(install.dialogs.messages[0].text.substr(0, 22), "PROBLEM COPYING FILE\r\n");
  EXPECT_NE(install.dialogs.messages[0].text.find(File("D200310.DAT") + " of Ann"),
            std::string::npos)
      << install.dialogs.messages[0].text;

  Scan();  // no second try, and no second box, before the pause
  EXPECT_EQ(install.dialogs.messages.size(), 1u);
  reader.Close();  // the next try saves it
  install.Later();
  Scan();
  EXPECT_EQ(ReadFile(install.dataPath + "D200310.Ann"), "new");
  EXPECT_EQ(ReadFile(File("SERVER.FIN")), "DONE\r\n");
}

TEST_F(ScanTest, UnknownFilesAreBackedUpThenDeleted) {
  Put("notes.doc", "minutes");
  Scan();
  EXPECT_EQ(ReadFile(install.backupPath + "NOTES.DOC.Ann"), "minutes");
  EXPECT_FALSE(Exists(File("notes.doc")));
  EXPECT_EQ(ann.status, "Backing up File");

  std::filesystem::remove_all(install.backupPath);
  Put("other.doc");
  Scan();
  EXPECT_TRUE(Exists(File("other.doc")));
  EXPECT_TRUE(install.log.contains("Backup failed: cant copy " + File("other.doc")));
}

TEST_F(ScanTest, FoldersThatAreNotOursAreNeverScanned) {
  testing_support::TempFolder outside;
  WriteFile(outside / "ALIVE.TXT", "x");
  gUsers.AddDefault("U9", "Eve", "", "", "", "", outside.path(), "", "", "");
  cUser& dotted = install.AddUser("Bob");
  dotted.DisplayName = "../Bob";
  WriteFile(install.UserFile("Bob", "ALIVE.TXT"), "x");
  Scan();
  EXPECT_TRUE(Exists(outside / "ALIVE.TXT"));
  EXPECT_TRUE(Exists(install.UserFile("Bob", "ALIVE.TXT")));
}

// A folder that two users have is scanned for the first only: the other is
// never answered for requests that are not its own.
TEST_F(ScanTest, AFolderOfTwoUsersIsTheFirstOnes) {
  cUser& cy = install.AddUser("Cy");
  cy.serverPath = install.usersPath + "Ann//";
  for (int i = 1; i <= 12; ++i) Put("CHAT." + std::to_string(i));
  WriteFile(install.UserFile("Cy", "CHAT.TXT"), "x");
  Scan();
  Scan();
  EXPECT_EQ(gNumPings, 12);
  EXPECT_TRUE(ann.status.starts_with("last polled ")) << ann.status;
  EXPECT_EQ(cy.status, "");
  EXPECT_TRUE(Exists(install.UserFile("Cy", "CHAT.TXT")));
}

// What the scan cannot use is left where it is and told once a pause, not at
// every scan: a link or a pipe in a folder, a user folder that is a link.
TEST_F(ScanTest, OddEntriesAreLeftAloneAndToldOncePerPause) {
  testing_support::TempFolder outside;
  WriteFile(outside / "CHAT.TXT", "someone else's");
  std::filesystem::create_symlink(outside / "CHAT.TXT", File("CHAT.TXT"));
  ASSERT_EQ(mkfifo(File("ALIVE.TXT").c_str(), 0600), 0);
  install.AddUser("Bob");
  std::filesystem::remove(install.usersPath + "Bob");
  std::filesystem::create_directory_symlink(outside.path(), install.usersPath + "Bob");
  auto told = [&](const std::string& piece) {
    return std::count_if(
        install.log.lines.begin(), install.log.lines.end(),
        [&](const std::string& line) { return line.find(piece) != std::string::npos; });
  };
  for (int scan = 0; scan < 3; ++scan) Scan();
  EXPECT_EQ(told("Left alone in Ann path: " + File("ALIVE.TXT")), 1);
  EXPECT_EQ(told("Left alone in Ann path: " + File("CHAT.TXT")), 1);
  EXPECT_EQ(told("Cannot scan the folder of Bob"), 1);
  install.Later();
  Scan();
  EXPECT_EQ(told("Left alone in Ann path: " + File("CHAT.TXT")), 2);
  EXPECT_EQ(told("Cannot scan the folder of Bob"), 2);
  EXPECT_EQ(ann.status, "");
  EXPECT_EQ(ReadFile(outside / "CHAT.TXT"), "someone else's");
  EXPECT_FALSE(Exists(outside / "CHAT.TXT.OK"));
  EXPECT_FALSE(Exists(outside / "USERS.TXT"));
}

// However many requests fail together, each is told once, its repeats get a
// few lines a pause and the screen a few boxes; one line a pause tells how
// many more failed, and whose.
TEST_F(ScanTest, ManyFailingRequestsShareOneBudgetOfLinesAndBoxes) {
  install.StandIn("Indexer");
  // Data files whose masters another program holds, and unknown files that
  // cannot be backed up: every try fails.
  std::vector<platform::LockedFile> readers(5);
  for (int i = 0; i < 5; ++i) {
    const std::string month = "D20260" + std::to_string(i + 1);
    WriteFile(install.dataPath + month + ".Ann", "master");
    platform::IoError error;
    ASSERT_TRUE(readers[i].Open(install.dataPath + month + ".Ann", platform::OpenMode::Read, error));
    Put(month + ".DAT", "new");
    Put(month + ".DAT.OK");
  }
  gBackupDataPath = install.program / "no backup folder/";
  for (int i = 0; i < 20; ++i) Put("notes" + std::to_string(100 + i) + ".doc");
  auto tries = [&] {
    return std::count_if(install.log.lines.begin(), install.log.lines.end(),
                         [](const std::string& line) {
                           return line.find(" - tried again in ") != std::string::npos;
                         });
  };
  for (int scan = 0; scan < 4; ++scan) Scan();  // every file once, nine a scan
  EXPECT_EQ(tries(), 25) << "the first failure of every file is told";
  EXPECT_EQ(install.dialogs.messages.size(), std::size_t{FailureBudget::kBoxes});
  EXPECT_TRUE(install.log.contains("Backup failed: cant copy " + File("notes100.doc") + " of Ann"));
  EXPECT_TRUE(install.log.contains("Backup failed: cant copy " + File("notes119.doc") + " of Ann"));
  EXPECT_TRUE(install.log.contains("PROBLEM COPYING FILE from " + File("D202601.DAT")));

  install.Later();
  for (int scan = 0; scan < 4; ++scan) Scan();  // every file again
  EXPECT_EQ(tries(), 25 + FailureBudget::kLines);
  EXPECT_EQ(install.dialogs.messages.size(), std::size_t{2 * FailureBudget::kBoxes});

  install.Later();
  Scan();
  EXPECT_TRUE(install.log.contains(
      std::to_string(25 - FailureBudget::kLines) +
      " more failures in the user folders in the last " + RetryPauseText() +
      ", not logged one by one - users: Ann (" + std::to_string(25 - FailureBudget::kLines) +
      ")"));
  EXPECT_EQ(tries(), 25 + FailureBudget::kLines + 9);  // this scan's nine tries
  EXPECT_EQ(install.dialogs.messages.size(), std::size_t{3 * FailureBudget::kBoxes});
}

// A user whose failures come after the budget's lines are spent is still
// told of at every pause: by its first failure, then in the summaries.
TEST_F(ScanTest, FailuresBehindOtherUsersAreNamedEveryPause) {
  install.AddUser("Amy");
  install.AddUser("Bob");
  gBackupDataPath = install.program / "no backup folder/";
  for (const char* user : {"Ann", "Amy"})
    for (int i = 0; i < 5; ++i)
      WriteFile(install.UserFile(user, "notes" + std::to_string(i) + ".doc"), "x");
  WriteFile(install.UserFile("Bob", "CHAT.TXT"), "x");
  std::filesystem::create_directory(install.UserFile("Bob", "CHAT.TXT.OK"));
  auto lines = [&](const std::string& piece) {
    return std::count_if(
        install.log.lines.begin(), install.log.lines.end(),
        [&](const std::string& line) { return line.find(piece) != std::string::npos; });
  };
  const std::string summary = "1 more failures in the user folders in the last " +
                              RetryPauseText() + ", not logged one by one - users: Bob (1)";
  // Each pause's summary comes with the first failure of the next.
  constexpr int kPauses = 5;
  std::string told;
  for (int pause = 1; pause <= kPauses + 1; ++pause) {
    const std::size_t before = install.log.lines.size();
    Scan();  // every file once: five a folder
    install.Later();
    told += "\npause " + std::to_string(pause) + ":";
    for (std::size_t i = before; i < install.log.lines.size(); ++i)
      told += "\n  " + install.log.lines[i];
    EXPECT_LE(install.log.lines.size() - before,
              static_cast<std::size_t>(pause == 1 ? 11 : FailureBudget::kLines + 1))
        << told;
  }
  // The first pause names Bob by his failure, each later one in its summary.
  EXPECT_EQ(lines("Cannot answer " + install.UserFile("Bob", "CHAT.TXT") + " of Bob"), 1) << told;
  EXPECT_EQ(lines(summary), kPauses - 1) << told;
  EXPECT_EQ(lines("Backup failed: cant copy " + install.UserFile("Amy", "notes4.doc")),
            kPauses + 1);
  EXPECT_TRUE(Exists(install.UserFile("Bob", "CHAT.TXT")));
}

// A request over its limit is never passed on, nor a save over the file
// layer's: it is kept and tried again after a pause.
TEST_F(ScanTest, RequestsOverTheirLimitAreKept) {
  install.AddUser("Bob");
  install.StandIn("Indexer");
  install.StandIn("Gatherer");
  const std::string huge(kLargestRequestFile, 'x');
  Put("MESSAGE.TXT", "Bob\r\nSubject\r\n" + huge + "\r\n");
  Put("MESSAGE.TXT.OK");
  Put("REQUEST.TXT", "[search]\r\ndetail=" + huge + "\r\n");
  Put("REQUEST.TXT.OK");
  Put("D202601.DAT", "data");
  std::filesystem::resize_file(File("D202601.DAT"), platform::kLargestClientFile + 1);
  Put("D202601.DAT.OK");
  Scan();
  for (const char* kept : {"MESSAGE.TXT", "REQUEST.TXT", "D202601.DAT"}) {
    EXPECT_TRUE(Exists(File(kept))) << kept;
    EXPECT_TRUE(Exists(File(std::string(kept) + ".OK"))) << kept;
    EXPECT_TRUE(install.log.contains(File(kept) + " of Ann")) << kept;
  }
  EXPECT_TRUE(install.log.contains("File too large"));
  EXPECT_FALSE(Exists(install.UserFile("Bob", "_4CLIENT.MESSAGE")));
  EXPECT_FALSE(Exists(install.dataPath + "D202601.Ann"));
  EXPECT_FALSE(Exists(File("SERVER.FIN")));
  EXPECT_FALSE(Exists(install.program / "Gatherer.calls"));
}

// One search of a user at a time: the next one waits in its folder for its
// turn, without failing, and goes once the first has ended.
TEST_F(ScanTest, OneSearchOfAUserAtATime) {
  const std::string release = install.program / "release";
  install.WaitingSearchWorker(release);
  Put("FIND.1", "[search]\r\ndetail=a\r\n");
  Put("FIND.1.OK");
  Scan();
  ASSERT_EQ(install.Calls("Gatherer").size(), 1u);
  Put("FIND.2", "[search]\r\ndetail=b\r\n");
  Put("FIND.2.OK");
  for (int scan = 0; scan < 3; ++scan) Scan();
  EXPECT_TRUE(Exists(File("FIND.2")));
  EXPECT_TRUE(Exists(File("FIND.2.OK")));
  EXPECT_EQ(gNumSearchRequests, 1);
  EXPECT_FALSE(install.log.contains("tried again"));

  WriteFile(release, "");
  WaitForChildren();
  Scan();
  EXPECT_FALSE(Exists(File("FIND.2")));
  EXPECT_EQ(install.Calls("Gatherer", 2).size(), 2u);
  install.server.Halt();  // ends the second
}

// A client that rewrites its copy of the users list in place rewrites every
// user's: the next scan publishes the list anew.
TEST_F(ScanTest, AUsersListChangedByAClientIsPublishedAnew) {
  install.AddUser("Bob");
  Put("ALIVE.TXT");
  Scan();
  const std::string bobs = install.UserFile("Bob", "USERS.TXT");
  ASSERT_TRUE(ReadFile(bobs).starts_with("Ann , LOGGED ON "));
  std::filesystem::permissions(File("USERS.TXT"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  WriteFile(File("USERS.TXT"), "Bob , FIRED\r\n");  // in place: every folder's list
  ASSERT_EQ(ReadFile(bobs), "Bob , FIRED\r\n");
  Scan();
  EXPECT_TRUE(ReadFile(bobs).starts_with("Ann , LOGGED ON ")) << ReadFile(bobs);
  const auto published = platform::ReadFileStamp(bobs);
  Scan();  // nothing changed since: nothing published
  EXPECT_EQ(platform::ReadFileStamp(bobs), published);
}

// A data file waiting for its ".OK" changes nobody's state: the users list
// is not written again at every scan, only once a state has changed.
TEST_F(ScanTest, AnUnchangedUsersListIsNotWrittenAgain) {
  Put("ALIVE.TXT");
  Scan();
  const std::string list = install.dataPath + "CUSERS.TXT";
  const auto published = platform::ReadFileStamp(list);
  ASSERT_TRUE(published);
  Put("D200310.DAT", "half written");
  for (int scan = 0; scan < 20; ++scan) Scan();
  EXPECT_EQ(platform::ReadFileStamp(list), published);
  Put("CHAT.TXT");
  Scan();
  EXPECT_NE(platform::ReadFileStamp(list)->inode, published->inode);
  EXPECT_TRUE(ReadFile(File("USERS.TXT")).starts_with("Ann , last polled ")) << ReadFile(list);
}

// A users list that cannot be written is tried again while states change,
// and told once a pause, within the budget of failures.
TEST_F(ScanTest, AUsersListThatCannotBeWrittenIsToldOncePerPause) {
  std::filesystem::create_directory(install.dataPath + "CUSERS.TXT");  // nothing replaces it
  Put("D200310.DAT", "half written");
  const std::string line = "Cannot write the users list " + install.dataPath + "CUSERS.TXT";
  auto told = [&] {
    return std::count_if(
        install.log.lines.begin(), install.log.lines.end(),
        [&](const std::string& logged) { return logged.starts_with(line); });
  };
  for (int scan = 0; scan < 50; ++scan) Scan();
  EXPECT_EQ(told(), 1);
  install.Later();
  for (int scan = 0; scan < 50; ++scan) Scan();
  EXPECT_EQ(told(), 2);
  EXPECT_TRUE(install.dialogs.messages.empty());

  std::filesystem::remove(install.dataPath + "CUSERS.TXT");
  Scan();
  EXPECT_EQ(ReadFile(File("USERS.TXT")), "Ann , \r\n");
  EXPECT_EQ(told(), 2);
}

TEST_F(ScanTest, TheListIsClearedBeyondItsLimit) {
  for (int i = 0; i < 1500; ++i) install.window.log.AddItem("line");
  Scan();
  EXPECT_EQ(install.window.log.Count(), 1500u);  // 1000 is the limit with tracing only
  for (int i = 0; i < 2600; ++i) install.window.log.AddItem("line");
  Scan();
  ASSERT_EQ(install.window.log.Count(), 1u);
  EXPECT_EQ(install.window.log.items[0].substr(25), "LISTBOX Cleared after 4000 trace logs");
}

TEST_F(ScanTest, TheClientsOwnFilesAreLeftAlone) {
  Put("USERS.TXT.OK");
  Put("RESULTS.BAK2");
  Scan();
  EXPECT_TRUE(Exists(File("USERS.TXT.OK")));
  EXPECT_TRUE(Exists(File("RESULTS.BAK2")));
  EXPECT_EQ(ann.status, "");

  install.server.ProcessRequest(File("X.TXT_IN_PROGRESS"), ann);
  EXPECT_TRUE(
      install.log.contains("ERROR - found _IN_PROGRESS file in ProcessMessage - NOT BACKING UP"));
}

TEST_F(ScanTest, MeetingsChangesAndMessagesAreHandedOnAndTheirFilesDeleted) {
  install.AddUser("Bob");
  const std::string record =
      FieldLine({"M1", "20240105", "Meeting", "1000", "30", "Meeting attendees: Ann,Bob", "", "",
                 "", "", "", "", "", "", "Budget"});
  struct Case {
    std::string request, body, answer, status;
  } cases[] = {
      {"ADD.TXT", "Bob\x1f" + record + "\r\n", "_4CLIENT.ADD", "Requesting Meeting "},
      {"MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n", "_4CLIENT.MESSAGE", "Chatting"},
      {"_CHANGE_REQUEST.TXT", ";\r\nOLD " + record + "\r\nNEW " + record + "\r\n",
       "_4CLIENT.CHANGE", "changed Meeting "},
  };
  for (const auto& c : cases) {
    Put(c.request, c.body);
    Put(c.request + ".OK");
    Scan();
    EXPECT_FALSE(Exists(File(c.request))) << c.request;
    EXPECT_FALSE(Exists(File(c.request + ".OK"))) << c.request;
    EXPECT_TRUE(Exists(install.UserFile("Bob", c.answer))) << c.request;
    EXPECT_EQ(ann.status, c.status);
  }
  EXPECT_EQ(gNumDataSaves, 1);
}

TEST_F(ScanTest, ARequestThatCannotBeReadWaitsForALaterScan) {
  install.AddUser("Bob");
  Put("ADD.TXT", "Bob\x1frecord\x1f\r\n");
  Put("ADD.TXT.OK");
  platform::LockedFile client;  // still held open by the client
  platform::IoError error;
  ASSERT_TRUE(client.Open(File("ADD.TXT"), platform::OpenMode::Write, error));
  Scan();
  EXPECT_TRUE(Exists(File("ADD.TXT.OK")));
  client.Close();
  WriteFile(File("ADD.TXT"), "Bob\x1frecord\x1f\r\n");
  install.Later();
  Scan();
  EXPECT_FALSE(Exists(File("ADD.TXT")));
  EXPECT_EQ(ReadFile(install.UserFile("Bob", "_4CLIENT.ADD")), "000record\x1f\r\n");
}

TEST(ScanSpeed, TimerIntervalFromTheSpeedValue) {
  struct Case {
    double speed;
    int interval;
  } cases[] = {{1, 1}, {33, 2}, {55, 2}, {200, 9}, {2000, 91}, {5000, 227}, {32000, 1455}};
  for (const auto& c : cases) EXPECT_EQ(timerIntervalFor(c.speed), c.interval) << c.speed;
}

TEST(ScanSpeed, TheBoxIsCorrectedAndWrittenToTheSettings) {
  ServerInstallation install;
  ServerTicks ticks(install.window);
  struct Case {
    std::string typed, kept;
    int interval;
  } cases[] = {
      {"", "1", 1}, {"45000", "32000", 1455}, {"0", "1", 1}, {"2000", "2000", 91}, {"abc", "1", 1}};
  for (const auto& c : cases) {
    install.window.nice = c.typed;
    ticks.txtNice_Change();
    EXPECT_EQ(install.window.nice, c.kept) << c.typed;
    EXPECT_EQ(install.window.timerInterval, c.interval) << c.typed;
    EXPECT_EQ(ReadIniValue(gIniPath, "performance", "interval"), c.kept) << c.typed;
  }
}

TEST(TimerTick, ScansAndShowsTheStatistics) {
  ServerInstallation install;
  install.AddUser("Ann");
  gDiaryServer = std::make_unique<cDiaryServer>();
  gDiaryServer->init(install.window.log, install.window.current, install.window.info, 0,
                     install.window);
  WriteFile(install.UserFile("Ann", "CHAT.TXT"), "x");
  ServerTicks ticks(install.window);
  ticks.timerServer_Timer();
  EXPECT_EQ(gDiaryServer->scanCount(), 1);
  EXPECT_EQ(install.window.numScans.caption, "1 Pings \r\n0 Data saves \r\n0 Search requests \r\n");
  EXPECT_EQ(install.window.userInfo.caption.substr(0, 24), "1 of 1 users active\r\n0 D");
  EXPECT_EQ(install.window.current.caption.substr(0, 10), "Scanning 1");
  gDiaryServer.reset();
}

}  // namespace
