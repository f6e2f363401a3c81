/*
 * Checks the VB run-time helpers against tables of expected results: date patterns, day numbers,
 * calendar validity, number patterns, Val, Str, CStr and half-even rounding. Each test builds an
 * array of cases and loops over it, streaming the pattern or input into the failure message so
 * that a failing row names itself.
 */
#include "platform/vbruntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace vb {
namespace {

// The same date runs through many patterns, so one wrong token shows up across several rows.
TEST(VbRuntime, FormatsDates) {
  const DateTime thursday{2003, 10, 2, 14, 5, 9};
  const DateTime august{2003, 8, 21, 14, 5, 9};
  // Every field but the year is below 10, so one-letter tokens show no padding and two-letter ones
  // show their leading zero.
  const DateTime singleDigits{2004, 1, 5, 9, 3, 7};  // a Monday
  // Midnight checks that hour, minute and second of 0 print as "0", or "00" with a two-letter
  // token.
  const DateTime midnight{2000, 2, 29, 0, 0, 0};     // a Tuesday
  const DateTime yearEnd{1999, 12, 31, 23, 59, 59};  // a Friday
  struct Case {
    DateTime date;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {thursday, "yyyy-mm-dd DDD hh:mm:ss", "2003-10-02 Thu 14:05:09"},
      {thursday, "yyyy-mm-dd, hh:mm:ss", "2003-10-02, 14:05:09"},
      {thursday, "yyyy-mm-dd hh:mm:ss", "2003-10-02 14:05:09"},
      {thursday, "yyyymmdd", "20031002"},
      {thursday, "yyyymmdd hh:mm:ss", "20031002 14:05:09"},
      {thursday, "hh:mm:ss", "14:05:09"},
      {thursday, "hhmm", "1405"},
      {thursday, "dd-MMM-yyyy hh:mm:ss", "02-Oct-2003 14:05:09"},
      {thursday, "DDD, d-MMM-yyyy hh:mm:ss", "Thu, 2-Oct-2003 14:05:09"},
      {thursday, "DDD, dd-MMM-yy", "Thu, 02-Oct-03"},
      {thursday, "DDD, hh:mm:ss", "Thu, 14:05:09"},
      {thursday, "dd-MMM-yyyy (DDD)", "02-Oct-2003 (Thu)"},
      {thursday, "YYYY-MM-DD HH:NN:SS", "2003-10-02 14:05:09"},
      {august, "yyyy-mmm-dd hh:mm:ss", "2003-Aug-21 14:05:09"},
      {singleDigits, "d/MMM/yy hh:mm:ss", "5/Jan/04 09:03:07"},
      {singleDigits, "yyyy-mm-dd", "2004-01-05"},
      {singleDigits, "d m yy h:n:s", "5 1 04 9:3:7"},
      {singleDigits, "dddd, mmmm d", "Monday, January 5"},
      {singleDigits, "m:ss", "3:07"},        // m before seconds: minutes
      {singleDigits, "h \"h\" m", "9 h 3"},  // m after an hour, text between
      {singleDigits, "mm", "01"},
      {singleDigits, "\"day\" d \\d", "day 5 d"},
      {midnight, "yyyy-mm-dd hh:mm:ss", "2000-02-29 00:00:00"},
      {midnight, "h:m", "0:0"},
      {midnight, "dddd", "Tuesday"},
      {yearEnd, "DDDD, MMMM dd, yyyy", "Friday, December 31, 1999"},
      {DateTime{2003, 10, 5}, "ddd", "Sun"},
      {DateTime{2003, 10, 11}, "ddd", "Sat"},
      {DateTime{}, "dddd yyyy-mm-dd", "Saturday 1899-12-30"},
  };
  // The pattern is streamed into the message so that a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(Format(c.date, c.pattern), c.expected) << c.pattern;
}

// One date in January and one in July, the second near the end of a day, both pass through ToTime
// and back.
TEST(VbRuntime, LocalTimeRoundTrips) {
  for (const DateTime& date :
       {DateTime{2003, 1, 15, 8, 30, 0}, DateTime{2003, 7, 15, 23, 59, 58}}) {
    EXPECT_EQ(DateTime::FromTime(date.ToTime()), date);
  }
}

// 1899-12-30 is 0 and 1900-01-01 is 2; 2000-02-29 (36585) and 2000-03-01 (36586) cross a leap day,
// and the cases reach the first and last valid years.
TEST(VbRuntime, DayNumbersCountFromTheZeroDate) {
  struct Case {
    DateTime date;
    long days;
  } cases[] = {
      {DateTime{1899, 12, 30}, 0},       {DateTime{1899, 12, 31}, 1},
      {DateTime{1900, 1, 1}, 2},         {DateTime{1899, 12, 29}, -1},
      {DateTime{2000, 2, 29}, 36585},    {DateTime{2000, 3, 1}, 36586},
      {DateTime{9999, 12, 31}, 2958465}, {DateTime{100, 1, 1}, -657434},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.DayNumber(), c.days) << Format(c.date, "yyyy-mm-dd");
    // Each row is checked in both directions, so FromDayNumber must undo DayNumber.
    EXPECT_EQ(DateTime::FromDayNumber(c.days), c.date) << c.days;
  }
  // The same day with and without a time of day gives the same number.
  EXPECT_EQ(DateTime({2003, 8, 21, 14, 5, 9}).DayNumber(), DateTime({2003, 8, 21}).DayNumber());
}

