/*
 * Builds and runs the log-file viewer window. The constructor makes every widget, buildControls
 * lays them out and wires each signal to its handler, and Form_Load sets up the facts list, picks
 * the first view and fills the list from txtPath. Two fields carry state between handlers:
 * fileLogsPath_, set only by setFileLogsPath, is the folder each chosen entry is joined with, and
 * fullFileName_, set only by setFullFileName, is the file the views read. Choosing an entry runs
 * fileLogs_Click, which fills the facts and reruns the chosen view through optView_Click, and that
 * ends in showSelectedLog, which sets both labels.
 */
#include "frm_log_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "log_views.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {

const char kLogPattern[] = "*.log";
// The facts' columns, in twips.
constexpr int kItemWidth = 1500;
// twips turns these into pixels; in the tests 1500 becomes 100 and 5000 becomes 333, that is
// fifteen twips to a pixel.
constexpr int kDetailsWidth = 5000;
// The uninstaller's own log, never deleted.
const char kUninstallLog[] = "ST6UNST.LOG";

// The name as the folder listed it, also where it is no valid UTF-8.
std::string nameOf(const QListWidgetItem* entry) {
  // Reads the bytes that setFileLogsPath stored under Qt::UserRole, not the shown text, which went
  // through toQString.
  return entry->data(Qt::UserRole).toByteArray().toStdString();
}

}  // namespace

// mnuLogOpen and mnuLogDelete call addAction on mnuLogFile, and stats_ takes lvStats, so both rely
// on the header declaring those members earlier, since members are initialised in declaration
// order. The widgets made without a parent take this window as parent once buildControls installs
// the layouts.
frmLogView::frmLogView(QWidget* parent)
    : QWidget(parent, Qt::Window),
      Label1(named(new QLabel("Viewing Logfiles in folder"), "Label1")),
      txtPath(named(new QLineEdit("/"), "txtPath")),
      fileLogs(named(new QListWidget, "fileLogs")),
      lvStats(named(new QTreeWidget, "lvStats")),
      optView{named(new QRadioButton("View Contents"), "optView0"),
              named(new QRadioButton("First 100 Lines"), "optView1"),
              named(new QRadioButton("Todays Entries"), "optView2"),
              named(new QRadioButton("All Files - Todays entries only"), "optView3")},
      txtLogFile(named(new QPlainTextEdit, "txtLogFile")),
      lblLogFile(named(new QLabel(kNoLogFileAtStart), "lblLogFile")),
      lblFullFileName(named(new QLabel, "lblFullFileName")),
      cmdRefresh(named(new QPushButton("Refresh"), "cmdRefresh")),
      cmdClose(named(new QPushButton("Close"), "cmdClose")),
      mnuLogFile(named(new QMenu(this), "mnuLogFile")),
      mnuLogOpen(named(mnuLogFile->addAction("&Open this File"), "mnuLogOpen")),
      mnuLogDelete(named(mnuLogFile->addAction("&Delete this Logfile"), "mnuLogDelete")),
      stats_(lvStats) {
  setObjectName("frmLogView");
  setWindowTitle("LogFile Viewer");
  // Closing the window deletes it, so an owner that holds on to it must turn this off, as the
  // tests do.
  setAttribute(Qt::WA_DeleteOnClose);
  buildControls();
  resize(twips(11400), twips(8400));
  // Runs last, after the signals are connected, because it selects a view and refreshes the list
  // through the same handlers.
  Form_Load();
}

void frmLogView::buildControls() {
  txtLogFile->setReadOnly(true);
  txtLogFile->setUndoRedoEnabled(false);
  txtLogFile->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtLogFile->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  fileLogs->setSelectionMode(QAbstractItemView::SingleSelection);
  // Mouse presses land on the list's viewport, not on the list widget itself, so the filter
  // watches the viewport.
  fileLogs->viewport()->installEventFilter(this);
  lvStats->setMaximumHeight(twips(1800));
  lblFullFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* folder = new QHBoxLayout;
  folder->addWidget(Label1);
  folder->addWidget(txtPath, 1);
  folder->addWidget(cmdRefresh);

  auto* views = new QVBoxLayout;
  for (QRadioButton* option : optView) views->addWidget(option);
  auto* left = new QVBoxLayout;
  left->addWidget(fileLogs, 1);
  left->addLayout(views);
  left->addWidget(cmdClose);

  auto* right = new QVBoxLayout;
  right->addWidget(lvStats);
  right->addWidget(lblFullFileName);
  right->addWidget(lblLogFile);
  right->addWidget(txtLogFile, 1);

  auto* panes = new QHBoxLayout;
  panes->addLayout(left);
  panes->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folder);
  layout->addLayout(panes, 1);

  connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  // The signal also fires when the selection is cleared; the check keeps that from running
  // fileLogs_Click with no entry.
  connect(fileLogs, &QListWidget::itemSelectionChanged, this, [this] {
    if (!selectedEntry().empty()) fileLogs_Click();
  });
  // i is captured by value, so each button passes its own index.
  for (int i = 0; i < static_cast<int>(optView.size()); ++i)
    connect(optView[i], &QRadioButton::clicked, this, [this, i] { optView_Click(i); });
  connect(mnuLogOpen, &QAction::triggered, this, [this] { mnuLogOpen_Click(); });
  connect(mnuLogDelete, &QAction::triggered, this, [this] { mnuLogDelete_Click(); });
}

