// One diary event (appointment, task, reminder, meeting or logged activity):
// text fields, a few flags and two money amounts, read from and written to the
// diary record line.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vbruntime.h"
#include "record_line.h"

// A money amount to four decimal places, kept exactly as ten-thousandths.
class Currency {
 public:
  constexpr Currency() = default;
  static constexpr Currency FromTenThousandths(std::int64_t units) { return Currency(units); }
  constexpr std::int64_t TenThousandths() const { return units_; }
  // Decimal text for the extended record form: "-" when negative, "." before
  // only the decimals needed, no thousands separator, "0" for zero.
  std::string ToText() const;
  friend constexpr auto operator<=>(const Currency&, const Currency&) = default;

 private:
  constexpr explicit Currency(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

class cDiaryRecord {
 public:
  // One line per missing item ("- no details have been entered", then date,
  // then time), each ending in CR LF; "" when complete.
  std::string Validation() const;
  bool IsFileUsage() const { return false; }
  bool IsPCUsage() const { return false; }
  // Where the event lies against now: 0 no date or time (a time of "0000"
  // counts as none), 1 still to come today, 2 a later day, 3 past.
  int IsThisEventIsReminder() const;
  int IsThisEventIsReminder(const vb::DateTime& now) const;
  // A new event: an empty date or time becomes today or now, length "1". Zero
  // and positive amounts go to AmountCredit, negative ones to AmountDebit; the
  // other amount keeps its value.
  void init(const std::string& Details, const std::string& dte, const std::string& tme,
            const std::string& ref, Currency Amount, const std::string& product);

  void TimeRemind(const std::string& vData) { timeRemind_ = vData; }
  const std::string& TimeRemind() const { return timeRemind_; }
  void DateRemind(const std::string& vData) { dateRemind_ = vData; }
  const std::string& DateRemind() const { return dateRemind_; }
  void status(const std::string& vData) { status_ = vData; }
  const std::string& status() const { return status_; }
  void Priority(const std::string& vData) { priority_ = vData; }
  const std::string& Priority() const { return priority_; }
  void JobToDoID(const std::string& vData) { jobToDoID_ = vData; }
  const std::string& JobToDoID() const { return jobToDoID_; }
  void URL(const std::string& vData) { url_ = vData; }
  const std::string& URL() const { return url_; }
  void ContactID(const std::string& vData) { contactID_ = vData; }
  const std::string& ContactID() const { return contactID_; }
  void ActionToPerform(const std::string& vData) { actionToPerform_ = vData; }
  const std::string& ActionToPerform() const { return actionToPerform_; }
  void Action(const std::string& vData) { action_ = vData; }
  const std::string& Action() const { return action_; }
  void Reference(const std::string& vData) { reference_ = vData; }
  const std::string& Reference() const { return reference_; }
  void length(const std::string& vData) { length_ = vData; }
  const std::string& length() const { return length_; }
  void group(const std::string& vData) { group_ = vData; }
  const std::string& group() const { return group_; }

  bool IsConfirmedSave() const { return isConfirmedSave_; }
  bool IsSavedOnServer() const { return isSavedOnServer_; }
  bool IsSavedOnClient() const { return isSavedOnClient_; }
  bool IsPrivate() const { return isPrivate_; }
  void IsPrivate(bool vData) { isPrivate_ = vData; }
  void IsConfirmedSave(bool vData) { isConfirmedSave_ = vData; }
  void IsSavedOnServer(bool vData) { isSavedOnServer_ = vData; }
  void IsSavedOnClient(bool vData) { isSavedOnClient_ = vData; }

  void Details(const std::string& vData) { details_ = vData; }
  const std::string& Details() const { return details_; }
  void AmountCredit(Currency vData) { amountCredit_ = vData; }
  Currency AmountCredit() const { return amountCredit_; }
  void AmountDebit(Currency vData) { amountDebit_ = vData; }
  Currency AmountDebit() const { return amountDebit_; }
  void UserOwnedBy(const std::string& vData) { userOwnedBy_ = vData; }
  const std::string& UserOwnedBy() const { return userOwnedBy_; }
  void UserCreatedBy(const std::string& vData) { userCreatedBy_ = vData; }
  const std::string& UserCreatedBy() const { return userCreatedBy_; }
  void timeCreated(const std::string& vData) { timeCreated_ = vData; }
  const std::string& timeCreated() const { return timeCreated_; }
  void DateCreated(const std::string& vData) { dateCreated_ = vData; }
  const std::string& DateCreated() const { return dateCreated_; }
  void TimeEvent(const std::string& vData) { timeEvent_ = vData; }
  const std::string& TimeEvent() const { return timeEvent_; }
  void DateEvent(const std::string& vData) { dateEvent_ = vData; }
  const std::string& DateEvent() const { return dateEvent_; }
  void ID(const std::string& vData) { id_ = vData; }
  const std::string& ID() const { return id_; }

  void Edit() {}  // kept for callers; does nothing
  // Only tells the user that deleting is not done yet; the record stays.
  void Delete() const;
  bool ImportFieldsFromText(const std::string& text) { return false; }  // never imports
  // Copies every property of source; no source clears this record.
  void AssignRecord(const cDiaryRecord* source);
  // Reads a record line into the fifteen line fields; the others stay.
  void GetDiaryRecordFromText(const std::string& txt);

  // Exact, case-sensitive comparisons.
  bool IsDiaryEventAfileAccess() const;
  bool IsDiaryEventPCUsage() const;
  bool IsDiaryEventPrivate() const;
  bool isDiaryRecordMeeting() const;

  // The record line (oldDiaryFormat) or the 17-field form with AmountDebit and
  // AmountCredit after status, each field followed by fieldSep. A record
  // without identity gives "".
  std::string FormatAsText(const std::string& fieldSep, bool oldDiaryFormat) const;

  // The other text forms of an event.

  // diary's line at a detail level, "0" to "4", trimmed: "1" date, time and
  // length; "2" also Reference, Action, ContactID, URL, the reminder and
  // ActionToPerform; "3" and "4" every field; another text recordSep alone.
  // Private events, and file-access and computer-usage events below exactly
  // "4", give "". Identity is tested on TimeRemind here, not TimeEvent.
  static std::string FormatDiaryRecordForNetwork(const cDiaryRecord& diary,
                                                 const std::string& fieldSep,
                                                 const std::string& recordSep,
                                                 const std::string& gStrSecuritySetting);
  // The line fields, each followed by fieldSep, then recordSep. With any
  // separator but the character 31, a field holding it or a double quote is
  // quoted, inner quotes doubled.
  std::string FormatDiaryRecordAsCSV(const std::string& fieldSep,
                                     const std::string& recordSep) const;
  // The cells of one table row: the time and the details, HTML-escaped.
  std::string FormatDiaryRecordAsHTML() const;

  // The import of a comma-separated file. The heading line is rewritten in
  // place (quotes resolved, commas outside them made character 31) and split
  // into flds, 100 places with the headings from index 1;
  // the known ones are normalised to DATE, TIME, URL and DETAILS, and the
  // first unknown one of a call is shown in a box. The monitor's build knows
  // no LOCATION heading (withLocation false).
  static void ParseCSVHeader(std::string& txt, std::vector<std::string>& flds,
                             bool withLocation = true);
  // Fills this record from a data line under those headings: a new record of
  // today and now, ID "D" + today + "0000", then DATE, DETAILS and URL taken
  // as they stand. Values past the 200th are ignored.
  void ParseCSVRecord(std::string& txt, const std::vector<std::string>& flds);

 private:
  // Texts empty, amounts zero, the four flags true; the product text stays.
  void ClearFields();
  RecordLineFields LineFields() const;

  std::string id_;
  std::string dateEvent_;
  std::string timeEvent_;
  std::string dateCreated_;
  std::string timeCreated_;
  std::string userCreatedBy_;
  std::string userOwnedBy_;
  Currency amountDebit_;
  Currency amountCredit_;
  std::string details_;
  bool isPrivate_ = false;
  bool isSavedOnClient_ = false;
  bool isSavedOnServer_ = false;
  bool isConfirmedSave_ = false;
  std::string group_;
  std::string length_;
  std::string reference_;
  std::string action_;
  std::string actionToPerform_;
  std::string contactID_;
  std::string url_;
  std::string jobToDoID_;
  std::string priority_;
  std::string product_;  // kept from init; nothing reads it
  std::string status_;
  std::string dateRemind_;
  std::string timeRemind_;
};
