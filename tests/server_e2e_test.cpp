// The server program from start to halt, as the diary clients and the other
// programs meet it: only through files in its folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/files.h"
#include "server_installation.h"

namespace {

using e2e::Exists;
using e2e::kSeparator;
using e2e::Lines;
using e2e::ReadFile;
using e2e::RecordLine;
using e2e::ServerInstallation;
using e2e::WaitUntil;

// Matches the whole lock file and not a part of it, so it passes only for exactly two CRLF-ended
// lines: an eight-digit stamp and hh:mm:ss, then "started server", then the same stamp shape with
// "stopped server". A second start or halt line makes it fail.
const std::regex kStartedAndStopped(
    "\\d{8} \\d\\d:\\d\\d:\\d\\d , started server\r\n"
    "\\d{8} \\d\\d:\\d\\d:\\d\\d , stopped server\r\n");

const char kNotConfigured[] =
    "The server has not been configured. ServerSetup program will now start";

// Each case breaks the configuration in its own way. The server must then end by itself with
// status 1, call Outfitter once with an empty argument, log the expected pieces and leave no
// SERVER.RUNNING behind.
TEST(ServerNotConfiguredTest, StartsTheSetupProgramAndEndsWithoutTheRunningLock) {
  // prepare changes a fresh installation before the start. Each string in logged must appear
  // somewhere in logFile, in any order.
  struct Case {
    const char* what;
    std::function<void(ServerInstallation&)> prepare;
    const char* logFile;  // in the program folder
    std::vector<std::string> logged;
  } cases[] = {
      {"no settings file",
       [](ServerInstallation& install) { install.RemoveSettings(); },
       "OrvantaServer.log",
       {kNotConfigured}},
      {"data folder missing",
       [](ServerInstallation& install) {
         // The data path becomes root + "missing/" while the backup stays. This case logs to
         // dialogs.log, not to OrvantaServer.log.
         install.WriteSettings(install.root + "missing/", install.backup);
       },
       "dialogs.log",
       {"No Users Path", "The users dataPath is invalid - you need to run server setup"}},
      {"no backup folder set",
       [](ServerInstallation& install) { install.WriteSettings(install.data, ""); },
       "OrvantaServer.log",
       {kNotConfigured}},
  };
  // The installation is built inside the loop, so each case starts from its own folders and
  // nothing carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerInstallation install;
    c.prepare(install);
    // Start rather than StartRunning, because this server is expected to end without ever running.
    ASSERT_TRUE(install.Start());
    ASSERT_TRUE(install.WaitForExit()) << "the server did not end by itself";
    // Status 1 separates "never ran" from a normal halt, which the other tests expect to end with
    // 0.
    EXPECT_EQ(install.exitCode(), 1) << "a server that did not run ended as if it had";
    // One recorded call whose argument string is empty; a second call or any argument fails the
    // check.
    EXPECT_EQ(install.WaitForCalls("Outfitter", 1), std::vector<std::string>{""});
    const std::string log = ReadFile(install.ProgramFile(c.logFile));
    // Each piece is a substring search, and the whole log is printed on a miss.
    for (const std::string& piece : c.logged) EXPECT_NE(log.find(piece), std::string::npos) << log;
    EXPECT_FALSE(Exists(install.ProgramFile("SERVER.RUNNING")));
  }
}

