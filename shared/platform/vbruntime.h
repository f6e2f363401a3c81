// The few pieces of the VB run time that the diary programs' formats rely on:
// date and number formatting, Val, Str and banker's rounding.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vb {

// A local date and time to the second.
struct DateTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  static DateTime Now();
  static DateTime FromTime(std::time_t t);  // local time
  std::time_t ToTime() const;               // local time
  int Weekday() const;                      // 0 = Sunday .. 6 = Saturday
  // The date as a whole number of days, VB's date serial: 0 is 30 Dec 1899,
  // 1 the day after. The time of day is left out.
  long DayNumber() const;
  // The day of a day number, at midnight.
  static DateTime FromDayNumber(long days);
  // Whether year, month and day name a day of the calendar (years 100 to 9999).
  static bool IsValidDate(int year, int month, int day);
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Format of a date with VB's tokens, case-blind: d dd ddd dddd, m mm mmm mmmm
// (minutes when m follows h or comes before s), yy yyyy, h hh, n nn, s ss.
// Day and month names are English. Other characters are copied as they are;
// text in double quotes and a character after "\" are literal.
std::string Format(const DateTime& date, std::string_view pattern);

// Format of a number with "#", "0", "," and ".": "###,###,###" gives "" for 0,
// "###,##0" gives "0", "000000" pads with zeros. Rounds half away from zero.
std::string Format(double number, std::string_view pattern);

// Val: the number at the start of text, blanks anywhere skipped; "&H" and "&O"
// prefixes read hex and octal. 0 when there is none.
double Val(std::string_view text);

// Str: the number as text with a leading blank when it is not negative; no
// leading zero before the decimal point (" .5"); at most 15 significant digits.
std::string Str(double number);

// CStr of a number: like Str, without the leading blank and with "0" before
// a leading decimal point ("15", "0.5", "-2.25").
std::string CStr(double number);

// Rounds to the nearest whole number, halves to the even neighbour (CInt, CLng).
std::int64_t RoundHalfEven(double number);

}  // namespace vb
