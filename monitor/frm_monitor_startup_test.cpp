// The Monitor's main window offscreen, driven through its handlers with
// scripted answers to its boxes.
#include "monitor/frm_monitor_startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <regex>

#include "foundation/sysinfo.h"
#include "monitor/frm_log_view.h"
#include "monitor/frm_server_monitor.h"
#include "monitor/monitor_test_support.h"
#include "platform/events.h"
#include "platform/files.h"
#include "tests/private_smbd.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Flattens each top-level item into its column texts, then drops trailing empty cells, so a
// heading row compares as {"USER LIST"} rather than with blank columns after it.
std::vector<std::vector<std::string>> Rows(const QTreeWidget* view) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    std::vector<std::string> row;
    for (int column = 0; column < view->columnCount(); ++column)
      row.push_back(view->topLevelItem(i)->text(column).toStdString());
    while (!row.empty() && row.back().empty()) row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

// Members are built in declaration order: the settings folder, then the installation, then the
// window. The window is destroyed first.
class MonitorWindowTest : public ::testing::Test {
 protected:
  MonitorWindowTest() {
    // The share check meets a port where nothing listens and fails at once.
    testing_support::PointClientsAt(settings, testing_support::RefusingPort());
    // Two saved users, so every listing shows "User # 1" Ann and "User # 2" Bob.
    install.AddUser("Ann");
    install.AddUser("Bob");
    install.SaveUsers();
    // Lets platform::DoEvents run Qt's queued events; the single-shot click in
    // PollingSwitchedOffDuringAPollStaysOff depends on it.
    platform::SetDoEventsHook([] { QCoreApplication::processEvents(); });
  }
  // Removes the hook and the environment variable so a later test starts without either.
  ~MonitorWindowTest() override {
    platform::SetDoEventsHook(nullptr);
    unsetenv("ORVANTA_SMB_CONF");
  }

  std::string SharePath() const { return "\\\\" + getMachineName() + "\\netserver\\"; }
  // Collects, in order, the texts of the Fix offers, so a test can see which files were offered.
  std::vector<std::string> Offered() const {
    std::vector<std::string> texts;
    for (const auto& box : install.dialogs.messages)
      if (box.title == "Deleting leftover files '*.OK'") texts.push_back(box.text);
    return texts;
  }

  testing_support::TempFolder settings;
  MonitorInstallation install;
  frmMonitorStartup window;
};

// The settings file is gone, so Form_Load returns false after one information box. The timer
// started by ticking the box has been stopped again.
TEST_F(MonitorWindowTest, WithoutItsSettingsFileTheProgramSaysWhereToRunItAndEnds) {
  std::filesystem::remove(install.ini);
  EXPECT_FALSE(window.Form_Load());
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  const auto& box = install.dialogs.messages[0];
  EXPECT_EQ(box.title, "This program must be run from the Server program Path");
  EXPECT_EQ(
      box.text,
      "This program is an updated SERVER testing tool for Quillmoor Softwares Orvanta\r\n"
      "You need to copy this exe file to the path where you installed the server and run\r\n"
      "it from there. If it still does not launch correctly you should run the serversetup\r\n"
      "program first.");
  EXPECT_EQ(box.icon, platform::Icon::Information);
  EXPECT_FALSE(window.timerPoll->isActive());
}

TEST_F(MonitorWindowTest, TheSettingsFileIsFoundInAnyCase) {
  // An upper-case file name must still be found.
  std::filesystem::rename(install.ini, install.program / "NETSERVER.INI");
  EXPECT_TRUE(window.Form_Load());
}

