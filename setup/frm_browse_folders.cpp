/*
 * A modal folder picker: a tree of the machine and its drives, a file list for the chosen node, a
 * full-path label and OK/Cancel. Tree nodes live in the parallel vectors nodes_ and items_,
 * indexed by the number each item stores under kNodeNumber; the first node added is the machine
 * root. Clicking a node loads its subfolders once, lists its files and sets fullPath_. The hidden
 * Drive1 and Dir1 lists track a separate current folder, dir1Folder_, whose clicks also set
 * fullPath_. OK copies fullPath_ into gBrowsePath and accepts; every other way out empties
 * gBrowsePath.
 */
#include "frm_browse_folders.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/path_utils.h"
#include "mod_outfitter.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {

// Both roles are the same role number, which serves because one is only set on tree items and the
// other only on list items.
constexpr int kNodeNumber = Qt::UserRole;  // what a tree item carries
constexpr int kNameBytes = Qt::UserRole;   // what a folder or drive list item carries

// Names travel as raw bytes, so toByteArray().toStdString() returns them exactly, without passing
// through QString's text conversion.
QVariant bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// The folder as the picker shows it, ending in "/".
std::string shownPath(const std::string& folder) {
  // For example "/data" becomes "/data/", while "/data/" is returned unchanged.
  return folder.ends_with('/') ? folder : folder + "/";
}

}  // namespace

