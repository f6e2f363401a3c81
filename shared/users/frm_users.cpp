/*
 * Shows the program's users collection gUsers in a list beside a column of buttons, each wired to
 * a handler that changes gUsers and then lists it again into lstUsers through usersSink_. Edit,
 * Delete and the three automatic creations write the collection to disk at once through
 * saveAndRefresh. Add changes only memory until Save and Close. List rows count from 0 while
 * gUsers positions count from 1, and selectedPosition maps one to the other. Save and Close sets
 * the shared flag gCancelled to false, and every other way out sets it to true, so whoever opened
 * the window can tell the two apart.
 */
#include "frm_users.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <utility>

#include "cusers.h"
#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {

// Makes an unparented button that the layout later takes over, and sets a tooltip only when the
// given text is non-empty.
QPushButton* button(const char* caption, const char* name, const char* toolTip) {
  auto* made = new QPushButton(caption);
  made->setObjectName(name);
  if (*toolTip) made->setToolTip(toolTip);
  return made;
}

// A function-local static, so the scan is built on first use and shared by every users window; it
// stays default-constructed until setUsersNetworkScan replaces it.
cUsers::NetworkScan& usersNetworkScan() {
  static cUsers::NetworkScan scan;
  return scan;
}

// Shared by all three recreate prompts; each prompt appends its own line for <No> after it.
const char kRecreateTail[] =
    "Click <Cancel> to abort.\r\nClick <Yes> to clear the current list and recreate.\r\n";

}  // namespace

// Affects the scans of later auto-creations in every users window, including windows already open.
void setUsersNetworkScan(cUsers::NetworkScan scan) { usersNetworkScan() = std::move(scan); }

