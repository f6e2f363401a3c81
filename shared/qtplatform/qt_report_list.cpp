/*
 * Adapts a QTreeWidget to the platform's report list. Rows are added as CaseBlindItem rows, so
 * sorting ignores ASCII case. Headings, count and rows are read back from the widget's header and
 * top-level items. setReportStyle sets the flat, one-line-per-row look, and SetColumns uses it and
 * adds alternating colours.
 */
#include "qt_report_list.h"

#include "platform/files.h"
#include "qt_text.h"

// Compares the upper-cased texts of the column the tree sorts by, or column 0 when the item is in
// no tree, so "monitor" sorts after "INDEXER".
bool CaseBlindItem::operator<(const QTreeWidgetItem& other) const {
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  return platform::UpperAscii(fromQString(text(column))) <
         platform::UpperAscii(fromQString(other.text(column)));
}

// Sets columns 0 to n-1 from texts, and columns past the last text stay unset; the list owns the
// new item.
CaseBlindItem* addReportRow(QTreeWidget* list, const std::vector<std::string>& texts) {
  auto* item = new CaseBlindItem(list);
  for (std::size_t i = 0; i < texts.size(); ++i)
    item->setText(static_cast<int>(i), toQString(texts[i]));
  return item;
}

// The tick box is added only when the list was made checkable, and each new row starts unticked in
// column 0.
void TreeWidgetReportList::AddRow(const std::vector<std::string>& texts) {
  CaseBlindItem* row = addReportRow(list_, texts);
  if (!checkable_) return;
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Unchecked);
}

void setReportStyle(QTreeWidget* tree, const QStringList& columns) {
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setUniformRowHeights(true);
  tree->setColumnCount(static_cast<int>(columns.size()));
  tree->setHeaderLabels(columns);
  tree->setHeaderHidden(false);
}

void TreeWidgetReportList::SetColumns(const std::vector<std::string>& headings) {
  QStringList labels;
  for (const std::string& heading : headings) labels << toQString(heading);
  setReportStyle(list_, labels);
  list_->setAlternatingRowColors(true);
}

std::vector<std::string> TreeWidgetReportList::Columns() const {
  std::vector<std::string> headings;
  const QTreeWidgetItem* header = list_->headerItem();
  // Reads one heading per column the widget has, so the result is as long as the column count.
  for (int i = 0; i < list_->columnCount(); ++i) headings.push_back(fromQString(header->text(i)));
  return headings;
}

std::size_t TreeWidgetReportList::Count() const {
  return static_cast<std::size_t>(list_->topLevelItemCount());
}

std::vector<std::string> TreeWidgetReportList::Row(std::size_t index) const {
  std::vector<std::string> texts;
  const QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(index));
  // An index past the last row gives an empty vector; a row's columnCount covers only the columns
  // it set, so a short row gives a short vector.
  if (!item) return texts;
  for (int i = 0; i < item->columnCount(); ++i) texts.push_back(fromQString(item->text(i)));
  return texts;
}
