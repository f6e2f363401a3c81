// The real Gatherer as the server starts it: a program folder of its own,
// three paths on its command line, no display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "platform/process.h"
#include "search_test_support.h"

namespace {

using search_test::Block;
using search_test::DataHeader;
using search_test::Exists;
using search_test::ReadFile;
using search_test::Record;
using search_test::WriteFile;

// The environment the server gives it at worst: no display of any kind, or
// one that cannot be reached.
class DisplayEnvironment {
 public:
  explicit DisplayEnvironment(const std::string& display) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  }
  ~DisplayEnvironment() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                           "ORVANTA_UNATTENDED"};
  std::vector<std::optional<std::string>> saved_;
};

class GathererProgramTest : public ::testing::Test {
 protected:
  GathererProgramTest() {
    // A search that waits for its results to be writable tries again each second.
    setenv("ORVANTA_RETRY_SECONDS", "1", 1);
    for (const char* name : {"Gatherer", kWindowProgram}) {
      const std::string built = std::string(ORVANTA_BIN_DIR) + "/" + name;
      std::error_code linked;
      std::filesystem::create_hard_link(built, install.program / name, linked);
      if (linked) std::filesystem::copy_file(built, install.program / name);
    }
    install.PutDataFile("D200310.Ann", ann);
    install.PutDataFile("D200310.Bob", bob);
    install.PutDataFile("D200311.Bob", "");
    install.WriteIndex({"D200310.Ann", "D200310.Bob", "D200311.Bob"});
    WriteFile(install.UserFolder("Joanne") + "_4CLIENT.ADD",
              Record("20031030", "Lunch meeting?") + "\r\n");
  }

  ~GathererProgramTest() override { unsetenv("ORVANTA_RETRY_SECONDS"); }

  // Runs the program to its end, with no display or the one given (and the Qt
  // platform given), in the working folder given or the installation's; its
  // exit status, or -1 when it had to be killed after a minute.
  int Run(const std::vector<std::string>& arguments, const std::string& display = "",
          const std::string& workingFolder = "", const std::string& qtPlatform = "") {
    platform::Spawned child = Start(arguments, display, workingFolder, qtPlatform);
    if (!child.started()) return -1;
    int code = -1;
    if (WaitUntil([&] { return platform::ChildEnded(child.pid, &code); })) return code;
    testing_support::KillChild(child.pid);
    return -1;
  }

  // Starts the program as Run does, without waiting for it.
  platform::Spawned Start(const std::vector<std::string>& arguments,
                          const std::string& display = "", const std::string& workingFolder = "",
                          const std::string& qtPlatform = "") {
    DisplayEnvironment environment(display);
    if (!qtPlatform.empty()) setenv("QT_QPA_PLATFORM", qtPlatform.c_str(), 1);
    return platform::SpawnProgram(program, arguments,
                                  workingFolder.empty() ? install.root : workingFolder);
  }

  // Runs the program as Run does and returns the files that the dynamic
  // loader loaded for it (LD_DEBUG's list).
  std::string RunListingLoads(const std::vector<std::string>& arguments, const std::string& display,
                              const std::string& qtPlatform, int& exitCode) {
    const std::string output = install.root + "loads";
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", output.c_str(), 1);
    exitCode = Run(arguments, display, "", qtPlatform);
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    std::string loads;
    for (const auto& entry : std::filesystem::directory_iterator(install.root)) {
      if (entry.path().filename().string().rfind("loads.", 0) != 0) continue;
      loads += ReadFile(entry.path());
      std::filesystem::remove(entry.path());
    }
    return loads;
  }

  static bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Every name below the installation's folder with its content, what a
  // link points to, or that it is a folder.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install.root)) {
      const std::string name = entry.path().string().substr(install.root.size());
      if (entry.is_symlink())
        entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
      else if (entry.is_directory())
        entries[name] = "folder";
      else
        entries[name] = ReadFile(entry.path());
    }
    return entries;
  }

  // The names in a folder, "." names included.
  static std::vector<std::string> RawNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string ProgramLog() const { return ReadFile(install.program / "Gatherer.log"); }
  std::size_t LogLinesWith(const std::string& piece) const {
    std::size_t count = 0;
    for (const std::string& line : testing_support::ReadLines(install.program / "Gatherer.log"))
      if (line.find(piece) != std::string::npos) ++count;
    return count;
  }

  testing_support::PrivateRuntimeFolder runtime;
  search_test::SearchInstallation install;
  const std::string program = install.program / "Gatherer";
  const std::string folder = install.UserFolder("Ann");
  const std::string criteria = folder + "REQUEST.TXT_IN_PROGRESS";
  const std::string results = folder + "RESULTS.TXT";
  const std::string confirmation = folder + "RESULTS.TXT.OK";
  const std::string ann =
      Record("20031015", "LUNCH with Bob") + "\r\n" + Record("20031016", "Dentist") + "\r\n  \r\n";
  const std::string bob = Record("20031020", "lunch") + "\n" + Record("20031021", "Report");
};

