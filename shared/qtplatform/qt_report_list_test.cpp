// The report list over a QTreeWidget: headings, rows as they are shown, and
// sorting without regard to case.
#include "qt_report_list.h"

#include <gtest/gtest.h>

namespace {

// Collects each row's first text in the widget's current order, so it shows the order sortItems
// left.
std::vector<std::string> FirstColumn(const TreeWidgetReportList& list) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < list.Count(); ++i) texts.push_back(list.Row(i).at(0));
  return texts;
}

TEST(TreeWidgetReportListTest, ShowsHeadingsAndRows) {
  QTreeWidget widget;
  TreeWidgetReportList list(&widget);
  list.SetColumns({"Program", "Version", "Size"});
  EXPECT_EQ(list.Columns(), (std::vector<std::string>{"Program", "Version", "Size"}));
  EXPECT_TRUE(widget.alternatingRowColors());
  // The empty middle text still counts as a column, while the one-text row reads back with one
  // column only.
  list.AddRow({"Gatherer", "", "Tool"});
  list.AddRow({"Monitor"});
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Row(0), (std::vector<std::string>{"Gatherer", "", "Tool"}));
  EXPECT_EQ(list.Row(1), (std::vector<std::string>{"Monitor"}));
  // There is no row 5, so Row gives an empty vector instead of failing.
  EXPECT_EQ(list.Row(5), std::vector<std::string>{});
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(TreeWidgetReportListTest, SortsWithoutRegardToCase) {
  QTreeWidget widget;
  TreeWidgetReportList list(&widget);
  list.SetColumns({"Program", "Version"});
  // The second column holds each name's first letter, so sorting by it gives the same order as
  // sorting by name.
  for (const char* name : {"outfitter", "Verscope", "INDEXER", "Gatherer", "monitor"})
    list.AddRow({name, std::string(name).substr(0, 1)});
  // A case-blind ascending sort gives G, I, m, o, V; a case-sensitive one would put Verscope
  // before monitor.
  widget.sortItems(0, Qt::AscendingOrder);
  EXPECT_EQ(FirstColumn(list),
            (std::vector<std::string>{"Gatherer", "INDEXER", "monitor", "outfitter", "Verscope"}));
  // Descending on the one-letter column gives the reverse of the ascending name order.
  widget.sortItems(1, Qt::DescendingOrder);
  EXPECT_EQ(FirstColumn(list),
            (std::vector<std::string>{"Verscope", "outfitter", "monitor", "INDEXER", "Gatherer"}));
}

// setReportStyle is called directly here, while AddRow still sets each row's columns.
TEST(TreeWidgetReportListTest, RowsAreTopLevelItemsWithTheirColumns) {
  QTreeWidget tree;
  setReportStyle(&tree, {"Date / Time", "Type", "Recent Messages"});
  TreeWidgetReportList rows(&tree);
  rows.AddRow({"Sat, 14:05:09", "DOWN", "Server has STOPPED"});
  rows.AddRow({"USER LIST"});
  // A path with a non-ASCII letter in valid UTF-8 must come back as the same characters.
  rows.AddRow({"--------", "Share point", "/srv/n\xc3\xa4tdata/"});
  EXPECT_EQ(rows.Count(), 3u);
  EXPECT_EQ(tree.columnCount(), 3);
  EXPECT_FALSE(tree.rootIsDecorated());
  EXPECT_EQ(tree.topLevelItem(0)->text(1), "DOWN");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "USER LIST");
  // A column the row never set reads as empty.
  EXPECT_EQ(tree.topLevelItem(1)->text(2), "");
  EXPECT_EQ(tree.topLevelItem(2)->text(2), QString::fromUtf8("/srv/n\xc3\xa4tdata/"));
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0u);
}

}  // namespace
