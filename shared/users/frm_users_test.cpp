/*
 * GoogleTest cases that drive frmUsers and frmEditUser by calling their handlers directly. Each
 * case runs in a fixture that builds a program folder with server settings, an empty database file
 * and the users Ann and Bob in the global gUsers. Scripted dialogs stand in for the message and
 * input boxes: tests queue answers before a handler runs and then read back the recorded messages.
 * Where real Qt boxes or a modal exec must run, a QTimer acts from inside the event loop by
 * finding the active modal widget. Results are checked in gUsers, in the list rows, in gCancelled
 * and in the saved file.
 */
#include "users/frm_users.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/network.h"
#include "platform/test_support.h"
#include "qtplatform/qt_dialogs.h"
#include "qtplatform/qt_text.h"
#include "users/cusers.h"
#include "users/frm_edit_user.h"

namespace {

using testing_support::Exists;
using testing_support::WriteFile;

// Escape as the keyboard gives it: to the focused control, from which the
// window receives it.
void PressEscape(QWidget& window) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Falls back to the window itself when no control has focus, so the key still reaches the
  // dialog.
  QApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &press);
}

// The ways a user leaves a window without accepting it.
template <typename Window>
struct WayOut {
  const char* name;
  // Acts on an open window in a way that must leave gCancelled set and exec returning Rejected.
  std::function<void(Window&)> leave;
};
template <typename Window>
std::vector<WayOut<Window>> WaysOutWithoutAccepting() {
  return {{"Cancel", [](Window& window) { window.cmdCancel_Click(); }},
          {"close button", [](Window& window) { window.close(); }},
          {"Escape", [](Window& window) { PressEscape(window); }}};
}

// A program folder with its settings, a data folder with users Ann and Bob,
// and the users folder.
class UsersWindowTest : public ::testing::Test {
 protected:
  UsersWindowTest() {
    std::filesystem::create_directories(program / "data");
    std::filesystem::create_directories(program / "users");
    const std::string ini = program / "netServer.ini";
    // The trailing slash makes joined user folders come out as program/users/<name>/, which the
    // Add and default-path tests expect.
    WriteIniValue("network", "userPath", program / "users/", ini);
    WriteIniValue("client", "DefaultLocalPath", "C:\\Program Files\\quillmoor\\Orvanta", ini);
    WriteIniValue("client", "DefaultClientsNetworkPath", "N:\\users\\", ini);
    // An empty database file gives init a real file to point at, and later tests compare the
    // file's contents against "".
    WriteFile(program / "data/users.txt", "");
    // gUsers is global, so it is replaced wholesale before the two default users are added.
    gUsers = cUsers();
    gUsers.init(program / "data");
    gUsers.AddDefault("U01", "Ann", "", "", "ann", "pw", program / "users/Ann/", "", "", "");
    gUsers.AddDefault("U02", "Bob", "", "", "bob", "pw", program / "users/Bob/", "", "", "");
    // Groups are given to Bob so that the edit tests can check that an accepted edit keeps them.
    gUsers.Item(2)->groups = "Everyone, Sales, ";
  }
  // Removes the edit-window hook and empties gUsers so that neither leaks into the next test.
  ~UsersWindowTest() override {
    setUserEditWindow(nullptr);
    gUsers = cUsers();
  }
  // Stands in for a user pressing OK in the edit window; without this hook EditUserDetails counts
  // as cancelled.
  void Accept() {
    setUserEditWindow([](UserEditForm& form) {
      form.txtComments = "edited";
      gCancelled = false;
    });
  }
  std::vector<std::string> Shown(const frmUsers& window) const {
    std::vector<std::string> rows;
    for (int i = 0; i < window.lstUsers->count(); ++i)
      rows.push_back(window.lstUsers->item(i)->text().toStdString());
    return rows;
  }

  testing_support::InstalledProgram program;
  platform::ScriptedDialogs dialogs;
  // Declared after dialogs, so it is built after the scripted dialogs exist and destroyed before
  // they go.
  platform::ScopedDialogs scope{dialogs};
  RecordingLog log;
};

