// The program's start: the command line, the log lines in their order, the
// all-data copy, and command lines that must not start a search.
#include "gatherer_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "search_test_support.h"

namespace {

using search_test::Block;
using search_test::DataHeader;
using search_test::Exists;
using search_test::ReadFile;
using search_test::SearchInstallation;
using search_test::SequenceLog;
using search_test::WriteFile;

TEST(CommandLineTest, ThreePathsSplitAtCommasWithOrWithoutBlanks) {
  const std::vector<std::string> expected{"/u/Ann/REQUEST.TXT_IN_PROGRESS", "/u/Ann/RESULTS.TXT",
                                          "/u/Ann/RESULTS.TXT.OK"};
  for (const char* line :
       {"/u/Ann/REQUEST.TXT_IN_PROGRESS, /u/Ann/RESULTS.TXT, /u/Ann/RESULTS.TXT.OK",
        "/u/Ann/REQUEST.TXT_IN_PROGRESS,/u/Ann/RESULTS.TXT,/u/Ann/RESULTS.TXT.OK",
        "  /u/Ann/REQUEST.TXT_IN_PROGRESS  ,/u/Ann/RESULTS.TXT ,  /u/Ann/RESULTS.TXT.OK "})
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  // A trailing comma still yields a part: find returns npos after it, so substr takes the empty
  // rest, and "a,,b," gives four parts, two of them empty, which isThreePaths in Main later
  // rejects.
  EXPECT_EQ(SplitCommandLine("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));
}

// A search for the server shows its window only where there is a display;
// started by hand, wherever windows can be made.
TEST(CommandLineTest, AWindowIsShownOnlyWhereItCanBeSeen) {
  // searchShows is ShowsWindow for a non-blank command line, aboutShows for a blank one. For
  // example, {"", "", "offscreen"} gives false for a search, because the platform name starts with
  // "offscreen", and true by hand, because any platform name is enough there.
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool searchShows, aboutShows;
  } cases[] = {
      {"", "", "", false, false},           {":0", "", "", true, true},
      {"", "wayland-0", "", true, true},    {"", "", "offscreen", false, true},
      {"", "", "minimal", false, true},     {"", "", "xcb", true, true},
      {":0", "", "offscreen", false, true},
  };
  const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // The environment as it was before the test, put back at the end so later tests see their own
  // display settings.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names)
    saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name))
                                      : std::nullopt);
  for (const Case& c : cases) {
    const char* values[] = {c.display, c.wayland, c.platform};
    // An empty value stands for an absent variable here, since ShowsWindow reads an unset variable
    // as "".
    for (int i = 0; i < 3; ++i) setenv(names[i], values[i], 1);
    SCOPED_TRACE(std::string(c.display) + "|" + c.wayland + "|" + c.platform);
    EXPECT_EQ(ShowsWindow("a, b, c"), c.searchShows);
    EXPECT_EQ(ShowsWindow(" "), c.aboutShows);
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

// Records each call in order, so a test can check which road Main took and that it took it once.
class FakeWindow : public GathererWindow {
 public:
  void ShowModal() override { shown.push_back("modal"); }
  void ShowWhileSearching() override { shown.push_back("while searching"); }
  std::vector<std::string> shown;
};

// Each test starts with one indexed data file of two lines, "Lunch" and "Dinner".
class MainTest : public ::testing::Test {
 protected:
  MainTest() {
    install.PutDataFile("D200310.Ann", "Lunch\r\nDinner\r\n");
    install.WriteIndex({"D200310.Ann"});
  }
  // Joined with ", ", which SplitCommandLine trims away.
  std::string CommandLine() const { return criteria + ", " + results + ", " + confirmation; }

  SearchInstallation install;
  // All three paths lie in Ann's user folder, so isOneSearchFolder accepts them.
  const std::string folder = install.UserFolder("Ann");
  const std::string criteria = folder + "REQUEST.TXT_IN_PROGRESS";
  const std::string results = folder + "RESULTS.TXT";
  const std::string confirmation = folder + "RESULTS.TXT.OK";
  const std::string allData = install.users + "ALL_DATA.TXT";
};

TEST_F(MainTest, LogsTheArgumentsThenTheTimingLinesThenTheAllDataCopy) {
  WriteFile(criteria, "[search]\r\ndetail=\r\n");
  FakeWindow window;
  SequenceLog log;
  EXPECT_EQ(Main(CommandLine(), &window), 0);
  EXPECT_EQ(window.shown, std::vector<std::string>{"while searching"});
  // Only Main's own lines are kept: the argument line, which ends with the confirmation path and
  // CR LF, the two timing lines, and the copy line. Other log lines between them are ignored.
  std::vector<std::string> ordered;
  for (const std::string& line : log.lines)
    if (line.find("RESULTS.TXT.OK\r\n") != std::string::npos ||
        line.find("svr_timing.log: ") == 0 || line.find("object: Creating") == 0)
      ordered.push_back(line);
  EXPECT_EQ(ordered,
            (std::vector<std::string>{criteria + "\r\n" + results + "\r\n" + confirmation + "\r\n",
                                      "svr_timing.log: Gatherer starting search",
                                      "svr_timing.log: Gatherer finished search",
                                      "object: Creating all data file " + allData}));
}

TEST_F(MainTest, AllDataIsCopiedOnlyWhenEverythingWasAskedFor) {
  struct Case {
    const char* detail;
    bool copied;
  } cases[] = {{"", true}, {" ", true}, {"*", false}, {"lunch", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("detail '") + c.detail + "'");
    // A stale copy is written first: an uncopied case must leave it as it is, and a copied case
    // must replace it.
    WriteFile(allData, "the last copy");
    WriteFile(criteria, std::string("[search]\r\ndetail=") + c.detail + "\r\n");
    EXPECT_EQ(Main(CommandLine(), nullptr), 0);
    EXPECT_EQ(ReadFile(results),
              Block(DataHeader(install.DataFile("D200310.Ann")),
                    c.detail == std::string("lunch") ? "Lunch\r\n" : "Lunch\r\nDinner\r\n\r\n"));
    EXPECT_EQ(ReadFile(allData), c.copied ? ReadFile(results) : "the last copy");
    // Replaced through a temporary name: nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(install.users),
                            std::filesystem::directory_iterator{}),
              4);  // three user folders and the copy
  }
}

