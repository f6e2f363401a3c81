/*
 * Builds the server's main window in code: labels, lists, buttons, check boxes, the halt frame and
 * the menus, each given an object name. Every button, box, menu entry and the scan timer is routed
 * to a handler method. Handlers reach the global engine gDiaryServer and test it for null before
 * use, except right after InitServer has succeeded. Form_Load shows the window and starts the
 * server; closing only minimizes the window unless ending_ has been set by HaltServer or a failed
 * restart. The marks of the toggling entries follow an "on" property, not Qt's own toggle, and the
 * scan timer is paused while the user list editor runs modally.
 */
#include "frm_orvanta_server.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>

#include "cdiaryserver.h"
#include "default_lists.h"
#include "foundation/launcher.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "qtplatform/frm_msg_box.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "scanned_folders.h"
#include "server_commands.h"
#include "server_startup.h"
#include "server_state.h"
#include "users/cusers.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

namespace {

// Names the button and sets a tooltip only when the text is not empty; the default "" is skipped
// by the first-character test.
QPushButton* button(const char* caption, const char* name, const char* toolTip = "") {
  auto* made = named(new QPushButton(caption), name);
  if (*toolTip) made->setToolTip(toolTip);
  return made;
}

const char kSupportPage[] = "https://quillmoor.example/orvanta/support";

// The message box window as the history's window.
class MsgBoxHistory : public HistoryWindow {
 public:
  explicit MsgBoxHistory(frmMsgBox* window) : window_(window) {}
  void SetBoxText(const std::string& text) override {
    // The history text uses CRLF; each CRLF becomes one line feed so every break shows once in the
    // box.
    window_->box->setPlainText(toQString(text).replace("\r\n", "\n"));
  }
  void ShowNonModal() override { window_->show(); }

 private:
  frmMsgBox* window_;
};

}  // namespace

// The sinks take widget pointers made earlier in this list. C++ initialises members in declaration
// order, so the widgets must stay declared ahead of the sinks in the class.
frmOrvantaServer::frmOrvantaServer()
    : lblInfo_(named(new QLabel("Welcome to Quillmoor Softwares Orvanta Server"), "lblInfo")),
      Label2_(named(new QLabel(" List of Users"), "Label2")),
      lstUsers_(named(new QListWidget, "lstUsers")),
      lstLog_(named(new QListWidget, "lstLog")),
      Frame1_(named(new QGroupBox("Statistics"), "Frame1")),
      lblUserInfo_(named(new QLabel, "lblUserInfo")),
      lblCurrent_(named(new QLabel, "lblCurrent")),
      lblNumScans_(named(new QLabel, "lblNumScans")),
      Label1_(named(new QLabel("Niceness"), "Label1")),
      txtNice_(named(new QLineEdit("2000"), "txtNice")),
      cmdSpeed_(button("...", "cmdSpeed", "Quickly choose 'niceness' from drop down menu")),
      cmdConfigure_(button("Configure", "cmdConfigure",
                           "Launches the Config program to set users and data Paths")),
      cmdLaunchMonitor_(
          button("Monitor", "cmdLaunchMonitor", "Launches the Server Monitor program")),
      cmdDummy_(button("Create Dummy Files", "cmdDummy")),
      Command2_(button("Clear list", "Command2", "Clears the list box")),
      Command1_(button("Status - Running", "Command1")),
      Check1_(named(new QCheckBox("Trace"), "Check1")),
      Check2_(named(new QCheckBox("Timing"), "Check2")),
      chkShowScans_(named(new QCheckBox("Show Timing"), "chkShowScans")),
      frameHalt_(named(new QGroupBox("Enter password to stop Server"), "frameHalt")),
      txtPassword_(named(new QLineEdit, "txtPassword")),
      cmdHalt_(button("Halt", "cmdHalt", "Click here to halt server after entering password")),
      timerServer_(named(new QTimer(this), "timerServer")),
      lstLogSink_(lstLog_),
      lstUsersSink_(lstUsers_),
      lblInfoSink_(lblInfo_),
      lblCurrentSink_(lblCurrent_),
      lblNumScansSink_(lblNumScans_),
      lblUserInfoSink_(lblUserInfo_),
      ticks_(*this) {
  setObjectName("frmOrvantaServer");
  setWindowTitle("Orvanta Server");
  // The scan interval that comes from the niceness value is kept as exactly as Qt can, not
  // loosened as the default coarse timer allows.
  timerServer_->setTimerType(Qt::PreciseTimer);
  buildControls();
  buildMenus();
  resize(twips(10800), twips(9600));
}

