// The real server starting the other programs from a program folder whose
// path holds blanks, and reaping each of them when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "server_installation.h"

namespace {

using e2e::ServerInstallation;
using e2e::WaitUntil;

// The children of pid that have ended and wait to be reaped, as /proc tells.
std::vector<std::string> ZombieChildren(pid_t pid) {
  std::vector<std::string> zombies;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string line = testing_support::ReadFile(entry.path() / "stat");
    if (line.empty()) continue;  // it has ended
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    std::istringstream rest(line.substr(nameEnd + 1));
    if (rest >> state >> parent && state == 'Z' && parent == pid)
      zombies.push_back(line.substr(0, nameEnd + 1));
  }
  return zombies;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "; ";
  return text;
}

class ServerInAFolderWithBlanksTest : public ::testing::Test {
 protected:
  testing_support::TempFoldersWithBlanks blanks;
  ServerInstallation install;
};

TEST_F(ServerInAFolderWithBlanksTest, NotConfiguredItStartsTheSetupProgram) {
  ASSERT_NE(install.program.find(' '), std::string::npos);
  install.RemoveSettings();
  ASSERT_TRUE(install.Start());
  ASSERT_TRUE(install.WaitForExit()) << "the server did not end by itself";
  EXPECT_EQ(install.WaitForCalls("Outfitter", 1), std::vector<std::string>{""});
}

// The indexer at the start and the search worker for a request: each is
// started, and reaped as soon as it ends, while the server runs on.
TEST_F(ServerInAFolderWithBlanksTest, ItStartsTheIndexerAndTheSearchWorkerAndReapsThem) {
  ASSERT_TRUE(install.StartRunning());
  EXPECT_EQ(install.WaitForCalls("Indexer", 1), std::vector<std::string>{"runSilent"});
  install.Put("Ann", "REQUEST.TXT", "[search]\r\ndetail=lunch\r\n");
  install.Put("Ann", "REQUEST.TXT.OK");
  const std::vector<std::string> searches = install.WaitForCalls("Gatherer", 1);
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0], install.UserFile("Ann", "REQUEST.TXT_IN_PROGRESS") + ", " +
                             install.UserFile("Ann", "RESULTS.TXT") + ", " +
                             install.UserFile("Ann", "RESULTS.TXT.OK"));
  EXPECT_TRUE(WaitUntil([&] { return ZombieChildren(install.pid()).empty(); }))
      << "ended programs stay zombies: " << Joined(ZombieChildren(install.pid()));
  EXPECT_TRUE(install.Alive());
  EXPECT_TRUE(install.Stop());
}

}  // namespace
