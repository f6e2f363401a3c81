// The server window offscreen, driven through its handlers with scripted
// answers to its boxes.
#include "server/frm_orvanta_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <regex>

#include "qtplatform/frm_msg_box.h"
#include "server/server_test_support.h"
#include "tests/private_smbd.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::WriteFile;

class ServerWindowTest : public ::testing::Test {
 protected:
  // The users are saved here, ahead of Form_Load, so that the start loads both of them into
  // lstUsers_, as the first test counts.
  ServerWindowTest() {
    testing_support::PointClientsAt(settings, testing_support::RefusingPort());
    install.StandIn("Indexer");
    install.AddUser("Ann");
    install.AddUser("Bob");
    gUsers.SaveToDisk("");
  }
  // The body runs before the members are destroyed, so the global engine is halted and dropped
  // while window_ still exists for it to write into. The smb config variable and the program log
  // are then cleared so the next test starts without them.
  ~ServerWindowTest() override {
    if (gDiaryServer) gDiaryServer->Halt();
    gDiaryServer.reset();
    unsetenv("ORVANTA_SMB_CONF");
    setProgramLog(nullptr);
  }
  // The window started as the program starts it.
  frmOrvantaServer* Started() {
    // The window is built and loaded as the program does it; a false Form_Load, which means the
    // setup program was started instead, fails the test but still returns the window.
    window_ = std::make_unique<frmOrvantaServer>();
    EXPECT_TRUE(window_->Form_Load());
    // The program log is pointed at the installation's log only once the start has passed.
    setProgramLog(&install.log);
    return window_.get();
  }
  // Copies the log list's rows in order, so back() is the newest line the tests read.
  std::vector<std::string> LogTexts(const frmOrvantaServer& window) const {
    std::vector<std::string> texts;
    for (int i = 0; i < window.lstLog_->count(); ++i)
      texts.push_back(window.lstLog_->item(i)->text().toStdString());
    return texts;
  }

  testing_support::TempFolder settings;
  ServerInstallation install;
  std::unique_ptr<frmOrvantaServer> window_;  // outlives the engine that writes to it
};

// A plain start runs the scan timer, hides the Speed and Security menus, and disables the Users
// menu and the History entry. It lists both users and leaves one line in SERVER.RUNNING.
TEST_F(ServerWindowTest, StartsRunningWithTheMenusItShows) {
  frmOrvantaServer* window = Started();
  EXPECT_TRUE(window->timerServer_->isActive());
  EXPECT_FALSE(window->mnuSpeed_->menuAction()->isVisible());
  EXPECT_FALSE(window->mnuSecurity_->menuAction()->isVisible());
  EXPECT_FALSE(window->mnuUsers_->isEnabled());
  EXPECT_FALSE(window->mnuHelpHistory_->isEnabled());
  EXPECT_TRUE(window->windowTitle().startsWith("Orvanta Server - "));
  EXPECT_EQ(window->lstUsers_->count(), 2);
  EXPECT_EQ(ReadLines(install.program / "SERVER.RUNNING").size(), 1u);
}

// closeEvent only minimises, so the timer that drives the scan stays active.
TEST_F(ServerWindowTest, TheCloseBoxMinimisesAndTheServerScansOn) {
  frmOrvantaServer* window = Started();
  window->close();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->timerServer_->isActive());
}

// Exit asks first: a No leaves the scan running, and a Yes halts it and appends a second line to
// SERVER.RUNNING.
TEST_F(ServerWindowTest, ExitAsksFirstAndHaltsOnYes) {
  frmOrvantaServer* window = Started();
  install.dialogs.QueueAnswer(platform::Answer::No);
  window->mnuFileExit_Click();
  EXPECT_EQ(install.dialogs.messages.back().text, "Are you sure you want to close the server ?");
  EXPECT_EQ(install.dialogs.messages.back().title, "Confirm Exit");
  EXPECT_TRUE(window->timerServer_->isActive());

  install.dialogs.QueueAnswer(platform::Answer::Yes);
  window->mnuFileExit_Click();
  EXPECT_FALSE(window->timerServer_->isActive());
  auto lines = ReadLines(install.program / "SERVER.RUNNING");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("stopped server"), std::string::npos);
}

