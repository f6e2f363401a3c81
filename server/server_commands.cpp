/*
 * Backs the server window's longer commands. findLogFiles looks up each known log name in the
 * program folder and keeps those that exist, with their sizes and a text listing.
 * logFilesDeletionPrompt wraps that result into a question, and deleteLogFiles deletes the listed
 * files and reports the total to the log list. createDummyFiles makes a nested test folder and
 * writes one request line into the folders of users 1 and 2. speedValue maps a Speed menu index to
 * a scan interval text.
 */
#include "server_commands.h"

#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

// Only the names among these that FileSize finds with a non-negative size are listed, counted and
// later deleted.
const char* const kLogFiles[] = {"ORVANTASERVER.log", "MONITOR.log",   "INDEXER.log",
                                 "err.log",           "VERSCOPE.log",  "GATHERER.log",
                                 "search.log",        "OUTFITTER.log", "svr_err.log",
                                 "svr_timing.log",    "svr_req.log",   "error.log"};

std::string formatted(double number, const char* pattern) { return vb::Format(number, pattern); }

// A request written where the server looks for it: the user's own folder.
void writeDummyRequest(long position, const std::string& name, const std::string& line) {
  const cUser* user = gUsers.Item(position);
  // No file is written when Item gives no user or isOwnUserFolder rejects the folder.
  if (!user || !isOwnUserFolder(user->DisplayName, user->serverPath)) return;
  cFileIO file;
  file.init(JoinPath(user->serverPath, name));
  file.appendLine(line);
}

}  // namespace

LogFiles findLogFiles() {
  LogFiles files;
  for (const char* name : kLogFiles) {
    const std::string path = platform::ResolveName(inProgramFolder(name));
    const std::int64_t size = platform::FileSize(path);
    // A negative size means the file is not there, so it adds nothing to the total, the names or
    // the listing.
    if (size < 0) continue;
    files.totalBytes += size;
    files.names.push_back(path);
    files.listText +=
        std::string(name) + "  (" + formatted(static_cast<double>(size), "###,###,###") + ")\r\n";
  }
  return files;
}

std::string logFilesDeletionPrompt(const LogFiles& files) {
  return files.listText +
         "\r\nYou should only delete the logfiles if everything\r\nis running smoothly and you "
         "want to free up disk space\r\n\r\nDo you want to delete all " +
         formatted(static_cast<double>(files.names.size()), "###") +
         " LogFiles?\r\n\r\n(this will save " +
         formatted(static_cast<double>(files.totalBytes), "###,###,###") +
         " bytes of Disk Space)\r\n";
}

void deleteLogFiles(const LogFiles& files, platform::ListSink& logList) {
  for (const std::string& name : files.names) {
    platform::IoError ignored;
    // The error is discarded. The count and the bytes logged below come from the earlier scan, not
    // from these deletes.
    platform::DeleteFile(name, ignored);
  }
  logList.AddItem(GetTimeStamp() + " Deleted all " +
                  vb::Str(static_cast<double>(files.names.size())) + " Logfiles, total of " +
                  formatted(static_cast<double>(files.totalBytes), "###,###,###") + " bytes");
}

void createDummyFiles() {
  // The test folder lies in the installation, not at the root of a drive.
  std::string folder = inProgramFolder("_aa_/_gg/_hh/_dgdfg");
  clsPath path;
  path.initFull(folder, true);
  platform::MsgBox("Made path under " + GetFolderFromPath(folder), platform::Buttons::OK, folder);
  writeDummyRequest(1, "alive.u01", "I am alive");
  writeDummyRequest(2, "find.u02", "details=search");
}

std::string speedValue(int index) {
  static const char* const kValues[] = {"1", "200", "2000", "5000", "32000"};
  // Indices outside 0 to 4 fall back to "2000". For example, 3 gives "5000", while -1 or 5 give
  // "2000".
  return index >= 0 && index < 5 ? kValues[index] : "2000";
}
