#include "server_state.h"

#include <climits>
#include <cstdlib>

#include "cdiaryserver.h"
#include "foundation/path_utils.h"
#include "platform/files.h"
#include "platform/program.h"

cLog gLog;
std::string gIniPath;
std::string gInterval;
std::string gDataPath, gUserPath, gBackupDataPath, gClientRootDataPath, gPublicMessagesPath,
    gClientToolsPath, gDefaultLocalPath, gDefaultClientsNetworkPath, gDiaryDataPath;
bool gUsersChanged = false;
std::int32_t gNumRequests = 0, gNumDataSaves = 0, gNumSearchRequests = 0, gNumPings = 0,
             gNumScans = 0, gNumActiveUsers = 0, gNumDataFiles = 0;
std::unique_ptr<cDiaryServer> gDiaryServer;

void requestLog(const std::string& text, int level) {
  std::string file = inProgramFolder("svr_req.log");
  programLog().pimlog(file, text, 1, level, "");
}

std::string inProgramFolder(const std::string& name) { return platform::ProgramFolder() + name; }

namespace {

// The real path of a folder, also of one that does not exist yet: the real
// path of its deepest existing folder and the names below it. "" when a name
// below is ".." or nothing of the path exists.
std::string realFolder(std::string folder) {
  while (folder.size() > 1 && endsInSeparator(folder)) folder.pop_back();
  std::string missing;
  for (;;) {
    char resolved[PATH_MAX];
    if (!folder.empty() && realpath(platform::ResolveName(folder).c_str(), resolved))
      return std::string(resolved) + missing;
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "";
    const std::string name = folder.substr(slash + 1);
    if (name == "..") return "";
    if (!name.empty() && name != ".") missing = "/" + name + missing;
    folder.erase(slash);
  }
}

}  // namespace

bool isOwnUserFolder(const std::string& displayName, const std::string& folder) {
  if (!isPlainName(displayName)) return false;
  const std::string root = realFolder(gUserPath.empty() ? gClientRootDataPath : gUserPath);
  const std::string real = realFolder(folder);
  if (root.empty() || real.empty()) return false;
  return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
         (root.back() == '/' || real[root.size()] == '/');
}
