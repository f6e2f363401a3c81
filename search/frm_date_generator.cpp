/*
 * A dialog that builds a list of dates from a start date, an end, and an interval; the end is
 * either a date or a count of length units. The constructor creates and lays out the widgets,
 * connects the buttons, and then calls Form_Load for the defaults. Calculate and OK both run
 * CalcDateRange, which turns the inputs into VB day numbers. It gets the days from DatesInRange
 * and fills lvDateList one row at a time.
 */
#include "frm_date_generator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "date_generator.h"
#include "platform/events.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_dates.h"
#include "qtplatform/qt_text.h"

namespace {

// The first two arrays must follow the order of LengthUnit and DateInterval, because CalcDateRange
// casts the combo index straight to those enums.
const char* const kLengthUnits[] = {"days", "weeks", "fortnights", "months", "quarters", "years"};
const char* const kIntervals[] = {"Day", "Week", "Fortnight", "Month", "Quarter", "Year"};
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace

// Each row shows DateRowText and keeps the yyyymmdd tag under Qt::UserRole. DoEvents runs after
// each row, so pending events are handled while a long list fills.
void AddDateRow(QTreeWidget* lv, long day) {
  auto* row = new QTreeWidgetItem(lv, {toQString(DateRowText(day))});
  row->setData(0, Qt::UserRole, toQString(DateRowTag(day)));
  platform::DoEvents();
}

// Each widget takes its VB control name as its object name; the option pair becomes optFinish(0)
// and optFinish(1). Form_Load runs last, once every widget exists.
frmDateGenerator::frmDateGenerator(QWidget* parent)
    : QDialog(parent),
      Frame1(named(new QGroupBox("Starting"), "Frame1")),
      dtPickDate(datePicker("dtPickDate", "ddd dd-MMM-yyyy")),
      Frame3(named(new QGroupBox("Finishing"), "Frame3")),
      optFinish{named(new QRadioButton("on this date"), "optFinish(0)"),
                named(new QRadioButton("after running for"), "optFinish(1)")},
      dtPickEndDate(datePicker("dtPickEndDate", "ddd dd-MMM-yyyy")),
      txtNumDays(named(new QLineEdit, "txtNumDays")),
      cmbLengthUnit(named(new QComboBox, "cmbLengthUnit")),
      Frame2(named(new QGroupBox("Date Interval runs every"), "Frame2")),
      cmbDays(named(new QComboBox, "cmbDays")),
      Label1(named(new QLabel("on these days"), "Label1")),
      lvDays(named(new QListWidget, "lvDays")),
      lvDateList(named(new QTreeWidget, "lvDateList")),
      Command1(named(new QPushButton("Calculate "), "Command1")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")) {
  setObjectName("frmDateGenerator");
  setWindowTitle("Create List of Dates");
  cmdOK->setDefault(true);  // Enter in a box is OK
  for (const char* unit : kLengthUnits) cmbLengthUnit->addItem(unit);
  for (const char* interval : kIntervals) cmbDays->addItem(interval);
  lvDateList->setHeaderLabels({"Date"});
  lvDateList->setRootIsDecorated(false);
  txtNumDays->setMaximumWidth(60);

  auto* starting = new QHBoxLayout(Frame1);
  starting->addWidget(dtPickDate);
  auto* finishing = new QGridLayout(Frame3);
  finishing->addWidget(optFinish[0], 0, 0);
  finishing->addWidget(dtPickEndDate, 0, 1, 1, 2);
  finishing->addWidget(optFinish[1], 1, 0);
  finishing->addWidget(txtNumDays, 1, 1);
  finishing->addWidget(cmbLengthUnit, 1, 2);
  auto* interval = new QGridLayout(Frame2);
  interval->addWidget(cmbDays, 0, 0);
  interval->addWidget(Label1, 1, 0);
  interval->addWidget(lvDays, 2, 0);

  auto* left = new QVBoxLayout;
  left->addWidget(Frame1);
  left->addWidget(Frame3);
  left->addWidget(Frame2, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(lvDateList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

// The defaults are a start of today, an end date three days later, and "after running for" 5 days,
// so Calculate at once lists five days from today. The weekday items are made checkable and start
// checked.
void frmDateGenerator::Form_Load() {
  const QDate today = QDate::currentDate();
  dtPickDate->setDate(today);
  dtPickEndDate->setDate(today.addDays(3));
  optFinish[1]->setChecked(true);
  txtNumDays->setText("5");
  cmbLengthUnit->setCurrentIndex(0);
  cmbDays->setCurrentIndex(0);
  lvDays->clear();
  for (const char* weekday : kWeekdays) {
    auto* item = new QListWidgetItem(weekday, lvDays);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

void frmDateGenerator::CalcDateRange() {
  platform::BusyCursor busy;
  lvDateList->clear();
  // The end comes from the date picker when "on this date" is checked, and otherwise from the
  // typed count. max(0, …) turns the -1 of a combo with no current item into the first entry.
  const long start = fromQDate(dtPickDate->date()).DayNumber();
  const long end =
      optFinish[0]->isChecked()
          ? fromQDate(dtPickEndDate->date()).DayNumber()
          : EndDayAfterRunning(start, vb::Val(fromQString(txtNumDays->text())),
                               static_cast<LengthUnit>(std::max(0, cmbLengthUnit->currentIndex())));
  const auto interval = static_cast<DateInterval>(std::max(0, cmbDays->currentIndex()));
  for (long day : DatesInRange(start, end, interval)) AddDateRow(lvDateList, day);
}

// The list is recalculated before accept, so it matches the inputs as they stand when OK is
// pressed.
void frmDateGenerator::cmdOK_Click() {
  CalcDateRange();
  accept();
}
