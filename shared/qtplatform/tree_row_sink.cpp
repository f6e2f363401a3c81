/*
 * Implements the row sink over a QTreeWidget with one top-level item per AddRow, plus a
 * setReportStyle that sets headings and the flat look but not alternating colours.
 */
#include "tree_row_sink.h"

#include "qt_text.h"

void TreeRowSink::AddRow(const std::vector<std::string>& columns) {
  auto* row = new QTreeWidgetItem(tree_);
  for (std::size_t i = 0; i < columns.size(); ++i)
    row->setText(static_cast<int>(i), toQString(columns[i]));
}

void setReportStyle(QTreeWidget* tree, const QStringList& columns) {
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setUniformRowHeights(true);
  tree->setHeaderLabels(columns);
}
