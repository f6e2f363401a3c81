/*
 * Builds the setup program's main window and runs each admin step from it. The constructor makes
 * four option buttons with their labels, the menus and the five-row checklist, then Form_Load
 * reads the server paths and loads the users. A click on an option opens that step's modal window
 * and ticks its checklist row afterwards. The Users and Client buttons stay disabled while there
 * is no data path, until the Paths step has run. The event filter bolds the label of the button
 * under the pointer and clears it when the pointer moves over the background.
 */
#include "frm_setup_server_startup.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/launcher.h"
#include "frm_default_client_options.h"
#include "frm_server_setup_main.h"
#include "log/modlog.h"
#include "mod_outfitter.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/twips.h"
#include "user_folders.h"
#include "users/cusers.h"
#include "users/frm_users.h"

namespace {

// The checklist rows in order; tick counts them from 1, so row 4 is "Choose Default Client
// Settings".
const char* const kChecklist[] = {"Setup Main Datapaths", "Add / Import Users",
                                  "Check Permissions of Server Paths",
                                  "Choose Default Client Settings", "Install onto Client Machines"};
// Counted from 1 as tick takes it, so the Client step ticks the list item at index 3.
constexpr int kClientSettingsRow = 4;

struct Option {
  const char* caption;
  const char* label;
  QStyle::StandardPixmap picture;
};
// By index: Exit, Paths, Users, Client.
const Option kOptions[] = {
    {"E&xit", "Done", QStyle::SP_DialogCloseButton},
    {"&Paths", "Choose and Create the directories for the orvantas data files", QStyle::SP_DirIcon},
    {"&Users", "Create, Import or Edit the Users List", QStyle::SP_FileDialogDetailedView},
    {"&Client", "Setup default values for the Diary Clients", QStyle::SP_ComputerIcon},
};

// For example ("cmdOption", 2) gives "cmdOption(2)".
QString indexed(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

}  // namespace

frmSetupServerStartup::frmSetupServerStartup()
    : Label1(named(new QLabel("Checklist for Admin Tasks"), "Label1")),
      lstChecklist(named(new QListWidget, "lstChecklist")),
      background_(new QWidget) {
  setObjectName("frmSetupServerStartup");
  setWindowTitle("Orvanta Administrator");
  // The controls must exist before Form_Load fills the checklist and may disable buttons.
  buildControls();
  buildMenus();
  resize(twips(9600), twips(5400));
  Form_Load();
}

void frmSetupServerStartup::buildControls() {
  // Each index follows kOptions; the click lambda captures the index so one handler serves all
  // four buttons.
  for (int index = 0; index < 4; ++index) {
    const Option& option = kOptions[index];
    cmdOption[index] = new QToolButton;
    cmdOption[index]->setObjectName(indexed("cmdOption", index));
    cmdOption[index]->setText(option.caption);
    cmdOption[index]->setIcon(style()->standardIcon(option.picture));
    cmdOption[index]->setIconSize(QSize(32, 32));
    cmdOption[index]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    cmdOption[index]->setMinimumSize(twips(1200), twips(900));
    // Lets eventFilter see the Enter event on each button and bold the label beside it.
    cmdOption[index]->installEventFilter(this);
    lblOption[index] = new QLabel(option.label);
    lblOption[index]->setObjectName(indexed("lblOption", index));
    lblOption[index]->setWordWrap(true);
    connect(cmdOption[index], &QToolButton::clicked, this,
            [this, index] { cmdOption_Click(index); });
  }
  // Nothing in the program offers the Client step yet.
  cmdOption[3]->hide();
  lblOption[3]->hide();

  auto* steps = new QGridLayout;
  int row = 0;
  // The grid shows Paths, Users, Client, Exit from top to bottom, while the widgets keep their
  // kOptions indexes.
  for (int index : {1, 2, 3, 0}) {
    steps->addWidget(cmdOption[index], row, 0);
    steps->addWidget(lblOption[index], row++, 1);
  }
  steps->setColumnStretch(1, 1);
  // The stretch on the empty row below the last button keeps the buttons packed at the top.
  steps->setRowStretch(row, 1);

  auto* checklist = new QVBoxLayout;
  checklist->addWidget(Label1);
  checklist->addWidget(lstChecklist, 1);

  auto* layout = new QHBoxLayout(background_);
  layout->addLayout(checklist, 1);
  layout->addSpacing(twips(240));
  layout->addLayout(steps, 1);
  // Without tracking the background would get MouseMove only while a mouse button is held, so the
  // bold label would not clear.
  background_->setMouseTracking(true);
  background_->installEventFilter(this);
  setCentralWidget(background_);
}

void frmSetupServerStartup::buildMenus() {
  mnuFile = named(menuBar()->addMenu("&File"), "mnuFile");
  mnuFileExit = named(mnuFile->addAction("E&xit"), "mnuFileExit");
  mnuHelp = named(menuBar()->addMenu("&Help"), "mnuHelp");
  mnuHelpContents = named(mnuHelp->addAction("&Contents"), "mnuHelpContents");
  mnuHelpDumm = named(mnuHelp->addSeparator(), "mnuHelpDumm");
  mnuHelpAbout = named(mnuHelp->addAction("&About"), "mnuHelpAbout");
  connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
  connect(mnuHelpContents, &QAction::triggered, this, [this] { mnuHelpContents_Click(); });
  connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAbout_Click(); });
}

