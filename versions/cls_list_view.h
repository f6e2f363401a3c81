// Wraps one report-style list and a default file: fills the list from text
// lists and files and writes it back, the version report among them. Every
// member does nothing before init; the file operations return false, with
// lastError(), when the file cannot be read or written.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/clsarray.h"
#include "platform/files.h"
#include "platform/report_list.h"

class clsListView {
 public:
  // An empty default file means tmp.txt in the program folder.
  void init(platform::ReportList* list, const std::string& defaultFile);
  // Report view with the headings of a layout: 1 "FileName"; 2 "Path";
  // 3 "FileName", "FileSize", "FileDateTime"; any other none.
  void SetColumns(std::int16_t layout);
  void LoadArray(const clsArray& list);
  // A row per file: its name, its length "###,###,###" and its time
  // "yyyy-mm-dd hh:mm:ss". Stops at a file that does not exist.
  bool LoadArrayAsFileList(const clsArray& list);
  void ExportListToHTML(const std::string& fileName, const std::string& fontName, int fontSize) {}
  // A row per non-empty line of the file.
  bool LoadList(const std::string& fileName);
  // The row texts, one a line, as the file's new content.
  bool SaveList(const std::string& fileName);
  void AddRecord(const std::string& text, const std::string& second, const std::string& third,
                 const std::string& fourth, const std::string& fifth);
  bool LoadAsDatabase(const std::string& separator, const std::string& fileName) {
    return LoadList(fileName);
  }
  // The version report: a title line, the headings and a line per row in
  // display order, every field followed by the separator.
  bool SaveAsDatabase(const std::string& separator, const std::string& fileName);

  const platform::IoError& lastError() const { return lastError_; }

 private:
  std::string fileOrDefault(const std::string& fileName) const;
  bool save(const std::string& fileName, const std::string& content);

  platform::ReportList* list_ = nullptr;
  std::string defaultFile_;
  platform::IoError lastError_;
};
