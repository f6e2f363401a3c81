/*
 * Keeps the program's users in order and loads and saves them as the users database file. It
 * creates users from defaults, an imported text list, subfolder names or a network scan. users_
 * and keys_ are parallel: each add appends to both and each removal erases the same index from
 * both, so a key stays with the user at its index. Positions are counted from 1. init sets folder_
 * and filename_, which LoadFromDisk, SaveToDisk without a name and importUserList rely on. A
 * separate pair of functions writes each user's display name and status to a state list file.
 */
#include "cusers.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/cfileio.h"
#include "foundation/clspath.h"
#include "foundation/network_check.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program.h"

// The program-wide collection.
cUsers gUsers;

namespace {

// Each field in the database file is followed by the character 31, the same as in record lines.
const std::string kSeparator(1, '\x1f');
const std::string kByteOrderMark = "\xEF\xBB\xBF";
// The password that every user made by addNamedUser starts with.
const std::string kDefaultPassword = "tarnwick";

// The header has the same shape as a user line, each name followed by the separator. LoadFromDisk
// skips any line beginning "HDR".
std::string headerLine() {
  std::string line;
  for (const char* field : kUsersHeader) line += std::string(field) + kSeparator;
  return line;
}

// A list that keeps what it is given and passes it on.
class KeptList : public platform::MemoryList {
 public:
  // Items land in the inherited list, which AutoCreateByPC reads once the scan is done. At the
  // same moment they are passed on to the shown list, and Clear empties both.
  explicit KeptList(platform::ListSink& shown) : shown_(shown) {}
  void AddItem(const std::string& text) override {
    MemoryList::AddItem(text);
    shown_.AddItem(text);
  }
  void Clear() override {
    MemoryList::Clear();
    shown_.Clear();
  }

 private:
  platform::ListSink& shown_;
};

// The names, speed and rights that a user made by the server starts with.
void giveDefaults(cUser& user, const std::string& name) {
  // Both realName and pcName start as the display name.
  user.realName = name;
  user.pcName = name;
  user.PCSpeed = "15";
  user.rightsActive = "1";
  user.rightsMeetings = "1";
  user.rightsTasks = "0";
  user.rightsMessages = "1";
  user.rightsAdmin = "0";
  user.rightsSecretary = "0";
}

// One line for all the users whose line holds a CR inside a field.
void tellCarriageReturnsInFields(const std::string& fileName,
                                 const std::vector<std::string>& users) {
  constexpr std::size_t kNamed = 10;
  std::string named;
  // At most ten users are named: with 13, ten names are followed by " and 3 more".
  for (std::size_t i = 0; i < users.size() && i < kNamed; ++i)
    named += (i ? ", " : "") + users[i];
  if (users.size() > kNamed) named += " and " + std::to_string(users.size() - kNamed) + " more";
  programLog().log("WARNING - the users database " + fileName + " has " +
                       std::to_string(users.size()) +
                       " users with a carriage return inside a field; each is read as one "
                       "user: " +
                       named,
                   0);
}

void refuseName(const std::string& name) {
  programLog().log("User not created - the name '" + name + "' cannot be a folder name", 0);
  platform::MsgBox("The name '" + name +
                       "' cannot be used as a user's folder name.\r\nThe user was not created.",
                   platform::Buttons::OK, "User not created", platform::Icon::Exclamation);
}

}  // namespace

