/*
 * Main window of the Monitor. The constructor builds the widgets and menus. Form_Load fills the
 * interval list, switches polling on, checks for the settings file and the share, and lists the
 * user paths. Ticking the poll box starts timerPoll with the interval chosen in cmbSeconds. Each
 * tick stops the timer, passes this window to pollServer as its MonitorWindow (rows go to
 * messages_, state to the label and caption), and restarts the timer only while the box is still
 * ticked. Menu commands hand off to free functions or launchers, and the log viewer and statistics
 * window are kept and reused once opened.
 */
#include "frm_monitor_startup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include "foundation/launcher.h"
#include "foundation/network_check.h"
#include "foundation/server_settings.h"
#include "frm_log_view.h"
#include "frm_server_monitor.h"
#include "monitor_commands.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "window_parts.h"

namespace {

// Interval choices as text; pollInterval turns each into milliseconds, so "0.2" becomes 200 and
// "5" becomes 5000.
const char* const kSeconds[] = {"0.2", "0.5", "1", "2", "5", "10", "20", "60"};
// Index into kSeconds of the entry "5"; it must be moved if the list changes.
constexpr int kFiveSeconds = 4;

// Shown when the settings file is missing; the lines are split with CRLF.
const char kNotInProgramFolder[] =
    "This program is an updated SERVER testing tool for Quillmoor Softwares Orvanta\r\n"
    "You need to copy this exe file to the path where you installed the server and run\r\n"
    "it from there. If it still does not launch correctly you should run the serversetup\r\n"
    "program first.";

}  // namespace

// messages_ is declared after lvMessages in the class, so lvMessages is already built when
// messages_ wraps it. Rows written through messageRows() land in that tree view.
frmMonitorStartup::frmMonitorStartup()
    : chkPollStats(named(new QCheckBox("Poll Server, every"), "chkPollStats")),
      cmbSeconds(named(new QComboBox, "cmbSeconds")),
      Label1(named(new QLabel("sec."), "Label1")),
      timerPoll(named(new QTimer(this), "timerPoll")),
      chkListLog(named(new QCheckBox("Show Polls in List. Max Items ="), "chkListLog")),
      txtLogLimit(named(new QLineEdit("15"), "txtLogLimit")),
      Label2(named(new QLabel("Max Items in Log List"), "Label2")),
      lvMessages(named(new QTreeWidget, "lvMessages")),
      lblMessage(named(new QLabel("Ready to Start Polling Server"), "lblMessage")),
      chkSendEmail(named(new QCheckBox("Send Email if server stops to :"), "chkSendEmail")),
      cmbEmail(named(new QComboBox, "cmbEmail")),
      messages_(lvMessages) {
  setObjectName("frmMonitorStartup");
  setWindowTitle("Server Monitor");
  buildControls();
  buildMenus();
  // Sizes are given in twips and converted by twips() to pixels.
  resize(twips(9000), twips(6600));
}

frmMonitorStartup::~frmMonitorStartup() = default;

// The QPointer goes null by itself once the viewer is destroyed, so this returns null both before
// the first opening and after the viewer is deleted.
frmLogView* frmMonitorStartup::logView() const { return logView_; }

void frmMonitorStartup::buildControls() {
  // Only the first two of the three columns get a fixed width below.
  setReportStyle(lvMessages, {"Date / Time", "Type", "Recent Messages"});
  lvMessages->setColumnWidth(0, twips(1800));
  lvMessages->setColumnWidth(1, twips(1200));
  lblMessage->setMinimumHeight(twips(600));
  lblMessage->setAlignment(Qt::AlignCenter);
  // Light green is the idle state; setStateLabel recolours the label, for example red when the
  // share check fails.
  setBackColour(lblMessage, kLightGreen);
  txtLogLimit->setMaximumWidth(twips(600));
  // The address can be typed as well as picked, but only after chkSendEmail enables the box.
  cmbEmail->setEditable(true);
  cmbEmail->setEnabled(false);

  auto* polling = new QHBoxLayout;
  polling->addWidget(chkPollStats);
  polling->addWidget(cmbSeconds);
  polling->addWidget(Label1);
  polling->addStretch();
  auto* listing = new QHBoxLayout;
  listing->addWidget(chkListLog);
  listing->addWidget(txtLogLimit);
  listing->addWidget(Label2);
  listing->addStretch();
  auto* mail = new QHBoxLayout;
  mail->addWidget(chkSendEmail);
  mail->addWidget(cmbEmail, 1);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(polling);
  layout->addLayout(listing);
  layout->addWidget(lblMessage);
  layout->addLayout(mail);
  layout->addWidget(lvMessages, 1);
  setCentralWidget(central);

  // A check set from code runs the handler, as a click does.
  connect(chkPollStats, &QCheckBox::toggled, this, [this] { chkPollStats_Click(); });
  connect(chkSendEmail, &QCheckBox::toggled, this, [this] { chkSendEmail_Click(); });
  connect(timerPoll, &QTimer::timeout, this, [this] { timerPoll_Timer(); });
}

