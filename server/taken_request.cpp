#include "taken_request.h"

#include <cerrno>
#include <vector>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "platform/events.h"
#include "platform/files.h"

namespace {

constexpr std::string_view kTaken = ".taken";
constexpr std::string_view kTakenConfirmation = ".taken.OK";
constexpr std::string_view kInProgress = "_IN_PROGRESS";
// A request whose every name fits a folder: its hidden names and its
// in-progress name, and the free names it may go back under.
constexpr std::size_t kLongestTakenName = platform::kLongestName - kInProgress.size();
// Free names tried for a request given back while its client has put another
// file under its name.
constexpr int kFreeNamesTried = 100;

using Step = TakenRequest::Step;

std::function<void(Step)>& Hook() {
  static std::function<void(Step)> hook;
  return hook;
}

void reached(Step step) {
  if (Hook()) Hook()(step);
}

std::string takenName(const std::string& folder, const std::string& name) {
  return folder + "." + name + std::string(kTaken);
}

std::string takenConfirmation(const std::string& folder, const std::string& name) {
  return folder + "." + name + std::string(kTakenConfirmation);
}

// The kinds of request that are taken up: only those are given back.
bool isTakenKind(const std::string& name) {
  const std::string kind = platform::UpperAscii(name.substr(0, name.find('.')));
  for (const char* taken : {"ADD", "_CHANGE_REQUEST", "MESSAGE", "FIND", "REQUEST"})
    if (kind == taken) return true;
  return false;
}

bool sameFile(const std::string& a, const std::string& b) {
  const auto one = platform::ReadFileStamp(a);
  const auto two = platform::ReadFileStamp(b);
  return one && two && one->device == two->device && one->inode == two->inode;
}

// Where a taken request goes back to: its own name, unless the client has put
// something there (or a ".OK") meanwhile; then the first free name of its
// kind (the kind is the name up to its first "."), cut to fit. "" when none
// is free.
std::string nameToGiveBack(const std::string& folder, const std::string& name,
                           const std::string& taken) {
  const std::string own = folder + name;
  // Both names of one file, from a rename cut short: the rename is completed.
  if (sameFile(own, taken)) return own;
  if (!platform::NameIsTaken(own) && !platform::NameIsTaken(own + ".OK")) return own;
  for (int k = 1; k <= kFreeNamesTried; ++k) {
    const std::string suffix = "." + std::to_string(k);
    const std::string free = name.substr(0, kLongestTakenName - suffix.size()) + suffix;
    const std::string path = folder + free;
    if (!platform::NameIsTaken(path) && !platform::NameIsTaken(path + ".OK") &&
        !platform::NameIsTaken(takenName(folder, free)) &&
        !platform::NameIsTaken(takenConfirmation(folder, free)))
      return path;
  }
  return "";
}

// Gives the taken file back, with a ".OK": its own taken one where it is
// there, else a new one. The ".OK" first waits under the hidden name of the
// name the request goes to, so that a kill at any step leaves what the next
// start gives back: a taken request, or a taken ".OK" beside the file it
// confirms.
bool giveBack(const std::string& folder, const std::string& name, const std::string& taken,
              std::string& to, std::string& failure) {
  to = nameToGiveBack(folder, name, taken);
  if (to.empty()) {
    failure = "no name of its kind is free";
    return false;
  }
  const std::string confirmation = takenConfirmation(folder, GetFileNameFromPath(to));
  const std::string ownConfirmation = takenConfirmation(folder, name);
  platform::IoError error;
  // Should this fail, a new ".OK" does as well.
  if (confirmation != ownConfirmation && platform::NameIsTaken(ownConfirmation))
    platform::RenameFileNoReplace(ownConfirmation, confirmation, error);
  if (!platform::NameIsTaken(confirmation)) {
    platform::LockedFile created;
    if (!created.CreateNew(confirmation, error)) {
      failure = "cannot make its .OK - " + error.description;
      return false;
    }
  }
  reached(Step::ConfirmationReady);
  if (!platform::RenameFileNoReplace(taken, to, error)) {
    failure = "cannot rename it to " + to + " - " + error.description;
    return false;
  }
  reached(Step::RequestGivenBack);
  if (platform::RenameFileNoReplace(confirmation, to + ".OK", error)) return true;
  if (error.code == EEXIST) {
    // The client's own ".OK" is there already.
    platform::DeleteFile(confirmation, error);
    return true;
  }
  failure = "given back as " + to + ", but not its .OK - " + error.description;
  return false;
}

}  // namespace

void TakenRequest::onStep(std::function<void(Step)> hook) { Hook() = std::move(hook); }

