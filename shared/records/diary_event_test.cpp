/*
 * Tests the DiaryEvent line reader and writer on their own. They cover a round trip, fields being
 * cleared between reads, the length rules, the identity rule, blanking on write, and reading
 * arbitrary bytes. Each test compares whole events through the fifteen-field line order, in which
 * Details is last.
 */
#include "records/diary_event.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/test_support.h"

namespace {

using Fields = std::vector<std::string>;

// The fields of an event in line order.
Fields LineFieldsOf(const DiaryEvent& e) {
  // This follows the line order, with Details last, even though the struct declares it fifth.
  return {e.ID,         e.DateEvent, e.Reference, e.TimeEvent,       e.length,
          e.Action,     e.ContactID, e.URL,       e.JobToDoID,       e.DateRemind,
          e.TimeRemind, e.Priority,  e.status,    e.ActionToPerform, e.Details};
}

const Fields kFullLine = {
    "D202403150001", "20240315",   "Meeting",      "0930",     "45",   "Meeting ann bob",
    "C17",           "Room 4",     "J9",           "20240314", "1700", "High",
    "Open",          "Send notes", "Budget review"};

TEST(DiaryEventLine, FullLineRoundTripsUnchanged) {
  DiaryEvent event;
  ParseDiaryEventLine(FieldLine(kFullLine), event);
  EXPECT_EQ(event.Details, "Budget review");
  EXPECT_EQ(event.ActionToPerform, "Send notes");
  EXPECT_EQ(LineFieldsOf(event), kFullLine);
  EXPECT_EQ(FormatDiaryEventLine(event, "\x1f", ""), FieldLine(kFullLine));
  // The comma form is a plain join: no quoting, a comma after the last field, then the line end.
  EXPECT_EQ(FormatDiaryEventLine(event, ",", "\r\n"),
            "D202403150001,20240315,Meeting,0930,45,Meeting ann bob,C17,Room 4,J9,20240314,1700,"
            "High,Open,Send notes,Budget review,\r\n");
}

// A line with no separator, or an unterminated tail after the last one, yields empty fields.
// Fields past the fifteenth are ignored.
TEST(DiaryEventLine, EveryFieldComesFromTheLineJustRead) {
  struct Case {
    std::string line;
    Fields expected;
  } cases[] = {
      {"", Fields(15)},
      {"no separator at all", Fields(15)},
      {"X\x1f", {"X", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {"A\x1f"
       "B\x1f"
       "unterminated tail",
       {"A", "B", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {FieldLine(kFullLine) + "sixteenth\x1f"
                              "tail",
       kFullLine},
      {FieldLine(kFullLine), kFullLine},
      {std::string(15, '\x1f'), Fields(15)},
  };
  // One event read again and again: nothing of an earlier line may stay.
  DiaryEvent event;
  for (const auto& c : cases) {
    ParseDiaryEventLine(c.line, event);
    EXPECT_EQ(LineFieldsOf(event), c.expected) << c.line;
  }
}

// A value of up to three characters is kept even if it is not a number, and "-0" is kept too.
// Negative values such as "-5", "-1234" and "- 1" silently become 30. Any other value longer than
// three characters becomes 30 with a log line.
TEST(DiaryEventLine, LengthRules) {
  struct Case {
    std::string length;
    std::string expected;
    bool logged;
  } cases[] = {
      {"45", "45", false},  {"999", "999", false}, {"abc", "abc", false}, {"", "", false},
      {"-0", "-0", false},  {" 9 ", " 9 ", false}, {"-5", "30", false},   {"-1234", "30", false},
      {"- 1", "30", false}, {"1234", "30", true},  {"12345", "30", true}, {"abcd", "30", true},
  };
  for (const auto& c : cases) {
    RecordingLog log;
    ScopedLogLevel level(0);
    DiaryEvent event;
    // Preset details show that the log line quotes the details of the line just read.
    event.Details = "details of the previous event";
    Fields fields = kFullLine;
    fields[4] = c.length;
    ParseDiaryEventLine(FieldLine(fields), event);
    EXPECT_EQ(event.length, c.expected) << c.length;
    if (c.logged) {
      ASSERT_EQ(log.lines.size(), 1u) << c.length;
      EXPECT_EQ(log.lines[0],
                "Event on 20240315 at 0930 has an invalid length - changing to 30 minute default"
                "\r\nBudget review");
    } else {
      EXPECT_TRUE(log.lines.empty()) << c.length;
    }
  }
}

// Blank-only TimeEvent and Details, and an Action, do not give an identity.
TEST(DiaryEventLine, OnlyARecordWithoutIdentityIsRefused) {
  DiaryEvent noIdentity;
  noIdentity.DateEvent = "20240315";
  noIdentity.TimeEvent = "  ";
  noIdentity.Details = " ";
  noIdentity.Action = "Meeting";
  {
    RecordingLog log;
    // The refusal logs at level 3, so at level 2 nothing is captured.
    ScopedLogLevel level(2);
    EXPECT_EQ(FormatDiaryEventLine(noIdentity, "\x1f", "\r\n"), "");
    EXPECT_TRUE(log.lines.empty()) << "logged at level 3";
  }
  {
    RecordingLog log;
    ScopedLogLevel level(3);
    EXPECT_EQ(FormatDiaryEventLine(noIdentity, "\x1f", "\r\n"), "");
    // The message is built as date, space, time, space, details, which gives "20240315" followed
    // by five blanks.
    EXPECT_EQ(log.lines, Fields{"This record does not have an id - 20240315     "});
  }

  // Details alone is enough of an identity, and a successful write logs nothing.
  RecordingLog log;
  ScopedLogLevel level(7);
  DiaryEvent noID;
  noID.Details = "Call the bank";
  EXPECT_EQ(FormatDiaryEventLine(noID, "\x1f", ""), std::string(14, '\x1f') + "Call the bank\x1f");
  EXPECT_TRUE(log.lines.empty());
}

// On writing, the separator in ID and each line-break character become one blank each: "D1 ", then
// " " for Action, then two blanks in Details.
TEST(DiaryEventLine, WritingBlanksSeparatorsAndLineBreaksInFields) {
  DiaryEvent event;
  event.ID = "D1\x1f";
  event.Details = "two\r\nlines";
  event.Action = "\n";
  const std::string line = FormatDiaryEventLine(event, "\x1f", "\r\n");
  EXPECT_EQ(line, "D1 \x1f\x1f\x1f\x1f\x1f \x1f" + std::string(8, '\x1f') + "two  lines\x1f\r\n");
}

// These are 4 MiB of mixed bytes with every \x1f turned into \xff, so only the line's own
// separators split it. Reading keeps NUL, \r and \n untouched, because blanking happens only on
// writing.
TEST(DiaryEventLine, AnyBytesAreRead) {
  std::string huge(1 << 22, '\0');
  for (std::size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<char>(i * 7 % 251);
  for (char& c : huge)
    if (c == '\x1f') c = '\xff';
  Fields fields = kFullLine;
  fields[14] = huge;
  fields[0] = std::string("\0\r\n\xfe", 4);
  DiaryEvent event;
  ParseDiaryEventLine(FieldLine(fields), event);
  EXPECT_EQ(LineFieldsOf(event), fields);

  // The large string holds no separator, so every field reads as empty.
  ParseDiaryEventLine(huge, event);
  EXPECT_EQ(LineFieldsOf(event), Fields(15));
}

}  // namespace
