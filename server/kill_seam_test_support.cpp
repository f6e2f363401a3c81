/*
 * Keeps the seam's state for the process. Arm resets the count and sets the target, the moment and
 * the filter. kill_seam_before counts each qualifying call and ends the process at the target when
 * the moment is Before. kill_seam_after, run once the library call has returned, ends it at the
 * same count when the moment is After.
 */
#include "kill_seam_test_support.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kill_seam {
namespace {

bool armed = false;
long target = 0;
long counted = 0;
When moment = When::After;
bool changingOnly = false;
int reportTo = -1;

// Straight to the kernel: the seam's own writes are no calls of the program.
void Tell(const char* name, const char* path) {
  char line[4096];
  const int size = std::snprintf(line, sizeof line, "%s\t%s\n", name, path ? path : "");
  // snprintf returns the untruncated length, so a long path is cut to what the buffer holds,
  // leaving out its terminating zero.
  if (size > 0) syscall(SYS_write, reportTo, line, std::min<std::size_t>(size, sizeof line - 1));
}

}  // namespace

void Arm(long nth, When when, Counted which, int report) {
  target = nth;
  moment = when;
  changingOnly = which == Counted::ChangingCalls;
  reportTo = report;
  counted = 0;
  armed = true;
}

void Disarm() { armed = false; }

}  // namespace kill_seam

extern "C" void kill_seam_before(const char* name, const char* path, int changesFiles) {
  using namespace kill_seam;
  if (!armed || (changingOnly && !changesFiles)) return;
  const int kept = errno;
  ++counted;
  if (reportTo >= 0) Tell(name, path);
  errno = kept;
  if (counted == target && moment == When::Before) _exit(kKilled);
}

extern "C" void kill_seam_after() {
  using namespace kill_seam;
  if (armed && counted == target && moment == When::After) _exit(kKilled);
}