TEST_F(MainTest, NoUsersFolderSetMeansNoAllDataCopy) {
  // An empty users path makes copyAllData log and return before JoinPath could put the copy at the
  // root.
  install.WriteSettings(install.data, "");
  // Without a users folder only the program folder takes a search.
  const std::string inProgram = install.program / "REQUEST.TXT_IN_PROGRESS";
  WriteFile(inProgram, "[search]\r\ndetail=\r\n");
  SequenceLog log;
  EXPECT_EQ(Main(inProgram + ", " + (install.program / "RESULTS.TXT") + ", " +
                     (install.program / "RESULTS.TXT.OK"),
                 nullptr),
            0);
  EXPECT_TRUE(Exists(install.program / "RESULTS.TXT"));
  EXPECT_TRUE(log.Has("object: No users folder (userPath) in "));
  EXPECT_FALSE(log.Has("Creating all data file"));
  EXPECT_FALSE(Exists("/ALL_DATA.TXT"));
}

TEST_F(MainTest, ACommandLineWithoutThreePathsTouchesNoFile) {
  const std::string request = "[search]\r\ndetail=lunch\r\n";
  // Each line fails isThreePaths: two parts, four parts, an empty middle part, and a trailing
  // comma that adds an empty fourth part.
  for (const std::string& line :
       {criteria + ", " + results, CommandLine() + ", " + folder + "EXTRA",
        criteria + ", , " + confirmation, CommandLine() + ","}) {
    SCOPED_TRACE(line);
    WriteFile(criteria, request);
    SequenceLog log;
    FakeWindow window;
    EXPECT_EQ(Main(line, &window), 2);
    EXPECT_EQ(ReadFile(criteria), request);
    EXPECT_FALSE(Exists(results));
    EXPECT_FALSE(Exists(confirmation));
    // Main returns before its first logTiming call, so no timing log is made.
    EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
    EXPECT_TRUE(log.Has("Gatherer : the command line must be three paths"));
  }
}

TEST_F(MainTest, NoCommandLineShowsTheAboutWindowOnly) {
  // Both lines trim to empty, so each takes the about road.
  for (const char* line : {"", "   "}) {
    FakeWindow window;
    EXPECT_EQ(Main(line, &window), 0);
    EXPECT_EQ(window.shown, std::vector<std::string>{"modal"});
  }
  // Where no window can be shown, the usage is printed instead.
  testing::internal::CaptureStderr();
  // With no window Main prints the usage and returns kBadCommandLine, which is 2.
  EXPECT_NE(Main("", nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Gatherer [fileCriteria], [fileOutput]"),
            std::string::npos);
  EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
}

}  // namespace
