/*
 * Checks that rows added through TreeRowSink become top-level items of a report-style tree, that
 * the three headings give three columns, and that Clear empties it.
 */
#include "qtplatform/tree_row_sink.h"

#include <gtest/gtest.h>

TEST(TreeRowSink, RowsAreTopLevelItemsWithTheirColumns) {
  QTreeWidget tree;
  setReportStyle(&tree, {"Date / Time", "Type", "Recent Messages"});
  TreeRowSink rows(&tree);
  rows.AddRow({"Sat, 14:05:09", "DOWN", "Server has STOPPED"});
  rows.AddRow({"USER LIST"});
  rows.AddRow({"--------", "Share point", "/srv/n\xc3\xa4tdata/"});
  EXPECT_EQ(rows.Count(), 3u);
  EXPECT_EQ(tree.columnCount(), 3);
  EXPECT_FALSE(tree.rootIsDecorated());
  EXPECT_EQ(tree.topLevelItem(0)->text(1), "DOWN");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "USER LIST");
  // The one-text row leaves its other columns empty.
  EXPECT_EQ(tree.topLevelItem(1)->text(2), "");
  EXPECT_EQ(tree.topLevelItem(2)->text(2), QString::fromUtf8("/srv/n\xc3\xa4tdata/"));
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0u);
}
