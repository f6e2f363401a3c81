#include "search_workers.h"

#include <chrono>
#include <vector>

#include "foundation/launcher.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// How long ending workers may take before they are killed, and then how long
// they may take to go: the server's own end must come within a second.
constexpr std::chrono::milliseconds kEndWait{300};
constexpr std::chrono::milliseconds kReapWait{200};

}  // namespace

void SearchWorkers::TakeOver(SearchWorkers& other) { running_.merge(other.running_); }

void SearchWorkers::ForgetEnded() {
  std::erase_if(running_, [](const auto& worker) { return platform::ChildEnded(worker.second); });
}

bool SearchWorkers::MayStart(const std::string& user) {
  ForgetEnded();
  return running_.size() < kMostAtOnce && !running_.contains(platform::UpperAscii(user));
}

std::size_t SearchWorkers::Running() {
  ForgetEnded();
  return running_.size();
}

bool SearchWorkers::Start(const std::string& user, const std::string& program,
                          const std::string& arguments, std::string& failure) {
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
  running_[platform::UpperAscii(user)] = worker.pid;
  return true;
}

void SearchWorkers::EndAll() {
  std::vector<platform::ProcessId> pids;
  for (const auto& worker : running_) pids.push_back(worker.second);
  platform::EndChildren(pids, kEndWait, kReapWait);
  running_.clear();
}