// Speed entry 4 puts 32000 in txtNice and 1455 ms on the timer. The entries act as one exclusive
// group, so choosing entry 0 clears the mark on 4.
TEST_F(ServerWindowTest, SpeedChoicesReachTheTimerAndTheSettings) {
  frmOrvantaServer* window = Started();
  window->mnuSpeedRun_Click(4);
  EXPECT_EQ(window->txtNice(), "32000");
  EXPECT_EQ(window->timerServer_->interval(), 1455);
  EXPECT_TRUE(window->mnuSpeedRun_[4]->isChecked());
  window->mnuSpeedRun_Click(0);
  EXPECT_EQ(window->txtNice(), "1");
  EXPECT_FALSE(window->mnuSpeedRun_[4]->isChecked());
  // The ini key receives the nice value, not the timer's milliseconds: after entry 0 it reads "1".
  EXPECT_EQ(ReadIniValue(gIniPath, "performance", "interval"), "1");
}

// The six server log names are removed first, so the first click finds nothing to delete and only
// says so.
TEST_F(ServerWindowTest, DeletingLogFilesListsAsksAndReports) {
  frmOrvantaServer* window = Started();
  for (const char* log : {"OrvantaServer.log", "svr_req.log", "svr_err.log", "error.log", "err.log",
                          "svr_timing.log"})
    std::filesystem::remove(install.program / log);
  window->mnuLogFilesDelete_Click();
  EXPECT_EQ(install.dialogs.messages.back().text, "There are no logfiles to delete");

  // client_msg.log is not among the server's logs, so it must survive the deletion.
  WriteFile(install.program / "svr_req.log", "");
  WriteFile(install.program / "client_msg.log", "kept");
  install.dialogs.QueueAnswer(platform::Answer::No);
  window->mnuLogFilesDelete_Click();
  const auto& asked = install.dialogs.messages.back();
  EXPECT_EQ(asked.title, "Confirm Deletion of Server LogFiles");
  // The box begins with the file's line and a blank line. An empty file's size prints as nothing,
  // so the expected texts hold double blanks around the missing number.
  EXPECT_EQ(asked.text.substr(0, 18), "svr_req.log  ()\r\n\r");
  EXPECT_NE(asked.text.find("Do you want to delete all 1 LogFiles?"), std::string::npos);
  EXPECT_NE(asked.text.find("(this will save  bytes of Disk Space)"), std::string::npos);
  EXPECT_TRUE(Exists(install.program / "svr_req.log"));

  install.dialogs.QueueAnswer(platform::Answer::Yes);
  window->mnuLogFilesDelete_Click();
  EXPECT_FALSE(Exists(install.program / "svr_req.log"));
  EXPECT_TRUE(Exists(install.program / "client_msg.log"));
  // The report goes to the log list's newest line; the $ anchors the match at its end.
  EXPECT_TRUE(std::regex_search(LogTexts(*window).back(),
                                std::regex("  Deleted all  1 Logfiles, total of  bytes$")));
}

// Setting the stop password marks its entry and tells the password in a box. A Start then locks
// the window behind frameHalt_ until the right password is given to cmdHalt_.
TEST_F(ServerWindowTest, TheStopPasswordLocksTheWindowUntilGiven) {
  frmOrvantaServer* window = Started();
  window->mnuRunHalt_Click();
  window->mnuSecurityPasswordToStop_Click();
  EXPECT_EQ(install.dialogs.messages.back().text, "Beta version - the password is 806");
  EXPECT_TRUE(window->mnuSecurityPasswordToStop_->isChecked());

  window->mnuRunStart_Click();
  EXPECT_FALSE(window->frameHalt_->isHidden());
  EXPECT_FALSE(window->mnuFile_->isEnabled());
  window->txtPassword_->setText("123");
  window->cmdHalt_Click();
  // A wrong password only writes to lblInfo: the frame stays shown and the scan keeps running.
  EXPECT_EQ(window->lblInfo_->text(), "Incorrect password to pause server");
  EXPECT_FALSE(window->frameHalt_->isHidden());
  EXPECT_TRUE(window->timerServer_->isActive());

  window->txtPassword_->setText("806");
  window->cmdHalt_Click();
  // The right password unlocks the menus and halts the scan, with the frame hidden again.
  EXPECT_TRUE(window->frameHalt_->isHidden());
  EXPECT_TRUE(window->mnuUsers_->isEnabled());
  EXPECT_FALSE(window->timerServer_->isActive());
  platform::IoError error;
  // The halt leaves SERVER.RUNNING on disk; deleting it here checks that and cleans up after the
  // test.
  EXPECT_TRUE(platform::DeleteFile(install.program / "SERVER.RUNNING", error));
}

