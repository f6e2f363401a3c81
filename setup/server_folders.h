// What the folders window saves: the base folder, the six server folders
// derived from it, and how the client machines see their folders.
#pragma once

#include <array>
#include <string>

#include "platform/vbruntime.h"

// Rows 1 to 6: data, backup, clients' base, public messages, tools, users.
inline constexpr int kFolderRows = 6;

// The folder of a row that follows the base folder; base and client (the
// clients' base name) each end in "/".
std::string derivedFolder(int row, const std::string& base, const std::string& client);

struct ServerFolders {
  std::string installPath;                        // the base folder
  std::array<std::string, kFolderRows + 1> rows;  // [1] to [6]
  std::string DefaultLocalPath;                   // client paths, Windows text
  std::string DefaultClientsNetworkPath;
};

// The first folder that is not absolute: 0 for the base folder, else its row;
// -1 when every folder is.
int firstRelativeFolder(const ServerFolders& folders);

// Writes the settings to iniFile a key at a time, in the window's order, each
// folder with its trailing "/". True when every key reads back as written.
bool saveServerFolders(const std::string& iniFile, const ServerFolders& folders,
                       const vb::DateTime& now);
