/*
 * Answers questions about the machine and the build from the platform layer. The computer and user
 * names are fetched on the first call and kept in function statics; everything else is computed on
 * each call.
 */
#include "sysinfo.h"

#include "platform/identity.h"
#include "platform/program.h"
#include "text_utils.h"

std::string getWindowsFolder() {
  std::string folder = Trim(TrimNull(platform::SystemFolder()));
  if (folder.empty()) return "";
  // An empty folder stays "" rather than becoming "/", and "/x" becomes "/x/".
  return folder.back() == '/' ? folder : folder + "/";
}

std::string cachedUserName() {
  static const std::string name = platform::UserName();
  return name;
}

std::string programVersionText() {
  // The text has three blanks before "(build"; programVersionLabel below has one.
  return "v" + std::to_string(platform::VersionMajor()) + "." +
         std::to_string(platform::VersionMinor()) + "   (build " +
         std::to_string(platform::VersionRevision()) + ")";
}

std::string programVersionLabel(const std::string& programName) {
  return programName + "\n" + std::to_string(platform::VersionMajor()) + "." +
         std::to_string(platform::VersionMinor()) + " (build " +
         std::to_string(platform::VersionRevision()) + ")";
}

std::string getMachineName() {
  static const std::string name = platform::ComputerName();
  return name;
}
