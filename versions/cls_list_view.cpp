/*
 * Binds a ReportList and a default file in init, then moves rows between that list and text files.
 * Each member that uses the list first checks that init gave one: loaders and savers return false,
 * AddRecord shows a message, and the rest do nothing. LoadList and the savers go through
 * fileOrDefault, so an empty name means the default file. The savers build the whole text in
 * memory and write it once through save. File failures are kept in lastError_.
 */
#include "cls_list_view.h"

#include <cerrno>
#include <ctime>

#include "platform/dialogs.h"
#include "platform/program.h"
#include "platform/vbruntime.h"

namespace {
// Lines in every saved file end with CRLF.
const char kEnd[] = "\r\n";
}  // namespace

void clsListView::init(platform::ReportList* list, const std::string& defaultFile) {
  list_ = list;
  // The default file is chosen once here, so a later empty file name always means this path.
  defaultFile_ = defaultFile.empty() ? platform::ProgramFolder() + "tmp.txt" : defaultFile;
}

std::string clsListView::fileOrDefault(const std::string& fileName) const {
  return fileName.empty() ? defaultFile_ : fileName;
}

void clsListView::SetColumns(std::int16_t layout) {
  if (!list_) return;
  // Layouts 0 and any number above 3 both fall to the default and clear the headings.
  switch (layout) {
    case 1:
      list_->SetColumns({"FileName"});
      break;
    case 2:
      list_->SetColumns({"Path"});
      break;
    case 3:
      list_->SetColumns({"FileName", "FileSize", "FileDateTime"});
      break;
    default:
      list_->SetColumns({});
      break;
  }
}

void clsListView::LoadArray(const clsArray& list) {
  if (!list_) return;
  list_->Clear();
  // clsArray is read from 1 to Count() inclusive.
  for (long i = 1; i <= list.Count(); ++i) list_->AddRow({list.Item(i)});
}

bool clsListView::LoadArrayAsFileList(const clsArray& list) {
  if (!list_) return false;
  // The list is cleared before the files are checked, so a missing file leaves the rows of the
  // files listed before it.
  list_->Clear();
  for (long i = 1; i <= list.Count(); ++i) {
    const std::string name = list.Item(i);
    const std::int64_t size = platform::FileSize(name);
    std::time_t time = 0;
    // A negative size or an unreadable time is recorded as ENOENT for that name and stops the load
    // at once.
    if (size < 0 || !platform::FileTime(name, time)) {
      lastError_ = platform::MakeIoError(ENOENT, name);
      return false;
    }
    // An empty file shows an empty size, because 0 formats to nothing.
    list_->AddRow({name, vb::Format(static_cast<double>(size), "###,###,###"),
                   vb::Format(vb::DateTime::FromTime(time), "yyyy-mm-dd hh:mm:ss")});
  }
  return true;
}

bool clsListView::LoadList(const std::string& fileName) {
  if (!list_) return false;
  std::string content;
  // The file is read before the list is cleared, so a failed read leaves the old rows in place.
  if (!platform::ReadWholeFile(fileOrDefault(fileName), content, lastError_)) return false;
  list_->Clear();
  for (const std::string& line : platform::SplitLines(content))
    if (!line.empty()) list_->AddRow({line});
  return true;
}

bool clsListView::save(const std::string& fileName, const std::string& content) {
  // The whole content replaces the file in one call; errors land in lastError_.
  return platform::ReplaceFile(fileOrDefault(fileName), content, lastError_);
}

bool clsListView::SaveList(const std::string& fileName) {
  if (!list_) return false;
  std::string content;
  for (std::size_t i = 0; i < list_->Count(); ++i) {
    const std::vector<std::string> row = list_->Row(i);
    // Only the first column of each row is saved, and a row with no fields gives an empty line.
    content += (row.empty() ? "" : row[0]) + kEnd;
  }
  return save(fileName, content);
}

void clsListView::AddRecord(const std::string& text, const std::string& second,
                            const std::string& third, const std::string& fourth,
                            const std::string& fifth) {
  if (!list_) {
    platform::MsgBox(
        "Error occurred adding a record to the listview - is it initialised?\r\n"
        "Object variable or With block variable not set");
    return;
  }
  list_->AddRow({text, second, third, fourth, fifth});
}

bool clsListView::SaveAsDatabase(const std::string& separator, const std::string& fileName) {
  if (!list_) return false;
  // The title line carries the current time, so two reports never compare equal on this line.
  std::string content = "Report on Quillmoor Softwares Orvanta program versions, created " +
                        vb::Format(vb::DateTime::Now(), "dd-MMM-yyyy hh:mm:ss") + kEnd;
  const std::vector<std::string> columns = list_->Columns();
  // Every heading, the last included, is followed by the separator.
  for (const std::string& heading : columns) content += heading + separator;
  content += kEnd;
  for (std::size_t i = 0; i < list_->Count(); ++i) {
    const std::vector<std::string> row = list_->Row(i);
    // Each row is cut or padded to the heading count. With three headings, {"Monitor"} gives
    // "Monitor,,," and a four-field row loses its fourth field. Fields are written as they are,
    // even when they contain the separator.
    content += (row.empty() ? "" : row[0]) + separator;
    for (std::size_t column = 1; column < columns.size(); ++column)
      content += (column < row.size() ? row[column] : "") + separator;
    content += kEnd;
  }
  return save(fileName, content);
}