TEST_F(GathererProgramTest, AnswersASearchAsTheServerStartsIt) {
  // As the server passes it (one argument) and as a shell user types it.
  const std::vector<std::vector<std::string>> commandLines = {
      {criteria + ", " + results + ", " + confirmation},
      {criteria + ",", results + ",", confirmation}};
  for (const auto& arguments : commandLines) {
    SCOPED_TRACE(arguments.size());
    WriteFile(criteria,
              "[search]\r\ndetail=lunch\r\nusers=Ann, Bob\r\ndateStart=20031001\r\n"
              "dateEnd=20031130\r\n");
    WriteFile(results, "an older answer");
    ASSERT_EQ(Run(arguments), 0);
    EXPECT_EQ(ReadFile(results),
              Block(DataHeader(install.DataFile("D200310.Ann")),
                    Record("20031015", "LUNCH with Bob") + "\r\n") +
                  Block(DataHeader(install.DataFile("D200310.Bob")),
                        Record("20031020", "lunch") + "\r\n") +
                  Block(DataHeader(install.DataFile("D200311.Bob")), "") +
                  Block("; ----- Searching Tentative Appointments for .Joanne -----------",
                        Record("20031030", "Lunch meeting?") + "\r\n"));
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_FALSE(Exists(criteria));
    EXPECT_FALSE(Exists(install.users + "ALL_DATA.TXT"));
  }
  EXPECT_FALSE(Exists(install.program / "dialogs.log"));
  const std::string timing = ReadFile(install.program / "svr_timing.log");
  EXPECT_NE(timing.find(",Gatherer starting search\r\n"), std::string::npos) << timing;
  EXPECT_NE(timing.find(",Gatherer finished search\r\n"), std::string::npos) << timing;
  // Nothing but the answer is left in the user folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator{}),
            2);
}

TEST_F(GathererProgramTest, ADisplayThatCannotBeReachedDoesNotStopTheSearch) {
  WriteFile(criteria, "[search]\r\ndetail=report\r\n");
  ASSERT_EQ(Run({criteria + ", " + results + ", " + confirmation}, ":97"), 0);
  EXPECT_EQ(ReadFile(results), Block(DataHeader(install.DataFile("D200310.Ann")), "") +
                                   Block(DataHeader(install.DataFile("D200310.Bob")),
                                         Record("20031021", "Report") + "\r\n") +
                                   Block(DataHeader(install.DataFile("D200311.Bob")), "") +
                                   Block("; ----- Searching Tentative Appointments for .Joanne "
                                         "-----------",
                                         ""));
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
  EXPECT_FALSE(Exists(install.program / "dialogs.log"));
}

// The server runs headless on the offscreen platform, or with no display at
// all: its searches show nothing, and load no window library to do it.
TEST_F(GathererProgramTest, ASearchWithoutADisplayLoadsNoWindowLibrary) {
  for (const char* qtPlatform : {"", "offscreen"}) {
    SCOPED_TRACE(qtPlatform);
    WriteFile(criteria, "[search]\r\ndetail=report\r\n");
    int code = -1;
    const std::string loads =
        RunListingLoads({criteria + ", " + results + ", " + confirmation}, "", qtPlatform, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_NE(loads.find("libc.so"), std::string::npos) << "no list of loads";
    EXPECT_EQ(loads.find("libQt"), std::string::npos) << loads;
  }
}

// Where a window can be seen, Gatherer's window program searches in its place,
// as the same program; without that program it searches without a window.
TEST_F(GathererProgramTest, WithADisplayItsWindowProgramSearchesInItsPlace) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "window program installed" : "window program missing");
    if (!installed) std::filesystem::remove(install.program / kWindowProgram);
    WriteFile(criteria, "[search]\r\ndetail=report\r\n");
    std::filesystem::remove(confirmation);
    int code = -1;
    const std::string loads =
        RunListingLoads({criteria + ", " + results + ", " + confirmation}, ":97", "", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_EQ(loads.find("libQt") != std::string::npos, installed) << loads;
    EXPECT_EQ(ProgramLog().find("Gatherer : cannot run its window program " +
                                (install.program / kWindowProgram)) != std::string::npos,
              !installed);
    EXPECT_FALSE(Exists(install.program / (std::string(kWindowProgram) + ".log")));
  }
}

