#include "gatherer_startup.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "foundation/text_file_utils.h"
#include "foundation/text_utils.h"
#include "platform/files.h"
#include "platform/program.h"
#include "search_state.h"
#include "search_until_answered.h"
#include "users/cusers.h"

namespace {

constexpr int kBadCommandLine = 2;
// The search ended before its results could be written: its criteria went,
// or a newer search took their place.
constexpr int kNotAnswered = 1;

void logTiming(const std::string& text) {
  programLog().pimlog(inProgramFolder("svr_timing.log"), text, 1, 0, "");
}

bool isThreePaths(const std::vector<std::string>& parts) {
  if (parts.size() != 3) return false;
  for (const std::string& part : parts)
    if (part.empty()) return false;
  return true;
}

// The real folder a file lies in ("" when there is none); a bare name lies
// in the working folder.
std::string realFolderOf(const std::string& path) {
  const std::string folder = GetFolderFromPath(path);
  if (!isPlainName(path.substr(folder.size()))) return "";
  return platform::RealFolder(folder.empty() ? "." : folder);
}

// A search reads, writes and deletes files in one folder: a user folder, or
// the program folder for the power-search window. Anything else on the
// command line could make it delete or overwrite a file anywhere.
bool isOneSearchFolder(const std::vector<std::string>& paths) {
  const std::string folder = realFolderOf(paths.front());
  if (folder.empty()) return false;
  for (const std::string& path : paths)
    if (realFolderOf(path) != folder) return false;
  return folder == platform::RealFolder(platform::ProgramFolder()) || isInUsersFolder(folder);
}

// A request for all data leaves a copy of its results in the users folder.
void copyAllData() {
  std::string userPath = ReadIniValue(gIniPath, serverini::kNetwork, serverini::kUserPath);
  if (userPath.empty()) {
    // An empty setting must not put the copy at the root of the disk.
    objectLog().log("No users folder (userPath) in " + gIniPath + " - no all data file written", 0);
    return;
  }
  const std::string allData = JoinPath(userPath, "ALL_DATA.TXT");
  objectLog().log("Creating all data file " + allData, 0);
  SafeFileCopy(gFileOutput, allData, /*noBackup=*/true, /*showError=*/false);
}

}  // namespace

bool ShowsWindow(const std::string& commandLine) {
  auto value = [](const char* name) {
    const char* text = std::getenv(name);
    return std::string(text ? text : "");
  };
  const bool display = !value("DISPLAY").empty() || !value("WAYLAND_DISPLAY").empty();
  const std::string platformName = value("QT_QPA_PLATFORM");
  if (Trim(commandLine).empty()) return display || !platformName.empty();
  if (platformName.empty()) return display;
  // A platform chosen without a screen shows nothing.
  return platformName.rfind("offscreen", 0) != 0 && platformName.rfind("minimal", 0) != 0;
}

std::string UsageText() {
  return "Usage : \n"
         "     Gatherer [fileCriteria], [fileOutput], [fileConfirm]\n"
         "\n"
         " where\n"
         "   [fileCriteria] = file containing search criteria \n"
         "   [fileOutput] = file containing the found results\n"
         "   [fileConfirm] = file telling client results are ready\n";
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = commandLine.find(',', start);
    parts.push_back(Trim(commandLine.substr(start, comma - start)));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

void LoadIniPaths() { serverini::loadFolders(gIniPath); }

int Main(const std::string& commandLine, GathererWindow* window) {
  gIniPath = serverini::path();
  LoadIniPaths();
  std::string logFile, errorFile, tempFile;
  gLog.init(logFile, errorFile, tempFile, false, 0);
  gUsers.init(gDataPath);
  gUsers.LoadFromDisk(false);

  if (Trim(commandLine).empty()) {
    if (window) {
      window->ShowModal();
      return 0;
    }
    std::fputs(UsageText().c_str(), stderr);
    return kBadCommandLine;
  }
  if (window) window->ShowWhileSearching();

  const std::vector<std::string> parts = SplitCommandLine(commandLine);
  std::string argumentLine;
  for (const std::string& part : parts) argumentLine += part + "\r\n";
  programLog().log(argumentLine, 0);
  if (!isThreePaths(parts)) {
    programLog().log(
        "Gatherer : the command line must be three paths separated by \",\" (criteria, results, "
        "confirmation) - nothing searched",
        0);
    return kBadCommandLine;
  }
  if (!isOneSearchFolder(parts)) {
    programLog().log(
        "Gatherer : the three paths must lie in one user folder or the program folder - nothing "
        "searched",
        0);
    return kBadCommandLine;
  }
  gFileCriteria = parts[0];
  gFileOutput = parts[1];
  gFileConfirm = parts[2];

  logTiming("Gatherer starting search");
  const bool answered = RunServerSearchUntilAnswered(gFileCriteria, gFileOutput, gFileConfirm);
  logTiming("Gatherer finished search");
  if (answered && gCriteria.detail.empty()) copyAllData();
  return answered ? 0 : kNotAnswered;
}