cUser& cUsers::AddAllDetails(const std::string& UserID, const std::string& DisplayName,
                             const std::string& NetPath, const std::string& LocalPath,
                             const std::string& Logon, const std::string& Password,
                             const std::string& serverPath, const std::string& location,
                             const std::string& comments, const std::string& realName,
                             const std::string& JobTitle, long LevelJob, long LevelData,
                             const std::string& pcName, const std::string& PCSpeed,
                             const std::string& contactPhone, const std::string& contactEmail,
                             const std::string& rightsActive, const std::string& rightsMeetings,
                             const std::string& rightsTasks, const std::string& rightsMessages,
                             const std::string& rightsAdmin, const std::string& rightsSecretary,
                             const std::string& rightsMisc, const std::string& groups,
                             const std::string& key) {
  // AddDefault sets groups to "Everyone" and default rights, and the lines below overwrite them
  // with the given values.
  cUser& user = AddDefault(UserID, DisplayName, NetPath, LocalPath, Logon, Password, serverPath,
                           location, comments, key);
  user.realName = realName;
  user.JobTitle = JobTitle;
  // Levels are stored as decimal text, so 3 becomes "3".
  user.LevelJob = std::to_string(LevelJob);
  user.LevelData = std::to_string(LevelData);
  user.pcName = pcName;
  user.PCSpeed = PCSpeed;
  user.contactPhone = contactPhone;
  user.contactEmail = contactEmail;
  user.rightsActive = rightsActive;
  user.rightsMeetings = rightsMeetings;
  user.rightsTasks = rightsTasks;
  user.rightsMessages = rightsMessages;
  user.rightsAdmin = rightsAdmin;
  user.rightsSecretary = rightsSecretary;
  user.rightsMisc = rightsMisc;
  user.groups = groups;
  return user;
}

void cUsers::Add(std::unique_ptr<cUser> user, const std::string& key) {
  // Keys are not checked: an empty key or a duplicate is stored as given.
  users_.push_back(std::move(user));
  keys_.push_back(key);
}

cUser& cUsers::AddDefault(const std::string& UserID, const std::string& DisplayName,
                          const std::string& NetPath, const std::string& LocalPath,
                          const std::string& Logon, const std::string& Password,
                          const std::string& serverPath, const std::string& location,
                          const std::string& comments, const std::string& key) {
  auto user = std::make_unique<cUser>();
  user->UserID = UserID;
  user->DisplayName = DisplayName;
  user->NetPath = NetPath;
  user->LocalPath = LocalPath;
  user->Logon = Logon;
  user->Password = Password;
  user->serverPath = serverPath;
  user->location = location;
  user->comments = comments;
  giveDefaults(*user, DisplayName);
  user->rightsMisc = "0";
  user->groups = "Everyone";
  // The reference is taken before the move. The user stays at the same address inside its
  // unique_ptr, so the reference remains valid until the user is removed.
  cUser& added = *user;
  Add(std::move(user), key);
  return added;
}

cUser* cUsers::Item(long position) const {
  // Position 1 is the first user. 0, negatives and positions past Count give nullptr.
  if (position < 1 || position > Count()) return nullptr;
  return users_[static_cast<std::size_t>(position - 1)].get();
}

cUser* cUsers::Item(const std::string& key) const {
  // An empty key matches nothing, so users added with an empty key, as every loaded user is, can
  // be reached only by position. With duplicate keys the first wins.
  if (key.empty()) return nullptr;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return users_[i].get();
  return nullptr;
}

void cUsers::DisplayStatus(platform::RowSink& view) const {
  view.Clear();
  for (const auto& user : users_) view.AddRow({user->DisplayName, user->status});
}

void cUsers::ListUsers(platform::ListSink& list) const {
  list.Clear();
  for (const auto& user : users_) list.AddItem(user->DisplayName + "  " + user->status);
}

void cUsers::ListUsers(platform::RowSink& view) const {
  view.Clear();
  for (const auto& user : users_) view.AddRow({user->DisplayName + "  " + user->status});
}

// Active means the status holds more than blanks.
long cUsers::CountActive() const {
  long active = 0;
  for (const auto& user : users_)
    if (!Trim(user->status).empty()) ++active;
  return active;
}

std::string cUsers::GetAllUsersAsText(const std::string& separator) const {
  std::string text;
  for (const auto& user : users_) text += user->DisplayName + separator;
  return text;
}

