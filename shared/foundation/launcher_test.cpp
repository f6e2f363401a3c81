/*
 * Tests the launcher against real processes. Shell scripts written into a temporary program folder
 * act as the programs, and a script named xdg-open placed first in PATH takes the part of the
 * desktop's opener. Scripted dialogs and a recording log capture every box and log line. Programs
 * started without waiting run on their own, so tests wait for marker files that those programs
 * write. The last two tests check, with waitid and a second lock holder, how child processes end
 * and that locks are not inherited.
 */
#include "foundation/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Waits, within a generous bound, for a file that a started program writes.
bool AppearsWithin(const std::string& path, std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Polls every 10 ms until the file exists or the bound passes; false tells the test that the
  // program never got that far.
  while (!testing_support::Exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class LauncherTest : public ::testing::Test {
 protected:
  // A program that writes its arguments and working folder to report, then
  // creates report.done.
  std::string MakeReporter(const std::string& name) {
    std::string path = program / name;
    // The report is written before report.done is touched, so once the marker appears the report
    // is complete.
    WriteFile(path,
              "#!/bin/sh\n"
              "out=\"" +
                  (program / "report") +
                  "\"\n"
                  "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > \"$out\"\n"
                  "touch \"$out.done\"\n");
    // The run bit makes the launcher treat the script as a program and spawn it.
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string MakeScript(const std::string& name, const std::string& body, mode_t mode = 0755) {
    std::string path = program / name;
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), mode);
    return path;
  }
  // Puts a stand-in document opener first in PATH.
  void FakeOpener(int exitCode) {
    std::filesystem::create_directory(program / "bin");
    // The opener only exits with the given code: 0 counts as opened, and any other code as no
    // association for the file.
    MakeScript("bin/xdg-open", "exit " + std::to_string(exitCode));
    std::string path = (program / "bin") + ":" + oldPath_;
    // Every later spawn in this process sees the changed PATH, which is why TearDown puts back the
    // saved value.
    setenv("PATH", path.c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  testing_support::InstalledProgram program{"OrvantaServer"};
  RecordingLog log;
  ScopedLogLevel level{3};
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};

 private:
  // Falls back to a common search path when PATH is unset, so that TearDown always has a value to
  // restore.
  std::string oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
};

TEST_F(LauncherTest, ProgramGetsTheParametersAsWrittenInItsOwnFolder) {
  MakeReporter("Gatherer");
  // A name as the other programs spell it, with ".exe" and in another case.
  EXPECT_TRUE(
      LaunchProgram(program / "gatherer.exe", false, "/srv/a b/REQUEST.TXT_IN_PROGRESS, x, y"));
  ASSERT_TRUE(AppearsWithin(program / "report.done"));
  std::string folder = program.path();
  folder.pop_back();
  // The whole parameter text, blank and commas included, arrives as one argument, and pwd shows
  // the program's folder without its trailing separator.
  EXPECT_EQ(ReadFile(program / "report"),
            "1\n/srv/a b/REQUEST.TXT_IN_PROGRESS, x, y\n" + folder + "\n");
  // The log names the file as the caller spelled it, not the file that was found.
  EXPECT_EQ(log.lines, std::vector<std::string>{"Successfully ShellExecute '" +
                                                (program / "gatherer.exe") + "'"});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LauncherTest, NoParametersMeansNoArguments) {
  MakeReporter("Indexer");
  LaunchProgram(program / "Indexer", false, "");
  ASSERT_TRUE(AppearsWithin(program / "report.done"));
  // Empty parameters pass no argument at all, not one empty argument, so $# is 0.
  EXPECT_EQ(ReadFile(program / "report").substr(0, 2), "0\n");
}

TEST_F(LauncherTest, FailuresAreLoggedAndShownWithTheShellTexts) {
  // Each file leads to a different failure: with no run bit, access is denied; a runnable file
  // that is not a script is an invalid program; with an opener that exits with 3, documents have
  // no association.
  MakeScript("NoRunBit", "exit 0", 0644);
  WriteFile(program / "Broken", "this is no program");
  chmod((program / "Broken").c_str(), 0755);
  FakeOpener(3);
  WriteFile(program / "notes.xyz", "a document nothing opens");
  WriteFile(program / "help-server.html", "a web page and no browser");
  const std::string noBrowser = "\r\nNo program to show web pages is installed.";

  struct Case {
    std::string file, message;
  } cases[] = {
      {program / "Missing.exe", "File not found\r\n" + (program / "Missing.exe")},
      {program / "no-folder/Outfitter", "Path not found\r\n" + (program / "no-folder/Outfitter")},
      {program / "NoRunBit", "Access denied"},
      {program / "Broken", "Invalid EXE file or error in EXE image"},
      {program / "notes.xyz", "No association for file extension\r\n" + (program / "notes.xyz")},
      {program / "help-server.html",
       "No association for file extension\r\n" + (program / "help-server.html") + noBrowser},
      {"https://quillmoor.example/orvanta/",
       "No association for file extension\r\nhttps://quillmoor.example/orvanta/" + noBrowser},
  };
  // Missing.exe lies in an existing folder and so is not found as a file, while
  // no-folder/Outfitter lies in a missing folder and so reports the path as not found.
  for (const auto& c : cases) {
    dialogs.messages.clear();
    log.lines.clear();
    EXPECT_FALSE(LaunchProgram(c.file, false, "")) << c.file;
    ASSERT_EQ(dialogs.messages.size(), 1u) << c.file;
    EXPECT_EQ(dialogs.messages[0].text, c.message);
    EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::OK);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Failed to ShellExecute '" + c.file + "'"});

    // A caller that tries again later gets the text and tells of it itself.
    std::string failure;
    // StartProgram gets the same text but adds neither a box nor a log line, so both counts stay
    // at one.
    EXPECT_FALSE(StartProgram(c.file, "", failure)) << c.file;
    EXPECT_EQ(failure, c.message);
    EXPECT_EQ(dialogs.messages.size(), 1u) << c.file;
    EXPECT_EQ(log.lines.size(), 1u) << c.file;
  }
}

TEST_F(LauncherTest, DocumentsAndWebAddressesOpenWithTheDesktopOpener) {
  FakeOpener(0);
  WriteFile(program / "OrvantaServer.log", "x");
  LaunchProgram(program / "OrvantaServer.log", false, "");
  // A web address goes straight to the opener without being looked up as a file.
  LaunchProgram("https://quillmoor.example/orvanta/support", false, "");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(
      log.contains("Successfully ShellExecute 'https://quillmoor.example/orvanta/support'"));
}

// Where the desktop has no opener at all, the box says what could not be
// opened, so that the user can open it another way.
TEST_F(LauncherTest, WithoutAnOpenerTheBoxNamesWhatCouldNotBeOpened) {
  std::filesystem::create_directory(program / "empty");
  // PATH now names only an empty folder, so no xdg-open can be spawned and each open fails with no
  // association.
  setenv("PATH", (program / "empty").c_str(), 1);
  WriteFile(program / "RESULTS.TXT", "x");
  struct Case {
    std::string file, lastLine;
  } cases[] = {
      {program / "RESULTS.TXT", ""},
      {program.path(), ""},
      {"https://quillmoor.example/", "\r\nNo program to show web pages is installed."},
  };
  // A document, the program folder itself and a web address all go to the absent opener, and only
  // the web address gets the line about web pages.
  for (const Case& c : cases) {
    dialogs.messages.clear();
    EXPECT_FALSE(LaunchProgram(c.file, false, "")) << c.file;
    ASSERT_EQ(dialogs.messages.size(), 1u) << c.file;
    EXPECT_EQ(dialogs.messages[0].text,
              "No association for file extension\r\n" + c.file + c.lastLine);
  }
}

TEST_F(LauncherTest, EmptyFileNameDoesNothing) {
  // An empty name returns before anything is started, logged or shown, whatever the parameters
  // are.
  LaunchProgram("", false, "runSilent");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LauncherTest, ShellAndWaitReturnsOnlyWhenTheProgramHasEndedAndKeepsEventsRunning) {
  // The sleep keeps the program running long enough for the wait loop to call DoEvents at least
  // once.
  MakeScript("Outfitter", "sleep 0.3\necho \"$1\" > \"" + (program / "finished") + "\"");
  int events = 0;
  // The hook counts each DoEvents call, and it is cleared afterwards so that later tests run
  // without it.
  platform::SetDoEventsHook([&] { ++events; });
  // The quoted name with .exe resolves to Outfitter, and "configure now" reaches it as its first
  // argument.
  ShellAndWait("\"" + (program / "Outfitter.exe") + "\" configure now");
  platform::SetDoEventsHook(nullptr);
  // The file exists when ShellAndWait returns, which shows that it waited for the program to end.
  EXPECT_EQ(ReadFile(program / "finished"), "configure now\n");
  EXPECT_GT(events, 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

// Command lines in a program folder whose path holds blanks: a quoted program
// is taken as written; an unquoted one is the shortest part before a blank
// that names a file (a folder does not), else the whole line.
TEST_F(LauncherTest, CommandLinesInAFolderWithBlanks) {
  const std::string folder = program / "Quill Moor/Orvanta Server/";
  std::filesystem::create_directories(folder);
  // A folder whose path is a prefix of the program's folder up to a blank; a prefix that names a
  // folder must not end the program path.
  std::filesystem::create_directories(program / "Quill Moor/Orvanta");
  MakeScript("Quill Moor/Orvanta Server/Outfitter", "exit 0");
  const std::string setup = folder + "Outfitter.exe";

  struct Case {
    std::string commandLine, program, parameters;
  } cases[] = {
      {setup, setup, ""},
      {setup + " configure now", setup, "configure now"},
      {"  " + folder + "Outfitter   configure  ", folder + "Outfitter", "configure  "},
      {"\"" + setup + "\" configure", setup, "configure"},
      {"\"" + folder + "Missing\" x", folder + "Missing", "x"},
      {folder + "Missing now", folder + "Missing now", ""},
      {"   ", "", ""},
  };
  // Leading blanks and the blanks between program and parameters are dropped, while blanks after
  // the parameters stay. A line of blanks gives two empty texts. Where no prefix names a file, the
  // program is the whole line up to its last non-blank.
  for (const auto& c : cases) {
    const CommandLine split = splitCommandLine(c.commandLine);
    EXPECT_EQ(split.program, c.program) << c.commandLine;
    EXPECT_EQ(split.parameters, c.parameters) << c.commandLine;
  }
}

TEST_F(LauncherTest, ShellAndWaitRunsAnUnquotedProgramFromAFolderWithBlanks) {
  std::filesystem::create_directories(program / "Orvanta Server");
  MakeScript("Orvanta Server/Outfitter", "echo \"$1\" > \"" + (program / "finished") + "\"");
  // Without quotes, the first prefix before a blank that names a file is the program; here that is
  // the .exe name, which resolves to Outfitter.
  ShellAndWait(program / "Orvanta Server/Outfitter.exe configure now");
  EXPECT_EQ(ReadFile(program / "finished"), "configure now\n");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LauncherTest, ShellAndWaitSaysWhenTheProgramCannotStart) {
  // LaunchAndWait goes through ShellAndWait, which logs "Failed to start" with the whole command
  // line and shows the file-not-found text.
  LaunchAndWait(program / "Missing");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "File not found\r\n" + (program / "Missing"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"Failed to start '" + (program / "Missing") + "'"});
}

// Whether pid is a child of ours that has ended and waits to be reaped, or
// one that is no longer there to reap. Neither look reaps it.
bool Ended(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the ended child to be waited for again.
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}
bool Reaped(pid_t pid) {
  siginfo_t info{};
  // ECHILD means that no child with that pid is left to wait for, so it has been reaped.
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}
bool Within(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A program started without waiting is reaped when it ends, not only at the
// next start; a child that other code waits for keeps its end for that code.
TEST_F(LauncherTest, AnEndedProgramIsReapedWithoutAnotherStart) {
  // Spawned directly, not through the launcher, so its end stays unreaped until the check at the
  // end of the test.
  const platform::Spawned waited = platform::SpawnProgram("/bin/sh", {"-c", "exit 7"});
  ASSERT_TRUE(waited.started());
  ASSERT_TRUE(Within([&] { return Ended(waited.pid); }));

  const std::string started = program / "started";
  // The pid goes to a temporary file that is then renamed, so the test never reads a partly
  // written number.
  MakeScript("Quick",
             "echo $$ > \"" + started + ".tmp\"\nmv \"" + started + ".tmp\" \"" + started + "\"");
  ASSERT_TRUE(LaunchProgram(program / "Quick", false, ""));
  ASSERT_TRUE(AppearsWithin(started));
  const pid_t quick = std::stoi(ReadFile(started));
  EXPECT_TRUE(Within([&] { return Reaped(quick); })) << "the ended program stays a zombie";

  int exitCode = -1;
  // The test expects the first child to still hold its exit code 7, so reaping Quick must not have
  // consumed it.
  EXPECT_TRUE(platform::ChildEnded(waited.pid, &exitCode));
  EXPECT_EQ(exitCode, 7) << "the child that was waited for was reaped by another";
}

// A lock of ours must not outlive our hold on it in a program we started.
TEST_F(LauncherTest, StartedProgramsInheritNoLock) {
  const std::string locked = program / "SERVER.RUNNING";
  platform::LockedFile hold;
  platform::IoError error;
  // The lock is held while Sleeper starts, which is the moment it could pass to the child.
  ASSERT_TRUE(hold.Open(locked, platform::OpenMode::Write, error));
  const std::string started = program / "started";
  // exec makes sleep take over the shell's pid, so the pid written is the process that keeps
  // running and is killed later.
  MakeScript("Sleeper", "echo $$ > \"" + started + ".tmp\"\nmv \"" + started + ".tmp\" \"" +
                            started + "\"\nexec sleep 30");
  LaunchProgram(program / "Sleeper", false, "");
  ASSERT_TRUE(AppearsWithin(started));

  hold.Close();
  platform::LockedFile other;
  // Opening without waiting fails at once while anyone still holds the lock, so success shows that
  // the sleeper holds none.
  EXPECT_TRUE(other.Open(locked, platform::OpenMode::Write, error, /*wait=*/false))
      << error.description;
  other.Close();
  EXPECT_TRUE(platform::DeleteFile(locked, error)) << error.description;
  // Ends the sleeper, which would otherwise run on for 30 seconds after the test.
  kill(std::stoi(ReadFile(started)), SIGTERM);
}

}  // namespace
