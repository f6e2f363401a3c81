/*
 * Builds the power-search dialog, loads its start values, and runs a search from it on files in
 * the program folder. Ticking a reference or a user rebuilds txtReference or txtUsers from every
 * ticked row, so those boxes follow the lists. OK and TEST both go through runSearch, which points
 * the global file paths at the program folder, writes the request from Values(), runs the server
 * search and opens the results. OK deletes the three files first; TEST keeps them, so new result
 * blocks are added. The advanced-text dialog replaces the search text through gAdvancedSearchText,
 * while the date generator hands nothing back.
 */
#include "frm_orvanta_power_search.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/launcher.h"
#include "foundation/program_log.h"
#include "frm_date_generator.h"
#include "frm_search_advanced_options.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_dates.h"
#include "qtplatform/qt_report_list.h"
#include "qtplatform/qt_sinks.h"
#include "qtplatform/qt_text.h"
#include "search_state.h"
#include "server_search.h"
#include "users/cusers.h"

namespace {

// The references Form_Load lists, all unticked at the start.
const char* const kReferences[] = {"Work", "Phone", "Meeting", "Development"};
// The users ticked at load, by position; a missing one is passed over.
constexpr int kTickedUsers[] = {0, 1, 3};

// Every ticked row's text followed by ", ".
template <typename Count, typename Row>
QString tickedTexts(Count count, Row row) {
  QString text;
  // count and row are callbacks, so one loop serves both the list widget and the tree. For
  // example, ticks on Work and Meeting give "Work, Meeting, ", and no ticks give an empty string.
  for (int i = 0; i < count(); ++i) {
    const auto [ticked, caption] = row(i);
    if (ticked) text += caption + ", ";
  }
  return text;
}

}  // namespace

