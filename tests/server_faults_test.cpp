// The server under faults: killed at any moment while a client saves, and fed
// with files that no sound client writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "server_installation.h"

namespace {

using e2e::Exists;
using e2e::Joined;
using e2e::kSeparator;
using e2e::Lines;
using e2e::ReadFile;
using e2e::RecordLine;
using e2e::ServerInstallation;
using e2e::TemporaryFiles;
using e2e::WaitUntil;
using e2e::WriteFile;

// A data file's content for the messages: its first line and its size.
std::string Describe(const std::string& content) {
  return "\"" + content.substr(0, content.find('\r')) + "\" (" + std::to_string(content.size()) +
         " bytes)";
}

TEST(ServerFaultsTest, KilledWhileSavingItKeepsWholeMastersAndLosesNoSave) {
  constexpr int kRounds = 20;
  ServerInstallation install({"Ann"});
  std::mt19937 random(20031015);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
  };

  const std::string dataFile = install.UserFile("Ann", "D200310.DAT");
  const std::string confirmation = dataFile + ".OK";
  const std::string finished = install.UserFile("Ann", "SERVER.FIN");
  const std::string master = install.data + "D200310.Ann";
  const std::string previous = install.backup + "D200310.Ann";
  const std::vector<std::string> folders = {install.data, install.backup,
                                            install.UserFolder("Ann")};
  std::size_t leftByKills = 0;  // temporary files that the kills left behind

  std::string history;            // what happened, told when a check fails
  std::set<std::string> written;  // every version the client wrote
  std::string lastWritten;        // the version written last
  std::string lastDone;           // the latest version the server said DONE to
  int version = 0;
  auto doneLines = [&] {
    const std::vector<std::string> lines = Lines(ReadFile(finished));
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "DONE"));
  };
  // As a client does: it reads the DONE lines, each an answer to the version
  // it wrote last, and removes SERVER.FIN. True when there was a DONE.
  auto takeAnswers = [&] {
    const bool answered = doneLines() > 0;
    if (answered) lastDone = lastWritten;
    std::filesystem::remove(finished);
    return answered;
  };

  // After a restart, once the server has taken up a confirmed save left over.
  auto expectSavesKept = [&] {
    if (written.empty()) return;
    const std::string saved = ReadFile(master);
    const std::string before = ReadFile(previous);
    EXPECT_TRUE(written.count(saved)) << "the master is no whole version: " << Describe(saved);
    if (Exists(previous)) {
      EXPECT_TRUE(written.count(before)) << "the backup is no whole version: " << Describe(before);
    }
    if (!lastDone.empty()) {
      EXPECT_TRUE(saved == lastDone || before == lastDone)
          << "lost the save answered DONE: " << Describe(lastDone) << "; master " << Describe(saved)
          << ", backup " << Describe(before) << history;
    }
    const bool waiting = Exists(dataFile) && ReadFile(dataFile) == lastWritten;
    EXPECT_TRUE(waiting || saved == lastWritten || before == lastWritten)
        << "lost the client's last file: " << Describe(lastWritten) << history;
    // Nothing is left to do, so the server holds the client's latest version.
    EXPECT_EQ(Describe(saved), Describe(lastWritten)) << history;
  };
  auto versionOf = [](const std::string& path) {
    if (!Exists(path)) return std::string("-");
    const std::string content = ReadFile(path);
    return content.substr(0, content.find('\r'));
  };

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (between(0, 2) == 0) {
      // Killed again while it starts up and takes up what was left; with the
      // old answers taken first, a DONE can only answer the save left over.
      takeAnswers();
      ASSERT_TRUE(install.Start());
      std::this_thread::sleep_for(std::chrono::milliseconds(between(0, 150)));
      install.Kill();
      history += "\nround " + std::to_string(round) + " killed while starting: DONE " +
                 std::to_string(takeAnswers());
    }
    leftByKills += TemporaryFiles(folders, 0).size();
    ASSERT_TRUE(install.StartRunning());
    ASSERT_TRUE(WaitUntil([&] { return !Exists(confirmation); }))
        << "a confirmed save was not taken up after the restart; the server's errors:\n"
        << ReadFile(install.ProgramFile("svr_err.log"));
    // Its files go before its DONE: once a later scan has ended, the save left
    // over is complete.
    ASSERT_TRUE(install.Ping("Ann"));
    const std::vector<std::string> leftOver = TemporaryFiles(folders, install.pid());
    EXPECT_TRUE(leftOver.empty()) << "temporary files left after the restart:" << Joined(leftOver);
    // A DONE now answers the version written last: delivered before the
    // kill, or by the save left over.
    const bool tookDone = takeAnswers();
    history += "\nround " + std::to_string(round) + " restarted: DONE " + std::to_string(tookDone) +
               ", master " + versionOf(master) + ", backup " + versionOf(previous) +
               ", client file " + versionOf(dataFile) + "\n ";
    expectSavesKept();
    if (HasFailure()) return;

    // The client saves version after version until the server is killed.
    bool answering = false;
    {
      e2e::KillAfter killer(install.pid(), std::chrono::milliseconds(between(5, 300)));
      while (!killer.Sent()) {
        ++version;
        lastWritten = "version " + std::to_string(version) + "\r\n" +
                      std::string(between(1, 300000), static_cast<char>('a' + version % 26));
        written.insert(lastWritten);
        WriteFile(dataFile, lastWritten);
        WriteFile(confirmation, "");
        history += " written " + std::to_string(version);
        // A client writes its next version only once the server is done with
        // this one: answered DONE and both files gone.
        bool done = false;
        const bool answered = WaitUntil([&] {
          if (!done && takeAnswers()) {
            done = true;
            history += " DONE";
          }
          return killer.Sent() || (done && !Exists(dataFile) && !Exists(confirmation));
        });
        if (!answered) break;
      }
      answering = killer.Sent();
    }
    history += " killed";
    install.Kill();
    ASSERT_TRUE(answering) << "the server stopped saving at " << Describe(lastWritten);
  }

  leftByKills += TemporaryFiles(folders, 0).size();
  ASSERT_TRUE(install.StartRunning());
  ASSERT_TRUE(WaitUntil([&] { return !Exists(confirmation); }));
  ASSERT_TRUE(install.Ping("Ann"));
  takeAnswers();
  expectSavesKept();
  const std::vector<std::string> leftOver = TemporaryFiles(folders, install.pid());
  EXPECT_TRUE(leftOver.empty()) << "temporary files left after the restart:" << Joined(leftOver);
  RecordProperty("temporary_files_left_by_kills", static_cast<int>(leftByKills));
}

