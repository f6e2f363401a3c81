/*
 * Runs the main window's commands on user folders and log files. listUserPaths reloads gUsers from
 * disk and lists it; clearExtraFiles uses gUsers as it is loaded. For each own user folder,
 * clearExtraFiles calls offerLeftoverFiles, which asks about every file except the kept ones, one
 * at a time. A Cancel, or a request to end the program, stops the whole command before its closing
 * box. deleteAllLogfiles removes the fixed log names from the program folder after one Yes, and
 * pollInterval turns seconds into milliseconds.
 */
#include "monitor_commands.h"

#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/text_utils.h"
#include "log/modlog.h"
#include "mod_monitor.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
#include "users/cusers.h"

namespace {

// The files a user's folder keeps, in this exact case.
const char* const kKeptFiles[] = {"common_references.txt", "USERS.TXT", "common_locations.txt",
                                  "sample-orvanta.ini"};

const char* const kLogFiles[] = {
    "Verscope.log", "Brambleset.log",    "err.log",        "error.log",     "Indexer.log",
    "Monitor.log",  "OrvantaServer.log", "GATHERER.log",   "search.log",    "OUTFITTER.log",
    "svr_err.log",  "svr_req.log",       "svr_search.log", "svr_timing.log"};

// The comparison is exact and case-sensitive, so "users.txt" in lower case would be offered for
// deletion.
bool isKept(const std::string& name) {
  for (const char* kept : kKeptFiles)
    if (name == kept) return true;
  return false;
}

// Offers the files of one user's folder; false when the user chose Cancel.
bool offerLeftoverFiles(std::string folder, int& deleted) {
  std::string path = folder;
  clsPath listed;
  listed.initFull(path, false);
  clsArray files;
  listed.GetListOFiles(files, "*.*");
  // The listing's items are numbered from 1 to Count().
  for (long i = 1; i <= files.Count(); ++i) {
    // The program is to end: as Cancel, nothing more is offered or deleted.
    if (platform::TerminationRequested()) return false;
    const std::string file = files.Item(i);
    if (Trim(file).empty()) continue;
    const std::string name = GetFileNameFromPath(file);
    // Only the bare name is compared, so a kept name is kept in every user folder.
    if (isKept(name)) continue;
    const platform::Answer answer = platform::MsgBox(
        "Delete " + file, platform::Buttons::YesNoCancel, "Deleting leftover files '*.OK'");
    if (answer == platform::Answer::Cancel) return false;
    // Any answer other than Yes or Cancel skips just this file.
    if (answer != platform::Answer::Yes) continue;
    logMessage("Deleting " + name + " from " + folder, 0);
    // SafeKill logs its own result after this line announces the deletion.
    SafeKill(file);
    ++deleted;
  }
  return true;
}

}  // namespace

void listUserPaths(platform::RowSink& list) {
  // gUsers is replaced with the users on disk; whatever it held before is dropped.
  gUsers = cUsers();
  gUsers.init(gDataPath);
  gUsers.LoadFromDisk(false);
  list.AddRow({"USER LIST"});
  for (long i = 1; i <= gUsers.Count(); ++i) {
    const cUser* user = gUsers.Item(i);
    // i starts at 1, so the first row reads "User # 1".
    list.AddRow({"User # " + std::to_string(i), user->DisplayName, user->serverPath});
  }
  list.AddRow({"-------------"});
}

void clearExtraFiles() {
  int deleted = 0;
  for (long i = 1; i <= gUsers.Count(); ++i) {
    const cUser* user = gUsers.Item(i);
    // Only the folders the server scans: a folder that is empty, a client's
    // drive or somewhere outside the users folder is not ours to empty.
    if (!user || !isOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    // A Cancel in one folder ends the whole command, without logging or showing a count.
    if (!offerLeftoverFiles(user->serverPath, deleted)) return;
  }
  const std::string count = std::to_string(deleted);
  logMessage(
      "Finished clearing up old files in users Network datapaths = Deleted " + count + " files.",
      0);
  platform::MsgBox(
      "Finished clearing up old files in users Network datapaths\r\nDeleted " + count + " files.",
      platform::Buttons::OK, "Finished Clearing Files", platform::Icon::Information);
}

void deleteAllLogfiles() {
  std::string listed;
  // Each full path goes on its own line of the question.
  for (const char* name : kLogFiles) listed += inProgramFolder(name) + "\r\n";
  if (platform::MsgBox(listed, platform::Buttons::YesNo,
                       "Delete the following logfiles ? (not all may be present)") !=
      platform::Answer::Yes)
    return;
  for (const char* name : kLogFiles) {
    platform::IoError ignored;
    // Names that are not present just fail to delete, and the error is ignored.
    platform::DeleteFile(inProgramFolder(name), ignored);
  }
  platform::MsgBox("Log files have been deleted. ", platform::Buttons::OK, "Done");
}

int pollInterval(const std::string& seconds) {
  return static_cast<int>(vb::RoundHalfEven(vb::Val(seconds) * 1000));
}