void frmMonitorStartup::buildMenus() {
  // Wraps a member-function pointer in a no-argument callable bound to this, which is the form
  // menuEntry takes; {} means no shortcut.
  auto handler = [this](void (frmMonitorStartup::*call)()) {
    return [this, call] { (this->*call)(); };
  };
  using F = frmMonitorStartup;
  mnuFile = barMenu(menuBar(), "mnuFile", "&File");
  mnuFileExit = menuEntry(mnuFile, "mnuFileExit", "E&xit", {}, handler(&F::mnuFileExit_Click));

  mnuView = barMenu(menuBar(), "mnuView", "&View");
  mnuViewStats =
      menuEntry(mnuView, "mnuViewStats", "&Detailed Stats", {}, handler(&F::mnuViewStats_Click));
  mnuViewUserPaths =
      menuEntry(mnuView, "mnuViewUserPaths", "User Paths", {}, handler(&F::mnuViewUserPaths_Click));
  mnuViewLogfiles =
      menuEntry(mnuView, "mnuViewLogfiles", "&Logfiles", {}, handler(&F::mnuViewLogfiles_Click));
  // Not available, and nothing makes it so.
  mnuViewStats->setEnabled(false);

  mnuRun = barMenu(menuBar(), "mnuRun", "&Run");
  mnuRunClearExtraFiles =
      menuEntry(mnuRun, "mnuRunClearExtraFiles", "Fix - remove extra files from users Datapaths",
                {}, handler(&F::mnuRunClearExtraFiles_Click));
  // The separator is kept as a named action like the other entries.
  mnuDumm2 = mnuRun->addSeparator();
  mnuDumm2->setObjectName("mnuDumm2");
  mnuRunServer = menuEntry(mnuRun, "mnuRunServer", "&Start the DiaryServer", {},
                           handler(&F::mnuRunServer_Click));
  mnuRunServerSetup = menuEntry(mnuRun, "mnuRunServerSetup", "&Start ServerSetup", {},
                                handler(&F::mnuRunServerSetup_Click));

  mnuOptions = barMenu(menuBar(), "mnuOptions", "&Options");
  mnuOptionsClearListView =
      menuEntry(mnuOptions, "mnuOptionsClearListView", "&Clear List on Server Monitor", {},
                handler(&F::mnuOptionsClearListView_Click));
  mnuOptionDeleteLogs = menuEntry(mnuOptions, "mnuOptionDeleteLogs", "&Delete all Logfiles", {},
                                  handler(&F::mnuOptionDeleteLogs_Click));

  mnuHelp = barMenu(menuBar(), "mnuHelp", "&Help");
  mnuHelpAbout = menuEntry(mnuHelp, "mnuHelpAbout", "&About", {}, handler(&F::mnuHelpAbout_Click));
}