void frmLogView::Form_Load() {
  setReportStyle(lvStats, {"Item", "Details"});
  lvStats->setColumnWidth(0, twips(kItemWidth));
  lvStats->setColumnWidth(1, twips(kDetailsWidth));
  // No entry is chosen yet, so this only checks the first option and runs its handler while
  // fullFileName_ is still empty.
  selectView(kViewContents);
  cmdRefresh_Click();
}

void frmLogView::setFolder(const std::string& folder) {
  txtPath->setText(toQString(folder));
  setFileLogsPath(folder);
}

void frmLogView::setFileLogsPath(const std::string& folder) {
  fileLogsPath_ = folder;
  // clear would otherwise emit itemSelectionChanged; the blocker keeps the handlers quiet until
  // the list is refilled and the function returns.
  QSignalBlocker quiet(fileLogs);
  fileLogs->clear();
  // Names come in the order ListFiles returns them; each entry shows the converted name and keeps
  // the raw one for nameOf.
  for (const std::string& name : platform::ListFiles(folder, kLogPattern)) {
    auto* entry = new QListWidgetItem(toQString(name), fileLogs);
    entry->setData(Qt::UserRole, QByteArray::fromStdString(name));  // the name as listed
  }
}

void frmLogView::cmdRefresh_Click() {
  // txtPath is read only here, so a typed folder takes effect on Refresh; the text, facts and
  // label are cleared because the rebuilt list has no selection.
  setFileLogsPath(fromQString(txtPath->text()));
  txtLogFile->clear();
  stats_.Clear();
  lblLogFile->setText(kNoLogFileListed);
}

void frmLogView::fileLogs_Click() {
  platform::BusyCursor busy;
  // Joined with the list's own folder, so a txtPath edited since the last refresh has no effect
  // here.
  const std::string fullName = JoinPath(fileLogsPath_, selectedEntry());
  setFullFileName(fullName);
  lblLogFile->setText(platform::FileExists(fullName) ? toQString(fullName) : kNoLogFileListed);
  stats_.Clear();
  addLogFileFacts(stats_, fullName);
  // The stated width is the least; a larger font needs more for the items.
  lvStats->resizeColumnToContents(0);
  // For example, if the items need 80 pixels the column stays at the 100 pixels of kItemWidth,
  // while a need of 130 is kept.
  lvStats->setColumnWidth(0, std::max(lvStats->columnWidth(0), twips(kItemWidth)));
  const int view = selectedView();
  // From the all-files view a click switches to today's entries of the one file, and selectView
  // reruns the handler for it. With no option chosen, selectedView gives -1 and no view runs.
  if (view == kAllTodaysEntries)
    selectView(kTodaysEntries);
  else if (view >= 0)
    optView_Click(view);
}

void frmLogView::fileLogs_MouseDown(int button, int shift, int x, int y) {
  // Only the right button, as eventFilter numbers it, and only with an entry selected; x and y are
  // viewport coordinates, turned into screen ones for the popup.
  if (button == 2 && !selectedEntry().empty())
    mnuLogFile->popup(fileLogs->viewport()->mapToGlobal(QPoint(x, y)));
}

void frmLogView::optView_Click(int index) {
  platform::BusyCursor busy;
  // Today's key is taken once, so every file in the all-files view is matched against the same
  // day.
  const DayKey key = todaysKey(vb::DateTime::Now());
  txtLogFile->clear();
  // fullFileName_ holds the file fileLogs_Click set; showSelectedLog at the end may change it, so
  // the view reads this copy.
  const std::string fullName = fullFileName_;
  switch (index) {
    case kViewContents:
      showText(wholeLog(fullName));
      break;
    case kFirstLines:
      txtLogFile->hide();
      showText(firstLines(fullName, 100));
      txtLogFile->show();
      break;
    case kTodaysEntries:
      showText(todaysEntries(fullName, key));
      break;
    case kAllTodaysEntries:
      // Reads every listed name, not just the selected one, each joined with the list's folder.
      showText(allTodaysEntries(fileLogsPath_, entries(), key));
      break;
    default:
      break;
  }
  // Runs for every index, so the labels follow the option even when the index matches no case.
  showSelectedLog();
}

