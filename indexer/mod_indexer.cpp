#include "mod_indexer.h"

#include <vector>

#include "data_file_list.h"
#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "log/modlog.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"

std::string gIniPath;
std::string gIndexPath;
std::string gKeywordIndexPath;
cLog gLog(/*levelTest=*/false);

namespace {

bool IndexingFailed(const std::string& reason) {
  logToProgramFolderLog(kErrorLogName, kIndexingFailed + reason);
  return false;
}

}  // namespace

void logToProgramFolderLog(const std::string& logName, const std::string& text) {
  logToNamedFile(platform::ProgramFolder() + logName, text, 1, 0, "");
}

void LoadIniPaths() {
  using namespace serverini;
  gIniPath = path();
  loadFolders(gIniPath);
  // Joined to an empty folder the names would point at the root folder.
  gIndexPath.clear();
  gKeywordIndexPath.clear();
  if (gDataPath.empty()) return;
  gIndexPath = JoinPath(gDataPath, kIndexFileName);
  gKeywordIndexPath = JoinPath(gDataPath, kKeywordIndexFileName);
}

bool CreateListofDataFiles() {
  if (gDataPath.empty() || gIndexPath.empty())
    return IndexingFailed("No data folder set: dataPath of section server is empty in " + gIniPath);
  std::vector<std::string> names;
  platform::IoError error;
  if (!ListIndexedDataFiles(gDataPath, names, error)) return IndexingFailed(error.description);
  // The listing of a large folder is the long part: a program asked to end
  // meanwhile keeps the old index.
  if (platform::TerminationRequested()) return IndexingFailed("the program is to end");
  if (!platform::ReplaceFile(gIndexPath, IndexText(names), error))
    return IndexingFailed(error.description);
  return true;
}

void CreateListofKeywords() {}
