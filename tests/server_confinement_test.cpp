// What a client can put into its own folder, against the real server: pipes,
// links, a folder replaced by a link, requests that keep failing. None of it
// may stop the server for the other users, reach outside the installation, or
// keep SIGTERM from ending the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/files.h"
#include "server_installation.h"

namespace {

namespace fs = std::filesystem;
using e2e::Exists;
using e2e::kSeparator;
using e2e::Lines;
using e2e::ReadFile;
using e2e::RecordLine;
using e2e::ScopedRetryPause;
using e2e::ServerInstallation;
using e2e::WaitUntil;
using e2e::WriteFile;

// Every name below a folder with its content, links not followed.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    seen[entry.path().string()] =
        entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : "";
  return seen;
}

void MakePipe(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// An installation with three users and, beside it, a folder of someone
// else's that links may point to.
class ConfinementTest : public ::testing::Test {
 protected:
  ConfinementTest() {
    fs::create_directories(outside + "dir");
    WriteFile(outside + "secret.txt", "secret");
    for (const char* name : {"CHAT.TXT", "notes.doc", "ALIVE.TXT"})
      WriteFile(outside + "dir/" + name, "someone else's");
  }

  // A client sends a request and confirms it.
  void Send(const std::string& user, const std::string& name, const std::string& content) {
    install.Put(user, name, content);
    install.Put(user, name + ".OK", "");
  }
  std::string Invitation(const std::string& invitee) const {
    return invitee + kSeparator + RecordLine("Meeting with:      Ann, Bob", "Lunch") + "\r\n";
  }
  // Where an odd entry stands, and what a client does then, after the start.
  struct OddPlace {
    const char* what;
    std::string path;
    std::function<void()> act;
  };
  // Where the server writes an answer or reads a request.
  std::vector<OddPlace> AnswersAndRequests() {
    return {
        {"Ann's CHAT.TXT.OK", install.UserFile("Ann", "CHAT.TXT.OK"),
         [&] { install.Put("Ann", "CHAT.TXT", "ping"); }},
        {"Ann's SERVER.FIN", install.UserFile("Ann", "SERVER.FIN"),
         [&] { Send("Ann", "D202602.DAT", "data"); }},
        {"Bob's _4CLIENT.MESSAGE", install.UserFile("Bob", "_4CLIENT.MESSAGE"),
         [&] { Send("Ann", "MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n"); }},
        {"Bob's _4CLIENT.ADD", install.UserFile("Bob", "_4CLIENT.ADD"),
         [&] { Send("Ann", "ADD.TXT", Invitation("Bob")); }},
        {"Ann's data file", install.UserFile("Ann", "D202602.DAT"),
         [&] { install.Put("Ann", "D202602.DAT.OK", ""); }},
    };
  }

  // Cy, who did nothing odd, is still answered, after whatever was put
  // before has been looked at.
  void ExpectOthersAnswered() {
    EXPECT_TRUE(install.WaitForFullScan("Cy")) << "Cy is not answered";
  }
  // Empties the user folders and takes the saves away, between cases.
  void Clean() {
    for (const char* user : {"Ann", "Bob", "Cy"})
      for (const auto& entry : fs::directory_iterator(install.UserFolder(user)))
        fs::remove_all(entry.path());
    for (const std::string& folder : {install.data, install.backup})
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("D2026")) fs::remove(entry.path());
  }
  // SIGTERM still ends the server, as a halt.
  void ExpectEndsOnSignal() {
    EXPECT_TRUE(install.Stop()) << "SIGTERM did not end the server";
    EXPECT_EQ(install.exitCode(), 0);
  }

  ServerInstallation install{{"Ann", "Bob", "Cy"}};
  const std::string outside = install.parent + "outside/";
};

// A pipe where the server writes an answer, reads a request or copies a list:
// nothing blocks, and the pipe stays where it is.
TEST_F(ConfinementTest, APipeStopsNobody) {
  std::vector<OddPlace> places = AnswersAndRequests();
  places.push_back({"Ann's common_locations.txt at start-up",
                    install.UserFile("Ann", "common_locations.txt"), [] {}});
  for (const OddPlace& place : places) {
    SCOPED_TRACE(place.what);
    MakePipe(place.path);
    ASSERT_TRUE(install.StartRunning());
    place.act();
    ExpectOthersAnswered();
    EXPECT_TRUE(fs::is_fifo(place.path)) << "the pipe did not stay where it was";
    ExpectEndsOnSignal();
    Clean();
  }
}

