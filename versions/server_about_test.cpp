// The server window's About command starts the real version viewer from the
// program folder. The viewer runs unattended, as the test does, so it tells
// of the programs that are missing in dialogs.log, and is ended afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "server/frm_orvanta_server.h"
#include "versions_test_support.h"

namespace {

// The process that runs the program file at path; -1 when there is none.
pid_t ProcessRunning(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char target[PATH_MAX] = {};
    const ssize_t n = readlink((entry.path() / "exe").c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) return std::stoi(name);
  }
  return -1;
}

TEST(ServerAboutTest, StartsTheVersionViewer) {
  // The viewer inherits these: it must never wait at a box on a screen.
  setenv("ORVANTA_UNATTENDED", "1", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing_support::InstalledProgram program("OrvantaServer");
  const std::string viewer = program / "Verscope";
  versions_test::PlaceProgram("Verscope", viewer);
  frmOrvantaServer server;
  server.mnuHelpAbout_Click();

  // All programs but the viewer are missing: five warnings.
  const std::string dialogs = program / "dialogs.log";
  auto warnings = [&] {
    const std::string text = testing_support::ReadFile(dialogs);
    std::size_t count = 0;
    for (std::size_t at = 0;
         (at = text.find(", Verscope, Verscope, Can't open the file", at)) != std::string::npos;
         ++at)
      ++count;
    return count;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (warnings() < 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(warnings(), 5u) << testing_support::ReadFile(dialogs);

  const pid_t running = ProcessRunning(viewer);
  ASSERT_GT(running, 0) << "the viewer is not running";
  kill(running, SIGTERM);
  while (ProcessRunning(viewer) > 0 && std::chrono::steady_clock::now() < deadline) {
    platform::ReapEndedChildren();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace
