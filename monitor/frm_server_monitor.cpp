/*
 * Server statistics window. It sets out fixed grids of labels, a hidden halt frame, the user and
 * log lists, and six menus. Form_Load raises the Monitor log level, shows the window and lets
 * pending events run, fills the user list through lstUsersSink_, logs the start, and stamps the
 * title with version and time. When "password to stop" is ticked, Start locks the window: every
 * menu is disabled and the halt frame shown until cmdHalt gets the matching password. Commands
 * that open a dialog or another program first drop always-on-top through notTopMost.
 */
#include "frm_server_monitor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/launcher.h"
#include "foundation/stop_password.h"
#include "foundation/text_utils.h"
#include "log/modlog.h"
#include "mod_monitor.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/vbruntime.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "users/cusers.h"
#include "users/frm_users.h"
#include "window_parts.h"

namespace {

// The level the window raises the Monitor's log to, for the rest of the run.
constexpr std::int16_t kStatisticsLogLevel = 7;

// A frame of static labels: column heads across the top, a label before each row.
void fillStaticGrid(QGroupBox* frame, const QStringList& heads, const QStringList& rows) {
  // The grid is installed on the frame, so later code can fetch it back with frame->layout().
  // Heads fill row 0 from column 1 and row labels fill column 0 from row 1, leaving cell (0,0)
  // empty. Frame1, for example, gets heads in columns 1–6 and labels in rows 1–4.
  auto* grid = new QGridLayout(frame);
  for (int column = 0; column < heads.size(); ++column)
    grid->addWidget(new QLabel(heads[column]), 0, column + 1);
  for (int row = 0; row < rows.size(); ++row) grid->addWidget(new QLabel(rows[row]), row + 1, 0);
}

}  // namespace

// lstUsersSink_ is declared after lstUsers, so it wraps a list that already exists; user rows
// written through it land in lstUsers.
frmServerMonitor::frmServerMonitor(QWidget* parent)
    : QMainWindow(parent),
      lstUsers(named(new QListWidget, "lstUsers")),
      lstLog(named(new QListWidget, "lstLog")),
      lblInfo(named(new QLabel("Welcome to Quillmoor Softwares Orvanta Server"), "lblInfo")),
      lblCurrent(named(new QLabel, "lblCurrent")),
      lblNumScans(named(new QLabel, "lblNumScans")),
      Frame1(named(new QGroupBox("Statistics"), "Frame1")),
      Frame2(named(new QGroupBox("other stats ( non Timing )"), "Frame2")),
      chkShowScans(named(new QCheckBox("Show Timing"), "chkShowScans")),
      Label1(named(new QLabel("Niceness"), "Label1")),
      txtNice(named(new QLineEdit("500"), "txtNice")),
      frameHalt(named(new QGroupBox("Enter password to stop Server"), "frameHalt")),
      txtPassword(named(new QLineEdit, "txtPassword")),
      cmdHalt(named(new QPushButton("Halt"), "cmdHalt")),
      lstUsersSink_(lstUsers) {
  setObjectName("frmServerMonitor");
  setWindowTitle("Orvanta Server");
  buildControls();
  buildMenus();
  resize(twips(10800), twips(9600));
}

void frmServerMonitor::buildControls() {
  QFont tahoma("Tahoma");
  lblInfo->setFont(tahoma);
  txtNice->setToolTip("Enter a number from 0 (flat out) to 32000 (slooowww)");
  txtPassword->setEchoMode(QLineEdit::Password);
  cmdHalt->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  cmdHalt->setToolTip("Click here to halt server after entering password");

  fillStaticGrid(
      Frame1, {"Current", "Min ", "Avg", "Max", "Today", "Ever"},
      {"Server Scans / sec =", "Response Time =", "Num Client Requests =", "Users Logged on ="});
  // The cast holds because fillStaticGrid just set a QGridLayout on Frame1. Rows 5–7 sit under the
  // four label rows, and a span of 7 covers the label column plus the six heads.
  auto* statistics = static_cast<QGridLayout*>(Frame1->layout());
  statistics->addWidget(new QLabel("12:34:56"), 5, 1);
  statistics->addWidget(lblCurrent, 6, 0, 1, 7);
  statistics->addWidget(lblNumScans, 7, 0, 1, 7);
  fillStaticGrid(Frame2, {"Today", "This Week", "Total"},
                 {"Errors =", "Avg. Datafile Size per user =", "Number of Datafiles =",
                  "Total Size of DataFiles =", "Number of Server Restarts ="});

  auto* halt = new QHBoxLayout(frameHalt);
  halt->addWidget(txtPassword);
  halt->addWidget(cmdHalt);
  // Stays hidden until setLocked(true).
  frameHalt->hide();

  auto* nice = new QHBoxLayout;
  nice->addWidget(Label1);
  nice->addWidget(txtNice);
  nice->addWidget(chkShowScans);
  nice->addStretch();

  auto* controls = new QVBoxLayout;
  controls->addWidget(Frame1);
  controls->addWidget(Frame2);
  controls->addLayout(nice);
  controls->addWidget(frameHalt);
  controls->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(lstUsers, 1);
  top->addLayout(controls);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(lblInfo);
  layout->addLayout(top, 1);
  layout->addWidget(lstLog, 1);
  setCentralWidget(central);

  connect(cmdHalt, &QPushButton::clicked, this, [this] { cmdHalt_Click(); });
  connect(txtNice, &QLineEdit::textChanged, this, [this] { txtNice_Change(); });
  connect(lstUsers, &QListWidget::itemDoubleClicked, this, [this] { lstUsers_DblClick(); });
}

void frmServerMonitor::buildMenus() {
  auto handler = [this](void (frmServerMonitor::*call)()) {
    return [this, call] { (this->*call)(); };
  };
  using F = frmServerMonitor;
  QMenuBar* bar = menuBar();
  mnuFile = barMenu(bar, "mnuFile", "&File");
  mnuFileBackup = menuEntry(mnuFile, "mnuFileBackup", "&Backup Data", QKeySequence("Ctrl+B"),
                            handler(&F::mnuFileBackup_Click));
  mnuFile->addSeparator();
  mnuFileExit = menuEntry(mnuFile, "mnuFileExit", "E&xit", QKeySequence("Ctrl+C"),
                          handler(&F::mnuFileExit_Click));

  mnuRun = barMenu(bar, "mnuRun", "&Run");
  mnuRunStart = menuEntry(mnuRun, "mnuRunStart", "&Start the Server", QKeySequence("F2"),
                          handler(&F::mnuRunStart_Click));
  mnuRunHalt = menuEntry(mnuRun, "mnuRunHalt", "&Halt the Server", QKeySequence("F3"),
                         handler(&F::mnuRunHalt_Click));
  mnuRun->addSeparator();
  mnuRunTrace = menuEntry(mnuRun, "mnuRunTrace", "Enable Trace Logging", QKeySequence("Ctrl+T"),
                          handler(&F::mnuRunTrace_Click));

  mnuUsers = barMenu(bar, "mnuUsers", "&Users");
  mnuUserEdit = menuEntry(mnuUsers, "mnuUserEdit", "&Edit User List", QKeySequence("Ctrl+U"),
                          handler(&F::mnuUserEdit_Click));
  mnuUsers->addSeparator();
  mnuUsersImport = menuEntry(mnuUsers, "mnuUsersImport", "&Import User List",
                             QKeySequence("Ctrl+I"), handler(&F::mnuUsersImport_Click));
  mnuUsersExport = menuEntry(mnuUsers, "mnuUsersExport", "E&xport User List",
                             QKeySequence("Ctrl+E"), handler(&F::mnuUsersExport_Click));

  mnuSecurity = barMenu(bar, "mnuSecurity", "&Security");
  mnuSecurityPasswordToStop =
      menuEntry(mnuSecurity, "mnuSecurityPasswordToStop", "Must have password to stop server", {},
                handler(&F::mnuSecurityPasswordToStop_Click));
  mnuSecuritySetPassword = menuEntry(mnuSecurity, "mnuSecuritySetPassword", "Set Admin Password",
                                     {}, handler(&F::mnuSecuritySetPassword_Click));

  mnuOptions = barMenu(bar, "mnuOptions", "&Options");
  mnuOptionsAlwaysOnTop =
      menuEntry(mnuOptions, "mnuOptionsAlwaysOnTop", "&Always on Top", QKeySequence("Ctrl+O"),
                handler(&F::mnuOptionsAlwaysOnTop_Click));
  mnuOptionsClearList = menuEntry(mnuOptions, "mnuOptionsClearList", "Clear Listbox Logfile",
                                  QKeySequence("Ctrl+L"), handler(&F::mnuOptionsClearList_Click));
  mnuOptionsShowStats = menuEntry(mnuOptions, "mnuOptionsShowStats", "Show Stats (Datapaths)", {},
                                  handler(&F::mnuOptionsShowStats_Click));
  mnuOptionsConfigure = menuEntry(mnuOptions, "mnuOptionsConfigure", "Configure...", {},
                                  handler(&F::mnuOptionsConfigure_Click));

  mnuHelp = barMenu(bar, "mnuHelp", "&Help");
  mnuHelpContents = menuEntry(mnuHelp, "mnuHelpContents", "&Contents", QKeySequence("F1"),
                              handler(&F::mnuHelpContents_Click));
  mnuHelpAbout = menuEntry(mnuHelp, "mnuHelpAbout", "&About", QKeySequence("Shift+F1"),
                           handler(&F::mnuHelpAbout_Click));

  // These three entries start unchecked; toggleCheck flips them later.
  for (QAction* checkable : {mnuRunTrace, mnuSecurityPasswordToStop, mnuOptionsAlwaysOnTop})
    setCheck(checkable, false);
  // Not available when the window opens; leaving the lock frees the Users
  // menu, and nothing frees its entries.
  mnuUsers->setEnabled(false);
  for (QAction* later : {mnuUserEdit, mnuUsersImport, mnuUsersExport}) later->setEnabled(false);
}

