// An ordered, 1-based list of texts: filled by splitting a text, loaded from
// and saved to a file one item per line, and searched.
#pragma once

#include <string>
#include <vector>

class clsArray {
 public:
  // Empties the list; the size is a hint only.
  void init(long size);
  // Adds the pieces of text split at separator, blanks trimmed; empty pieces
  // add nothing. At most 99 pieces.
  void CreateByParsingText(const std::string& text, const std::string& separator);
  void Sort() {}               // kept for callers; does nothing
  void DisplayInListView() {}  // kept for callers; does nothing
  void Remove() {}             // kept for callers; does nothing
  // Adds every text a reader loop gets, the empty text of its final read too.
  long LoadFromDisk(const std::string& fileName, bool showCount);
  void SaveToDisk(const std::string& fileName) const;
  // Position of the first item equal to text; 0 when none.
  long GetIndexByText(const std::string& text, bool caseSensitive) const;
  // Always appends; any position but 1 is shown as not supported.
  void Add(const std::string& text, long position);
  void Count(long count) { countShadow_ = count; }  // does not change the items
  long Count() const { return static_cast<long>(items_.size()); }
  // Positions outside 1..Count read as "" and are not written.
  void Item(long position, const std::string& text);
  std::string Item(long position) const;

 private:
  long countShadow_ = 0;
  std::vector<std::string> items_;
};
