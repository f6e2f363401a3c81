// Ending children: asked first, killed after the grace, and never waited for
// without a bound.
#include "process.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>

#include "test_support.h"

namespace {

using testing_support::ProcessState;
using testing_support::WaitUntil;

bool Gone(platform::ProcessId pid) { return ProcessState(pid) == 0; }

TEST(EndChildren, AskedAndThenKilledEveryChildIsReapedOnReturn) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"a child that ends when asked", "exec sleep 600"},
      {"a child that will not end when asked", "trap '' TERM; while :; do sleep 0.01; done"},
  };
  for (const Case& c : cases) {
    const platform::Spawned child = platform::SpawnProgram("/bin/sh", {"-c", c.script});
    ASSERT_TRUE(child.started()) << c.what;
    // The shell has set its trap once it runs its loop's first sleep.
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(child.pid) == 'S'; })) << c.what;
    platform::EndChildren({child.pid}, std::chrono::milliseconds(50), std::chrono::seconds(30));
    EXPECT_TRUE(Gone(child.pid)) << c.what << " is left in state " << ProcessState(child.pid);
  }
}

// A child whose end is held past the wait (as one in the middle of a slow
// read is) is left behind, and reaped once it goes. Its stand-in is a traced
// child: its end is told to its tracer first, and it can be reaped only once
// the tracer lets go.
TEST(EndChildren, AChildNotGoneInTimeIsLeftAndReapedWhenItGoes) {
  int ready[2], attached[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(attached), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // where tracing is confined
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(ready[1], &byte, 1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const pid_t tracer = fork();
  if (tracer == 0) {
    close(hold[1]);
    alarm(60);  // lets go in the end, should the wait never return
    const char traced = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0 ? 1 : 0;
    [[maybe_unused]] ssize_t written = write(attached[1], &traced, 1);
    [[maybe_unused]] ssize_t got = read(hold[0], &byte, 1);
    _exit(0);
  }
  close(hold[0]);
  char traced = 0;
  ASSERT_EQ(read(attached[0], &traced, 1), 1);
  auto letGo = [&] {
    close(hold[1]);
    while (waitpid(tracer, nullptr, 0) < 0 && errno == EINTR) {
    }
  };
  if (!traced) {
    kill(child, SIGKILL);
    letGo();
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    GTEST_SKIP() << "no process may be traced here";
  }

  platform::EndChildren({child}, std::chrono::milliseconds(20), std::chrono::milliseconds(20));
  // Killed, it ends once it is scheduled, which a busy machine may delay past
  // the wait; reaped at once, it would never show as ended and unreaped.
  EXPECT_TRUE(WaitUntil([&] { return ProcessState(child) == 'Z'; }))
      << "the child did not end, or was reaped at once: state " << ProcessState(child);
  letGo();
  EXPECT_TRUE(WaitUntil([&] { return Gone(child); }))
      << "the child left behind was never reaped: state " << ProcessState(child);
  for (int fd : {ready[0], ready[1], attached[0], attached[1]}) close(fd);
}

}  // namespace
