#include "default_lists.h"

#include <optional>
#include <vector>

#include "foundation/cfileio.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/retry_pause.h"
#include "foundation/server_settings.h"
#include "foundation/text_file_utils.h"
#include "platform/events.h"
#include "platform/files.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

const char* const kLocations[] = {"Work Office",    "Home Office", "Out of Office", "Meeting Room",
                                  "Clients Office", "On the Road", "Not at Work"};
const char* const kReferences[] = {"General Work", "Phone Call", "Meeting",     "Visit",
                                   "Admin",        "Production", "Development", "Documentation",
                                   "Support",      "Sales",      "Marketing"};

template <std::size_t N>
void writeList(const std::string& fileName, const char* const (&rows)[N]) {
  cFileIO file;
  file.init(fileName);
  file.OpenFile("OUTPUT");
  for (const char* row : rows) file.printLine(row);
  file.closeFile();
}

// Copies master into the user's folder; false when the copy is not there.
bool copyToUser(const std::string& master, const cUser& user, const std::string& name) {
  const std::string target = JoinPath(user.serverPath, name);
  SafeFileCopy(master, target, /*noBackup=*/true, /*showError=*/false);
  return platform::FileExists(target);
}

}  // namespace

namespace {

// The users list as the last publish wrote it: every user folder holds a
// second name of it, so a client that rewrites its own copy rewrites it.
struct Published {
  std::string file;
  std::string content;
  platform::FileStamp stamp;  // as written, before the folders got their names
};

std::string usersListFile(const cUsers& users) {
  return JoinPath(GetFolderFromPath(users.Filename()), "CUSERS.TXT");
}

std::optional<Published>& published() {
  static std::optional<Published> last;
  return last;
}

// Whether the list is still as the publish wrote it. Making and removing
// its second names changes only its status time: where that alone has
// changed, its content tells (a rewrite may keep the times it had).
bool stillAsWritten(Published& last) {
  const std::optional<platform::FileStamp> now = platform::ReadFileStamp(last.file);
  if (!now) return false;
  platform::FileStamp linked = last.stamp;
  linked.changedNs = now->changedNs;
  if (!(*now == linked)) return false;
  if (now->changedNs == last.stamp.changedNs) return true;
  std::string content;
  platform::IoError error;
  if (!platform::ReadWholeFile(last.file, content, error,
                               static_cast<std::int64_t>(last.content.size())) ||
      content != last.content)
    return false;
  last.stamp = *now;
  return true;
}

}  // namespace

bool UsersListAltered(const cUsers& users) {
  std::optional<Published>& last = published();
  if (!last || last->file != usersListFile(users)) return false;
  if (stillAsWritten(*last)) return false;
  static PacedNames told;
  if (told.Due(last->file))
    programLog().log("The users list " + last->file + " was changed - it is published anew", 0);
  return true;
}

bool UsersListOutdated(const cUsers& users, const std::string& list) {
  const std::optional<Published>& last = published();
  if (!last || last->file != usersListFile(users) || last->content != list) return true;
  return UsersListAltered(users);
}

void CopyUsersListToUsers(cUsers& users, const TellListFailure& tell) {
  PublishUsersList(users, UsersStateListText(users), tell);
}

void PublishUsersList(const cUsers& users, const std::string& list, const TellListFailure& tell) {
  auto told = [&](const std::string& file, const std::string& user, const std::string& line) {
    if (tell)
      tell(file, user, line);
    else
      programLog().log(line, 0);
  };
  const std::string listFile = usersListFile(users);
  published().reset();
  // Written whole and replaced at once, so a client never reads half a list;
  // when it cannot be written the folders keep the list they have.
  std::string failure;
  if (!WriteUsersStateList(list, listFile, &failure)) {
    told(listFile, "", failure);
    return;
  }
  // Noted before any client can reach it: from here on, any change but the
  // links that follow is someone else's.
  if (const auto stamp = platform::ReadFileStamp(listFile))
    published() = Published{listFile, list, *stamp};
  // Every folder gets a link to the one list rather than a copy of it: the
  // list is republished at every change of state, and copies would grow with
  // the square of the number of users.
  std::vector<std::string> targets, owners;
  for (const auto& user : users.NewEnum())
    if (mayBeOwnUserFolder(user->DisplayName, user->serverPath)) {
      targets.push_back(JoinPath(user->serverPath, "USERS.TXT"));
      owners.push_back(user->DisplayName);
    }
  const std::vector<platform::IoError> failed = platform::ReplaceWithLinks(listFile, targets);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!failed[i] || failed[i].code == ENOENT) continue;
    std::string why = failed[i].description;
    // Not worth a flush to the disk: the next change sends it again.
    if (platform::NoLinkHere(failed[i]) &&
        SafeFileCopy(listFile, targets[i], true, false, /*flush=*/false, &why))
      continue;
    told(targets[i], owners[i], "Cannot give the users list to " + targets[i] + " - " + why);
  }
}

std::string CopyCommonFilesToUsers(platform::ListSink& errors, const std::string& dataPath,
                                   cUsers& users) {
  const std::string locations = JoinPath(dataPath, "common_locations.txt");
  if (!platform::FileExists(locations)) CreateDefaultLocationsFile(locations);
  const std::string references = JoinPath(dataPath, "common_references.txt");
  if (!platform::FileExists(references)) CreateDefaultReferencesFile(references);

  for (const auto& user : users.NewEnum()) {
    // Once the program is to end every copy fails at once: none is begun.
    if (platform::TerminationRequested()) break;
    if (!isOwnUserFolder(user->DisplayName, user->serverPath)) continue;
    if (!copyToUser(locations, *user, "common_locations.txt"))
      errors.AddItem("ERROR : locations file not copied to " +
                     JoinPath(user->serverPath, "common_locations.txt"));
    if (!copyToUser(references, *user, "common_references.txt"))
      errors.AddItem("ERROR : reference file not copied to " +
                     JoinPath(user->serverPath, "common_references.txt"));
    platform::DoEvents();
  }
  return "";
}

void CreateDefaultLocationsFile(const std::string& fileName) { writeList(fileName, kLocations); }

void CreateDefaultReferencesFile(const std::string& fileName) { writeList(fileName, kReferences); }

std::string historyOfChanges() {
  const char* const lines[] = {
      "History of Changes for Orvanta Server",
      "Sunday 28/4/2002 - bug fixes to Server :",
      "- closed filenames properly",
      "",
      "Sunday 7/5/2002 - bug fixes to Server :",
      "- does not send message to self when changing meetings",
      "- does a test for UCASE sourceUser and DestUser to ensure this",
      "",
      "",
      "",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

void ShowHistory(HistoryWindow& window) {
  window.SetBoxText(historyOfChanges());
  window.ShowNonModal();
}
