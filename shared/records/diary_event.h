// An event as a plain record of the fifteen fields of its record line, read
// and written without a cDiaryRecord; the server's meeting change requests use
// it. Note the order: Details is fifth here and last in the line.
#pragma once

#include <string>

struct DiaryEvent {
  std::string ID;
  std::string DateEvent;
  std::string Reference;
  std::string TimeEvent;
  std::string Details;
  std::string length;
  std::string Action;
  std::string ContactID;
  std::string URL;
  std::string JobToDoID;
  std::string DateRemind;
  std::string TimeRemind;
  std::string Priority;
  std::string status;
  std::string ActionToPerform;

  friend bool operator==(const DiaryEvent&, const DiaryEvent&) = default;
};

// Reads a record line into event, every field of it: a field the line does
// not supply is left empty, never kept from an earlier line.
void ParseDiaryEventLine(const std::string& line, DiaryEvent& event);

// The fifteen fields in line order, each followed by separator, then lineEnd.
// A record without identity (ID, Reference, TimeEvent and Details all blank)
// gives "" and a level 3 log line.
std::string FormatDiaryEventLine(const DiaryEvent& event, const std::string& separator,
                                 const std::string& lineEnd);
