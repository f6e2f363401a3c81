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

void cDiaryServer::ScanForRequests() {
  gUsersChanged = false;
  ++scanCount_;
  const long users = gUsers.Count();
  ownFolders_.Refresh();
  for (long i = 1; i <= users; ++i) {
    cUser* user = gUsers.Item(i);
    if (!user || !ownFolders_.Check(user->DisplayName, user->serverPath)) continue;
    const std::string& folder = user->serverPath;
    int handed = 0;
    for (const std::string& name : platform::ListFiles(folder)) {
      if (handed == kRequestsPerFolder) break;
      if (isSkipped(platform::UpperAscii(name))) continue;
      ++handed;
      const std::string path = JoinPath(folder, name);
      if (trace_ == 1) {
        addLogLine("   found " + path);
        programLog().log("Found file " + path + " in " + user->DisplayName + " path", 0);
      }
      ++gNumRequests;
      gNumActiveUsers = gUsers.CountActive();
      programLog().log("user status before : " + user->DisplayName + " = " + user->status, 3);
      ProcessRequest(path, *user);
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

void cDiaryServer::ProcessRequest(const std::string& path, cUser& user) {
  const std::string name = platform::UpperAscii(GetFileNameFromPath(path));
  const std::string kind = name.substr(0, name.find('.'));
  const bool confirmed = endsWith(name, ".OK");
  const std::string baseName = confirmed ? path.substr(0, path.size() - 3) : path;
  const std::string& who = user.DisplayName;
  auto activeAfter = [] { gNumActiveUsers = gUsers.CountActive(); };
  // A ".OK" whose file is gone confirms nothing. Left in place it would
  // confirm the client's next file of that name before that file is whole.
  auto confirmsNothing = [&] {
    if (platform::FileExists(baseName)) return false;
    if (platform::FileExists(path)) {
      requestLog("         confirmation file without its file - deleting " + path, 0);
      SafeKill(path);
    }
    return true;
  };

  if (kind == "ALIVE") {
    gUsersChanged = true;
    user.status = "LOGGED ON " + timeOfDay();
    addLogLine("User " + who + " is logged on");
    requestLog("         u.status = LOGGED ON");
    SafeKill(path);
    activeAfter();
  } else if (kind == "EXIT" || kind == "DEAD") {
    gUsersChanged = true;
    user.status = "";
    addLogLine("User " + who + " logged off");
    requestLog("         u.status = ''");
    SafeKill(path);
    activeAfter();
  } else if (kind == "RESULTS" || kind == "USERS") {
    // the clients' own
  } else if (kind == "ADD" || kind == "_CHANGE_REQUEST") {
    if (!confirmed || confirmsNothing()) return;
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
    // A request that could not be read waits for a later scan.
    if (read) DeleteHandledRequest(baseName);
    activeAfter();
  } else if (kind == "FIND" || kind == "REQUEST") {
    if (!confirmed) {
      requestLog("         found request file - waiting for confirmation file");
      if (trace_ == 1) addLogLine("found request file - waiting for confirmation file");
      return;
    }
    if (confirmsNothing()) return;
    // The search worker reads the index: the saves before it are indexed first.
    IndexSavedFiles();
    // A search whose worker could not start is tried again on every scan, but
    // counted and shown once.
    const bool retried = searchesWaiting_.count(baseName) > 0;
    if (!retried) {
      ++gNumSearchRequests;
      gUsersChanged = true;
      user.status = "Searching for data";
      addLogLine("User " + who + " finding data via request " + baseName);
      requestLog("         finding data via request " + baseName);
    }
    FindData(baseName, user);
    if (!retried) requestLog("         returned from finding data");
  } else if (kind == "MESSAGE") {
    if (!confirmed) {
      requestLog("         found message.txt file - waiting for confirmation file");
      return;
    }
    if (confirmsNothing()) return;
    gUsersChanged = true;
    user.status = "Chatting";
    requestLog("         client sent message " + baseName);
    ProcessMessageRequest(baseName, user);
    activeAfter();
  } else if (kind == "CHAT") {
    if (confirmed) return;
    gUsersChanged = true;
    ++gNumPings;
    user.status = "last polled " + timeOfDay();
    requestLog("         user pinged server - creating CHAT.TXT.OK");
    cFileIO answer;
    answer.init(JoinPath(user.serverPath, "CHAT.TXT.OK"));
    answer.appendLine("Yes, the server is here!");
    SafeKill(path);
    activeAfter();
  } else if (startsWith(kind, "D")) {
    if (confirmed && confirmsNothing()) return;
    gUsersChanged = true;
    if (!confirmed) {
      requestLog("         found a datafile  - waiting for confirmation file");
      return;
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
  } else if (endsWith(name, "_IN_PROGRESS")) {
    programLog().log("ERROR - found _IN_PROGRESS file in ProcessMessage - NOT BACKING UP", 0);
  } else {
    user.status = "Backing up File";
    addLogLine("unknown file in users directory " + who + "  " + path + " - making Backup");
    requestLog(
        "   NOTE!!      unknown file in users directory - making backup, then deleting - NOTE "
        "should add entry to filelist !!");
    const std::string target = gBackupDataPath + name + "." + who;
    if (SafeFileCopy(path, target, false, false))
      SafeKill(path);
    else
      programLog().log("Backup failed: cant copy " + path + " to " + target, 0);
  }
}