// Another server took the program folder while this one was halted: Start
// says so and leaves the window as it was, with nothing to stop.
TEST_F(ServerWindowTest, StartAfterAHaltWaitsForAnotherServerToGo) {
  frmOrvantaServer* window = Started();
  window->mnuRunHalt_Click();
  window->mnuSecurityPasswordToStop_Click();
  // Counted after the password box, so only the boxes shown by Start are compared below.
  const std::size_t boxes = install.dialogs.messages.size();
  platform::LockedFile other;
  platform::IoError error;
  // A write-mode lock on SERVER.RUNNING stands for the other server holding the program folder.
  ASSERT_TRUE(other.Open(install.program / "SERVER.RUNNING", platform::OpenMode::Write, error));

  window->mnuRunStart_Click();
  // Exactly one box: Start reports the other server and neither runs nor locks the window.
  ASSERT_EQ(install.dialogs.messages.size(), boxes + 1);
  EXPECT_EQ(install.dialogs.messages.back().text,
            "another server is running in this program folder");
  EXPECT_FALSE(window->timerServer_->isActive());
  EXPECT_TRUE(window->frameHalt_->isHidden());
  EXPECT_TRUE(window->mnuRun_->isEnabled());

  // Once the other lock is closed, Start runs and locks the window, because the password is still
  // set, and shows no further box.
  other.Close();
  window->mnuRunStart_Click();
  EXPECT_TRUE(window->timerServer_->isActive());
  EXPECT_FALSE(window->frameHalt_->isHidden());
  EXPECT_EQ(install.dialogs.messages.size(), boxes + 1);
}

// Debug raises gLogLevel above 3 and turning it off sets it to 1. substr(25) skips the fixed
// 25-character prefix that the newest log line carries before its text.
TEST_F(ServerWindowTest, DebugModeLetsEveryLineThrough) {
  frmOrvantaServer* window = Started();
  window->mnuOptionsDebug_Click();
  EXPECT_GT(gLogLevel, 3);
  EXPECT_EQ(LogTexts(*window).back().substr(25), "-----------------------------------------------");
  window->mnuOptionsDebug_Click();
  EXPECT_EQ(gLogLevel, 1);
  EXPECT_EQ(LogTexts(*window).back().substr(25), "DEBUG MODE OFF");
}

// The menu entry toggles both the engine's trace and its own check mark; ticking Check1 sets only
// the mark.
TEST_F(ServerWindowTest, TraceTurnsTheEnginesTraceOnAndOff) {
  frmOrvantaServer* window = Started();
  window->mnuRunTrace_Click();
  EXPECT_EQ(gDiaryServer->Trace(), 1);
  EXPECT_TRUE(window->mnuRunTrace_->isChecked());
  window->mnuRunTrace_Click();
  EXPECT_EQ(gDiaryServer->Trace(), 0);
  window->Check1_->setChecked(true);
  window->Check1_Click();
  EXPECT_TRUE(window->mnuRunTrace_->isChecked());
  EXPECT_EQ(gDiaryServer->Trace(), 0);
}

