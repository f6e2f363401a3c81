// The main window's commands that are more than a call: the users' folders
// listed, the leftover files cleared from them, and the programs' log files
// deleted.
#pragma once

#include <string>

#include "platform/sinks.h"

// "User Paths": the users afresh, one row each with name and folder, between
// a heading row and a closing row.
void listUserPaths(platform::RowSink& list);
// "Fix": offers every file of the users' folders but the kept ones for
// deletion, one box a file; Cancel ends the command.
void clearExtraFiles();
// "Delete all Logfiles": the fourteen log files of the program folder after
// one question.
void deleteAllLogfiles();
// The poll interval for a choice of cmbSeconds, in milliseconds.
int pollInterval(const std::string& seconds);
