// The date list generator's arithmetic as a table.
#include "date_generator.h"

#include <gtest/gtest.h>

#include "platform/vbruntime.h"

namespace {

// The VB day number of a calendar date.
long Day(int year, int month, int day) { return vb::DateTime{year, month, day}.DayNumber(); }

// Tags turn day numbers into yyyymmdd so that failures print readable dates.
std::vector<std::string> Tags(const std::vector<long>& days) {
  std::vector<std::string> tags;
  for (long day : days) tags.push_back(DateRowTag(day));
  return tags;
}

// Each end is start + round(count × unit days) - 1. 0 days gives start - 1 and -3 weeks gives
// start - 22, so both lists are empty. 3 weeks are 21 days, which hold the fortnight steps of 15
// and 29 Jan. 2.5 days round to 2 and 3.5 to 4. 1e12 years stops at the calendar's last day.
TEST(DateGenerator, AfterRunningFor) {
  struct Case {
    vb::DateTime start;
    double count;
    LengthUnit unit;
    DateInterval interval;
    std::vector<std::string> expected;
  } cases[] = {
      // The window's start values: five days from the start, every day.
      {{2007, 1, 15},
       5,
       LengthUnit::Days,
       DateInterval::Day,
       {"20070115", "20070116", "20070117", "20070118", "20070119"}},
      {{2007, 1, 15}, 1, LengthUnit::Days, DateInterval::Day, {"20070115"}},
      {{2007, 1, 15}, 0, LengthUnit::Days, DateInterval::Day, {}},
      {{2007, 1, 15}, -3, LengthUnit::Weeks, DateInterval::Day, {}},
      {{2007, 1, 15}, 2, LengthUnit::Weeks, DateInterval::Week, {"20070115", "20070122"}},
      {{2007, 1, 15}, 3, LengthUnit::Weeks, DateInterval::Fortnight, {"20070115", "20070129"}},
      {{2007, 1, 15}, 1, LengthUnit::Fortnights, DateInterval::Week, {"20070115", "20070122"}},
      // 2 months are round(60.7) = 61 days: 15 Jan to 16 Mar.
      {{2007, 1, 15},
       2,
       LengthUnit::Months,
       DateInterval::Month,
       {"20070115", "20070215", "20070315"}},
      // A start on the 31st lands only in months that have one.
      {{2007, 1, 31},
       1,
       LengthUnit::Years,
       DateInterval::Month,
       {"20070131", "20070331", "20070531", "20070731", "20070831", "20071031", "20071231"}},
      {{2007, 1, 15},
       1,
       LengthUnit::Years,
       DateInterval::Quarter,
       {"20070115", "20070415", "20070715", "20071015"}},
      {{2007, 1, 15}, 1, LengthUnit::Quarters, DateInterval::Quarter, {"20070115", "20070415"}},
      // 29 February comes back only in leap years.
      {{2004, 2, 29},
       9,
       LengthUnit::Years,
       DateInterval::Year,
       {"20040229", "20080229", "20120229"}},
      // Halves go to the even number: 2 years are 728.5 days, so 728.
      {{2007, 1, 1}, 2, LengthUnit::Years, DateInterval::Year, {"20070101", "20080101"}},
      {{2007, 1, 2}, 2, LengthUnit::Years, DateInterval::Year, {"20070102", "20080102"}},
      {{2007, 1, 3}, 2.5, LengthUnit::Days, DateInterval::Day, {"20070103", "20070104"}},
      {{2007, 1, 3},
       3.5,
       LengthUnit::Days,
       DateInterval::Day,
       {"20070103", "20070104", "20070105", "20070106"}},
      // Nothing passes the calendar's last day.
      {{9999, 12, 28},
       30,
       LengthUnit::Days,
       DateInterval::Day,
       {"99991228", "99991229", "99991230", "99991231"}},
      {{9997, 6, 1},
       1e12,
       LengthUnit::Years,
       DateInterval::Year,
       {"99970601", "99980601", "99990601"}},
  };
  // The end day from EndDayAfterRunning is passed into DatesInRange, as the form's calculation
  // does.
  for (const Case& c : cases) {
    const long start = c.start.DayNumber();
    EXPECT_EQ(Tags(DatesInRange(start, EndDayAfterRunning(start, c.count, c.unit), c.interval)),
              c.expected)
        << DateRowTag(start) << " " << c.count << " units " << static_cast<int>(c.unit);
  }
}

// 2 × 364.25 = 728.5 goes to the even 728, so the end is start + 727. 6 × 364.25 = 2185.5 goes to
// 2186, so the end is start + 2185.
TEST(DateGenerator, TheEndOfTwoYearsIsRoundedHalfToEven) {
  EXPECT_EQ(EndDayAfterRunning(Day(2007, 1, 1), 2, LengthUnit::Years), Day(2007, 1, 1) + 727);
  EXPECT_EQ(EndDayAfterRunning(Day(2007, 1, 1), 6, LengthUnit::Years), Day(2007, 1, 1) + 2185);
}

// The end day is in the list, and a one-day range with a year step still gives that day. An end
// before the start gives no days. An end past 31 Dec 9999 is cut back to it.
TEST(DateGenerator, OnThisDateIncludesTheEndDay) {
  EXPECT_EQ(Tags(DatesInRange(Day(2007, 1, 15), Day(2007, 1, 18), DateInterval::Day)),
            (std::vector<std::string>{"20070115", "20070116", "20070117", "20070118"}));
  EXPECT_EQ(Tags(DatesInRange(Day(2007, 1, 15), Day(2007, 1, 15), DateInterval::Year)),
            (std::vector<std::string>{"20070115"}));
  EXPECT_TRUE(DatesInRange(Day(2007, 1, 15), Day(2007, 1, 14), DateInterval::Day).empty());
  EXPECT_EQ(Tags(DatesInRange(Day(9999, 12, 30), Day(9999, 12, 31) + 400, DateInterval::Day)),
            (std::vector<std::string>{"99991230", "99991231"}));
}

// The tags here have eight digits each, year first, so their string order is the date order, even
// across the change from 1999 to 2000.
TEST(DateGenerator, RowsAreEnglishAndTagsSortInDateOrder) {
  EXPECT_EQ(DateRowText(Day(2007, 1, 15)), "Mon, 15-Jan-07");
  EXPECT_EQ(DateRowText(Day(2008, 2, 29)), "Fri, 29-Feb-08");
  EXPECT_EQ(DateRowTag(Day(2007, 1, 15)), "20070115");
  const std::vector<long> days =
      DatesInRange(Day(1999, 12, 25), Day(2000, 3, 10), DateInterval::Week);
  const std::vector<std::string> tags = Tags(days);
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
  for (const std::string& tag : tags) EXPECT_EQ(tag.size(), 8u);
}

}  // namespace
