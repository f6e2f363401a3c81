/*
 * A dialog that proposes a server base folder and derives six folder rows from it. A row follows
 * the base while its link box is ticked and stays as typed once edited. Every change to the base,
 * a link, a row or the client drive runs updateDerivedPaths, which rewrites the linked rows and
 * the client-side labels under the updating_ flag so that its own writes do not count as typing.
 * OK checks that every folder is absolute, saves them, rereads and checks the server settings,
 * copies the users.txt template when none exists, and accepts. Browse passes folders to and from
 * the picker through gBrowsePath.
 */
#include "frm_server_setup_main.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "foundation/text_file_utils.h"
#include "foundation/text_utils.h"
#include "frm_browse_folders.h"
#include "mod_outfitter.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {

// Window heights in twips; the tests see them as 128 and 451 pixels.
constexpr int kFoldedHeight = 1920;    // twips
constexpr int kUnfoldedHeight = 6765;  // twips
const char kFolded[] = "Details >>";
const char kUnfolded[] = "Details <<";
const char kDefaultBase[] = "/srv/netdata";
const char kDefaultClientRoot[] = "public";
// An index into the drive list, which starts at D:, so 10 selects N:.
constexpr int kDriveN = 10;  // D: is 0

// Captions for rows 1 to 6. Index 0 is empty because the refusal message names the base folder
// separately.
const char* const kRowCaptions[kFolderRows + 1] = {"",
                                                   "Master Data Path",
                                                   "Backup Path",
                                                   "Client Root",
                                                   "Public Messages",
                                                   "Client Tools",
                                                   "Base User Path"};

// The bytes of a path that was put into the box, as long as it shows them.
std::string text(const QLineEdit* box) { return boxBytes(box); }

// Builds object names such as Text1(3) or Label1(0), so each indexed widget can be found by name.
QString indexed(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

}  // namespace

