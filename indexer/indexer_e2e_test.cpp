// The real Indexer program, started as the server starts it and as a person
// does, in a temporary program folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::WriteFile;

constexpr std::chrono::seconds kWaitLimit{30};
const std::string kSetpriv = "/usr/bin/setpriv";

class IndexerProgram {
 public:
  IndexerProgram() {
    for (const std::string& folder : {program, data, work})
      std::filesystem::create_directories(folder);
    const std::string built = std::string(ORVANTA_BIN_DIR) + "/Indexer";
    std::error_code linked;
    std::filesystem::create_hard_link(built, program + "Indexer", linked);
    if (linked) std::filesystem::copy_file(built, program + "Indexer");
    WriteSettings(data);
    WriteFile(data + "D200310.ANN", "a record\r\n");
    WriteFile(data + "D200310.ANNBAK", "an older record\r\n");
    WriteFile(data + "d200311.bob", "a record\r\n");
    WriteFile(data + "D200312.CY", "");
    WriteFile(data + "users.txt", "HDR2\r\n");
  }
  ~IndexerProgram() { Kill(); }

  void WriteSettings(const std::string& dataPath) {
    WriteFile(program + "netServer.ini", "[server]\r\ndataPath=" + dataPath + "\r\n");
  }

  // Started from a folder of its own, so that a file written to a relative
  // name is noticed; through setpriv, so that it does not outlive the test.
  bool Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> guarded = {"--pdeathsig", "KILL", "--", program + "Indexer"};
    guarded.insert(guarded.end(), arguments.begin(), arguments.end());
    const platform::Spawned started =
        platform::KindOfFile(kSetpriv) == platform::FileKind::Program
            ? platform::SpawnProgram(kSetpriv, guarded, work)
            : platform::SpawnProgram(program + "Indexer", arguments, work);
    pid_ = started.pid;
    return started.started();
  }

  // The exit status once the program has ended by itself; -1 when it had to
  // be killed.
  int WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    int code = -1;
    while (pid_ > 0 && !platform::ChildEnded(pid_, &code)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return code;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  testing_support::TempFolder outer;
  const std::string program = outer.path() + "program/";
  const std::string data = outer.path() + "data/";
  const std::string work = outer.path() + "work/";

 private:
  pid_t pid_ = -1;
};

// As the server starts it: nobody at the screen, perhaps no screen at all.
void WithoutDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVANTA_UNATTENDED"})
    unsetenv(name);
}

TEST(IndexerProgramTest, ASilentRunIndexesWithoutADisplayAndEnds) {
  WithoutDisplay();
  IndexerProgram indexer;
  ASSERT_TRUE(indexer.Start({"runSilent"}));
  EXPECT_EQ(indexer.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(indexer.data + "datafiles.lis"), "D200310.ANN\r\nd200311.bob\r\n");
  const auto timing = ReadLines(indexer.program + "svr_timing.log");
  ASSERT_EQ(timing.size(), 2u);
  EXPECT_TRUE(timing[0].ends_with(",indexer started"));
  EXPECT_TRUE(timing[1].ends_with(",indexer finished"));
  EXPECT_FALSE(Exists(indexer.program + "dialogs.log"));
  EXPECT_FALSE(Exists(indexer.program + "svr_error.log"));
  EXPECT_TRUE(std::filesystem::is_empty(indexer.work));
}

TEST(IndexerProgramTest, WithoutADataFolderSettingNothingIsWrittenButTheReason) {
  WithoutDisplay();
  IndexerProgram indexer;
  indexer.WriteSettings("");
  ASSERT_TRUE(indexer.Start({"runSilent"}));
  EXPECT_NE(indexer.WaitForExit(), -1);
  const auto errors = ReadLines(indexer.program + "svr_error.log");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Indexing Failed - aborting CreateListofDataFiles and ending program "
                           "ERR="),
            std::string::npos);
  EXPECT_FALSE(Exists(indexer.data + "datafiles.lis"));
  EXPECT_FALSE(Exists(indexer.program + "datafiles.lis"));
  EXPECT_TRUE(std::filesystem::is_empty(indexer.work));
  EXPECT_FALSE(Exists("/datafiles.lis"));
}

// Started by hand, the window indexes by itself after a few seconds and ends.
TEST(IndexerProgramTest, TheWindowRunIndexesByItselfAndEnds) {
  IndexerProgram indexer;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string runtime = indexer.outer.path() + "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ASSERT_TRUE(indexer.Start({}));
  EXPECT_EQ(indexer.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(indexer.data + "datafiles.lis"), "D200310.ANN\r\nd200311.bob\r\n");
  EXPECT_NE(ReadFile(indexer.program + "Indexer.log").find(",Indexer started\r\n"),
            std::string::npos);
  EXPECT_FALSE(Exists(indexer.program + "svr_timing.log"));
}

}  // namespace
