#include "server_search.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "data_file_lists.h"
#include "data_file_search.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/events.h"
#include "platform/files.h"
#include "results_writer.h"
#include "search_state.h"

namespace {

void removeIfPresent(const std::string& path) {
  if (!platform::FileExists(path)) return;
  platform::IoError error;
  if (!platform::DeleteFile(path, error))
    programLog().log("Gatherer : could not delete " + path + " - " + error.description, 0);
}

std::vector<std::string> filesToSearch() {
  std::vector<std::string> list;
  if (Trim(gDataPath).empty()) {
    // An empty setting must not turn into a path at the root of the disk.
    programLog().log(
        "Gatherer : no data folder (dataPath) in " + gIniPath + " - no files to search", 0);
    return list;
  }
  const std::string indexPath = JoinPath(gDataPath, kIndexName);
  if (platform::FileExists(indexPath)) {
    ReadListOfFilesToSearch(list, gDataPath, gCriteria.dateStart, gCriteria.dateEnd,
                            gCriteria.users);
  } else {
    programLog().pimlog(inProgramFolder("search.log"),
                        "No index file found - " + indexPath + " - manually scanning for files", 1,
                        3, "");
    GetListOfFilesToSearch(list, gDataPath, gCriteria.dateStart, gCriteria.dateEnd,
                           gCriteria.users);
  }
  return list;
}

void resultsNotWritten(const std::string& fileOutput, const std::string& why) {
  programLog().log("Gatherer : could not write the results file " + fileOutput + " - " + why, 0);
  removeIfPresent(fileOutput);
}

// The earlier results first, for a run that adds to them.
bool copyEarlierResults(const std::string& target, ResultsWriter& out) {
  if (!platform::FileExists(target)) return true;
  platform::LockedFile earlier;
  platform::IoError error;
  if (earlier.Open(target, platform::OpenMode::Read, error) && out.CopyFrom(earlier.fd(), error))
    return true;
  programLog().log(
      "Gatherer : could not read the earlier results " + target + " - " + error.description, 0);
  return false;
}

// The blocks go to a partial file that becomes fileOutput only when it is
// complete, so a client never reads a half-written answer.
void writeResults(const std::vector<std::string>& list, const std::string& fileOutput,
                  bool appendResults) {
  const std::string target = platform::ResolveName(fileOutput);
  const std::string partial = PartialResultsName(target);
  // A new file, never one emptied in place: the file system flushes a file
  // that was emptied when it is closed, which would cost a search its speed.
  unlink(partial.c_str());  // left by an earlier process of the same number
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::string why = platform::MakeIoError(errno, partial).description;
    if (fd >= 0) {
      close(fd);
      unlink(partial.c_str());
    }
    resultsNotWritten(target, why);
    return;
  }
  ResultsWriter out(fd);
  if (appendResults && !copyEarlierResults(target, out)) {
    close(fd);
    unlink(partial.c_str());
    return;  // the earlier results stay as they are
  }
  for (const std::string& path : list)
    SearchDataFile(path, gCriteria.detail, gCriteria.reference, gCriteria.dateStart,
                   gCriteria.dateEnd, out);
  std::string why;
  if (!out.Flush()) why = out.writeError().description;
  // Results are an answer the client can ask for again, and the server
  // deletes stale answers at its start, so they are not forced to the disk.
  else if (std::rename(partial.c_str(), target.c_str()) != 0)
    why = platform::MakeIoError(errno, target).description;
  close(fd);
  if (why.empty()) return;
  unlink(partial.c_str());
  resultsNotWritten(target, why);
}

void confirm(const std::string& fileConfirm) {
  platform::IoError error;
  if (!platform::ReplaceFile(fileConfirm, "Whew\r\n", error))
    programLog().log(
        "Gatherer : could not write the confirmation " + fileConfirm + " - " + error.description,
        0);
}

}  // namespace

std::string PartialResultsName(const std::string& fileOutput) {
  return GetFolderFromPath(fileOutput) + "RESULTS-" + std::to_string(getpid()) + ".partial";
}

void RunServerSearch(const std::string& fileCriteria, const std::string& fileOutput,
                     const std::string& fileConfirm, bool appendResults) {
  // Nothing of an earlier answer may pass for this one's. Without an old
  // results file the finished one is renamed into an empty place, which also
  // spares the file system the flush it makes when a rename replaces a file.
  removeIfPresent(fileConfirm);
  if (!appendResults) removeIfPresent(fileOutput);
  std::vector<std::string> list;
  if (!ReadSearchRequest(fileCriteria, gCriteria)) {
    programLog().log("Gatherer : Could not read the spec file " + fileCriteria, 0);
  } else {
    list = filesToSearch();
    if (list.empty()) programLog().log("NO FILES TO SEARCH", 0);
  }
  if (!list.empty()) writeResults(list, fileOutput, appendResults);
  confirm(fileConfirm);

  platform::DoEvents();
  platform::IoError ignored;
  platform::DeleteFile(fileCriteria, ignored);
}
