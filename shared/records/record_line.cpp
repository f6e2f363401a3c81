/*
 * Splits a record line into its fifteen fields and corrects a bad length. It also writes fields
 * back out with any separator and optional CSV quoting, and tells whether a record holds any
 * identifying text. ReadRecordLine fills every field before CheckLength runs, because the log line
 * CheckLength may write quotes Details, the last field.
 */
#include "record_line.h"

#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/vbruntime.h"

namespace {

// Three characters allow "999" but not "1000".
constexpr std::size_t kLongestLength = 3;

void CheckLength(RecordLineFields& fields) {
  std::string& length = fields[kLineLength];
  // A value below zero, such as "-5", is replaced without a log line. The size test below looks
  // only at characters, so "abc" or an empty length is kept.
  if (vb::Val(length) < 0) {
    length = "30";
    return;
  }
  if (length.size() > kLongestLength) {
    // Details is read after length, so the check waits for the whole line to
    // name this event's own details.
    programLog().log("Event on " + fields[kLineDateEvent] + " at " + fields[kLineTimeEvent] +
                         " has an invalid length - changing to 30 minute default\r\n" +
                         fields[kLineDetails],
                     0);
    length = "30";
  }
}

}  // namespace

RecordLineFields ReadRecordLine(std::string_view line) {
  RecordLineFields fields;
  std::size_t start = 0;
  for (std::string& field : fields) {
    const std::size_t end = line.find(kRecordSeparator, start);
    // A field with no separator after it stays empty: "a", separator, "b" gives "a" and drops "b".
    if (end == std::string_view::npos) break;
    field.assign(line.substr(start, end - start));
    start = end + 1;
  }
  CheckLength(fields);
  return fields;
}

std::string WriteRecordFields(std::span<const std::string> fields, std::string_view separator,
                              FieldQuoting quoting) {
  // The character 31 never needs quoting, because the blanking below already clears it.
  const bool mayQuote = quoting == FieldQuoting::Csv && !separator.empty() &&
                        separator != std::string_view(&kRecordSeparator, 1);
  std::string line;
  for (const std::string& field : fields) {
    std::string text = field;
    for (char& c : text)
      if (c == kRecordSeparator || c == '\r' || c == '\n') c = ' ';
    if (mayQuote &&
        (text.find(separator) != std::string::npos || text.find('"') != std::string::npos)) {
      std::string quoted = "\"";
      for (char c : text) {
        // A field holding say "hi" is written as "say ""hi""" inside outer quotes.
        if (c == '"') quoted += '"';
        quoted += c;
      }
      text = quoted + '"';
    }
    line += text;
    line += separator;
  }
  return line;
}

bool HasRecordIdentity(const RecordLineFields& fields) {
  return !Trim(fields[kLineID]).empty() || !Trim(fields[kLineReference]).empty() ||
         !Trim(fields[kLineTimeEvent]).empty() || !Trim(fields[kLineDetails]).empty();
}