TEST_F(UsersWindowTest, ListsTheUsersUnderTheDatabaseName) {
  frmUsers window;
  // Each row carries two trailing blanks, as ListUsers formats it.
  EXPECT_EQ(Shown(window), (std::vector<std::string>{"Ann  ", "Bob  "}));
  EXPECT_EQ(window.windowTitle().toStdString(), program / "data/users.txt");
  EXPECT_FALSE(window.cmdEdit->isEnabled());
  // setCurrentRow emits no itemClicked, so the click handler is called by hand.
  window.lstUsers->setCurrentRow(1);
  window.lstUsers_Click();
  EXPECT_TRUE(window.cmdEdit->isEnabled());
  EXPECT_EQ(window.cmdAdd->toolTip(), "Add a new user to the list");
}

TEST_F(UsersWindowTest, AddTakesAShortNameAndAddsOnlyWhenAccepted) {
  frmUsers window;
  // One space is enough for the name to be refused with exactly one message.
  dialogs.QueueInput("Carl Smith");
  window.cmdAdd_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Name cant have spaces");

  dialogs.QueueInput("  Carl ");
  window.cmdAdd_Click();  // no edit window installed: cancelled
  EXPECT_EQ(gUsers.Count(), 2);

  Accept();
  dialogs.QueueInput("  Carl ");
  window.cmdAdd_Click();
  ASSERT_EQ(gUsers.Count(), 3);
  const cUser& carl = *gUsers.Item(3);
  EXPECT_EQ(carl.DisplayName, "Carl");
  // The collection held 2 users before the add, so the new ID is "U2".
  EXPECT_EQ(carl.UserID, "U2");
  EXPECT_EQ(carl.serverPath, program / "users/Carl/");
  EXPECT_EQ(carl.NetPath, "N:\\users\\Carl\\");
  EXPECT_EQ(carl.location, "Carl's Office");
  EXPECT_EQ(carl.comments, "edited");
  EXPECT_EQ(Shown(window).back(), "Carl  ");
  EXPECT_EQ(testing_support::ReadFile(program / "data/users.txt"), "");  // not saved here

  // Contains no blank, so it passes the space check and is refused later by isPlainName.
  dialogs.QueueInput("../x");
  window.cmdAdd_Click();
  EXPECT_EQ(gUsers.Count(), 3);
}

TEST_F(UsersWindowTest, EditAndDeleteActOnTheSelectedUserAndSave) {
  frmUsers window;
  Accept();
  window.cmdEdit_Click();  // nothing selected: nothing happens
  EXPECT_NE(gUsers.Item(1)->comments, "edited");
  EXPECT_EQ(testing_support::ReadFile(program / "data/users.txt"), "");

  // Row 1 maps to position 2, which is Bob.
  window.lstUsers->setCurrentRow(1);
  window.cmdEdit_Click();
  EXPECT_EQ(gUsers.Item(2)->comments, "edited");
  EXPECT_EQ(gUsers.Item(2)->groups, "Everyone, Sales, ");
  // A fresh collection read from disk proves that the edit was saved, not just kept in memory.
  cUsers saved;
  saved.init(program / "data");
  saved.LoadFromDisk(false);
  EXPECT_EQ(saved.Item(2)->comments, "edited");

  window.lstUsers->setCurrentRow(0);
  window.cmdDelete_Click();
  EXPECT_EQ(gUsers.Count(), 1);
  EXPECT_EQ(Shown(window), std::vector<std::string>{"Bob  "});
}

TEST_F(UsersWindowTest, ClearLeavesNoDatabase) {
  frmUsers window;
  // Saving first creates a file, so the test can see that Clear deletes it.
  gUsers.SaveToDisk("");
  window.cmdClear_Click();
  EXPECT_EQ(gUsers.Count(), 0);
  EXPECT_FALSE(Exists(program / "data/users.txt"));
  EXPECT_EQ(window.lstUsers->count(), 0);
}

