// Sizes and counts a client sets, against the real server: huge and sparse
// files, requests that fan out, second names of outside files, hundreds of
// failing requests, searches that cannot be answered, files that wait for
// their ".OK". Whatever a client sends, the server keeps its memory, its logs
// and its search workers within bounds, answers the other users, and ends on
// SIGTERM.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/files.h"
#include "server/cdiaryserver.h"
#include "server_installation.h"

namespace {

namespace fs = std::filesystem;
using e2e::CountLines;
using e2e::Exists;
using e2e::Joined;
using e2e::kSeparator;
using e2e::Lines;
using e2e::ReadFile;
using e2e::RecordLine;
using e2e::ScopedRetryPause;
using e2e::ServerInstallation;
using e2e::TemporaryFiles;
using e2e::WaitUntil;
using e2e::WriteFile;

// ---- processes, read from /proc -----------------------------------------------

// A file of /proc read with plain reads: "" once the process is gone.
std::string ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string content;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, got);
  close(fd);
  return content;
}

struct SeenProcess {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string commandLine;  // its arguments joined by blanks
};

// The processes, zombies left out, whose command line holds every one of texts.
std::vector<SeenProcess> ProcessesNaming(const std::vector<std::string>& texts) {
  std::vector<SeenProcess> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    const std::string folder = std::string("/proc/") + entry->d_name + "/";
    std::string commandLine = ReadProcFile(folder + "cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    if (!std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
          return commandLine.find(text) != std::string::npos;
        }))
      continue;
    // "pid (name) state parent ...": the name may hold blanks and brackets.
    const std::string stat = ReadProcFile(folder + "stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 4 >= stat.size() || stat[nameEnd + 2] == 'Z')
      continue;
    found.push_back({static_cast<pid_t>(std::atol(entry->d_name)),
                     static_cast<pid_t>(std::atol(stat.c_str() + nameEnd + 4)), commandLine});
  }
  closedir(proc);
  return found;
}

// ---- the fixture --------------------------------------------------------------

// An address space as on a smaller machine: a server that reads a client's
// file whole, or keeps memory per byte of it, ends with a failed allocation.
constexpr rlim_t kSmallAddressSpace = 1572864000;

// A sparse file: content, then a hole up to size, which costs a client one
// call and almost no disk.
void MakeSparse(const std::string& path, const std::string& content, std::uintmax_t size) {
  WriteFile(path, content);
  fs::resize_file(path, size);
}

// The file under a hidden name first, so that the server sees it only whole
// and with its mode.
void PutWhole(const std::string& path, const std::function<void(const std::string&)>& make,
              fs::perms mode = fs::perms(0644)) {
  const fs::path target(path);
  const std::string hidden = (target.parent_path() / ("." + target.filename().string())).string();
  make(hidden);
  fs::permissions(hidden, mode);
  fs::rename(hidden, path);
}

class BoundsTest : public ::testing::Test {
 protected:
  // A client sends a request and confirms it.
  void Send(const std::string& user, const std::string& name, const std::string& content) {
    install.Put(user, name, content);
    install.Put(user, name + ".OK", "");
  }
  std::string AnnsFile(const std::string& name) const { return install.UserFile("Ann", name); }
  std::string BobsFile(const std::string& name) const { return install.UserFile("Bob", name); }

  // Started with its address space limited: the limit is the test's own
  // while the server is spawned, and so the server's from its first
  // instruction on.
  bool StartWithSmallAddressSpace() {
    rlimit old{};
    if (getrlimit(RLIMIT_AS, &old) != 0) return false;
    rlimit small = old;
    small.rlim_cur = std::min(old.rlim_max, kSmallAddressSpace);
    if (setrlimit(RLIMIT_AS, &small) != 0) return false;
    const bool started = install.Start();
    setrlimit(RLIMIT_AS, &old);
    if (!started || !install.WaitUntilRunning()) return false;
    const std::string limits = ReadProcFile("/proc/" + std::to_string(install.pid()) + "/limits");
    EXPECT_NE(limits.find(std::to_string(small.rlim_cur)), std::string::npos)
        << "the server's address space is not limited:\n"
        << limits;
    return true;
  }

