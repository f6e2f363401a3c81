// Programs with windows started where there is no display at all: each says
// so in one line on standard error and ends with status 2, where Qt would
// abort, and touches nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/test_support.h"

namespace {

constexpr std::chrono::seconds kWaitLimit{30};

std::set<std::string> Snapshot(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().string());
  return names;
}

// The exit status, or -1 when the program had to be killed.
int WaitForExit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  int code = -1;
  while (!platform::ChildEnded(pid, &code)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      while (!platform::ChildEnded(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return code;
}

TEST(NoDisplayTest, AWindowProgramSaysSoOnStandardErrorAndEndsWithStatus2) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
  } cases[] = {
      {"OrvantaServer", {}},
      {"Indexer", {}},
      {"Indexer", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " with " + std::to_string(c.arguments.size()) + " argument(s)");
    testing_support::TempFolder outer;
    const std::string program = outer.path() + "program/";
    std::filesystem::create_directories(program);
    std::filesystem::copy_file(std::string(ORVANTA_BIN_DIR) + "/" + c.program, program + c.program);
    testing_support::WriteFile(program + "netServer.ini",
                               "[server]\r\ndataPath=" + program + "\r\n");
    const std::string errors = outer.path() + "stderr.txt";
    const auto before = Snapshot(program);

    // The shell only sends standard error to a file before it becomes the program.
    std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"",
                                          program + c.program};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const platform::Spawned started = platform::SpawnProgram("/bin/sh", arguments, outer.path());
    ASSERT_TRUE(started.started());
    EXPECT_EQ(WaitForExit(started.pid), 2);

    const std::string said = testing_support::ReadFile(errors);
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
    EXPECT_NE(said.find(c.program + ": no display"), std::string::npos) << said;
    EXPECT_EQ(Snapshot(program), before);
  }
}

}  // namespace
