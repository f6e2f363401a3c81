/*
 * Exercises the server folders window: its folded and unfolded layout, how linked rows follow the
 * base folder, and what OK stores in the settings file and creates on disk. It also covers what OK
 * refuses, how a locked settings file is reported, and how Browse passes a folder through the
 * picker. Tests that open the picker queue their picker actions on a zero-delay timer, because
 * cmdBrowse_Click blocks in exec() until the picker closes.
 */
#include "frm_server_setup_main.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "frm_browse_folders.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "qtplatform/qt_text.h"
#include "setup_test_support.h"

namespace {

using namespace setup_test;

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }
std::string Text(const QLabel* label) { return label->text().toStdString(); }

// Reads one key back through the platform profile reader rather than through the window's own
// code.
std::string Stored(const std::string& file, const char* section, const char* key) {
  std::string value;
  platform::GetProfileString(file, section, key, value, 32000);
  return value;
}

class FoldersWindowTest : public SetupTest {
 protected:
  std::vector<std::string> Rows(const frmServerSetupMain& window) const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 6; ++row) rows.push_back(Text(window.Text1[row]));
    return rows;
  }
  // The rows that follow a base folder ending in "/".
  static std::vector<std::string> Derived(const std::string& base) {
    // Rows 4 to 6 sit under row 3, the clients' base named public.
    return {base + "data/",         base + "backup/",
            base + "public/",       base + "public/messages/",
            base + "public/tools/", base + "public/users/"};
  }
  std::string Ini() const { return ReadFile(gIniPath); }
};

TEST_F(FoldersWindowTest, LoadsFoldedWithTheProposedFolders) {
  frmServerSetupMain window;
  EXPECT_EQ(window.windowTitle(), "Setup for Quillmoor Softwares Orvanta Server");
  // With no installPath stored yet, the default base is proposed without a trailing slash, while
  // the rows get one.
  EXPECT_EQ(Text(window.txtPathRoot), "/srv/netdata");
  EXPECT_EQ(Rows(window), Derived("/srv/netdata/"));
  // D: to Z: make 23 entries, and index 10 counted from D: is N:.
  EXPECT_EQ(window.cmbDrive->count(), 23);
  EXPECT_EQ(window.cmbDrive->itemText(0), "D:");
  EXPECT_EQ(window.cmbDrive->currentText(), "N:");
  EXPECT_EQ(Text(window.lbl[0]), "N:\\");
  EXPECT_EQ(Text(window.lbl[1]), "N:\\users\\");
  EXPECT_EQ(Text(window.lblMapping), "<- this maps to the servers path on /srv/netdata/public/");
  EXPECT_EQ(Text(window.txtDefaultLocal), "C:\\Program Files\\quillmoor\\Orvanta");

  // Folded height: 1920 twips is 128 pixels.
  EXPECT_EQ(window.height(), 128);
  EXPECT_EQ(window.cmdDetails->text(), "Details >>");
  window.show();
  for (QWidget* shown :
       {static_cast<QWidget*>(window.txtPathRoot), static_cast<QWidget*>(window.cmdBrowse),
        static_cast<QWidget*>(window.cmdOK), static_cast<QWidget*>(window.cmdExit)})
    EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
  // The rows belong to the details part, which is hidden while the window is folded.
  EXPECT_FALSE(window.Text1[1]->isVisible());

  window.cmdDetails_Click();
  // Unfolded height: 6765 twips is 451 pixels. Rows 4 to 6 stay hidden but keep their places.
  EXPECT_EQ(window.height(), 451);
  EXPECT_EQ(window.cmdDetails->text(), "Details <<");
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(window.Text1[row]->isVisible(), row <= 3) << row;
    EXPECT_EQ(window.chkLinkPaths[row]->isVisible(), row <= 3) << row;
  }
  EXPECT_FALSE(window.txtClientRoot->isVisible());
  // A left press does nothing; only the right button reveals rows 5 and 6.
  window.cmdDetails_MouseDown(Qt::LeftButton);
  EXPECT_FALSE(window.Text1[5]->isVisible());
  window.cmdDetails_MouseDown(Qt::RightButton);
  for (int row : {5, 6}) {
    EXPECT_TRUE(window.Text1[row]->isVisible()) << row;
    EXPECT_TRUE(window.Label1[row]->isVisible()) << row;
    EXPECT_FALSE(window.chkLinkPaths[row]->isVisible()) << row;
  }
  EXPECT_FALSE(window.Text1[4]->isVisible());
  window.cmdDetails_Click();
  EXPECT_EQ(window.height(), 128);
}

