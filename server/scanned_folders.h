// Which folders the scan takes as users' folders: a folder below the users
// folder, for the first user in the list that has it. A second user with
// the same folder would be answered for the first one's requests.
#pragma once

#include <string>

class cUsers;

// The spelling by which users' folders are compared: separators not
// doubled, one at the end, letters upper-cased (a name is found without
// regard to case).
std::string UserFolderKey(const std::string& folder);

// Logs once for each user whose folder the scan never takes: one outside the
// users folder, or one an earlier user in the list has. Users whose name
// cannot be a folder's were told of as they were loaded.
void TellUnscannedUserFolders(const cUsers& users);
