// The network, CSV and HTML forms of an event, and the CSV import.
#include "cdiaryrecord.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kCsvHeadings = 100;
constexpr std::size_t kCsvValues = 200;

// A CSV line as the importer reads it: a double quote opens or closes a
// quoted part and is dropped, "" inside one is a kept quote; a comma outside
// quotes becomes the character 31, which a field itself cannot hold, so one
// in the text becomes a blank.
void RewriteCsvLine(std::string& txt) {
  std::string out;
  bool inQuotes = false;
  for (std::size_t i = 0; i < txt.size(); ++i) {
    const char c = txt[i];
    if (c == '"') {
      if (inQuotes && i + 1 < txt.size() && txt[i + 1] == '"') {
        out += '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (c == kRecordSeparator) {
      out += ' ';
    } else if (c == ',' && !inQuotes) {
      out += kRecordSeparator;
    } else {
      out += c;
    }
  }
  txt = out;
}

// The rewritten line with a separator before and after, split: index 0 is
// empty and column k lands at index k. Columns past the list's places are
// left out.
std::vector<std::string> SplitCsvLine(const std::string& txt, std::size_t places) {
  std::vector<std::string> fields(places);
  const std::string separator(1, kRecordSeparator);
  splitTextIntoFields(fields, separator + txt + separator, 0, separator);
  return fields;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The heading a column is known by, or "" for one the import ignores.
std::string KnownHeading(const std::string& trimmed, bool withLocation) {
  if (trimmed == "DATE" || trimmed == "EVENTDATE" || trimmed == "DATEEVENT") return "DATE";
  if (trimmed == "TIME" || trimmed == "EVENTTIME" || trimmed == "TIMEEVENT") return "TIME";
  if (trimmed == "LOCATION" && withLocation) return "URL";
  if (trimmed == "DETAILS" || trimmed == "TITLE" || trimmed == "NOTES") return "DETAILS";
  return "";
}

}  // namespace

std::string cDiaryRecord::FormatDiaryRecordForNetwork(const cDiaryRecord& diary,
                                                      const std::string& fieldSep,
                                                      const std::string& recordSep,
                                                      const std::string& gStrSecuritySetting) {
  if (Trim(diary.id_).empty() && Trim(diary.reference_).empty() &&
      Trim(diary.timeRemind_).empty() && Trim(diary.details_).empty()) {
    programLog().log("This record does not have an id - " + diary.dateRemind_ + " " +
                         diary.timeRemind_ + " " + diary.details_,
                     3);
    return "";
  }
  if ((diary.IsDiaryEventAfileAccess() || diary.IsDiaryEventPCUsage()) &&
      gStrSecuritySetting != "4")
    return "";
  if (diary.status_ == "Private") return "";
  const std::string level = Trim(gStrSecuritySetting);
  if (level == "0" || level.empty()) return "";

  RecordLineFields fields = diary.LineFields();
  if (level == "1") {
    fields = RecordLineFields{};
    fields[kLineID] = diary.id_;
    fields[kLineDateEvent] = diary.dateEvent_;
    fields[kLineTimeEvent] = diary.timeEvent_;
    fields[kLineLength] = diary.length_;
  } else if (level == "2") {
    for (RecordLinePosition hidden : {kLineJobToDoID, kLinePriority, kLineStatus, kLineDetails})
      fields[hidden].clear();
  } else if (level != "3" && level != "4") {
    return recordSep;
  }
  return WriteRecordFields(fields, fieldSep) + recordSep;
}

std::string cDiaryRecord::FormatDiaryRecordAsCSV(const std::string& fieldSep,
                                                 const std::string& recordSep) const {
  const RecordLineFields fields = LineFields();
  if (!HasRecordIdentity(fields)) {
    programLog().log(
        "This record does not have an id - " + dateEvent_ + " " + timeEvent_ + " " + details_, 3);
    return "";
  }
  return WriteRecordFields(fields, fieldSep, FieldQuoting::Csv) + recordSep;
}

std::string cDiaryRecord::FormatDiaryRecordAsHTML() const {
  return "<TD valign=top width=40>" + EscapeHtml(timeEvent_) + "</td>" + "<td valign=top >" +
         EscapeHtml(details_) + "</td>" + "</tr>";
}

void cDiaryRecord::ParseCSVHeader(std::string& txt, std::vector<std::string>& flds,
                                  bool withLocation) {
  RewriteCsvLine(txt);
  flds = SplitCsvLine(txt, kCsvHeadings);
  bool told = false;
  for (std::string& heading : flds) {
    const std::string upper = platform::UpperAscii(heading);
    const std::string trimmed = Trim(upper);
    const std::string known = KnownHeading(trimmed, withLocation);
    if (!known.empty() || trimmed.empty()) {
      heading = known;
      continue;
    }
    heading = upper;
    if (told) continue;
    told = true;
    platform::MsgBox("Unknown Field in ParseCSVHeader :\r\n\r\n" + upper +
                         "\r\n\r\nThis import will continue, but will ignore this field - you can "
                         "edit this file with a text editor and retry the import",
                     platform::Buttons::OK, "Dont know how to Parse this Field Heading",
                     platform::Icon::Critical);
  }
}

void cDiaryRecord::ParseCSVRecord(std::string& txt, const std::vector<std::string>& flds) {
  RewriteCsvLine(txt);
  const std::vector<std::string> values = SplitCsvLine(txt, kCsvValues);
  init("", "", "", "", Currency(), "");
  // Every line of an import shares this ID; the date is today's, from init.
  id_ = "D" + dateEvent_ + "0000";
  for (std::size_t index = 1; index < kCsvHeadings && index < flds.size(); ++index) {
    if (flds[index] == "DATE")
      dateEvent_ = values[index];
    else if (flds[index] == "DETAILS")
      details_ = values[index];
    else if (flds[index] == "URL")
      url_ = values[index];
  }
}
