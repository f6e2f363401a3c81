// The diary record line: the one-line text form of an event that the monthly
// data files, the clients' requests and the search results hold. Fifteen
// fields, each followed by the character 31, the last one too.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

constexpr char kRecordSeparator = '\x1f';
constexpr std::size_t kRecordLineFieldCount = 15;

// Positions of the fields in the line, from 0.
enum RecordLinePosition : std::size_t {
  kLineID,
  kLineDateEvent,
  kLineReference,
  kLineTimeEvent,
  kLineLength,
  kLineAction,
  kLineContactID,
  kLineURL,
  kLineJobToDoID,
  kLineDateRemind,
  kLineTimeRemind,
  kLinePriority,
  kLineStatus,
  kLineActionToPerform,
  kLineDetails,
};

using RecordLineFields = std::array<std::string, kRecordLineFieldCount>;

// Reads a record line. A field is the text before a separator; text after the
// last separator and everything after the fifteenth are ignored, and fields
// the line does not supply are empty. Then the length is checked: a negative
// one becomes "30" silently, one longer than three characters becomes "30"
// with a level 0 log line naming the event.
RecordLineFields ReadRecordLine(std::string_view line);

// How a field that holds the separator or a double quote is written.
enum class FieldQuoting {
  None,  // as it is
  // In double quotes with inner quotes doubled, unless the separator is the
  // character 31, which no field can hold any more.
  Csv,
};

// Each field followed by separator. A character 31, CR or LF inside a field
// would split or shift the record, so each becomes a blank.
std::string WriteRecordFields(std::span<const std::string> fields, std::string_view separator,
                              FieldQuoting quoting = FieldQuoting::None);

// A record is worth writing only when its ID, Reference, TimeEvent or Details
// holds more than blanks.
bool HasRecordIdentity(const RecordLineFields& fields);
