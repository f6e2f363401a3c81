/*
 * Finds the running executable's folder and file name once, from the /proc/self/exe link, and
 * keeps them in a static that the setters overwrite. The version numbers and the notice come from
 * build settings.
 */
#include "program.h"

#include <unistd.h>

#include <climits>

#include "version_config.h"

namespace platform {
namespace {

struct ProgramPlace {
  std::string folder;
  std::string name;
};

ProgramPlace ReadOwnPlace() {
  char buffer[PATH_MAX] = {};
  // A link that cannot be read gives an empty path, which has no slash and so yields folder "./"
  // and an empty name.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string exe = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {"./", exe};
  return {exe.substr(0, slash + 1), exe.substr(slash + 1)};
}

ProgramPlace& Place() {
  static ProgramPlace place = ReadOwnPlace();
  return place;
}

}  // namespace

std::string ProgramFolder() { return Place().folder; }
std::string ExecutableName() { return Place().name; }

void SetProgramFolder(const std::string& folder) {
  // Adds the closing slash that ProgramFolder promises, except to an empty folder: "/opt/x"
  // becomes "/opt/x/".
  Place().folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}
void SetExecutableName(const std::string& name) { Place().name = name; }

int VersionMajor() { return ORVANTA_VERSION_MAJOR; }
int VersionMinor() { return ORVANTA_VERSION_MINOR; }
int VersionRevision() { return ORVANTA_VERSION_REVISION; }
std::string CopyrightNotice() { return ORVANTA_COPYRIGHT; }

}  // namespace platform