TEST_F(GathererProgramTest, ARequestForAllDataIsCopiedIntoTheUsersFolder) {
  WriteFile(criteria, "[search]\r\ndetail=\r\nusers=Bob\r\n");
  ASSERT_EQ(Run({criteria + ", " + results + ", " + confirmation}), 0);
  const std::string expected = Block(DataHeader(install.DataFile("D200310.Bob")), bob + "\r\n") +
                               Block(DataHeader(install.DataFile("D200311.Bob")), "\r\n") +
                               Block(
                                   "; ----- Searching Tentative Appointments for .Joanne "
                                   "-----------",
                                   Record("20031030", "Lunch meeting?") + "\r\n\r\n");
  EXPECT_EQ(ReadFile(results), expected);
  EXPECT_EQ(ReadFile(install.users + "ALL_DATA.TXT"), expected);
  EXPECT_NE(ReadFile(install.program / "Gatherer.log").find("Creating all data file "),
            std::string::npos);
}

TEST_F(GathererProgramTest, EndsWithoutASearchOnAnIncompleteCommandLine) {
  WriteFile(criteria, "[search]\r\ndetail=lunch\r\n");
  EXPECT_EQ(Run({criteria + ", " + results}), 2);
  EXPECT_TRUE(Exists(criteria));
  EXPECT_FALSE(Exists(results));
  EXPECT_FALSE(Exists(confirmation));
  EXPECT_NE(ReadFile(install.program / "Gatherer.log").find("the command line must be three paths"),
            std::string::npos);
}

TEST_F(GathererProgramTest, StartedByHandWithoutADisplayItPrintsItsUsageAndEnds) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
}

TEST_F(GathererProgramTest, PathsOutsideOneSearchFolderTouchNothing) {
  // A search reads, writes and deletes its three files: anywhere but in one
  // user folder or the program folder that could destroy a file.
  const std::string sibling = install.root + "sibling/";
  std::filesystem::create_directories(sibling);
  WriteFile(sibling + "keep.txt", "[search]\r\ndetail=\r\n");
  WriteFile(install.users + "REQUEST.TXT", "[search]\r\ndetail=\r\n");
  WriteFile(criteria, "[search]\r\ndetail=\r\n");
  std::filesystem::create_directory_symlink(sibling, folder + "out");
  struct Case {
    const char* what;
    std::string workingFolder;
    std::string commandLine;
  } cases[] = {
      {"a sibling folder, as the client's own folder sees it", folder,
       "../../sibling/keep.txt, res.txt, res.txt.OK"},
      {"all three in a sibling folder", install.root,
       "sibling/keep.txt, sibling/res.txt, sibling/res.txt.OK"},
      {"all three in a sibling folder, by full paths", "",
       sibling + "keep.txt, " + sibling + "res.txt, " + sibling + "res.txt.OK"},
      {"out of a user folder by \"..\"", "",
       folder + "../../sibling/keep.txt, " + folder + "../../sibling/res.txt, " + folder +
           "../../sibling/res.txt.OK"},
      {"out of a user folder by a link", "",
       folder + "out/keep.txt, " + folder + "out/res.txt, " + folder + "out/res.txt.OK"},
      {"two user folders", "",
       criteria + ", " + install.UserFolder("Bob") + "RESULTS.TXT, " + install.UserFolder("Bob") +
           "RESULTS.TXT.OK"},
      {"the users folder itself", "",
       install.users + "REQUEST.TXT, " + install.users + "RESULTS.TXT, " + install.users +
           "RESULTS.TXT.OK"},
      {"the data folder", "",
       install.DataFile("D200310.Ann") + ", " + install.data + "RESULTS.TXT, " + install.data +
           "RESULTS.TXT.OK"},
      {"a name that is no file's", "", folder + "..,  " + results + ", " + confirmation},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.commandLine);
    std::filesystem::remove(install.program / "Gatherer.log");
    EXPECT_EQ(Run({c.commandLine}, "", c.workingFolder), 2);
    EXPECT_TRUE(Snapshot() == before) << "a file below the installation changed";
    EXPECT_NE(ProgramLog().find("Gatherer : the three paths must lie in one user folder or the "
                                "program folder - nothing searched"),
              std::string::npos)
        << ProgramLog();
    EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
  }
}