// A second server in the program folder of a running one: it says so and
// ends, and the first goes on as if nothing had happened. Not even the
// start-up clean-up of the user folders is done: a search criteria file that
// waits for its ".OK" stays where the client put it.
TEST(SecondServerTest, EndsWithStatusOneAndLeavesTheRunningServerAlone) {
  ServerInstallation install;
  ASSERT_TRUE(install.StartRunning());
  // REQUEST.TXT is put only after the first server's scan of Ann. Otherwise its own start-up
  // clean-up, which removes stale REQUEST.TXT files, could delete it and hide what the second
  // server did.
  ASSERT_TRUE(install.WaitForFullScan("Ann"));
  install.Put("Ann", "REQUEST.TXT", "[search]\r\ndetail=lunch\r\n");
  const std::string lock = install.ProgramFile("SERVER.RUNNING");
  const std::string lockContent = ReadFile(lock);
  const std::string dialogsLog = install.ProgramFile("dialogs.log");
  // This is the baseline line count. The second server must add exactly one line to it.
  const std::size_t boxes = e2e::CountLines(dialogsLog);
  const std::size_t indexerStarts = install.WaitForCalls("Indexer", 1).size();

  e2e::ChildProgram second;
  ASSERT_TRUE(install.StartBeside(second));
  ASSERT_TRUE(second.WaitForExit()) << "the second server did not end by itself";
  EXPECT_EQ(second.exitCode(), 1);
  const std::vector<std::string> lines = Lines(ReadFile(dialogsLog));
  // Exactly one new dialogs line: the second server showed one box and nothing more.
  ASSERT_EQ(lines.size(), boxes + 1) << ReadFile(dialogsLog);
  EXPECT_NE(lines.back().find("another server is running in this program folder"),
            std::string::npos)
      << lines.back();
  EXPECT_NE(ReadFile(install.ProgramFile("OrvantaServer.log"))
                .find("ERROR - cant lock file when starting server!!"),
            std::string::npos);

  EXPECT_TRUE(install.Ping("Bob")) << "the first server no longer answers";
  // The unconfirmed request is still there byte for byte, which proves the second server did no
  // start-up clean-up.
  EXPECT_EQ(ReadFile(install.UserFile("Ann", "REQUEST.TXT")), "[search]\r\ndetail=lunch\r\n");
  EXPECT_EQ(ReadFile(lock), lockContent);
  // The first server still holds its lock, so the second server's failed attempt left it
  // untouched.
  EXPECT_EQ(platform::FileLockState(lock), platform::LockState::Held);
  EXPECT_EQ(install.Calls("Indexer").size(), indexerStarts) << "the second started the indexer";
  ASSERT_TRUE(install.Stop());
  EXPECT_EQ(install.exitCode(), 0);
}

// Two servers started at the same moment: whichever comes second, by its
// first look at SERVER.RUNNING or by its lock, ends without scanning.
TEST(SecondServerTest, OfTwoStartedTogetherOneRunsAndTheOtherEndsWithStatusOne) {
  ServerInstallation install;
  e2e::ChildProgram second;
  ASSERT_TRUE(install.Start());
  ASSERT_TRUE(install.StartBeside(second));
  // Waits only until one of the two has ended. Which one loses the race is not fixed.
  ASSERT_TRUE(WaitUntil([&] { return !install.Alive() || !second.Alive(); }))
      << "both servers still run";
  const bool firstRuns = install.Alive();
  // The status is taken from whichever server ended, since either may be the loser.
  const int endedWith = firstRuns ? second.exitCode() : install.exitCode();
  EXPECT_EQ(endedWith, 1);
  EXPECT_TRUE(install.Ping("Ann")) << "the remaining server does not answer";
  EXPECT_TRUE(firstRuns ? install.Alive() : second.Alive());
  const std::string dialogs = ReadFile(install.ProgramFile("dialogs.log"));
  std::size_t boxes = 0;
  // The loop counts lines across the whole log. Exactly one means only the loser showed the box,
  // never both.
  for (const std::string& line : Lines(dialogs))
    boxes += line.find("another server is running in this program folder") != std::string::npos;
  EXPECT_EQ(boxes, 1u) << dialogs;
  // Stops whichever server survived.
  EXPECT_TRUE(firstRuns ? install.Stop() : second.Stop());
}

// Each test gets a fresh installation. AnnFile is shorthand for a path in Ann's folder.
class RunningServerTest : public ::testing::Test {
 protected:
  std::string AnnFile(const std::string& name) const { return install.UserFile("Ann", name); }

  ServerInstallation install;
};