TEST_F(UsersWindowTest, AutoCreateFromTheNetworkAddsOrRecreates) {
  // The indented lines describe a network neighbourhood that FixtureNeighbourhood reads instead of
  // a real scan.
  WriteFile(program / "network.txt", "OFFICE\n  PC7\n    netserver\n");
  auto fixture = platform::FixtureNeighbourhood(program / "network.txt");
  platform::SetNeighbourhood(fixture.get());
  frmUsers window;
  dialogs.QueueAnswer(platform::Answer::No);
  window.cmdAutoListPC_Click();
  EXPECT_EQ(gUsers.Count(), 3);
  EXPECT_EQ(gUsers.Item(3)->DisplayName, "Pc7");
  // Unlike Add's "U2", the network creation numbers its IDs with two digits.
  EXPECT_EQ(gUsers.Item(3)->UserID, "U03");
  EXPECT_EQ(dialogs.messages[0].title, "Auto Create User List?");

  // Cancel leaves the three users untouched.
  dialogs.QueueAnswer(platform::Answer::Cancel);
  window.cmdAutoScan_Click();
  EXPECT_EQ(gUsers.Count(), 3);
  dialogs.QueueAnswer(platform::Answer::Yes);
  // Yes clears the list first, so only the scanned user remains.
  window.cmdAutoScan_Click();
  EXPECT_EQ(gUsers.Count(), 1);
  // Reset so that later tests do not reach the fixture after it is destroyed.
  platform::SetNeighbourhood(nullptr);
}

TEST_F(UsersWindowTest, AProgramsOwnNetworkScanServesBothAutoCreations) {
  std::vector<std::string> scans;
  setUsersNetworkScan([&scans](platform::ListSink& list) {
    scans.push_back("scanned");
    list.AddItem("\\\\PC9");
  });
  frmUsers window;
  dialogs.QueueAnswer(platform::Answer::No);
  window.cmdAutoListPC_Click();
  dialogs.QueueAnswer(platform::Answer::Yes);
  window.cmdAutoScan_Click();
  // Restored before the checks, so a failing ASSERT cannot leave this scan installed for later
  // tests.
  setUsersNetworkScan(nullptr);
  EXPECT_EQ(scans.size(), 2u);
  // No kept Ann and Bob and added Pc9, then Yes cleared the list, so one user remains and the scan
  // ran once per button.
  ASSERT_EQ(gUsers.Count(), 1);
  EXPECT_EQ(gUsers.Item(1)->DisplayName, "Pc9");
}

TEST_F(UsersWindowTest, AutoCreateFromFolders) {
  // A folder named "cy" under the users path becomes the user "Cy".
  std::filesystem::create_directories(program / "users/cy");
  frmUsers window;
  dialogs.QueueAnswer(platform::Answer::Yes);
  window.cmdAutoCreate_Click();
  ASSERT_EQ(gUsers.Count(), 1);
  EXPECT_EQ(gUsers.Item(1)->DisplayName, "Cy");
}

TEST_F(UsersWindowTest, SaveAndCloseSavesCancelDoesNot) {
  frmUsers window;
  window.cmdOK_Click();
  EXPECT_FALSE(gCancelled);
  EXPECT_NE(testing_support::ReadFile(program / "data/users.txt").find("Ann"), std::string::npos);
  frmUsers again;
  again.cmdCancel_Click();
  EXPECT_TRUE(gCancelled);
}

// Import proposes the list in the data folder under the bytes of the
// folder's name, also where they are not valid UTF-8 and a folder of the
// name's UTF-8 spelling stands beside it; the proposal taken as it stands
// imports that list. The boxes are the program's own, answered as they open.
TEST_F(UsersWindowTest, ImportTakesTheListFromTheDataFolderByteForByte) {
  const std::string data = program / "caf\xe9/data/";
  const std::string utf8Data = program / "caf\xc3\xa9/data/";
  for (const std::string& folder : {data, utf8Data}) std::filesystem::create_directories(folder);
  WriteFile(data + "users.txt", "");
  WriteFile(data + "userlist.txt", "carl\r\ndora\r\n");
  WriteFile(utf8Data + "userlist.txt", "eve\r\n");
  gUsers = cUsers();
  gUsers.init(data);
  // Real Qt boxes replace the scripted ones, so the byte-exact path that the box proposes can be
  // read.
  QtDialogs programsBoxes;
  platform::ScopedDialogs shown(programsBoxes);
  frmUsers window;

  QString proposed;
  std::vector<std::string> messages;
  QTimer answerer;
  // The import's boxes are modal and block cmdUserImport_Click, so the timer answers them from
  // inside their own event loop.
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (auto* input = qobject_cast<QInputDialog*>(box)) {
      proposed = input->textValue();
      input->accept();
    } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
      messages.push_back(message->text().toStdString());
      // Each message box is recorded and closed; the test expects none to open.
      message->close();
    }
  });
  answerer.start(5);
  window.cmdUserImport_Click();
  answerer.stop();

  EXPECT_EQ(proposed, toQString(data + "userlist.txt"));
  EXPECT_TRUE(messages.empty()) << messages[0];
  // Only the list in the raw-byte folder is imported, not the "eve" list beside it.
  EXPECT_EQ(Shown(window), (std::vector<std::string>{"Carl  ", "Dora  "}));
}

