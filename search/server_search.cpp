#include "server_search.h"

#include <vector>

#include "data_file_lists.h"
#include "data_file_search.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/events.h"
#include "platform/files.h"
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

bool resultsNotWritten(const std::string& fileOutput, const std::string& why,
                       std::string& failure) {
  failure = "Gatherer : could not write the results file " + fileOutput + " - " + why;
  removeIfPresent(fileOutput);
  return false;
}

// Stopped part way, as the program is to end: nothing is written, and
// earlier results stay as they were.
bool searchStopped(const std::string& fileOutput, std::string& failure) {
  failure = "Gatherer : the search for " + fileOutput + " was stopped - the program is to end";
  return false;
}

// The blocks go to a temporary file that becomes fileOutput only when it is
// complete, so a client never reads a half-written answer; with
// appendResults the earlier results come first.
bool writeResults(const std::vector<std::string>& list, const std::string& fileOutput,
                  bool appendResults, std::string& failure) {
  platform::ReplacingWriter out;
  platform::IoError error;
  if (!out.Open(fileOutput, error, platform::ReplacingWriter::Mode::KeepTarget,
                /*keepContent=*/appendResults)) {
    if (platform::TerminationRequested()) return searchStopped(fileOutput, failure);
    if (!appendResults) return resultsNotWritten(fileOutput, error.description, failure);
    // The earlier results stay as they are.
    failure =
        "Gatherer : could not read the earlier results " + fileOutput + " - " + error.description;
    return false;
  }
  for (const std::string& path : list) {
    // A write failed (nothing more can be kept), or the program is to end.
    if (!out.IsOpen() || platform::TerminationRequested()) break;
    SearchDataFile(path, gCriteria.detail, gCriteria.reference, gCriteria.dateStart,
                   gCriteria.dateEnd, out);
  }
  if (platform::TerminationRequested()) return searchStopped(fileOutput, failure);
  // Results are an answer the client can ask for again, and the server
  // deletes stale answers at its start, so they are not forced to the disk.
  if (!out.Commit(error, /*flush=*/false))
    return resultsNotWritten(fileOutput, error.description, failure);
  return true;
}

bool confirm(const std::string& fileConfirm, std::string& failure) {
  platform::IoError error;
  if (platform::ReplaceFile(fileConfirm, "Whew\r\n", error)) return true;
  failure =
      "Gatherer : could not write the confirmation " + fileConfirm + " - " + error.description;
  return false;
}

}  // namespace

SearchOutcome RunServerSearch(const std::string& fileCriteria, const std::string& fileOutput,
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
  SearchOutcome outcome;
  // Nothing written means nothing found to a client: a search whose results
  // are missing is not confirmed, and keeps its criteria for another try.
  if (!list.empty() && !writeResults(list, fileOutput, appendResults, outcome.failure))
    return outcome;
  if (!confirm(fileConfirm, outcome.failure)) return outcome;
  outcome.answered = true;

  platform::DoEvents();
  platform::IoError ignored;
  platform::DeleteFile(fileCriteria, ignored);
  return outcome;
}