// The programs started while it lives are killed right after they rename a
// file to a name that ends in ending: a preloaded shim does it.
class KilledAfterRenaming {
 public:
  explicit KilledAfterRenaming(const std::string& ending) {
    setenv("LD_PRELOAD", ORVANTA_KILL_AFTER_RENAME, 1);
    setenv("ORVANTA_KILL_AFTER_RENAME_TO", ending.c_str(), 1);
  }
  ~KilledAfterRenaming() {
    unsetenv("LD_PRELOAD");
    unsetenv("ORVANTA_KILL_AFTER_RENAME_TO");
  }
  KilledAfterRenaming(const KilledAfterRenaming&) = delete;
  KilledAfterRenaming& operator=(const KilledAfterRenaming&) = delete;
};

// A request the server has taken up (renamed to a name of its own), or whose
// ".OK" it has taken, when it is killed, goes back to its client at the next
// start and is handled then.
TEST(ServerFaultsTest, ARequestTakenUpJustBeforeAKillIsHandledAfterTheRestart) {
  const std::string meeting = RecordLine("Meeting with:      Ann, Bob", "Lunch");
  struct Case {
    const char* what;
    std::string name;  // Ann's request
    std::string content;
    std::string renamedTo;   // the end of the name after which the server is killed
    std::string answerFile;  // Bob's, or the search worker's calls
    std::string answer;
  } cases[] = {
      {"a message, once taken up", "MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n",
       ".MESSAGE.TXT.taken", "_4CLIENT.MESSAGE", "Subject\r\nAnn\r\nHello\r\n"},
      {"a message, once its .OK is taken up", "MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n",
       ".MESSAGE.TXT.taken.OK", "_4CLIENT.MESSAGE", "Subject\r\nAnn\r\nHello\r\n"},
      {"a meeting, once taken up", "ADD.TXT", "Bob" + kSeparator + meeting + "\r\n",
       ".ADD.TXT.taken", "_4CLIENT.ADD", "000" + meeting + "\r\n"},
      {"a change, once taken up", "_CHANGE_REQUEST.TXT",
       ";\r\nOLD " + meeting + "\r\nNEW " + meeting + "\r\n", "._CHANGE_REQUEST.TXT.taken",
       "_4CLIENT.CHANGE",
       "; CHANGE REQUEST BY Ann\r\nOLD " + meeting + "\r\nNEW " + meeting + "\r\n"},
      {"a search, once handed on", "FIND.1", "[search]\r\ndetail=lunch\r\n", "FIND.1_IN_PROGRESS",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerInstallation install;
    const std::string request = install.UserFile("Ann", c.name);
    auto answered = [&] {
      if (c.answerFile.empty())
        return install.Calls("Gatherer") ==
               std::vector<std::string>{request + "_IN_PROGRESS, " +
                                        install.UserFile("Ann", "RESULTS.TXT") + ", " +
                                        install.UserFile("Ann", "RESULTS.TXT.OK")};
      return ReadFile(install.UserFile("Bob", c.answerFile)) == c.answer;
    };
    auto folder = [&] {
      std::string names;
      for (const auto& entry : std::filesystem::directory_iterator(install.UserFolder("Ann")))
        names += "\n  " + entry.path().filename().string();
      return names + "\nthe server's log:\n" + ReadFile(install.ProgramFile("OrvantaServer.log"));
    };
    {
      KilledAfterRenaming shim(c.renamedTo);
      ASSERT_TRUE(install.StartRunning());
    }
    install.Put("Ann", c.name, c.content);
    install.Put("Ann", c.name + ".OK", "");
    ASSERT_TRUE(install.WaitForExit()) << "not killed at the rename; Ann's folder:" << folder();
    EXPECT_EQ(install.exitCode(), 128 + SIGKILL);
    EXPECT_FALSE(answered()) << "answered before the kill";

    ASSERT_TRUE(install.StartRunning());
    EXPECT_TRUE(WaitUntil(answered)) << "not answered after the restart; Ann's folder:" << folder();
    // Done with: neither the request nor its .OK is left, under any name.
    auto done = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(install.UserFolder("Ann")))
        if (entry.path().filename().string().find(c.name) != std::string::npos &&
            !entry.path().filename().string().ends_with("_IN_PROGRESS"))
          return false;
      return true;
    };
    EXPECT_TRUE(WaitUntil(done)) << "not done with; Ann's folder:" << folder();
    EXPECT_TRUE(install.Stop());
  }
}

