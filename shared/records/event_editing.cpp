/*
 * Holds the state that the event window shares with its caller: the event list, which element is
 * current, whether that element is edited or new, whether OK stored it, and the view mode. The
 * window turns a stored event's "yyyymmdd" and "hhmm" texts back into dates with DateOfText and
 * TimeOfText. It proposes a reminder with ProposedReminderTime and hands what OK reads to
 * SaveEditedEvent, which writes into the element CurrentEvent finds. The caller must set
 * gintCurrentEvent and gEditingEvent before the window loads, and reads gEventSaved after it
 * closes. GetBeginningDate maps a date to the first day of the period that gViewMode shows.
 */
#include "event_editing.h"

#include "foundation/text_utils.h"
#include "mod_diary.h"
#include "platform/dialogs.h"
#include "record_line.h"

std::vector<DiaryEvent> gEvents;
std::int16_t gintCurrentEvent = 0;
bool gEditingEvent = false;
bool gEventSaved = false;
// Starting at 1 means GetBeginningDate returns a date unchanged until a view sets another mode.
std::int16_t gViewMode = 1;

namespace {

// The Weekday() value of a Monday. The +7 below keeps the remainder non-negative, so a Sunday,
// whether numbered 0 or 7, counts six days back.
constexpr int kMondayNumber = 1;
constexpr int kReminderLead = 15;  // minutes

// The number a piece of text spells in digits only; false for anything else.
bool digitsOf(const std::string& text, std::size_t at, std::size_t count, int& value) {
  // A text too short for the field fails, so "2003" yields a year but no month.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // A sign or a blank fails as any other non-digit does. On failure value may hold a partial
    // number, so callers use it only on true.
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

// The index is signed and may be -1, so both ends are checked. A null result is what
// SaveEditedEvent turns into NoEvent and what Form_Load shows as empty fields.
DiaryEvent* CurrentEvent() {
  if (gintCurrentEvent < 0 || static_cast<std::size_t>(gintCurrentEvent) >= gEvents.size())
    return nullptr;
  return &gEvents[static_cast<std::size_t>(gintCurrentEvent)];
}

vb::DateTime DateOfText(const std::string& yyyymmdd, const vb::DateTime& now) {
  int year, month, day;
  // Fixed positions: year at 0-3, month at 4-5, day at 6-7, and anything after the eighth
  // character is ignored, so "20030821xx" reads as 21 Aug 2003. IsValidDate turns away "20030230",
  // "20031301" and, as the tests show, year 0000.
  if (digitsOf(yyyymmdd, 0, 4, year) && digitsOf(yyyymmdd, 4, 2, month) &&
      digitsOf(yyyymmdd, 6, 2, day) && vb::DateTime::IsValidDate(year, month, day))
    return vb::DateTime{year, month, day};
  // The fallback takes only now's day; the time of day is dropped.
  return vb::DateTime{now.year, now.month, now.day};
}

vb::DateTime TimeOfText(const std::string& hhmm, const vb::DateTime& now) {
  // Starts from now with the seconds zeroed, so a failed parse with now at 09:07:30 gives 09:07.
  vb::DateTime time{now.year, now.month, now.day, now.hour, now.minute, 0};
  int hour, minute;
  // Hour from the first two characters, minute from the last two; anything between them is not
  // looked at. So "0930" gives 9:30, while "9:30" fails because "9:" is not two digits.
  if (hhmm.size() >= 2 && digitsOf(hhmm, 0, 2, hour) &&
      digitsOf(hhmm, hhmm.size() - 2, 2, minute) && hour < 24 && minute < 60) {
    time.hour = hour;
    time.minute = minute;
  }
  return time;
}

vb::DateTime ProposedReminderTime(const vb::DateTime& time) {
  vb::DateTime reminder = time;
  // Minutes since midnight less the lead: 9:30 gives 570 - 15 = 555, that is 9:15. For 0:14 the
  // result is -1, which the clamp below turns into 00:00.
  const int minutes = time.hour * 60 + time.minute - kReminderLead;
  // Clamping at zero keeps the reminder on the event's own day, because the date fields are copied
  // unchanged.
  reminder.hour = minutes > 0 ? minutes / 60 : 0;
  reminder.minute = minutes > 0 ? minutes % 60 : 0;
  reminder.second = 0;
  return reminder;
}

SaveOutcome SaveEditedEvent(const EditedEvent& form) {
  // Only year and month are compared, and only when the reminder is ticked. A 31 Aug event with a
  // 1 Sep reminder is refused before anything is written.
  if (form.remind && vb::Format(form.date, "yyyymm") != vb::Format(form.remindDate, "yyyymm")) {
    platform::MsgBox("The remind date must be within the same month as the date of the event");
    return SaveOutcome::Refused;
  }
  // This check comes after the month check, so an index outside the list with a bad reminder
  // reports the month message first.
  DiaryEvent* event = CurrentEvent();
  if (!event) {
    platform::MsgBox("Error ");
    return SaveOutcome::NoEvent;
  }
  if (gEditingEvent) {
    // An empty identifier is only reported; the save goes on and stores it as it is.
    if (form.lblID.empty()) platform::MsgBox("ID missing ?");
    event->ID = form.lblID;
  } else {
    // The identifier is built from the data file named for the event's date, which, as the header
    // says, is created when missing.
    event->ID = GetUniqueID(GetDiaryFileNameForDate(form.date), form.date,
                            std::string(1, kRecordSeparator));
  }
  // These are the "yyyymmdd" and "hhmm" forms that DateOfText and TimeOfText read back on the next
  // load.
  event->DateEvent = vb::Format(form.date, "yyyymmdd");
  event->TimeEvent = FormatTime(form.time.hour, form.time.minute);
  event->Details = StripLineBreaks(form.details);
  event->URL = form.url;
  event->ContactID = form.contact;
  event->length = form.length;
  event->JobToDoID = form.jobToDo;
  // Reference and Action are not assigned, so whatever the event held stays.
  event->ActionToPerform = form.actionToPerform;
  event->status = form.status;
  event->Priority = form.priority;
  if (form.remind) {
    event->DateRemind = vb::Format(form.remindDate, "yyyymmdd");
    event->TimeRemind = FormatTime(form.remindTime.hour, form.remindTime.minute);
  } else {
    // Clearing both makes the next Form_Load see no reminder, because Val of an empty year is 0.
    event->DateRemind.clear();
    event->TimeRemind.clear();
  }
  // Set only on Saved; reject in the window sets it false.
  gEventSaved = true;
  return SaveOutcome::Saved;
}

vb::DateTime GetBeginningDate(const vb::DateTime& date) {
  vb::DateTime beginning = date;
  if (gViewMode == 1) return beginning;
  if (gViewMode == 7) {
    // By weekday number, whatever the day names of the system.
    const int back = (date.Weekday() - kMondayNumber + 7) % 7;
    const vb::DateTime monday = vb::DateTime::FromDayNumber(date.DayNumber() - back);
    // Only the day fields are replaced, so the time of day survives: 24 Aug 14:30 becomes 18 Aug
    // 14:30.
    beginning.year = monday.year;
    beginning.month = monday.month;
    beginning.day = monday.day;
    return beginning;
  }
  // Unlike week mode, month modes drop the time of day.
  if (gViewMode >= 11) return vb::DateTime{date.year, date.month, 1};
  // Modes 0, 2 to 6, 8 to 10 and negatives all end here with the default date.
  return vb::DateTime{};
}