TEST_F(FoldersWindowTest, OkStoresTheFoldersCreatesThemAndPlacesTheTemplate) {
  WriteFile(program / "users.txt", "the template\r\n");
  frmServerSetupMain window;
  // root ends in "/"; the base is typed without it to check that OK adds the slash.
  const std::string base = root.substr(0, root.size() - 1);  // typed without "/"
  window.txtPathRoot->setText(QString::fromStdString(base));
  window.cmdOK_Click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  // No message box means the check, the save and the settings check all passed.
  EXPECT_TRUE(dialogs.messages.empty());

  // The box itself now shows the added slash.
  EXPECT_EQ(Text(window.txtPathRoot), root);
  for (const auto& [key, value] : ServerFolders())
    EXPECT_EQ(Stored(gIniPath, "server", key), value) << key;
  EXPECT_EQ(Stored(gIniPath, "network", "userPath"), users);
  EXPECT_EQ(Stored(gIniPath, "client", "DefaultLocalPath"),
            "C:\\Program Files\\quillmoor\\Orvanta");
  EXPECT_EQ(Stored(gIniPath, "client", "DefaultClientsNetworkPath"), "N:\\users\\");
  // A file the window makes holds its sections in the order written.
  const std::string ini = Ini();
  // A new file starts with the server section and its DatePathsUpdated key, and the network
  // section comes before client.
  EXPECT_TRUE(ini.starts_with("[server]\r\nDatePathsUpdated=")) << ini;
  EXPECT_LT(ini.find("[network]"), ini.find("[client]"));

  // The globals are refreshed and the folders made.
  EXPECT_EQ(gUserPath, users);
  for (const auto& [key, value] : ServerFolders())
    EXPECT_TRUE(std::filesystem::is_directory(value)) << key;
  // The template was copied because the users folder had no users.txt yet.
  EXPECT_EQ(ReadFile(users + "users.txt"), "the template\r\n");
}

