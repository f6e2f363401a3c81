/*
 * Backs the folders window. derivedFolder builds a row's default folder from the base folder.
 * firstRelativeFolder finds the first folder that is not absolute. saveServerFolders writes ten
 * settings one at a time, then checks them: the same writes are replayed into an in-memory
 * profile, and that profile is compared key by key with the file read back from disk.
 */
#include "server_folders.h"

#include <vector>

#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace {

bool isAbsolute(const std::string& folder) { return !folder.empty() && folder[0] == '/'; }

struct Entry {
  const char* section;
  const char* key;
  std::string value;
};

}  // namespace

// For example, base "/srv/net/" and client "public/" give row 4 "/srv/net/public/messages/". Any
// row outside 1 to 6 gives "".
std::string derivedFolder(int row, const std::string& base, const std::string& client) {
  switch (row) {
    case 1:
      return base + "data/";
    case 2:
      return base + "backup/";
    case 3:
      return base + client;
    case 4:
      return base + client + "messages/";
    case 5:
      return base + client + "tools/";
    case 6:
      return base + client + "users/";
  }
  return "";
}

int firstRelativeFolder(const ServerFolders& folders) {
  // The base folder is checked first, so it is reported as 0 even when some rows are relative too.
  if (!isAbsolute(folders.installPath)) return 0;
  for (int row = 1; row <= kFolderRows; ++row)
    if (!isAbsolute(folders.rows[row])) return row;
  return -1;
}

bool saveServerFolders(const std::string& iniFile, const ServerFolders& folders,
                       const vb::DateTime& now) {
  using namespace serverini;
  // Every folder is written with its trailing separator; the two client values are written exactly
  // as given.
  const std::vector<Entry> entries = {
      {kServer, kDatePathsUpdated, datePathsUpdatedStamp(now)},
      {kServer, kInstallPath, withSeparator(folders.installPath)},
      {kServer, kDataPath, withSeparator(folders.rows[1])},
      {kServer, kBackupDataPath, withSeparator(folders.rows[2])},
      {kServer, kClientRootDataPath, withSeparator(folders.rows[3])},
      {kServer, kPublicMessagesPath, withSeparator(folders.rows[4])},
      {kServer, kClientToolsPath, withSeparator(folders.rows[5])},
      {kNetwork, kUserPath, withSeparator(folders.rows[6])},
      {kClient, kDefaultLocalPath, folders.DefaultLocalPath},
      {kClient, kDefaultClientsNetworkPath, folders.DefaultClientsNetworkPath},
  };
  for (const Entry& entry : entries) WriteIniValue(entry.section, entry.key, entry.value, iniFile);

  // What the same writes give in memory is what the file must read back.
  platform::ProfileText written;
  // Replaying the writes in memory means any change the profile format makes to a value happens on
  // both sides of the comparison.
  for (const Entry& entry : entries) written.Write(entry.section, entry.key, entry.value);
  std::string content;
  platform::IoError error;
  // A file that cannot be read counts as a failed save.
  if (!platform::ReadWholeFile(platform::ResolveName(iniFile), content, error)) return false;
  const platform::ProfileText stored(content);
  for (const Entry& entry : entries) {
    std::string expected, found;
    // A key missing on either side, or differing, fails the save at the first such key.
    if (!written.Read(entry.section, entry.key, expected) ||
        !stored.Read(entry.section, entry.key, found) || found != expected)
      return false;
  }
  return true;
}