TEST_F(GathererProgramTest, PathsInOneUserFolderOrTheProgramFolderAreSearched) {
  const std::string inProgram = install.program.path();
  struct Case {
    const char* what;
    std::string workingFolder;
    std::string folder;  // where the three files are
    std::string commandLine;
  } cases[] = {
      {"a user folder, relative to the working folder", folder, folder,
       "REQUEST.TXT_IN_PROGRESS, RESULTS.TXT, RESULTS.TXT.OK"},
      {"a user folder by way of \"..\"", "", folder,
       install.UserFolder("Bob") + "../Ann/REQUEST.TXT_IN_PROGRESS, " + results + ", " +
           confirmation},
      {"the program folder", "", inProgram,
       inProgram + "REQUEST.TXT_IN_PROGRESS, " + inProgram + "RESULTS.TXT, " + inProgram +
           "RESULTS.TXT.OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.commandLine);
    WriteFile(c.folder + "REQUEST.TXT_IN_PROGRESS", "[search]\r\ndetail=report\r\n");
    EXPECT_EQ(Run({c.commandLine}, "", c.workingFolder), 0);
    EXPECT_NE(ReadFile(c.folder + "RESULTS.TXT").find(Record("20031021", "Report")),
              std::string::npos);
    EXPECT_EQ(ReadFile(c.folder + "RESULTS.TXT.OK"), "Whew\r\n");
    EXPECT_FALSE(Exists(c.folder + "REQUEST.TXT_IN_PROGRESS"));
  }
}

// A disk that is full for the programs started meanwhile; SIGXFSZ stays
// ignored in them too.
using testing_support::FullDisk;

// Searches whose results cannot be written: the worker waits with them
// instead of answering them as empty.
class WaitingSearchTest : public GathererProgramTest {
 protected:
  WaitingSearchTest() {
    // Results far larger than the full disk's room, and the logs far smaller.
    while (large.size() < (kRoom << 2)) large += Record("20031201", "Report") + "\r\n";
    install.PutDataFile("D200312.Ann", large);
    install.WriteIndex({"D200310.Ann", "D200312.Ann"});
    WriteFile(criteria, kCriteria);
  }
  ~WaitingSearchTest() override {
    if (child_.started()) testing_support::KillChild(child_.pid);
  }

  // A folder with something in it in place of the results: no rename
  // replaces it.
  void BlockTheResults() {
    std::filesystem::remove(results);
    std::filesystem::create_directory(results);
    WriteFile(results + "/inside", "");
  }

  // With no earlier answer there, as the server hands a search over.
  void StartSearch(const std::string& output) {
    std::filesystem::remove(confirmation);
    std::filesystem::remove(install.program / "Gatherer.log");
    child_ = Start({criteria + ", " + output + ", " + confirmation});
    ASSERT_TRUE(child_.started());
  }

  // Waits until the worker has failed to write its results `tries` times,
  // and is still there: never confirmed in the meantime.
  void WaitForFailedTries(std::size_t tries) {
    bool confirmed = false, ended = false;
    const bool seen = WaitUntil([&] {
      confirmed = confirmed || Exists(confirmation);
      ended = platform::ChildEnded(child_.pid, &exitCode_);
      return ended || LogLinesWith(kFailed) >= tries;
    });
    EXPECT_FALSE(confirmed) << "results that were not written were confirmed";
    if (ended) child_ = {};
    ASSERT_FALSE(ended) << "the worker ended with status " << exitCode_
                        << " instead of waiting to try again\n"
                        << ProgramLog();
    ASSERT_TRUE(seen) << "no failed try was logged in a minute\n" << ProgramLog();
    EXPECT_EQ(ReadFile(criteria), kCriteria) << "the waiting search lost its criteria";
  }

  // The worker's exit status, or -1 when it has not ended in a minute.
  int WaitForEnd() {
    if (!WaitUntil([&] { return platform::ChildEnded(child_.pid, &exitCode_); })) return -1;
    child_ = {};
    return exitCode_;
  }

  static constexpr rlim_t kRoom = 64 << 10;
  static constexpr const char* kCriteria =
      "[search]\r\ndetail=*\r\nusers=Ann\r\ndateStart=20031201\r\n";
  inline static const std::string kFailed = "Gatherer : could not write the results file ";
  std::string large;
  platform::Spawned child_;
  int exitCode_ = -1;
};

TEST_F(WaitingSearchTest, ResultsThatCannotBeWrittenAreAnsweredOnceTheyCanBe) {
  const std::string answer =
      Block(DataHeader(install.DataFile("D200312.Ann")), large + "\r\n") +
      Block("; ----- Searching Tentative Appointments for .Joanne -----------",
            Record("20031030", "Lunch meeting?") + "\r\n\r\n");
  enum class Cause { FullDisk, FolderInThePlace, PipeInThePlace };
  struct Case {
    const char* what;
    Cause cause;
  } cases[] = {{"a full disk", Cause::FullDisk},
               {"a results name that cannot be replaced", Cause::FolderInThePlace},
               {"a pipe in place of the results", Cause::PipeInThePlace}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(install.program / "search.log");
    WriteFile(criteria, kCriteria);
    std::optional<FullDisk> fullDisk;
    if (c.cause == Cause::FullDisk) fullDisk.emplace(kRoom);
    if (c.cause == Cause::FolderInThePlace) BlockTheResults();
    if (c.cause == Cause::PipeInThePlace) {
      std::filesystem::remove(results);
      ASSERT_EQ(mkfifo(results.c_str(), 0600), 0);
    }
    StartSearch(results);
    fullDisk.reset();  // the test's own room back; the worker keeps its limit
    // Tried again, calmly: one line a try.
    WaitForFailedTries(2);
    if (HasFatalFailure()) return;

    if (c.cause == Cause::FullDisk)
      ASSERT_TRUE(FullDisk::Lift(child_.pid));
    else
      std::filesystem::remove_all(results);
    ASSERT_EQ(WaitForEnd(), 0) << ProgramLog();
    EXPECT_TRUE(ReadFile(results) == answer) << "the results differ";
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_FALSE(Exists(criteria));
    // Each later try logged only its outcome: the search's own lines once.
    const std::vector<std::string> lines =
        testing_support::ReadLines(install.program / "Gatherer.log");
    const auto firstFailure = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
      return line.find(kFailed) != std::string::npos;
    });
    ASSERT_NE(firstFailure, lines.end());
    for (auto line = firstFailure; line != lines.end(); ++line)
      EXPECT_TRUE(line->find(kFailed) != std::string::npos ||
                  line->find("answered at try") != std::string::npos)
          << *line;
    const std::string searchLog = ReadFile(install.program / "search.log");
    EXPECT_EQ(std::count(searchLog.begin(), searchLog.end(), '\n'), 2) << searchLog;
  }
}

