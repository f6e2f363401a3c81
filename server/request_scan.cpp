// The scan over every user folder and the dispatcher that acts on each file
// by its name: the request-file protocol with its ".OK" confirmation files.
#include <algorithm>

#include "cdiaryserver.h"
#include "default_lists.h"
#include "foundation/cfileio.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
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
      programLog().log("Cannot scan the folder of " + user.DisplayName + " " + folder + " - " +
                           error.description,
                       0);
    return false;
  }
  for (const std::string& name : odd) {
    const std::string path = JoinPath(folder, name);
    if (told_.Due(path))
      programLog().log("Left alone in " + user.DisplayName + " path: " + path +
                           " - a link, pipe or device, or a second name of a file",
                       0);
  }
  return true;
}

void cDiaryServer::ScanForRequests() {
  gUsersChanged = false;
  ++scanCount_;
  const long users = gUsers.Count();
  platform::RefreshConfinedFolder();
  std::vector<std::string> names;
  for (long i = 1; i <= users; ++i) {
    cUser* user = gUsers.Item(i);
    if (!user || !mayBeOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    if (!listUserFolder(*user, names)) continue;
    const std::string& folder = user->serverPath;
    int handed = 0;
    for (const std::string& name : names) {
      if (handed == kRequestsPerFolder) break;
      if (isSkipped(platform::UpperAscii(name))) continue;
      const std::string path = JoinPath(folder, name);
      // A request that failed waits out its pause, and costs nothing meanwhile.
      if (failing_.Waiting(path)) continue;
      ++handed;
      if (trace_ == 1) {
        addLogLine("   found " + path);
        programLog().log("Found file " + path + " in " + user->DisplayName + " path", 0);
      }
      ++gNumRequests;
      gNumActiveUsers = gUsers.CountActive();
      programLog().log("user status before : " + user->DisplayName + " = " + user->status, 3);
      if (ProcessRequest(path, *user))
        failing_.Forget(path);
      else
        failing_.Due(path);
      programLog().log("user status AFTER : " + user->DisplayName + " = " + user->status, 3);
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
  if (gUsersChanged) {
    CopyUsersListToUsers(gUsers);
    if (ownerWindow_) gUsers.ListUsers(ownerWindow_->lstUsers());
  }
}

void cDiaryServer::IndexSavedFiles() {
  if (!dataFolderChanged_) return;
  dataFolderChanged_ = false;
  CountDataFiles();
  RunIndexer();
}

bool cDiaryServer::ProcessRequest(const std::string& path, cUser& user) {
  const std::string name = platform::UpperAscii(GetFileNameFromPath(path));
  const std::string kind = name.substr(0, name.find('.'));
  const bool confirmed = endsWith(name, ".OK");
  const std::string baseName = confirmed ? path.substr(0, path.size() - 3) : path;
  const std::string& who = user.DisplayName;
  auto activeAfter = [] { gNumActiveUsers = gUsers.CountActive(); };
  // A ".OK" whose file is gone confirms nothing. Left in place it would
  // confirm the client's next file of that name before that file is whole.
  // goneToo says whether the ".OK" could go as well.
  auto confirmsNothing = [&](bool& goneToo) {
    goneToo = true;
    if (platform::FileExists(baseName)) return false;
    if (platform::FileExists(path)) {
      requestLog("         confirmation file without its file - deleting " + path, 0);
      goneToo = SafeKill(path);
    }
    return true;
  };
  bool gone = true;

  if (kind == "ALIVE") {
    gUsersChanged = true;
    user.status = "LOGGED ON " + timeOfDay();
    addLogLine("User " + who + " is logged on");
    requestLog("         u.status = LOGGED ON");
    const bool deleted = SafeKill(path);
    activeAfter();
    return deleted;
  }
  if (kind == "EXIT" || kind == "DEAD") {
    gUsersChanged = true;
    user.status = "";
    addLogLine("User " + who + " logged off");
    requestLog("         u.status = ''");
    const bool deleted = SafeKill(path);
    activeAfter();
    return deleted;
  }
  if (kind == "RESULTS" || kind == "USERS") return true;  // the clients' own
  if (kind == "ADD" || kind == "_CHANGE_REQUEST") {
    if (!confirmed) return true;
    if (confirmsNothing(gone)) return gone;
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
    const bool read =
        meeting ? ProcessAddRequest(baseName, user) : ReadChangeRequest(baseName, user);
    requestLog(std::string("         returned from ") +
               (meeting ? "adding data" : "change request data"));
    programLog().log("ProcessRequests - about to kill " + path + " and " + baseName, 1);
    activeAfter();
    // A request that could not be read waits for a later scan.
    return read && DeleteHandledRequest(baseName);
  }
  if (kind == "FIND" || kind == "REQUEST") {
    if (!confirmed) {
      requestLog("         found request file - waiting for confirmation file");
      if (trace_ == 1) addLogLine("found request file - waiting for confirmation file");
      return true;
    }
    if (confirmsNothing(gone)) return gone;
    // The search worker reads the index: the saves before it are indexed first.
    IndexSavedFiles();
    ++gNumSearchRequests;
    gUsersChanged = true;
    user.status = "Searching for data";
    addLogLine("User " + who + " finding data via request " + baseName);
    requestLog("         finding data via request " + baseName);
    const bool handedOn = FindData(baseName, user);
    requestLog("         returned from finding data");
    return handedOn;
  }
  if (kind == "MESSAGE") {
    if (!confirmed) {
      requestLog("         found message.txt file - waiting for confirmation file");
      return true;
    }
    if (confirmsNothing(gone)) return gone;
    gUsersChanged = true;
    user.status = "Chatting";
    requestLog("         client sent message " + baseName);
    const bool passed = ProcessMessageRequest(baseName, user);
    activeAfter();
    return passed;
  }
  if (kind == "CHAT") {
    if (confirmed) return true;
    gUsersChanged = true;
    ++gNumPings;
    user.status = "last polled " + timeOfDay();
    requestLog("         user pinged server - creating CHAT.TXT.OK");
    cFileIO answer;
    answer.init(JoinPath(user.serverPath, "CHAT.TXT.OK"));
    // A ping whose answer could not be written is kept, so that the client
    // still gets one.
    const bool answered = answer.appendLine("Yes, the server is here!") && SafeKill(path);
    activeAfter();
    return answered;
  }
  if (startsWith(kind, "D")) {
    if (confirmed && confirmsNothing(gone)) return gone;
    gUsersChanged = true;
    if (!confirmed) {
      requestLog("         found a datafile  - waiting for confirmation file");
      return true;
    }
    ++gNumDataSaves;
    user.status = "Saving Data";
    addLogLine("User " + who + " saving data file " + baseName);
    requestLog("          saving data file " + baseName);
    const bool saved = SaveDataFile(baseName, user);
    requestLog("          back from saving data file ");
    // A save that did not finish keeps the client's files for a later scan;
    // a finished one has deleted them.
    if (saved) dataFolderChanged_ = true;
    return saved;
  }
  if (endsWith(name, "_IN_PROGRESS")) {
    programLog().log("ERROR - found _IN_PROGRESS file in ProcessMessage - NOT BACKING UP", 0);
    return true;
  }
  user.status = "Backing up File";
  addLogLine("unknown file in users directory " + who + "  " + path + " - making Backup");
  requestLog(
      "   NOTE!!      unknown file in users directory - making backup, then deleting - NOTE "
      "should add entry to filelist !!");
  const std::string target = gBackupDataPath + name + "." + who;
  if (!SafeFileCopy(path, target, false, false)) {
    programLog().log("Backup failed: cant copy " + path + " to " + target, 0);
    return false;
  }
  return SafeKill(path);
}
