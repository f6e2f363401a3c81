// The engine's whole-file work: the search hand-off, the master data files
// with their backup copies, and the listing of the folders.
#include "cdiaryserver.h"
#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/vbruntime.h"
#include "server_startup.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

bool sameContent(const std::string& a, const std::string& b) {
  std::string first, second;
  platform::IoError ignored;
  return platform::ReadWholeFile(a, first, ignored) &&
         platform::ReadWholeFile(b, second, ignored) && first == second;
}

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

// A message of several lines as one log line.
std::string oneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    line += c == '\n' ? ' ' : c;
  }
  return line;
}

void saveFailed(const std::string& from, const std::string& to) {
  platform::MsgBox("PROBLEM COPYING FILE");
  programLog().log("PROBLEM COPYING FILE from " + from + " to " + to, 0);
}

}  // namespace

bool cDiaryServer::FindData(const std::string& baseName, const cUser& user) {
  // A request that cannot be handed on stays, with its ".OK", for a later scan.
  const std::string inProgress = baseName + "_IN_PROGRESS";
  if (!SafeFileCopy(baseName, inProgress, false, false)) {
    platform::MsgBox(
        "Error occurred finding data - request not handled. \r\nThe request could not be "
        "copied to " +
        inProgress);
    return false;
  }
  const std::string& folder = user.serverPath;
  const std::string results = JoinPath(folder, "RESULTS.TXT");
  const std::string arguments =
      inProgress + ", " + results + ", " + JoinPath(folder, "RESULTS.TXT.OK");
  const std::string worker = inProgramFolder("Gatherer.exe");
  requestLog("FindData : launching " + worker + " " + arguments);
  std::string failure;
  if (!StartProgram(worker, arguments, failure)) {
    SafeKill(inProgress);
    programLog().log("FindData : could not start " + worker + " - " + oneLine(failure) + " - " +
                         baseName + " waits for a later scan",
                     0);
    return false;
  }
  return DeleteHandledRequest(baseName);
}

bool cDiaryServer::SaveDataFile(const std::string& baseName, const cUser& user) {
  const std::string dataDir = withSeparator(dataPath_);
  const std::string backupDir = withSeparator(dataPathBackup_);
  const std::string name = GetFileNameFromPath(baseName);
  const std::size_t dot = name.find('.');
  const std::string prefix = dot == std::string::npos ? "" : name.substr(0, dot + 1);
  const std::string master = dataDir + prefix + user.DisplayName;
  const std::string previous = backupDir + prefix + user.DisplayName;

  // A save repeated after a restart finds its version already the master; the
  // backup must keep the version before it.
  const bool masterExists = platform::FileExists(master);
  const bool alreadySaved = masterExists && sameContent(master, baseName);
  // The previous master replaces the backup at once, as a second name of its
  // file where the folders allow: it was flushed to the disk when it became
  // the master, and is never written again.
  if (!alreadySaved && masterExists && !SafeFileLinkOrCopy(master, previous)) {
    saveFailed(master, previous);
    return false;
  }
  programLog().log("Saved " + baseName + " to " + master, 0);
  // The client's file is copied, never linked: the client rewrites it in place.
  if (!alreadySaved && !SafeFileCopy(baseName, master, false, false)) {
    saveFailed(baseName, master);
    return false;
  }
  // "DONE" must be able to reach the client before its files go: where
  // something other than a file holds the name, the save waits.
  const std::string finished = JoinPath(user.serverPath, "SERVER.FIN");
  if (platform::NameIsTaken(finished) && !platform::FileExists(finished)) {
    programLog().log(
        "Cannot tell " + user.DisplayName + " of the save: " + finished + " is not a file", 0);
    return false;
  }
  // The client's files go before "DONE" tells it the save is complete: a next
  // version it writes after seeing "DONE" must not be deleted unsaved. While
  // its ".OK" cannot go, the file stays too and the next scan saves again.
  if (!DeleteHandledRequest(baseName)) return false;
  cFileIO fin;
  fin.init(finished);
  fin.appendLine("DONE");
  return true;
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