TEST_F(FoldersWindowTest, LinkedFoldersFollowTheBaseAndTypedOnesStay) {
  // One window serves all the cases in order; each starts from the state the previous case left.
  frmServerSetupMain window;
  struct Case {
    const char* what;
    std::function<void(frmServerSetupMain&)> act;
    std::vector<std::string> rows;
    const char* networkPath;
  } cases[] = {
      {"a base folder ending in /",
       [](frmServerSetupMain& w) { w.txtPathRoot->setText("/srv/office/"); },
       Derived("/srv/office/"), "N:\\users\\"},
      {"a clients' base name with its /",
       [](frmServerSetupMain& w) {
         // The clients' base box is hidden but still drives rows 3 to 6.
         w.txtClientRoot->setText("clients/");
         w.txtPathRoot->setText("/srv/office");
       },
       {"/srv/office/data/", "/srv/office/backup/", "/srv/office/clients/",
        "/srv/office/clients/messages/", "/srv/office/clients/tools/",
        "/srv/office/clients/users/"},
       "N:\\users\\"},
      {"the same name without it",
       [](frmServerSetupMain& w) {
         // The leading space is trimmed and the missing slash added, giving the same rows as
         // "clients/".
         w.txtClientRoot->setText(" clients");
         w.txtPathRoot->setText("/srv/office/");
       },
       {"/srv/office/data/", "/srv/office/backup/", "/srv/office/clients/",
        "/srv/office/clients/messages/", "/srv/office/clients/tools/",
        "/srv/office/clients/users/"},
       "N:\\users\\"},
      {"a typed backup folder unticks its link",
       [](frmServerSetupMain& w) {
         w.txtClientRoot->setText("public");
         // Typing in a row unticks its link.
         w.Text1[2]->setText("/mnt/backup/");
         EXPECT_FALSE(w.chkLinkPaths[2]->isChecked());
       },
       {"/srv/office/data/", "/mnt/backup/", "/srv/office/public/", "/srv/office/public/messages/",
        "/srv/office/public/tools/", "/srv/office/public/users/"},
       "N:\\users\\"},
      {"and stays when the base changes",
       [](frmServerSetupMain& w) { w.txtPathRoot->setText("/srv/other"); },
       {"/srv/other/data/", "/mnt/backup/", "/srv/other/public/", "/srv/other/public/messages/",
        "/srv/other/public/tools/", "/srv/other/public/users/"},
       "N:\\users\\"},
      {"until its link is ticked again",
       [](frmServerSetupMain& w) { w.chkLinkPaths[2]->setChecked(true); }, Derived("/srv/other/"),
       "N:\\users\\"},
      {"drive P: changes the client view only",
       [](frmServerSetupMain& w) { w.cmbDrive->setCurrentText("P:"); }, Derived("/srv/other/"),
       "P:\\users\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(window);
    EXPECT_EQ(Rows(window), c.rows);
    EXPECT_EQ(Text(window.lbl[1]), c.networkPath);
  }
  EXPECT_EQ(Text(window.lbl[0]), "P:\\");
  // OK saves the last state: drive P: and the re-derived backup folder.
  window.cmdOK_Click();
  EXPECT_EQ(Stored(gIniPath, "client", "DefaultClientsNetworkPath"), "P:\\users\\");
  EXPECT_EQ(Stored(gIniPath, "server", "BackupDataPath"), "/srv/other/backup/");
}

TEST_F(FoldersWindowTest, SavingAgainKeepsOneOfEveryKeyTheServersSpeedAndTheUsersDatabase) {
  WriteIniValue("performance", "interval", "5000", gIniPath);
  WriteFile(program / "users.txt", "the template\r\n");
  // Two complete saves, each with a new window, with the users file changed after each.
  for (int save = 0; save < 2; ++save) {
    frmServerSetupMain window;
    window.txtPathRoot->setText(QString::fromStdString(root));
    window.cmdOK_Click();
    WriteFile(users + "users.txt", "the office's users\r\n");
  }
  const std::string ini = Ini();
  for (const char* key : {"DatePathsUpdated=", "installPath=", "dataPath=", "userPath=",
                          "DefaultClientsNetworkPath=", "[server]", "[client]"}) {
    const std::size_t first = ini.find(key);
    EXPECT_NE(first, std::string::npos) << key;
    // A second occurrence of a key or section would mean the save appended instead of replacing.
    EXPECT_EQ(ini.find(key, first + 1), std::string::npos) << key;
  }
  // A section the window does not write survives both saves.
  EXPECT_EQ(Stored(gIniPath, "performance", "interval"), "5000");
  // The second save leaves the existing users database alone.
  EXPECT_EQ(ReadFile(users + "users.txt"), "the office's users\r\n");
  // The stored base folder is what the window proposes next time.
  frmServerSetupMain again;
  // The new window proposes the stored installPath.
  EXPECT_EQ(Text(again.txtPathRoot), root);
}

TEST_F(FoldersWindowTest, OkRefusesAFolderThatIsNotAbsoluteAndSavesNothing) {
  struct Case {
    const char* base;
    int row;  // 0: the base folder itself
    const char* typed;
    const char* named;
  } cases[] = {
      {"", 0, "", "The base folder ''"},
      {"netdata", 0, "", "The base folder 'netdata'"},
      {"D:\\netdata", 0, "", "The base folder 'D:\\netdata'"},
      {"/srv/netdata", 2, "backup/", "Backup Path 'backup/'"},
      {"/srv/netdata", 6, "", "Base User Path ''"},
  };
  // Each case uses a new, shown window, so a window that is still visible proves OK did not close
  // it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    dialogs.messages.clear();
    frmServerSetupMain window;
    window.show();
    window.txtPathRoot->setText(c.base);
    // Row 0 changes only the base; for other rows the typed text also unticks the row's link.
    if (c.row) window.Text1[c.row]->setText(c.typed);
    window.cmdOK_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Folder not accepted");
    EXPECT_TRUE(dialogs.messages[0].text.starts_with(c.named)) << dialogs.messages[0].text;
    EXPECT_TRUE(window.isVisible());
    // The base keeps its text, since no slash is added to a refused folder.
    EXPECT_EQ(Text(window.txtPathRoot), c.base);
    // No settings file exists at all, so nothing was written.
    EXPECT_FALSE(Exists(gIniPath));
  }
}

TEST_F(FoldersWindowTest, ATypedRowIsSavedWithItsTrailingSlash) {
  frmServerSetupMain window;
  window.txtPathRoot->setText(QString::fromStdString(root));
  // A typed row without a trailing slash.
  window.Text1[2]->setText(QString::fromStdString(program / "backups"));
  window.cmdOK_Click();
  // The row is saved with its slash, and the folder is made on disk.
  EXPECT_EQ(Stored(gIniPath, "server", "BackupDataPath"), program / "backups/");
  EXPECT_TRUE(std::filesystem::is_directory(program / "backups"));
}

