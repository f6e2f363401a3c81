// The real Monitor in a temporary installation: how it starts and ends, and
// what its polls do to the server's running lock, stale or held by a real
// server.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "server_installation.h"

namespace {

using e2e::ChildProgram;
using e2e::Exists;
using e2e::ReadFile;
using e2e::ServerInstallation;
using e2e::WaitUntil;
using e2e::WriteFile;

const char kLock[] = "SERVER.RUNNING";

// What happens to SERVER.RUNNING in the program folder, in order: every open
// of it (a poll opens it to delete it), the close of a writer (the server
// letting go) and its deletion.
class LockWatch {
 public:
  explicit LockWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_DELETE);
  }
  ~LockWatch() { close(fd_); }

  // Reads the events so far.
  void Read() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + event->len;
        if (event->len == 0 || std::string(event->name) != kLock) continue;
        if (event->mask & IN_OPEN) ++opens;
        if (event->mask & IN_CLOSE_WRITE) opensAtWriterClose = opens;
        if (event->mask & IN_DELETE) opensAtDelete = opens;
      }
    }
  }
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = e2e::kWaitLimit) {
    return WaitUntil(
        [&] {
          Read();
          return condition();
        },
        limit);
  }

  int opens = 0;
  int opensAtWriterClose = -1;
  int opensAtDelete = -1;

 private:
  int fd_ = -1;
};

std::string DialogsLog(const ServerInstallation& install) {
  return ReadFile(install.ProgramFile("dialogs.log"));
}

TEST(MonitorProgramTest, WithoutTheSettingsFileItSaysSoAndEnds) {
  ServerInstallation install;
  install.RemoveSettings();
  ChildProgram monitor;
  ASSERT_TRUE(install.StartMonitor(monitor, {"ignored", "arguments"}));
  ASSERT_TRUE(monitor.WaitForExit()) << "the Monitor did not end by itself";
  EXPECT_EQ(monitor.exitCode(), 0);
  EXPECT_NE(DialogsLog(install).find("This program must be run from the Server program Path"),
            std::string::npos)
      << DialogsLog(install);
}

TEST(MonitorProgramTest, WithoutADisplayItSaysSoInOneLineAndEndsWithTwo) {
  ServerInstallation install;
  const std::string errors = install.parent + "stderr";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  install.UseRealProgram("Monitor");
  ChildProgram monitor;
  ASSERT_TRUE(monitor.Start("/bin/sh",
                            {"-c", "exec \"$0\" 2>\"$1\"", install.ProgramFile("Monitor"), errors},
                            install.parent));
  ASSERT_TRUE(monitor.WaitForExit());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(monitor.exitCode(), 2);
  EXPECT_EQ(e2e::Lines(ReadFile(errors)).size(), 1u) << ReadFile(errors);
}

// Polling goes off with the failed share check: nothing touches the stale lock.
TEST(MonitorProgramTest, AFailedShareCheckLeavesAStaleLockAlone) {
  ServerInstallation install;
  WriteFile(install.ProgramFile(kLock), "20031002 14:05:09 , started server\r\n");
  LockWatch watch(install.program);
  ChildProgram monitor;
  ASSERT_TRUE(install.StartMonitor(monitor));
  ASSERT_TRUE(WaitUntil([&] {
    return DialogsLog(install).find("You need to share the folder - ") != std::string::npos;
  })) << "no share check box; dialogs.log: "
      << DialogsLog(install);
  std::this_thread::sleep_for(std::chrono::seconds(12));  // more than two polls' time
  watch.Read();
  EXPECT_TRUE(Exists(install.ProgramFile(kLock)));
  EXPECT_EQ(watch.opens, 0);
  EXPECT_TRUE(monitor.Alive());
  ASSERT_TRUE(monitor.Stop(SIGTERM));
  EXPECT_EQ(monitor.exitCode(), 0);
}

class SharedMonitorTest : public ::testing::Test {
 protected:
  ServerInstallation install;
  testing_support::PrivateSmbd smbd{install.clients};
  LockWatch watch{install.program};
  ChildProgram monitor;
};

TEST_F(SharedMonitorTest, AStaleLockGoesAtTheFirstPoll) {
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  WriteFile(install.ProgramFile(kLock), "20031002 14:05:09 , started server\r\n");
  watch.Read();
  const int written = watch.opens;
  ASSERT_TRUE(install.StartMonitor(monitor));
  ASSERT_TRUE(watch.WaitFor([&] { return watch.opensAtDelete >= 0; }))
      << "the stale lock is still there; dialogs.log: " << DialogsLog(install);
  EXPECT_EQ(watch.opensAtDelete - written, 1);
  EXPECT_FALSE(Exists(install.ProgramFile(kLock)));
  ASSERT_TRUE(monitor.Stop(SIGINT));
  EXPECT_EQ(monitor.exitCode(), 0);
}

TEST_F(SharedMonitorTest, ARunningServersLockStaysUntouchedAndGoesAtTheFirstPollAfterIt) {
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  ASSERT_TRUE(install.StartRunning());
  const std::string lock = install.ProgramFile(kLock);
  const std::string content = ReadFile(lock);
  watch.Read();
  const int ownOpens = watch.opens;  // the read above
  ASSERT_TRUE(install.StartMonitor(monitor));

  int reads = ownOpens;
  for (int poll = 1; poll <= 3; ++poll) {
    ASSERT_TRUE(watch.WaitFor([&] { return watch.opens - reads >= poll; }))
        << "poll " << poll << " did not come; dialogs.log: " << DialogsLog(install);
    EXPECT_EQ(ReadFile(lock), content) << "after poll " << poll;
    ++reads;
  }
  EXPECT_TRUE(monitor.Alive());

  ASSERT_TRUE(install.Stop());
  ASSERT_TRUE(watch.WaitFor([&] { return watch.opensAtDelete >= 0; }))
      << "the halted server's lock is still there";
  ASSERT_GE(watch.opensAtWriterClose, 0);
  // The first poll after the server let go deletes it: its open came after
  // the close, or just before it, where the poll tested the lock once the
  // server had let go. (The server itself leaves its lock at the halt.)
  const int opensAfterClose = watch.opensAtDelete - watch.opensAtWriterClose;
  EXPECT_GE(opensAfterClose, 0);
  EXPECT_LE(opensAfterClose, 1) << "polls after the server let go left the lock";
  ASSERT_TRUE(monitor.Stop(SIGTERM));
  EXPECT_EQ(monitor.exitCode(), 0);
}

}  // namespace
