#include "search_workers.h"

#include <utility>

#include "foundation/launcher.h"
#include "platform/files.h"

namespace {

// How long ending workers may take at the program's end before they are
// killed, and then how long they may take to go: the program's own end must
// come within a second.
constexpr std::chrono::milliseconds kEndWait{300};
constexpr std::chrono::milliseconds kReapWait{200};
// A worker asked to end during the scans is killed when it has not gone
// after this; nobody waits for it meanwhile.
constexpr std::chrono::seconds kAskedWait{1};

// The worker's exit status once its results are written.
constexpr int kAnswered = 0;

// Ended by a signal rather than at its own end: 128 + the signal.
bool endedBySignal(int exitCode) { return exitCode >= 128; }

}  // namespace

void SearchWorkers::TakeOver(SearchWorkers& other) {
  running_.merge(other.running_);
  ended_.insert(ended_.end(), other.ended_.begin(), other.ended_.end());
  other.ended_.clear();
}

void SearchWorkers::Reap() {
  std::erase_if(running_, [this](const auto& entry) {
    const Worker& worker = entry.second;
    int exitCode = -1;
    if (!platform::ChildEnded(worker.pid, &exitCode)) return false;
    // A worker that came to its own end has answered, or found its request
    // gone; one ended by a signal has left its request behind.
    if (exitCode == kAnswered) return true;
    if (worker.asked)
      ended_.push_back({worker.user, worker.request, worker.ending});
    else if (endedBySignal(exitCode))
      ended_.push_back({worker.user, worker.request, Ended::Why::Signalled});
    return true;
  });
}

bool SearchWorkers::MayStart(const std::string& user) {
  Reap();
  return running_.size() < kMostAtOnce && !running_.contains(platform::UpperAscii(user));
}

std::size_t SearchWorkers::Running() {
  Reap();
  return running_.size();
}

bool SearchWorkers::Start(const std::string& user, const std::string& program,
                          const std::string& arguments, const TakenRequest& request,
                          std::string& failure) {
  const std::string file = programFile(program);
  switch (platform::KindOfFile(file)) {
    case platform::FileKind::Program:
      break;
    case platform::FileKind::ProgramNotRunnable:
      failure = shellErrorText(5, program);
      return false;
    default:
      failure = shellErrorText(2, program);
      return false;
  }
  const platform::Spawned worker = platform::SpawnProgram(file, {arguments});
  if (!worker.started()) {
    failure = platform::MakeIoError(worker.error, file).description;
    return false;
  }
  Worker& started = running_[platform::UpperAscii(user)];
  started = Worker{};
  started.pid = worker.pid;
  started.user = user;
  started.request = request;
  started.started = now_();
  return true;
}

void SearchWorkers::Ask(Worker& worker, Ended::Why why) {
  worker.asked = true;
  worker.ending = why;
  worker.askedAt = now_();
  platform::SignalChild(worker.pid, /*force=*/false);
}

bool SearchWorkers::MakeWayFor(const std::string& user) {
  auto found = running_.find(platform::UpperAscii(user));
  if (found == running_.end()) return false;
  Worker& worker = found->second;
  // One asked to end at its time limit has waited to try again as well.
  if (worker.asked) {
    worker.ending = Ended::Why::Replaced;
    return true;
  }
  if (now_() - worker.started < RetryPause()) return false;
  Ask(worker, Ended::Why::Replaced);
  return true;
}

std::vector<SearchWorkers::Ended> SearchWorkers::Tend() {
  Reap();
  const Clock::time_point now = now_();
  for (auto& [key, worker] : running_) {
    if (!worker.asked && now - worker.started >= kLongestSearch)
      Ask(worker, Ended::Why::TimedOut);
    else if (worker.asked && now - worker.askedAt >= kAskedWait)
      platform::SignalChild(worker.pid, /*force=*/true);
  }
  return std::exchange(ended_, {});
}

void SearchWorkers::EndAll() {
  std::vector<platform::ProcessId> pids;
  for (const auto& worker : running_) pids.push_back(worker.second.pid);
  platform::EndChildren(pids, kEndWait, kReapWait);
  running_.clear();
}
