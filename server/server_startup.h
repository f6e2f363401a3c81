// From program start to the running server: the settings, the users and the
// engine, the clean-up of stale files, the share check and the start.
#pragma once

#include <string>

#include "server_window.h"

// The whole start-up of the window's load handler. False when the program
// must end without running: the installation is not usable (the setup
// program has been started), or another server runs in the program folder.
bool StartServer(ServerWindow& window);
// Settings, users and engine. False as above; when another server runs,
// before anything in its folders has been touched.
bool InitServer(ServerWindow& window);
// SERVER.RUNNING in the program folder, held by the running server.
std::string runningLockPath();
// True when another server holds SERVER.RUNNING. A hold that ends within a
// moment is no server: a Monitor's poll holds a stale file while it deletes
// it.
bool AnotherServerRuns();
// Logs and tells, in one box, that another server runs here.
void TellAnotherServerRuns();
void LoadServerSettings();
// Deletes the stale request and answer files of every user folder, after
// the saves an end cut short have been looked into.
void ClearUserRequestFiles();
// Gives back in every user folder what an end of the program left taken up
// and not finished. Only at the program's start: later, what is taken up
// belongs to work under way, such as the searches.
void GiveBackWhatAnEndLeft();
void RunIndexer();
// Removes the temporary files that ended programs left in the data, backup
// and user folders, and logs how many.
void RemoveLeftoverTempFiles();
// Deletes one file and logs the outcome. True when the file is gone. A
// caller that tells of a failure in its own one line gives failure, which
// then gets the reason, and nothing of the failure is logged here.
bool SafeKill(const std::string& fileName, std::string* failure = nullptr);
// Deletes a handled request's ".OK" first and the request second. When the
// ".OK" stays, the request stays too, so that no ".OK" is left to confirm a
// later file of that name: false then, and a later scan handles it again.
bool DeleteHandledRequest(const std::string& baseName, std::string* failure = nullptr);
// The scan speed text as the settings hold it, kept between 1 and 32000.
std::string clampedInterval(const std::string& text);