  // The server's log from offset on.
  std::string LogFile() const { return install.ProgramFile("OrvantaServer.log"); }
  std::size_t LogSize() const { return ReadFile(LogFile()).size(); }
  std::vector<std::string> LogLinesSince(std::size_t offset) const {
    const std::string log = ReadFile(LogFile());
    return Lines(offset < log.size() ? log.substr(offset) : "");
  }
  // The log lines since offset that hold every one of texts.
  std::size_t LogLinesWith(std::size_t offset, const std::vector<std::string>& texts) const {
    const std::vector<std::string> lines = LogLinesSince(offset);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return line.find(text) != std::string::npos;
      });
    });
  }
  std::string LogSince(std::size_t offset) const {
    std::string text;
    for (const std::string& line : LogLinesSince(offset)) text += "\n  " + line;
    return text;
  }
  std::size_t Boxes() const { return Lines(ReadFile(install.ProgramFile("dialogs.log"))).size(); }

  // Cy, who did nothing odd, is still answered, after whatever was put
  // before has been looked at.
  void ExpectOthersAnswered() {
    EXPECT_TRUE(install.WaitForFullScan("Cy")) << "Cy is not answered";
  }
  // SIGTERM still ends the server, as a halt.
  void ExpectEndsOnSignal() {
    EXPECT_TRUE(install.Stop()) << "SIGTERM did not end the server";
    EXPECT_EQ(install.exitCode(), 0);
  }
  // Empties the user folders and takes the saves away, between cases.
  void Clean() {
    for (const char* user : {"Ann", "Bob", "Cy", "Dee", "Eve"})
      for (const auto& entry : fs::directory_iterator(install.UserFolder(user)))
        fs::remove_all(entry.path());
    for (const std::string& folder : {install.data, install.backup})
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("D2026")) fs::remove(entry.path());
  }

  ServerInstallation install{{"Ann", "Bob", "Cy", "Dee", "Eve"}};
};

std::string Invitation(const std::string& invitee, const std::string& details) {
  return invitee + kSeparator + RecordLine("Meeting with:      Ann, " + invitee, details) + "\r\n";
}

// ---- huge and sparse files ----------------------------------------------------

