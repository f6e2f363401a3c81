// The date list generator offscreen: its start values and the list it fills.
#include "frm_date_generator.h"

#include <gtest/gtest.h>

#include "platform/vbruntime.h"
#include "qtplatform/qt_dates.h"
#include "qtplatform/qt_text.h"

namespace {

// A list row as the tests compare it: column 0's text and the tag stored under Qt::UserRole, both
// as std::string so the defaulted == compares whole rows.
struct Row {
  std::string text, tag;
  friend bool operator==(const Row&, const Row&) = default;
};

// Reads every top-level row of lvDateList in display order. An empty list gives an empty vector,
// so rows left over from an earlier calculation would show up as extra entries.
std::vector<Row> Rows(const frmDateGenerator& window) {
  std::vector<Row> rows;
  for (int i = 0; i < window.lvDateList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = window.lvDateList->topLevelItem(i);
    rows.push_back(
        {fromQString(item->text(0)), fromQString(item->data(0, Qt::UserRole).toString())});
  }
  return rows;
}

// The row expected for one date, in the same two formats the list uses. For example, 15 Jan 2007
// gives "Mon, 15-Jan-07" and "20070115".
Row RowOf(const QDate& date) {
  const vb::DateTime day = fromQDate(date);
  return {vb::Format(day, "ddd, dd-mmm-yy"), vb::Format(day, "yyyymmdd")};
}

// With the start values (a length of 5 days, a step of one Day and optFinish[1] ticked), the list
// runs from today for five days.
TEST(DateGeneratorWindow, StartValuesGiveFiveDaysFromToday) {
  frmDateGenerator window;
  const QDate today = QDate::currentDate();
  EXPECT_EQ(window.windowTitle(), "Create List of Dates");
  EXPECT_EQ(window.dtPickDate->date(), today);
  EXPECT_EQ(window.dtPickEndDate->date(), today.addDays(3));
  EXPECT_TRUE(window.optFinish[1]->isChecked());
  EXPECT_EQ(fromQString(window.txtNumDays->text()), "5");
  EXPECT_EQ(fromQString(window.cmbLengthUnit->currentText()), "days");
  EXPECT_EQ(window.cmbLengthUnit->count(), 6);
  EXPECT_EQ(fromQString(window.cmbDays->currentText()), "Day");
  ASSERT_EQ(window.lvDays->count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(window.lvDays->item(i)->checkState(), Qt::Checked);

  // Command1_Click only calls CalcDateRange, so this is the same calculation the button runs.
  window.Command1_Click();
  std::vector<Row> expected;
  // The rows are today to today+4: the length of 5 counts the start day, and the end picker's
  // today+3 does not end the list here.
  for (int i = 0; i < 5; ++i) expected.push_back(RowOf(today.addDays(i)));
  EXPECT_EQ(Rows(window), expected);
}

TEST(DateGeneratorWindow, OnThisDateRunsToTheEndPickersDayWithoutWeekdayFilter) {
  frmDateGenerator window;
  window.dtPickDate->setDate(QDate(2007, 1, 15));
  window.dtPickEndDate->setDate(QDate(2007, 2, 12));
  window.optFinish[0]->setChecked(true);
  window.cmbDays->setCurrentIndex(1);                    // Week
  window.lvDays->item(0)->setCheckState(Qt::Unchecked);  // Mon: read by nothing
  window.CalcDateRange();
  // A weekly step from Monday 15 Jan to the end picker's Monday 12 Feb gives 15, 22 and 29 Jan,
  // then 5 and 12 Feb. The end day is included because it falls on a step, and the unticked Monday
  // changes nothing.
  EXPECT_EQ(Rows(window), (std::vector<Row>{{"Mon, 15-Jan-07", "20070115"},
                                            {"Mon, 22-Jan-07", "20070122"},
                                            {"Mon, 29-Jan-07", "20070129"},
                                            {"Mon, 05-Feb-07", "20070205"},
                                            {"Mon, 12-Feb-07", "20070212"}}));
  window.CalcDateRange();
  EXPECT_EQ(Rows(window).size(), 5u) << "the list starts empty each time";
}

// With a length of 1 year and a Quarter step from 15 Jan 2007, the steps land on the 15th of Jan,
// Apr, Jul and Oct. The 15 Jan 2008 anniversary is not listed.
TEST(DateGeneratorWindow, OKCalculatesAndCloses) {
  frmDateGenerator window;
  window.dtPickDate->setDate(QDate(2007, 1, 15));
  window.txtNumDays->setText("1");
  window.cmbLengthUnit->setCurrentIndex(5);  // years
  window.cmbDays->setCurrentIndex(4);        // Quarter
  window.cmdOK_Click();
  // cmdOK_Click fills the list and accepts the dialog, so result() is Accepted and the rows can
  // still be read afterwards.
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(Rows(window), (std::vector<Row>{{"Mon, 15-Jan-07", "20070115"},
                                            {"Sun, 15-Apr-07", "20070415"},
                                            {"Sun, 15-Jul-07", "20070715"},
                                            {"Mon, 15-Oct-07", "20071015"}}));
}

}  // namespace