// The two sinks are built from lstUsers and tmpList, so the header must keep declaring them after
// those widget pointers, which are therefore initialised first.
frmUsers::frmUsers(QWidget* parent)
    : QDialog(parent),
      lstUsers(new QListWidget),
      tmpList(new QListWidget(this)),
      cmdAdd(button("&Add", "cmdAdd", "Add a new user to the list")),
      cmdEdit(button("&Edit", "cmdEdit", "Edit the current users details")),
      cmdDelete(button("&Delete", "cmdDelete", "Delete the currently selected user")),
      cmdClear(button("Clear List", "cmdClear", "Erase the current list of users")),
      cmdAutoCreate(button("AutoCreate from existing Paths", "cmdAutoCreate",
                           "Use this if you are upgrading from older version")),
      cmdAutoListPC(button("AutoCreate from PC's on LAN", "cmdAutoListPC",
                           "Create a user list based on PC's on the network")),
      cmdAutoScan(button("AUTOSCAN", "cmdAutoScan", "")),
      cmdUserImport(
          button("Import User List", "cmdUserImport", "Import Users from a text file of names")),
      cmdUserExport(button("Export User List", "cmdUserExport", "")),
      cmdOK(button("Save and Close", "cmdOK", "Save and close this screen")),
      cmdCancel(button("Cancel", "cmdCancel", "quit without saving")),
      usersSink_(lstUsers),
      scanSink_(tmpList) {
  setObjectName("frmUsers");
  lstUsers->setObjectName("lstUsers");
  tmpList->setObjectName("tmpList");
  // tmpList is never shown; it only receives the names that a network scan reports through
  // scanSink_.
  tmpList->hide();
  cmdEdit->setEnabled(false);
  cmdDelete->setEnabled(false);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* each : {cmdAdd, cmdEdit, cmdDelete, cmdClear, cmdAutoCreate, cmdAutoListPC,
                            cmdAutoScan, cmdUserImport, cmdUserExport})
    buttons->addWidget(each);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QGridLayout(this);
  layout->addWidget(lstUsers, 0, 0);
  layout->addLayout(buttons, 0, 1);
  resize(twips(8400), twips(6000));

  // The lambdas drop the clicked item, because the handlers read the current selection themselves.
  connect(lstUsers, &QListWidget::itemClicked, this, [this] { lstUsers_Click(); });
  connect(lstUsers, &QListWidget::itemDoubleClicked, this, [this] { lstUsers_DblClick(); });
  connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
  connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
  connect(cmdAutoCreate, &QPushButton::clicked, this, [this] { cmdAutoCreate_Click(); });
  connect(cmdAutoListPC, &QPushButton::clicked, this, [this] { cmdAutoListPC_Click(); });
  connect(cmdAutoScan, &QPushButton::clicked, this, [this] { cmdAutoScan_Click(); });
  connect(cmdUserImport, &QPushButton::clicked, this, [this] { cmdUserImport_Click(); });
  connect(cmdUserExport, &QPushButton::clicked, this, [this] { cmdUserExport_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Called last, because refresh disables buttons that must already exist.
  Form_Load();
}

void frmUsers::Form_Load() {
  refresh();
  setWindowTitle(toQString(gUsers.Filename()));
}

// Relisting can drop the selection, so Edit and Delete are turned off until a row is clicked
// again.
void frmUsers::refresh() {
  gUsers.ListUsers(usersSink_);
  cmdEdit->setEnabled(false);
  cmdDelete->setEnabled(false);
}

// For example, row 1 currently selected gives position 2; a current row that is not selected, or
// no row at all, gives 0.
long frmUsers::selectedPosition() const {
  const int row = lstUsers->currentRow();
  if (row < 0 || !lstUsers->currentItem() || !lstUsers->currentItem()->isSelected()) return 0;
  return row + 1;
}

// The busy cursor lasts through both the save and the relist.
void frmUsers::saveAndRefresh() {
  platform::BusyCursor busy;
  gUsers.SaveToDisk("");
  refresh();
}

// Read from the network section of the server settings; it is the parent folder of each new user's
// serverPath and the folder that AutoCreate scans.
std::string frmUsers::usersFolder() const {
  return ReadIniValue(serverini::path(), serverini::kNetwork, serverini::kUserPath);
}

void frmUsers::lstUsers_Click() {
  cmdEdit->setEnabled(true);
  cmdDelete->setEnabled(true);
}

void frmUsers::cmdAdd_Click() {
  auto answer = platform::InputBox("Enter the name of the User to add", "Enter Users Name");
  // A cancelled box or an empty answer adds nothing and shows no message.
  if (!answer || answer->empty()) return;
  const std::string name = Trim(*answer);
  if (name.find(' ') != std::string::npos) {
    platform::MsgBox(
        "You cant have spaces in the name - this should be a short name\r\nsuch as surname "
        "+inititals, or the computer name",
        platform::Buttons::OK, "Name cant have spaces", platform::Icon::Critical);
    return;
  }
  // Only blanks were typed: the trim leaves nothing, and the method returns without a message.
  if (name.empty()) return;
  // Names that pass the space check can still fail here; the tests reject "../x" at this step.
  if (!isPlainName(name)) {
    platform::MsgBox("The name '" + name +
                         "' cannot be used as a user's folder name.\r\nThe user was not created.",
                     platform::Buttons::OK, "User not created", platform::Icon::Exclamation);
    return;
  }
  const std::string ini = serverini::path();
  auto user = std::make_unique<cUser>();
  user->DisplayName = name;
  // The ID is taken from the count before adding, so with two users the new one gets "U2".
  user->UserID = "U" + std::to_string(gUsers.Count());
  user->LocalPath = ReadIniValue(ini, serverini::kClient, serverini::kDefaultLocalPath);
  user->NetPath = joinFolderAndName(
      ReadIniValue(ini, serverini::kClient, serverini::kDefaultClientsNetworkPath), name);
  user->serverPath = joinFolderAndName(usersFolder(), name);
  user->comments = "User " + name + " added on " + GetTimeStamp();
  user->location = name + "'s Office";
  // The edit window sets gCancelled; the default paths filled above are only proposals that the
  // user may change there.
  user->EditUserDetails();
  // A cancelled add adds nobody.
  if (gCancelled) return;
  // Added in memory only; the file is written by Save and Close.
  gUsers.Add(std::move(user), "");
  refresh();
}

void frmUsers::cmdEdit_Click() {
  const long position = selectedPosition();
  // A missing item at that position is treated like no selection.
  if (position == 0 || !gUsers.Item(position)) return;
  gUsers.Item(position)->EditUserDetails();
  saveAndRefresh();
}

void frmUsers::cmdDelete_Click() {
  const long position = selectedPosition();
  if (position == 0) return;
  gUsers.Remove(position);
  saveAndRefresh();
}

void frmUsers::cmdClear_Click() {
  lstUsers->clear();
  // Removing from the last position down leaves the lower positions unchanged while the loop runs.
  for (long i = gUsers.Count(); i >= 1; --i) gUsers.Remove(i);
  platform::IoError ignored;
  // Any error from deleting the database file is ignored, so Clear also works when no file exists
  // yet.
  platform::DeleteFile(gUsers.Filename(), ignored);
  refresh();
}

// Yes clears the list and its file before the caller adds the scanned users, No keeps the list for
// the caller to add to, and Cancel returns false so the caller does nothing.
bool frmUsers::askToRecreate(const std::string& text) {
  platform::Answer answer =
      platform::MsgBox(text, platform::Buttons::YesNoCancel, "Auto Create User List?");
  if (answer == platform::Answer::Cancel) return false;
  if (answer == platform::Answer::Yes) cmdClear_Click();
  return true;
}

void frmUsers::cmdAutoCreate_Click() {
  const std::string folder = usersFolder();
  if (!askToRecreate("This will clear the current user list and \r\nre-create it based on the "
                     "directories in the user path " +
                     folder + "\r\n\r\n" + kRecreateTail +
                     "Click <No> to add the autscanned items to existing list"))
    return;
  gUsers.AutoCreate(folder);
  saveAndRefresh();
}

void frmUsers::cmdAutoListPC_Click() {
  if (!askToRecreate("This will clear the current user list and \r\nre-create it based on the PC "
                     "Names on the network.\r\nThis is the recommended method because clients are "
                     "setup to auto search by their PC Name\r\n" +
                     std::string(kRecreateTail) +
                     "Click <No> to ADD the autscanned items to existing list"))
    return;
  platform::BusyCursor busy;
  // Scanned names pass through the hidden tmpList by way of scanSink_; the scan used is whichever
  // one setUsersNetworkScan installed last.
  gUsers.AutoCreateByPC(usersFolder(), scanSink_, usersNetworkScan());
  saveAndRefresh();
}

void frmUsers::cmdAutoScan_Click() {
  // It announces a re-creation from the computers of the network, so it makes one.
  if (!askToRecreate("This will clear the current user list and \r\nre-create it based on the "
                     "Computers scanned in Network Neighbourhood\r\n\r\n" +
                     std::string(kRecreateTail) +
                     "Click <No> to add the autscanned items to existing list"))
    return;
  // Runs the same creation as cmdAutoListPC_Click, so both buttons follow one installed scan.
  platform::BusyCursor busy;
  gUsers.AutoCreateByPC(usersFolder(), scanSink_, usersNetworkScan());
  saveAndRefresh();
}

void frmUsers::cmdUserImport_Click() {
  // The collection is saved and relisted only when importUserList returns true.
  if (gUsers.importUserList()) saveAndRefresh();
}

// Saves before clearing gCancelled, so an opener that sees "not cancelled" finds the file already
// written.
void frmUsers::cmdOK_Click() {
  platform::BusyCursor busy;
  gUsers.SaveToDisk("");
  gCancelled = false;
  accept();
}

void frmUsers::cmdCancel_Click() { reject(); }

// The flag is set before QDialog::reject hides the window, so a caller returning from exec already
// reads it as set.
void frmUsers::reject() {
  gCancelled = true;
  QDialog::reject();
}