TEST_F(RunningServerTest, StartUpDeletesStaleRequestAndAnswerFilesButKeepsDataFiles) {
  // Request and answer files in every form, including the ALIVE.TXT and DEAD.TXT markers and the
  // .OK confirmations. All of them must be gone after start-up.
  const char* stale[] = {"REQUEST.TXT", "RESULTS.TXT", "RESULTS.TXT.OK", "REQUEST.TXT.OK",
                         "SERVER.FIN",  "ALIVE.TXT",   "DEAD.TXT"};
  for (const char* name : stale) install.Put("Ann", name, "left from before");
  install.Put("Ann", "D200310.DAT", "the client's diary");

  ASSERT_TRUE(install.StartRunning());
  // Waiting for the scan of Bob gives the start-up time to finish with Ann's folder too.
  ASSERT_TRUE(install.WaitForFullScan("Bob"));
  for (const char* name : stale) EXPECT_FALSE(Exists(AnnFile(name))) << name;
  EXPECT_EQ(ReadFile(AnnFile("D200310.DAT")), "the client's diary");
  // The stale ALIVE.TXT was cleared away, not taken as a log-on.
  const std::string list = ReadFile(AnnFile("USERS.TXT"));
  // "Ann , " with nothing after it means she is not marked LOGGED ON.
  EXPECT_TRUE(list.starts_with("Ann , \r\n")) << list;
}

TEST_F(RunningServerTest, StartUpRunsTheIndexerSilently) {
  ASSERT_TRUE(install.StartRunning());
  // Exactly one call, and its argument is "runSilent".
  EXPECT_EQ(install.WaitForCalls("Indexer", 1), std::vector<std::string>{"runSilent"});
}

TEST_F(RunningServerTest, StartUpGivesEveryUserTheDefaultLists) {
  ASSERT_TRUE(install.StartRunning());
  for (const char* user : {"Ann", "Bob"}) {
    for (const char* list : {"common_locations.txt", "common_references.txt"}) {
      const std::string copy = install.UserFile(user, list);
      // The copies are made during start-up, so the test polls. The non-empty check keeps an empty
      // read from passing as equal to the source.
      EXPECT_TRUE(WaitUntil([&] {
        const std::string content = ReadFile(copy);
        return !content.empty() && content == ReadFile(install.data + list);
      })) << copy
          << " holds: " << ReadFile(copy);
    }
  }
  const std::vector<std::string> locations =
      Lines(ReadFile(install.UserFile("Ann", "common_locations.txt")));
  ASSERT_FALSE(locations.empty());
  // The default locations list in the data folder starts with "Work Office", and the copy must
  // keep that order.
  EXPECT_EQ(locations.front(), "Work Office");
}