// A pipe in place of the confirmation is never written to, nor waited on.
TEST_F(WaitingSearchTest, APipeInPlaceOfTheConfirmationWaitsForItsFile) {
  ASSERT_EQ(mkfifo(confirmation.c_str(), 0600), 0);
  child_ = Start({criteria + ", " + results + ", " + confirmation});
  ASSERT_TRUE(child_.started());
  const std::string failed = "Gatherer : could not write the confirmation " + confirmation;
  ASSERT_TRUE(WaitUntil([&] { return ProgramLog().find(failed) != std::string::npos; }))
      << ProgramLog();
  EXPECT_TRUE(std::filesystem::is_fifo(confirmation));
  std::filesystem::remove(confirmation);
  ASSERT_EQ(WaitForEnd(), 0) << ProgramLog();
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
}

TEST_F(WaitingSearchTest, AWaitingSearchEndsWhenItIsNoLongerAskedFor) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> left;  // in the user folder, "." names too
  } cases[] = {
      {"its criteria deleted", [&] { std::filesystem::remove(criteria); }, {}},
      {"a newer search's criteria, the same, in their place",
       [&] {
         WriteFile(criteria + ".new", kCriteria);
         std::filesystem::rename(criteria + ".new", criteria);
       },
       {"REQUEST.TXT_IN_PROGRESS"}},
  };
  const std::string tooLong = folder + std::string(300, 'R');  // no file system takes it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(criteria, kCriteria);
    StartSearch(tooLong);
    WaitForFailedTries(1);
    if (HasFatalFailure()) return;
    EXPECT_NE(ProgramLog().find(kFailed + tooLong + " - File name too long"), std::string::npos)
        << ProgramLog();
    c.change();
    EXPECT_EQ(WaitForEnd(), 1) << "the worker did not end\n" << ProgramLog();
    EXPECT_NE(ProgramLog().find("Gatherer : " + criteria + " is no longer asked for"),
              std::string::npos)
        << ProgramLog();
    // Nothing confirmed, nothing half-written left, a newer search untouched.
    EXPECT_EQ(RawNames(folder), c.left);
    if (!c.left.empty()) {
      EXPECT_EQ(ReadFile(criteria), kCriteria);
    }
  }
}

