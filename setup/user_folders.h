// The Users step's files: a folder for every user below the users folder,
// with the client settings file, and the users lists CUSERS.TXT beside the
// users database and USERS.TXT in every user folder.
#pragma once

#include <string>

// Gives every user of gUsers a folder below usersFolder (gUserPath; a "/" is
// added in the caller's text when missing), sets the user's three folders,
// writes the client settings file, saves the users database and runs
// copyUsersFiles. An empty or relative users folder creates nothing.
void createUserFolders(std::string& usersFolder);
// CUSERS.TXT written whole (none with no users), and copied as USERS.TXT into
// every user folder that has none.
void copyUsersFiles();
