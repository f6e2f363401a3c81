/*
 * Carries out the Users step. createUserFolders refuses a users folder that is not absolute.
 * Otherwise, for each user of gUsers it picks a folder through userFolderOf, creates it, sets the
 * user's server, network and local paths, and writes the client settings file. It then saves the
 * users database and calls copyUsersFiles. That function writes CUSERS.TXT beside the database and
 * copies it as USERS.TXT into each user folder that lacks one. Both loops stop as soon as the
 * program has been asked to end.
 */
#include "user_folders.h"

#include "client_settings.h"
#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_file_utils.h"
#include "mod_outfitter.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "users/cusers.h"

namespace {

// The file is built whole in memory (header, info, then defaults) and replaces the old one in one
// call. A failure is only logged, so the remaining users still get theirs.
void writeClientIni(const std::string& fileName, const cUser& user) {
  platform::ProfileText file;
  writeClientIniHeader(file);
  writeClientIniInfo(file, user);
  writeDefaultClientSettings(file, user);
  platform::IoError error;
  if (!platform::ReplaceFile(fileName, file.Text(), error))
    programLog().log("Cant write the client settings file " + fileName + " - " + error.description,
                     0);
}

// The folder of a user whose name and folder stay inside the users folder;
// "" (and a log line) for any other.
std::string userFolderOf(const std::string& usersFolder, const cUser& user) {
  // The name is checked before any path is formed, so names like "..", "a/b" or "" never become
  // part of a folder.
  if (!user.hasPlainDisplayName()) {
    programLog().log("User " + user.UserID + " skipped - the display name '" + user.DisplayName +
                         "' cannot be a folder name",
                     0);
    return "";
  }
  const std::string folder = usersFolder + user.DisplayName + "/";
  // This also refuses a folder that leads outside the users folder through a symbolic link named
  // after the user.
  if (!isOwnUserFolder(user.DisplayName, folder)) {
    programLog().log("User " + user.DisplayName + " skipped - the folder " + folder +
                         " lies outside the users folder",
                     0);
    return "";
  }
  return folder;
}

}  // namespace

void createUserFolders(std::string& usersFolder) {
  // Without an absolute users folder every user folder would land at the
  // root of the disk or wherever the program runs.
  if (usersFolder.empty() || usersFolder[0] != '/') {
    const std::string text = "The users folder '" + usersFolder +
                             "' is not an absolute folder - no user folders were created";
    programLog().log(text, 0);
    platform::MsgBox(text + ".\r\nChoose the server folders with Paths first.",
                     platform::Buttons::OK, "No Users Folder", platform::Icon::Exclamation);
    return;
  }
  // The separator is added in the caller's string, so ".../users" becomes ".../users/" for the
  // caller too.
  usersFolder = withSeparator(usersFolder);
  clsPath folders;
  const long count = gUsers.Count();
  // Users are numbered from 1 to Count.
  for (long i = 1; i <= count; ++i) {
    // The program is to end: the users database stays as it was, and the
    // next run makes the folders still missing.
    if (platform::TerminationRequested()) return;
    cUser& user = *gUsers.Item(i);
    const std::string folder = userFolderOf(usersFolder, user);
    // A skipped user keeps the paths it already had, and stays in the database and in the lists.
    if (folder.empty()) continue;
    programLog().log("Creating user path for server at " + folder, 0);
    std::string created = folder;
    folders.initFull(created, true);
    user.serverPath = folder;
    user.NetPath = joinFolderAndName(gDefaultClientsNetworkPath, user.DisplayName);
    user.LocalPath = gDefaultLocalPath;
    // This is written on every run, so a later run replaces whatever a client changed in it.
    writeClientIni(folder + kClientIniName, user);
  }
  gUsers.SaveToDisk("");
  copyUsersFiles();
}

void copyUsersFiles() {
  // Without a database file name there is no folder for CUSERS.TXT, so nothing is written or
  // copied.
  if (gUsers.Filename().empty()) {
    programLog().log("The users database has no file name - no CUSERS.TXT written", 0);
    return;
  }
  const std::string cusers = JoinPath(GetFolderFromPath(gUsers.Filename()), "CUSERS.TXT");
  // With no users, the existing list is cleared through cFileIO and nothing is copied.
  if (gUsers.Count() == 0) {
    cFileIO list;
    list.init(cusers);
    list.Clear();
    return;
  }
  // If the list cannot be written, no USERS.TXT is copied from it.
  if (!WriteUsersStateList(gUsers, cusers)) return;
  for (const auto& user : gUsers.NewEnum()) {
    if (platform::TerminationRequested()) return;
    // The folder is checked again here because serverPath comes from the database and is left
    // unset for users skipped above.
    if (!isOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    const std::string target = JoinPath(user->serverPath, "USERS.TXT");
    // An existing USERS.TXT is kept, so a user's own list survives later runs.
    if (platform::FileExists(target)) continue;
    programLog().log(
        "No users.txt file for " + user->DisplayName + " .. copying to " + user->NetPath, 0);
    SafeFileCopy(cusers, target, /*noBackup=*/false, /*showError=*/false);
  }
}
