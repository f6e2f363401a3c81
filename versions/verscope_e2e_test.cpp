// The real Verscope in a program folder of its own, offscreen and
// unattended: its boxes go to dialogs.log, it writes nothing else, a named
// pipe in a program's place does not stop its list, and it ends with status
// 0 on SIGTERM or SIGINT; without any display it says so and ends with
// status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "versions_test_support.h"

extern char** environ;

namespace {

using testing_support::ReadFile;

constexpr std::chrono::seconds kWaitLimit{60};

// The lines of a file, each without its CR LF.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = ReadFile(path);
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class VerscopeProgramTest : public ::testing::Test {
 protected:
  VerscopeProgramTest() {
    versions_test::PlaceProgram("Verscope", program);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  }
  ~VerscopeProgramTest() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program with the environment of the test, less the names
  // left out and plus the settings given; its standard error goes to a file.
  void Start(const std::vector<std::string>& leftOut, const std::vector<std::string>& added,
             const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end() &&
          name != "XDG_RUNTIME_DIR")
        environment.push_back(text);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    environment.insert(environment.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The exit status, or -1 when the program has not ended within the limit.
  int WaitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  void Signal(int signal) { kill(pid_, signal); }

  bool WaitForLines(const std::string& path, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (Lines(path).size() < count) {
      if (std::chrono::steady_clock::now() >= deadline || waitpid(pid_, nullptr, WNOHANG) != 0)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Waits for the box of each program that cannot be read, and checks that
  // there are no others; otherwise says what it means when they do not come.
  void ExpectUnreadablePrograms(std::size_t count, const std::string& otherwise) {
    ASSERT_TRUE(WaitForLines(folder / "dialogs.log", count))
        << otherwise << "\ndialogs.log: " << ReadFile(folder / "dialogs.log")
        << "\nstandard error: " << ReadFile(errors);
    const std::vector<std::string> lines = Lines(folder / "dialogs.log");
    EXPECT_EQ(lines.size(), count);
    for (const std::string& line : lines)
      EXPECT_NE(line.find(", Verscope, Verscope, Can't open the file, OK"), std::string::npos)
          << line;
  }

  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  testing_support::TempFolder folder;
  testing_support::TempFolder outside;  // the runtime folder and standard error
  const std::string program = folder / "Verscope";
  const std::string runtime = outside / "runtime";
  const std::string errors = outside / "stderr.txt";

 private:
  pid_t pid_ = -1;
};

TEST_F(VerscopeProgramTest, UnattendedItLogsAWarningPerMissingProgramAndEndsOnASignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove(folder / "dialogs.log");
    Start({"DISPLAY", "WAYLAND_DISPLAY"}, {"QT_QPA_PLATFORM=offscreen", "ORVANTA_UNATTENDED=1"},
          {"these", "are", "ignored"});
    // The five programs other than itself are missing.
    ExpectUnreadablePrograms(5, "");
    if (HasFatalFailure()) return;
    Signal(signal);
    EXPECT_EQ(WaitForEnd(), 0) << "standard error: " << ReadFile(errors);
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"Verscope", "dialogs.log"}));
  }
}

TEST_F(VerscopeProgramTest, AProgramFileThatIsANamedPipeDoesNotStopTheList) {
  for (const char* name : {"OrvantaServer", "Outfitter", "Indexer"})
    versions_test::PlaceProgram(name, folder / name);
  // Nobody writes to it: an open that waits for a writer waits for ever.
  ASSERT_EQ(mkfifo((folder / "Gatherer").c_str(), 0755), 0);
  Start({"DISPLAY", "WAYLAND_DISPLAY"}, {"QT_QPA_PLATFORM=offscreen", "ORVANTA_UNATTENDED=1"});
  // A box for the pipe, then one for Monitor, which is missing and listed
  // after it.
  ExpectUnreadablePrograms(2, "the list stopped at the pipe in place of Gatherer");
  if (HasFatalFailure()) return;
  Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), 0) << "standard error: " << ReadFile(errors);
}

TEST_F(VerscopeProgramTest, WithoutADisplayItSaysSoAndEnds) {
  Start({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, {});
  EXPECT_EQ(WaitForEnd(), 2);
  const std::string said = ReadFile(errors);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"Verscope"}));
}

}  // namespace