void cUsers::SaveToDisk(const std::string& fileName) {
  // An empty name means the file set by init.
  const std::string name = fileName.empty() ? filename_ : fileName;
  if (name.empty()) {
    programLog().log("The users database has no file name - the users were not saved", 0);
    platform::MsgBox("The users database has no file name - the users were not saved");
    return;
  }
  cFileIO file;
  file.init(name);
  file.OpenFile("OUTPUT");
  if (!file.isOpen()) {
    // The open failure is in the log; one message instead of one per line.
    platform::MsgBox("Cant Save the file " + name);
    return;
  }
  // The header goes first, then one line per user in collection order.
  file.printLine(headerLine());
  for (const auto& user : users_) file.printLine(user->FormatAsText(kSeparator));
  file.closeFile();
}

void cUsers::LoadFromDisk(bool showWarnings) {
  // Cleared first, so a missing file or an empty filename_ leaves no users.
  users_.clear();
  keys_.clear();
  if (filename_.empty() || !platform::FileExists(filename_)) return;

  cFileIO file;
  file.init(filename_);
  file.OpenFile("INPUT");
  // The first line is read on its own to find a byte order mark and the header. The real pass then
  // opens the file again.
  std::string first = file.getLine();
  file.closeFile();
  const bool marked = first.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
  if (marked) {
    programLog().log(
        "WARNING - users database starts with a byte order mark, which is ignored: " + filename_,
        0);
    first.erase(0, kByteOrderMark.size());
  }
  // Without an "HDR2" header only the message is shown, and the lines are then read in the same
  // way.
  if (first.compare(0, 4, "HDR2") != 0)
    platform::MsgBox("Converting old user database to new format");

  file.OpenFile("INPUT");
  // Lines end in CR LF, as the file is written. A CR alone inside a line is
  // part of a field (a comment typed with a line break): the line goes on
  // after it, rather than splitting into users that were never made. Only
  // in a file whose first line ends in a CR alone do CRs end lines.
  bool crEndsLines = false;
  std::vector<std::string> keptWhole;
  for (bool firstLine = true; file.moreData(); firstLine = false) {
    std::string line = file.getLine();
    // The end of the first line decides, for the whole file, whether a CR alone ends a line.
    if (firstLine) crEndsLines = file.lastLineEnd() == platform::LineReader::End::CR;
    bool holdsCr = false;
    while (!crEndsLines && file.lastLineEnd() == platform::LineReader::End::CR) {
      std::string rest = file.getLine();
      if (!file.moreData()) break;  // the CR ended the file
      // Example: a comment typed as "first", CR, "second" reads as two pieces. They are joined
      // back with the CR between them, and the user is named in the warning.
      line += '\r' + rest;
      holdsCr = true;
    }
    // The second open reads the mark again, so it is removed again.
    if (firstLine && marked) line.erase(0, kByteOrderMark.size());
    if (Trim(line).empty() || line.compare(0, 3, "HDR") == 0) continue;
    auto user = std::make_unique<cUser>();
    user->ImportFieldsFromTextLine(line, kSeparator);
    // Yes stops loading and keeps the users read so far, No ends the program at once, and Cancel
    // goes on with this line.
    if (user->UserID.empty() && showWarnings) {
      platform::Answer answer =
          platform::MsgBox("WARNING - there is no UserId for the user " + user->DisplayName +
                               "\r\nDo you want to Stop loading the list of users? \r\n\r\n"
                               "Click 'Yes' to abort loading the list,\r\n"
                               "Click 'No' to end program, Click 'Cancel' to ignore this user",
                           platform::Buttons::YesNoCancel, "Missing Info in USERS.TXT File",
                           platform::Icon::Exclamation, /*defaultButton=*/2);
      if (answer == platform::Answer::No) std::exit(EXIT_FAILURE);
      if (answer == platform::Answer::Yes) break;
    }
    // The user is still added; only the log line marks the name.
    if (!user->hasPlainDisplayName())
      programLog().log("WARNING - user " + user->UserID + " has the display name '" +
                           user->DisplayName +
                           "', which cannot be a folder name; no folder is used for this user",
                       0);
    if (holdsCr) keptWhole.push_back(user->UserID + " " + user->DisplayName);
    // Loaded users get an empty key.
    Add(std::move(user), "");
  }
  file.closeFile();
  if (!keptWhole.empty()) tellCarriageReturnsInFields(filename_, keptWhole);
}