// Whoever opened the window saves and makes folders unless it was cancelled.
TEST_F(UsersWindowTest, EveryWayOutButSaveAndCloseCancels) {
  // With Accept installed, the add inside each way out succeeds, yet the window must still end as
  // cancelled.
  Accept();
  for (const auto& way : WaysOutWithoutAccepting<frmUsers>()) {
    gCancelled = false;
    frmUsers window;
    // A zero-delay shot runs once exec has started its event loop.
    QTimer::singleShot(0, [&] {
      dialogs.QueueInput("Eve");
      window.cmdAdd_Click();
      way.leave(window);
      if (window.isVisible()) {
        ADD_FAILURE() << way.name << " left the users window open";
        // Ends exec anyway, so a failing way out cannot hang the test.
        window.done(QDialog::Rejected);
      }
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected) << way.name;
    EXPECT_TRUE(gCancelled) << way.name;
  }
}

class EditUserWindowTest : public UsersWindowTest {};

TEST_F(EditUserWindowTest, PasswordsMustMatchAndAreNeverShown) {
  frmEditUser window;
  window.txtPassword->setText("secret");
  window.txtConfirm->setText("other");
  EXPECT_TRUE(window.txtPassword->toolTip().isEmpty());
  window.cmdOK_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "You need to confirm the password");
  // A result of 0 means the mismatch kept the window from being accepted.
  EXPECT_EQ(window.result(), 0);
  window.cmdCancel_Click();
  EXPECT_TRUE(gCancelled);
}

TEST_F(EditUserWindowTest, DefaultsFillTheThreeFolders) {
  frmEditUser window;
  window.txtDisplayName->setText("Cy");
  EXPECT_EQ(window.lblName->text(), "Cy");
  window.cmdDefaultPaths_Click();
  // All three paths come from the settings written by the fixture, joined with the display name
  // where a folder is per user.
  EXPECT_EQ(window.txtPathLocal->text().toStdString(), "C:\\Program Files\\quillmoor\\Orvanta");
  EXPECT_EQ(window.txtServerPath->text().toStdString(), program / "users/Cy/");
  EXPECT_EQ(window.txtUsersNetPath->text().toStdString(), "N:\\users\\Cy\\");
}

// Through EditUserDetails, as the users window uses it.
TEST_F(EditUserWindowTest, AnAcceptedEditKeepsGroupsAndEveryOtherWayOutCancels) {
  // Installs the real edit window, so that EditUserDetails opens a modal frmEditUser.
  installUserEditWindow();
  cUser& bob = *gUsers.Item(2);
  QTimer::singleShot(0, [] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* edit = static_cast<frmEditUser*>(window);
    edit->txtComments->setPlainText("line one\nline two");
    edit->cmdOK_Click();
  });
  bob.EditUserDetails();
  EXPECT_FALSE(gCancelled);
  // The line break typed into the comments is stored as a blank.
  EXPECT_EQ(bob.comments, "line one line two");
  EXPECT_EQ(bob.groups, "Everyone, Sales, ");

  for (const auto& way : WaysOutWithoutAccepting<frmEditUser>()) {
    // Each way out first changes the comments, which must not be kept.
    QTimer::singleShot(0, [&way] {
      auto* edit = static_cast<frmEditUser*>(QApplication::activeModalWidget());
      edit->txtComments->setPlainText("not kept");
      way.leave(*edit);
      if (edit->isVisible()) {
        ADD_FAILURE() << way.name << " left the editing window open";
        edit->done(QDialog::Rejected);
      }
    });
    bob.EditUserDetails();
    EXPECT_TRUE(gCancelled) << way.name;
    EXPECT_EQ(bob.comments, "line one line two") << way.name;
  }
}

}  // namespace