TEST_F(WaitingSearchTest, ASignalEndsAWaitingSearch) {
  // A worker started with SIGINT ignored keeps ignoring it, and this test
  // program has it ignored where a shell started it in the background.
  signal(SIGINT, SIG_DFL);
  BlockTheResults();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    StartSearch(results);
    WaitForFailedTries(1);
    if (HasFatalFailure()) return;
    kill(child_.pid, signal);
    EXPECT_NE(WaitForEnd(), -1) << "the waiting worker did not end on the signal";
    EXPECT_FALSE(Exists(confirmation));
  }
}

TEST_F(GathererProgramTest, AKilledSearchLeavesNothingThatPassesForResults) {
  // A large first file, then files that this test holds, each of which keeps
  // the worker waiting for its lock: it is killed while it waits, with part
  // of its results written.
  const std::string lunch = Record("20010116", "lunch") + "\r\n";
  std::string large;
  while (large.size() < (3 << 20)) large += Record("20010115", "Report") + "\r\n";
  large += lunch;
  install.PutDataFile("D200101.Ann", large);
  std::vector<std::string> names{"D200101.Ann"};
  std::vector<platform::LockedFile> held(60);
  for (std::size_t i = 0; i < held.size(); ++i) {
    names.push_back("D2002" + std::to_string(10 + i) + ".Ann");  // not a month: never mind
    install.PutDataFile(names.back(), "");
    platform::IoError error;
    ASSERT_TRUE(held[i].Open(install.DataFile(names.back()), platform::OpenMode::Append, error));
  }
  install.WriteIndex(names);
  WriteFile(criteria, "[search]\r\ndetail=*\r\n");

  platform::Spawned child =
      platform::SpawnProgram(program, {criteria + ", " + results + ", " + confirmation});
  ASSERT_TRUE(child.started());
  const std::regex ours(R"(\.RESULTS\.TXT\.tmp\.)" + std::to_string(child.pid) + R"(\.\d+)");
  std::string partial;
  const bool writing = WaitUntil([&] {
    std::error_code gone;  // renamed into place the moment the worker ends
    for (const std::string& name : RawNames(folder))
      if (std::regex_match(name, ours) &&
          std::filesystem::file_size(folder + name, gone) > large.size() && !gone)
        partial = name;
    return !partial.empty() || platform::ChildEnded(child.pid);
  });
  ASSERT_FALSE(partial.empty()) << (writing ? "the worker ended before it was seen writing"
                                            : "the worker was not seen writing in a minute");
  testing_support::KillChild(child.pid);
  held.clear();

  // Only the dead worker's temporary file is left beside the request; the
  // scan's listing passes over it.
  EXPECT_EQ(RawNames(folder), (std::vector<std::string>{partial, "REQUEST.TXT_IN_PROGRESS"}));
  EXPECT_EQ(platform::ListFiles(folder), std::vector<std::string>{"REQUEST.TXT_IN_PROGRESS"});

  // The next search answers in full.
  WriteFile(criteria, "[search]\r\ndetail=lunch\r\n");
  ASSERT_EQ(Run({criteria + ", " + results + ", " + confirmation}), 0);
  std::string expected = Block(DataHeader(install.DataFile("D200101.Ann")), lunch);
  for (std::size_t i = 1; i < names.size(); ++i)
    expected += Block(DataHeader(install.DataFile(names[i])), "");
  expected += Block("; ----- Searching Tentative Appointments for .Joanne -----------",
                    Record("20031030", "Lunch meeting?") + "\r\n");
  EXPECT_TRUE(ReadFile(results) == expected) << "the results differ";
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
}

}  // namespace
