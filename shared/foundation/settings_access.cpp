/*
 * Thin wrappers over the platform profile calls: a read is tried twice before it logs a warning
 * and gives up, and a write is passed straight through.
 */
#include "settings_access.h"

#include "platform/profile.h"
#include "program_log.h"
#include "text_utils.h"

namespace {
// Values longer than this come back 31999 characters long, as the test shows.
constexpr std::size_t kValueBuffer = 32000;
}  // namespace

std::string ReadIniValue(const std::string& iniFile, const std::string& section,
                         const std::string& key) {
  std::string value;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A count of 0 means no value, so an empty value reads like a missing one.
    if (platform::GetProfileString(iniFile, section, key, value, kValueBuffer) >= 1)
      return Trim(TrimNull(value));
  }
  programLog().log(
      "Warning - failed to read INI :file=" + iniFile + "    sect=" + section + "   key=" + key, 3);
  return "";
}

void WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& iniFile) {
  platform::WriteProfileString(section, key, value, iniFile);
}