void frmLogView::showSelectedLog() {
  const std::string entry = selectedEntry();
  std::string fullName = JoinPath(fileLogsPath_, entry);
  const int view = selectedView();
  // The all-files view keeps the joined name even with no entry; the other views clear it when
  // nothing is selected or the file is gone, which empties lblFullFileName and gives the no-file
  // label.
  if (view != kAllTodaysEntries && (entry.empty() || !platform::FileExists(fullName)))
    fullName.clear();
  setFullFileName(fullName);
  lblLogFile->setText(toQString(shownLogLabel(view, fullName)));
}

void frmLogView::setFullFileName(const std::string& fullName) {
  fullFileName_ = fullName;
  lblFullFileName->setText(toQString(fullName));
}

void frmLogView::showText(const std::string& text) {
  // A large text takes the box a while: not worth it for a program that is
  // to end, whose text was read only in part.
  if (!text.empty() && !platform::TerminationRequested()) txtLogFile->setPlainText(toQString(text));
}

void frmLogView::mnuLogOpen_Click() {
  const std::string entry = selectedEntry();
  if (!entry.empty()) LaunchProgram(JoinPath(fileLogsPath_, entry), false, "");
}

void frmLogView::mnuLogDelete_Click() {
  const std::string entry = selectedEntry();
  if (entry.empty()) return;
  // The comparison is exact, so only that spelling is refused, and it is refused before any
  // confirmation is asked.
  if (entry == kUninstallLog) {
    platform::MsgBox("This is a system file which is required for the uninstall procedure.",
                     platform::Buttons::OK, "Cannot delete this logfile", platform::Icon::Critical);
    return;
  }
  const std::string fullName = JoinPath(fileLogsPath_, entry);
  if (platform::MsgBox("Do you want to delete the logfile\r\n" + fullName,
                       platform::Buttons::OKCancel, "Deleting Logfile") != platform::Answer::OK)
    return;
  // A failed delete is not reported; the refresh that follows shows whether the file is still
  // there.
  platform::IoError ignored;
  platform::DeleteFile(fullName, ignored);
  cmdRefresh_Click();
}

bool frmLogView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fileLogs->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    // Maps the press to the numbers fileLogs_MouseDown takes: right is 2, left 1, any other button
    // 4.
    const int button = press->button() == Qt::RightButton  ? 2
                       : press->button() == Qt::LeftButton ? 1
                                                           : 4;
    // Modifier bits: Shift 1, Control 2, Alt 4, so Shift with Control gives 3.
    const int shift = (press->modifiers() & Qt::ShiftModifier ? 1 : 0) |
                      (press->modifiers() & Qt::ControlModifier ? 2 : 0) |
                      (press->modifiers() & Qt::AltModifier ? 4 : 0);
    const QPoint at = press->position().toPoint();
    // The menu acts on the selected file: a right click chooses the one under the pointer first.
    if (button == 2)
      if (QListWidgetItem* under = fileLogs->itemAt(at)) fileLogs->setCurrentItem(under);
    fileLogs_MouseDown(button, shift, at.x(), at.y());
    // A right press is consumed so the list does not handle it again; other presses go on to the
    // list and select as usual.
    return button == 2;
  }
  return QWidget::eventFilter(watched, event);
}

std::string frmLogView::selectedEntry() const {
  const QListWidgetItem* entry = fileLogs->currentItem();
  // A current item can exist while unselected, so both are required before its name is returned.
  return entry && entry->isSelected() ? nameOf(entry) : "";
}

std::vector<std::string> frmLogView::entries() const {
  std::vector<std::string> names;
  // Names come in list order, which is the order the all-files view shows them in.
  for (int i = 0; i < fileLogs->count(); ++i) names.push_back(nameOf(fileLogs->item(i)));
  return names;
}

int frmLogView::selectedView() const {
  for (int i = 0; i < static_cast<int>(optView.size()); ++i)
    if (optView[i]->isChecked()) return i;
  return -1;
}

void frmLogView::selectView(int index) {
  // setChecked does not emit clicked, so the handler is called directly.
  optView[index]->setChecked(true);
  optView_Click(index);
}
