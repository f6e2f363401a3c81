/*
 * Builds a case-blind key for comparing users' folders, and logs each user the scan skips: one
 * whose folder lies outside the users folder, or one whose folder's key an earlier user in the
 * list already holds.
 */
#include "scanned_folders.h"

#include <unordered_map>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/server_settings.h"
#include "platform/files.h"
#include "users/cusers.h"

std::string UserFolderKey(const std::string& folder) {
  std::string key;
  key.reserve(folder.size() + 1);
  // Only a '/' following another '/' is dropped, so "/u//ann" becomes "/u/ann" and then "/U/ANN/"
  // once the trailing separator is added and letters are upper-cased.
  for (char c : folder)
    if (c != '/' || key.empty() || key.back() != '/') key += c;
  if (key.empty() || key.back() != '/') key += '/';
  return platform::UpperAscii(key);
}

void TellUnscannedUserFolders(const cUsers& users) {
  // Without a users folder no folder is scanned, and the scan says so.
  if (usersFolder().empty()) return;
  std::unordered_map<std::string, std::string> owners;
  for (const auto& user : users.NewEnum()) {
    if (!isPlainName(user->DisplayName)) continue;
    const std::string& folder = user->serverPath;
    if (!mayBeOwnUserFolder(user->DisplayName, folder)) {
      programLog().log("User " + user->DisplayName + " is not scanned: the folder " + folder +
                           " lies outside the users folder " + usersFolder(),
                       0);
      continue;
    }
    // try_emplace keeps the first user's name for a key, so "/u/ann" and "/U/Ann/" collide, and
    // owner then names the earlier holder.
    const auto [owner, first] = owners.try_emplace(UserFolderKey(folder), user->DisplayName);
    if (!first)
      programLog().log("User " + user->DisplayName + " is not scanned: the folder " + folder +
                           " is the folder of " + owner->second,
                       0);
  }
}
