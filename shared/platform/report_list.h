// A list view in report style, as the version viewer's list helper fills and
// reads it: column headings, and rows of a text with its sub-items. Windows
// implement it over their list view, tests in memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sinks.h"

namespace platform {

class ReportList : public RowSink {
 public:
  // AddRow takes the row's text, then its sub-items; Clear removes every row;
  // Count is the number of rows.

  // Report view with exactly these column headings.
  virtual void SetColumns(const std::vector<std::string>& headings) = 0;
  virtual std::vector<std::string> Columns() const = 0;
  // The row at index in display order: its text, then the sub-items it has.
  virtual std::vector<std::string> Row(std::size_t index) const = 0;
};

class MemoryReportList : public ReportList {
 public:
  void AddRow(const std::vector<std::string>& texts) override { rows.push_back(texts); }
  void Clear() override { rows.clear(); }
  void SetColumns(const std::vector<std::string>& headings) override {
    columns = headings;
    reportView = true;
  }
  std::vector<std::string> Columns() const override { return columns; }
  std::size_t Count() const override { return rows.size(); }
  std::vector<std::string> Row(std::size_t index) const override { return rows.at(index); }

  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  bool reportView = false;
};

}  // namespace platform