// A file far over its limit is kept with its ".OK", tried again later and
// never answered as done; the server keeps running in a small address space,
// at once and after a restart with the file still there, and answers Cy.
TEST_F(BoundsTest, AHugeOrSparseFileIsKeptAndEndsNothing) {
  constexpr std::uintmax_t kSparse = std::uintmax_t{3} << 30;
  constexpr std::uintmax_t kOverRequestLimit = 2 * kLargestRequestFile;
  const std::string meeting = RecordLine("Meeting with:      Ann, Bob", "Lunch");
  const std::string master = install.data + "D202612.Ann";
  struct Case {
    const char* what;
    const char* name;  // Ann's file, confirmed with its ".OK"
    std::function<void()> before;
    std::string start;  // the file's first bytes, then a hole
    std::uintmax_t size;
    // What a request answered as done would have left.
    std::function<std::string()> answered;
    // Every start clears a client's search request away, as an old one.
    bool clearedAtStart = false;
  } cases[] = {
      {"a 3 GB data file as a second save", "D202612.DAT",
       [&] {
         Send("Ann", "D202612.DAT", "small\r\n");
         ASSERT_TRUE(WaitUntil([&] { return ReadFile(AnnsFile("SERVER.FIN")) == "DONE\r\n"; }))
             << "the first save was not answered";
         fs::remove(AnnsFile("SERVER.FIN"));  // read by the client
       },
       "large\r\n", kSparse,
       [&] {
         return ReadFile(AnnsFile("SERVER.FIN")).find("DONE") != std::string::npos ? "a DONE"
                : ReadFile(master) != "small\r\n" ? "another master"
                                                  : "";
       }},
      {"a 3 GB MESSAGE.TXT", "MESSAGE.TXT", [] {}, "Bob\r\nSubject\r\nHello\r\n", kSparse,
       [&] { return Exists(BobsFile("_4CLIENT.MESSAGE")) ? "a message to Bob" : ""; }},
      {"a 3 GB ADD.TXT", "ADD.TXT", [] {}, "Bob" + kSeparator + meeting + "\r\n", kSparse,
       [&] { return Exists(BobsFile("_4CLIENT.ADD")) ? "an invitation to Bob" : ""; }},
      {"a 3 GB _CHANGE_REQUEST.TXT", "_CHANGE_REQUEST.TXT", [] {},
       ";\r\nOLD " + meeting + "\r\nNEW " + meeting + "\r\n", kSparse,
       [&] { return Exists(BobsFile("_4CLIENT.CHANGE")) ? "a change to Bob" : ""; }},
      {"a 3 GB REQUEST.TXT", "REQUEST.TXT", [] {}, "[search]\r\ndetail=lunch\r\n", kSparse,
       [&] {
         return Exists(AnnsFile("REQUEST.TXT_IN_PROGRESS")) || !install.Calls("Gatherer").empty()
                    ? "a search started"
                    : "";
       },
       true},
      {"a MESSAGE.TXT of 2 MB, over the limit of a request", "MESSAGE.TXT", [] {},
       "Bob\r\nSubject\r\n" + std::string(kOverRequestLimit, 'x') + "\r\n", 0,
       [&] { return Exists(BobsFile("_4CLIENT.MESSAGE")) ? "a message to Bob" : ""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = AnnsFile(c.name);
    const std::uintmax_t size = std::max<std::uintmax_t>(c.size, c.start.size());
    const std::size_t logStart = LogSize();
    auto tries = [&] { return LogLinesWith(logStart, {file + " ", "File too large"}); };
    auto expectKept = [&] {
      EXPECT_TRUE(install.Alive()) << "the server ended" << LogSince(logStart);
      EXPECT_TRUE(Exists(file) && fs::file_size(file) == size) << "the file was not kept";
      EXPECT_TRUE(Exists(file + ".OK")) << "its .OK was not kept";
      EXPECT_EQ(c.answered(), "") << "it was answered as done";
    };

    ASSERT_TRUE(StartWithSmallAddressSpace()) << "the server did not start";
    c.before();
    MakeSparse(file, c.start, size);
    install.Put("Ann", std::string(c.name) + ".OK", "");
    EXPECT_TRUE(WaitUntil([&] { return tries() >= 1 || !install.Alive(); }) && tries() >= 1)
        << "no try of it was logged:" << LogSince(logStart);
    ExpectOthersAnswered();
    expectKept();
    ExpectEndsOnSignal();

    ASSERT_TRUE(StartWithSmallAddressSpace()) << "the server did not start again";
    if (!c.clearedAtStart) {
      EXPECT_TRUE(WaitUntil([&] { return tries() >= 2 || !install.Alive(); }) && tries() >= 2)
          << "no try of it was logged after the restart:" << LogSince(logStart);
    }
    ExpectOthersAnswered();
    if (c.clearedAtStart) {
      EXPECT_TRUE(install.Alive()) << "the server ended" << LogSince(logStart);
      EXPECT_EQ(c.answered(), "") << "it was answered as done";
    } else {
      expectKept();
    }
    ExpectEndsOnSignal();
    Clean();
  }
}

// ---- requests as large as a client may send -----------------------------------

// A change request just under the limit whose every group names Bob ten
// times, and as many invitations as fit: Cy is answered while they are
// handled, and Bob gets each answer once. SIGTERM while one is handled ends
// the server without a half-written answer or a temporary file left.
TEST_F(BoundsTest, ALargeRequestFansOutOnceAndStopsNobody) {
  std::string tenBobs = "Meeting with:      Bob";
  for (int i = 1; i < 10; ++i) tenBobs += ", Bob";
  auto numbered = [](const char* text, std::size_t k) {
    return text + std::to_string(k) + kSeparator;
  };
  struct Case {
    const char* what;
    const char* name;                               // Ann's request
    const char* answerFile;                         // Bob's
    std::function<std::string(std::size_t)> piece;  // the request's k-th group or line
    std::size_t linesPerPiece;
    // Whether Bob's lines from the k-th piece's on are its answer.
    std::function<bool(std::size_t, const std::string*)> answers;
  } cases[] = {
      {"a change request naming Bob ten times in every group", "_CHANGE_REQUEST.TXT",
       "_4CLIENT.CHANGE",
       [&](std::size_t k) {
         return ";\r\nOLD " + RecordLine(tenBobs, "Lunch " + std::to_string(k)) + "\r\nNEW " +
                RecordLine(tenBobs, "Dinner " + std::to_string(k)) + "\r\n";
       },
       3,
       [&](std::size_t k, const std::string* lines) {
         return lines[0] == "; CHANGE REQUEST BY Ann" && lines[1].starts_with("OLD ") &&
                lines[1].find(numbered("Lunch ", k)) != std::string::npos &&
                lines[2].starts_with("NEW ") &&
                lines[2].find(numbered("Dinner ", k)) != std::string::npos;
       }},
      {"an invitation of Bob a line", "ADD.TXT", "_4CLIENT.ADD",
       [&](std::size_t k) { return Invitation("Bob", "Lunch " + std::to_string(k)); }, 1,
       [&](std::size_t k, const std::string* lines) {
         return lines[0] ==
                "000" + RecordLine("Meeting with:      Ann, Bob", "Lunch " + std::to_string(k));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string request;
    std::size_t pieces = 0;
    for (std::string next = c.piece(0); request.size() + next.size() < kLargestRequestFile;
         next = c.piece(++pieces))
      request += next;
    const std::size_t expected = pieces * c.linesPerPiece;
    const std::string answer = BobsFile(c.answerFile);
    const std::string sent = AnnsFile(c.name);
    // What is wrong with Bob's answers: "" when they are all there once.
    auto wrongAnswers = [&]() -> std::string {
      const std::string content = ReadFile(answer);
      const std::vector<std::string> lines = Lines(content);
      if (!content.empty() && !content.ends_with("\r\n")) return "a line cut short";
      if (lines.size() != expected)
        return std::to_string(lines.size()) + " lines, not " + std::to_string(expected);
      for (std::size_t k = 0; k < pieces; ++k)
        if (!c.answers(k, &lines[k * c.linesPerPiece]))
          return "answer " + std::to_string(k) + " is wrong: " + lines[k * c.linesPerPiece];
      return "";
    };

    ASSERT_TRUE(install.StartRunning());
    ASSERT_TRUE(install.WaitForFullScan("Cy"));
    Send("Ann", c.name, request);
    bool pinged = true;
    int pings = 0;
    EXPECT_TRUE(WaitUntil([&] {
      pinged = install.Ping("Cy");
      ++pings;
      return !pinged || CountLines(answer) >= expected;
    })) << "Bob's answers did not come: "
        << wrongAnswers();
    EXPECT_TRUE(pinged) << "Cy was not answered at ping " << pings;
    ExpectOthersAnswered();
    EXPECT_EQ(wrongAnswers(), "");
    EXPECT_FALSE(Exists(sent) || Exists(sent + ".OK")) << "the request was not taken up";
    ExpectEndsOnSignal();

    fs::remove(answer);
    ASSERT_TRUE(install.StartRunning());
    Send("Ann", c.name, request);
    ASSERT_TRUE(WaitUntil([&] { return !Exists(sent + ".OK"); })) << "the request was not taken up";
    ExpectEndsOnSignal();
    // Passed on whole, or given back whole for the next start.
    if (Exists(sent)) {
      EXPECT_TRUE(Exists(sent + ".OK") && ReadFile(sent) == request) << "not given back whole";
      EXPECT_FALSE(Exists(answer)) << "given back, and answered";
    } else {
      EXPECT_EQ(wrongAnswers(), "");
    }
    const std::vector<std::string> left =
        TemporaryFiles({install.UserFolder("Ann"), install.UserFolder("Bob"), install.data}, 0);
    EXPECT_TRUE(left.empty()) << "temporary files left:" << Joined(left);
    Clean();
  }
}

// ---- answers that do not fit ------------------------------------------------------

// An answer that does not fit (a disk full for Bob's answers; Bob's answers
// file at its limit, never collected; Ann's pings' answers at theirs) is not
// written in part: the request waits with its .OK, and is answered whole once
// there is room, without a second copy to those answered before.
TEST_F(BoundsTest, AnAnswerThatDoesNotFitWaitsWholeForRoom) {
  constexpr rlim_t kDiskFull = 1 << 20;  // the size the server's files may reach
  ScopedRetryPause pause(1);
  const std::string earlier(kDiskFull - 4000, 'e');  // about 4 KB free after it
  const std::string text(8000, 't');                 // an 8 KB message
  const std::string message = "Subject\r\nAnn\r\n" + text + "\r\n";
  struct Case {
    const char* what;
    std::string request;  // Ann's, or "" for a ping
    std::string full;     // the file that has no room
    std::function<void()> fill;
    std::function<bool()> startServer;
    std::function<void()> makeRoom;
    std::string answered;  // the full file's content once answered
  } cases[] = {
      {"a disk full for Bob's answers", "MESSAGE.TXT", BobsFile("_4CLIENT.MESSAGE"),
       [&] { WriteFile(BobsFile("_4CLIENT.MESSAGE"), earlier); },
       [&] {
         // The limit is the test's own while the server is started, and so
         // the server's; the server itself must make it fail the write (it
         // ignores SIGXFSZ), not end.
         rlimit old{};
         getrlimit(RLIMIT_FSIZE, &old);
         rlimit limited = old;
         limited.rlim_cur = kDiskFull;
         setrlimit(RLIMIT_FSIZE, &limited);
         const bool started = install.StartRunning();
         setrlimit(RLIMIT_FSIZE, &old);
         return started;
       },
       [&] { ASSERT_TRUE(testing_support::FullDisk::Lift(install.pid())); }, earlier + message},
      {"Bob's answers at their limit, not collected", "MESSAGE.TXT", BobsFile("_4CLIENT.MESSAGE"),
       [&] { MakeSparse(BobsFile("_4CLIENT.MESSAGE"), "", platform::kLargestClientFile); },
       [&] { return install.StartRunning(); }, [&] { fs::remove(BobsFile("_4CLIENT.MESSAGE")); },
       message},
      {"Ann's ping answers at their limit, not collected", "", AnnsFile("CHAT.TXT.OK"),
       [&] { MakeSparse(AnnsFile("CHAT.TXT.OK"), "", platform::kLargestClientFile); },
       [&] { return install.StartRunning(); }, [&] { fs::remove(AnnsFile("CHAT.TXT.OK")); },
       "Yes, the server is here!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fill();
    const std::uintmax_t fullSize = fs::file_size(c.full);
    ASSERT_TRUE(c.startServer()) << "the server did not start";
    ASSERT_TRUE(install.WaitForFullScan("Cy"));
    const std::size_t logStart = LogSize();
    const std::string sent = c.request.empty() ? AnnsFile("CHAT.TXT") : AnnsFile(c.request);
    if (c.request.empty())
      install.Put("Ann", "CHAT.TXT", "ping");
    else
      Send("Ann", c.request, "Bob, Cy\r\nSubject\r\n" + text + "\r\n");
    // Two tries, a pause apart.
    auto tries = [&] { return LogLinesWith(logStart, {sent, "tried again in"}); };
    EXPECT_TRUE(WaitUntil([&] { return tries() >= 2 || !install.Alive(); }) && tries() >= 2)
        << "not tried twice:" << LogSince(logStart);
    EXPECT_TRUE(install.Alive()) << "the server ended:" << LogSince(logStart);
    EXPECT_EQ(fs::file_size(c.full), fullSize) << "written in part";
    EXPECT_TRUE(Exists(sent)) << "the request was not kept";
    if (!c.request.empty()) {
      EXPECT_TRUE(Exists(sent + ".OK")) << "its .OK was not kept";
      EXPECT_EQ(ReadFile(install.UserFile("Cy", "_4CLIENT.MESSAGE")), message)
          << "Cy was not answered once";
    }

    c.makeRoom();
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(c.full) == c.answered; }))
        << "not answered whole once there was room; it ends in: "
        << ReadFile(c.full).substr(std::min<std::size_t>(ReadFile(c.full).size(), earlier.size()));
    // (A ping's .OK is its answer.)
    EXPECT_TRUE(WaitUntil([&] {
      return !Exists(sent) && (c.request.empty() || !Exists(sent + ".OK"));
    })) << "the request was not finished";
    if (!c.request.empty()) {
      EXPECT_EQ(ReadFile(install.UserFile("Cy", "_4CLIENT.MESSAGE")), message)
          << "Cy was answered twice";
    }
    ExpectEndsOnSignal();
    Clean();
  }
}

// ---- second names of outside files --------------------------------------------

// A name in Ann's folder that is a second name (a hard link) of a file
// outside the installation: the server neither writes the outside file nor
// reads it into the data or backup folder, tells of it at most once a pause,
// and answers the others.
TEST_F(BoundsTest, ASecondNameOfAnOutsideFileIsLeftAlone) {
  const std::string outside = install.parent + "outside/";
  fs::create_directories(outside);
  const std::string victim = outside + "victim.txt";
  const std::string secret = "someone else's\r\n";
  struct Case {
    const char* what;
    std::string path;  // the second name
    std::function<void()> act;
    std::vector<std::string> waiting;  // requests that cannot be answered, kept
  } cases[] = {
      {"Ann's CHAT.TXT.OK",
       AnnsFile("CHAT.TXT.OK"),
       [&] { install.Put("Ann", "CHAT.TXT"); },
       {AnnsFile("CHAT.TXT")}},
      {"Ann's SERVER.FIN",
       AnnsFile("SERVER.FIN"),
       [&] { Send("Ann", "D202602.DAT", "data"); },
       {AnnsFile("D202602.DAT"), AnnsFile("D202602.DAT.OK")}},
      {"Bob's _4CLIENT.MESSAGE",
       BobsFile("_4CLIENT.MESSAGE"),
       [&] { Send("Ann", "MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n"); },
       {}},
      {"Bob's _4CLIENT.ADD",
       BobsFile("_4CLIENT.ADD"),
       [&] { Send("Ann", "ADD.TXT", Invitation("Bob", "Lunch")); },
       {}},
      {"Ann's D202612.DAT, confirmed",
       AnnsFile("D202612.DAT"),
       [&] { install.Put("Ann", "D202612.DAT.OK", ""); },
       {}},
      {"Ann's unknown FOO.TXT", AnnsFile("FOO.TXT"), [] {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(victim, secret);
    fs::create_hard_link(victim, c.path);
    const std::size_t logStart = LogSize();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(install.StartRunning());
    c.act();
    ExpectOthersAnswered();
    ExpectOthersAnswered();
    EXPECT_EQ(ReadFile(victim), secret) << "the outside file was written";
    EXPECT_EQ(fs::hard_link_count(victim), 2u) << "the second name did not stay";
    for (const std::string& request : c.waiting)
      EXPECT_TRUE(Exists(request)) << "not kept: " << request;
    for (const std::string& folder : {install.data, install.backup})
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) {
          EXPECT_NE(ReadFile(entry.path()), secret) << "read in: " << entry.path();
        }
    // Told of, but no more often than once a pause (a minute).
    const std::size_t told = LogLinesWith(logStart, {c.path});
    const auto pauses =
        std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started)
            .count();
    EXPECT_GE(told, 1u) << "nothing tells of it:" << LogSince(logStart);
    EXPECT_LE(told, 1u + pauses) << LogSince(logStart);
    ExpectEndsOnSignal();
    Clean();
  }
}

// ---- many failing requests ----------------------------------------------------

// Hundreds of requests of Ann's that fail at every try (saves and unknown
// files too large to be read) share one budget: each is told once, and then
// their repeats grow the log by about its lines a pause, with a line a pause
// that counts the rest and names Ann; the boxes stay within theirs.
TEST_F(BoundsTest, ManyFailingRequestsShareOneBudget) {
  constexpr int kPauseSeconds = 3;
  constexpr int kEach = 300;
  ScopedRetryPause pause(kPauseSeconds);
  ASSERT_TRUE(install.StartRunning());
  ASSERT_TRUE(install.WaitForFullScan("Cy"));
  const std::size_t logStart = LogSize();
  const std::size_t boxesBefore = Boxes();
  auto overTheLimit = [](const std::string& path) {
    MakeSparse(path, "", platform::kLargestClientFile + 1);
  };
  for (int n = 1; n <= kEach; ++n) {
    const std::string number = std::to_string(n);
    PutWhole(AnnsFile("D" + number + ".DAT"), overTheLimit);
    install.Put("Ann", "D" + number + ".DAT.OK", "");
    PutWhole(AnnsFile("X" + number + ".TXT"), overTheLimit);
  }

  // The file of Ann's that a line tells of: the first path in it.
  const std::string annsFolder = AnnsFile("");
  auto fileOf = [&](const std::string& line) {
    const std::size_t at = line.find(annsFolder);
    return at == std::string::npos ? "" : line.substr(at, line.find(' ', at) - at);
  };
  auto filesTold = [&] {
    std::set<std::string> files;
    for (const std::string& line : LogLinesSince(logStart))
      if (const std::string file = fileOf(line); !file.empty()) files.insert(file);
    return files.size();
  };
  // Each pause ends with one line that counts the failures not told, and
  // opens the next.
  const std::string untold =
      "more failures in the user folders in the last " + std::to_string(kPauseSeconds) + " s";
  auto isSummary = [&](const std::string& line) { return line.find(untold) != std::string::npos; };
  EXPECT_TRUE(WaitUntil([&] { return LogLinesWith(logStart, {untold}) >= 2; }))
      << "no two pauses were told of:" << LogSince(logStart);
  // The boxes first: every one of them came in a pause that the log read
  // after them shows begun. The first pause tells every failure it meets,
  // as each is a file's first: it has no summary.
  const std::size_t boxes = Boxes() - boxesBefore;
  std::vector<std::string> lines = LogLinesSince(logStart);
  const std::size_t pausesBegun = 2 + std::count_if(lines.begin(), lines.end(), isSummary);
  EXPECT_GE(boxes, 1u) << "no box told of a failed save";
  EXPECT_LE(boxes, FailureBudget::kBoxes * pausesBegun)
      << pausesBegun << " pauses begun:\n"
      << ReadFile(install.ProgramFile("dialogs.log"));

  // The lines of the first two pauses, each closed by its summary: beside
  // the first failure of each file, a pause holds its lines and its summary.
  std::size_t summaries = 0;
  const auto end = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return isSummary(line) && ++summaries == 2;
  });
  lines.erase(end == lines.end() ? end : end + 1, lines.end());
  std::set<std::string> told;
  std::size_t others = 0;
  std::string pauseLines;
  for (const std::string& line : lines) {
    pauseLines += "\n  " + line;
    EXPECT_LE(line.size(), 512u) << "a line of over 512 bytes: " << line;
    const std::string file = fileOf(line);
    if (file.empty() || !told.insert(file).second) ++others;
    if (!isSummary(line)) continue;
    EXPECT_NE(line.find(" - users: Ann ("), std::string::npos) << line;
    EXPECT_LE(others, std::size_t{FailureBudget::kLines} + 1) << pauseLines;
    others = 0;
    pauseLines.clear();
  }
  EXPECT_TRUE(WaitUntil([&] { return filesTold() == 2 * kEach; }))
      << filesTold() << " of " << 2 * kEach << " failing files told of";

  ExpectOthersAnswered();
  EXPECT_TRUE(Exists(AnnsFile("D1.DAT.OK")) && Exists(AnnsFile("X1.TXT")))
      << "a failing request was not kept";
  ExpectEndsOnSignal();
}

