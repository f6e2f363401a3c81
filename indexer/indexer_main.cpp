#include "indexer_main.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "log/modlog.h"
#include "mod_indexer.h"
#include "platform/events.h"
#include "platform/program.h"

namespace {

constexpr std::chrono::milliseconds kLockRetry{20};

}  // namespace

bool InstanceLock::Acquire(std::chrono::milliseconds wait) {
  const std::string path = platform::ProgramFolder() + name_;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    platform::IoError error;
    if (file_.Open(path, platform::OpenMode::Append, error, /*wait=*/false)) return true;
    if (error.code != EBUSY) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
}

bool RunSilent() {
  platform::DoEvents();
  logToProgramFolderLog(kTimingLogName, "indexer started");
  if (!CreateListofDataFiles()) return false;
  CreateListofKeywords();
  logToProgramFolderLog(kTimingLogName, "indexer finished");
  return true;
}

int IndexerMain(const std::string& commandLine, const std::function<int()>& showWindow,
                std::chrono::milliseconds instanceWait) {
  static ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  const bool silent = !commandLine.empty();
  // A burst of saves starts an indexer for each. Only one silent run waits
  // for the running indexer, and it lists the folder after it has left the
  // waiting place, so it covers the save of every run that found the place
  // taken: those end at once. A person who starts a second window is told
  // through the log and can try again.
  InstanceLock waiting(kWaitingLockName);
  InstanceLock lock;
  if ((silent && !waiting.Acquire(std::chrono::milliseconds(0))) ||
      !lock.Acquire(silent ? instanceWait : std::chrono::milliseconds(0))) {
    logMessage(kAlreadyRunning, 0);
    return EXIT_SUCCESS;
  }
  waiting.Release();
  std::string logFile, errorFile, tempFile;
  gLog.init(logFile, errorFile, tempFile, false, 0);
  LoadIniPaths();
  if (silent) return RunSilent() ? EXIT_SUCCESS : EXIT_FAILURE;
  return showWindow();
}
