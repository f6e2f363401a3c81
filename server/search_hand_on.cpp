// The search hand-off: a confirmed search request becomes the search worker's
// under its in-progress name, and the worker is started on it.
#include "cdiaryserver.h"
#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "platform/files.h"
#include "platform/program.h"
#include "server_startup.h"
#include "server_state.h"
#include "taken_request.h"

namespace {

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
  const std::string inProgress = baseName + "_IN_PROGRESS";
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
  if (!workers_.Start(user.DisplayName, worker, arguments, failure)) {
    request.GiveBack();
    return RequestOutcome::Failed("FindData : could not start " + worker + " - " +
                                  oneLine(failure) + " - " + baseName + " waits for a later scan");
  }
  // Handed on: only its ".OK" is left to delete. Should the server end
  // before, the next start hands it on again.
  request.Finish(failure);
  return RequestOutcome::Done();
}
