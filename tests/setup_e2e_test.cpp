// The real setup program as the administrator and the server meet it: ended
// at once by any argument, shown without one until it is told to end, and
// started by the server that finds no settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "server_installation.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every file and folder below folder with its size and time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(
    const std::string& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                      entry.last_write_time()};
  return entries;
}

struct Ended {
  bool ended = false;
  int status = -1;        // the exit status, or 128 + the signal
  double cpuSeconds = 0;  // user and system time of the run
};

// Waits for a child of this process to end; kills it when it does not.
Ended WaitForChild(pid_t pid) {
  Ended result;
  int status = 0;
  rusage usage{};
  result.ended = WaitUntil([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; });
  if (!result.ended) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return result;
}

// True once the process handles SIGTERM itself: from then on the signal
// ends it as its Exit does.
bool HandlesTerm(pid_t pid) {
  return WaitUntil([pid] {
    std::istringstream status(
        testing_support::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("SigCgt:"))
        return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    return false;
  });
}

// The environments a program may meet: none to show windows in, Qt's own
// offscreen platform, and a display that does not answer.
enum class Screen { None, Offscreen, Unreachable };

void Use(Screen screen) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
  if (screen == Screen::Offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (screen == Screen::Unreachable) setenv("DISPLAY", ":97", 1);
}

class SetupProgramTest : public ::testing::Test {
 protected:
  SetupProgramTest() { install.UseRealProgram("Outfitter"); }
  ~SetupProgramTest() override { Use(Screen::Offscreen); }

  pid_t Start(const std::vector<std::string>& arguments = {}) {
    const platform::Spawned started =
        platform::SpawnProgram(install.ProgramFile("Outfitter"), arguments, install.parent);
    EXPECT_TRUE(started.started());
    return started.pid;
  }
  // A users database in the data folder, so that nothing is reported.
  void WithUsers() { install.WriteUsers({{"Ann", install.UserFolder("Ann")}}); }

  ServerInstallation install;
};

TEST_F(SetupProgramTest, AnyArgumentEndsItAtOnceWithoutTouchingAnything) {
  WithUsers();
  const std::vector<std::vector<std::string>> argumentLists = {
      {"x"}, {" "}, {""}, {"-platform"}, {"-platform", "offscreen"}, {"runSilent", "now"}};
  for (Screen screen : {Screen::None, Screen::Offscreen, Screen::Unreachable}) {
    Use(screen);
    for (const auto& arguments : argumentLists) {
      SCOPED_TRACE("screen " + std::to_string(static_cast<int>(screen)) + ", first argument '" +
                   arguments[0] + "'");
      const auto before = Snapshot(install.parent);
      const Ended run = WaitForChild(Start(arguments));
      ASSERT_TRUE(run.ended) << "still running";
      EXPECT_EQ(run.status, 0);
      // It does next to nothing: well under a second of the machine's time.
      EXPECT_LT(run.cpuSeconds, 1.0);
      EXPECT_EQ(Snapshot(install.parent), before);
    }
  }
}

TEST_F(SetupProgramTest, WithoutADisplayItSaysSoAndEndsWithStatus2) {
  WithUsers();
  Use(Screen::None);
  const auto before = Snapshot(install.parent);
  const Ended run = WaitForChild(Start());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Snapshot(install.parent), before);
}

TEST_F(SetupProgramTest, APlainStartWritesNothingAndEndsOnSigterm) {
  WithUsers();
  unsetenv("ORVANTA_UNATTENDED");
  const auto before = Snapshot(install.parent);
  const pid_t pid = Start();
  ASSERT_TRUE(HandlesTerm(pid));
  kill(pid, SIGTERM);
  const Ended run = WaitForChild(pid);
  ASSERT_TRUE(run.ended) << "SIGTERM did not end it";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Snapshot(install.parent), before);
}

TEST_F(SetupProgramTest, AMissingDataFolderIsReportedInTheDialogsLog) {
  install.WriteSettings(install.root + "missing/", install.backup);
  const std::string dialogs = install.ProgramFile("dialogs.log");
  const pid_t pid = Start();
  const bool reported = WaitUntil([&] {
    const std::string said = ReadFile(dialogs);
    return said.find("User path invalid - using default path of " + install.program) !=
               std::string::npos &&
           said.find("No Users Path") != std::string::npos &&
           said.find("The users dataPath is invalid - you need to run server setup") !=
               std::string::npos;
  });
  ASSERT_TRUE(HandlesTerm(pid));
  kill(pid, SIGTERM);
  const Ended run = WaitForChild(pid);
  EXPECT_TRUE(reported) << ReadFile(dialogs);
  EXPECT_EQ(Lines(ReadFile(dialogs)).size(), 2u) << ReadFile(dialogs);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
}

TEST_F(SetupProgramTest, SigtermEndsItWhileABoxOfItsStartIsOpen) {
  install.WriteSettings(install.root + "missing/", install.backup);
  unsetenv("ORVANTA_UNATTENDED");  // the start-up's boxes wait for an answer
  const pid_t pid = Start();
  ASSERT_TRUE(HandlesTerm(pid));
  kill(pid, SIGTERM);
  const Ended run = WaitForChild(pid);
  ASSERT_TRUE(run.ended) << "SIGTERM did not end it";
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(Exists(install.ProgramFile("dialogs.log")));
}

// The processes of this program whose parent is this test.
std::vector<pid_t> OurChildrenRunning(const std::string& program) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) != program || error) continue;
    std::istringstream status(testing_support::ReadFile(entry.path() / "status"));
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("PPid:") && std::stol(line.substr(5)) == getpid())
        found.push_back(std::stoi(name));
  }
  return found;
}

TEST(SetupFromTheServerTest, TheServerThatFindsNoSettingsStartsTheRealSetupProgram) {
  // The setup program outlives the server that starts it; it comes to this
  // test, which can then end it and learn how it ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ServerInstallation install;
  install.RemoveSettings();
  install.UseRealProgram("Outfitter");
  ASSERT_TRUE(install.Start());
  ASSERT_TRUE(install.WaitForExit());
  EXPECT_EQ(install.exitCode(), 1);

  std::vector<pid_t> setup;
  ASSERT_TRUE(WaitUntil([&] {
    setup = OurChildrenRunning(install.ProgramFile("Outfitter"));
    return !setup.empty();
  })) << "the setup program did not run";
  ASSERT_EQ(setup.size(), 1u);
  ASSERT_TRUE(HandlesTerm(setup[0]));
  kill(setup[0], SIGTERM);
  const Ended run = WaitForChild(setup[0]);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(Exists(install.ProgramFile("netServer.ini")));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace e2e