// The share check meets the refusing port and fails, so polling ends unticked and cmbSeconds
// re-enabled, and the label turns red.
TEST_F(MonitorWindowTest, AFailedShareCheckStopsPollingAndSaysWhichFolder) {
  // The check leaves the folder ending in its separator, and the label says it so.
  WriteIniValue("server", "ClientRootDataPath", install.program / "clients", install.ini);
  ASSERT_TRUE(window.Form_Load());
  EXPECT_EQ(window.windowTitle().toStdString(), "Server Monitor v1.0   (build 12)");
  QStringList seconds;
  for (int i = 0; i < window.cmbSeconds->count(); ++i) seconds << window.cmbSeconds->itemText(i);
  EXPECT_EQ(seconds, QStringList({"0.2", "0.5", "1", "2", "5", "10", "20", "60"}));
  EXPECT_EQ(window.cmbSeconds->currentText(), "5");
  EXPECT_FALSE(window.chkPollStats->isChecked());
  EXPECT_FALSE(window.timerPoll->isActive());
  EXPECT_TRUE(window.cmbSeconds->isEnabled());
  EXPECT_EQ(window.lblMessage->text().toStdString(),
            "ERROR - " + install.clients + " is not shared as 'netserver'");
  EXPECT_EQ(window.lblMessage->palette().color(QPalette::Window), QColor(255, 0, 0));
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  EXPECT_EQ(install.dialogs.messages[0].title, "You need to share the folder - " + SharePath());
  // Two share rows come first, then the user heading, one row per user with a path ending in '/',
  // and a closing rule; trailing empty cells were dropped by Rows.
  EXPECT_EQ(Rows(window.lvMessages),
            (std::vector<std::vector<std::string>>{{"--------", "Share point", install.clients},
                                                   {"--------", "Visible as ", SharePath()},
                                                   {"USER LIST"},
                                                   {"User # 1", "Ann", install.users + "Ann/"},
                                                   {"User # 2", "Bob", install.users + "Bob/"},
                                                   {"-------------"}}));
  EXPECT_FALSE(window.mnuViewStats->isEnabled());
  EXPECT_FALSE(window.cmbEmail->isEnabled());
}

// Needs a private SMB server on the clients folder; without one the test is skipped rather than
// failed.
TEST_F(MonitorWindowTest, APassedShareCheckLeavesPollingOnEveryFiveSeconds) {
  testing_support::PrivateSmbd smbd(install.clients);
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  ASSERT_TRUE(window.Form_Load());
  EXPECT_TRUE(window.timerPoll->isActive());
  // The default "5" entry gives 5 × 1000 = 5000 ms.
  EXPECT_EQ(window.timerPoll->interval(), 5000);
  EXPECT_FALSE(window.cmbSeconds->isEnabled());
  EXPECT_EQ(window.lblMessage->text(), "Ready to Start Polling Server");
  // A passed check leaves the idle light green untouched.
  EXPECT_EQ(window.lblMessage->palette().color(QPalette::Window), QColor(192, 255, 192));
  EXPECT_EQ(
      Rows(window.lvMessages)[2],
      (std::vector<std::string>{"--------", "SUCCESS ", "The file was read from local path"}));
}

// Form_Load's failed share check left the box unticked, so ticking it here runs the handler with
// "0.2", giving 200 ms.
TEST_F(MonitorWindowTest, ThePollSwitchTakesTheIntervalWhenChecked) {
  ASSERT_TRUE(window.Form_Load());
  window.cmbSeconds->setCurrentText("0.2");
  window.chkPollStats->setChecked(true);
  EXPECT_EQ(window.timerPoll->interval(), 200);
  EXPECT_TRUE(window.timerPoll->isActive());
  EXPECT_FALSE(window.cmbSeconds->isEnabled());
  window.chkPollStats->setChecked(false);
  EXPECT_FALSE(window.timerPoll->isActive());
  EXPECT_TRUE(window.cmbSeconds->isEnabled());
}

TEST_F(MonitorWindowTest, ATickPollsAndShowsTheStoppedServer) {
  ASSERT_TRUE(window.Form_Load());
  // Empties the list so the only row afterwards comes from the poll.
  window.mnuOptionsClearListView_Click();
  EXPECT_EQ(window.lvMessages->topLevelItemCount(), 0);
  // A leftover SERVER.RUNNING file; the tick is expected to remove it and report the server as
  // stopped.
  WriteFile(install.program / "SERVER.RUNNING", "20031002 14:05:09 , started server\r\n");
  window.chkPollStats->setChecked(true);
  // Called directly; the timer is not waited on.
  window.timerPoll_Timer();
  EXPECT_FALSE(Exists(install.program / "SERVER.RUNNING"));
  // The timer is running again because the box is still ticked.
  EXPECT_TRUE(window.timerPoll->isActive());
  EXPECT_TRUE(window.lblMessage->text().startsWith("Server has STOPPED - last polled at \n"));
  EXPECT_EQ(window.lblMessage->palette().color(QPalette::Window), QColor(255, 192, 192));
  ASSERT_EQ(window.lvMessages->topLevelItemCount(), 1);
  EXPECT_EQ(window.lvMessages->topLevelItem(0)->text(1), "DOWN");
  EXPECT_EQ(window.windowTitle(), "DOWN - Server Monitor");
}

