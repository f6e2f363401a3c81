#include "indexer_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "indexer_test_support.h"
#include "platform/events.h"
#include "platform/test_support.h"

namespace {

using indexer_testing::IndexerInstallation;
using indexer_testing::kTypicalIndex;
using indexer_testing::WriteTypicalDataFolder;
using testing_support::Exists;

const std::regex kTimingLine(
    R"(\d{8},\d\d:\d\d:\d\d,[^,]*,[^,]*,(indexer started|indexer finished))");

// Another indexer, as far as the lock file tells: one that runs, or one that
// waits for the running one.
class RunningIndexer {
 public:
  explicit RunningIndexer(const IndexerInstallation& install,
                          const char* lockName = kInstanceLockName) {
    platform::IoError error;
    EXPECT_TRUE(lock_.Open(install.program / lockName, platform::OpenMode::Append, error,
                           /*wait=*/false));
  }
  void End() { lock_.Close(); }

 private:
  platform::LockedFile lock_;
};

class IndexerMainTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteTypicalDataFolder(install.data); }

  // The text of each line of a log of the program folder, after its five
  // leading fields.
  std::vector<std::string> Texts(const std::string& logName) const {
    std::vector<std::string> texts;
    for (const std::string& line : install.LogLines(logName)) {
      std::size_t from = 0;
      for (int field = 0; field < 5; ++field) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      texts.push_back(line.substr(from));
    }
    return texts;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : install.LogLines("Indexer.log"))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  IndexerInstallation install;
  int windowShown = 0;
  std::function<int()> showWindow = [this] {
    ++windowShown;
    return 7;
  };
};

TEST_F(IndexerMainTest, AnyCommandLineIndexesSilentlyBetweenTheTimingLines) {
  for (const char* commandLine : {"runSilent", "x", "anything at all"}) {
    SCOPED_TRACE(commandLine);
    std::filesystem::remove(install.IndexFile());
    std::filesystem::remove(install.program / "svr_timing.log");
    EXPECT_EQ(IndexerMain(commandLine, showWindow), 0);
    EXPECT_EQ(windowShown, 0);
    EXPECT_EQ(install.IndexLines(), kTypicalIndex);
    const auto timing = install.LogLines("svr_timing.log");
    ASSERT_EQ(timing.size(), 2u);
    for (const std::string& line : timing) EXPECT_TRUE(std::regex_match(line, kTimingLine)) << line;
    EXPECT_EQ(Texts("svr_timing.log"),
              (std::vector<std::string>{"indexer started", "indexer finished"}));
  }
  EXPECT_TRUE(Logged("Started Program"));  // the program log object's start
  EXPECT_FALSE(Exists(install.program / "dialogs.log"));
}

TEST_F(IndexerMainTest, AnEmptyCommandLineShowsTheWindowInstead) {
  EXPECT_EQ(IndexerMain("", showWindow), 7);
  EXPECT_EQ(windowShown, 1);
  EXPECT_FALSE(Exists(install.IndexFile()));
  EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
}

TEST_F(IndexerMainTest, TheRunHoldsTheInstanceLockThroughout) {
  bool heldMeanwhile = false;
  IndexerMain("", [&] {
    InstanceLock second;
    heldMeanwhile = !second.Acquire(std::chrono::milliseconds(0));
    return 0;
  });
  EXPECT_TRUE(heldMeanwhile);
  InstanceLock afterwards;
  EXPECT_TRUE(afterwards.Acquire(std::chrono::milliseconds(0)));
}

TEST_F(IndexerMainTest, AFailedIndexEndsTheRunWithoutTheFinishedLine) {
  install.UseDataPath(install.data + "missing/");
  EXPECT_NE(IndexerMain("runSilent", showWindow), 0);
  EXPECT_EQ(Texts("svr_timing.log"), std::vector<std::string>{"indexer started"});
  EXPECT_EQ(install.LogLines("svr_error.log").size(), 1u);
}

// The server asks again after every saved data file; a request that comes
// while the indexer runs is served once the run has ended.
TEST_F(IndexerMainTest, ASilentRunWaitsForTheRunningIndexerAndThenIndexes) {
  RunningIndexer running(install);
  std::atomic<bool> indexedTooEarly{false};
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    indexedTooEarly = Exists(install.IndexFile());
    running.End();
  });
  const int status = IndexerMain("runSilent", showWindow, std::chrono::seconds(30));
  ending.join();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(indexedTooEarly);
  EXPECT_EQ(install.IndexLines(), kTypicalIndex);
  EXPECT_FALSE(Logged(kAlreadyRunning));
}

// A burst of saves: the run that waits already will list the folder after
// this run's save, so this one has nothing left to do.
TEST_F(IndexerMainTest, ASilentRunEndsAtOnceWhenAnotherAlreadyWaits) {
  RunningIndexer running(install);
  RunningIndexer waiting(install, kWaitingLockName);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(IndexerMain("runSilent", showWindow, std::chrono::seconds(30)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(Logged(kAlreadyRunning));
  EXPECT_FALSE(Exists(install.IndexFile()));
  EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
}

// The waiting run holds the waiting place until the running one has ended,
// and leaves it before it lists the folder, so that a save made during its
// run starts a new waiting run.
TEST_F(IndexerMainTest, TheWaitingRunLeavesTheWaitingPlaceBeforeItIndexes) {
  RunningIndexer running(install);
  std::atomic<bool> placeTakenWhileWaiting{false};
  std::thread ending([&] {
    // Looked at without a lock of our own, which would stand in the run's way.
    const std::string place = install.program / kWaitingLockName;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!placeTakenWhileWaiting && std::chrono::steady_clock::now() < deadline) {
      placeTakenWhileWaiting = testing_support::FlockHeld(place);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    running.End();
  });
  bool placeFreeWhileIndexing = false;
  platform::SetDoEventsHook([&] {  // the silent run's first step
    InstanceLock waiting(kWaitingLockName);
    placeFreeWhileIndexing = waiting.Acquire(std::chrono::milliseconds(0));
  });
  const int status = IndexerMain("runSilent", showWindow, std::chrono::seconds(30));
  platform::SetDoEventsHook(nullptr);
  ending.join();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(placeTakenWhileWaiting);
  EXPECT_TRUE(placeFreeWhileIndexing);
  EXPECT_EQ(install.IndexLines(), kTypicalIndex);
}

TEST_F(IndexerMainTest, ASilentRunGivesUpWhenTheRunningIndexerDoesNotEndInTime) {
  RunningIndexer running(install);
  EXPECT_EQ(IndexerMain("runSilent", showWindow, std::chrono::milliseconds(50)), 0);
  EXPECT_TRUE(Logged(kAlreadyRunning));
  EXPECT_FALSE(Exists(install.IndexFile()));
  EXPECT_FALSE(Exists(install.program / "svr_timing.log"));
}

TEST_F(IndexerMainTest, TheWindowRunEndsAtOnceWhenAnotherIndexerRuns) {
  RunningIndexer running(install);
  // Were the window run to wait, the ending indexer would let it through.
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running.End();
  });
  EXPECT_EQ(IndexerMain("", showWindow), 0);
  ending.join();
  EXPECT_EQ(windowShown, 0);
  EXPECT_TRUE(Logged(kAlreadyRunning));
  EXPECT_FALSE(Logged("Started Program"));
}

}  // namespace