void cUsers::Remove(long position) {
  // Out-of-range positions are ignored, and the same index leaves both lists.
  if (position < 1 || position > Count()) return;
  users_.erase(users_.begin() + (position - 1));
  keys_.erase(keys_.begin() + (position - 1));
}

void cUsers::Remove(const std::string& key) {
  if (key.empty()) return;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != key) continue;
    // Only the first user with this key is removed.
    Remove(static_cast<long>(i) + 1);
    return;
  }
}

void cUsers::init(const std::string& databaseFolder) {
  std::string path = databaseFolder;
  // With no folder given, the users path from the server ini file is used.
  if (path.empty()) {
    path = ReadIniValue(serverini::path(), serverini::kNetwork, serverini::kUserPath);
    if (path.empty()) programLog().log("WARNING - No userpath in the inifile", 0);
  }
  // On a bad path, folder_ becomes the program folder and filename_ is left unchanged, with two
  // messages.
  if (path.empty() || !platform::FolderExists(path)) {
    platform::MsgBox("User path invalid - using default path of " + platform::ProgramFolder());
    folder_ = platform::ProgramFolder();
    platform::MsgBox("The users dataPath is invalid - you need to run server setup",
                     platform::Buttons::OK, "No Users Path", platform::Icon::Critical);
    return;
  }
  folder_ = withSeparator(path);
  filename_ = JoinPath(folder_, "users.txt");
  // An existing file is left for LoadFromDisk to read.
  if (platform::FileExists(filename_)) return;
  programLog().log("users.txt was not found - a default user is created. Folder: " + folder_, 0);
  const std::string programFolder = platform::ProgramFolder();
  // The default administrator is added in memory only; nothing is saved here.
  AddDefault("U01", "Administrator", programFolder, programFolder, "Administrator", "wosk", "N:\\",
             "server room", "User generated automatically because no users database was found", "");
}

std::string cUsers::nextImportedId() const {
  char id[32];
  // The ID is "U" and the count plus one in at least two digits: with 8 users "U09", with 99
  // "U100".
  std::snprintf(id, sizeof id, "U%02ld", Count() + 1);
  return id;
}

bool cUsers::addNamedUser(const std::string& name, const std::string& comments, bool fullDefaults) {
  // A name that is not plain is logged, shown in a message and not added.
  if (!isPlainName(name)) {
    refuseName(name);
    return false;
  }
  const std::string ini = serverini::path();
  const std::string clientRoot =
      ReadIniValue(ini, serverini::kServer, serverini::kClientRootDataPath);
  auto user = std::make_unique<cUser>();
  user->UserID = nextImportedId();
  user->DisplayName = name;
  user->Logon = name;
  user->Password = kDefaultPassword;
  user->LocalPath = ReadIniValue(ini, serverini::kClient, serverini::kDefaultLocalPath);
  // NetPath is the client root plus the name. serverPath is the client root, then "users", then
  // the name.
  user->NetPath = joinFolderAndName(clientRoot, name);
  user->serverPath = joinFolderAndName(joinFolderAndName(clientRoot, "users"), name);
  user->comments = comments;
  user->location = name + "'s Office";
  // Without full defaults, the speed, real name, PC name and rights stay empty.
  if (fullDefaults) giveDefaults(*user, name);
  Add(std::move(user), "");
  return true;
}

