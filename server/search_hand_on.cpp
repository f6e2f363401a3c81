// The search hand-off: a confirmed search request becomes the search worker's
// under its in-progress name, and the worker is started on it; a worker that
// ends unanswered leaves its request to the server again.
#include <cerrno>
#include <chrono>
#include <string_view>

#include "cdiaryserver.h"
#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "platform/files.h"
#include "platform/program.h"
#include "server_startup.h"
#include "server_state.h"
#include "taken_request.h"

namespace {

// The name a request has while its search worker has it.
constexpr char kInProgress[] = "_IN_PROGRESS";

// A message of several lines as one log line.
std::string oneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    line += c == '\n' ? ' ' : c;
  }
  return line;
}

}  // namespace

RequestOutcome cDiaryServer::FindData(const std::string& baseName, const cUser& user) {
  // A request that cannot be handed on stays, with its ".OK", for a later scan.
  const std::string who = baseName + " of " + user.DisplayName;
  const std::string inProgress = baseName + kInProgress;
  // The request becomes the worker's under its in-progress name; a search
  // that cannot start gets it back.
  TakenRequest request;
  std::string failure;
  if (!overRequestLimit(baseName, failure)) request.Take(baseName, failure, inProgress);
  if (!failure.empty()) {
    const std::string reason = "The request " + who + " could not be handed on as " + inProgress +
                               ": " + failure;
    return RequestOutcome::Failed(
        "Error occurred finding data - request not handled. " + reason,
        "Error occurred finding data - request not handled. \r\n" + reason);
  }
  const std::string& folder = user.serverPath;
  const std::string results = JoinPath(folder, "RESULTS.TXT");
  const std::string arguments =
      inProgress + ", " + results + ", " + JoinPath(folder, "RESULTS.TXT.OK");
  const std::string worker = inProgramFolder("Gatherer.exe");
  requestLog("FindData : launching " + worker + " " + arguments);
  if (!workers_.Start(user.DisplayName, worker, arguments, request, failure)) {
    request.GiveBack();
    return RequestOutcome::Failed("FindData : could not start " + worker + " - " +
                                  oneLine(failure) + " - " + baseName + " waits for a later scan");
  }
  // Handed on: only its ".OK" is left to delete. Should the server end
  // before, the next start hands it on again.
  request.Finish(failure);
  return RequestOutcome::Done();
}

void cDiaryServer::TendSearches() {
  for (SearchWorkers::Ended& ended : workers_.Tend()) {
    TakenRequest& request = ended.request;
    const std::string& inProgress = request.path();
    // Answered, or taken away, at the last moment: nothing is left of it.
    if (!platform::NameIsTaken(inProgress)) continue;
    const std::string baseName =
        inProgress.substr(0, inProgress.size() - std::string_view(kInProgress).size());
    const std::string& who = ended.user;
    const std::string search = "The search " + baseName + " of " + who;
    // A newer request of that name is the client's word now: it replaces this one.
    if (ended.why == SearchWorkers::Ended::Why::Replaced || platform::NameIsTaken(baseName)) {
      platform::IoError error;
      if (platform::DeleteFile(inProgress, error) || error.code == ENOENT)
        budget_.Log(inProgress, who, search + " gave way to a newer search");
      else
        budget_.Log(inProgress, who,
                    search + " gave way to a newer search, and " + inProgress +
                        " cannot be deleted - " + error.description);
      continue;
    }
    // Given back under its name with its ".OK", and tried again after the
    // pause, as any request that failed.
    request.GiveBack();
    const std::string confirmation = baseName + ".OK";
    failing_.Due(confirmation);
    const auto limit =
        std::chrono::duration_cast<std::chrono::minutes>(SearchWorkers::kLongestSearch);
    const std::string why = ended.why == SearchWorkers::Ended::Why::TimedOut
                                ? " was not answered in " + std::to_string(limit.count()) +
                                      " min and was ended"
                                : " was ended by a signal";
    budget_.Log(confirmation, who,
                search + why + " - its request is kept - tried again in " + RetryPauseText());
  }
}
