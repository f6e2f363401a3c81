// The platform's list-view interface over a report-style QTreeWidget: one
// top-level row a call, one column a text, nothing to expand.
#pragma once

#include <QStringList>
#include <QTreeWidget>

#include "platform/sinks.h"

class TreeRowSink : public platform::RowSink {
 public:
  explicit TreeRowSink(QTreeWidget* tree) : tree_(tree) {}
  void AddRow(const std::vector<std::string>& columns) override;
  void Clear() override { tree_->clear(); }
  std::size_t Count() const override {
    return static_cast<std::size_t>(tree_->topLevelItemCount());
  }

 private:
  QTreeWidget* tree_;
};

// Makes tree a list view in report style with these column heads.
void setReportStyle(QTreeWidget* tree, const QStringList& columns);
