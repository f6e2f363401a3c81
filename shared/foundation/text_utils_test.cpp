/*
 * Tests the text helpers, mostly with case tables, including the split's limit and overflow,
 * ProperCase changing its argument and the lengths of the random IDs.
 */
#include "foundation/text_utils.h"

#include <gtest/gtest.h>

#include <regex>

#include "foundation/test_support.h"

namespace {

std::vector<std::string> Split(const std::string& text, int limit, std::size_t size,
                               const std::string& separator = ",") {
  // Every field starts as "old", so the results show that the split clears even the fields it
  // never reaches.
  std::vector<std::string> fields(size, "old");
  splitTextIntoFields(fields, text, limit, separator);
  return fields;
}

using Fields = std::vector<std::string>;

// The cases check that a trailing separator gives an empty piece, that limit 2 drops "d", and that
// ",," gives three empty pieces.
TEST(SplitTextIntoFields, SplitsAtTheSeparator) {
  struct Case {
    std::string text;
    int limit;
    Fields expected;
  } cases[] = {
      {"a,b,", 0, {"a", "b", "", ""}},
      {"a,b", 0, {"a", "b", "", ""}},
      {"no separator", 0, {"no separator", "", "", ""}},
      {"", 0, {"", "", "", ""}},
      {"a,b,c,d", 2, {"a", "b", "c", ""}},
      {",,", 0, {"", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.limit, 4), c.expected) << c.text;
}

TEST(SplitTextIntoFields, MultiCharacterSeparator) {
  // The whole two-byte separator is skipped, so no piece carries a leading blank.
  EXPECT_EQ(Split("one, two, three", 0, 4, ", "), (Fields{"one", "two", "three", ""}));
}

TEST(SplitTextIntoFields, TooManyPiecesKeepsWhatFitsAndLogs) {
  RecordingLog log;
  // The log level is raised to 3, the level the split logs its error at.
  ScopedLogLevel level(3);
  EXPECT_EQ(Split("a,b,c,d,e", 0, 3), (Fields{"a", "b", "c"}));
  EXPECT_TRUE(log.contains("Error in splitTextIntoFields"));
}

TEST(SplitTextIntoFields, LongTextIsSplitWhole) {
  RecordingLog log;
  ScopedLogLevel level(3);
  // With 40000 bytes and a single comma at index 5, the split gives five x's, then the remaining
  // 40000 - 6 bytes whole, with nothing logged.
  std::string text(40000, 'x');
  text[5] = ',';
  const Fields fields = Split(text, 0, 3);
  EXPECT_EQ(fields[0], "xxxxx");
  EXPECT_EQ(fields[1].size(), 40000u - 6);
  EXPECT_TRUE(log.lines.empty());
}

TEST(TextUtils, SmallTextProcedures) {
  EXPECT_EQ(StripLineBreaks("one\r\ntwo\rthree\nfour"), "one  two three four");
  EXPECT_EQ(TrimNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(TrimNull("abc"), "abc");
  // Only blanks are trimmed, so the tab and the blank before it stay.
  EXPECT_EQ(Trim("  a b \t "), "a b \t");

  struct TimeCase {
    int hours, minutes;
    std::string expected;
  } times[] = {{9, 5, "0905"}, {14, 30, "1430"}, {0, 0, "0000"}, {123, 7, "12307"}};
  for (const auto& c : times) EXPECT_EQ(FormatTime(c.hours, c.minutes), c.expected);
}

TEST(TextUtils, ProperCaseChangesTheCallersText) {
  std::string name = "aNN SMITH";
  // Every letter after the first is lowered, so "SMITH" becomes "smith", and the argument itself
  // changes.
  EXPECT_EQ(ProperCase(name), "Ann smith");
  EXPECT_EQ(name, "Ann smith");

  RecordingLog log;
  std::string empty;
  EXPECT_EQ(ProperCase(empty), "");
  EXPECT_TRUE(log.contains("Error correcting case of string ''"));
}

TEST(TextUtils, MakeRandomIdHasOneMoreCharacterThanAskedFor) {
  std::string shortId = MakeRandomID(20);
  // A length of 20 gives "RND " and 17 letters, 21 characters.
  EXPECT_TRUE(std::regex_match(shortId, std::regex("RND [A-Z]{17}"))) << shortId;

  std::string longId = MakeRandomID(40);
  // A length of 40 gives a 19-character stamp, " - " and 19 letters, 41 characters.
  EXPECT_TRUE(std::regex_match(longId, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - [A-Z]{19})")))
      << longId;
}

TEST(TextUtils, TimeStampHasDayNameAndTwoBlanks) {
  EXPECT_TRUE(std::regex_match(
      GetTimeStamp(),
      std::regex(R"(\d{4}-\d\d-\d\d (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d\d:\d\d:\d\d  )")))
      << GetTimeStamp();
}

TEST(TextUtils, ArgumentsAreJoinedByOneBlank) {
  const char* one[] = {"Gatherer", "a, b, c"};
  const char* several[] = {"Gatherer", "a,", "b,", "c"};
  // One argument holding "a, b, c" and three separate arguments join to the same text.
  EXPECT_EQ(JoinArguments(2, const_cast<char**>(one)), "a, b, c");
  EXPECT_EQ(JoinArguments(4, const_cast<char**>(several)), "a, b, c");
  EXPECT_EQ(JoinArguments(1, const_cast<char**>(one)), "");
}

}  // namespace
