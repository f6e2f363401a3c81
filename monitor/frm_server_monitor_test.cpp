// The Monitor's statistics window offscreen: its log lines, its lock, its
// commands, with scripted answers to its boxes.
#include "monitor/frm_server_monitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <regex>

#include "foundation/sysinfo.h"
#include "monitor/frm_monitor_startup.h"
#include "monitor/monitor_test_support.h"
#include "platform/events.h"
#include "qtplatform/qt_text.h"
#include "tests/private_smbd.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

namespace {

using testing_support::Exists;
using testing_support::ReadLines;
using testing_support::WriteFile;

// The fixture gives each test a fresh installation with two saved users and a window that is built
// but not yet loaded. install is declared before window, so the installation exists before the
// window is constructed and is destroyed after it.
class StatisticsWindowTest : public ::testing::Test {
 protected:
  StatisticsWindowTest() {
    install.AddUser("Ann");
    install.AddUser("Bob");
    install.SaveUsers();
    // Routes the platform's event-pumping hook to Qt's event loop, so code that waits inside the
    // window keeps running queued timers. The destructor clears the hook so it does not outlive
    // the fixture.
    platform::SetDoEventsHook([] { QCoreApplication::processEvents(); });
  }
  ~StatisticsWindowTest() override { platform::SetDoEventsHook(nullptr); }

  // Reads the user list back as plain strings, in the order the list shows them.
  std::vector<std::string> Users() const {
    std::vector<std::string> users;
    for (int i = 0; i < window.lstUsers->count(); ++i)
      users.push_back(window.lstUsers->item(i)->text().toStdString());
    return users;
  }
  // Counts as locked only when the halt frame is showing and all six top-level menus are disabled.
  // One enabled menu or a hidden frame means unlocked.
  bool Locked() const {
    return !window.frameHalt->isHidden() && !window.mnuFile->isEnabled() &&
           !window.mnuRun->isEnabled() && !window.mnuUsers->isEnabled() &&
           !window.mnuOptions->isEnabled() && !window.mnuHelp->isEnabled() &&
           !window.mnuSecurity->isEnabled();
  }

  MonitorInstallation install;
  frmServerMonitor window;
  // The login name and machine name, each followed by a comma, as every log line written here
  // carries them.
  const std::string who = getLoginName() + "," + getMachineName() + ",";
};

// Before Form_Load the log level filters out the start request. After it, the same click is
// written.
TEST_F(StatisticsWindowTest, OpeningRaisesTheLogLevelAndBothLinesLandInTheMonitorsLog) {
  window.mnuRunStart_Click();  // a level-3 line, not written yet
  // With the line filtered out, no request log file is created at all.
  EXPECT_FALSE(Exists(install.program / "svr_req.log"));

  window.Form_Load();
  EXPECT_EQ(gLogLevel, 7);
  EXPECT_TRUE(window.isVisible());
  // Between the two, the settings reader's level-3 warnings now pass too.
  const auto lines = ReadLines(install.program / "Monitor.log");
  // There are five lines: the start line, then the settings reader's warnings (the first is
  // checked on the second line), then the watching line last.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].ends_with(",Monitor," + who +
                                 "Server Monitor started - version : v1.0   (build 12)"))
      << lines[0];
  EXPECT_NE(lines[1].find(",Warning - failed to read INI :file="), std::string::npos);
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("\\d{8},\\d\\d:\\d\\d:\\d\\d," + who +
                                                    "Monitor program started watching server")))
      << lines[4];
  // Only the capitalised log name is written; on a case-sensitive file system a lowercase one must
  // not appear.
  EXPECT_FALSE(Exists(install.program / "monitor.log"));
  // The title ends in a day of one or two digits, a three-letter month, a two-digit year and a
  // time.
  EXPECT_TRUE(std::regex_match(window.windowTitle().toStdString(),
                               std::regex("MONITOR - Orvanta Server v1\\.0   \\(build 12\\) "
                                          "\\d{1,2}/[A-Z][a-z]{2}/\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << window.windowTitle().toStdString();
  // Each listed user shows as the name followed by two spaces.
  EXPECT_EQ(Users(), (std::vector<std::string>{"Ann  ", "Bob  "}));

  // With the level raised, the same click writes exactly one line to the request log.
  window.mnuRunStart_Click();
  const auto requests = ReadLines(install.program / "svr_req.log");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      requests[0], std::regex("\\d{8},\\d\\d:\\d\\d:\\d\\d," + who + "---- STARTING SERVER ---- ")))
      << requests[0];
  // Starting without the stop-password option leaves the menus unlocked.
  EXPECT_FALSE(Locked());
}