void frmSetupServerStartup::Form_Load() {
  gIniPath = serverini::path();
  for (const char* task : kChecklist) {
    auto* item = new QListWidgetItem(task, lstChecklist);
    // The program ticks the rows; they are not for clicking.
    item->setFlags(Qt::ItemIsEnabled);
    // Rows are ticked only through tick(), which this file calls for rows 1, 2 and
    // kClientSettingsRow.
    item->setCheckState(Qt::Unchecked);
  }
  readServerPaths();
  gUsers = cUsers();
  // With no data path the users collection stays empty, and Users and Client stay disabled until
  // the Paths step.
  if (gDataPath.empty()) {
    enableUserSteps(false);
    return;
  }
  gUsers.init(gDataPath);
  gUsers.LoadFromDisk(false);
}

void frmSetupServerStartup::enableUserSteps(bool enabled) {
  cmdOption[2]->setEnabled(enabled);
  cmdOption[3]->setEnabled(enabled);
}

void frmSetupServerStartup::tick(int row) {
  // There is no range check, so row must be from 1 to the list's count.
  lstChecklist->item(row - 1)->setCheckState(Qt::Checked);
}

void frmSetupServerStartup::cmdOption_Click(int index) {
  switch (index) {
    case 0:
      endProgram();
      return;
    case 1: {
      frmServerSetupMain folders(this);
      folders.exec();
      // Row 1 is ticked however the folders window was closed.
      tick(1);
      // enableUserSteps always sets both buttons together, so a disabled Client button means both
      // are disabled.
      if (!cmdOption[3]->isEnabled()) enableUserSteps(true);
      return;
    }
    case 2: {
      {
        // The scoped block ends the busy cursor before the modal users window opens.
        platform::BusyCursor busy;
        readServerPaths();
        gUsers = cUsers();
        gUsers.init(gDataPath);
        gUsers.LoadFromDisk(false);
        // Cleared before the window, which may set it; the user folders are made only while it
        // stays false.
        gCancelled = false;
      }
      frmUsers users(this);
      users.exec();
      if (!gCancelled) createUserFolders(gUserPath);
      // Row 2 is ticked even after a cancel.
      tick(2);
      return;
    }
    case 3: {
      frmDefaultClientOptions options(this);
      options.exec();
      tick(kClientSettingsRow);
      return;
    }
  }
}

void frmSetupServerStartup::cmdOption_MouseMove(int index) {
  for (int each = 0; each < 4; ++each) {
    QFont font = lblOption[each]->font();
    // An index outside 0 to 3, such as -1, leaves every label plain.
    font.setBold(each == index);
    lblOption[each]->setFont(font);
  }
}

void frmSetupServerStartup::Form_MouseMove() { cmdOption_MouseMove(-1); }

bool frmSetupServerStartup::eventFilter(QObject* watched, QEvent* event) {
  // Any mouse move over the background clears every bold label, because -1 matches no button.
  if (watched == background_ && event->type() == QEvent::MouseMove) Form_MouseMove();
  if (event->type() == QEvent::Enter)
    for (int index = 0; index < 4; ++index)
      if (watched == cmdOption[index]) cmdOption_MouseMove(index);
  // The base result is returned, so the event still reaches the watched widget.
  return QMainWindow::eventFilter(watched, event);
}

void frmSetupServerStartup::mnuFileExit_Click() { endProgram(); }

void frmSetupServerStartup::mnuHelpContents_Click() {
  LaunchProgram(platform::ProgramFolder() + "help/help-server.html", false, "");
}

void frmSetupServerStartup::mnuHelpAbout_Click() {
  platform::MsgBox(
      "This program configures the Orvanta Server\r\nwritten by Quillmoor Software.\r\n\r\n"
      "Please send your questions to support@quillmoor.example",
      platform::Buttons::OK, "Setup Program For Orvanta Server " + getVersionText(),
      platform::Icon::Information);
}