TEST_F(RunningServerTest, RunningLockIsHeldUntilHaltThenHoldsStartedAndStoppedLines) {
  ASSERT_TRUE(install.StartRunning());
  const std::string lock = install.ProgramFile("SERVER.RUNNING");
  platform::IoError error;
  // While the server runs, its lock makes deletion fail with EBUSY, and the file stays where it
  // is.
  EXPECT_FALSE(platform::DeleteFile(lock, error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_TRUE(Exists(lock));

  // Waits for a scan so the halt comes after start-up, not during it.
  ASSERT_TRUE(install.WaitForFullScan("Ann"));
  ASSERT_TRUE(install.Stop());
  EXPECT_EQ(install.exitCode(), 0);
  const std::string content = ReadFile(lock);
  EXPECT_TRUE(std::regex_match(content, kStartedAndStopped)) << content;
  platform::IoError after;
  // After the halt the lock is released and the file can be deleted. A failure prints the error
  // description.
  EXPECT_TRUE(platform::DeleteFile(lock, after)) << after.description;
}

// With someone at the screen, a box of the start-up waits for an answer;
// SIGTERM must not wait with it.
TEST(SecondServerTest, SigtermEndsItWhileItsBoxWaitsForAnAnswer) {
  ServerInstallation install;
  ASSERT_TRUE(install.StartRunning());
  e2e::ChildProgram second;
  // The variable is unset only around StartBeside, so only the second server sees someone at the
  // screen. It is set again before any ASSERT can return early and leave it unset for later tests.
  unsetenv("ORVANTA_UNATTENDED");
  const bool started = install.StartBeside(second);
  setenv("ORVANTA_UNATTENDED", "1", 1);
  ASSERT_TRUE(started);
  // The line comes just before the box.
  ASSERT_TRUE(WaitUntil([&] {
    return ReadFile(install.ProgramFile("OrvantaServer.log"))
               .find("ERROR - cant lock file when starting server!!") != std::string::npos;
  }));
  kill(second.pid(), SIGTERM);
  ASSERT_TRUE(second.WaitForExit()) << "the second server waits at its box";
  // Even when ended by SIGTERM at its box, the second server reports 1, not the 0 of a normal
  // halt.
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_TRUE(install.Ping("Ann")) << "the running server was disturbed";
}

// SIGTERM while the server still starts up (here while it copies the default
// lists to many users) must end it like any other SIGTERM.
TEST(ServerHaltTest, TermSignalDuringStartUpEndsTheServer) {
  std::vector<std::string> users;
  // 200 users make the copying of the default lists long enough that the signal arrives during
  // start-up.
  for (int i = 1; i <= 200; ++i) users.push_back("User" + std::to_string(i));
  ServerInstallation install(users);
  ASSERT_TRUE(install.StartRunning());
  kill(install.pid(), SIGTERM);
  ASSERT_TRUE(install.WaitForExit()) << "the server did not end";
  // A SIGTERM during start-up ends with 0 and writes the stopped line, just like a halt of a
  // running server.
  EXPECT_EQ(install.exitCode(), 0);
  const std::string content = ReadFile(install.ProgramFile("SERVER.RUNNING"));
  EXPECT_TRUE(std::regex_match(content, kStartedAndStopped)) << content;
}

// The files below folder whose names start with ".": what a write cut short
// would leave.
std::vector<std::string> HiddenFilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code overloads stop the walk at the first error instead of throwing. A folder that
  // cannot be read therefore yields only what was found before it.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().filename().string().starts_with(".")) found.push_back(it->path());
  return found;
}

// SIGTERM, once or twice, while the start-up copies the default lists into
// the user folders. Here every copy of the locations list waits for a file
// that the test holds, so the copies would take far longer than the server
// is given to end: it must stop between two users, halt once, and leave no
// temporary file behind.
TEST(ServerHaltTest, TermSignalStopsTheStartUpCopiesBetweenUsers) {
  // 200 users at a quarter second each adds up to about 50 seconds if the copies went to the end.
  constexpr int kUsers = 200;  // a quarter of a second's wait each
  // The second pass sends two signals. The exact-match regex then checks that a repeated SIGTERM
  // does not halt the server twice.
  for (int signals : {1, 2}) {
    SCOPED_TRACE(std::to_string(signals) + " signals");
    std::vector<std::string> users;
    for (int i = 1; i <= kUsers; ++i) users.push_back("User" + std::to_string(i));
    ServerInstallation install(users);
    // Each user's list stays open in Append mode for the whole case, which makes the server's copy
    // wait. The vector releases every file at the end of each pass.
    std::vector<platform::LockedFile> held(users.size());
    for (std::size_t i = 0; i < users.size(); ++i) {
      // The user's own list must exist before it can be opened and held.
      install.Put(users[i], "common_locations.txt", "the client's own\r\n");
      platform::IoError error;
      ASSERT_TRUE(held[i].Open(install.UserFile(users[i], "common_locations.txt"),
                               platform::OpenMode::Append, error))
          << error.description;
    }
    ASSERT_TRUE(install.StartRunning());
    for (int i = 0; i < signals; ++i) kill(install.pid(), SIGTERM);
    ASSERT_TRUE(install.WaitForExit()) << "the server did not end by itself";
    EXPECT_EQ(install.exitCode(), 0);
    const std::string lock = ReadFile(install.ProgramFile("SERVER.RUNNING"));
    EXPECT_TRUE(std::regex_match(lock, kStartedAndStopped)) << lock;
    // No references copy for the last user means the copying stopped before it reached the end of
    // the list.
    EXPECT_FALSE(Exists(install.UserFile(users.back(), "common_references.txt")))
        << "the copies went on to the last user";
    // No leftovers of a write cut short anywhere under the users folder.
    EXPECT_EQ(HiddenFilesBelow(install.users), std::vector<std::string>{});
  }
}

TEST_F(RunningServerTest, AliveMarksTheUserLoggedOnInEveryUsersList) {
  ASSERT_TRUE(install.StartRunning());
  install.Put("Ann", "ALIVE.TXT");
  // The whole list must match: Ann marked with a time, Bob unmarked, in that order, with nothing
  // else.
  const std::regex loggedOn("Ann , LOGGED ON \\d\\d:\\d\\d:\\d\\d\r\nBob , \r\n");
  for (const char* user : {"Ann", "Bob"}) {
    const std::string list = install.UserFile(user, "USERS.TXT");
    EXPECT_TRUE(WaitUntil([&] { return std::regex_match(ReadFile(list), loggedOn); }))
        << user << ": " << ReadFile(list);
  }
  // ALIVE.TXT is consumed once it has been acted on.
  EXPECT_FALSE(Exists(AnnFile("ALIVE.TXT")));
}

// Requests that Ann's client drops into her folder, and the answers that the
// server leaves for the clients.
TEST_F(RunningServerTest, RequestsAreAnsweredInTheFoldersTheyAddress) {
  const std::string meeting = RecordLine("Ann's meeting      Ann, Bob", "Lunch");
  struct File {
    std::string folder;  // a user's display name, or "backup"
    std::string name;
    std::string content;
  };
  struct Case {
    const char* what;
    // The order matters: a request's ".OK" is put after the request itself. The ping and the
    // unknown file have no ".OK".
    std::vector<std::pair<std::string, std::string>> written;  // in order
    std::vector<File> answers;
    std::vector<std::string> gone;
  } cases[] = {
      {"ping",
       {{"CHAT.TXT", ""}},
       {{"Ann", "CHAT.TXT.OK", "Yes, the server is here!\r\n"}},
       {"CHAT.TXT"}},
      {"meeting invitation",
       {{"ADD.TXT", "Bob" + kSeparator + meeting + "\r\n"}, {"ADD.TXT.OK", ""}},
       {{"Bob", "_4CLIENT.ADD", "000" + meeting + "\r\n"},
        {"Bob", "_4CLIENT.CHANGE.OK", "requested by Ann\r\n"}},
       {"ADD.TXT", "ADD.TXT.OK"}},
      {"message",
       {{"MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n"}, {"MESSAGE.TXT.OK", ""}},
       {{"Bob", "_4CLIENT.MESSAGE", "Subject\r\nAnn\r\nHello\r\n"},
        {"Bob", "_4CLIENT.MESSAGE.OK", "done \r\n"}},
       {"MESSAGE.TXT", "MESSAGE.TXT.OK"}},
      {"unknown file",
       {{"notes.doc", "some notes"}},
       {{"backup", "NOTES.DOC.Ann", "some notes"}},
       {"notes.doc"}},
  };
  // A single server answers every case in turn, so each case runs against the state the earlier
  // cases left.
  ASSERT_TRUE(install.StartRunning());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, content] : c.written) install.Put("Ann", name, content);
    for (const File& answer : c.answers) {
      // "backup" stands for the backup folder. Here the unknown file arrives upper-cased, with the
      // sender's name as its extension.
      const std::string path = answer.folder == "backup"
                                   ? install.backup + answer.name
                                   : install.UserFile(answer.folder, answer.name);
      EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == answer.content; }))
          << path << " holds: " << ReadFile(path);
    }
    // Each of the client's files must vanish once it has been handled.
    for (const std::string& name : c.gone)
      EXPECT_TRUE(WaitUntil([&] { return !Exists(AnnFile(name)); })) << name;
  }
  EXPECT_TRUE(install.Alive());
}

