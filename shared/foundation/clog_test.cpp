/*
 * Tests cLog in a fixture that installs a program folder and sets the program-wide log level to 1.
 * Each test reads back the log, error or named log files to check where lines land and how they
 * are laid out. TextOf drops the date, time, computer and user fields before comparing.
 */
#include "foundation/clog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "foundation/sysinfo.h"
#include "foundation/test_support.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/test_support.h"

namespace {

using testing_support::InstalledProgram;
using testing_support::ReadFile;

// Skips four ", " separators, so for "D, T, C, U, hello" it returns "hello".
std::string TextOf(const std::string& logLine) {
  // date, time, computer, user, text
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) at = logLine.find(", ", at) + 2;
  return logLine.substr(at);
}

class cLogTest : public ::testing::Test {
 protected:
  void Init(cLog& log, bool runSilent = false) {
    std::string logFile, errorFile, tempFile;
    // Empty names let init choose the defaults, and 0 is passed as the object's own level.
    log.init(logFile, errorFile, tempFile, runSilent, 0);
  }
  InstalledProgram program{"OrvantaServer"};
  ScopedLogLevel level{1};
};

TEST_F(cLogTest, InitFillsTheDefaultNamesAndWritesTheOpeningLines) {
  cLog log;
  std::string logFile, errorFile, tempFile;
  log.init(logFile, errorFile, tempFile, false, 0);
  EXPECT_EQ(logFile, program / "OrvantaServer.log");
  EXPECT_EQ(errorFile, program / "error.log");
  EXPECT_EQ(tempFile, program / "temp.log");

  auto lines = testing_support::ReadLines(logFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(TextOf(lines[0]), "Started Program");
  EXPECT_EQ(TextOf(lines[1]), std::string(54, '-'));
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(\d{4}-\d\d-\d\d, \d\d:\d\d:\d\d, [^,]*, [^,]*, Started Program)")));
  // Offset 22 is the length of "yyyy-mm-dd, hh:mm:ss, ", so the computer and user names follow it
  // directly.
  EXPECT_EQ(lines[0].substr(22, getMachineName().size() + 2 + platform::UserName().size()),
            getMachineName() + ", " + platform::UserName());
}

TEST_F(cLogTest, RunSilentWritesOnlyTheHyphenLine) {
  cLog log;
  Init(log, /*runSilent=*/true);
  auto lines = testing_support::ReadLines(program / "OrvantaServer.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(TextOf(lines[0]), std::string(54, '-'));
}

TEST_F(cLogTest, LinesAreFilteredByTheProgramWideLevel) {
  cLog filtered;
  // The filtered object follows the fixture's level of 1, while the other writes its level 3 line
  // to its own file regardless.
  cLog everything(/*levelTest=*/false);
  Init(filtered, true);
  everything.logFile(program / "Gatherer.log");

  filtered.log("level three", 3);
  filtered.log("level one", 1);
  filtered.log("level zero", 0);
  everything.log("worker level three", 3);

  auto lines = testing_support::ReadLines(program / "OrvantaServer.log");
  // Three lines: the hyphen line from init plus the level 1 and level 0 lines; the level 3 line
  // was dropped.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextOf(lines[1]), "level one");
  EXPECT_EQ(TextOf(lines[2]), "level zero");
  ASSERT_EQ(testing_support::ReadLines(program / "Gatherer.log").size(), 1u);
}

TEST_F(cLogTest, LinesAreMirroredOnlyAfterInit) {
  platform::MemoryList list;
  cLog log;
  // The list is bound before init, yet the opening lines are not mirrored, because listReady_ is
  // set only at the end of init.
  log.listBox(&list);
  Init(log);
  EXPECT_TRUE(list.items.empty());
  log.log("Server running", 0);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(TextOf(list.items[0]), "Server running");
}

TEST_F(cLogTest, ALineThatCannotReachTheLogGoesToTheErrorFile) {
  cLog log;
  // The log file's folder is missing, so both the hyphen line and the later line fall back to the
  // default error file.
  std::string logFile = program / "no-such-folder/OrvantaServer.log";
  std::string errorFile, tempFile;
  log.init(logFile, errorFile, tempFile, true, 0);
  log.log("still kept", 0);
  auto lines = testing_support::ReadLines(errorFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(TextOf(lines[1]), "still kept");
}

TEST_F(cLogTest, PimlogLineFormats) {
  cLog log;
  Init(log, true);
  const std::string stamp = R"(\d{8},\d\d:\d\d:\d\d)";
  const std::string user = platform::UserName();
  const std::string computer = getMachineName();
  // Format 1 adds the user and computer, 2 gives the stamp alone, 77 adds the extra text, and 3
  // and 0 write the bare text. The stamp is eight date digits, a comma and a time.
  struct Case {
    int format;
    std::string pattern;
  } cases[] = {
      {1, stamp + "," + user + "," + computer + ",the text"},
      {2, stamp + ",the text"},
      {77, stamp + ",EXTRA,the text"},
      {3, "the text"},
      {0, "the text"},
  };
  for (const auto& c : cases) {
    std::string name = program / "svr_req.log";
    // The file is deleted before each case, so exactly one line is read back.
    std::remove(name.c_str());
    log.pimlog(name, "the text", c.format, 0, "EXTRA");
    auto lines = testing_support::ReadLines(name);
    ASSERT_EQ(lines.size(), 1u) << c.format;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.pattern))) << lines[0];
  }
}

