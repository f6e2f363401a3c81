// The scan over every user folder and the dispatcher that acts on each file
// by its name: the request-file protocol with its ".OK" confirmation files.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "cdiaryserver.h"
#include "default_lists.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
#include "scanned_folders.h"
#include "server_startup.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

// Files handed to the dispatcher per user folder and scan; the rest wait.
constexpr int kRequestsPerFolder = 9;
constexpr std::size_t kTraceListLimit = 1000;
constexpr std::size_t kListLimit = 4000;

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The server's own answers and lists in a user folder, left to the clients.
bool isSkipped(const std::string& upper) {
  static const char* const kOwnFiles[] = {
      "USERS.TXT",         "SERVER.FIN",           "CHAT.TXT.OK",
      "ALL_DATA.TXT",      "COMMON_LOCATIONS.TXT", "COMMON_REFERENCES.TXT",
      "SAMPLE-ORVANTA.INI"};
  if (upper.empty() || startsWith(upper, "RESULTS") || startsWith(upper, "_4CLIENT") ||
      endsWith(upper, "_IN_PROGRESS") || endsWith(upper, "BAK"))
    return true;
  return std::find(std::begin(kOwnFiles), std::end(kOwnFiles), upper) != std::end(kOwnFiles);
}

std::string timeOfDay() { return vb::Format(vb::DateTime::Now(), "hh:mm:ss"); }

}  // namespace

bool cDiaryServer::listUserFolder(const cUser& user, std::vector<std::string>& names) {
  const std::string& folder = user.serverPath;
  std::vector<std::string> odd;
  platform::IoError error;
  // Opened without following a link, at every scan: a folder replaced by a
  // link since the last scan is not scanned.
  // The server's own answers and lists are not looked at: the users list
  // there is a second name of the one list, by design.
  auto requests = [](std::string_view name) { return !isSkipped(platform::UpperAscii(name)); };
  if (!platform::ListFilesReportingOdd(folder, requests, names, odd, error)) {
    // A folder not made yet is no fault.
    if (error.code != ENOENT && told_.Due(folder))
      budget_.Log(folder, user.DisplayName,
                  "Cannot scan the folder of " + user.DisplayName + " " + folder + " - " +
                  error.description);
    return false;
  }
  for (const std::string& name : odd) {
    const std::string path = JoinPath(folder, name);
    if (told_.Due(path))
      budget_.Log(path, user.DisplayName,
                  "Left alone in " + user.DisplayName + " path: " + path +
                  " - a link, pipe or device, or a second name of a file");
  }
  return true;
}

