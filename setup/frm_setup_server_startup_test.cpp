/*
 * Tests the main setup window through its real modal steps. WhenShown queues an action that runs
 * once the next modal window is open, so each click drives that window and returns. Ticks reads
 * the checklist, and Tree snapshots a folder's contents to show what a step wrote. The fixture's
 * dialogs record every message, and the `ended` counter counts endProgram calls, which stands in
 * for exiting.
 */
#include "frm_setup_server_startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <set>

#include "frm_default_client_options.h"
#include "frm_server_setup_main.h"
#include "log/modlog.h"
#include "outfitter_program.h"
#include "setup_test_support.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

namespace {

using namespace setup_test;

// Runs act on the modal window of type Window once the next one is open.
template <typename Window>
void WhenShown(std::function<void(Window&)> act) {
  // A zero timer fires only after exec has started the modal loop, so the window is then the
  // active modal widget; a failed ASSERT leaves just the lambda.
  QTimer::singleShot(0, [act] {
    auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    act(*window);
  });
}

// Gives one flag per checklist row, true where the row is checked.
std::vector<bool> Ticks(const frmSetupServerStartup& window) {
  std::vector<bool> ticks;
  for (int row = 0; row < window.lstChecklist->count(); ++row)
    ticks.push_back(window.lstChecklist->item(row)->checkState() == Qt::Checked);
  return ticks;
}

// Collects the full path of every entry below folder, so a before and after comparison shows any
// file a step wrote.
std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().string());
  return names;
}

class ChecklistTest : public SetupTest {
 protected:
  // The settings and a users database with these users.
  void Install(const std::vector<std::string>& names) {
    WriteSettings();
    AddUsers(names);
    gUsers.SaveToDisk("");
    // Resetting gUsers makes the window load the users from disk itself.
    gUsers = cUsers();
  }
};

TEST_F(ChecklistTest, AFirstRunWithoutSettingsOffersOnlyThePaths) {
  std::filesystem::remove(gIniPath);
  gIniPath = "";
  frmSetupServerStartup window;
  EXPECT_EQ(window.windowTitle(), "Orvanta Administrator");
  // The constructor fills in the empty gIniPath even when no settings file exists.
  EXPECT_EQ(gIniPath, program / "netServer.ini");
  ASSERT_EQ(window.lstChecklist->count(), 5);
  EXPECT_EQ(window.lstChecklist->item(0)->text(), "Setup Main Datapaths");
  EXPECT_EQ(window.lstChecklist->item(4)->text(), "Install onto Client Machines");
  EXPECT_EQ(Ticks(window), std::vector<bool>(5, false));
  EXPECT_TRUE(window.cmdOption[1]->isEnabled());
  EXPECT_FALSE(window.cmdOption[2]->isEnabled());
  EXPECT_FALSE(window.cmdOption[3]->isEnabled());
  window.show();
  // Visibility is checked only after show, because widgets of a window that is not shown always
  // report invisible.
  EXPECT_FALSE(window.cmdOption[3]->isVisible());
  EXPECT_FALSE(window.lblOption[3]->isVisible());
  EXPECT_TRUE(dialogs.messages.empty());

  WhenShown<frmServerSetupMain>([](frmServerSetupMain& folders) { folders.cmdExit_Click(); });
  window.cmdOption_Click(1);
  EXPECT_EQ(Ticks(window), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_TRUE(window.cmdOption[2]->isEnabled());
  EXPECT_TRUE(window.cmdOption[3]->isEnabled());
  // Leaving the folders window by its exit writes no settings file.
  EXPECT_FALSE(Exists(gIniPath));

  // Users now meets no settings at all: the collection says so and the
  // window is shown all the same.
  WhenShown<frmUsers>([](frmUsers& shown) { shown.cmdCancel_Click(); });
  window.cmdOption_Click(2);
  // The first message comes from the constructor's reading of the paths, and the second from the
  // users collection.
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].title, "No Users Path");
  EXPECT_EQ(Ticks(window), (std::vector<bool>{true, true, false, false, false}));
  // A cancelled users window creates no user folders.
  EXPECT_TRUE(std::filesystem::is_empty(users));
}