frmServerSetupMain::frmServerSetupMain(QWidget* parent)
    : QDialog(parent),
      txtPathRoot(named(new QLineEdit("/_netdata/"), "txtPathRoot")),
      cmdBrowse(named(new QPushButton("Browse..."), "cmdBrowse")),
      cmdDetails(named(new QPushButton(kUnfolded), "cmdDetails")),
      txtClientRoot(named(new QLineEdit(kDefaultClientRoot), "txtClientRoot")),
      Label3(named(new QLabel("Link"), "Label3")),
      Label4(named(new QLabel("Paths for the CLIENTS 'Network Datapath'"), "Label4")),
      Label5(named(new QLabel("\\_ make sure this path has READ and WRITE access to all users.  "
                              "This is where users can map a drive to"),
                   "Label5")),
      Frame1(named(new QGroupBox("How the Client will see the paths"), "Frame1")),
      Label2(named(new QLabel("Clients Map to Server on their disk "), "Label2")),
      cmbDrive(named(new QComboBox, "cmbDrive")),
      lblMapping(named(new QLabel, "lblMapping")),
      txtDefaultLocal(
          named(new QLineEdit("C:\\Program Files\\quillmoor\\Orvanta"), "txtDefaultLocal")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdExit(named(new QPushButton("Cancel"), "cmdExit")),
      details_(new QWidget) {
  setObjectName("frmServerSetupMain");
  setWindowTitle("Setup for Quillmoor Softwares Orvanta Server");
  // Every row starts linked, so its folder follows the base until it is typed over.
  for (int row = 1; row <= kFolderRows; ++row) {
    Text1[row] = new QLineEdit(this);
    Text1[row]->setObjectName(indexed("Text1", row));
    chkLinkPaths[row] = new QCheckBox(this);
    chkLinkPaths[row]->setObjectName(indexed("chkLinkPaths", row));
    chkLinkPaths[row]->setChecked(true);
    Label1[row] = new QLabel(kRowCaptions[row], this);
  }
  Label1[0] = new QLabel("Client Root =", this);
  Label1[7] = new QLabel(
      "Default Path - NOTE these paths are for data and users stuff only - the server.exe files "
      "are already installed",
      this);
  Label1[8] = new QLabel("Clients Network Path =", this);
  Label1[9] = new QLabel("Default Local Path =", this);
  // This runs after Label1[0] and Label1[7] to [9] are created, so all ten labels get a name.
  for (int index = 0; index < static_cast<int>(Label1.size()); ++index)
    Label1[index]->setObjectName(indexed("Label1", index));
  for (int index = 0; index < 2; ++index) {
    lbl[index] = new QLabel(this);
    lbl[index]->setObjectName(indexed("lbl", index));
  }
  cmbDrive->setToolTip(
      "This is the drive that the clients machine will map to, to get to their Network Path (ie "
      "Servers 'Client Root'");
  Label1[7]->setWordWrap(true);
  Label5->setWordWrap(true);
  Label5->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  buildLayout();

  // Rows 4 to 6 and the clients' base name follow the base folder unseen;
  // their places stay, so showing rows 5 and 6 moves nothing.
  for (int row = 4; row <= kFolderRows; ++row) {
    for (QWidget* widget : {static_cast<QWidget*>(Text1[row]), static_cast<QWidget*>(Label1[row]),
                            static_cast<QWidget*>(chkLinkPaths[row])}) {
      QSizePolicy policy = widget->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      widget->setSizePolicy(policy);
      widget->hide();
    }
  }
  // The clients' base name box is hidden as well, yet it still feeds every derived row through
  // updateDerivedPaths.
  txtClientRoot->hide();

  connect(txtPathRoot, &QLineEdit::textChanged, this, [this] { txtPathRoot_Change(); });
  for (int row = 1; row <= kFolderRows; ++row) {
    // Typing in a row unticks its link through Text1_Change; ticking the link again rewrites the
    // row from the base.
    connect(Text1[row], &QLineEdit::textChanged, this, [this, row] { Text1_Change(row); });
    connect(chkLinkPaths[row], &QCheckBox::toggled, this, [this, row] { chkLinkPaths_Click(row); });
  }
  connect(cmbDrive, &QComboBox::currentIndexChanged, this, [this] { cmbDrive_Click(); });
  connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
  // The filter sees presses on the button, right-button ones included, which the clicked signal
  // never reports.
  cmdDetails->installEventFilter(this);
  connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  // Form_Load runs after the layout and connections, so the fold and derivation it triggers act on
  // finished widgets.
  Form_Load();
}

void frmServerSetupMain::buildLayout() {
  auto* base = new QHBoxLayout;
  base->addWidget(txtPathRoot, 1);
  base->addWidget(cmdBrowse);
  base->addWidget(cmdDetails);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdExit);

  auto* rows = new QGridLayout;
  rows->setVerticalSpacing(2);
  // Row 0 holds the hidden clients' base box beside the "Link" caption, above the link column.
  rows->addWidget(txtClientRoot, 0, 1);
  rows->addWidget(Label3, 0, 2);
  for (int row = 1; row <= kFolderRows; ++row) {
    rows->addWidget(Label1[row], row, 0);
    rows->addWidget(Text1[row], row, 1);
    rows->addWidget(chkLinkPaths[row], row, 2);
  }
  // The access note spans rows 3 to 6 in a fourth column, beside the clients' folders.
  rows->addWidget(Label5, 3, 3, 4, 1);
  rows->setColumnStretch(1, 3);
  rows->setColumnStretch(3, 2);

  auto* client = new QGridLayout(Frame1);
  client->setVerticalSpacing(2);
  client->addWidget(Label2, 0, 0);
  client->addWidget(cmbDrive, 0, 1);
  client->addWidget(Label1[0], 1, 0);
  client->addWidget(lbl[0], 1, 1);
  client->addWidget(lblMapping, 1, 2);
  client->addWidget(Label1[8], 2, 0);
  client->addWidget(lbl[1], 2, 1, 1, 2);
  client->addWidget(Label1[9], 3, 0);
  client->addWidget(txtDefaultLocal, 3, 1, 1, 2);
  client->setColumnStretch(2, 1);

  auto* details = new QVBoxLayout(details_);
  details->addLayout(rows);
  details->addWidget(Label4);
  details->addWidget(Frame1);
  details->addStretch();

  // What the folded window shows keeps its place when the window unfolds.
  auto* folded = new QWidget;
  // The fixed height keeps the base row and buttons in place whether details_ shows or not.
  folded->setFixedHeight(twips(kFoldedHeight));
  auto* top = new QVBoxLayout(folded);
  top->addWidget(Label1[7]);
  top->addLayout(base);
  top->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(folded);
  layout->addWidget(details_, 1);
  // The window starts at its unfolded size; Form_Load then folds it.
  resize(twips(10200), twips(kUnfoldedHeight));
}

void frmServerSetupMain::Form_Load() {
  // Lists D: to Z:, which makes 23 drives.
  for (char drive = 'D'; drive <= 'Z'; ++drive) cmbDrive->addItem(QString("%1:").arg(drive));
  cmbDrive->setCurrentIndex(kDriveN);
  const std::string installPath =
      ReadIniValue(gIniPath, serverini::kServer, serverini::kInstallPath);
  // An installPath already in the settings file is proposed again; without one, the default base
  // is used.
  setBoxBytes(txtPathRoot, installPath.empty() ? kDefaultBase : installPath);
  updateDerivedPaths();
  // The button starts out reading "Details <<", so this first click folds the window and sets the
  // caption to "Details >>".
  cmdDetails_Click();
}

