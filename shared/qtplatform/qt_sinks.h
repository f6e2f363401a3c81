// The platform's list and caption interfaces over Qt widgets.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include "platform/sinks.h"

class ListWidgetSink : public platform::ListSink {
 public:
  explicit ListWidgetSink(QListWidget* list) : list_(list) {}
  void AddItem(const std::string& text) override;
  void Clear() override { list_->clear(); }
  std::size_t Count() const override { return static_cast<std::size_t>(list_->count()); }

 private:
  QListWidget* list_;
};

class LabelSink : public platform::CaptionSink {
 public:
  explicit LabelSink(QLabel* label) : label_(label) {}
  void SetCaption(const std::string& text) override;

 private:
  QLabel* label_;
};

// A list view's rows; with checkable, each row has an unticked tick box.
class TreeWidgetSink : public platform::RowSink {
 public:
  explicit TreeWidgetSink(QTreeWidget* view, bool checkable = false)
      : view_(view), checkable_(checkable) {}
  void AddRow(const std::vector<std::string>& columns) override;
  void Clear() override { view_->clear(); }

 private:
  QTreeWidget* view_;
  bool checkable_;
};