// Order matters. The interval must be set before the box is ticked, because ticking runs
// chkPollStats_Click, which reads cmbSeconds. False tells the caller to end the program.
bool frmMonitorStartup::Form_Load() {
  setCaption(monitorCaption());
  cmbSeconds->clear();
  for (const char* seconds : kSeconds) cmbSeconds->addItem(seconds);
  // Index 4 selects "5", so the timer started below runs every 5000 ms.
  cmbSeconds->setCurrentIndex(kFiveSeconds);
  gServerUp = true;
  // The box starts unticked, so this fires toggled, and chkPollStats_Click starts the timer.
  chkPollStats->setChecked(true);

  gIniPath = serverini::path();
  if (!platform::FileExists(gIniPath)) {
    timerPoll->stop();
    platform::MsgBox(kNotInProgramFolder, platform::Buttons::OK,
                     "This program must be run from the Server program Path",
                     platform::Icon::Information);
    return false;
  }
  readServerPaths();
  // On failure, unticking the box stops the timer and re-enables cmbSeconds. gClientRootDataPath
  // was just filled by readServerPaths.
  if (!CheckServerShare(messages_, gClientRootDataPath)) {
    chkPollStats->setChecked(false);
    setStateLabel("ERROR - " + gClientRootDataPath + " is not shared as 'netserver'", kRed);
  }
  // The user paths are listed after the share rows whatever the check found.
  mnuViewUserPaths_Click();
  return true;
}

// The interval is read only when polling is switched on, and cmbSeconds stays disabled while the
// timer runs. To change the rate the user must untick, choose, and tick again.
void frmMonitorStartup::chkPollStats_Click() {
  if (chkPollStats->isChecked()) {
    timerPoll->setInterval(pollInterval(fromQString(cmbSeconds->currentText())));
    timerPoll->start();
    cmbSeconds->setEnabled(false);
  } else {
    timerPoll->stop();
    cmbSeconds->setEnabled(true);
  }
}

void frmMonitorStartup::timerPoll_Timer() {
  // Stopping first means a long poll, or events processed inside it, cannot fire a second tick
  // into the running one.
  timerPoll->stop();
  pollServer(*this);
  // The user may have switched polling off while the poll ran.
  if (chkPollStats->isChecked()) timerPoll->start();
}

void frmMonitorStartup::chkSendEmail_Click() { cmbEmail->setEnabled(chkSendEmail->isChecked()); }

void frmMonitorStartup::mnuFileExit_Click() { QCoreApplication::exit(0); }

// The first call creates and loads the window. Later calls show the same object again, even after
// it was closed, because serverMonitor_ still owns it.
void frmMonitorStartup::mnuViewStats_Click() {
  if (serverMonitor_) {
    serverMonitor_->show();
    return;
  }
  serverMonitor_ = std::make_unique<frmServerMonitor>();
  serverMonitor_->Form_Load();
}

void frmMonitorStartup::mnuViewUserPaths_Click() { listUserPaths(messages_); }

void frmMonitorStartup::mnuViewLogfiles_Click() {
  // The viewer is parented to this window; if it was deleted, QPointer is null and a new one is
  // made.
  if (!logView_) logView_ = new frmLogView(this);
  // The folder is reset on every call, discarding any path typed into the viewer.
  logView_->setFolder(platform::ProgramFolder());
  logView_->show();
}

void frmMonitorStartup::mnuRunClearExtraFiles_Click() { clearExtraFiles(); }

void frmMonitorStartup::mnuRunServer_Click() {
  // Launched from the program folder with an empty parameter string.
  LaunchProgram(inProgramFolder("OrvantaServer.exe"), false, "");
}

void frmMonitorStartup::mnuRunServerSetup_Click() {
  LaunchProgram(inProgramFolder("Outfitter.exe"), false, "");
}

void frmMonitorStartup::mnuOptionsClearListView_Click() { messages_.Clear(); }

void frmMonitorStartup::mnuOptionDeleteLogs_Click() { deleteAllLogfiles(); }

void frmMonitorStartup::mnuHelpAbout_Click() {
  // Restores the normal caption, undoing a state caption such as "DOWN - Server Monitor" set by a
  // poll.
  setCaption(monitorCaption());
  LaunchProgram(inProgramFolder("Verscope.exe"), false, "");
}

// Returned as typed; converting it to a number is left to the caller.
std::string frmMonitorStartup::rowLimit() const { return fromQString(txtLogLimit->text()); }

void frmMonitorStartup::setStateLabel(const std::string& caption, Colour back) {
  // CRLF becomes a single newline so QLabel breaks the line once, as in "Server has STOPPED - last
  // polled at \n".
  lblMessage->setText(toQString(caption).replace("\r\n", "\n"));
  setBackColour(lblMessage, back);
}

void frmMonitorStartup::setCaption(const std::string& caption) {
  setWindowTitle(toQString(caption));
}