// The entry toggles by its own check mark, which the Trace box sets alone.
// Before, the entry toggled by the engine's trace: after the box was ticked,
// the entry turned trace on where it should turn it off.
TEST_F(ServerWindowTest, TheTraceEntryTogglesByItsOwnMark) {
  frmOrvantaServer* window = Started();
  // The log list's Base colour is grey while the engine traces and white when it does not, so it
  // follows the trace and not the mark.
  const QColor grey(0xE0, 0xE0, 0xE0), white(Qt::white);
  enum Step { kMenu, kBox };
  // One step: which control acts, then the mark, the engine's trace and the list colour expected
  // after it.
  struct Case {
    Step step;
    bool marked;
    int trace;
    QColor list;
  } steps[] = {
      {kMenu, true, 1, grey},                            // off -> on
      {kMenu, false, 0, white},                          // on -> off
      {kBox, true, 0, white},                            // the box ticks the mark only
      {kMenu, false, 0, white},                          // a marked entry turns trace off
      {kMenu, true, 1, grey},   {kBox, false, 1, grey},  // the box unticks the mark only
      {kMenu, true, 1, grey},                            // an unmarked entry turns trace on
      {kBox, true, 1, grey},    {kMenu, false, 0, white},
  };
  int i = 0;
  // trigger() and click() emit the controls' signals, so the window's own connections run rather
  // than the handlers being called directly.
  for (const Case& c : steps) {
    // Failure messages name the step, counted from 1, as the table's comments do.
    SCOPED_TRACE("step " + std::to_string(++i));
    if (c.step == kMenu)
      window->mnuRunTrace_->trigger();
    else
      window->Check1_->click();
    EXPECT_EQ(window->mnuRunTrace_->isChecked(), c.marked);
    EXPECT_EQ(gDiaryServer->Trace(), c.trace);
    EXPECT_EQ(window->lstLog_->palette().color(QPalette::Base), c.list);
  }
}

// Stats writes exactly five lines into a list just cleared, and Command2 empties the list again.
TEST_F(ServerWindowTest, StatsAndClearing) {
  frmOrvantaServer* window = Started();
  window->mnuOptionsClearList_Click();
  window->mnuOptionsShowStats_Click();
  EXPECT_EQ(window->lstLog_->count(), 5);
  window->Command2_Click();
  EXPECT_EQ(window->lstLog_->count(), 0);
}

// Dummy files create a nested folder and one file per user with fixed contents; the loop repeats
// the click with one user and then none, and the test only checks that these runs and the two
// Users entries complete.
TEST_F(ServerWindowTest, DummyFilesWhateverTheNumberOfUsers) {
  frmOrvantaServer* window = Started();
  window->cmdDummy_Click();
  EXPECT_TRUE(std::filesystem::is_directory(install.program / "_aa_/_gg/_hh/_dgdfg"));
  EXPECT_EQ(ReadFile(install.UserFile("Ann", "alive.u01")), "I am alive\r\n");
  EXPECT_EQ(ReadFile(install.UserFile("Bob", "find.u02")), "details=search\r\n");
  for (int users : {1, 0}) {
    while (gUsers.Count() > users) gUsers.Remove(gUsers.Count());
    window->cmdDummy_Click();
  }
  window->mnuUsersCopyDefaultFiles_Click();
  window->mnuUsersDeleteALL_Click();
}

// Configure runs Outfitter once with an empty argument and restarts the engine. The trace set
// through the menu must carry over to the new engine.
TEST_F(ServerWindowTest, ConfigureRunsTheSetupProgramAndLeavesOneLock) {
  frmOrvantaServer* window = Started();
  install.StandIn("Outfitter");
  window->mnuRunTrace_->trigger();
  window->mnuOptionsConfigure_Click();
  EXPECT_EQ(install.Calls("Outfitter"), std::vector<std::string>{""});
  EXPECT_TRUE(gDiaryServer->isRunning());
  EXPECT_EQ(gDiaryServer->Trace(), 1) << "the new engine lost the trace the window shows";
  auto lines = ReadLines(install.program / "SERVER.RUNNING");
  // Only one line is present, so the restart left a single fresh lock record rather than appending
  // to the old one.
  ASSERT_EQ(lines.size(), 1u);  // recreated by the new engine's start
  gDiaryServer->Halt();
  platform::IoError error;
  EXPECT_TRUE(platform::DeleteFile(install.program / "SERVER.RUNNING", error)) << error.description;
}