TEST_F(ChecklistTest, AMissingDataFolderIsReportedAtTheStart) {
  WriteSettings();
  std::filesystem::remove_all(data);
  frmSetupServerStartup window;
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text,
            "User path invalid - using default path of " + program.path());
  EXPECT_EQ(dialogs.messages[1].title, "No Users Path");
  EXPECT_EQ(dialogs.messages[1].text,
            "The users dataPath is invalid - you need to run server setup");
  EXPECT_TRUE(window.cmdOption[2]->isEnabled());
}

TEST_F(ChecklistTest, TheUsersStepGivesEveryUserAFolderAndClientSettings) {
  Install({"Alice", "Bob"});
  frmSetupServerStartup window;
  EXPECT_EQ(gUsers.Count(), 2);
  WhenShown<frmUsers>([](frmUsers& shown) {
    EXPECT_EQ(shown.lstUsers->count(), 2);
    shown.cmdOK_Click();
  });
  window.cmdOption_Click(2);
  EXPECT_EQ(Ticks(window), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(WithoutDateCreated(ReadFile(users + "Alice/sample-orvanta.ini")),
            AlicesClientSettings());
  EXPECT_NE(ReadFile(users + "Bob/sample-orvanta.ini").find("userName=Bob\r\n"), std::string::npos);
  // Each user folder gets its own copy of the users list, the same as the CUSERS.TXT written to
  // the data folder.
  EXPECT_EQ(ReadFile(users + "Bob/USERS.TXT"), "Alice , \r\nBob , \r\n");
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "Alice , \r\nBob , \r\n");

  // A second run rewrites the client settings and keeps each user's list.
  WriteFile(users + "Bob/USERS.TXT", "kept\r\n");
  WriteFile(users + "Alice/sample-orvanta.ini", "changed\r\n");
  WhenShown<frmUsers>([](frmUsers& shown) { shown.cmdOK_Click(); });
  window.cmdOption_Click(2);
  EXPECT_EQ(ReadFile(users + "Bob/USERS.TXT"), "kept\r\n");
  EXPECT_EQ(WithoutDateCreated(ReadFile(users + "Alice/sample-orvanta.ini")),
            AlicesClientSettings());
  EXPECT_EQ(Ticks(window), (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(ChecklistTest, ACancelledUsersWindowChangesNothing) {
  Install({"Alice"});
  const std::string database = ReadFile(data + "users.txt");
  // Replaces the user edit window with one that clears gCancelled, so only the way out decides
  // whether the change is dropped.
  setUserEditWindow([](UserEditForm&) { gCancelled = false; });
  const std::pair<const char*, std::function<void(frmUsers&)>> waysOut[] = {
      {"close button", [](frmUsers& shown) { shown.close(); }},
      {"Cancel", [](frmUsers& shown) { shown.cmdCancel_Click(); }},
      {"Escape",
       [](frmUsers& shown) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(shown.focusWidget() ? shown.focusWidget() : &shown, &press);
       }},
  };
  for (const auto& [name, leave] : waysOut) {
    // Each way out gets a new window, so a failed case cannot affect the next one.
    frmSetupServerStartup window;
    WhenShown<frmUsers>([this, &leave](frmUsers& shown) {
      // The queued text answers the name prompt that Add opens.
      dialogs.QueueInput("Eve");
      shown.cmdAdd_Click();
      leave(shown);
      if (shown.isVisible()) {
        ADD_FAILURE() << "the users window is still open";
        // Closing the window here lets exec return, so the loop goes on after a failure.
        shown.done(QDialog::Rejected);
      }
    });
    window.cmdOption_Click(2);
    EXPECT_EQ(ReadFile(data + "users.txt"), database) << name;
    EXPECT_TRUE(std::filesystem::is_empty(users)) << name;
    EXPECT_FALSE(Exists(data + "CUSERS.TXT")) << name;
    EXPECT_EQ(Ticks(window), (std::vector<bool>{false, true, false, false, false})) << name;
  }
  setUserEditWindow(nullptr);
}

TEST_F(ChecklistTest, ExitEndsTheProgramAndOtherIndexesDoNothing) {
  Install({});
  frmSetupServerStartup window;
  // Indexes outside 0 to 3 match no case in the switch.
  window.cmdOption_Click(7);
  window.cmdOption_Click(-1);
  EXPECT_EQ(ended, 0);
  window.cmdOption_Click(0);
  EXPECT_EQ(ended, 1);
  window.mnuFileExit->trigger();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(Ticks(window), std::vector<bool>(5, false));
}

TEST_F(ChecklistTest, TheClientStepShowsTheDefaultsChangesNothingAndTicksItsRow) {
  Install({});
  frmSetupServerStartup window;
  // Snapshot taken after the window loads, so only what the Client step writes would show up in
  // the comparison.
  const std::set<std::string> before = Tree(program.path());
  WhenShown<frmDefaultClientOptions>([](frmDefaultClientOptions& options) {
    EXPECT_EQ(options.windowTitle(), "frmDefaultClientOptions");
    ASSERT_EQ(options.lvSettings->topLevelItemCount(), 2);
    const QTreeWidgetItem* install = options.lvSettings->topLevelItem(0);
    EXPECT_EQ(install->text(0), "Install Path");
    EXPECT_EQ(install->text(1), "C:\\Program Files\\Quillmoor\\Orvanta");
    EXPECT_EQ(options.lvSettings->topLevelItem(1)->text(1), "1");
    options.lvSettings->setCurrentItem(options.lvSettings->topLevelItem(1));
    options.lvSettings_Click();
    EXPECT_EQ(options.lvSettings->toolTip(), "1=high, 2=med, 3=low");
    options.cmdCreateClientINI_Click();
    options.cmdOK_Click();
  });
  window.cmdOption_Click(3);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, "Creating default INI files for clients");
  EXPECT_EQ(dialogs.messages[1].text, "Save settings");
  // kClientSettingsRow is 4, counted from 1, so the tick lands on the item at index 3.
  EXPECT_EQ(Ticks(window), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(Tree(program.path()), before);
}

TEST_F(ChecklistTest, AboutHelpAndThePointerOverTheSteps) {
  Install({});
  frmSetupServerStartup window;
  window.mnuHelpAbout_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Setup Program For Orvanta Server " + getVersionText());
  EXPECT_EQ(dialogs.messages[0].text,
            "This program configures the Orvanta Server\r\nwritten by Quillmoor Software.\r\n\r\n"
            "Please send your questions to support@quillmoor.example");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Information);

  window.mnuHelpContents_Click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  // The help file does not exist in the test program folder, so the launch reports the missing
  // path and logs the failure.
  EXPECT_EQ(dialogs.messages[1].text, "Path not found\r\n" + program / "help/help-server.html");
  EXPECT_TRUE(log.contains("Failed to ShellExecute '" + program / "help/help-server.html'"));

  window.cmdOption_MouseMove(2);
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(window.lblOption[index]->font().bold(), index == 2) << index;
  window.Form_MouseMove();
  // Form_MouseMove passes -1, which clears bold on every label.
  for (int index = 0; index < 4; ++index) EXPECT_FALSE(window.lblOption[index]->font().bold());
}

TEST_F(ChecklistTest, InOutfitterEditOpensTheUserEditingWindow) {
  // The counter replaces the exit, so calling endProgram only counts.
  installOutfitter([this] { ++ended; });
  Install({"Alice"});
  gUsers.init(data);
  gUsers.LoadFromDisk(false);
  frmUsers window;
  window.lstUsers->setCurrentRow(0);
  window.lstUsers_Click();
  bool opened = false;
  WhenShown<frmEditUser>([&opened](frmEditUser& edit) {
    opened = edit.txtDisplayName->text() == "Alice";
    edit.cmdCancel_Click();
  });
  window.lstUsers_DblClick();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(gCancelled);
  endProgram();
  EXPECT_EQ(ended, 1);
  // The hooks and the log are restored so later tests start from the defaults.
  setUserEditWindow(nullptr);
  setUsersNetworkScan(nullptr);
  setProgramLog(&log);
}

}  // namespace
