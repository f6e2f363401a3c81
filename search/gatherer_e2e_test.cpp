// The real Gatherer as the server starts it: a program folder of its own,
// three paths on its command line, no display.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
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
    const std::string built = std::string(ORVANTA_BIN_DIR) + "/Gatherer";
    std::error_code linked;
    std::filesystem::create_hard_link(built, program, linked);
    if (linked) std::filesystem::copy_file(built, program);
    install.PutDataFile("D200310.Ann", ann);
    install.PutDataFile("D200310.Bob", bob);
    install.PutDataFile("D200311.Bob", "");
    install.WriteIndex({"D200310.Ann", "D200310.Bob", "D200311.Bob"});
    WriteFile(install.UserFolder("Joanne") + "_4CLIENT.ADD",
              Record("20031030", "Lunch meeting?") + "\r\n");
  }

  // Runs the program to its end, with no display or the one given; its exit
  // status, or -1 when it had to be killed after a minute.
  int Run(const std::vector<std::string>& arguments, const std::string& display = "") {
    DisplayEnvironment environment(display);
    platform::Spawned child = platform::SpawnProgram(program, arguments, install.root);
    if (!child.started()) return -1;
    int code = -1;
    for (int i = 0; i < 60000; ++i) {
      if (platform::ChildEnded(child.pid, &code)) return code;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child.pid, SIGKILL);
    while (!platform::ChildEnded(child.pid, &code))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return -1;
  }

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

}  // namespace