// Before, the count of active users stayed that of the users before: after a
// reload of fewer users the window showed "2 of 1 users active".
TEST_F(ServerWindowTest, TheUsersCountFollowsAReloadAndAnEdit) {
  // The lblUserInfo count of active users must follow a reload by Configure and an edit in the
  // users window.
  frmOrvantaServer* window = Started();
  // Halted, so only the explicit timerServer_Timer calls scan and the counts change only where the
  // test makes them.
  window->mnuRunHalt_Click();
  // Only the label's first line holds the count.
  auto shown = [&] {
    const std::string text = window->lblUserInfo_->text().toStdString();
    return text.substr(0, text.find_first_of("\r\n"));
  };
  for (const char* name : {"Ann", "Bob"}) WriteFile(install.UserFile(name, "ALIVE.TXT"), "");
  window->timerServer_Timer();
  window->timerServer_Timer();
  ASSERT_EQ(shown(), "2 of 2 users active");

  // A separate collection with user 2 removed is saved to disk, and Configure loads it.
  cUsers fewer;  // what the setup program leaves for Configure to load
  fewer.init(install.dataPath);
  fewer.LoadFromDisk(false);
  fewer.Remove(2);
  fewer.SaveToDisk("");
  install.StandIn("Outfitter");
  window->mnuOptionsConfigure_Click();
  // Configure resets the active count to 0 along with the reload, so the label reads 0 of the one
  // user left.
  EXPECT_EQ(gNumActiveUsers, 0);
  EXPECT_EQ(shown(), "0 of 1 users active");
  window->timerServer_Timer();
  EXPECT_EQ(shown(), "0 of 1 users active");

  WriteFile(install.UserFile("Ann", "ALIVE.TXT"), "");
  window->timerServer_Timer();
  ASSERT_EQ(shown(), "1 of 1 users active");
  // A zero-delay shot runs once the modal users window's own event loop is spinning; it clears the
  // users and accepts.
  QTimer::singleShot(0, [&] {
    auto* users = static_cast<frmUsers*>(QApplication::activeModalWidget());
    users->cmdClear_Click();
    users->cmdOK_Click();
  });
  window->mnuUserEdit_Click();
  EXPECT_EQ(shown(), "0 of 0 users active");
}

// The program folder's path holds blanks, as under "/opt/Quill Moor".
class ServerWindowInAFolderWithBlanksTest : private testing_support::TempFoldersWithBlanks,
                                            public ServerWindowTest {};

// Configure must run the setup program from a path with blanks and show no box; the start's share
// warning is cleared first.
TEST_F(ServerWindowInAFolderWithBlanksTest, ConfigureRunsTheSetupProgram) {
  // Guards the premise: without a blank in the path the test would prove nothing.
  ASSERT_NE(install.program.path().find(' '), std::string::npos);
  frmOrvantaServer* window = Started();
  install.StandIn("Outfitter");
  install.dialogs.messages.clear();  // the share warning of the start
  window->mnuOptionsConfigure_Click();
  for (const auto& box : install.dialogs.messages) ADD_FAILURE() << box.text;
  EXPECT_EQ(install.Calls("Outfitter"), std::vector<std::string>{""});
}

// Help Contents opens the help page of the program folder; where it is
// missing, the box names it.
TEST_F(ServerWindowTest, HelpContentsNamesAMissingHelpPage) {
  // Without the help folder the box says "Path not found"; with the folder but no page it says
  // "File not found". Both name the full page path.
  frmOrvantaServer* window = Started();
  const std::string page = install.program / "help/help-server.html";
  install.dialogs.messages.clear();
  window->mnuHelpContents_Click();
  std::filesystem::create_directory(install.program / "help");
  window->mnuHelpContents_Click();
  ASSERT_EQ(install.dialogs.messages.size(), 2u);
  EXPECT_EQ(install.dialogs.messages[0].text, "Path not found\r\n" + page);
  EXPECT_EQ(install.dialogs.messages[1].text, "File not found\r\n" + page);
}

