/*
 * Formats dates and numbers by pattern, reads numbers from text, writes numbers as text, rounds
 * halves to even, and converts between calendar fields, time_t and day numbers. A date pattern is
 * tokenized, minute runs are then told from month runs by their neighbours, and each token is
 * rendered. A number is reduced to 15 decimal digits and rounded on those digits. It is then
 * padded, grouped and signed as the pattern's body asks, between its verbatim prefix and suffix.
 */
#include "vbruntime.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vb {
namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Zero-pads to width, e.g. Padded(7, 2) is "07"; a wider number is not cut.
std::string Padded(int number, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
  return buffer;
}

// Months outside 1 to 12 give an empty string; the short form is the first three letters, e.g.
// "Sep".
std::string MonthName(int month, bool full) {
  if (month < 1 || month > 12) return "";
  std::string name = kMonthNames[month - 1];
  return full ? name : name.substr(0, 3);
}

// ---- date patterns ---------------------------------------------------------

struct DateToken {
  char letter = 0;   // 'd', 'm', 'y', 'h', 'n', 's'; 0 for literal text
  int count = 0;     // how many letters in a row
  std::string text;  // literal text
};

// Letters match without regard to case; a run longer than its cap splits, so "ddddd" gives dddd
// then d.
std::vector<DateToken> TokenizeDatePattern(std::string_view pattern) {
  static constexpr std::string_view kLetters = "dmyhns";
  static constexpr int kMaxRun[] = {4, 4, 4, 2, 2, 2};
  std::vector<DateToken> tokens;
  auto literal = [&tokens](std::string_view text) {
    // Text is appended to the last token when that one is already literal, so adjacent literal
    // pieces form one token.
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
    tokens.back().text += text;
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    // An unclosed quote takes the rest of the pattern as text.
    if (c == '"') {
      std::size_t close = pattern.find('"', i + 1);
      if (close == std::string_view::npos) close = pattern.size();
      literal(pattern.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    // A backslash makes the next character literal; one at the very end of the pattern is dropped.
    if (c == '\\') {
      if (i + 1 < pattern.size()) literal(pattern.substr(i + 1, 1));
      i += 2;
      continue;
    }
    std::size_t kind = kLetters.find(Lower(c));
    if (kind == std::string_view::npos) {
      literal(pattern.substr(i, 1));
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == kLetters[kind] &&
           run < kMaxRun[kind])
      ++run;
    if (kLetters[kind] == 'y') {
      // Only yy and yyyy are years: yyy reads as yy and a lone y as text.
      if (run == 1) {
        literal(pattern.substr(i, 1));
        ++i;
        continue;
      }
      // The third y comes back as a lone y and prints as text: "yyy" on 2024 gives "24y".
      if (run == 3) run = 2;
    }
    i += run;
    tokens.push_back({kLetters[kind], run, ""});
  }
  return tokens;
}

// m and mm are minutes right after an hour or right before seconds, with only
// literal text between.
void MarkMinutes(std::vector<DateToken>& tokens) {
  // Only the nearest letter token on each side counts: in "hh:mm" and "mm:ss" the run becomes
  // minutes, in "dd/mm/yyyy" it stays the month.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].letter != 'm' || tokens[i].count > 2) continue;
    char before = 0, after = 0;
    for (std::size_t j = i; j-- > 0;)
      if (tokens[j].letter != 0) {
        before = tokens[j].letter;
        break;
      }
    for (std::size_t j = i + 1; j < tokens.size(); ++j)
      if (tokens[j].letter != 0) {
        after = tokens[j].letter;
        break;
      }
    if (before == 'h' || after == 's') tokens[i].letter = 'n';
  }
}

std::string DatePart(const DateTime& date, const DateToken& token) {
  const bool two = token.count >= 2;
  switch (token.letter) {
    case 'd':
      if (token.count == 1) return std::to_string(date.day);
      if (token.count == 2) return Padded(date.day, 2);
      return token.count == 3 ? std::string(kDayNames[date.Weekday()]).substr(0, 3)
                              : kDayNames[date.Weekday()];
    case 'm':
      if (token.count == 1) return std::to_string(date.month);
      if (token.count == 2) return Padded(date.month, 2);
      return MonthName(date.month, token.count == 4);
    case 'y':
      // Two-digit years are made non-negative, so 2024 gives "24" and -5 gives "95".
      return token.count == 4 ? Padded(date.year, 4) : Padded(((date.year % 100) + 100) % 100, 2);
    case 'h':
      return two ? Padded(date.hour, 2) : std::to_string(date.hour);
    case 'n':
      return two ? Padded(date.minute, 2) : std::to_string(date.minute);
    case 's':
      return two ? Padded(date.second, 2) : std::to_string(date.second);
    default:
      return token.text;
  }
}

// ---- decimal digits of a double -------------------------------------------

// A non-negative number as its 15 significant decimal digits: value is
// 0.digits * 10^exponent. Working on these digits, not on the binary value,
// rounds 2.675 to 2.68 as a reader of the number expects.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Zero gives empty digits; any other value gives 15 digits, trailing zeros included.
Decimal ToDecimal(double magnitude) {
  Decimal decimal;
  if (magnitude == 0) return decimal;
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (IsDigit(c)) decimal.digits += c;
  // 1234.5 prints as 1.23450000000000e+03, so digits "123450000000000" and exponent 4.
  decimal.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  return decimal;
}

// The whole and fraction digits of the number rounded half away from zero to
// `places` decimals. The whole part has no leading zeros ("" for zero).
void RoundToPlaces(const Decimal& decimal, int places, std::string& whole, std::string& fraction) {
  whole.clear();
  fraction.assign(static_cast<std::size_t>(places), '0');
  if (decimal.digits.empty()) return;
  // Digit k of decimal.digits stands at power 10^(exponent-1-k).
  const long keep = static_cast<long>(decimal.exponent) + places;  // digits kept
  // Here even the first digit lies past the rounding digit, so the value stays zero: 0.004 to one
  // place gives fraction "0".
  if (keep < 0) return;
  std::string kept = decimal.digits.substr(
      0, static_cast<std::size_t>(std::min<long>(keep, decimal.digits.size())));
  // Pads with zeros when more digits are kept than the 15 known, as for 1e20 with no places.
  kept.append(static_cast<std::size_t>(keep) - kept.size(), '0');
  // Only the first dropped digit decides: 0.05 to one place has keep 0 and an empty kept, which
  // rounds up to "1", giving 0.1.
  bool roundUp = static_cast<std::size_t>(keep) < decimal.digits.size() &&
                 decimal.digits[static_cast<std::size_t>(keep)] >= '5';
  if (roundUp) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // A carry through all nines adds a digit: 9.96 to one place turns "99" into "100".
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  // kept holds the number times 10^places.
  if (kept.size() < static_cast<std::size_t>(places))
    kept.insert(0, static_cast<std::size_t>(places) - kept.size(), '0');
  whole = kept.substr(0, kept.size() - static_cast<std::size_t>(places));
  fraction = kept.substr(kept.size() - static_cast<std::size_t>(places));
  std::size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? "" : whole.substr(firstNonZero);
}

// A comma goes before each digit followed by a nonzero multiple of three digits: "1234567" gives
// "1,234,567".
std::string GroupThousands(const std::string& digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

bool IsPlaceholder(char c) { return c == '#' || c == '0'; }

// strtod that always reads "." as the decimal point, whatever locale a window
// library has set.
double ParseCDouble(const std::string& text) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

// ---- DateTime ----------------------------------------------------------------

DateTime DateTime::Now() { return FromTime(std::time(nullptr)); }

DateTime DateTime::FromTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  DateTime date;
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
  return date;
}

// Fills a broken-down local time for mktime, which also normalises out-of-range fields and returns
// -1 for a time it cannot represent.
std::time_t DateTime::ToTime() const {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime decide whether daylight saving applies to this local time.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

namespace {

// Days since 1970-01-01 by the civil-calendar count, and back.
long DaysFromCivil(long y, long m, long d) {
  // Months outside 1 to 12 carry into the year: month 13 is January of the next year, month 0
  // December of the one before.
  y += m >= 1 ? (m - 1) / 12 : (m - 12) / 12;
  m = ((m - 1) % 12 + 12) % 12 + 1;
  // January and February count with the previous year, so each counted year ends with the leap
  // day.
  y -= m <= 2;
  // Rounds the era down for negative years, so each era is 400 years of 146097 days.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long days, int& year, int& month, int& day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  // Months after the counted year's turn, January and February, belong to the next calendar year.
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// 30 Dec 1899, day 0 of VB's dates, counted from 1970-01-01.
constexpr long kVbEpoch = -25569;

}  // namespace

int DateTime::Weekday() const {
  const long days = DaysFromCivil(year, month, day);  // 1970-01-01 was a Thursday
  // Day 0, 1970-01-01, yields 4; the outer modulo keeps days before 1970 in 0 to 6.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

// 1970-01-01 has day number 25569.
long DateTime::DayNumber() const { return DaysFromCivil(year, month, day) - kVbEpoch; }

DateTime DateTime::FromDayNumber(long days) {
  DateTime date;
  CivilFromDays(days + kVbEpoch, date.year, date.month, date.day);
  return date;
}

bool DateTime::IsValidDate(int year, int month, int day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // February 30 of 2023 comes back as March 2, so the month check fails.
  const DateTime back = FromDayNumber(DateTime{year, month, day}.DayNumber());
  return back.month == month && back.day == day;
}

// ---- Format ------------------------------------------------------------------

std::string Format(const DateTime& date, std::string_view pattern) {
  std::vector<DateToken> tokens = TokenizeDatePattern(pattern);
  MarkMinutes(tokens);
  std::string out;
  for (const DateToken& token : tokens) out += DatePart(date, token);
  return out;
}

std::string Format(double number, std::string_view pattern) {
  if (!std::isfinite(number)) return "";
  const std::size_t first = pattern.find_first_of("#0.,");
  if (pattern.empty()) {
    std::string plain = Str(number);
    // An empty pattern gives Str's text without its sign blank, e.g. ".5" for 0.5.
    return plain[0] == ' ' ? plain.substr(1) : plain;
  }
  if (first == std::string_view::npos) return std::string(pattern);
  const std::size_t last = pattern.find_last_of("#0.,");
  const std::string_view prefix = pattern.substr(0, first);
  const std::string_view suffix = pattern.substr(last + 1);
  // Characters inside the body other than placeholders, point and comma are not written.
  const std::string_view body = pattern.substr(first, last - first + 1);

  const std::size_t point = body.find('.');
  const std::string_view wholePattern = body.substr(0, point);
  const std::string_view fractionPattern =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);

  int places = 0, requiredPlaces = 0;
  for (char c : fractionPattern)
    if (IsPlaceholder(c)) {
      ++places;
      // requiredPlaces is the position of the last 0, so "0.0#" shows one or two decimals.
      if (c == '0') requiredPlaces = places;
    }
  std::size_t minWholeDigits = 0;
  bool grouped = false;
  bool seenZero = false;
  for (char c : wholePattern) {
    if (c == '0') seenZero = true;
    // Each placeholder from the first 0 on is a required whole digit: "#,##0" needs one, "00#"
    // three.
    if (seenZero && IsPlaceholder(c)) ++minWholeDigits;
    if (c == ',') grouped = true;
  }

  std::string whole, fraction;
  // For 1234.5 with "#,##0.0#", rounding gives whole "1234" and fraction "50"; the optional zero
  // is dropped and grouping yields "1,234.5".
  RoundToPlaces(ToDecimal(std::fabs(number)), places, whole, fraction);
  // Zero after rounding prints without a minus: -0.004 with "0.00" gives "0.00".
  const bool isZero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  if (whole.size() < minWholeDigits) whole.insert(0, minWholeDigits - whole.size(), '0');
  // Optional decimal places drop their trailing zeros.
  while (static_cast<int>(fraction.size()) > requiredPlaces && fraction.back() == '0')
    fraction.pop_back();

  std::string out(prefix);
  if (number < 0 && !isZero) out += '-';
  out += grouped ? GroupThousands(whole) : whole;
  if (!fraction.empty()) out += "." + fraction;
  out += suffix;
  return out;
}

// ---- Val, Str, rounding --------------------------------------------------------

double Val(std::string_view text) {
  // Blanks, tabs and line feeds are skipped wherever they stand.
  std::string chars;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') chars += c;

  std::size_t i = 0;
  // Digits are read up to the first one out of range: "&H1Fz" gives 31, "&H" alone 0.
  if (chars.size() >= 2 && chars[0] == '&' && (Lower(chars[1]) == 'h' || Lower(chars[1]) == 'o')) {
    const int base = Lower(chars[1]) == 'h' ? 16 : 8;
    double value = 0;
    for (i = 2; i < chars.size(); ++i) {
      char c = Lower(chars[i]);
      int digit = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
      if (digit >= base) break;
      value = value * base + digit;
    }
    return value;
  }

  // Digits and a fraction are read up to the first other character: " 1 2.5x" reads as 12.5.
  std::string number;
  if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) number += chars[i++];
  bool anyDigit = false;
  while (i < chars.size() && IsDigit(chars[i])) {
    number += chars[i++];
    anyDigit = true;
  }
  if (i < chars.size() && chars[i] == '.') {
    number += chars[i++];
    while (i < chars.size() && IsDigit(chars[i])) {
      number += chars[i++];
      anyDigit = true;
    }
  }
  // Text such as "-" or "." has no digit and gives 0.
  if (!anyDigit) return 0;
  // The exponent counts only when a digit follows: "1D2" gives 100, "3e" gives 3.
  if (i < chars.size() && (Lower(chars[i]) == 'e' || Lower(chars[i]) == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < chars.size() && (chars[j] == '+' || chars[j] == '-')) exponent += chars[j++];
    if (j < chars.size() && IsDigit(chars[j])) {
      while (j < chars.size() && IsDigit(chars[j])) exponent += chars[j++];
      number += exponent;
    }
  }
  return ParseCDouble(number);
}

std::string Str(double number) {
  // Zero and NaN both give " 0"; other non-negative numbers get a leading blank where negatives
  // get a minus.
  if (number == 0 || std::isnan(number)) return " 0";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number),
                              std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  // 0.5 gives " .5"; large magnitudes use the E form, as in "-1E+20".
  if (text.compare(0, 2, "0.") == 0) text.erase(0, 1);
  return (number < 0 ? "-" : " ") + text;
}

// 0.5 gives "0.5" and -0.5 gives "-0.5", where Str gives " .5" and "-.5".
std::string CStr(double number) {
  std::string text = Str(number);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (!text.empty() && text[0] == '.') text.insert(0, "0");
  if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
  return text;
}

std::int64_t RoundHalfEven(double number) {
  if (std::isnan(number)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // 2^63 is beyond int64, so it and above clamp; -2^63 itself converts exactly.
  if (number >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (number < -kLimit) return std::numeric_limits<std::int64_t>::min();
  double whole = std::floor(number);
  const double rest = number - whole;
  // 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, odd, so it gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<std::int64_t>(whole);
}

}  // namespace vb
