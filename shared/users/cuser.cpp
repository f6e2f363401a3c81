/*
 * Converts a user between its fields, one text line and the editing window. savedFields fixes the
 * 25 saved members in file order, and FormatAsText and ImportFieldsFromTextLine both walk that one
 * list, so writing and reading agree. EditUserDetails fills a UserEditForm and calls the window
 * installed by setUserEditWindow. It copies the form back only if gCancelled is still false
 * afterwards. status and totalFailed are not in the list, so a line never carries them.
 */
#include "cuser.h"

#include <algorithm>
#include <array>

#include "foundation/path_utils.h"
#include "foundation/text_utils.h"
#include "platform/vbruntime.h"

bool gCancelled = false;

namespace {

// A function-local static, so the cancelling default is in place before anything is installed.
std::function<void(UserEditForm&)>& editWindow() {
  static std::function<void(UserEditForm&)> show = [](UserEditForm&) { gCancelled = true; };
  return show;
}

// The 25 saved fields in file order, of a user or of a const user.
template <typename User>
auto savedFields(User& user) {
  // This order, not the declaration order, is the file layout: Logon is third and Password fourth.
  return std::array{
      &user.UserID,         &user.DisplayName,  &user.Logon,           &user.Password,
      &user.LocalPath,      &user.NetPath,      &user.serverPath,      &user.location,
      &user.comments,       &user.realName,     &user.JobTitle,        &user.LevelJob,
      &user.LevelData,      &user.pcName,       &user.PCSpeed,         &user.contactPhone,
      &user.contactEmail,   &user.rightsActive, &user.rightsMeetings,  &user.rightsTasks,
      &user.rightsMessages, &user.rightsAdmin,  &user.rightsSecretary, &user.rightsMisc,
      &user.groups};
}

// "Everyone" and every group of the user, ticked, so that an accepted edit
// keeps the user's groups.
std::vector<std::pair<std::string, bool>> groupRows(const std::string& groups) {
  std::vector<std::pair<std::string, bool>> rows = {{"Everyone", true}};
  std::size_t start = 0;
  // Example: "Everyone, Sales, " gives Everyone then Sales, both ticked. The repeated Everyone is
  // skipped and the empty piece after the last comma is dropped.
  while (start < groups.size()) {
    std::size_t end = groups.find(',', start);
    if (end == std::string::npos) end = groups.size();
    const std::string name = Trim(groups.substr(start, end - start));
    const bool listed =
        std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == name; });
    if (!name.empty() && !listed) rows.push_back({name, true});
    start = end + 1;
  }
  return rows;
}

std::string flag(bool ticked) { return ticked ? "1" : "0"; }

std::string withoutBreaks(std::string text, const std::string& separator) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  if (separator.empty()) return text;
  // Each occurrence becomes as many blanks as the separator is long, so the text keeps its length.
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, at + 1))
    text.replace(at, separator.size(), std::string(separator.size(), ' '));
  return text;
}

}  // namespace

void setUserEditWindow(std::function<void(UserEditForm&)> show) {
  // Passing an empty function puts back the default that cancels every edit.
  editWindow() = show ? std::move(show) : [](UserEditForm&) { gCancelled = true; };
}

void cUser::GetGroupsFromListView(const std::vector<std::pair<std::string, bool>>& rows) {
  groups.clear();
  for (const auto& [name, ticked] : rows)
    if (ticked) groups += name + ", ";
}

void cUser::EditUserDetails() {
  // Cleared first, so a window that never touches gCancelled counts as accepted.
  gCancelled = false;
  UserEditForm form;
  form.txtDisplayName = DisplayName;
  form.txtPathLocal = LocalPath;
  form.txtUsersNetPath = NetPath;
  form.txtLogonName = Logon;
  form.txtPassword = form.txtConfirm = Password;
  form.txtServerPath = serverPath;
  form.txtComments = comments;
  form.txtPhysical = location;
  form.lvGroups = groupRows(groups);
  form.txtRealName = realName;
  form.txtJobTitle = JobTitle;
  form.txtPCname = pcName;
  form.txtPhone = contactPhone;
  form.txtEmail = contactEmail;
  // Set on the user itself before the window opens, so an empty speed becomes "15" even when the
  // edit is cancelled.
  if (Trim(PCSpeed).empty()) PCSpeed = "15";
  form.txtPCSpeed = Trim(PCSpeed);
  form.chkActivated = rightsActive == "1";
  form.chkMeetings = rightsMeetings == "1";
  form.chkTasks = rightsTasks == "1";
  form.chkSendMessage = rightsMessages == "1";
  form.chkAdmin = rightsAdmin == "1";

  editWindow()(form);
  if (gCancelled) return;

  // UserID, LevelJob, LevelData, rightsSecretary and rightsMisc are not on the window and keep
  // their values.
  Logon = form.txtLogonName;
  Password = form.txtPassword;
  DisplayName = form.txtDisplayName;
  NetPath = form.txtUsersNetPath;
  serverPath = form.txtServerPath;
  LocalPath = form.txtPathLocal;
  comments = StripLineBreaks(form.txtComments);
  location = form.txtPhysical;
  GetGroupsFromListView(form.lvGroups);
  realName = form.txtRealName;
  JobTitle = form.txtJobTitle;
  pcName = form.txtPCname;
  contactPhone = form.txtPhone;
  contactEmail = form.txtEmail;
  // Only the number at the start of the text is kept: "25 seconds" gives "25", "abc" gives "0".
  PCSpeed = vb::CStr(vb::Val(form.txtPCSpeed));
  rightsActive = flag(form.chkActivated);
  rightsMeetings = flag(form.chkMeetings);
  rightsTasks = flag(form.chkTasks);
  rightsMessages = flag(form.chkSendMessage);
  rightsAdmin = flag(form.chkAdmin);
}

std::string cUser::FormatAsText(const std::string& separator) const {
  std::string line;
  for (const std::string* field : savedFields(*this))
    line += withoutBreaks(*field, separator) + separator;
  return line;
}

void cUser::ImportFieldsFromTextLine(const std::string& line, const std::string& separator) {
  // Only the first 25 pieces are copied, so fields past the 25th are dropped. Pieces the line does
  // not fill keep their empty start.
  std::vector<std::string> pieces(89);
  splitTextIntoFields(pieces, line, 0, separator);
  auto fields = savedFields(*this);
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = pieces[i];
}

bool cUser::hasPlainDisplayName() const { return isPlainName(DisplayName); }