TEST_F(StatisticsWindowTest, TheMenusItShowsAndTheOnesNotAvailable) {
  window.Form_Load();
  // The Security menu is shown, while the Users menu and its three items start disabled.
  EXPECT_TRUE(window.mnuSecurity->menuAction()->isVisible());
  EXPECT_FALSE(window.mnuUsers->isEnabled());
  for (QAction* later : {window.mnuUserEdit, window.mnuUsersImport, window.mnuUsersExport})
    EXPECT_FALSE(later->isEnabled());
  // The halt frame stays hidden until the menus are locked.
  EXPECT_TRUE(window.frameHalt->isHidden());
  EXPECT_EQ(window.mnuRunStart->shortcut(), QKeySequence("F2"));
  EXPECT_EQ(window.mnuHelpAbout->shortcut(), QKeySequence("Shift+F1"));
  EXPECT_EQ(window.cmdHalt->toolTip(), "Click here to halt server after entering password");
  EXPECT_EQ(window.txtNice->text(), "500");
  EXPECT_EQ(window.txtNice->toolTip(), "Enter a number from 0 (flat out) to 32000 (slooowww)");
}

TEST_F(StatisticsWindowTest, TheStopPasswordLocksTheMenusAndOnly806UnlocksThem) {
  window.Form_Load();
  window.mnuSecurityPasswordToStop_Click();
  // The first click shows a single message box with an empty title.
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  EXPECT_EQ(install.dialogs.messages[0].text, "Beta version - the password is 806");
  EXPECT_EQ(install.dialogs.messages[0].title, "");
  EXPECT_TRUE(window.mnuSecurityPasswordToStop->isChecked());

  // With the option on, starting the server locks every menu and shows the halt frame.
  window.mnuRunStart_Click();
  EXPECT_TRUE(Locked());
  // Each near miss leaves everything locked with the same info text: empty, too short, too long,
  // or with a leading space. So the comparison neither trims nor matches a prefix.
  for (const char* wrong : {"", "80", "8060", " 806"}) {
    window.txtPassword->setText(wrong);
    window.cmdHalt_Click();
    EXPECT_TRUE(Locked()) << wrong;
    EXPECT_EQ(window.lblInfo->text(), "Incorrect password to pause server") << wrong;
  }
  // The right password unlocks the menus, hides the frame and clears the box. The Users menu comes
  // back enabled, but its Edit item stays disabled.
  window.txtPassword->setText("806");
  window.cmdHalt_Click();
  EXPECT_FALSE(Locked());
  EXPECT_TRUE(window.frameHalt->isHidden());
  EXPECT_TRUE(window.mnuUsers->isEnabled());
  EXPECT_FALSE(window.mnuUserEdit->isEnabled());
  EXPECT_TRUE(window.txtPassword->text().isEmpty());
  // Unlocking writes no request line, so only the start line is there.
  EXPECT_EQ(ReadLines(install.program / "svr_req.log").size(), 1u);

  // A second click turns the option off, after which starting no longer locks.
  window.mnuSecurityPasswordToStop_Click();
  EXPECT_FALSE(window.mnuSecurityPasswordToStop->isChecked());
  window.mnuRunStart_Click();
  EXPECT_FALSE(Locked());
  window.mnuSecuritySetPassword_Click();
  EXPECT_EQ(install.dialogs.messages.back().text,
            "You cant change the password in the Beta version");
}

// The handler reacts to every text change, even without Form_Load. An empty or blank box is
// replaced by 0 at once, and a number stays as typed.
TEST_F(StatisticsWindowTest, AnEmptiedNicenessBecomesZero) {
  window.txtNice->clear();
  EXPECT_EQ(window.txtNice->text(), "0");
  window.txtNice->setText("  ");
  EXPECT_EQ(window.txtNice->text(), "0");
  window.txtNice->setText("7");
  EXPECT_EQ(window.txtNice->text(), "7");
}

TEST_F(StatisticsWindowTest, TheOptionsToggleTheirMarksAndAboutStartsTheVersionViewer) {
  // Registers a scripted program under that name so its calls can be read back.
  install.StandIn("Verscope");
  window.Form_Load();
  // Always-on-top sets both the check mark and the window's stay-on-top flag.
  window.mnuOptionsAlwaysOnTop_Click();
  EXPECT_TRUE(window.mnuOptionsAlwaysOnTop->isChecked());
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // Showing the stats clears always-on-top, both its mark and its flag.
  window.mnuOptionsShowStats_Click();
  EXPECT_FALSE(window.mnuOptionsAlwaysOnTop->isChecked());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  window.mnuRunTrace_Click();
  EXPECT_TRUE(window.mnuRunTrace->isChecked());
  // Calling the handler directly turns the mark on. Choosing the item from the menu leaves it off
  // again, a net single flip.
  window.mnuRunTrace->trigger();  // chosen from the menu
  EXPECT_FALSE(window.mnuRunTrace->isChecked());
  window.lstLog->addItem("x");
  window.mnuOptionsClearList_Click();
  EXPECT_EQ(window.lstLog->count(), 0);
  window.mnuHelpAbout_Click();
  // About runs the version viewer once, with an empty argument string.
  EXPECT_EQ(install.Calls("Verscope"), std::vector<std::string>{""});
}

