/*
 * Names the monthly diary data files inside gDiaryDataPath, creates a month's file when it is
 * asked for, lists those files, and builds new record identifiers. An identifier is a one-letter
 * prefix, an eight-digit date and a sequence number. GetUniqueID reads a file, finds the highest
 * identifier of the record's date and passes it to createNextID, which keeps the prefix and counts
 * on. CreateDiaryDataFileList calls GetDiaryFileNameForDate for each month of a range, so listing
 * a range also creates that range's missing files. The naming and listing functions do nothing
 * while gDiaryDataPath is blank.
 */
#include "mod_diary.h"

#include <utility>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"

std::string gDiaryDataPath;

namespace {

// Offsets 1 to 8 hold the date, and the sequence number starts at kDateEnd.
constexpr std::size_t kDateEnd = 9;  // prefix letter and "yyyymmdd"

// A folder made only of spaces counts as none, just like an empty one.
bool haveDiaryFolder() { return !Trim(gDiaryDataPath).empty(); }

std::string monthFileName(const vb::DateTime& date) {
  // For 17 March 2003 this gives "D200303.dat". The day is dropped, so every date of a month maps
  // to one file.
  return "D" + vb::Format(date, "yyyymm") + ".dat";
}

// The name without its folder.
std::string baseName(const std::string& path) {
  // Both kinds of slash count as separators, and a name with neither is returned whole.
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The number after the date of an identifier, as its digits without leading
// zeros ("" for none), so that sequence numbers of any length compare and
// count on: 10000 follows 9999.
std::string sequenceNumber(const std::string& id) {
  // For "D200303050012" the scan skips the zeros at 9 and 10 and returns "12". An all-zero or
  // missing number gives "", which plusOne turns into "1".
  std::size_t start = kDateEnd;
  while (start < id.size() && id[start] == '0') ++start;
  std::size_t end = start;
  while (end < id.size() && id[end] >= '0' && id[end] <= '9') ++end;
  return start < end ? id.substr(start, end - start) : "";
}

// Both are numbers as sequenceNumber gives them.
bool lessThan(const std::string& number, const std::string& other) {
  // Without leading zeros, a longer digit string is the larger number. At equal length, character
  // order is numeric order, so "10000" beats "9999".
  if (number.size() != other.size()) return number.size() < other.size();
  return number < other;
}

// Adds one in decimal, carrying from the right: "129" becomes "130", "9999" becomes "10000", and
// "" becomes "1".
std::string plusOne(std::string number) {
  for (std::size_t i = number.size(); i-- > 0;) {
    if (number[i] != '9') {
      ++number[i];
      return number;
    }
    number[i] = '0';
  }
  return "1" + number;
}

// The identifier of a record line: the text before its first separator.
std::string identifierOf(const std::string& line, const std::string& separator) {
  // When no separator is found, find returns npos and substr keeps the whole line.
  return separator.empty() ? line : line.substr(0, line.find(separator));
}

// Keeps the highest of the identifiers offered, by sequence number.
class HighestID {
 public:
  void Offer(std::string id) {
    std::string number = sequenceNumber(id);
    // The first offer is always taken. A later one replaces it only with a higher number, or with
    // an equal number and a greater identifier string, so a duplicate offer changes nothing.
    if (!id_.empty() && (lessThan(number, number_) || (number == number_ && id <= id_))) return;
    number_ = std::move(number);
    id_ = std::move(id);
  }
  const std::string& id() const { return id_; }

 private:
  std::string id_;
  std::string number_;
};

}  // namespace

std::string GetDiaryFileNameForDate(const vb::DateTime& date) {
  const std::string fileName = monthFileName(date);
  if (!haveDiaryFolder()) {
    // Never a file in whatever the working folder happens to be.
    programLog().log("ErrGetDiaryFileNameForDate: no diary folder for " + fileName, 0);
    platform::MsgBox("There is no folder for the diary data files - cant create " + fileName,
                     platform::Buttons::OK, "Problem creating datafile", platform::Icon::Critical);
    return "";
  }
  const std::string name = JoinPath(gDiaryDataPath, fileName);
  platform::IoError error;
  // An existing file is left untouched, and only a missing one gets an empty line appended to
  // create it. When that fails, the error is reported but the name is still returned.
  if (!platform::FileExists(name) && !platform::AppendLine(name, "", error)) {
    programLog().log("ErrGetDiaryFileNameForDate: Cant open " + name, 0);
    platform::MsgBox("Cant open the file " + name + "\r\nMake sure another program is not using it",
                     platform::Buttons::OK, "Problem creating datafile", platform::Icon::Critical);
  }
  return name;
}

std::string GetUniqueID(const std::string& fileName, const vb::DateTime& recordDate,
                        const std::string& separator) {
  std::string content;
  platform::IoError error;
  // A missing or unreadable file gives "" after a message box, and nothing is created here.
  if (!platform::ReadWholeFile(fileName, content, error)) {
    platform::MsgBox("Cant open filename '" + fileName + "'");
    return "";
  }
  const std::vector<std::string> lines = platform::SplitLines(content);
  const std::string first = lines.empty() ? "" : lines[0];
  std::string prefix;
  // A heading line starting with "ID" means "C", otherwise the first line's own first character is
  // used. An empty first line falls back to the file name's first letter, e.g. "D" for
  // D200303.dat.
  if (first.starts_with("ID"))
    prefix = "C";  // a heading line
  else if (!first.empty())
    prefix = Trim(first.substr(0, 1));
  else
    prefix = baseName(fileName).substr(0, 1);
  const std::string date = vb::Format(recordDate, "yyyymmdd");
  // A one-letter prefix plus the date makes key kDateEnd characters long, the length each line's
  // start is compared against.
  const std::string key = prefix + date;

  // Records of the date under another prefix (a heading file holding "D"
  // records) still take sequence numbers, so they count when the key finds
  // none.
  HighestID ofKey, ofDate;
  for (const std::string& line : lines) {
    if (line.substr(0, kDateEnd) == key) {
      ofKey.Offer(identifierOf(line, separator));
      continue;
    }
    std::string id = identifierOf(line, separator);
    // The size check keeps compare within the identifier, and offsets 1 to 8 match the date
    // whatever the prefix.
    if (id.size() >= kDateEnd && id.compare(1, 8, date) == 0) ofDate.Offer(std::move(id));
  }
  // Records under the file's own prefix win. Records of the date under another prefix are used
  // only when there are none, and createNextID then keeps that other prefix.
  const std::string& old = ofKey.id().empty() ? ofDate.id() : ofKey.id();
  if (!old.empty()) {
    programLog().log("GetUniqueID : old ID = " + old, 3);
    return createNextID(recordDate, old);
  }
  // With no record of the date, the first line no longer matters and the extension decides, in any
  // case: ".dat" gives "D", anything else "C".
  const std::string extension = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : "";
  return (platform::UpperAscii(extension) == "DAT" ? "D" : "C") + date + "0001";
}

std::string createNextID(const vb::DateTime& recordDate, const std::string& oldID) {
  if (oldID.empty()) {
    programLog().log("createNextID was passed null ID", 1);
    return "";
  }
  // The year is written without padding, and after the message the identifier is still built from
  // it.
  const std::string year = std::to_string(recordDate.year);
  if (year.size() < 4)
    platform::MsgBox(
        "ERROR - txtYear in getUniqueID is less than 4 digits - what the hell is going on here ?");
  const std::string newDate = year + vb::Format(recordDate, "mmdd");
  // For a one-character oldID, substr(1, 8) gives "", so the dates differ and numbering restarts.
  const std::string oldDate = oldID.substr(1, 8);
  // On the same date it counts on: "D200303050009" on 5 March 2003 gives "9", then "10", padded to
  // "0010". A different date restarts at "1", padded to "0001".
  std::string padded = oldDate == newDate ? plusOne(sequenceNumber(oldID)) : "1";
  if (padded.size() < 4) padded.insert(0, 4 - padded.size(), '0');
  const std::string id = oldID.substr(0, 1) + newDate + padded;
  programLog().log("createNextID = " + id, 3);
  return id;
}

int CreateDiaryDataFileList(const vb::DateTime& fromDate, const vb::DateTime& toDate,
                            std::vector<std::string>& files, bool allFiles) {
  files.clear();
  if (!haveDiaryFolder()) {
    programLog().log("CreateDiaryDataFileList: no diary folder - no data files listed", 0);
    return 0;
  }
  if (allFiles) {
    // Each match of the pattern is checked again for a ".DAT" ending in any case.
    for (const std::string& name : platform::ListFiles(gDiaryDataPath, "D*.DAT"))
      if (platform::UpperAscii(name).ends_with(".DAT"))
        files.push_back(JoinPath(gDiaryDataPath, name));
    if (files.empty())
      programLog().log("hmmm.. cant seem to find any datafiles - aborting CreateDiaryDataFileList",
                       0);
    return static_cast<int>(files.size());
  }

  // Months are counted from year zero so that a range can cross years. December 2003 is 2003*12+11
  // = 24047, and 24048 becomes year 2004, month 1.
  const int firstMonth = fromDate.year * 12 + fromDate.month - 1;
  const int lastMonth = toDate.year * 12 + toDate.month - 1;
  std::vector<std::string> monthNames;
  for (int month = firstMonth; month <= lastMonth; ++month) {
    const vb::DateTime first{month / 12, month % 12 + 1, 1};
    // The first month uses fromDate and later ones their first day, and only year and month reach
    // the name. Each call creates the month's file when it is missing.
    monthNames.push_back(baseName(GetDiaryFileNameForDate(month == firstMonth ? fromDate : first)));
  }
  // An inverted range leaves monthNames empty and returns before listing, so no message is shown.
  if (monthNames.empty()) return 0;
  const std::vector<std::string> listing = platform::ListFiles(gDiaryDataPath, "D*.dat");
  if (listing.empty()) {
    platform::MsgBox("There are no datafiles in the directory " + gDiaryDataPath);
    return 0;
  }
  // A client's D200303.DAT is March's file as much as D200303.dat is.
  for (const std::string& name : listing)
    for (const std::string& month : monthNames)
      if (platform::EqualsNoCase(name, month)) {
        // Stopping at the first matching month adds each listed file at most once, in the
        // listing's order.
        files.push_back(JoinPath(gDiaryDataPath, name));
        break;
      }
  return static_cast<int>(files.size());
}
