// The program folder (the folder of the running executable, where the settings
// file and the logs live) and the program's own name.
#pragma once

#include <string>

namespace platform {

// Ends in "/".
std::string ProgramFolder();
// The executable's file name, such as "OrvantaServer".
std::string ExecutableName();

// Tests run their code as if it were installed elsewhere.
void SetProgramFolder(const std::string& folder);
void SetExecutableName(const std::string& name);

// The version that every program of the build carries.
int VersionMajor();
int VersionMinor();
int VersionRevision();
// The maker's rights notice, as every program's version block carries it.
std::string CopyrightNotice();

}  // namespace platform