// The level is raised before the first log line, for the rest of the run. DoEvents lets the
// just-shown window process its pending events before initMonitor fills the list.
void frmServerMonitor::Form_Load() {
  gLogLevel = kStatisticsLogLevel;
  logMessage("Server Monitor started - version : " + getVersionText(), 0);
  show();
  platform::DoEvents();
  initMonitor(lstUsersSink_);
  logToNamedFile(inProgramFolder("monitor.log"), "Monitor program started watching server", 1, 3,
                 "");
  // The time is formatted as day without a leading zero, abbreviated month and two-digit year,
  // then hours, minutes and seconds.
  setWindowTitle(toQString("MONITOR - Orvanta Server " + getVersionText() + " " +
                           vb::Format(vb::DateTime::Now(), "d/MMM/yy hh:mm:ss")));
}

// Locking shows the halt frame and disables all six menus; unlocking reverses both. The password
// field is cleared in either case.
void frmServerMonitor::setLocked(bool locked) {
  frameHalt->setVisible(locked);
  for (QMenu* menu : {mnuFile, mnuRun, mnuUsers, mnuOptions, mnuHelp, mnuSecurity})
    menu->setEnabled(!locked);
  txtPassword->clear();
}

// A wrong password leaves the window locked and only changes lblInfo. The right one unlocks and
// re-enables lstUsers; the Users menu comes back, but its entries stay disabled.
void frmServerMonitor::cmdHalt_Click() {
  if (fromQString(txtPassword->text()) != kStopPassword) {
    lblInfo->setText("Incorrect password to pause server");
    return;
  }
  setLocked(false);
  lstUsers->setEnabled(true);
}

void frmServerMonitor::txtNice_Change() {
  // Blank or whitespace-only text becomes "0". setText fires textChanged again, but "0" is not
  // blank, so the second call stops there.
  if (Trim(fromQString(txtNice->text())).empty()) txtNice->setText("0");
}

// Anything but Yes keeps the Monitor running. On Yes the tray icon and top-most state are removed
// before exit.
void frmServerMonitor::mnuFileExit_Click() {
  if (platform::MsgBox("Are you sure you want to shutdown the Server Monitor ?",
                       platform::Buttons::YesNo, "Confirm Exit") != platform::Answer::Yes)
    return;
  RemoveTrayIcon();
  SetAlwaysOnTop(*this, false);
  QCoreApplication::exit(0);
}

void frmServerMonitor::mnuRunStart_Click() {
  // Locks only when the password option is ticked; the start line is logged either way.
  if (mnuSecurityPasswordToStop->isChecked()) setLocked(true);
  logToNamedFile(inProgramFolder("svr_req.log"), "---- STARTING SERVER ---- ", 1, 3, "");
}

void frmServerMonitor::mnuRunTrace_Click() { toggleCheck(mnuRunTrace); }

// The modal users dialog runs with always-on-top off. After it closes, the list is refilled from
// gUsers.
void frmServerMonitor::mnuUserEdit_Click() {
  notTopMost();
  frmUsers window(this);
  window.exec();
  gUsers.ListUsers(lstUsersSink_);
}

void frmServerMonitor::mnuSecurityPasswordToStop_Click() {
  platform::MsgBox(std::string("Beta version - the password is ") + kStopPassword,
                   platform::Buttons::OK);
  toggleCheck(mnuSecurityPasswordToStop);
}

void frmServerMonitor::mnuSecuritySetPassword_Click() {
  platform::MsgBox("You cant change the password in the Beta version");
}

// toggleCheck's result, the entry's new checked state, decides whether the window stays on top.
void frmServerMonitor::mnuOptionsAlwaysOnTop_Click() {
  SetAlwaysOnTop(*this, toggleCheck(mnuOptionsAlwaysOnTop));
}

void frmServerMonitor::mnuOptionsClearList_Click() { lstLog->clear(); }

void frmServerMonitor::mnuOptionsShowStats_Click() { notTopMost(); }

// Blocks until the setup program ends, then reloads the user list so any changes show.
void frmServerMonitor::mnuOptionsConfigure_Click() {
  notTopMost();
  LaunchAndWait(commandLineOf(inProgramFolder("Outfitter.exe")));
  initMonitor(lstUsersSink_);
}

void frmServerMonitor::mnuHelpAbout_Click() {
  LaunchProgram(inProgramFolder("Verscope.exe"), false, "");
}

// Unchecks the menu entry and drops the flag together so the two never disagree.
void frmServerMonitor::notTopMost() {
  setCheck(mnuOptionsAlwaysOnTop, false);
  SetAlwaysOnTop(*this, false);
}

// Does nothing when the flag already matches. Changing a window flag hides a shown widget, so it
// is shown again, without taking activation.
void frmServerMonitor::SetTopMost(bool onTop) {
  if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
}
