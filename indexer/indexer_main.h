// The indexer's start-up: one instance at a time, the program log, the
// settings, then the silent run or the window.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/files.h"

// Held by the running indexer for its whole run; the "." keeps it out of
// every listing.
inline constexpr char kInstanceLockName[] = ".Indexer.lock";
// Held by the one silent run that waits for the running indexer to end.
inline constexpr char kWaitingLockName[] = ".Indexer.waiting";
// How long a silent run waits for a running indexer to end before it gives up:
// the server asks for a new index after every saved data file, and a request
// that arrives during a run must still be served.
inline constexpr std::chrono::seconds kRunningInstanceWait{60};
inline constexpr char kAlreadyRunning[] = "Indexer called, but already running - exiting";

// An exclusive lock on a file of the program folder that tells whether another
// indexer holds the same place.
class InstanceLock {
 public:
  explicit InstanceLock(const char* name = kInstanceLockName) : name_(name) {}
  // True once this program holds the lock; waits up to wait for another
  // instance to let go of it. A lock that cannot be taken for any other
  // reason (no lock file can be made) does not stop the run.
  bool Acquire(std::chrono::milliseconds wait);
  void Release() { file_.Close(); }

 private:
  const char* name_;
  platform::LockedFile file_;
};

// The silent run: the timing lines around both index steps. False when
// indexing failed.
bool RunSilent();

// Main's steps. Any non-empty command line selects the silent run; an empty
// one calls showWindow, which returns the exit status once the window has
// closed. Returns the program's exit status.
int IndexerMain(const std::string& commandLine, const std::function<int()>& showWindow,
                std::chrono::milliseconds instanceWait = kRunningInstanceWait);
