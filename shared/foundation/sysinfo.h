// The computer and the system folder.
#pragma once

#include <string>

// The system folder with a trailing "/".
std::string getWindowsFolder();
// The computer name, asked once and kept for the rest of the program's life.
std::string getMachineName();
// The login name of the user, asked once and kept.
std::string cachedUserName();
// The build's version: "v1.0   (build 12)".
std::string programVersionText();
// A window's version label: the program's name, a line break, "1.0 (build 12)".
std::string programVersionLabel(const std::string& programName);