// Read from inside the modal users window, the timer must be stopped; after the window closes the
// scan runs again.
TEST_F(ServerWindowTest, TheUsersWindowPausesTheScan) {
  frmOrvantaServer* window = Started();
  bool scanningWhileOpen = true;
  QTimer::singleShot(0, [&] {
    scanningWhileOpen = window->timerServer_->isActive();
    if (auto* users = qobject_cast<QDialog*>(QApplication::activeModalWidget())) users->reject();
  });
  window->mnuUserEdit_Click();
  EXPECT_FALSE(scanningWhileOpen);
  EXPECT_TRUE(window->timerServer_->isActive());
}

TEST_F(ServerWindowTest, EditInTheUsersWindowOpensTheUserEditingWindow) {
  // Clears any user editing window left by an earlier test, so the one that opens is made by Edit.
  setUserEditWindow(nullptr);  // as a program starts
  frmOrvantaServer* window = Started();
  std::string shown;
  QTimer::singleShot(0, [&] {
    auto* users = static_cast<frmUsers*>(QApplication::activeModalWidget());
    users->lstUsers->setCurrentRow(0);
    // Queued with users as its context, this shot runs inside the edit window's loop, started by
    // cmdEdit_Click. It records only a dialog named frmEditUser.
    QTimer::singleShot(0, users, [&] {
      auto* edit = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!edit || edit->objectName() != "frmEditUser") return;
      shown = "frmEditUser";
      edit->reject();
    });
    users->cmdEdit_Click();
    users->reject();
  });
  window->mnuUserEdit_Click();
  EXPECT_EQ(shown, "frmEditUser");
}

// The log list follows new lines while its bar sits at the bottom, keeps a position the user
// scrolled up to, and follows again once scrolled back down.
TEST_F(ServerWindowTest, TheLogListFollowsItsNewestLineUntilScrolledUp) {
  frmOrvantaServer* window = Started();
  // Halted so that no scan adds lines of its own between the test's lines.
  window->mnuRunHalt_Click();
  QScrollBar* bar = window->lstLog_->verticalScrollBar();
  auto addLines = [&](int count) {
    for (int i = 0; i < count; ++i) window->lstLog().AddItem("line " + std::to_string(i));
    // The events are processed so the scroll bar's range and position reflect the new rows before
    // they are read.
    QApplication::processEvents();
  };
  addLines(300);
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(bar->maximum() / 2);  // the user scrolls up to read
  const int reading = bar->value();
  addLines(50);
  EXPECT_EQ(bar->value(), reading);
  EXPECT_LT(bar->value(), bar->maximum());

  bar->setValue(bar->maximum());  // and back down
  addLines(50);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The newest row must lie inside the viewport, not just the bar at its maximum.
  EXPECT_TRUE(window->lstLog_->visualItemRect(window->lstLog_->item(window->lstLog_->count() - 1))
                  .intersects(window->lstLog_->viewport()->rect()));
}

