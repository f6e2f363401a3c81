/*
 * Holds process-wide state: a DoEvents hook, a busy-pointer hook called by BusyCursor's
 * constructor and destructor, and a termination flag. Hooks are empty until set, and calls before
 * that do nothing.
 */
#include "events.h"

#include <atomic>
#include <utility>

namespace platform {
namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void DoEvents() {
  if (Hook()) Hook()();
}

void SetDoEventsHook(std::function<void()> hook) { Hook() = std::move(hook); }

namespace {
std::function<void(bool)>& CursorHook() {
  static std::function<void(bool)> hook;
  return hook;
}
}  // namespace

BusyCursor::BusyCursor() {
  if (CursorHook()) CursorHook()(true);
}
BusyCursor::~BusyCursor() {
  if (CursorHook()) CursorHook()(false);
}
void SetBusyCursorHook(std::function<void(bool)> hook) { CursorHook() = std::move(hook); }

namespace {
std::atomic<bool> terminationRequested{false};
// Checked at compile time so a signal handler may store it; relaxed order suffices for a lone
// flag.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void RequestTermination() { terminationRequested.store(true, std::memory_order_relaxed); }
bool TerminationRequested() { return terminationRequested.load(std::memory_order_relaxed); }

}  // namespace platform
