// The real Indexer program, started as the server starts it and as a person
// does, in a temporary program folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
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
  // Each start is one more run, counted from 0.
  bool Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> guarded = {"--pdeathsig", "KILL", "--", program + "Indexer"};
    guarded.insert(guarded.end(), arguments.begin(), arguments.end());
    const platform::Spawned started =
        platform::KindOfFile(kSetpriv) == platform::FileKind::Program
            ? platform::SpawnProgram(kSetpriv, guarded, work)
            : platform::SpawnProgram(program + "Indexer", arguments, work);
    pids_.push_back(started.pid);
    return started.started();
  }
  pid_t pid(std::size_t run = 0) const { return pids_.at(run); }

  // True once the run has ended, with its exit status.
  bool Ended(std::size_t run, int& code) {
    pid_t& pid = pids_.at(run);
    if (pid <= 0) {
      code = codes_[run];
      return true;
    }
    if (!platform::ChildEnded(pid, &code)) return false;
    codes_[run] = code;
    pid = -1;
    return true;
  }

  // The exit status once the run has ended by itself; -1 when it had to be
  // killed.
  int WaitForExit(std::size_t run = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    int code = -1;
    while (!Ended(run, code)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return code;
  }

  void Kill() {
    for (pid_t& pid : pids_) {
      if (pid <= 0) continue;
      kill(pid, SIGKILL);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      pid = -1;
    }
  }

  testing_support::TempFolder outer;
  const std::string program = outer.path() + "program/";
  const std::string data = outer.path() + "data/";
  const std::string work = outer.path() + "work/";

 private:
  std::vector<pid_t> pids_;
  std::map<std::size_t, int> codes_;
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

// A pipe where the index or the instance lock belongs: the run neither
// stalls nor uses it, and ends.
TEST(IndexerProgramTest, APipeInPlaceOfItsFilesStallsNoRun) {
  WithoutDisplay();
  struct Case {
    const char* what;
    std::string (*place)(const IndexerProgram&);
  } cases[] = {
      {"the index", [](const IndexerProgram& in) { return in.data + "datafiles.lis"; }},
      {"the instance lock", [](const IndexerProgram& in) { return in.program + ".Indexer.lock"; }},
      {"the waiting place",
       [](const IndexerProgram& in) { return in.program + ".Indexer.waiting"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexerProgram indexer;
    const std::string pipe = c.place(indexer);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(indexer.Start({"runSilent"}));
    EXPECT_NE(indexer.WaitForExit(), -1) << "the run stalled";
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  }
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

// The lock of an indexer that runs, held by the test.
class RunningIndexer {
 public:
  explicit RunningIndexer(const IndexerProgram& indexer) {
    platform::IoError error;
    EXPECT_TRUE(lock_.Open(indexer.program + ".Indexer.lock", platform::OpenMode::Append, error,
                           /*wait=*/false))
        << error.description;
  }
  void End() { lock_.Close(); }

 private:
  platform::LockedFile lock_;
};

// A burst of saves while an indexer runs: one run waits and covers them all,
// the others end at once.
TEST(IndexerProgramTest, TwentySilentRunsAtOnceWhileOneRunsIndexOnce) {
  WithoutDisplay();
  IndexerProgram indexer;
  RunningIndexer running(indexer);
  std::vector<std::string> expected = {"D200310.ANN", "d200311.bob"};
  for (int i = 0; i < 20; ++i) {
    const std::string saved = "D2004" + std::to_string(10 + i) + ".Ann";
    WriteFile(indexer.data + saved, "a record\r\n");
    expected.push_back(saved);
    ASSERT_TRUE(indexer.Start({"runSilent"}));
  }
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return platform::UpperAscii(a) < platform::UpperAscii(b);
  });

  // All but the waiting one end while the running one still runs.
  std::vector<std::size_t> waiting;
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  std::vector<int> codes(20, -1);
  for (;;) {
    waiting.clear();
    for (std::size_t run = 0; run < 20; ++run)
      if (!indexer.Ended(run, codes[run])) waiting.push_back(run);
    if (waiting.size() <= 1 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(waiting.size(), 1u) << "runs still there while one runs";
  codes.erase(codes.begin() + static_cast<long>(waiting[0]));
  EXPECT_EQ(codes, std::vector<int>(19, 0)) << "the exit codes of the runs that ended";
  EXPECT_FALSE(Exists(indexer.data + "datafiles.lis"));

  running.End();
  EXPECT_EQ(indexer.WaitForExit(waiting[0]), 0);
  EXPECT_EQ(ReadLines(indexer.data + "datafiles.lis"), expected);
  // Only that one did the work: the timing lines of one run.
  const auto timing = ReadLines(indexer.program + "svr_timing.log");
  ASSERT_EQ(timing.size(), 2u);
  EXPECT_TRUE(timing[0].ends_with(",indexer started"));
  EXPECT_TRUE(timing[1].ends_with(",indexer finished"));
}

}  // namespace
