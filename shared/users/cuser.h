// One user of the office diary: identity, logon, the three folders where the
// client and the server meet, contact and job details, rights and groups.
// One user is one line of the users database.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Program-wide: true when the last editing window was closed with Cancel.
extern bool gCancelled;

// The controls of the user editing window, as the record fills and reads them.
struct UserEditForm {
  std::string txtDisplayName, txtPathLocal, txtUsersNetPath, txtLogonName, txtPassword, txtConfirm,
      txtServerPath, txtComments, txtPhysical, txtRealName, txtJobTitle, txtPCname, txtPhone,
      txtEmail, txtPCSpeed;
  std::vector<std::pair<std::string, bool>> lvGroups;  // each row with its tick
  bool chkActivated = false, chkMeetings = false, chkTasks = false, chkSendMessage = false,
       chkAdmin = false;
};

// Shows the editing window modally over the form and sets gCancelled. A
// program with windows installs it; without one, every edit is cancelled.
void setUserEditWindow(std::function<void(UserEditForm&)> show);

class cUser {
 public:
  static constexpr int kFieldCount = 25;

  // The fields are plain properties: a write stores the text, a read gives it.
  std::string UserID, DisplayName, LocalPath, NetPath, serverPath, Logon, Password;
  std::string status;  // set by the server while it scans; never saved
  std::string location, comments, totalFailed, realName, JobTitle, LevelJob, LevelData, pcName,
      PCSpeed, contactPhone, contactEmail;
  std::string rightsActive, rightsMeetings, rightsTasks, rightsMessages, rightsAdmin,
      rightsSecretary, rightsMisc;
  std::string groups;  // each group name followed by ", "

  int ClassDebugID() const { return 0; }

  // The ticked rows, each followed by ", ".
  void GetGroupsFromListView(const std::vector<std::pair<std::string, bool>>& rows);
  // Shows the editing window and keeps what was accepted.
  void EditUserDetails();
  // The 25 fields, each followed by separator. The separator, CR and LF inside
  // a field become blanks, so that a record stays one line of whole fields.
  std::string FormatAsText(const std::string& separator) const;
  void ImportFieldsFromTextLine(const std::string& line, const std::string& separator);

  // The display name may name the user's folder and data files.
  bool hasPlainDisplayName() const;
};
