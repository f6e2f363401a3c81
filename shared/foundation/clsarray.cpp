/*
 * Keeps the texts in a vector and maps the 1-based positions that callers use onto its 0-based
 * indexes. Splitting, loading from a file and Add all append, so only init empties the list.
 */
#include "clsarray.h"

#include "cfileio.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
#include "text_utils.h"

namespace {
constexpr std::size_t kParsedPieces = 100;
}  // namespace

void clsArray::init(long size) {
  items_.clear();
  // A size of zero or below still reserves one slot, and reserving never changes Count.
  items_.reserve(static_cast<std::size_t>(size > 0 ? size : 1));
}

void clsArray::CreateByParsingText(const std::string& text, const std::string& separator) {
  // Splitting fills at most these 100 slots, and slot 0 goes to the text before the prepended
  // separator, so one call adds at most 99 items; the test expects an error to be logged past
  // that.
  std::vector<std::string> pieces(kParsedPieces);
  splitTextIntoFields(pieces, separator + text, 0, separator);
  // Piece 0 is the empty text before the leading separator.
  for (std::size_t i = 1; i < pieces.size(); ++i)
    if (!pieces[i].empty()) items_.push_back(Trim(pieces[i]));
}

long clsArray::LoadFromDisk(const std::string& fileName, bool showCount) {
  cFileIO file;
  file.init(fileName);
  file.OpenFile("INPUT");
  long count = 0;
  // A file of two lines that each end in a line break gives three items here, the last one empty,
  // and count follows the items added.
  while (file.moreData()) {
    items_.push_back(file.getLine());
    ++count;
  }
  file.closeFile();
  if (showCount)
    platform::MsgBox("Read in " + vb::Format(static_cast<double>(count), "###,###,###") +
                     " lines \r\n from file " + fileName);
  return count;
}

void clsArray::SaveToDisk(const std::string& fileName) const {
  cFileIO file;
  file.init(fileName);
  file.OpenFile("OUTPUT");
  for (const auto& item : items_) file.printLine(item);
  file.closeFile();
}

long clsArray::GetIndexByText(const std::string& text, bool caseSensitive) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    bool equal = caseSensitive ? items_[i] == text : platform::EqualsNoCase(items_[i], text);
    if (equal) return static_cast<long>(i) + 1;
  }
  return 0;
}

void clsArray::Add(const std::string& text, long position) {
  if (position != 1) platform::MsgBox("ndx isnt setup to add at specific point yet");
  items_.push_back(text);
}

void clsArray::Item(long position, const std::string& text) {
  if (position >= 1 && position <= Count()) items_[static_cast<std::size_t>(position - 1)] = text;
}

std::string clsArray::Item(long position) const {
  if (position < 1 || position > Count()) return "";
  return items_[static_cast<std::size_t>(position - 1)];
}
