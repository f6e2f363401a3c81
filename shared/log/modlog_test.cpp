/*
 * Tests the module log against real files: the line format and level filter of the own log,
 * escaping of control bytes, the named-log formats, the error.log fallback when a log cannot be
 * written, routing through ModuleLog, and whole lines when several processes append to one named
 * log at once.
 */
#include "log/modlog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "foundation/sysinfo.h"
#include "foundation/test_support.h"
#include "platform/identity.h"
#include "platform/test_support.h"

namespace {

using testing_support::InstalledProgram;
using testing_support::ReadFile;

TEST(ModLog, LogMessageWritesCommaSeparatedLinesAtTheProgramsLevel) {
  InstalledProgram program("Monitor");
  ScopedLogLevel level(0);
  // Level 1 is above the program's level 0, so only the second line is written.
  logMessage("too detailed", 1);
  logMessage("Server is UP, polling, every 5 seconds", 0);
  auto lines = testing_support::ReadLines(program / "Monitor.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{8},\d\d:\d\d:\d\d,Monitor,.*)")));
  // substr(18) skips "yyyymmdd,hh:mm:ss,", 8 + 1 + 8 + 1 bytes; the commas inside the text are
  // kept.
  EXPECT_EQ(lines[0].substr(18), "Monitor," + platform::UserName() + "," + getMachineName() +
                                     ",Server is UP, polling, every 5 seconds");
}

TEST(ModLog, ControlBytesAreShownEscaped) {
  InstalledProgram program("Monitor");
  // ESC, CR and LF come out as \x1B, \x0D and \x0A, while backslashes stay single.
  logMessage("user \x1b[31mEve\r\nC:\\users\\", 0);
  EXPECT_EQ(testing_support::ReadLines(program / "Monitor.log").at(0).substr(18),
            "Monitor," + platform::UserName() + "," + getMachineName() +
                ",user \\x1B[31mEve\\x0D\\x0AC:\\users\\");
}

TEST(ModLog, NamedFileFormatsAndTheOwnLogForAnEmptyName) {
  InstalledProgram program("Indexer");
  logToNamedFile("", "own", 2, 0, "");
  // An empty name writes to Indexer.log; after the 17-byte date and time, lineFormat 2 leaves only
  // ",own".
  EXPECT_EQ(testing_support::ReadLines(program / "Indexer.log").at(0).substr(17), ",own");

  std::string timing = program / "svr_timing.log";
  // lineFormat 3 writes the bare text, while 77 writes date, time, the extra text, then the text.
  logToNamedFile(timing, "bare", 3, 0, "");
  logToNamedFile(timing, "tagged", 77, 0, "START");
  auto lines = testing_support::ReadLines(timing);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "bare");
  EXPECT_EQ(lines[1].substr(17), ",START,tagged");
}

TEST(ModLog, UnwritableLogLeavesALineInErrorLog) {
  InstalledProgram program("Outfitter");
  // A folder under the log's own name makes the append fail.
  std::filesystem::create_directory(program / "Outfitter.log");  // a folder blocks the log
  logMessage("lost", 0);
  std::string named = program / "no-folder/x.log";
  logToNamedFile(named, "lost too", 1, 0, "");
  auto errors = testing_support::ReadLines(program / "error.log");
  // Each failure leaves one error.log line ending in the lost text: "LOGGING ERROR" for the own
  // log and "PIM LOGGING ERROR" for the named log.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(std::regex_match(errors[0], std::regex(R"(LOGGING ERROR .* - text = lost)")));
  EXPECT_TRUE(std::regex_match(errors[1], std::regex(R"(PIM LOGGING ERROR .* - text = lost too)")));
}

TEST(ModLog, SharedProceduresLogThroughTheModule) {
  InstalledProgram program("Gatherer");
  ModuleLog module;
  setProgramLog(&module);
  programLog().log("through the module", 0);
  // The module is a local, so it is unset before it goes out of scope.
  setProgramLog(nullptr);
  EXPECT_NE(ReadFile(program / "Gatherer.log").find(",Gatherer,"), std::string::npos);
  EXPECT_EQ(getVersionText(), programVersionText());
}

// Several programs append to one named log at once: every line stays whole.
TEST(ModLog, ConcurrentAppendsFromSeveralProcessesKeepEveryLineWhole) {
  InstalledProgram program("Gatherer");
  const std::string timing = program / "svr_timing.log";
  // That is 6 processes writing 300 lines each, every line over 200 bytes.
  constexpr int kWriters = 6;
  constexpr int kLines = 300;
  const std::string filler(200, 'x');
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child writes its lines and leaves with _exit, which skips exit handlers, so it runs
    // nothing of the test framework's.
    if (pid == 0) {
      for (int i = 0; i < kLines; ++i) {
        std::string name = timing;
        logToNamedFile(name, "writer" + std::to_string(w) + " line" + std::to_string(i) + filler, 3,
                       0, "");
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A writer that could not get its turn within the lock's wait (a machine so
  // busy that the holder is not run for a quarter of a second) leaves its
  // line, whole, in error.log: no line is lost or torn.
  auto lines = testing_support::ReadLines(timing);
  const auto failed = testing_support::ReadLines(program / "error.log");
  // Every line written turns up exactly once, in the timing log or in error.log: 6 × 300 = 1800 in
  // all.
  EXPECT_EQ(lines.size() + failed.size(), static_cast<std::size_t>(kWriters * kLines));
  std::regex whole("writer\\d line\\d+" + filler);
  // Any interleaving inside a line fails this whole-line match.
  for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, whole)) << line;
  std::regex told("PIM LOGGING ERROR .* - text = writer\\d line\\d+" + filler);
  for (const auto& line : failed) ASSERT_TRUE(std::regex_match(line, told)) << line;
}

}  // namespace
