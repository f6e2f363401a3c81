// All users of the office in a 1-based ordered collection, kept in the users
// database users.txt: a header line and one line per user, 25 fields each
// followed by the character 31, CR LF line ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cuser.h"
#include "platform/sinks.h"

class cUsers {
 public:
  using Users = std::vector<std::unique_ptr<cUser>>;

  cUser& AddAllDetails(const std::string& UserID, const std::string& DisplayName,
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
                       const std::string& key);
  void Add(std::unique_ptr<cUser> user, const std::string& key);
  // A new user with the given fields and the default rights, speed and group.
  cUser& AddDefault(const std::string& UserID, const std::string& DisplayName,
                    const std::string& NetPath, const std::string& LocalPath,
                    const std::string& Logon, const std::string& Password,
                    const std::string& serverPath, const std::string& location,
                    const std::string& comments, const std::string& key);

  const std::string& Filename() const { return filename_; }
  void Filename(const std::string& name) { filename_ = name; }
  // By position from 1, or by key; nullptr when there is none.
  cUser* Item(long position) const;
  cUser* Item(const std::string& key) const;
  // One row a user: the display name, then the status.
  void DisplayStatus(platform::RowSink& view) const;
  // "DisplayName  status" a user.
  void ListUsers(platform::ListSink& list) const;
  void ListUsers(platform::RowSink& view) const;
  // Users whose status is not blank.
  long CountActive() const;
  std::string GetAllUsersAsText(const std::string& separator) const;
  // To fileName, or to Filename when it is empty; replaces the file whole.
  void SaveToDisk(const std::string& fileName);
  void LoadFromDisk(bool showWarnings);
  long Count() const { return static_cast<long>(users_.size()); }
  // An unknown position or key is passed over.
  void Remove(long position);
  void Remove(const std::string& key);
  const Users& NewEnum() const { return users_; }
  // The database folder, ending in "/".
  const std::string& GetPath() const { return folder_; }
  // The database folder; an empty one means the settings' users folder.
  void init(const std::string& databaseFolder);
  // Asks for a file of names and adds a user for each; the caller saves.
  bool importUserList();
  std::string GetIdFromName(const std::string& name) const;
  // A user for each subfolder of folder.
  void AutoCreate(const std::string& folder);
  // A user for each computer of the network scan, whose names go to list.
  using NetworkScan = std::function<void(platform::ListSink&)>;
  void AutoCreateByPC(const std::string& folder, platform::ListSink& list,
                      const NetworkScan& scan = nullptr);

 private:
  void AddUsersFromPCList(const std::string& computerName);
  // A user made from a name by import or automatic creation; false when the
  // name cannot name a folder.
  bool addNamedUser(const std::string& name, const std::string& comments, bool fullDefaults);
  std::string nextImportedId() const;

  Users users_;
  std::vector<std::string> keys_;  // beside users_, "" for none
  std::string filename_;
  std::string folder_;
};

// Each program's one users collection.
extern cUsers gUsers;

// The users list that the clients read (CUSERS.TXT and its copies): one line
// a user, DisplayName + " , " + status, replaced whole, read-only. False when
// the file cannot be written: with a log line, or, when failure is given,
// with that line there instead, for a caller that paces its telling.
inline constexpr unsigned kUsersListPermissions = 0444;
bool WriteUsersStateList(const cUsers& users, const std::string& fileName,
                         std::string* failure = nullptr);
// The same with the content made already (UsersStateListText).
bool WriteUsersStateList(const std::string& content, const std::string& fileName,
                         std::string* failure = nullptr);
// The list's content as WriteUsersStateList writes it.
std::string UsersStateListText(const cUsers& users);

// The header line's fields.
inline constexpr const char* kUsersHeader[cUser::kFieldCount] = {
    "HDR2",           "DisplayName", "Logon",           "Password",       "LocalPath",
    "NetPath",        "serverPath",  "Location",        "Comments",       "RealName",
    "JobTitle",       "LevelJob",    "LevelData",       "PCName",         "PCSpeed",
    "Phone",          "Email",       "rightsActive",    "rightsMeetings", "rightsTasks",
    "rightsMessages", "rightsAdmin", "rightsSecretary", "rightsMisc",     "groups"};