// Before, the tick switched the timer back on whatever the box said.
TEST_F(MonitorWindowTest, PollingSwitchedOffDuringAPollStaysOff) {
  ASSERT_TRUE(window.Form_Load());
  window.chkPollStats->setChecked(true);
  // The poll lets pending events run: the user's click is one of them.
  QTimer::singleShot(0, &window, [this] { window.chkPollStats->setChecked(false); });
  window.timerPoll_Timer();
  EXPECT_FALSE(window.chkPollStats->isChecked());
  EXPECT_FALSE(window.timerPoll->isActive());
}

TEST_F(MonitorWindowTest, FixKeepsTheListedNamesInTheirExactCaseAndOffersTheRest) {
  const std::string ann = install.users + "Ann/";
  // Ann's folder holds names in their exact kept case, plus case variants and a leftover marker
  // file.
  for (const char* name :
       {"common_references.txt", "USERS.TXT", "common_locations.txt", "sample-orvanta.ini",
        "users.txt", "Common_Locations.txt", "CHAT.TXT.OK"})
    WriteFile(ann + name, "x");
  WriteFile(install.users + "Bob/_4CLIENT.ADD", "x");
  ASSERT_TRUE(window.Form_Load());
  // Drops the share box from Form_Load so Offered() and back() see only Fix's boxes.
  install.dialogs.messages.clear();
  // Answers are used in offer order: CHAT.TXT.OK, Common_Locations.txt and users.txt get Yes,
  // Bob's _4CLIENT.ADD gets No. That gives three deletions.
  install.dialogs.QueueAnswer(platform::Answer::Yes);
  install.dialogs.QueueAnswer(platform::Answer::Yes);
  install.dialogs.QueueAnswer(platform::Answer::Yes);
  install.dialogs.QueueAnswer(platform::Answer::No);
  window.mnuRunClearExtraFiles_Click();

  EXPECT_EQ(Offered(),
            (std::vector<std::string>{
                "Delete " + ann + "CHAT.TXT.OK", "Delete " + ann + "Common_Locations.txt",
                "Delete " + ann + "users.txt", "Delete " + install.users + "Bob/_4CLIENT.ADD"}));
  for (const char* gone : {"users.txt", "Common_Locations.txt", "CHAT.TXT.OK"})
    EXPECT_FALSE(Exists(ann + gone)) << gone;
  for (const char* kept :
       {"common_references.txt", "USERS.TXT", "common_locations.txt", "sample-orvanta.ini"})
    EXPECT_TRUE(Exists(ann + kept)) << kept;
  EXPECT_TRUE(Exists(install.users + "Bob/_4CLIENT.ADD"));
  const auto& last = install.dialogs.messages.back();
  EXPECT_EQ(last.title, "Finished Clearing Files");
  EXPECT_EQ(last.text,
            "Finished clearing up old files in users Network datapaths\r\nDeleted 3 files.");
  EXPECT_EQ(last.icon, platform::Icon::Information);
  // Each deletion is logged twice, once as the offer and once as the success, followed by the
  // total.
  const std::string log = install.Read("Monitor.log");
  EXPECT_NE(log.find(",Deleting users.txt from " + ann + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(",SafeKill - Successfully Deleted " + ann + "users.txt\r\n"),
            std::string::npos);
  EXPECT_NE(log.find(",Finished clearing up old files in users Network datapaths = Deleted 3 "
                     "files.\r\n"),
            std::string::npos);
}

// Cancel on the first offer ends Fix at once. Bob's file is never offered, only one box appears,
// and the closing log line is absent.
TEST_F(MonitorWindowTest, CancelOnTheFirstOfferEndsFixWithoutItsClosingWords) {
  WriteFile(install.users + "Ann/ALIVE.TXT", "x");
  WriteFile(install.users + "Bob/DEAD.TXT", "x");
  ASSERT_TRUE(window.Form_Load());
  install.dialogs.messages.clear();
  install.dialogs.QueueAnswer(platform::Answer::Cancel);
  window.mnuRunClearExtraFiles_Click();
  EXPECT_EQ(install.dialogs.messages.size(), 1u);
  EXPECT_TRUE(Exists(install.users + "Ann/ALIVE.TXT"));
  EXPECT_TRUE(Exists(install.users + "Bob/DEAD.TXT"));
  EXPECT_EQ(install.Read("Monitor.log").find("Finished clearing"), std::string::npos);
}

// Before, Fix offered every file of any folder a user named: the data folder
// with the users database, a folder outside the installation, the Monitor's
// own folder for a client's drive.
TEST_F(MonitorWindowTest, FixPassesOverFoldersTheServerWouldNotScan) {
  testing_support::TempFolder outside;
  WriteFile(outside / "precious.doc", "x");
  WriteFile(install.program / "OrvantaServer.log", "x");
  // Users whose folders lie at the data folder, outside the installation, at a drive root, at an
  // empty path, or climbing out of the users folder; none of their files may be offered.
  install.AddUserAt("Eve", install.data);
  install.AddUserAt("Out", outside.path());
  install.AddUserAt("Drive", "N:\\");
  install.AddUserAt("None", "");
  install.AddUserAt("Up", install.users + "../");
  install.SaveUsers();
  WriteFile(install.users + "Ann/ALIVE.TXT", "x");
  ASSERT_TRUE(window.Form_Load());
  install.dialogs.messages.clear();
  window.mnuRunClearExtraFiles_Click();
  EXPECT_EQ(Offered(), std::vector<std::string>{"Delete " + install.users + "Ann/ALIVE.TXT"});
}

// One YesNo box lists fourteen fixed names in the program folder, each followed by CRLF, and No
// deletes nothing. Yes deletes files matching a listed name in any case. client_msg.log is not
// listed, so it stays.
TEST_F(MonitorWindowTest, DeleteAllLogfilesAsksOnceAndDeletesTheFourteenInAnyCase) {
  ASSERT_TRUE(window.Form_Load());
  for (const char* name : {"VERSCOPE.LOG", "monitor.log", "Svr_Req.log", "svr_timing.log",
                           "client_msg.log", "svr_err.log"})
    WriteFile(install.program / name, "x");
  // Held open in Append mode so deleting svr_err.log fails; the run must pass over it and still
  // report Done.
  platform::LockedFile held;
  platform::IoError error;
  ASSERT_TRUE(held.Open(install.program / "svr_err.log", platform::OpenMode::Append, error));
  install.dialogs.messages.clear();
  install.dialogs.QueueAnswer(platform::Answer::No);
  window.mnuOptionDeleteLogs_Click();
  ASSERT_EQ(install.dialogs.messages.size(), 1u);
  const auto& asked = install.dialogs.messages[0];
  EXPECT_EQ(asked.title, "Delete the following logfiles ? (not all may be present)");
  EXPECT_EQ(asked.buttons, platform::Buttons::YesNo);
  std::string listed;
  for (const char* name :
       {"Verscope.log", "Brambleset.log", "err.log", "error.log", "Indexer.log", "Monitor.log",
        "OrvantaServer.log", "GATHERER.log", "search.log", "OUTFITTER.log", "svr_err.log",
        "svr_req.log", "svr_search.log", "svr_timing.log"})
    listed += install.program.path() + name + "\r\n";
  EXPECT_EQ(asked.text, listed);
  EXPECT_TRUE(Exists(install.program / "VERSCOPE.LOG"));

  install.dialogs.QueueAnswer(platform::Answer::Yes);
  window.mnuOptionDeleteLogs_Click();
  for (const char* gone : {"VERSCOPE.LOG", "monitor.log", "Svr_Req.log", "svr_timing.log"})
    EXPECT_FALSE(Exists(install.program / gone)) << gone;
  EXPECT_TRUE(Exists(install.program / "client_msg.log"));
  EXPECT_TRUE(Exists(install.program / "svr_err.log"));  // in use: passed over
  EXPECT_EQ(install.dialogs.messages.back().title, "Done");
  EXPECT_EQ(install.dialogs.messages.back().text, "Log files have been deleted. ");

  held.Close();
  std::filesystem::remove(install.program / "svr_err.log");
  // With the held file gone, the run still finishes with Done.
  install.dialogs.QueueAnswer(platform::Answer::Yes);
  window.mnuOptionDeleteLogs_Click();
  EXPECT_EQ(install.dialogs.messages.back().title, "Done");
}

TEST_F(MonitorWindowTest, TheRunAndHelpCommandsStartTheProgramsWithoutParameters) {
  // StandIn programs record each call's parameters, so each should show exactly one call with an
  // empty string.
  for (const char* name : {"OrvantaServer", "Outfitter", "Verscope"}) install.StandIn(name);
  ASSERT_TRUE(window.Form_Load());
  window.mnuRunServer_Click();
  window.mnuRunServerSetup_Click();
  // A state caption that About must replace with the normal one.
  window.setCaption("DOWN - Server Monitor");
  window.mnuHelpAbout_Click();
  EXPECT_EQ(window.windowTitle().toStdString(), "Server Monitor v1.0   (build 12)");
  for (const char* name : {"OrvantaServer", "Outfitter", "Verscope"})
    EXPECT_EQ(install.Calls(name), std::vector<std::string>{""}) << name;
}

TEST_F(MonitorWindowTest, LogfilesOpensTheViewerOnTheProgramFolderEachTime) {
  WriteFile(install.program / "Monitor.log", "x\r\n");
  ASSERT_TRUE(window.Form_Load());
  window.mnuViewLogfiles_Click();
  frmLogView* viewer = window.logView();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->txtPath->text().toStdString(), install.program.path());
  EXPECT_EQ(viewer->fileLogsPath(), install.program.path());
  EXPECT_EQ(viewer->fileLogs->count(), 1);

  // A path typed by the user, which the next menu click must overwrite.
  viewer->txtPath->setText("/");
  window.mnuViewLogfiles_Click();
  EXPECT_EQ(window.logView(), viewer);
  EXPECT_EQ(viewer->txtPath->text().toStdString(), install.program.path());

  viewer->cmdClose_Click();
  // Runs the pending deleteLater now, so the viewer is destroyed and the QPointer inside the
  // window goes null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.logView(), nullptr);
  window.mnuViewLogfiles_Click();
  EXPECT_NE(window.logView(), nullptr);
}