// A link in a user folder is never followed: nothing outside is written,
// read into the installation or deleted.
TEST_F(ConfinementTest, ALinkInAUserFolderLeadsNowhere) {
  std::vector<OddPlace> places = AnswersAndRequests();
  places.push_back({"an unknown file of Ann's", install.UserFile("Ann", "notes.doc"), [] {}});
  places.push_back({"Ann's USERS.TXT", install.UserFile("Ann", "USERS.TXT"),
                    [&] { install.Put("Ann", "ALIVE.TXT"); }});
  for (const OddPlace& place : places) {
    SCOPED_TRACE(place.what);
    fs::create_symlink(outside + "secret.txt", place.path);
    const auto before = Snapshot(outside);
    ASSERT_TRUE(install.StartRunning());
    place.act();
    ExpectOthersAnswered();
    EXPECT_EQ(Snapshot(outside), before) << "something outside was changed";
    EXPECT_TRUE(fs::is_symlink(place.path)) << "the link did not stay where it was";
    for (const std::string& folder : {install.data, install.backup})
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) {
          EXPECT_NE(ReadFile(entry.path()), "secret") << "read in: " << entry.path();
        }
    ExpectEndsOnSignal();
    Clean();
  }
}

// A user folder replaced, while the server runs, by a link or a pipe is not
// scanned from the next scan on, however often it was scanned before.
TEST_F(ConfinementTest, AUserFolderReplacedByALinkIsNoLongerScanned) {
  const std::string folder = install.users + "Ann";
  const std::string gone = install.users + "Ann.old";
  struct Case {
    const char* what;
    std::function<void()> replace;
  } cases[] = {
      {"a link to a folder outside",
       [&] { fs::create_directory_symlink(outside + "dir", folder); }},
      {"a link to nowhere", [&] { fs::create_directory_symlink(outside + "none", folder); }},
      {"a pipe", [&] { MakePipe(folder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(install.StartRunning());
    ASSERT_TRUE(install.Ping("Ann"));
    const auto before = Snapshot(outside);
    fs::rename(folder, gone);
    c.replace();
    ExpectOthersAnswered();
    ExpectOthersAnswered();
    EXPECT_EQ(Snapshot(outside), before) << "something outside was changed";
    EXPECT_FALSE(Exists(install.backup + "NOTES.DOC.Ann"));
    ExpectEndsOnSignal();
    fs::remove(folder);
    fs::rename(gone, folder);
  }
}

// How much the program folder's logs hold, and how many boxes were shown.
std::uintmax_t LogBytes(const ServerInstallation& install) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(install.program))
    if (entry.path().extension() == ".log" && entry.path().filename() != "dialogs.log")
      bytes += entry.file_size();
  return bytes;
}
std::size_t Boxes(const ServerInstallation& install) {
  return Lines(ReadFile(install.ProgramFile("dialogs.log"))).size();
}

// A request that keeps failing for a while is tried again once a pause: the
// other users are answered meanwhile as quickly as ever, the logs and boxes
// grow by a line or two a try, and it goes through once its cause is gone.
TEST_F(ConfinementTest, ARequestThatKeepsFailingIsTriedAgainCalmly) {
  constexpr int kPauseSeconds = 3;
  constexpr auto kFailingFor = std::chrono::seconds(5);
  ScopedRetryPause pause(kPauseSeconds);
  platform::LockedFile client;  // a change request that another program holds
  struct Case {
    const char* what;
    std::function<void()> fail;  // makes the request fail and sends it
    std::function<void()> mend;
    std::function<bool()> wentThrough;
  } cases[] = {
      {"a save while the backup folder is missing",
       [&] {
         WriteFile(install.data + "D202612.Ann", "master");
         fs::remove_all(install.backup);
         Send("Ann", "D202612.DAT", "new version");
       },
       [&] { fs::create_directory(install.backup); },
       [&] {
         return ReadFile(install.data + "D202612.Ann") == "new version" &&
                ReadFile(install.UserFile("Ann", "SERVER.FIN")) == "DONE\r\n";
       }},
      {"a change request that cannot be read",
       [&] {
         const std::string request = install.UserFile("Ann", "_CHANGE_REQUEST.TXT");
         const std::string old = RecordLine("Meeting with:      Ann, Bob", "Lunch");
         WriteFile(request, ";\r\nOLD " + old + "\r\nNEW " + old + "\r\n");
         platform::IoError error;
         ASSERT_TRUE(client.Open(request, platform::OpenMode::Append, error));
         install.Put("Ann", "_CHANGE_REQUEST.TXT.OK", "");
       },
       [&] { client.Close(); }, [&] { return Exists(install.UserFile("Bob", "_4CLIENT.CHANGE")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(install.StartRunning());
    ASSERT_TRUE(install.WaitForFullScan("Bob"));
    const std::uintmax_t logBefore = LogBytes(install);
    const std::size_t boxesBefore = Boxes(install);
    c.fail();
    const auto until = std::chrono::steady_clock::now() + kFailingFor;
    int pings = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    while (std::chrono::steady_clock::now() < until) {
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(install.Ping("Bob")) << "Bob is not answered";
      slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
      ++pings;
    }
    // A scan that waited on the request would let Bob in a few times only.
    EXPECT_GE(pings, 10) << "slowest ping "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()
                         << " ms";
    EXPECT_LE(Boxes(install) - boxesBefore, 2u) << ReadFile(install.ProgramFile("dialogs.log"));
    EXPECT_LE(LogBytes(install) - logBefore, 4096u)
        << ReadFile(install.ProgramFile("OrvantaServer.log"));
    EXPECT_FALSE(c.wentThrough());
    c.mend();
    EXPECT_TRUE(WaitUntil(c.wentThrough)) << "it did not go through once its cause was gone";
    ExpectEndsOnSignal();
  }
}

// A ping whose answer cannot be written is kept, not deleted unanswered, and
// answered once the answer can be written.
TEST_F(ConfinementTest, APingWhoseAnswerCannotBeWrittenIsKept) {
  ScopedRetryPause pause(1);
  const std::string answer = install.UserFile("Ann", "CHAT.TXT.OK");
  fs::create_directory(answer);
  ASSERT_TRUE(install.StartRunning());
  install.Put("Ann", "CHAT.TXT", "ping");
  ExpectOthersAnswered();
  EXPECT_TRUE(Exists(install.UserFile("Ann", "CHAT.TXT"))) << "deleted unanswered";
  fs::remove(answer);
  EXPECT_TRUE(WaitUntil([&] {
    return !Exists(install.UserFile("Ann", "CHAT.TXT")) &&
           ReadFile(answer) == "Yes, the server is here!\r\n";
  }));
  ExpectEndsOnSignal();
}

// Without a users folder set, the clients' base folder holds the user
// folders: the scan and the answers both use it, and nothing is joined onto
// an empty folder.
TEST_F(ConfinementTest, WithoutAUsersFolderAnswersGoWhereTheScanLooks) {
  WriteFile(install.ProgramFile("netServer.ini"),
            "[server]\r\ndataPath=" + install.data + "\r\nBackupDataPath=" + install.backup +
                "\r\nClientRootDataPath=" + install.users + "\r\n[network]\r\nuserPath=\r\n" +
                "[performance]\r\ninterval=22\r\n");
  ASSERT_TRUE(install.StartRunning());
  Send("Ann", "ADD.TXT", Invitation("Bob") + Invitation("Nobody"));
  EXPECT_TRUE(WaitUntil([&] { return Exists(install.UserFile("Bob", "_4CLIENT.ADD")); }))
      << "the invitation did not reach Bob's folder";
  ExpectEndsOnSignal();
}

// The users list reaches every folder as one read-only file: a client's
// account cannot change it in place for everyone else.
TEST_F(ConfinementTest, TheUsersListIsReadOnly) {
  ASSERT_TRUE(install.StartRunning());
  install.Put("Ann", "ALIVE.TXT");
  const std::string annsList = install.UserFile("Ann", "USERS.TXT");
  const std::string bobsList = install.UserFile("Bob", "USERS.TXT");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(bobsList).starts_with("Ann , LOGGED ON"); }));
  EXPECT_TRUE(fs::equivalent(annsList, bobsList));
  EXPECT_EQ(fs::status(annsList).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Another account, as a client's: it may reach the folder, not write the list.
  for (const std::string& folder :
       {install.parent, install.root, install.clients, install.users, install.UserFolder("Ann")})
    fs::permissions(folder, fs::perms(0755));
  const pid_t client = fork();
  if (client == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    if (geteuid() == 0) _exit(77);
    const int fd = open(annsList.c_str(), O_WRONLY | O_APPEND);
    _exit(fd < 0 && errno == EACCES ? 0 : 1);
  }
  int status = 0;
  waitpid(client, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) != 77) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client wrote the list";
  }
  ExpectEndsOnSignal();
}

}  // namespace