TEST_F(RunningServerTest, ConfirmedDataFileBecomesTheMasterAndTheIndexerRunsAgain) {
  ASSERT_TRUE(install.StartRunning());
  install.WaitForCalls("Indexer", 1);
  install.Put("Ann", "D200310.DAT", "October, first version");
  ASSERT_TRUE(install.WaitForFullScan("Ann"));
  EXPECT_EQ(ReadFile(AnnFile("D200310.DAT")), "October, first version") << "saved unconfirmed";
  // Without its ".OK" the data file is left alone and no master is made.
  EXPECT_FALSE(Exists(install.data + "D200310.Ann"));

  install.Put("Ann", "D200310.DAT.OK");
  // "DONE" comes once the client's files are gone.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(AnnFile("SERVER.FIN")) == "DONE\r\n"; }));
  EXPECT_FALSE(Exists(AnnFile("D200310.DAT")));
  EXPECT_FALSE(Exists(AnnFile("D200310.DAT.OK")));
  // The master takes the data file's name with the user's name as its extension.
  EXPECT_EQ(ReadFile(install.data + "D200310.Ann"), "October, first version");
  EXPECT_EQ(install.WaitForCalls("Indexer", 2),
            (std::vector<std::string>{"runSilent", "runSilent"}));
}

TEST_F(RunningServerTest, SecondSaveMovesTheFirstVersionToTheBackupFolder) {
  ASSERT_TRUE(install.StartRunning());
  std::size_t saves = 0;
  for (const char* version : {"first version", "second version"}) {
    install.Put("Ann", "D200310.DAT", version);
    install.Put("Ann", "D200310.DAT.OK");
    ++saves;
    // Each SERVER.FIN line answers one save. Waiting for as many lines as saves keeps the second
    // version from being written before the first is finished.
    ASSERT_TRUE(WaitUntil([&] { return e2e::CountLines(AnnFile("SERVER.FIN")) == saves; }))
        << version;
  }
  EXPECT_EQ(ReadFile(install.data + "D200310.Ann"), "second version");
  // The second save moved the first master into the backup folder.
  EXPECT_EQ(ReadFile(install.backup + "D200310.Ann"), "first version");
  EXPECT_EQ(ReadFile(AnnFile("SERVER.FIN")), "DONE\r\nDONE\r\n");
}