// 1900 is not a leap year but 2000 is; years 99 and 10000 fall outside the 100..9999 range.
TEST(VbRuntime, ValidDates) {
  struct Case {
    int year, month, day;
    bool valid;
  } cases[] = {
      {2003, 3, 31, true}, {2003, 4, 31, false}, {2004, 2, 29, true},  {1900, 2, 29, false},
      {2000, 2, 29, true}, {2003, 13, 1, false}, {2003, 0, 1, false},  {2003, 1, 0, false},
      {99, 12, 31, false}, {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTime::IsValidDate(c.year, c.month, c.day), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST(VbRuntime, FormatsNumbers) {
  struct Case {
    double number;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {0, "###,###,###", ""},
      {1234567, "###,###,###", "1,234,567"},
      {123456789012.0, "###,###,###", "123,456,789,012"},
      {0, "###,##0", "0"},
      {999, "###,##0", "999"},
      {-1234.5, "###,##0", "-1,235"},
      {-0.4, "###,##0", "0"},
      {1000, "###,###", "1,000"},
      {0, "###", ""},
      {42, "###", "42"},
      {0.5, "###", "1"},
      {2.5, "###", "3"},
      {-2.5, "###", "-3"},
      {42, "000000", "000042"},
      {1234567, "000000", "1234567"},
      {2.675, "0.00", "2.68"},
      {0.5, "0.00", "0.50"},
      {-0.001, "0.00", "0.00"},
      {1234.5, "0.00", "1234.50"},
      {0.05, "0.0", "0.1"},
      {-0.05, "0.0", "-0.1"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {1.5, "0.##", "1.5"},
      {0.49, "0", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.number, c.pattern), c.expected) << c.number << " " << c.pattern;
}

// Blanks, tabs and newlines are skipped anywhere; reading stops at the first character that cannot
// continue the number ("1,000" gives 1, "&O19" gives 1); "D" works as an exponent; an incomplete
// exponent ("1e") is dropped.
TEST(VbRuntime, Val) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0},        {"abc", 0},   {"12abc", 12},    {" 1 2 3", 123}, {"\t\n 42", 42},
      {"-3.5", -3.5}, {"- 4", -4},  {"+7", 7},        {"--3", 0},      {".5", 0.5},
      {"1.2.3", 1.2}, {"1,000", 1}, {"1.5E3", 1500},  {"2D2", 200},    {"1e-2x", 0.01},
      {"1e", 1},      {"&H1F", 31}, {"&h1f", 31},     {"&O17", 15},    {"&O19", 1},
      {"&HZZ", 0},    {"0x10", 0},  {"32000", 32000},
  };
  // EXPECT_DOUBLE_EQ allows the last-bit differences that parsing decimals can produce.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << c.text;
}

// 15 significant digits stay plain (1/3 shows fifteen threes); beyond that, or below 0.0001, the
// text switches to E notation with at least two exponent digits.
TEST(VbRuntime, Str) {
  struct Case {
    double number;
    const char* expected;
  } cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {100, " 100"},
      {1.5, " 1.5"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {1.0 / 3, " .333333333333333"},
      {123456789012345.0, " 123456789012345"},
      {1234567890123456.0, " 1.23456789012346E+15"},
      {1e16, " 1E+16"},
      {0.0001, " .0001"},
      {0.00001, " 1E-05"},
      {-1e-20, "-1E-20"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.number), c.expected) << c.number;
}

TEST(VbRuntime, CStr) {
  struct Case {
    double number;
    const char* expected;
  } cases[] = {{0, "0"}, {15, "15"}, {-5, "-5"}, {0.5, "0.5"}, {-0.25, "-0.25"}, {1e16, "1E+16"}};
  for (const Case& c : cases) EXPECT_EQ(CStr(c.number), c.expected) << c.number;
}

// Halves go to the even neighbour, including past the 32-bit range; out-of-range values clamp to
// the int64 limits and NaN gives 0.
TEST(VbRuntime, RoundHalfEven) {
  struct Case {
    double number;
    std::int64_t expected;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {3, 3},
      {10000000000.5, 10000000000},
      {1e30, std::numeric_limits<std::int64_t>::max()},
      {-1e30, std::numeric_limits<std::int64_t>::min()},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.number), c.expected) << c.number;
}

}  // namespace
}  // namespace vb
