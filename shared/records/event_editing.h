// What a desktop diary prepares before it opens the event window, and the
// steps of that window that need no screen: reading an event's dates and
// times, the proposed reminder, storing what OK reads back, and the first day
// of the period a view shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diary_event.h"
#include "platform/vbruntime.h"

// The events being edited.
extern std::vector<DiaryEvent> gEvents;
// The element of gEvents to edit or to fill.
extern std::int16_t gintCurrentEvent;
// True: the current event exists and is edited; false: it is a new event.
extern bool gEditingEvent;
// True after OK, false after Cancel.
extern bool gEventSaved;
// Days the diary view shows: 1 a day, 7 a week, 11 or more a month.
extern std::int16_t gViewMode;

// The element gintCurrentEvent of gEvents; null when it lies outside.
DiaryEvent* CurrentEvent();

// The day of a "yyyymmdd" text; the day of now when the text names none.
vb::DateTime DateOfText(const std::string& yyyymmdd, const vb::DateTime& now);
// The time of an "hhmm" text (hour from its first two characters, minute
// from its last two) on now's day; now when the text names no time.
vb::DateTime TimeOfText(const std::string& hhmm, const vb::DateTime& now);
// The reminder time proposed for an event at time: a quarter of an hour
// before, but never before midnight of the event's own day.
vb::DateTime ProposedReminderTime(const vb::DateTime& time);

// What OK reads from the event window.
struct EditedEvent {
  std::string lblID;
  vb::DateTime date;  // dtPickDate
  vb::DateTime time;  // dtPickTime
  std::string details, url, contact, length, jobToDo, actionToPerform, status, priority;
  bool remind = false;
  vb::DateTime remindDate;  // DTPicker1
  vb::DateTime remindTime;  // DTPicker2
};

enum class SaveOutcome {
  Saved,
  Refused,  // a reminder in another month than the event; the window stays
  NoEvent,  // gintCurrentEvent lies outside gEvents; nothing was written
};

// Stores the window's values into the current event, with the messages of
// OK. A new event gets its identifier from the month's data file, which is
// created when missing. Reference and Action are shown only, never stored.
SaveOutcome SaveEditedEvent(const EditedEvent& form);

// The first day of the period of gViewMode that holds date: the date itself
// (1), the Monday on or before it (7), the first of its month (11 or more);
// the zero date, 30 Dec 1899, for any other mode.
vb::DateTime GetBeginningDate(const vb::DateTime& date);