// History opens a frmMsgBox child of the window, found by its object name, whose text begins with
// the history heading.
TEST_F(ServerWindowTest, HistoryShowsInTheMessageBoxWindow) {
  frmOrvantaServer* window = Started();
  window->mnuHelpHistory_Click();
  auto* box = window->findChild<frmMsgBox*>("frmMsgBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->box->toPlainText().startsWith("History of Changes for Orvanta Server"));
}

// ---- searches under way -----------------------------------------------------

// A client's search request, confirmed.
void SendSearch(ServerInstallation& install, const std::string& user, const std::string& name,
                const std::string& criteria) {
  // The request is written before its .OK file, so a scan that sees the confirmation finds the
  // full criteria.
  WriteFile(install.UserFile(user, name), criteria);
  WriteFile(install.UserFile(user, name + ".OK"), "");
}

// One of the window's pauses of the server.
struct Pause {
  const char* name;
  // Receives the installation too, since the Configure pause must stand in Outfitter first.
  void (*pause)(frmOrvantaServer& window, ServerInstallation& install);
};

// Lets gtest print a Pause by its name in failure messages.
void PrintTo(const Pause& pause, std::ostream* out) { *out << pause.name; }

class ServerWindowPauseTest : public ServerWindowTest,
                              public ::testing::WithParamInterface<Pause> {};

// Before, every pause ended the searches under way, and their requests were
// never answered: the scan took them for requests still to be confirmed.
TEST_P(ServerWindowPauseTest, LeavesTheSearchesRunningAndTheirResultsArrive) {
  const std::string release = install.program / "release";
  install.WaitingSearchWorker(release);
  frmOrvantaServer* window = Started();
  SendSearch(install, "Ann", "FIND.1", "[search]\r\ndetail=lunch\r\n");
  // One tick hands the confirmed request to Gatherer, which is checked as called once.
  window->timerServer_Timer();
  ASSERT_EQ(install.Calls("Gatherer").size(), 1u);
  const platform::ProcessId worker = install.SearchWorkerIds().at(0);

  GetParam().pause(*window, install);
  EXPECT_TRUE(testing_support::ProcessRuns(worker)) << "the pause ended the search";
  EXPECT_EQ(gDiaryServer->SearchesRunning(), 1u) << "the search is no longer known";
  // Its request stays the worker's: only a start gives back what an end left.
  EXPECT_TRUE(Exists(install.UserFile("Ann", "FIND.1_IN_PROGRESS")));
  EXPECT_FALSE(Exists(install.UserFile("Ann", "FIND.1.OK"))) << "the pause handed it on again";
  // Releasing the worker after the pause shows the paused server still takes its results.
  WriteFile(release, "");
  const std::string confirmation = install.UserFile("Ann", "RESULTS.TXT.OK");
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ReadFile(confirmation) == "Whew\r\n"; }))
      << "no results arrived";
  EXPECT_TRUE(testing_support::WaitUntil([&] { return gDiaryServer->SearchesRunning() == 0; }))
      << "the search that ended was not reaped";
}

// The three pauses run the same test, and each instance is named after its Pause.
INSTANTIATE_TEST_SUITE_P(
    Pauses, ServerWindowPauseTest,
    ::testing::Values(
        Pause{"RunHalt",
              [](frmOrvantaServer& window, ServerInstallation&) { window.mnuRunHalt_Click(); }},
        Pause{"StopPassword",
              [](frmOrvantaServer& window, ServerInstallation&) {
                // Set the password, start locked, then halt with the right password.
                window.mnuSecurityPasswordToStop_Click();
                window.mnuRunStart_Click();
                window.txtPassword_->setText("806");
                window.cmdHalt_Click();
              }},
        Pause{"Configure",
              [](frmOrvantaServer& window, ServerInstallation& install) {
                install.StandIn("Outfitter");
                window.mnuOptionsConfigure_Click();
              }}),
    [](const ::testing::TestParamInfo<Pause>& pause) { return std::string(pause.param.name); });

// The program's end ends the searches it started, those started before a
// Configure among them; their requests wait, in progress, for the next start.
TEST_F(ServerWindowTest, TheProgramsEndEndsItsSearches) {
  // The worker waits for a file that is never written, so it runs until something ends it.
  install.WaitingSearchWorker(install.program / "never");
  frmOrvantaServer* window = Started();
  SendSearch(install, "Ann", "FIND.1", "[search]\r\ndetail=lunch\r\n");
  window->timerServer_Timer();
  ASSERT_EQ(install.Calls("Gatherer").size(), 1u);
  install.StandIn("Outfitter");
  // Configure comes between the two searches, so one was started before the restart and one after
  // it.
  window->mnuOptionsConfigure_Click();
  SendSearch(install, "Bob", "FIND.1", "[search]\r\ndetail=lunch\r\n");
  window->timerServer_Timer();
  ASSERT_EQ(install.Calls("Gatherer", 2).size(), 2u);

  // HaltServer must end both workers, and each must reach ProcessState 0.
  window->HaltServer();
  for (platform::ProcessId worker : install.SearchWorkerIds())
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return testing_support::ProcessState(worker) == 0; }))
        << "search worker " << worker << " outlived the program, in state "
        << testing_support::ProcessState(worker);
  // Ann's request keeps its in-progress marker for the next start to pick up.
  EXPECT_TRUE(Exists(install.UserFile("Ann", "FIND.1_IN_PROGRESS")));
}