// The setup program runs to its end while the main window goes on polling;
// then the settings and the users are read again.
TEST_F(StatisticsWindowTest, ConfigureWaitsForTheSetupProgramWhilePollingGoesOn) {
  // Points the clients at a folder and a port that refuses connections, so polling runs but finds
  // no server.
  testing_support::TempFolder settings;
  testing_support::PointClientsAt(settings, testing_support::RefusingPort());
  frmMonitorStartup main;
  ASSERT_TRUE(main.Form_Load());
  unsetenv("ORVANTA_SMB_CONF");
  // Sets a 0.2-second poll with stats polling on; opening the stats view then creates the
  // statistics window that main owns.
  main.cmbSeconds->setCurrentText("0.2");
  main.chkPollStats->setChecked(true);
  main.mnuViewStats_Click();
  frmServerMonitor* stats = main.serverMonitor();
  ASSERT_NE(stats, nullptr);

  // The stand-in leaves a stale running lock, waits until a poll has taken
  // it away, then adds a user.
  std::vector<std::string> fields(cUser::kFieldCount);
  // Fills a user record with only the id, the name and the home folder field; the rest stay empty.
  fields[0] = "U03";
  fields[1] = "Cy";
  fields[6] = install.users + "Cy/";
  // The script leaves a running-lock file and waits for a poll to delete it, up to 3000 ticks of
  // 10 ms. It records whether the file went, then appends the new user's line ending in CR LF.
  install.StandIn(
      "Outfitter",
      "echo stale > SERVER.RUNNING\n"
      "i=0\n"
      "while [ -e SERVER.RUNNING ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n"
      "if [ -e SERVER.RUNNING ]; then echo stayed > polls; else echo polled > polls; fi\n"
      "printf '%s\\r\\n' '" +
          FieldLine(fields) + "' >> data/users.txt");
  // Configure returns only once the script has ended. Meanwhile events are pumped, so the main
  // window's polls keep running.
  stats->mnuOptionsConfigure_Click();
  EXPECT_EQ(install.Calls("Outfitter"), std::vector<std::string>{""});
  // "polled" shows that a poll removed the lock while Configure was still waiting.
  EXPECT_EQ(install.Read("polls"), "polled\n");
  // After the setup program, the users are read again: three in the list, and three in the global
  // users too.
  ASSERT_EQ(stats->lstUsers->count(), 3);
  EXPECT_EQ(stats->lstUsers->item(2)->text(), "Cy  ");
  EXPECT_EQ(gUsers.Count(), 3);
}

TEST_F(StatisticsWindowTest, ExitAsksAndEndsTheMonitorOnYes) {
  window.Form_Load();
  // A No answer leaves the application running. The box's text, title and Yes/No buttons are
  // checked.
  install.dialogs.QueueAnswer(platform::Answer::No);
  window.mnuFileExit_Click();
  EXPECT_EQ(install.dialogs.messages.back().text,
            "Are you sure you want to shutdown the Server Monitor ?");
  EXPECT_EQ(install.dialogs.messages.back().title, "Confirm Exit");
  EXPECT_EQ(install.dialogs.messages.back().buttons, platform::Buttons::YesNo);

  install.dialogs.QueueAnswer(platform::Answer::Yes);
  // The Yes exit runs inside the event loop. The 30-second timer would end the loop with 99, so
  // exec returning 0 shows that the Yes answer ended it.
  QTimer::singleShot(0, &window, [this] { window.mnuFileExit_Click(); });
  QTimer::singleShot(30000, &window, [] { QCoreApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Edit in the users window opens the editing window, as the Monitor installs it.
TEST_F(StatisticsWindowTest, TheUsersWindowEditsAUserAndTheListFollows) {
  // Installs the editing window that the users window opens on Edit.
  installUserEditWindow();
  window.Form_Load();
  window.mnuOptionsAlwaysOnTop_Click();
  // These steps are queued before the modal users window opens. Once it is up, they select the
  // second row and queue the edit window's steps. Clicking Edit then blocks in that modal window
  // until its OK, and then the users window's OK runs.
  QTimer::singleShot(0, [] {
    auto* users = static_cast<frmUsers*>(QApplication::activeModalWidget());
    users->lstUsers->setCurrentRow(1);
    QTimer::singleShot(0, [] {
      auto* edit = static_cast<frmEditUser*>(QApplication::activeModalWidget());
      edit->txtComments->setPlainText("edited by the Monitor");
      edit->cmdOK_Click();
    });
    users->cmdEdit_Click();
    users->cmdOK_Click();
  });
  window.mnuUserEdit_Click();
  // Removes the installed editing window so it does not carry into later tests.
  setUserEditWindow(nullptr);
  // Opening the users window left always-on-top off, though it was turned on before.
  EXPECT_FALSE(window.mnuOptionsAlwaysOnTop->isChecked());
  // Row 1 of the list is Item(2) of gUsers, whose items count from 1. The comment reached both the
  // global user and the saved file.
  EXPECT_EQ(gUsers.Item(2)->comments, "edited by the Monitor");
  EXPECT_NE(install.Read("data/users.txt").find("edited by the Monitor"), std::string::npos);
  // The names are unchanged, so the monitor's list is unchanged too.
  EXPECT_EQ(Users(), (std::vector<std::string>{"Ann  ", "Bob  "}));
}

}  // namespace
