// The engine's whole-file work: the master data files with their backup
// copies, and the listing of the folders.
#include <cerrno>
#include <ctime>
#include <optional>

#include "cdiaryserver.h"
#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/pending_line.h"
#include "platform/vbruntime.h"
#include "server_startup.h"
#include "server_state.h"
#include "unconfirmed_saves.h"
#include "users/cusers.h"

namespace {

std::vector<std::string> dataFiles(const std::string& folder) {
  std::string path = folder;
  clsPath listed;
  listed.initFull(path, false);
  clsArray files;
  listed.GetListOFiles(files, "*.*");
  std::vector<std::string> names;
  for (long i = 1; i <= files.Count(); ++i) names.push_back(files.Item(i));
  return names;
}

}  // namespace

RequestOutcome cDiaryServer::SaveDataFile(const std::string& baseName, const cUser& user) {
  const std::string dataDir = withSeparator(dataPath_);
  const std::string backupDir = withSeparator(dataPathBackup_);
  const std::string name = GetFileNameFromPath(baseName);
  const std::size_t dot = name.find('.');
  const std::string prefix = dot == std::string::npos ? "" : name.substr(0, dot + 1);
  // The master's name as it lies, whatever case the client spelled: its mark
  // is named after it.
  const std::string master = platform::ResolveName(dataDir + prefix + user.DisplayName);
  const std::string previous = backupDir + prefix + user.DisplayName;
  const std::string finished = JoinPath(user.serverPath, "SERVER.FIN");
  const std::string who = baseName + " of " + user.DisplayName;
  auto copyFailed = [&](const std::string& from, const std::string& to,
                        const std::string& failure) {
    return RequestOutcome::Failed(
        "PROBLEM COPYING FILE from " + from + " to " + to + " - " + failure + " - saving " + who,
        "PROBLEM COPYING FILE\r\n" + who + "\r\nfrom " + from + " to " + to + "\r\n" + failure);
  };
  // The program's end stops a copy: no failure, and the client's files stay
  // for the next start.
  auto ended = [&] {
    programLog().log("The save of " + who + " stopped: the server is ending, and the client's " +
                         "files stay for its next start",
                     0);
    return RequestOutcome::Waiting();
  };

  // "DONE" must be able to reach the client before anything changes: where
  // something other than a file of its own holds the name, the save waits.
  platform::PendingLine done;
  platform::IoError error;
  if (!done.Prepare(finished, error)) {
    const bool odd =
        error.code == ELOOP || error.code == EISDIR || error.code == ENXIO || error.code == EMLINK;
    return RequestOutcome::Failed(
        "Cannot tell " + user.DisplayName + " of the save of " + baseName + ": " + finished +
        (odd ? " is not a file, or is a second name of one" : " - " + error.description));
  }
  // While the master is not confirmed to its client, the backup holds the
  // version that was: it is kept, not replaced by the master.
  const std::optional<SaveMark> standing = StandingMark(master);
  std::string failure;
  // The first save of a month finds no master, and has none to back up:
  // looked up once, for a missing name is looked for in every case.
  if (!standing && platform::FileExists(master)) {
    // The previous master replaces the backup at once, as a second name of
    // its file where the folders allow: it was flushed to the disk when it
    // became the master, and is never written again.
    if (!platform::LinkOrCopyFile(master, previous, error)) {
      if (platform::TerminationRequested()) return ended();
      return copyFailed(master, previous, error.description);
    }
    step(SaveStep::BackedUp);
  }
  // Marked until its DONE is delivered, by its pending SERVER.FIN.
  const SaveMark mark{master, done.path(), static_cast<std::int64_t>(std::time(nullptr)),
                      done.pendingPath(), done.pendingIdentity()};
  if (!WriteMark(mark, failure))
    return RequestOutcome::Failed("Cannot save " + who + ": " + failure);
  step(SaveStep::Marked);
  // The DONE will not come: the mark stands without the pending file, and
  // the pending file goes, unless the mark still names it.
  auto keepMarked = [&] {
    if (KeepMarkWithoutPending(mark))
      done.Abandon();
    else
      done.Release();
  };
  // The client's file is copied, never linked: the client rewrites it in place.
  if (!SafeFileCopy(baseName, master, false, false, true, &failure)) {
    // The master is as it was.
    if (standing)
      keepMarked();
    else
      ClearMark(master);
    if (platform::TerminationRequested()) return ended();
    return copyFailed(baseName, master, failure);
  }
  step(SaveStep::MasterReplaced);
  // The client's files go before "DONE" tells it the save is complete: a next
  // version it writes after seeing "DONE" must not be deleted unsaved. While
  // its ".OK" cannot go, the file stays too and the next scan saves again.
  if (!DeleteHandledRequest(baseName, &failure)) {
    keepMarked();
    return RequestOutcome::Failed("Cannot finish the save of " + who + ": " + failure);
  }
  step(SaveStep::ClientFilesDeleted);
  if (!done.Deliver("DONE", error)) {
    keepMarked();
    return RequestOutcome::Failed("Saved " + baseName + " to " + master + ", but cannot tell " +
                                  user.DisplayName + " in " + finished + " - " + error.description);
  }
  step(SaveStep::Done);
  ClearMark(master);
  step(SaveStep::Unmarked);
  programLog().log("Saved " + baseName + " to " + master, 0);
  return RequestOutcome::Done();
}

void cDiaryServer::CountDataFiles() {
  gNumDataFiles = static_cast<std::int32_t>(dataFiles(dataPath_).size());
}

void cDiaryServer::Backup() {
  platform::BusyCursor busy;
  const std::vector<std::string> files = dataFiles(dataPath_);
  const std::string summary = vb::Format(static_cast<double>(files.size()), "###,###") +
                              " data files in " + dataPath_ + " to " + dataPathBackup_;
  programLog().log("Backing up " + summary, 0);
  MarkedMasters marked(dataPath_);
  for (const std::string& file : files) {
    if (platform::TerminationRequested()) return;  // the rest wait for the next backup
    // The backup of a master not yet confirmed to its client holds the
    // version that was: it is not replaced by the master.
    if (marked.KeepBackupOf(file)) continue;
    SafeFileCopy(file, JoinPath(dataPathBackup_, GetFileNameFromPath(file)), false, false);
  }
  addLogLine("Backed up " + summary);
}

void cDiaryServer::ShowStats(platform::ListSink& list) const {
  list.AddItem("---------- CURRENT DATAPATHS -------------");
  list.AddItem("datapath =" + dataPath_);
  list.AddItem("datapathBackup =" + dataPathBackup_);
  list.AddItem("user List = " + gUsers.GetPath());
  list.AddItem("------------------------------------------");
}