TEST_F(cLogTest, PimlogWithoutANameWritesTheOwnLogAndFailuresGoToErrorLog) {
  cLog log;
  Init(log, true);
  log.pimlog("", "named", 2, 0, "");
  // An empty name writes to the program's own log. substr(17) skips the eight date digits, the
  // comma and hh:mm:ss, leaving ",named".
  EXPECT_EQ(testing_support::ReadLines(program / "OrvantaServer.log").back().substr(17), ",named");

  std::string unreachable = program / "no-such-folder/svr_req.log";
  // The unreachable name sends one line in the "PIM LOGGING ERROR" form to error.log instead.
  log.pimlog(unreachable, "lost line", 1, 0, "");
  auto errors = testing_support::ReadLines(program / "error.log");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      errors[0], std::regex(R"(PIM LOGGING ERROR \S+ \d\d:\d\d:\d\d - text = lost line)")))
      << errors[0];

  std::string filteredOut = program / "svr_req.log";
  // Level 5 is above the fixture's level of 1, so the file is not even created.
  log.pimlog(filteredOut, "too detailed", 1, 5, "");
  EXPECT_FALSE(testing_support::Exists(filteredOut));
}

TEST_F(cLogTest, LogArrayListsTheNonEmptyItemsWithTheirPositions) {
  cLog log;
  Init(log, true);
  log.logArray({"zero", "", "two"});
  EXPECT_TRUE(std::regex_match(testing_support::ReadLines(program / "OrvantaServer.log").back(),
                               std::regex(R"(\d{8},\d{4},[^,]*,[^,]*, ARRAY=0-zero2-two)")));
}

// A client's names may hold any bytes: every log file shows its control
// bytes and stray bytes escaped, each entry on its one line.
TEST_F(cLogTest, EveryLogFileShowsControlBytesEscaped) {
  cLog log;
  Init(log, true);
  const std::string name = std::string("Eve\x1b[2J\0\xff\r\nC:\\x", 15);
  const std::string shown = "Eve\\x1B[2J\\x00\\xFF\\x0D\\x0AC:\\x";
  struct Case {
    const char* writer;
    std::function<void()> write;
    std::string file;
  } cases[] = {
      {"log", [&] { log.log(name, 0); }, program / "OrvantaServer.log"},
      {"pimlog", [&] { log.pimlog(program / "svr_req.log", name, 1, 0, ""); },
       program / "svr_req.log"},
      {"logArray", [&] { log.logArray({name}); }, program / "OrvantaServer.log"},
      {"pimlog failing",
       [&] { log.pimlog(program / "no-such-folder/svr_req.log", name, 1, 0, ""); },
       program / "error.log"},
  };
  // Each file is removed first. The checks ask for the escaped form followed by a real CR LF,
  // exactly one newline in the file, and none of the raw control or stray bytes.
  for (const Case& c : cases) {
    std::remove(c.file.c_str());
    c.write();
    const std::string written = ReadFile(c.file);
    EXPECT_NE(written.find(shown + "\r\n"), std::string::npos) << c.writer << ": " << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << c.writer << ": " << written;
    EXPECT_EQ(written.find_first_of(std::string("\x1b\0\xff", 3)), std::string::npos) << c.writer;
  }
}

TEST_F(cLogTest, VersionTextsAndFileAvailability) {
  cLog log;
  EXPECT_TRUE(
      std::regex_match(log.getAppVersionString(), std::regex(R"(v\d+\.\d+   \(build \d+\))")));
  EXPECT_TRUE(std::regex_match(log.getAppVersionNum(), std::regex(R"(\d+\.\d+\.\d+)")));

  const std::string path = program / "SERVER.RUNNING";
  // A free file passes the check. Once another handle holds it for writing, the non-waiting append
  // open fails.
  EXPECT_TRUE(log.CheckFileAvailability(path));
  platform::LockedFile holder;
  platform::IoError error;
  ASSERT_TRUE(holder.Open(path, platform::OpenMode::Write, error));
  EXPECT_FALSE(log.CheckFileAvailability(path));
}

TEST_F(cLogTest, ErrorTextsTakeTheErrObject) {
  cLog log;
  // The number and the description go into both texts unchanged.
  log.err({53, "File not found"});
  EXPECT_EQ(log.FormatErrorText("loading users"),
            "OrvantaServer error - loading users Err# 53 = File not found");
  EXPECT_EQ(log.ShowErrorMessage("loading users"),
            "An error has occurred in the application OrvantaServer\r\nloading users\r\n\r\n"
            "The error code is 53 with description \r\nFile not found\r\n");
}

}  // namespace
