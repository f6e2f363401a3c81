// From program start to the running server: the settings, the users and the
// engine, the clean-up of stale files, the share check and the start.
#pragma once

#include <string>

#include "server_window.h"

// The whole start-up of the window's load handler. False when the
// installation is not usable: the setup program has been started and the
// program must end.
bool StartServer(ServerWindow& window);
// Settings, users and engine. False as above.
bool InitServer(ServerWindow& window);
void LoadServerSettings();
// Deletes the stale request and answer files in every user folder.
void ClearUserRequestFiles();
void RunIndexer();
// Removes the temporary files that ended programs left in the data, backup
// and user folders, and logs how many.
void RemoveLeftoverTempFiles();
// Deletes one file and logs the outcome. True when the file is gone.
bool SafeKill(const std::string& fileName);
// Deletes a handled request's ".OK" first and the request second. When the
// ".OK" stays, the request stays too, so that no ".OK" is left to confirm a
// later file of that name: false then, and a later scan handles it again.
bool DeleteHandledRequest(const std::string& baseName);
// The scan speed text as the settings hold it, kept between 1 and 32000.
std::string clampedInterval(const std::string& text);