void frmOrvantaServer::buildControls() {
  QFont tahoma("Tahoma");
  lblInfo_->setFont(tahoma);
  Label2_->setFont(tahoma);
  txtNice_->setToolTip("Enter a number from 1 (flat out) to 32000 (slooowww)");
  txtPassword_->setEchoMode(QLineEdit::Password);

  auto* statistics = new QVBoxLayout(Frame1_);
  for (QLabel* label : {lblUserInfo_, lblCurrent_, lblNumScans_}) statistics->addWidget(label);

  auto* halt = new QHBoxLayout(frameHalt_);
  halt->addWidget(txtPassword_);
  halt->addWidget(cmdHalt_);
  // Hidden until setLocked(true) shows it.
  frameHalt_->hide();

  auto* speed = new QHBoxLayout;
  speed->addWidget(Label1_);
  speed->addWidget(txtNice_);
  speed->addWidget(cmdSpeed_);

  auto* buttons = new QGridLayout;
  buttons->addWidget(cmdConfigure_, 0, 0);
  buttons->addWidget(cmdLaunchMonitor_, 0, 1);
  buttons->addWidget(cmdDummy_, 1, 0);
  buttons->addWidget(Command2_, 1, 1);
  // The status button spans both columns of the third row.
  buttons->addWidget(Command1_, 2, 0, 1, 2);
  auto* checks = new QHBoxLayout;
  for (QCheckBox* check : {Check1_, Check2_, chkShowScans_}) checks->addWidget(check);

  auto* controls = new QVBoxLayout;
  controls->addWidget(Frame1_);
  controls->addLayout(speed);
  controls->addLayout(buttons);
  controls->addLayout(checks);
  controls->addWidget(frameHalt_);
  controls->addStretch();

  auto* users = new QVBoxLayout;
  users->addWidget(Label2_);
  users->addWidget(lstUsers_);
  auto* top = new QHBoxLayout;
  // The user list takes the spare width; below, the top part and the log share the height equally.
  top->addLayout(users, 1);
  top->addLayout(controls);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(lblInfo_);
  layout->addLayout(top, 1);
  layout->addWidget(lstLog_, 1);
  setCentralWidget(central);

  // The log list keeps its newest line in view while its scroll bar is at the
  // bottom; scrolled up, it stays where the user put it.
  QScrollBar* logBar = lstLog_->verticalScrollBar();
  connect(logBar, &QScrollBar::valueChanged, this,
          [this, logBar](int value) { followLog_ = value == logBar->maximum(); });
  connect(logBar, &QScrollBar::rangeChanged, this, [this, logBar](int, int maximum) {
    // Adding a line raises the maximum while the value is still the old maximum, so followLog_
    // stays true and the bar moves to the new end.
    if (followLog_) logBar->setValue(maximum);
  });
  // Lets the view skip measuring each line, which keeps a long log quick to scroll.
  lstLog_->setUniformItemSizes(true);

  connect(timerServer_, &QTimer::timeout, this, [this] { timerServer_Timer(); });
  connect(txtNice_, &QLineEdit::textChanged, this, [this] { txtNice_Change(); });
  connect(cmdHalt_, &QPushButton::clicked, this, [this] { cmdHalt_Click(); });
  connect(cmdSpeed_, &QPushButton::clicked, this, [this] { cmdSpeed_Click(); });
  connect(cmdConfigure_, &QPushButton::clicked, this, [this] { cmdConfigure_Click(); });
  connect(cmdLaunchMonitor_, &QPushButton::clicked, this, [this] { cmdLaunchMonitor_Click(); });
  connect(cmdDummy_, &QPushButton::clicked, this, [this] { cmdDummy_Click(); });
  connect(Command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // clicked fires only on a user's click, not on setChecked, so marks set in code raise no
  // handler.
  connect(Check1_, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  connect(lstUsers_, &QListWidget::itemDoubleClicked, this, [this] { lstUsers_DblClick(); });
}

void frmOrvantaServer::buildMenus() {
  // Makes one action with a name, a shortcut only when keys is not empty, and a connection to the
  // handler member.
  auto entry = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& keys,
                      void (frmOrvantaServer::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!keys.isEmpty()) action->setShortcut(keys);
    // The member pointer is captured by value, so each action calls its own handler.
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  auto menu = [this](const char* name, const char* caption) {
    QMenu* made = menuBar()->addMenu(caption);
    made->setObjectName(name);
    return made;
  };
  using F = frmOrvantaServer;
  mnuFile_ = menu("mnuFile", "&File");
  mnuFileBackup_ = entry(mnuFile_, "mnuFileBackup", "&Backup Data", QKeySequence("Ctrl+B"),
                         &F::mnuFileBackup_Click);
  mnuFile_->addSeparator();
  mnuFileExit_ =
      entry(mnuFile_, "mnuFileExit", "E&xit", QKeySequence("Ctrl+C"), &F::mnuFileExit_Click);

  mnuRun_ = menu("mnuRun", "&Run");
  mnuRunStart_ =
      entry(mnuRun_, "mnuRunStart", "&Start the Server", QKeySequence("F2"), &F::mnuRunStart_Click);
  mnuRunHalt_ =
      entry(mnuRun_, "mnuRunHalt", "&Halt the Server", QKeySequence("F3"), &F::mnuRunHalt_Click);
  mnuRun_->addSeparator();
  mnuRunTrace_ = entry(mnuRun_, "mnuRunTrace", "Enable Trace Logging", QKeySequence("Ctrl+T"),
                       &F::mnuRunTrace_Click);
  mnuRun_->addSeparator();
  mnuRunMonitor_ =
      entry(mnuRun_, "mnuRunMonitor", "Launch Server Monitor", {}, &F::mnuRunMonitor_Click);

  mnuUsers_ = menu("mnuUsers", "&Users");
  mnuUserEdit_ = entry(mnuUsers_, "mnuUserEdit", "&Edit User List", QKeySequence("Ctrl+U"),
                       &F::mnuUserEdit_Click);
  mnuUsers_->addSeparator();
  mnuUsersImport_ = entry(mnuUsers_, "mnuUsersImport", "&Import User List", QKeySequence("Ctrl+I"),
                          &F::mnuUsersImport_Click);
  mnuUsersExport_ = entry(mnuUsers_, "mnuUsersExport", "E&xport User List", QKeySequence("Ctrl+E"),
                          &F::mnuUsersExport_Click);
  mnuUsers_->addSeparator();
  mnuUsersDeleteALL_ =
      entry(mnuUsers_, "mnuUsersDeleteALL", "DEBUG - Delete All Request Files in Users Path", {},
            &F::mnuUsersDeleteALL_Click);
  mnuUsersCopyDefaultFiles_ =
      entry(mnuUsers_, "mnuUsersCopyDefaultFiles", "DEBUG - Copy Default files to users netpath",
            {}, &F::mnuUsersCopyDefaultFiles_Click);

  mnuSecurity_ = menu("mnuSecurity", "&Security");
  mnuSecurityPasswordToStop_ =
      entry(mnuSecurity_, "mnuSecurityPasswordToStop", "Must have password to stop server", {},
            &F::mnuSecurityPasswordToStop_Click);
  mnuSecuritySetPassword_ = entry(mnuSecurity_, "mnuSecuritySetPassword", "Set Admin Password", {},
                                  &F::mnuSecuritySetPassword_Click);

  mnuOptions_ = menu("mnuOptions", "&Options");
  mnuOptionsAlwaysOnTop_ = entry(mnuOptions_, "mnuOptionsAlwaysOnTop", "&Always on Top",
                                 QKeySequence("Ctrl+O"), &F::mnuOptionsAlwaysOnTop_Click);
  mnuOptionsDebug_ =
      entry(mnuOptions_, "mnuOptionsDebug", "DEBUG MODE", {}, &F::mnuOptionsDebug_Click);
  mnuOptionsClearList_ = entry(mnuOptions_, "mnuOptionsClearList", "Clear Listbox Logfile",
                               QKeySequence("Ctrl+L"), &F::mnuOptionsClearList_Click);
  mnuLogFilesDelete_ =
      entry(mnuOptions_, "mnuLogFilesDelete", "Delete Log Files", {}, &F::mnuLogFilesDelete_Click);
  mnuOptions_->addSeparator();
  mnuOptionsShowStats_ = entry(mnuOptions_, "mnuOptionsShowStats", "Show Stats (Datapaths)", {},
                               &F::mnuOptionsShowStats_Click);
  mnuOptionsDataPath_ = entry(mnuOptions_, "mnuOptionsDataPath", "Change Master Datapath",
                              QKeySequence("Ctrl+P"), &F::mnuOptionsDataPath_Click);
  mnuOptionsConfigure_ =
      entry(mnuOptions_, "mnuOptionsConfigure", "Configure...", {}, &F::mnuOptionsConfigure_Click);

  mnuHelp_ = menu("mnuHelp", "&Help");
  mnuHelpContents_ = entry(mnuHelp_, "mnuHelpContents", "&Contents", QKeySequence("F1"),
                           &F::mnuHelpContents_Click);
  mnuHelp_->addSeparator();
  mnuHelpEmail_ =
      entry(mnuHelp_, "mnuHelpEmail", "Free Online Technical Support", {}, &F::mnuHelpEmail_Click);
  mnuHelp_->addSeparator();
  mnuHelpHistory_ =
      entry(mnuHelp_, "mnuHelpHistory", "Show History of Changes", {}, &F::mnuHelpHistory_Click);
  mnuHelpAbout_ =
      entry(mnuHelp_, "mnuHelpAbout", "&About", QKeySequence("Shift+F1"), &F::mnuHelpAbout_Click);

  // The Speed menu opens from its button only.
  mnuSpeed_ = new QMenu("Speed", this);
  mnuSpeed_->setObjectName("mnuSpeed");
  const char* const speeds[] = {"Full Speed", "Fast", "Normal", "Slow", "Slowest"};
  // Index i is captured by value, so each entry passes its own speed to mnuSpeedRun_Click, which
  // keeps only one checked.
  for (int i = 0; i < 5; ++i) {
    mnuSpeedRun_[i] = mnuSpeed_->addAction(speeds[i]);
    mnuSpeedRun_[i]->setObjectName(QString("mnuSpeedRun%1").arg(i));
    mnuSpeedRun_[i]->setCheckable(true);
    connect(mnuSpeedRun_[i], &QAction::triggered, this, [this, i] { mnuSpeedRun_Click(i); });
  }
  // Checkable so they can show a mark; the handlers set the mark from their "on" property.
  for (QAction* checkable :
       {mnuRunTrace_, mnuSecurityPasswordToStop_, mnuOptionsAlwaysOnTop_, mnuOptionsDebug_})
    checkable->setCheckable(true);

  // Unavailable when the window opens; only leaving the lock frees the Users menu.
  mnuUsers_->setEnabled(false);
  for (QAction* later :
       {mnuOptionsDataPath_, mnuHelpHistory_, mnuUserEdit_, mnuUsersImport_, mnuUsersExport_})
    later->setEnabled(false);
}

bool frmOrvantaServer::Form_Load() {
  installUserEditWindow();
  // The Speed menu opens only from its button, and the Security menu is kept off the bar while its
  // actions exist.
  mnuSpeed_->menuAction()->setVisible(false);
  mnuSecurity_->menuAction()->setVisible(false);
  show();
  // The result tells the caller whether the server started.
  return StartServer(*this);
}

void frmOrvantaServer::HaltServer() {
  if (gDiaryServer) {
    gDiaryServer->Halt();
    gDiaryServer->EndSearches();
  }
  // The tray icon goes and always-on-top is dropped before the window closes.
  RemoveTrayIcon();
  notTopMost();
  // Must be set before close(), or closeEvent minimizes the window instead of letting it close.
  ending_ = true;
  close();
}

void frmOrvantaServer::mnuFileBackup_Click() {
  if (gDiaryServer) gDiaryServer->Backup();
}

void frmOrvantaServer::mnuFileExit_Click() {
  if (platform::MsgBox("Are you sure you want to close the server ?", platform::Buttons::YesNo,
                       "Confirm Exit") != platform::Answer::Yes)
    return;
  // Only a Yes answer gets here; the engine is halted before the application quits.
  HaltServer();
  QApplication::quit();
}

void frmOrvantaServer::setLocked(bool locked) {
  frameHalt_->setVisible(locked);
  // While locked the halt frame shows and every menu is disabled, so only the password can unlock.
  for (QMenu* menu : {mnuFile_, mnuRun_, mnuUsers_, mnuOptions_, mnuHelp_, mnuSecurity_})
    menu->setEnabled(!locked);
  // The password box is cleared on both locking and unlocking, so a typed password never stays.
  txtPassword_->clear();
}

void frmOrvantaServer::mnuRunStart_Click() {
  // Read before locking, since the lock changes only the frame and menus.
  const bool passwordToStop = mnuSecurityPasswordToStop_->isChecked();
  if (passwordToStop) setLocked(true);
  requestLog("---- STARTING SERVER ---- ");
  // A server that did not start (another one runs here) has nothing to stop.
  if (gDiaryServer && !gDiaryServer->Run() && passwordToStop) setLocked(false);
}

void frmOrvantaServer::mnuRunHalt_Click() {
  if (gDiaryServer) gDiaryServer->Halt();
}

void frmOrvantaServer::mnuRunTrace_Click() {
  // The entry toggles by its own mark, which the Trace box may have set while
  // the engine's trace stayed as it was. Qt has flipped the mark already when
  // the menu triggers this; "on" keeps the mark as it was before.
  const bool on = !mnuRunTrace_->property("on").toBool();
  // Mark and property both take the new state, so the next trigger flips from there.
  setTraceMark(on);
  if (gDiaryServer) gDiaryServer->Trace(on ? 1 : 0);
  QPalette palette = lstLog_->palette();
  // A grey log background shows that trace is on.
  palette.setColor(QPalette::Base, on ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
  lstLog_->setPalette(palette);
}

void frmOrvantaServer::launch(const std::string& programFile) {
  LaunchProgram(inProgramFolder(programFile), false, "");
}

void frmOrvantaServer::mnuRunMonitor_Click() { launch("Monitor.exe"); }
void frmOrvantaServer::cmdLaunchMonitor_Click() { launch("Monitor.exe"); }
void frmOrvantaServer::cmdConfigure_Click() { launch("Outfitter.exe"); }
void frmOrvantaServer::mnuHelpAbout_Click() { launch("Verscope.exe"); }
void frmOrvantaServer::mnuHelpContents_Click() { launch("help/help-server.html"); }
// The support page is opened directly, not looked up in the program folder.
void frmOrvantaServer::mnuHelpEmail_Click() { LaunchProgram(kSupportPage, false, ""); }

template <typename ShowWindow>
void frmOrvantaServer::withScanPaused(ShowWindow show) {
  // The timer restarts only if it was running, so a halted server stays halted after the window
  // closes.
  const bool scanning = timerServer_->isActive();
  timerServer_->stop();
  show();
  if (scanning) timerServer_->start();
}

void frmOrvantaServer::mnuUserEdit_Click() {
  notTopMost();
  withScanPaused([this] {
    // A modal window on the stack; it is destroyed when the lambda returns, before the list is
    // refreshed.
    frmUsers window(this);
    window.exec();
  });
  // After editing, the shown list, the unscanned-folder notice and the tick counters all follow
  // the new users.
  gUsers.ListUsers(lstUsers());
  TellUnscannedUserFolders(gUsers);
  ticks_.usersChanged();
}

void frmOrvantaServer::mnuUsersDeleteALL_Click() { ClearUserRequestFiles(); }

void frmOrvantaServer::mnuUsersCopyDefaultFiles_Click() { CopyUsersListToUsers(gUsers); }

void frmOrvantaServer::mnuSecurityPasswordToStop_Click() {
  platform::MsgBox(std::string("Beta version - the password is ") + kStopPassword,
                   platform::Buttons::OK);
  // Qt has already flipped the mark when this runs; it is set from the "on" property instead, and
  // the property then follows the mark.
  mnuSecurityPasswordToStop_->setChecked(!mnuSecurityPasswordToStop_->property("on").toBool());
  mnuSecurityPasswordToStop_->setProperty("on", mnuSecurityPasswordToStop_->isChecked());
}

void frmOrvantaServer::mnuSecuritySetPassword_Click() {
  platform::MsgBox("You cant change the password in the Beta version");
}

void frmOrvantaServer::mnuOptionsAlwaysOnTop_Click() {
  const bool on = !mnuOptionsAlwaysOnTop_->property("on").toBool();
  mnuOptionsAlwaysOnTop_->setProperty("on", on);
  mnuOptionsAlwaysOnTop_->setChecked(on);
  SetAlwaysOnTop(*this, on);
}

void frmOrvantaServer::notTopMost() {
  // Mark and property are cleared together, so the next Always on Top click turns it on again.
  mnuOptionsAlwaysOnTop_->setProperty("on", false);
  mnuOptionsAlwaysOnTop_->setChecked(false);
  SetAlwaysOnTop(*this, false);
}

void frmOrvantaServer::SetTopMost(bool onTop) {
  // Nothing to do when the flag already matches; this avoids showing the window again for nothing.
  if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing window flags hides the window in Qt, so it is shown again without taking focus.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
}

void frmOrvantaServer::mnuOptionsDebug_Click() {
  const bool on = !mnuOptionsDebug_->property("on").toBool();
  mnuOptionsDebug_->setProperty("on", on);
  mnuOptionsDebug_->setChecked(on);
  if (on) {
    // The largest int16 level, so no line is held back; turning debug off returns the level to 1.
    gLogLevel = std::numeric_limits<std::int16_t>::max();  // every line passes
    requestLog("---- DEBUG MODE TURNED ON ---- ", 0);
    for (const char* line : {"-----------------------------------------------",
                             "DEBUG MODE TURNED ON - extra logging activated",
                             "-----------------------------------------------"})
      lstLog().AddItem(GetTimeStamp() + line);
  } else {
    gLogLevel = 1;
    requestLog("---- DEBUG MODE TURNED OFF ---- ", 0);
    lstLog().AddItem(GetTimeStamp() + "DEBUG MODE OFF");
  }
}

void frmOrvantaServer::mnuOptionsClearList_Click() { lstLog_->clear(); }

void frmOrvantaServer::mnuLogFilesDelete_Click() {
  const LogFiles files = findLogFiles();
  // With no files there is nothing to confirm; otherwise only a Yes answer deletes, and
  // deleteLogFiles reports to the log list.
  if (files.names.empty()) {
    platform::MsgBox("There are no logfiles to delete");
    return;
  }
  if (platform::MsgBox(logFilesDeletionPrompt(files), platform::Buttons::YesNo,
                       "Confirm Deletion of Server LogFiles") != platform::Answer::Yes)
    return;
  deleteLogFiles(files, lstLog());
}

void frmOrvantaServer::mnuOptionsShowStats_Click() {
  notTopMost();
  if (gDiaryServer) gDiaryServer->ShowStats(lstLog());
}

void frmOrvantaServer::mnuOptionsDataPath_Click() {
  if (gDiaryServer) gDiaryServer->ChangeDataPath();
}

void frmOrvantaServer::mnuOptionsConfigure_Click() {
  notTopMost();
  LaunchAndWait(commandLineOf(inProgramFolder("Outfitter.exe")));
  // Asked to end meanwhile: the signal halts it, and nothing starts again.
  if (platform::TerminationRequested()) return;
  // The engine made anew must not leave the old one's lock behind, and keeps
  // the trace that the window shows.
  const bool wasRunning = gDiaryServer && gDiaryServer->isRunning();
  // Trace and running state are read before Halt, since Halt may stop the run.
  const std::int16_t trace = gDiaryServer ? gDiaryServer->Trace() : 0;
  if (gDiaryServer) gDiaryServer->Halt();
  if (!InitServer(*this)) {
    // A failed restart sets ending_, so the close that follows is accepted, and the program exits
    // with code 1.
    ending_ = true;
    QApplication::exit(1);
    return;
  }
  gDiaryServer->Trace(trace);
  ticks_.usersChanged();
  // Only a server that ran before is run again; a halted one stays halted.
  if (wasRunning) gDiaryServer->Run();
}

void frmOrvantaServer::mnuHelpHistory_Click() {
  auto* window = new frmMsgBox(nullptr, this);
  // The adapter lives only for this call; the window it fills is made on the heap and stays shown
  // after it.
  MsgBoxHistory history(window);
  ShowHistory(history);
}

void frmOrvantaServer::mnuSpeedRun_Click(int index) {
  for (QAction* speed : mnuSpeedRun_) speed->setChecked(false);
  // Every entry is unchecked first; an index outside 0 to 4 leaves none checked, but niceness is
  // still set from speedValue.
  if (index >= 0 && index < 5) mnuSpeedRun_[index]->setChecked(true);
  setTxtNice(speedValue(index));
}

void frmOrvantaServer::cmdHalt_Click() {
  // A wrong password leaves the lock and menus as they are and only says so.
  if (fromQString(txtPassword_->text()) != kStopPassword) {
    lblInfo().SetCaption("Incorrect password to pause server");
    return;
  }
  setLocked(false);
  // A right one unlocks the menus, frees the user list and halts the engine.
  lstUsers_->setEnabled(true);
  if (gDiaryServer) gDiaryServer->Halt();
}

void frmOrvantaServer::cmdSpeed_Click() { mnuSpeed_->popup(QCursor::pos()); }

void frmOrvantaServer::cmdDummy_Click() { createDummyFiles(); }

void frmOrvantaServer::Command2_Click() {
  lstLog_->clear();
  // Clearing the log also resets the highest scans-per-second figure.
  ticks_.resetMaxScansPerSec();
}

// Only the mark follows the box; the engine's trace changes when the Run menu entry triggers.
void frmOrvantaServer::Check1_Click() { setTraceMark(Check1_->isChecked()); }

void frmOrvantaServer::setTraceMark(bool on) {
  mnuRunTrace_->setProperty("on", on);
  mnuRunTrace_->setChecked(on);
}

std::string frmOrvantaServer::txtNice() const { return fromQString(txtNice_->text()); }

void frmOrvantaServer::setTxtNice(const std::string& text) {
  const QString value = toQString(text);
  // The same text raises no change, but the timer must still follow it.
  if (txtNice_->text() == value)
    txtNice_Change();
  else
    txtNice_->setText(value);
}

void frmOrvantaServer::setTimerEnabled(bool enabled) {
  // start() uses whatever interval was last set on the timer.
  if (enabled)
    timerServer_->start();
  else
    timerServer_->stop();
}

void frmOrvantaServer::setCaption(const std::string& caption) {
  setWindowTitle(toQString(caption));
}

void frmOrvantaServer::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  // Without ending_ a close only minimizes, so the server keeps running.
  event->ignore();
  showMinimized();
}
