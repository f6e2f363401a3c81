/*
 * Names the host and the running user: the host name is cut at its first dot, then to 15
 * characters, and upper-cased; the user comes from the password database, else from USER or
 * LOGNAME.
 */
#include "identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "files.h"

namespace platform {

std::string ComputerName() {
  char buffer[256] = {};
  // One byte less than the buffer, so the zeroed last byte ends even a cut-off name.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
  std::string name(buffer);
  name = name.substr(0, name.find('.'));
  return UpperAscii(name.substr(0, 15));
}

std::string UserName() {
  struct passwd pwd;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(geteuid(), &pwd, buffer, sizeof buffer, &found) == 0 && found)
    return found->pw_name;
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* value = std::getenv(var); value && *value) return value;
  return "";
}

std::string SystemFolder() { return "/etc"; }

}  // namespace platform
