// The list-view interfaces over a report-style QTreeWidget, whose rows sort
// by the displayed text without regard to case.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "platform/report_list.h"

// Makes tree a list view in report style with these column heads: one row a
// line, nothing to expand.
void setReportStyle(QTreeWidget* tree, const QStringList& columns);

// A row whose texts compare without regard to (ASCII) case when its list sorts.
class CaseBlindItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override;
};

// Adds a row of texts (the row's text, then its sub-items) at the end of list.
CaseBlindItem* addReportRow(QTreeWidget* list, const std::vector<std::string>& texts);

class TreeWidgetReportList : public platform::ReportList {
 public:
  // With checkable, each row has an unticked tick box.
  explicit TreeWidgetReportList(QTreeWidget* list, bool checkable = false)
      : list_(list), checkable_(checkable) {}
  void AddRow(const std::vector<std::string>& texts) override;
  void Clear() override { list_->clear(); }
  // Also gives the rows alternating colours.
  void SetColumns(const std::vector<std::string>& headings) override;
  std::vector<std::string> Columns() const override;
  std::size_t Count() const override;
  std::vector<std::string> Row(std::size_t index) const override;

 private:
  QTreeWidget* list_;
  bool checkable_;
};