void frmServerSetupMain::updateDerivedPaths() {
  // While this flag is set, Text1_Change ignores the textChanged signals raised by the rewrites
  // below, so derived rows keep their links.
  updating_ = true;
  // The name is trimmed and given a trailing separator, so " clients" and "clients/" both give
  // /srv/office/clients/ for row 3.
  const std::string client = withSeparator(Trim(text(txtClientRoot)));
  const std::string base = withSeparator(text(txtPathRoot));
  for (int row = 1; row <= kFolderRows; ++row)
    if (chkLinkPaths[row]->isChecked()) setBoxBytes(Text1[row], derivedFolder(row, base, client));
  const std::string drive = fromQString(cmbDrive->currentText());
  lbl[0]->setText(toQString(drive + "\\"));
  lbl[1]->setText(toQString(joinFolderAndName(drive, "users\\")));
  // The mapping label copies row 3, whether that row is linked or typed.
  lblMapping->setText("<- this maps to the servers path on " + Text1[3]->text());
  updating_ = false;
}

void frmServerSetupMain::Text1_Change(int index) {
  if (updating_) return;
  // Unticking a ticked box also derives the rows again through its toggled signal; the call below
  // repeats the derivation either way.
  chkLinkPaths[index]->setChecked(false);
  updateDerivedPaths();
}

void frmServerSetupMain::cmdDetails_Click() {
  // The current caption decides the direction: "Details >>" means the window is folded, so this
  // click unfolds it.
  const bool unfold = cmdDetails->text() == kFolded;
  details_->setVisible(unfold);
  // setFixedHeight also keeps the user from resizing the window to any other height.
  setFixedHeight(twips(unfold ? kUnfoldedHeight : kFoldedHeight));
  cmdDetails->setText(unfold ? kUnfolded : kFolded);
}

void frmServerSetupMain::cmdDetails_MouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  // Only the text boxes and captions of rows 5 and 6 are shown; their link boxes and row 4 stay
  // hidden.
  for (int row : {5, 6}) {
    Text1[row]->show();
    Label1[row]->show();
  }
}

bool frmServerSetupMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdDetails && event->type() == QEvent::MouseButtonPress)
    cmdDetails_MouseDown(static_cast<QMouseEvent*>(event)->button());
  // The event is passed on unchanged, so the button still handles its own presses.
  return QDialog::eventFilter(watched, event);
}

void frmServerSetupMain::cmdBrowse_Click() {
  // The picker reads its start folder from gBrowsePath when it is built, so the global is set
  // first. On return it holds the choice, or "" when the picker was cancelled.
  gBrowsePath = findServerIniFolder();
  frmBrowseFolders picker(this);
  picker.exec();
  if (gBrowsePath.empty()) return;
  // The chosen folder gets a trailing separator, and the linked rows then follow the new base.
  setBoxBytes(txtPathRoot, withSeparator(gBrowsePath));
}

// Collects the boxes' bytes, plus the clients' network path as lbl[1] shows it, for checking and
// saving.
ServerFolders frmServerSetupMain::shown() const {
  ServerFolders folders;
  folders.installPath = text(txtPathRoot);
  for (int row = 1; row <= kFolderRows; ++row) folders.rows[row] = text(Text1[row]);
  folders.DefaultLocalPath = text(txtDefaultLocal);
  folders.DefaultClientsNetworkPath = fromQString(lbl[1]->text());
  return folders;
}

void frmServerSetupMain::cmdOK_Click() {
  // A relative folder would be made wherever a program happens to run.
  const int refused = firstRelativeFolder(shown());
  // refused is the index of the first relative folder: 0 for the base, 1 to 6 for a row, negative
  // when all are absolute. A refusal returns before anything is changed, the base box included.
  if (refused >= 0) {
    const std::string name = refused == 0 ? "The base folder" : kRowCaptions[refused];
    const std::string folder = refused == 0 ? text(txtPathRoot) : text(Text1[refused]);
    platform::MsgBox(name + " '" + folder +
                         "' is not an absolute folder.\r\nType a folder that starts with \"/\". "
                         "Nothing was saved.",
                     platform::Buttons::OK, "Folder not accepted", platform::Icon::Exclamation);
    return;
  }
  // Only after the check is a missing trailing slash added to the base, so /srv/netdata becomes
  // /srv/netdata/.
  if (!text(txtPathRoot).ends_with('/')) setBoxBytes(txtPathRoot, text(txtPathRoot) + "/");

  // The folders are read again so that the saved base includes that slash.
  const ServerFolders folders = shown();
  // A failed write is reported but does not stop the steps below, which then reread whatever the
  // file holds.
  if (!saveServerFolders(gIniPath, folders, vb::DateTime::Now()))
    platform::MsgBox("Not every setting could be written to the settings file " + gIniPath +
                         ".\r\nCheck that the file can be written, then save again.",
                     platform::Buttons::OK, "Settings not saved", platform::Icon::Exclamation);
  platform::DoEvents();
  readServerPaths();
  // If the reread settings fail the check, OK stops here without copying the template or calling
  // accept().
  if (!checkServerSettings()) return;

  // rows[6] is the users folder.
  const std::string target = JoinPath(folders.rows[6], "users.txt");
  // An existing users.txt is never replaced, so a second save keeps the office's users.
  if (!platform::FileExists(target))
    SafeFileCopy(platform::ProgramFolder() + "users.txt", target, /*noBackup=*/true,
                 /*showError=*/false);
  accept();
}
