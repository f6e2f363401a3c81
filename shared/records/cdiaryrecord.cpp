/*
 * Implements the diary event: money text, validation, the reminder state against a clock,
 * creating, copying and clearing a record, and reading and writing the record line. The line is
 * built from LineFields in RecordLineFields order, and the extended form inserts the two amounts
 * before ActionToPerform. AssignRecord and ClearFields both replace the whole object and then
 * restore product_, so product_ survives every copy and reset.
 */
#include "cdiaryrecord.h"

#include <algorithm>
#include <array>

#include "foundation/text_utils.h"
#include "platform/dialogs.h"

namespace {

// Ten thousand units make one whole, which gives the four decimal places Currency keeps.
constexpr std::int64_t kUnitsPerWhole = 10000;

}  // namespace

std::string Currency::ToText() const {
  // Unsigned, so the most negative amount has a magnitude too.
  const bool negative = units_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / kUnitsPerWhole);
  std::string decimals = std::to_string(magnitude % kUnitsPerWhole);
  // Pads the fraction to four digits: 10500 units give "1" and "500", padded to "0500".
  decimals.insert(0, 4 - decimals.size(), '0');
  // Drops trailing zeros, so "0500" becomes "05" and gives "1.05". When all four digits are zero,
  // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string goes, so 20000 gives
  // "2".
  decimals.erase(decimals.find_last_not_of('0') + 1);
  if (!decimals.empty()) text += "." + decimals;
  return text;
}

std::string cDiaryRecord::Validation() const {
  std::string missing;
  if (details_.empty()) missing += "- no details have been entered\r\n";
  if (dateEvent_.empty()) missing += "- no date has been entered\r\n";
  if (timeEvent_.empty()) missing += "- no time has been entered\r\n";
  return missing;
}

int cDiaryRecord::IsThisEventIsReminder() const {
  return IsThisEventIsReminder(vb::DateTime::Now());
}

int cDiaryRecord::IsThisEventIsReminder(const vb::DateTime& now) const {
  // An empty date or time, or a time of "0000", has Val 0, so the event returns 0 before any
  // comparison.
  if (vb::Val(Trim(dateEvent_)) == 0 || vb::Val(Trim(timeEvent_)) == 0) return 0;
  // Dates and times are compared as text, which is their time order.
  const std::string today = vb::Format(now, "yyyymmdd");
  // The text comparison gives time order only while dateEvent_ is eight digits like today's
  // yyyymmdd; a date in another form compares character by character.
  if (dateEvent_ > today) return 2;
  if (dateEvent_ < today) return 3;
  // On today's date, a time equal to the current minute still counts as to come (1), and an
  // earlier one is past (3).
  return timeEvent_ >= vb::Format(now, "hhmm") ? 1 : 3;
}

void cDiaryRecord::init(const std::string& Details, const std::string& dte, const std::string& tme,
                        const std::string& ref, Currency Amount, const std::string& product) {
  const vb::DateTime now = vb::DateTime::Now();
  details_ = Details;
  // An empty date and an empty time both come from the same clock reading.
  dateEvent_ = dte.empty() ? vb::Format(now, "yyyymmdd") : dte;
  timeEvent_ = tme.empty() ? vb::Format(now, "hhmm") : tme;
  reference_ = ref;
  // A zero amount is not below Currency(), so it goes to the credit side; the other side keeps its
  // old value.
  if (Amount < Currency())
    amountDebit_ = Amount;
  else
    amountCredit_ = Amount;
  product_ = product;
  length_ = "1";
}

void cDiaryRecord::Delete() const {
  platform::MsgBox("TODO - delete the old event from the diary", platform::Buttons::OK);
}

void cDiaryRecord::AssignRecord(const cDiaryRecord* source) {
  if (!source) {
    ClearFields();
    return;
  }
  const std::string product = product_;  // has no property, so it is not copied
  *this = *source;
  product_ = product;
}

void cDiaryRecord::ClearFields() {
  const std::string product = product_;
  *this = cDiaryRecord();
  product_ = product;
  // The default-constructed record has all four flags false; a cleared record has them true.
  isConfirmedSave_ = true;
  isPrivate_ = true;
  isSavedOnClient_ = true;
  isSavedOnServer_ = true;
}

void cDiaryRecord::GetDiaryRecordFromText(const std::string& txt) {
  // Only the fifteen line fields are moved out; created date, time and users, amounts, group,
  // product and flags keep their values.
  RecordLineFields fields = ReadRecordLine(txt);
  id_ = std::move(fields[kLineID]);
  dateEvent_ = std::move(fields[kLineDateEvent]);
  reference_ = std::move(fields[kLineReference]);
  timeEvent_ = std::move(fields[kLineTimeEvent]);
  length_ = std::move(fields[kLineLength]);
  action_ = std::move(fields[kLineAction]);
  contactID_ = std::move(fields[kLineContactID]);
  url_ = std::move(fields[kLineURL]);
  jobToDoID_ = std::move(fields[kLineJobToDoID]);
  dateRemind_ = std::move(fields[kLineDateRemind]);
  timeRemind_ = std::move(fields[kLineTimeRemind]);
  priority_ = std::move(fields[kLinePriority]);
  status_ = std::move(fields[kLineStatus]);
  actionToPerform_ = std::move(fields[kLineActionToPerform]);
  details_ = std::move(fields[kLineDetails]);
}

bool cDiaryRecord::IsDiaryEventAfileAccess() const {
  // Autobackup counts only as a Reference, and PCFile counts in either field.
  return reference_ == "Autobackup" || action_ == "PCFile" || reference_ == "PCFile";
}

bool cDiaryRecord::IsDiaryEventPCUsage() const {
  return action_ == "Usage" || action_ == "PCUsage" || reference_ == "Usage" ||
         reference_ == "PCUsage";
}

bool cDiaryRecord::IsDiaryEventPrivate() const { return status_ == "Private"; }

bool cDiaryRecord::isDiaryRecordMeeting() const {
  return action_.starts_with("Meeting") || reference_.starts_with("Meeting");
}

RecordLineFields cDiaryRecord::LineFields() const {
  return {id_,         dateEvent_, reference_, timeEvent_,       length_,
          action_,     contactID_, url_,       jobToDoID_,       dateRemind_,
          timeRemind_, priority_,  status_,    actionToPerform_, details_};
}

std::string cDiaryRecord::FormatAsText(const std::string& fieldSep, bool oldDiaryFormat) const {
  const RecordLineFields line = LineFields();
  // HasRecordIdentity judges from the line fields alone, so a record that fails it writes nothing
  // in either form.
  if (!HasRecordIdentity(line)) return "";
  if (oldDiaryFormat) return WriteRecordFields(line, fieldSep);
  // The extended form puts the amounts between status and ActionToPerform.
  std::array<std::string, kRecordLineFieldCount + 2> extended;
  // Copies the fields from ID to status unchanged; the two amounts then move ActionToPerform and
  // Details two places on, making 17 fields.
  std::copy(line.begin(), line.begin() + kLineActionToPerform, extended.begin());
  extended[kLineActionToPerform] = amountDebit_.ToText();
  extended[kLineActionToPerform + 1] = amountCredit_.ToText();
  extended[kLineActionToPerform + 2] = line[kLineActionToPerform];
  extended[kLineActionToPerform + 3] = line[kLineDetails];
  return WriteRecordFields(extended, fieldSep);
}
