#include "search_until_answered.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/program_log.h"
#include "foundation/retry_pause.h"
#include "platform/events.h"
#include "platform/file_info.h"
#include "server_search.h"

namespace {

// How often a waiting search looks whether it is still asked for, and lets
// a window it shows run.
constexpr std::chrono::milliseconds kLookAgain{250};

// Keeps the program's log lines back for its lifetime.
class LogHeldBack {
 public:
  LogHeldBack() : kept_(&programLog()) { setProgramLog(nullptr); }
  ~LogHeldBack() { setProgramLog(kept_); }
  LogHeldBack(const LogHeldBack&) = delete;
  LogHeldBack& operator=(const LogHeldBack&) = delete;

 private:
  ProgramLog* kept_;
};

// The criteria file as it is now: none when it is gone or is no regular file.
std::optional<platform::FileIdentity> criteriaNow(const std::string& fileCriteria) {
  platform::FileInfo info;
  platform::IoError error;
  if (!platform::ReadFileInfo(fileCriteria, info, error) || info.directory) return std::nullopt;
  return info.identity;
}

// Waits out one pause; false as soon as the search is no longer asked for.
bool waitWhileAsked(const std::string& fileCriteria,
                    const std::optional<platform::FileIdentity>& asked) {
  const auto end = std::chrono::steady_clock::now() + RetryPause();
  for (;;) {
    if (!asked || criteriaNow(fileCriteria) != asked) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    platform::DoEvents();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLookAgain, end - now));
  }
}

}  // namespace

bool RunServerSearchUntilAnswered(const std::string& fileCriteria, const std::string& fileOutput,
                                  const std::string& fileConfirm) {
  // The search as the server handed it over: a file put in its place later
  // belongs to a newer search, whatever it holds.
  const std::optional<platform::FileIdentity> asked = criteriaNow(fileCriteria);
  SearchOutcome outcome = RunServerSearch(fileCriteria, fileOutput, fileConfirm);
  int tries = 1;
  while (!outcome.answered) {
    programLog().log(outcome.failure + " - tried again in " + RetryPauseText(), 0);
    if (!waitWhileAsked(fileCriteria, asked)) {
      programLog().log(
          "Gatherer : " + fileCriteria + " is no longer asked for - the search ends unanswered", 0);
      return false;
    }
    LogHeldBack quiet;
    outcome = RunServerSearch(fileCriteria, fileOutput, fileConfirm);
    ++tries;
  }
  if (tries > 1)
    programLog().log("Gatherer : " + fileCriteria + " answered at try " + std::to_string(tries), 0);
  return true;
}
