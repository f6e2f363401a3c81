/*
 * Converts DiaryEvent to and from a record line through the shared record-line helpers. Reading
 * splits the line once and moves each of the fifteen fields into the event. Writing lists the
 * fields in line order and refuses an event that has no identity.
 */
#include "diary_event.h"

#include "foundation/program_log.h"
#include "record_line.h"

// Every field is assigned from the split line, so nothing from an earlier line survives. The
// length check and its log line happen while the line is split, before the fields are moved.
void ParseDiaryEventLine(const std::string& line, DiaryEvent& event) {
  RecordLineFields fields = ReadRecordLine(line);
  event.ID = std::move(fields[kLineID]);
  event.DateEvent = std::move(fields[kLineDateEvent]);
  event.Reference = std::move(fields[kLineReference]);
  event.TimeEvent = std::move(fields[kLineTimeEvent]);
  event.Details = std::move(fields[kLineDetails]);
  event.length = std::move(fields[kLineLength]);
  event.Action = std::move(fields[kLineAction]);
  event.ContactID = std::move(fields[kLineContactID]);
  event.URL = std::move(fields[kLineURL]);
  event.JobToDoID = std::move(fields[kLineJobToDoID]);
  event.DateRemind = std::move(fields[kLineDateRemind]);
  event.TimeRemind = std::move(fields[kLineTimeRemind]);
  event.Priority = std::move(fields[kLinePriority]);
  event.status = std::move(fields[kLineStatus]);
  event.ActionToPerform = std::move(fields[kLineActionToPerform]);
}

std::string FormatDiaryEventLine(const DiaryEvent& event, const std::string& separator,
                                 const std::string& lineEnd) {
  // This is the line's order, not the struct's, so Details goes last here.
  const RecordLineFields fields = {
      event.ID,         event.DateEvent, event.Reference, event.TimeEvent,       event.length,
      event.Action,     event.ContactID, event.URL,       event.JobToDoID,       event.DateRemind,
      event.TimeRemind, event.Priority,  event.status,    event.ActionToPerform, event.Details,
  };
  // A refusal is logged at level 3 with the date, the time and the details, and the event gives
  // "".
  if (!HasRecordIdentity(fields)) {
    programLog().log("This record does not have an id - " + event.DateEvent + " " +
                         event.TimeEvent + " " + event.Details,
                     3);
    return "";
  }
  return WriteRecordFields(fields, separator) + lineEnd;
}
