// For the version viewer's tests: the programs of this build, put into a
// temporary program folder under any name, and stand-in scripts.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/test_support.h"

namespace versions_test {

using testing_support::ReadFile;
using testing_support::WriteFile;

inline std::string BuiltProgram(const std::string& name) {
  return std::string(ORVANTA_BIN_DIR) + "/" + name;
}

// Puts a built program at target: a hard link where the file system allows
// one, else a copy.
inline void PlaceProgram(const std::string& name, const std::string& target) {
  std::error_code linked;
  std::filesystem::create_hard_link(BuiltProgram(name), target, linked);
  if (linked) std::filesystem::copy_file(BuiltProgram(name), target);
}

// A script that appends its arguments, one line a start, to <path>.calls.
inline void StandIn(const std::string& path) {
  WriteFile(path, "#!/bin/sh\necho \"$*\" >> \"" + path + ".calls\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// "M.m.r", the version of this build.
inline std::string BuildVersion() {
  return std::to_string(platform::VersionMajor()) + "." + std::to_string(platform::VersionMinor()) +
         "." + std::to_string(platform::VersionRevision());
}

}  // namespace versions_test