frmOrvantaPowerSearch::frmOrvantaPowerSearch(QWidget* parent)
    : QDialog(parent),
      Frame2(named(new QGroupBox("What to Look for"), "Frame2")),
      txtSearch(named(new QLineEdit("test"), "txtSearch")),
      cmdAdvancedText(named(new QPushButton("..."), "cmdAdvancedText")),
      chkCase(named(new QCheckBox("Case Sensitive"), "chkCase")),
      Label1{named(new QLabel("Look in the following fields"), "Label1(0)"),
             named(new QLabel("What Types of events to search:"), "Label1(1)")},
      cmbLocations(named(new QComboBox, "cmbLocations")),
      cmbEventType(named(new QComboBox, "cmbEventType")),
      txtReference(named(new QLineEdit, "txtReference")),
      lstReference(named(new QListWidget, "lstReference")),
      txtUsers(named(new QLineEdit, "txtUsers")),
      lvUsers(named(new QTreeWidget, "lvUsers")),
      frameWhere(named(new QGroupBox("Where to Look"), "frameWhere")),
      optDate{named(new QRadioButton("Selected month on Calendar"), "optDate(0)"),
              named(new QRadioButton("Any Date (searches all datafiles)"), "optDate(1)"),
              named(new QRadioButton("Between the following dates"), "optDate(2)")},
      dtpickSearch{datePicker("dtpickSearch(0)", "dd-MMM-yyyy"),
                   datePicker("dtpickSearch(1)", "dd-MMM-yyyy")},
      lblLabel{named(new QLabel("from"), "lblLabel(0)"), named(new QLabel("to"), "lblLabel(1)")},
      cmdDateAdvanced(named(new QPushButton("Advanced Date Range.."), "cmdDateAdvanced")),
      ProgressBar1(named(new QProgressBar, "ProgressBar1")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")),
      cmdTest(named(new QPushButton("T  E  S  T"), "cmdTest")) {
  setObjectName("frmOrvantaPowerSearch");
  setWindowTitle("Power Search Orvanta");
  cmdOK->setDefault(true);  // Enter in a box is OK
  cmbLocations->addItems({"<All Fields>", "Details only", "Reference Only", "ActionId Only"});
  lvUsers->setHeaderLabels({"Users Name"});
  lvUsers->setRootIsDecorated(false);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  // Frame2's grid puts the search text and its button across both columns, then label-and-control
  // pairs, then the reference list spanning the last row.
  auto* what = new QGridLayout(Frame2);
  auto* search = new QHBoxLayout;
  search->addWidget(txtSearch, 1);
  search->addWidget(cmdAdvancedText);
  what->addLayout(search, 0, 0, 1, 2);
  what->addWidget(chkCase, 1, 0, 1, 2);
  what->addWidget(Label1[0], 2, 0);
  what->addWidget(cmbLocations, 2, 1);
  what->addWidget(Label1[1], 3, 0);
  what->addWidget(cmbEventType, 3, 1);
  what->addWidget(new QLabel("Reference"), 4, 0);
  what->addWidget(txtReference, 4, 1);
  what->addWidget(lstReference, 5, 0, 1, 2);
  // Room for its four references and a little more.
  lstReference->setMaximumHeight(lstReference->fontMetrics().height() * 5 +
                                 2 * lstReference->frameWidth());

  auto* users = new QVBoxLayout;
  users->addWidget(txtUsers);
  users->addWidget(lvUsers, 1);

  auto* range = new QHBoxLayout;
  range->addWidget(lblLabel[0]);
  range->addWidget(dtpickSearch[0]);
  range->addWidget(lblLabel[1]);
  range->addWidget(dtpickSearch[1]);
  range->addStretch();
  range->addWidget(cmdDateAdvanced);
  auto* where = new QVBoxLayout(frameWhere);
  for (QRadioButton* option : optDate) where->addWidget(option);
  where->addLayout(range);

  // The what-to-look-for frame and the users column share the top row at a 3:2 width ratio. The
  // date frame sits below them, and the progress bar takes the spare width in the button row.
  auto* top = new QHBoxLayout;
  top->addWidget(Frame2, 3);
  top->addLayout(users, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdTest);
  buttons->addWidget(ProgressBar1, 1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(frameWhere);
  layout->addLayout(buttons);

  // The connections are made before Form_Load runs, so the ticks it sets already rebuild
  // txtReference and txtUsers through these handlers.
  connect(lstReference, &QListWidget::itemChanged, this, [this] { lstReference_ItemCheck(); });
  connect(lvUsers, &QTreeWidget::itemChanged, this, [this] { lvUsers_ItemCheck(); });
  connect(cmdAdvancedText, &QPushButton::clicked, this, [this] { cmdAdvancedText_Click(); });
  connect(cmdDateAdvanced, &QPushButton::clicked, this, [this] { cmdDateAdvanced_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

void frmOrvantaPowerSearch::Form_Load() {
  // The event types are cleared before being added, so another call still leaves exactly three
  // entries, with All Events selected.
  cmbEventType->clear();
  cmbEventType->addItems({"All Events", "Events With reminders", "Events Without Reminders"});
  cmbEventType->setCurrentIndex(0);
  for (const char* reference : kReferences) {
    auto* item = new QListWidgetItem(reference, lstReference);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Each user that gUsers lists becomes a checkable row of lvUsers.
  TreeWidgetReportList rows(lvUsers, /*checkable=*/true);
  gUsers.ListUsers(rows);
  // With three users, positions 0 and 1 are ticked and 3 is passed over, because topLevelItem
  // returns nullptr past the last row.
  for (int position : kTickedUsers)
    if (QTreeWidgetItem* user = lvUsers->topLevelItem(position))
      user->setCheckState(0, Qt::Checked);
  // Any Date is the starting option. The pickers are preset to 30 days either side of today for
  // when the between option is chosen.
  optDate[1]->setChecked(true);
  const QDate today = QDate::currentDate();
  dtpickSearch[0]->setDate(today.addDays(-30));
  dtpickSearch[1]->setDate(today.addDays(30));
  // Rebuilds txtUsers once more after all ticks are set, so its text does not depend on which
  // setCheckState calls emitted itemChanged.
  lvUsers_ItemCheck();
}

void frmOrvantaPowerSearch::lstReference_ItemCheck() {
  txtReference->setText(tickedTexts([this] { return lstReference->count(); },
                                    [this](int i) {
                                      const QListWidgetItem* item = lstReference->item(i);
                                      return std::pair(item->checkState() == Qt::Checked,
                                                       item->text());
                                    }));
}

void frmOrvantaPowerSearch::lvUsers_ItemCheck() {
  txtUsers->setText(tickedTexts([this] { return lvUsers->topLevelItemCount(); },
                                [this](int i) {
                                  const QTreeWidgetItem* user = lvUsers->topLevelItem(i);
                                  return std::pair(user->checkState(0) == Qt::Checked,
                                                   user->text(0));
                                }));
}

void frmOrvantaPowerSearch::cmdAdvancedText_Click() {
  // Cleared before the dialog opens, so after a Cancel it stays empty and the search text is
  // replaced by an empty string.
  gAdvancedSearchText.clear();
  frmSearchAdvancedOptions options(this);
  options.exec();
  txtSearch->setText(toQString(gAdvancedSearchText));
}

void frmOrvantaPowerSearch::cmdDateAdvanced_Click() {
  // Modal, and discarded when it closes: none of the dates it lists reach this window's criteria.
  frmDateGenerator dates(this);
  dates.exec();
}

PowerSearchValues frmOrvantaPowerSearch::Values() const {
  PowerSearchValues values;
  values.txtSearch = fromQString(txtSearch->text());
  values.txtReference = fromQString(txtReference->text());
  values.txtUsers = fromQString(txtUsers->text());
  // The last checked option wins. The three radio buttons share frameWhere, so at most one is
  // checked; if none is, optDate keeps whatever PowerSearchValues starts with.
  for (int i = 0; i < 3; ++i)
    if (optDate[i]->isChecked()) values.optDate = i;
  values.dtpickSearch[0] = fromQDate(dtpickSearch[0]->date());
  values.dtpickSearch[1] = fromQDate(dtpickSearch[1]->date());
  return values;
}

void frmOrvantaPowerSearch::runSearch(bool addToResults) {
  // The busy cursor stays on until runSearch returns, covering the write, the search and the
  // launch.
  platform::BusyCursor busy;
  const std::string folder = platform::ProgramFolder();
  // The global paths are set before WriteSearchRequest and RunServerSearch are given them, and
  // they stay set after the search returns.
  gFileCriteria = folder + "REQUEST.TXT";
  gFileOutput = folder + "RESULTS.TXT";
  gFileConfirm = folder + "RESULTS.TXT.OK";
  // Delete errors are gathered into ignored and never read, so a file that does not exist yet, as
  // on a first run, does not stop the search.
  if (!addToResults) {
    platform::IoError ignored;
    for (const std::string& path : {gFileCriteria, gFileOutput, gFileConfirm})
      platform::DeleteFile(path, ignored);
  }
  WriteSearchRequest(Values(), gFileCriteria);
  const SearchOutcome outcome =
      RunServerSearch(gFileCriteria, gFileOutput, gFileConfirm, addToResults);
  // A search the worker did not answer is logged with its failure text, and the results are still
  // opened below unless termination was requested.
  if (!outcome.answered) programLog().log(outcome.failure, 0);
  if (platform::TerminationRequested()) return;  // stopped: nothing to open
  // Linux has no "start" command: the test run opens its results as OK does.
  LaunchProgram(gFileOutput, false, "");
}

void frmOrvantaPowerSearch::cmdOK_Click() { runSearch(false); }

void frmOrvantaPowerSearch::cmdTest_Click() { runSearch(true); }
