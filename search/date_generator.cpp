/*
 * Works out the end day of a date list from a running length, then the days from start to end, as
 * VB day numbers capped at 31 Dec 9999. Day, week and fortnight lists step by a fixed number of
 * days. Month, quarter and year lists walk every day and keep those on the start's day of month.
 */
#include "date_generator.h"

#include <algorithm>

#include "platform/vbruntime.h"

namespace {

// Days of each length unit, in cmbLengthUnit's order.
constexpr double kUnitDays[] = {1, 7, 14, 30.35, 91, 364.25};

long lastDay() { return vb::DateTime{9999, 12, 31}.DayNumber(); }

}  // namespace

// For example, 2 months are 2 × 30.35 = 60.7 days, which rounds to 61, so the end is start + 60.
long EndDayAfterRunning(long startDay, double count, LengthUnit unit) {
  const double length = count * kUnitDays[static_cast<int>(unit)];
  // A count too large for any calendar ends at its last day.
  if (length > static_cast<double>(lastDay() - startDay + 1)) return lastDay();
  if (length < -1e9) return startDay - 1;
  return startDay + static_cast<long>(vb::RoundHalfEven(length)) - 1;
}

std::vector<long> DatesInRange(long startDay, long endDay, DateInterval interval) {
  std::vector<long> days;
  endDay = std::min(endDay, lastDay());
  switch (interval) {
    case DateInterval::Day:
    case DateInterval::Week:
    case DateInterval::Fortnight: {
      const long step = interval == DateInterval::Day ? 1 : interval == DateInterval::Week ? 7 : 14;
      for (long day = startDay; day <= endDay; day += step) days.push_back(day);
      return days;
    }
    case DateInterval::Month:
    case DateInterval::Quarter:
    case DateInterval::Year:
      break;
  }
  const vb::DateTime start = vb::DateTime::FromDayNumber(startDay);
  // A match is taken only when the counter is 4: it is then set to 1 and raised to 2, and the next
  // two matches raise it to 3 and 4, so every third month is taken.
  int quarterCount = 4;  // the first matching day is taken, then every third
  for (long day = startDay; day <= endDay; ++day) {
    const vb::DateTime date = vb::DateTime::FromDayNumber(day);
    if (date.day != start.day) continue;
    if (interval == DateInterval::Month) {
      days.push_back(day);
    } else if (interval == DateInterval::Quarter) {
      if (quarterCount == 4) {
        days.push_back(day);
        quarterCount = 1;
      }
      ++quarterCount;
    } else if (date.month == start.month) {
      days.push_back(day);
    }
  }
  return days;
}

std::string DateRowText(long day) {
  return vb::Format(vb::DateTime::FromDayNumber(day), "ddd, dd-mmm-yy");
}

std::string DateRowTag(long day) {
  return vb::Format(vb::DateTime::FromDayNumber(day), "yyyymmdd");
}