// The real search worker, whose results cannot be written (a folder has
// their name), tries again through a halt and a start, and answers once they
// can be written.
TEST_F(ServerWindowTest, ASearchThatCannotBeAnsweredYetGoesOnThroughAHaltAndAStart) {
  // Shortens the worker's pause between tries to 1 for this test.
  testing_support::ScopedRetryPause pause(1);  // the worker's tries
  const std::string worker = install.program / "Gatherer";
  std::error_code linked;
  // The real Gatherer is linked into the program folder, or copied when a hard link cannot be
  // made.
  std::filesystem::create_hard_link(std::string(ORVANTA_BIN_DIR) + "/Gatherer", worker, linked);
  if (linked) std::filesystem::copy_file(std::string(ORVANTA_BIN_DIR) + "/Gatherer", worker);
  // The record's fields are joined by a single separator byte, with empty fields kept as adjacent
  // separators.
  const std::string sep(1, '\x1f');
  const std::string record = "A1" + sep + "20031014" + sep + "General Work" + sep + "1200" + sep +
                             "60" + sep + "Ann's meeting      Bob" + sep + sep + sep + sep + sep +
                             sep + "1" + sep + sep + sep + "Lunch with the auditors" + sep;
  WriteFile(install.dataPath + "D200310.Ann", record + "\r\n");
  const std::string results = install.UserFile("Ann", "RESULTS.TXT");
  // A folder with a child at the results path makes the worker's write fail until it is removed.
  std::filesystem::create_directories(results + "/kept");
  frmOrvantaServer* window = Started();
  SendSearch(install, "Ann", "REQUEST.TXT",
             "[search]\r\ndetail=lunch\r\nreference=\r\nusers=Ann\r\ndateStart=20031001\r\n"
             "dateEnd=20031031\r\n");
  window->timerServer_Timer();
  const std::string workerLog = install.program / "Gatherer.log";
  // Waits until the worker has logged a failed write, so the halt and start happen while it
  // retries.
  ASSERT_TRUE(testing_support::WaitUntil([&] {
    return ReadFile(workerLog).find("could not write the results file") != std::string::npos;
  })) << "the search did not fail to write its results:\n"
      << ReadFile(workerLog);

  window->mnuRunHalt_Click();
  window->mnuRunStart_Click();
  // Removing the folder lets the next try write RESULTS.TXT and its confirmation.
  std::filesystem::remove_all(results);
  EXPECT_TRUE(testing_support::WaitUntil([&] {
    return ReadFile(install.UserFile("Ann", "RESULTS.TXT.OK")) == "Whew\r\n";
  })) << "no results arrived:\n"
      << ReadFile(workerLog);
  EXPECT_NE(ReadFile(results).find("Lunch with the auditors"), std::string::npos)
      << ReadFile(results);
  // Once answered, the request's in-progress marker is gone.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return !Exists(install.UserFile("Ann", "REQUEST.TXT_IN_PROGRESS")); }));
}

// Built without Form_Load, the window already carries every named control, the timer and the menu
// entries, and cmdSpeed_'s tooltip.
TEST(frmOrvantaServer, ControlsAndMenusCarryTheirNames) {
  frmOrvantaServer window;
  for (const char* name :
       {"lstLog",        "lstUsers",    "lblCurrent",        "lblInfo",
        "lblNumScans",   "lblUserInfo", "txtNice",           "chkShowScans",
        "timerServer",   "cmdSpeed",    "cmdConfigure",      "cmdLaunchMonitor",
        "cmdDummy",      "Command1",    "Command2",          "Check1",
        "Check2",        "frameHalt",   "txtPassword",       "cmdHalt",
        "mnuFileBackup", "mnuFileExit", "mnuRunStart",       "mnuRunHalt",
        "mnuRunTrace",   "mnuUserEdit", "mnuLogFilesDelete", "mnuOptionsConfigure",
        "mnuHelpAbout",  "mnuSpeedRun4"})
    EXPECT_NE(window.findChild<QObject*>(name), nullptr) << name;
  EXPECT_EQ(window.cmdSpeed_->toolTip(), "Quickly choose 'niceness' from drop down menu");
}

}  // namespace