// Drive1 and Dir1 get this dialog as parent because they are never put in a layout, which is what
// parents the other widgets.
frmBrowseFolders::frmBrowseFolders(QWidget* parent)
    : QDialog(parent),
      tvwControl(named(new QTreeWidget, "tvwControl")),
      lblMessage(named(new QLabel, "lblMessage")),
      lblFullPath(named(new QLabel("Full Path name"), "lblFullPath")),
      Drive1(named(new QComboBox(this), "Drive1")),
      Dir1(named(new QListWidget(this), "Dir1")),
      File1(named(new QListWidget, "File1")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")) {
  setObjectName("frmBrowseFolders");
  setWindowTitle("Select Folder");
  const QStyle* look = style();
  // Icons are picked by node.image, so each kImage constant must index one of these ten entries;
  // entry 0 is an empty icon.
  ImageList1 = {QIcon(),
                look->standardIcon(QStyle::SP_ComputerIcon),
                look->standardIcon(QStyle::SP_DriveFDIcon),
                look->standardIcon(QStyle::SP_DriveHDIcon),
                look->standardIcon(QStyle::SP_DriveCDIcon),
                look->standardIcon(QStyle::SP_DriveFDIcon),
                look->standardIcon(QStyle::SP_DriveNetIcon),
                look->standardIcon(QStyle::SP_DriveDVDIcon),
                look->standardIcon(QStyle::SP_DirClosedIcon),
                look->standardIcon(QStyle::SP_DirOpenIcon)};
  tvwControl->setHeaderHidden(true);
  Drive1->hide();
  Dir1->hide();
  lblFullPath->setFrameShape(QFrame::StyledPanel);
  lblFullPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* lists = new QHBoxLayout;
  lists->addWidget(tvwControl, 3);
  lists->addWidget(File1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMessage);
  layout->addLayout(lists, 1);
  layout->addWidget(lblFullPath);
  layout->addLayout(buttons);
  resize(twips(9600), twips(7200));

  auto clicked = [this](QTreeWidgetItem* item) {
    tvwControl_NodeClick(item->data(0, kNodeNumber).toInt());
  };
  connect(tvwControl, &QTreeWidget::itemClicked, this, clicked);
  // Activation (for example Enter on the keyboard) picks a node the same way a click does.
  connect(tvwControl, &QTreeWidget::itemActivated, this, clicked);
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  connect(Dir1, &QListWidget::itemClicked, this, [this] { Dir1_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Runs after the connections are made, so signals raised while loading reach their slots;
  // loadDriveTree blocks the one from Drive1.
  Form_Load();
}

void frmBrowseFolders::Form_Load() {
  // A start folder that is not there leaves the folder list where it was.
  setDir1Folder(platform::ProgramFolder());
  // The program folder is set first, as a fallback for a browse path that is missing.
  if (platform::FolderExists(gBrowsePath)) setDir1Folder(gBrowsePath);
  // Centred on the primary screen's available area; with no screen the dialog stays where Qt put
  // it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  loadDriveTree();
  // Records the root and drive nodes, so the count shown after a click includes only the folders
  // added since.
  gTreeBaseCount = NodeCount();
  lblMessage->setText("Set your Load options, then click any drive.");
  showFullPath(dir1Folder_);
}

int frmBrowseFolders::AddNode(int parent, const FolderNode& node) {
  const int number = NodeCount();
  // A negative parent makes a top-level item; any other parent must be a number this method has
  // already returned.
  auto* item = parent < 0 ? new QTreeWidgetItem(tvwControl) : new QTreeWidgetItem(items_[parent]);
  item->setText(0, toQString(node.text));
  item->setIcon(0, ImageList1[node.image]);
  item->setData(0, kNodeNumber, number);
  nodes_.push_back(node);
  items_.push_back(item);
  return number;
}

void frmBrowseFolders::loadDriveTree() {
  // The root has no folder and a key not ending in "Dir", so clicking it never searches for
  // subfolders, and cmdOK refuses it as node 0.
  const int top = AddNode(-1, {"Root", "My Computer", "", kImageMachine, kImageMachine});
  items_[top]->setExpanded(true);
  // Adding the first drive changes Drive1's current index; without the blocker, Drive1_Change
  // would move Dir1 away from the start folder.
  const QSignalBlocker keepTheStartFolder(Drive1);
  for (const platform::Drive& drive : platform::LogicalDrives()) {
    const int image = getDriveImageIndex(drive);
    // The key ending in "Dir" marks a drive node as one whose subfolders can be loaded on click.
    const int node = AddNode(top, {drive.folder + "Dir", drive.folder, drive.folder, image, image});
    items_[node]->setExpanded(true);
    Drive1->addItem(toQString(drive.folder), bytes(drive.folder));
  }
}

int frmBrowseFolders::getDriveImageIndex(const platform::Drive& drive) {
  switch (drive.type) {
    case platform::DriveType::Fixed:
      return kImageFixedDisk;
    case platform::DriveType::Removable:
      return kImageRemovable;
    case platform::DriveType::Remote:
      return kImageNetwork;
    case platform::DriveType::CdRom:
      return kImageCdRom;
    case platform::DriveType::RamDisk:
      return kImageRamDisk;
    case platform::DriveType::Unknown:
      break;
  }
  // Unknown drive types fall back to the machine icon.
  return kImageMachine;
}

void frmBrowseFolders::tvwControl_NodeClick(int node) {
  // The load lets window events run; a click meanwhile would load twice.
  if (loading_ || node < 0 || node >= NodeCount()) return;
  loading_ = true;
  chosen_ = node;
  // A copy, not a reference: adding subfolders grows nodes_, which may move its elements.
  const FolderNode clicked = Node(node);
  lblMessage->setText(
      toQString("Searching drive " + clicked.text + " for folders ... please wait"));
  // Lets the "please wait" message paint before the search blocks the window.
  platform::DoEvents();
  // The case-insensitive "DIR" test together with the no-children test means each folder node is
  // searched at most once.
  if (platform::UpperAscii(clicked.key).ends_with("DIR") && !HasChildren(node))
    addSubFoldersToTree(*this, node);
  lblMessage->setText(QString("Total folders displayed : %1").arg(NodeCount() - gTreeBaseCount));
  // A node with no folder, such as the root, falls back to its text plus "/".
  const std::string path = clicked.folder.empty() ? clicked.text + "/" : shownPath(clicked.folder);
  setFile1Folder(path);
  showFullPath(path);
  loading_ = false;
}

void frmBrowseFolders::setDir1Folder(const std::string& folder) {
  // One trailing "/" is dropped, except from a one-character path: "/data/" becomes "/data", while
  // "/" stays "/".
  dir1Folder_ =
      folder.size() > 1 && folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder;
  Dir1->clear();
  std::vector<std::string> names;
  platform::ListSubFolders(dir1Folder_, names);
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(toQString(name), Dir1);
    item->setData(kNameBytes, bytes(name));
  }
}

void frmBrowseFolders::setFile1Folder(const std::string& folder) {
  File1->clear();
  for (const std::string& name : platform::ListFiles(folder)) File1->addItem(toQString(name));
}

void frmBrowseFolders::showFullPath(const std::string& path) {
  fullPath_ = path;
  lblFullPath->setText(toQString(path));
}

void frmBrowseFolders::Drive1_Change() {
  setDir1Folder(Drive1->currentData().toByteArray().toStdString());
}

void frmBrowseFolders::Dir1_Click() {
  if (!Dir1->currentItem()) return;
  // Descends into the clicked subfolder: "/data" and "x" become "/data/x", and the root "/" gives
  // "/x".
  setDir1Folder(shownPath(dir1Folder_) +
                Dir1->currentItem()->data(kNameBytes).toByteArray().toStdString());
  // Unlike the tree, this path is shown without a trailing "/".
  showFullPath(dir1Folder_);
}

void frmBrowseFolders::cmdOK_Click() {
  // The machine itself is no folder.
  if (chosen_ == 0) return;
  // Whichever path was shown last, from the tree or from Dir1, becomes the result.
  gBrowsePath = fullPath_;
  accept();
}

void frmBrowseFolders::cmdCancel_Click() { reject(); }

// Escape, closing the window and Cancel all go through reject, so every exit except OK leaves
// gBrowsePath empty.
void frmBrowseFolders::reject() {
  gBrowsePath = "";
  QDialog::reject();
}