TEST_F(RunningServerTest, ConfirmedSearchGoesToTheSearchWorker) {
  ASSERT_TRUE(install.StartRunning());
  const std::string criteria = "[search]\r\ndetail=lunch\r\n";
  install.Put("Ann", "REQUEST.TXT", criteria);
  ASSERT_TRUE(install.WaitForFullScan("Ann"));
  // Without a ".OK" the criteria stay untouched.
  EXPECT_TRUE(Exists(AnnFile("REQUEST.TXT"))) << "a search started unconfirmed";

  install.Put("Ann", "REQUEST.TXT.OK");
  // A single Gatherer call with three paths joined by ", ": the renamed request, the results file
  // and the results confirmation.
  EXPECT_EQ(install.WaitForCalls("Gatherer", 1),
            std::vector<std::string>{AnnFile("REQUEST.TXT_IN_PROGRESS") + ", " +
                                     AnnFile("RESULTS.TXT") + ", " + AnnFile("RESULTS.TXT.OK")});
  // The request is renamed with _IN_PROGRESS, and its content is kept unchanged.
  EXPECT_EQ(ReadFile(AnnFile("REQUEST.TXT_IN_PROGRESS")), criteria);
  EXPECT_TRUE(WaitUntil(
      [&] { return !Exists(AnnFile("REQUEST.TXT")) && !Exists(AnnFile("REQUEST.TXT.OK")); }));
}

}  // namespace