bool cUsers::importUserList() {
  auto answer =
      platform::InputBox("Enter the name of the text file\r\nto import the list of users from",
                         "Import List of Users", JoinPath(folder_, "userlist.txt"));
  // Cancel or an empty answer returns false.
  if (!answer || answer->empty()) return false;
  const std::string fileName = *answer;
  if (!platform::FileExists(fileName)) {
    platform::MsgBox("The file does not exist - \r\n" + fileName, platform::Buttons::OK,
                     "Cant find file to import", platform::Icon::Critical);
    return false;
  }
  cFileIO file;
  file.init(fileName);
  file.OpenFile("INPUT");
  while (file.moreData()) {
    std::string line = file.getLine();
    // Each non-blank line becomes one user in proper case. A refused name shows its message and
    // the import goes on, and true is returned whatever was added.
    if (Trim(line).empty()) continue;
    addNamedUser(ProperCase(line), "User imported from text file", /*fullDefaults=*/false);
  }
  file.closeFile();
  return true;
}

std::string cUsers::GetIdFromName(const std::string& name) const {
  for (const auto& user : users_)
    if (user->DisplayName == name) return user->UserID;
  return "";
}

void cUsers::AutoCreate(const std::string& folder) {
  std::string path = folder;
  clsPath listed;
  listed.initFull(path, false);
  clsArray names;
  listed.GetListOfSubDirectories(names);
  for (long i = 1; i <= names.Count(); ++i) {
    std::string name = names.Item(i);
    if (name.empty()) continue;
    // Each non-empty subfolder name becomes a user with full defaults.
    addNamedUser(ProperCase(name), "User autocreated by scanning directories", true);
  }
}

void cUsers::AutoCreateByPC(const std::string&, platform::ListSink& list, const NetworkScan& scan) {
  KeptList names(list);
  // A given scan takes the place of the network scan, so the list of names can be supplied from
  // outside.
  if (scan)
    scan(names);
  else
    ScanNetworkForPCs(names);
  for (const auto& entry : names.items) {
    // Only entries like "\\PC1" are used, giving "PC1". "\\PC1\share", or a name without the two
    // leading backslashes, is skipped.
    if (entry.compare(0, 2, "\\\\") != 0 || entry.find('\\', 2) != std::string::npos) continue;
    AddUsersFromPCList(entry.substr(2));
  }
}

void cUsers::AddUsersFromPCList(const std::string& computerName) {
  std::string name = computerName;
  addNamedUser(ProperCase(name),
               "User autocreated by scanning PC's on Network which were turned on and had "
               "sharing enabled",
               true);
}

std::string UsersStateListText(const cUsers& users) {
  // Built at every scan that changes a state: no piece is made twice.
  std::size_t size = 0;
  // Five characters per user cover " , " and CR LF, so the reserve fits the whole text. For
  // example, "Ann" with status "online" gives "Ann , online" and CR LF.
  for (const auto& user : users.NewEnum()) size += user->DisplayName.size() + user->status.size() + 5;
  std::string content;
  content.reserve(size);
  for (const auto& user : users.NewEnum())
    content.append(user->DisplayName).append(" , ").append(user->status).append("\r\n");
  return content;
}

bool WriteUsersStateList(const cUsers& users, const std::string& fileName,
                         std::string* failure) {
  return WriteUsersStateList(UsersStateListText(users), fileName, failure);
}

bool WriteUsersStateList(const std::string& content, const std::string& fileName,
                         std::string* failure) {
  // Read-only: every user folder gets a second name of this one file, and a
  // client that rewrote its own in place would change everyone's list.
  platform::ReplacingWriter list;
  platform::IoError error;
  // Not worth a flush to the disk: it is written again at the next change.
  if (list.Open(fileName, error) && list.Write(content, error) &&
      list.SetPermissions(kUsersListPermissions, error) && list.Commit(error, /*flush=*/false))
    return true;
  // The chain stops at the first failing step, and error then describes that step.
  const std::string line = "Cannot write the users list " + fileName + " - " + error.description;
  // With a failure string the message goes there instead of the log.
  if (failure)
    *failure = line;
  else
    programLog().log(line, 0);
  return false;
}