TEST_F(FoldersWindowTest, ASettingsFileHeldByAnotherProgramIsNamedInABoxAndTheWindowCloses) {
  WriteIniValue("performance", "interval", "5000", gIniPath);
  const std::string before = Ini();
  // A child process holds the settings file so that the write fails.
  LockHoldingChild holder(gIniPath);
  ASSERT_TRUE(holder.Holding());
  // Answers are queued in the order the boxes appear; OK answers the save failure.
  dialogs.QueueAnswer(platform::Answer::OK);
  dialogs.QueueAnswer(platform::Answer::No);  // do not quit
  frmServerSetupMain window;
  window.show();
  window.txtPathRoot->setText(QString::fromStdString(root));
  window.cmdOK_Click();

  ASSERT_GE(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Settings not saved");
  EXPECT_NE(dialogs.messages[0].text.find(gIniPath), std::string::npos);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  // The file still holds only the performance key, so the settings check reports next.
  EXPECT_EQ(dialogs.messages[1].title, "Cant read any server settings");
  // Even so, the window ends accepted and hidden.
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Ini(), before);
  // No template or folder appears at the file system root either.
  for (const char* name : {"/users.txt", "/data", "/backup"}) EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(FoldersWindowTest, BrowseStartsAtTheSettingsFolderAndTakesTheChosenFolder) {
  WriteIniValue("performance", "interval", "5000", gIniPath);
  std::filesystem::create_directories(root);
  // A single mounted drive at root, so node 1 in the picker is that drive.
  WriteFile(program / "mounts", "/dev/vda " + root.substr(0, root.size() - 1) + " ext4 rw 0 0\n");
  platform::SetMountTable(program / "mounts");
  frmServerSetupMain window;
  const QString before = window.txtPathRoot->text();

  std::string startShown;
  // The timer fires once exec() has started its loop, when the picker is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* picker = dynamic_cast<frmBrowseFolders*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    startShown = Text(picker->lblFullPath);
    picker->cmdCancel_Click();
  });
  window.cmdBrowse_Click();
  // The picker starts at the program folder, shown without its trailing slash.
  EXPECT_EQ(startShown, program.path().substr(0, program.path().size() - 1));
  // Cancel leaves the base box untouched.
  EXPECT_EQ(window.txtPathRoot->text(), before);

  QTimer::singleShot(0, [&] {
    auto* picker = dynamic_cast<frmBrowseFolders*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    picker->tvwControl_NodeClick(1);  // the drive
    picker->cmdOK_Click();
  });
  window.cmdBrowse_Click();
  platform::SetMountTable("");
  // The drive's folder comes back with a slash, and linked row 1 follows to data.
  EXPECT_EQ(Text(window.txtPathRoot), root);
  EXPECT_EQ(Text(window.Text1[1]), data);
}

// A base folder whose name is not valid UTF-8 is stored, and its tree made,
// under the bytes of its name, not under a re-encoded name.
TEST_F(FoldersWindowTest, APickedBaseFolderKeepsTheBytesOfItsName) {
  const std::string name = "caf\xe9 \xff";
  const std::string base = program / name;
  std::filesystem::create_directory(base);
  frmServerSetupMain window;
  QTimer::singleShot(0, [&] {
    auto* picker = dynamic_cast<frmBrowseFolders*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    // The folder list shows the start folder's sub-folders, including the new one with the
    // non-UTF-8 name.
    const auto found = picker->Dir1->findItems(toQString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    picker->Dir1->setCurrentItem(found[0]);
    picker->Dir1_Click();
    picker->cmdOK_Click();
  });
  window.cmdBrowse_Click();
  // Saving right after picking shows that every derived row keeps the name's bytes.
  window.cmdOK_Click();
  EXPECT_EQ(Stored(gIniPath, "server", "installPath"), base + "/");
  EXPECT_EQ(Stored(gIniPath, "server", "dataPath"), base + "/data/");
  EXPECT_EQ(Stored(gIniPath, "network", "userPath"), base + "/public/users/");
  EXPECT_TRUE(std::filesystem::is_directory(base + "/public/users"));
  // Nothing may be created under the name re-encoded as UTF-8.
  EXPECT_FALSE(std::filesystem::exists(program / "caf\xc3\xa9 \xc3\xbf"))
      << "a second tree under the re-encoded name";
}

}  // namespace