TEST_F(MonitorWindowTest, TheMailBoxOnlyEnablesTheAddress) {
  ASSERT_TRUE(window.Form_Load());
  // Ticking the box does nothing beyond enabling the address box.
  window.chkSendEmail->setChecked(true);
  EXPECT_TRUE(window.cmbEmail->isEnabled());
  window.chkSendEmail->setChecked(false);
  EXPECT_FALSE(window.cmbEmail->isEnabled());
}

// The menu entry stays disabled, so only a direct call opens the window. Closing it only hides it,
// and the second call shows the same object.
TEST_F(MonitorWindowTest, TheStatisticsWindowOpensOnlyFromCodeAndOnlyOnce) {
  ASSERT_TRUE(window.Form_Load());
  EXPECT_FALSE(window.mnuViewStats->isEnabled());
  EXPECT_EQ(window.serverMonitor(), nullptr);
  window.mnuViewStats_Click();
  frmServerMonitor* stats = window.serverMonitor();
  ASSERT_NE(stats, nullptr);
  EXPECT_TRUE(stats->isVisible());
  stats->close();
  EXPECT_FALSE(stats->isVisible());
  window.mnuViewStats_Click();
  EXPECT_EQ(window.serverMonitor(), stats);
  EXPECT_TRUE(stats->isVisible());
}

}  // namespace
