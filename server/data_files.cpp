// The engine's whole-file work: the master data files with their backup
// copies, and the listing of the folders.
#include "cdiaryserver.h"
#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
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
  const std::string master = dataDir + prefix + user.DisplayName;
  const std::string previous = backupDir + prefix + user.DisplayName;
  const std::string finished = JoinPath(user.serverPath, "SERVER.FIN");
  const std::string who = baseName + " of " + user.DisplayName;
  auto copyFailed = [&](const std::string& from, const std::string& to,
                        const std::string& failure) {
    return RequestOutcome::Failed(
        "PROBLEM COPYING FILE from " + from + " to " + to + " - " + failure + " - saving " + who,
        "PROBLEM COPYING FILE\r\n" + who + "\r\nfrom " + from + " to " + to + "\r\n" + failure);
  };

  // "DONE" must be able to reach the client before anything changes: where
  // something other than a file of its own holds the name, the save waits.
  if (platform::NameIsTaken(finished) && !platform::UsableFileExists(finished))
    return RequestOutcome::Failed("Cannot tell " + user.DisplayName + " of the save of " +
                                  baseName + ": " + finished +
                                  " is not a file, or is a second name of one");
  // While the master is not confirmed to its client, the backup holds the
  // version that was: it is kept, not replaced by the master.
  const bool unconfirmed = IsUnconfirmed(master);
  // A save repeated after a restart finds its version already the master; the
  // backup must keep the version before it.
  const bool masterExists = platform::FileExists(master);
  const bool alreadySaved = masterExists && platform::SameContent(master, baseName);
  std::string failure;
  if (!alreadySaved) {
    // The previous master replaces the backup at once, as a second name of
    // its file where the folders allow: it was flushed to the disk when it
    // became the master, and is never written again.
    if (masterExists && !unconfirmed && !SafeFileLinkOrCopy(master, previous, &failure))
      return copyFailed(master, previous, failure);
    step(SaveStep::BackedUp);
  }
  // Marked until its DONE is written; a mark that stands already notes anew
  // how SERVER.FIN stands before this DONE.
  const bool marked = !alreadySaved || unconfirmed;
  if (marked && !MarkUnconfirmed(master, finished, failure))
    return RequestOutcome::Failed("Cannot save " + who + ": " + failure);
  if (!alreadySaved) {
    step(SaveStep::Marked);
    // The client's file is copied, never linked: the client rewrites it in place.
    if (!SafeFileCopy(baseName, master, false, false, true, &failure)) {
      if (!unconfirmed) ClearUnconfirmed(master);  // the master is as it was
      return copyFailed(baseName, master, failure);
    }
    step(SaveStep::MasterReplaced);
  }
  // The client's files go before "DONE" tells it the save is complete: a next
  // version it writes after seeing "DONE" must not be deleted unsaved. While
  // its ".OK" cannot go, the file stays too and the next scan saves again.
  if (!DeleteHandledRequest(baseName, &failure))
    return RequestOutcome::Failed("Cannot finish the save of " + who + ": " + failure);
  step(SaveStep::ClientFilesDeleted);
  platform::IoError error;
  if (!platform::AppendLine(finished, "DONE", error))
    return RequestOutcome::Failed("Saved " + baseName + " to " + master + ", but cannot tell " +
                                  user.DisplayName + " in " + finished + " - " +
                                  error.description);
  step(SaveStep::Done);
  if (marked) ClearUnconfirmed(master);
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
  for (const std::string& file : files) {
    if (platform::TerminationRequested()) return;  // the rest wait for the next backup
    // The backup of a master not yet confirmed to its client holds the
    // version that was: it is not replaced by the master.
    if (IsUnconfirmed(file)) {
      programLog().log("Not backed up, its save is not yet confirmed: " + file, 0);
      continue;
    }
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