void cDiaryServer::ScanForRequests() {
  gUsersChanged = false;
  ++scanCount_;
  // The program is to end: the event loop halts it as soon as the scan
  // gives it back.
  if (platform::TerminationRequested()) return;
  if (usersFolder().empty() && !toldNoUsersFolder_) {
    toldNoUsersFolder_ = true;
    programLog().log(
        "No users folder is set (userPath, or ClientRootDataPath) - no user folder is scanned", 0);
  }
  TendSearches();
  const long users = gUsers.Count();
  platform::RefreshConfinedFolder();
  std::vector<std::string> names;
  std::unordered_set<std::string> scanned;
  for (long i = 1; i <= users && !platform::TerminationRequested(); ++i) {
    cUser* user = gUsers.Item(i);
    if (!user || !mayBeOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    // A folder is its first user's: a later one would take that user's requests.
    if (!scanned.insert(UserFolderKey(user->serverPath)).second) continue;
    if (!listUserFolder(*user, names)) continue;
    const std::string& folder = user->serverPath;
    // Files that are acted on or fail count among a folder's nine; those
    // that wait for their ".OK" or their turn do not, so that they cannot
    // keep the requests behind them waiting for ever.
    int handled = 0;
    for (const std::string& name : names) {
      if (handled == kRequestsPerFolder || platform::TerminationRequested()) break;
      const std::string path = JoinPath(folder, name);
      // A request that failed waits out its pause, and costs nothing meanwhile.
      if (failing_.Waiting(path)) continue;
      if (trace_ == 1) {
        addLogLine("   found " + path);
        programLog().log("Found file " + path + " in " + user->DisplayName + " path", 0);
      }
      ++gNumRequests;
      gNumActiveUsers = gUsers.CountActive();
      programLog().log("user status before : " + user->DisplayName + " = " + user->status, 3);
      const RequestOutcome outcome = ProcessRequest(path, *user);
      programLog().log("user status AFTER : " + user->DisplayName + " = " + user->status, 3);
      switch (outcome.kind) {
        case RequestOutcome::Kind::Waiting:
          continue;
        case RequestOutcome::Kind::Done:
          failing_.Forget(path);
          break;
        case RequestOutcome::Kind::Failed:
          failing_.Due(path);
          budget_.Log(path, user->DisplayName, outcome.line + " - tried again in " + RetryPauseText());
          if (!outcome.box.empty()) budget_.Box(outcome.box);
          break;
      }
      ++handled;
    }
  }
  if (logList_ && trace_ == 1 && logList_->Count() > kTraceListLimit) {
    programLog().log("LOGGING OVERFLOWING - turned off tracing logging", 0);
    logList_->Clear();
    addLogLine("LISTBOX Cleared after 1000 trace logs - Trace logging still activated");
  }
  if (logList_ && logList_->Count() > kListLimit) {
    programLog().log("LOGGING OVERFLOWING @ 4000 - cleared list box", 0);
    logList_->Clear();
    addLogLine("LISTBOX Cleared after 4000 trace logs");
  }
  IndexSavedFiles();
  budget_.Tick();
  // A list the same as the last one is not written again (a data file
  // waiting for its ".OK" changes nobody's state, at every scan); but a
  // client that rewrote its copy in place rewrote everyone's: it is
  // published anew at once.
  const std::string list = gUsersChanged ? UsersStateListText(gUsers) : "";
  if (gUsersChanged ? UsersListOutdated(gUsers, list) : UsersListAltered(gUsers)) {
    auto tell = [this](const std::string& file, const std::string& user, const std::string& line) {
      if (told_.Due(file)) budget_.Log(file, user, line);
    };
    PublishUsersList(gUsers, gUsersChanged ? list : UsersStateListText(gUsers), tell);
    if (ownerWindow_) gUsers.ListUsers(ownerWindow_->lstUsers());
  }
}

void cDiaryServer::IndexSavedFiles() {
  if (!dataFolderChanged_) return;
  dataFolderChanged_ = false;
  CountDataFiles();
  RunIndexer();
}

RequestOutcome cDiaryServer::ProcessRequest(const std::string& path, cUser& user) {
  using Outcome = RequestOutcome;
  const std::string name = platform::UpperAscii(GetFileNameFromPath(path));
  const std::string kind = name.substr(0, name.find('.'));
  const bool confirmed = endsWith(name, ".OK");
  const std::string baseName = confirmed ? path.substr(0, path.size() - 3) : path;
  const std::string& who = user.DisplayName;
  auto activeAfter = [] { gNumActiveUsers = gUsers.CountActive(); };
  // Deletes a file the request is done with; a failure is this try's line.
  auto deleted = [&](const std::string& file) {
    std::string failure;
    if (SafeKill(file, &failure)) return Outcome::Done();
    return Outcome::Failed("Cannot finish " + path + " of " + who + ": " + failure);
  };
  // A ".OK" whose file is gone, or is left alone as a link is, confirms
  // nothing. Left in place it would confirm the client's next file of that
  // name before that file is whole.
  auto confirmsNothing = [&]() -> std::optional<Outcome> {
    if (platform::UsableFileExists(baseName)) return std::nullopt;
    if (!platform::NameIsTaken(path)) return Outcome::Done();
    requestLog("         confirmation file without its file - deleting " + path, 0);
    return deleted(path);
  };

  if (kind == "ALIVE") {
    gUsersChanged = true;
    user.status = "LOGGED ON " + timeOfDay();
    addLogLine("User " + who + " is logged on");
    requestLog("         u.status = LOGGED ON");
    const Outcome outcome = deleted(path);
    activeAfter();
    return outcome;
  }
  if (kind == "EXIT" || kind == "DEAD") {
    gUsersChanged = true;
    user.status = "";
    addLogLine("User " + who + " logged off");
    requestLog("         u.status = ''");
    const Outcome outcome = deleted(path);
    activeAfter();
    return outcome;
  }
  if (kind == "RESULTS" || kind == "USERS") return Outcome::Waiting();  // the clients' own
  if (kind == "ADD" || kind == "_CHANGE_REQUEST") {
    if (!confirmed) return Outcome::Waiting();
    if (auto gone = confirmsNothing()) return *gone;
    // A meeting request or a meeting change: they differ in their texts and
    // their handler only.
    const bool meeting = kind == "ADD";
    if (meeting) ++gNumDataSaves;
    gUsersChanged = true;
    user.status = meeting ? "Requesting Meeting " : "changed Meeting ";
    const std::string what = meeting ? "meeting request " : "change request ";
    addLogLine("User " + who + " " + what + baseName);
    requestLog("         " + what + baseName);
    requestLog("ProcessRequest found " + who + " = " + path);
    const Outcome outcome = PassOn(kind, baseName, user);
    requestLog(std::string("         returned from ") +
               (meeting ? "adding data" : "change request data"));
    activeAfter();
    return outcome;
  }
  if (kind == "FIND" || kind == "REQUEST") {
    if (!confirmed) {
      requestLog("         found request file - waiting for confirmation file");
      if (trace_ == 1) addLogLine("found request file - waiting for confirmation file");
      return Outcome::Waiting();
    }
    if (auto gone = confirmsNothing()) return *gone;
    // One search of a user at a time, and a few in all: the next waits its
    // turn. A search of the user's that waits to try again gives way to it,
    // and a later scan, having reaped that worker, hands this one on.
    if (!SearchMayStart(user)) {
      workers_.MakeWayFor(user.DisplayName);
      return Outcome::Waiting();
    }
    // The search worker reads the index: the saves before it are indexed first.
    IndexSavedFiles();
    ++gNumSearchRequests;
    gUsersChanged = true;
    user.status = "Searching for data";
    addLogLine("User " + who + " finding data via request " + baseName);
    requestLog("         finding data via request " + baseName);
    const Outcome outcome = FindData(baseName, user);
    requestLog("         returned from finding data");
    return outcome;
  }
  if (kind == "MESSAGE") {
    if (!confirmed) {
      requestLog("         found message.txt file - waiting for confirmation file");
      return Outcome::Waiting();
    }
    if (auto gone = confirmsNothing()) return *gone;
    gUsersChanged = true;
    user.status = "Chatting";
    requestLog("         client sent message " + baseName);
    const Outcome outcome = PassOn(kind, baseName, user);
    activeAfter();
    return outcome;
  }
  if (kind == "CHAT") {
    if (confirmed) return Outcome::Waiting();
    gUsersChanged = true;
    ++gNumPings;
    user.status = "last polled " + timeOfDay();
    requestLog("         user pinged server - creating CHAT.TXT.OK");
    // A ping whose answer could not be written is kept, so that the client
    // still gets one.
    const std::string answer = JoinPath(user.serverPath, "CHAT.TXT.OK");
    platform::IoError error;
    const Outcome outcome =
        platform::AppendLine(answer, "Yes, the server is here!", error)
            ? deleted(path)
            : Outcome::Failed("Cannot answer " + path + " of " + who + " in " + answer + " - " +
                              error.description);
    activeAfter();
    return outcome;
  }
  if (startsWith(kind, "D")) {
    if (confirmed)
      if (auto gone = confirmsNothing()) return *gone;
    gUsersChanged = true;
    if (!confirmed) {
      requestLog("         found a datafile  - waiting for confirmation file");
      return Outcome::Waiting();
    }
    ++gNumDataSaves;
    user.status = "Saving Data";
    addLogLine("User " + who + " saving data file " + baseName);
    requestLog("          saving data file " + baseName);
    const Outcome outcome = SaveDataFile(baseName, user);
    requestLog("          back from saving data file ");
    // A save that did not finish keeps the client's files for a later scan;
    // a finished one has deleted them.
    if (outcome.done()) dataFolderChanged_ = true;
    return outcome;
  }
  if (endsWith(name, "_IN_PROGRESS")) {
    programLog().log("ERROR - found _IN_PROGRESS file in ProcessMessage - NOT BACKING UP", 0);
    return Outcome::Done();
  }
  user.status = "Backing up File";
  addLogLine("unknown file in users directory " + who + "  " + path + " - making Backup");
  requestLog(
      "   NOTE!!      unknown file in users directory - making backup, then deleting - NOTE "
      "should add entry to filelist !!");
  const std::string target = gBackupDataPath + name + "." + who;
  std::string failure;
  if (!SafeFileCopy(path, target, false, false, true, &failure))
    return Outcome::Failed("Backup failed: cant copy " + path + " of " + who + " to " + target +
                           " - " + failure);
  return deleted(path);
}