// ---- searches that cannot be answered -----------------------------------------

// Searches whose results cannot be written keep their workers waiting: one
// worker runs for a user at a time, a few in all, and the other searches
// wait in the folders; the server's end ends the workers it started.
TEST_F(BoundsTest, SearchesThatCannotBeAnsweredWaitTheirTurn) {
  install.UseRealProgram("Indexer");
  install.UseRealProgram("Gatherer");
  const std::vector<std::string> users = {"Ann", "Bob", "Cy", "Dee", "Eve"};
  ASSERT_TRUE(install.StartRunning());
  Send("Ann", "D200310.DAT", RecordLine("Meeting with:      Ann, Bob", "Lunch") + "\r\n");
  ASSERT_TRUE(WaitUntil([&] {
    return ReadFile(install.data + "datafiles.lis").find("D200310.Ann") != std::string::npos;
  })) << "the save was not indexed";

  const std::string worker = install.ProgramFile("Gatherer");
  auto workersOf = [&](const std::string& user) {
    std::vector<SeenProcess> found = ProcessesNaming({worker, install.UserFolder(user)});
    std::erase_if(found, [&](const SeenProcess& p) { return p.parent != install.pid(); });
    return found.size();
  };
  std::size_t mostInAll = 0, mostForOne = 0;
  auto look = [&] {
    std::size_t all = 0;
    for (const std::string& user : users) {
      const std::size_t running = workersOf(user);
      mostForOne = std::max(mostForOne, running);
      all += running;
    }
    mostInAll = std::max(mostInAll, all);
    return all;
  };
  // A few scans, with a look at the workers between them.
  auto lookAWhile = [&] {
    for (int i = 0; i < 4; ++i) {
      look();
      ASSERT_TRUE(install.WaitForFullScan("Cy"));
    }
  };
  // The results cannot be written where a folder holds their name.
  const std::string criteria =
      "[search]\r\ndetail=lunch\r\nreference=\r\nusers=Ann\r\n"
      "dateStart=20031001\r\ndateEnd=20031031\r\n";
  auto search = [&](const std::string& user, int first, int last) {
    fs::create_directories(install.UserFile(user, "RESULTS.TXT/kept"));
    for (int n = first; n <= last; ++n) Send(user, "FIND." + std::to_string(n), criteria);
  };

  const std::size_t logStart = LogSize();
  search("Ann", 100, 119);
  EXPECT_TRUE(WaitUntil([&] { return look() >= 1; })) << "no search worker started";
  lookAWhile();
  EXPECT_EQ(mostForOne, 1u) << "Ann's searches ran side by side";
  for (int n = 101; n <= 119; ++n) {
    const std::string waiting = AnnsFile("FIND." + std::to_string(n));
    EXPECT_TRUE(Exists(waiting) && Exists(waiting + ".OK")) << "not waiting: " << waiting;
  }
  EXPECT_EQ(LogLinesWith(logStart, {"FIND.101"}), 0u)
      << "a search waiting its turn was told of as failing:" << LogSince(logStart);

  for (const char* user : {"Bob", "Cy", "Dee", "Eve"}) search(user, 100, 101);
  EXPECT_TRUE(WaitUntil([&] { return look() >= SearchWorkers::kMostAtOnce; }))
      << "the searches of others did not start";
  lookAWhile();
  EXPECT_EQ(mostForOne, 1u) << "a user's searches ran side by side";
  EXPECT_EQ(mostInAll, SearchWorkers::kMostAtOnce) << "more searches ran at once than allowed";

  ExpectEndsOnSignal();
  std::string left;
  for (const SeenProcess& process : ProcessesNaming({worker}))
    left += "\n  " + std::to_string(process.pid) + ": " + process.commandLine;
  EXPECT_EQ(left, "") << "search workers outlived the server";
}

