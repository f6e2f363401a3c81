// What the logic hands its output to where a window would show it: a list box
// or a caption. Windows implement these with their widgets, tests in memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class ListSink {
 public:
  virtual ~ListSink() = default;
  virtual void AddItem(const std::string& text) = 0;
  virtual void Clear() = 0;
  virtual std::size_t Count() const = 0;
};

// A list view: rows of columns.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void AddRow(const std::vector<std::string>& columns) = 0;
  virtual void Clear() = 0;
  virtual std::size_t Count() const = 0;
};

class CaptionSink {
 public:
  virtual ~CaptionSink() = default;
  virtual void SetCaption(const std::string& text) = 0;
};

class MemoryList : public ListSink {
 public:
  void AddItem(const std::string& text) override { items.push_back(text); }
  void Clear() override { items.clear(); }
  std::size_t Count() const override { return items.size(); }
  std::vector<std::string> items;
};

class MemoryCaption : public CaptionSink {
 public:
  void SetCaption(const std::string& text) override { caption = text; }
  std::string caption;
};

class MemoryRows : public RowSink {
 public:
  void AddRow(const std::vector<std::string>& columns) override { rows.push_back(columns); }
  void Clear() override { rows.clear(); }
  std::size_t Count() const override { return rows.size(); }
  std::vector<std::vector<std::string>> rows;
};

}  // namespace platform