// Every file and folder below folder, with the files' contents; the folders
// in skipped are noted but not looked into.
std::map<std::string, std::string> Snapshot(const std::string& folder,
                                            const std::set<std::string>& skipped) {
  std::map<std::string, std::string> entries;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string path = it->path().string();
    if (!it->is_directory()) {
      entries[path] = ReadFile(path);
      continue;
    }
    entries[path + "/"] = "";
    if (skipped.count(path + "/")) it.disable_recursion_pending();
  }
  return entries;
}

// Text of random bytes, rich in the characters and pieces that requests are
// split at and that names of paths are made of.
std::string RandomText(std::mt19937& random, std::size_t size) {
  const std::string pieces[] = {kSeparator, "\r\n", "\n",  "\r",   ",",   ";",
                                "OLD ",     "NEW ", "../", "..\\", "/",   "Bob",
                                "Ann",      " ",    "..",  "\\",   "etc", std::string(1, '\0')};
  std::string text;
  while (text.size() < size) {
    if (random() % 3 == 0)
      text += pieces[random() % std::size(pieces)];
    else
      text += static_cast<char>(random() % 256);
  }
  return text;
}

TEST(ServerFaultsTest, HostileRequestsNeitherStopTheServerNorReachOutsideTheInstallation) {
  ServerInstallation install;
  // Where names with path parts would lead: "../../x" from the users folder,
  // a folder beside the users folder, one beside the installation.
  const std::string pathUp = install.root + "x/";
  const std::string besideUsers = install.clients + "x/";
  const std::string outside = install.parent + "outside/";
  for (const std::string& folder : {pathUp, besideUsers, outside}) {
    std::filesystem::create_directories(folder);
    WriteFile(folder + "notes.doc", "not the server's");
    WriteFile(folder + "CHAT.TXT", "not the server's");
  }
  // Users whose names or folders lead out of the users folder.
  install.WriteUsers({{"Ann", install.UserFolder("Ann")},
                      {"Bob", install.UserFolder("Bob")},
                      {"../../x", install.users + "../../x/"},
                      {"..\\..\\x", install.users + "..\\..\\x/"},
                      {"Eve", besideUsers}});
  const std::set<std::string> ownFolders = {install.program, install.data, install.backup,
                                            install.UserFolder("Ann"), install.UserFolder("Bob")};
  const auto before = Snapshot(install.parent, ownFolders);
  const bool etcHadAnswers = Exists("/etc/_4CLIENT.ADD") || Exists("/etc/_4CLIENT.CHANGE.OK");

  ASSERT_TRUE(install.StartRunning());
  auto sendAndWait = [&](const std::string& name, const std::string& content) {
    install.Put("Ann", name, content);
    install.Put("Ann", name + ".OK", "");
    EXPECT_TRUE(WaitUntil([&] {
      return !Exists(install.UserFile("Ann", name)) &&
             !Exists(install.UserFile("Ann", name + ".OK"));
    })) << name
        << " was not taken up";
  };
  auto bobFile = [&](const std::string& name) { return ReadFile(install.UserFile("Bob", name)); };
  // A request is taken out of the client's folder before it is passed on.
  auto bobGets = [&](const std::string& name, const std::string& content) {
    EXPECT_TRUE(WaitUntil([&] { return bobFile(name) == content; }))
        << name << " holds: " << bobFile(name);
  };

  const std::string meeting = RecordLine("Meeting with:      Ann, Bob", "Lunch");
  const std::string longLine(40000, 'A');
  sendAndWait("ADD.TXT", "../../x" + kSeparator + meeting + "\r\n/etc" + kSeparator + meeting +
                             "\r\n" + outside + kSeparator + meeting + "\r\n..\\..\\x" +
                             kSeparator + meeting + "\r\n" + longLine + kSeparator + meeting +
                             "\r\n" + longLine + "\r\nBob" + kSeparator + meeting + "\r\n");
  bobGets("_4CLIENT.ADD", "000" + meeting + "\r\n");

  sendAndWait("MESSAGE.TXT",
              "../../x,..\\..\\x," + outside + ",Bob\r\nSubject\r\n" + longLine + "\r\n");
  bobGets("_4CLIENT.MESSAGE", "Subject\r\nAnn\r\n" + longLine + "\r\n");

  const std::string attendees = "Meeting with:      ../../x, /etc, ..\\..\\x, " + outside + ", Bob";
  sendAndWait("_CHANGE_REQUEST.TXT", ";" + longLine + "\r\nOLD " + RecordLine(attendees, "Lunch") +
                                         "\r\nNEW " + RecordLine(attendees, "Dinner") + "\r\n");
  EXPECT_TRUE(WaitUntil([&] { return Lines(bobFile("_4CLIENT.CHANGE")).size() >= 3; }));
  const std::vector<std::string> change = Lines(bobFile("_4CLIENT.CHANGE"));
  ASSERT_EQ(change.size(), 3u) << bobFile("_4CLIENT.CHANGE");
  EXPECT_EQ(change[0], "; CHANGE REQUEST BY Ann");

  std::mt19937 random(4711);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("random round " + std::to_string(round));
    for (const char* name : {"ADD.TXT", "MESSAGE.TXT", "_CHANGE_REQUEST.TXT"})
      sendAndWait(name, RandomText(random, round == 0 ? 0 : random() % 6000));
    ASSERT_TRUE(install.Ping("Ann"));
  }

  install.Put("Ann", "Alive.Txt");
  const std::string bobsList = install.UserFile("Bob", "USERS.TXT");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(bobsList).starts_with("Ann , LOGGED ON "); }))
      << ReadFile(bobsList);
  EXPECT_FALSE(Exists(install.UserFile("Ann", "Alive.Txt")));
  const std::size_t pings = Lines(ReadFile(install.UserFile("Ann", "CHAT.TXT.OK"))).size();
  install.Put("Ann", "chat.TXT");
  EXPECT_TRUE(WaitUntil([&] {
    return !Exists(install.UserFile("Ann", "chat.TXT")) &&
           Lines(ReadFile(install.UserFile("Ann", "CHAT.TXT.OK"))).size() == pings + 1;
  }));

  ASSERT_TRUE(install.WaitForFullScan("Ann"));
  EXPECT_TRUE(install.Alive());
  const auto after = Snapshot(install.parent, ownFolders);
  for (const auto& [path, content] : after)
    EXPECT_TRUE(before.count(path) && before.at(path) == content) << "written: " << path;
  for (const auto& [path, content] : before) EXPECT_TRUE(after.count(path)) << "removed: " << path;
  if (!etcHadAnswers) {
    EXPECT_FALSE(Exists("/etc/_4CLIENT.ADD"));
    EXPECT_FALSE(Exists("/etc/_4CLIENT.CHANGE.OK"));
  }
  EXPECT_TRUE(install.Stop());
  EXPECT_EQ(install.exitCode(), 0);
}

}  // namespace