// ---- files that wait for their ".OK" ------------------------------------------

// Files that wait for their ".OK" (a client that crashed while writing them)
// do not keep a request behind them waiting.
TEST_F(BoundsTest, AMessageBehindWaitingFilesIsDelivered) {
  ASSERT_TRUE(install.StartRunning());
  for (int month = 1; month <= 8; ++month)
    install.Put("Ann", "D20260" + std::to_string(month) + ".DAT", "half written");
  Send("Ann", "MESSAGE.TXT", "Bob\r\nSubject\r\nHello\r\n");
  const std::string message = BobsFile("_4CLIENT.MESSAGE");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(message) == "Subject\r\nAnn\r\nHello\r\n"; }))
      << "Bob has: " << ReadFile(message);
  ExpectOthersAnswered();
  EXPECT_TRUE(Exists(AnnsFile("D202608.DAT"))) << "a waiting file was not kept";
  ExpectEndsOnSignal();
}

// ---- what the server writes is its own ----------------------------------------

// A client that rewrites the users list in place (every folder holds a name
// of the one list) changes it for the others only until the next scans.
TEST_F(BoundsTest, AUsersListRewrittenByAClientIsPublishedAnew) {
  ASSERT_TRUE(install.StartRunning());
  install.Put("Ann", "ALIVE.TXT");
  const std::string annsList = AnnsFile("USERS.TXT");
  const std::vector<std::string> lists = {annsList, BobsFile("USERS.TXT"),
                                          install.UserFile("Cy", "USERS.TXT"),
                                          install.data + "CUSERS.TXT"};
  auto published = [&] {
    return std::all_of(lists.begin(), lists.end(), [](const std::string& list) {
      return ReadFile(list).starts_with("Ann , LOGGED ON");
    });
  };
  ASSERT_TRUE(WaitUntil(published)) << "the list was not published: " << ReadFile(annsList);
  ASSERT_TRUE(fs::equivalent(annsList, lists[1])) << "no second name of the one list";
  fs::permissions(annsList, fs::perms::owner_write, fs::perm_options::add);
  WriteFile(annsList, "Bob , FIRED\r\n");
  EXPECT_TRUE(WaitUntil(published)) << "the rewrite was not undone: " << ReadFile(lists[1]);
  ExpectEndsOnSignal();
}