bool TakenRequest::Take(const std::string& baseName, std::string& failure,
                        const std::string& handedOn) {
  baseName_ = baseName;
  handedOn_ = !handedOn.empty();
  const std::string folder = GetFolderFromPath(baseName);
  const std::string name = GetFileNameFromPath(baseName);
  if (name.size() > kLongestTakenName) {
    failure =
        "its name is too long to take it up - " + platform::MakeIoError(ENAMETOOLONG).description;
    return false;
  }
  confirmation_ = takenConfirmation(folder, name);
  platform::IoError error;
  if (!platform::RenameFileNoReplace(baseName + ".OK", confirmation_, error)) {
    failure = "cannot take up its .OK - " + error.description;
    return false;
  }
  reached(Step::ConfirmationTaken);
  taken_ = handedOn_ ? handedOn : takenName(folder, name);
  const bool moved = handedOn_ ? platform::RenameFile(baseName, taken_, error)
                               : platform::RenameFileNoReplace(baseName, taken_, error);
  if (moved) {
    reached(Step::RequestTaken);
    return true;
  }
  failure = "cannot take it up - " + error.description;
  // Its ".OK" goes back only while it is there: alone, the ".OK" could
  // confirm the client's next file of that name before that file is whole.
  const bool stillThere = platform::UsableFileExists(baseName);
  platform::IoError back;
  if (stillThere && platform::RenameFileNoReplace(confirmation_, baseName + ".OK", back))
    return false;
  if (!stillThere || back.code == EEXIST)  // or the client has put a new one there
    platform::DeleteFile(confirmation_, back);
  else
    programLog().log("Cannot give " + baseName + " its .OK back - " + back.description +
                         " - the next start gives it back",
                     0);
  return false;
}

bool TakenRequest::Finish(std::string& failure) {
  reached(Step::Finishing);
  platform::IoError error;
  if (!handedOn_ && !platform::DeleteFile(taken_, error)) {
    failure = "cannot delete " + taken_ + " - " + error.description;
    return false;
  }
  reached(Step::RequestDeleted);
  // Left, it is removed at the next start: its request is gone.
  if (!platform::DeleteFile(confirmation_, error))
    programLog().log("Cannot delete " + confirmation_ + " - " + error.description, 0);
  return true;
}

void TakenRequest::GiveBack() {
  std::string to, failure;
  if (!giveBack(GetFolderFromPath(baseName_), GetFileNameFromPath(baseName_), taken_, to, failure))
    programLog().log(
        "Cannot give " + baseName_ + " back - " + failure + " - the next start gives it back", 0);
  else if (to != baseName_)
    programLog().log(baseName_ + " is given back as " + to +
                         ": its client has put another file under its name meanwhile",
                     0);
}

TakenAtStart GiveBackTakenRequests(const std::string& userFolder,
                                   const std::function<void(const std::string&)>& tell) {
  const std::string folder = withSeparator(userFolder);
  TakenAtStart found;
  struct Taken {
    std::string path;
    std::string name;  // the request's own
    bool inProgress;
  };
  std::vector<Taken> taken;
  for (const std::string& hidden : platform::ListHiddenFiles(folder, kTaken))
    taken.push_back({folder + hidden, hidden.substr(1, hidden.size() - 1 - kTaken.size()), false});
  for (const std::string& listed : platform::ListFiles(folder, "*" + std::string(kInProgress)))
    taken.push_back({folder + listed, listed.substr(0, listed.size() - kInProgress.size()), true});
  for (const Taken& request : taken) {
    if (platform::TerminationRequested()) return found;
    if (!isTakenKind(request.name)) continue;
    platform::IoError ignored;
    if (request.inProgress && platform::EqualsNoCase(request.name, "REQUEST.TXT")) {
      platform::DeleteFile(request.path, ignored);
      platform::DeleteFile(takenConfirmation(folder, request.name), ignored);
      ++found.cleared;
      tell(request.path + " - a search cut short when the server ended - is cleared, as " +
           request.name + " is at every start");
      continue;
    }
    std::string to, failure;
    if (giveBack(folder, request.name, request.path, to, failure)) {
      ++found.requests;
      tell(request.path + " - taken up and not finished when the server ended - is given back as " +
           to);
    } else {
      tell("Cannot give back " + request.path + " - " + failure);
    }
  }
  // The ".OK"s of requests that were never taken: one goes back only while
  // its request has not been written since, else it would confirm a file it
  // was not written for.
  for (const std::string& hidden : platform::ListHiddenFiles(folder, kTakenConfirmation)) {
    if (platform::TerminationRequested()) return found;
    const std::string path = folder + hidden;
    const std::string name = hidden.substr(1, hidden.size() - 1 - kTakenConfirmation.size());
    if (!isTakenKind(name)) continue;
    const std::string request = folder + name;
    const auto takenAt = platform::ReadFileStamp(path);
    const auto written = platform::ReadFileStamp(request);
    const bool unchanged = takenAt && written && platform::UsableFileExists(request) &&
                           written->modifiedNs <= takenAt->changedNs;
    platform::IoError error;
    // A rename cut short left the ".OK" under both names: it is completed.
    if ((unchanged || sameFile(path, request + ".OK")) &&
        platform::RenameFileNoReplace(path, request + ".OK", error)) {
      if (unchanged) {
        ++found.confirmations;
        tell(request + ".OK - taken up when the server ended - is given back");
      }
      continue;
    }
    platform::DeleteFile(path, error);
  }
  return found;
}