// Master copies and backups get the server's own mode, not the client's, and
// a data file of the longest name a folder holds is saved.
TEST_F(BoundsTest, WhatTheServerWritesIsItsOwn) {
  const mode_t mask = umask(0);
  umask(mask);
  const fs::perms own = fs::perms(0666 & ~mask);
  const std::string longName = "D" + std::string(240, 'x');
  struct Case {
    const char* what;
    std::string name;  // Ann's file
    fs::perms mode;
    bool confirmed;     // a data file, with its ".OK"
    std::string saved;  // where the server keeps it
  } cases[] = {
      {"a data file of mode 0777", "D202601.DAT", fs::perms(0777), true,
       install.data + "D202601.Ann"},
      {"an unknown file of mode 0777", "FOO.TXT", fs::perms(0777), false,
       install.backup + "FOO.TXT.Ann"},
      {"a data file of a 245-byte name", longName + ".dat", own, true,
       install.data + longName + ".Ann"},
  };
  ASSERT_TRUE(install.StartRunning());
  ASSERT_TRUE(install.WaitForFullScan("Cy"));  // the start's own boxes have come
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = std::string(c.what) + "\r\n";
    const std::size_t boxesBefore = Boxes();
    PutWhole(
        AnnsFile(c.name), [&](const std::string& path) { WriteFile(path, content); }, c.mode);
    if (c.confirmed) install.Put("Ann", c.name + ".OK", "");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(c.saved) == content; }))
        << "not saved as " << c.saved;
    if (c.confirmed) {
      EXPECT_TRUE(WaitUntil([&] { return ReadFile(AnnsFile("SERVER.FIN")) == "DONE\r\n"; }))
          << "no DONE";
    }
    EXPECT_EQ(fs::status(c.saved).permissions() & fs::perms::all, own);
    EXPECT_EQ(Boxes(), boxesBefore) << ReadFile(install.ProgramFile("dialogs.log"));
    fs::remove(AnnsFile("SERVER.FIN"));
  }
  ExpectEndsOnSignal();
}

}  // namespace
