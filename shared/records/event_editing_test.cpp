// The event window's steps that need no screen, and the beginning of a view.
#include "records/event_editing.h"

#include <gtest/gtest.h>

namespace {

// The weekday name is printed so that each result's day of the week is checked along with its
// date.
std::string Day(const vb::DateTime& date) { return vb::Format(date, "yyyy-mm-dd ddd"); }
std::string Clock(const vb::DateTime& time) { return vb::Format(time, "yyyy-mm-dd hh:nn"); }

// Sets gViewMode for one scope and restores the previous value on destruction, so no case leaks
// its mode into later tests.
class ViewMode {
 public:
  explicit ViewMode(std::int16_t mode) : previous_(gViewMode) { gViewMode = mode; }
  ~ViewMode() { gViewMode = previous_; }

 private:
  std::int16_t previous_;
};

TEST(GetBeginningDate, ByViewMode) {
  struct Case {
    std::int16_t mode;
    vb::DateTime date;
    std::string expected;
  } cases[] = {
      {1, {2003, 8, 21}, "2003-08-21 Thu"},
      {7, {2003, 8, 18}, "2003-08-18 Mon"},  // a Monday is its own week's start
      {7, {2003, 8, 24}, "2003-08-18 Mon"},  // a Sunday: six days back
      {7, {2003, 8, 21}, "2003-08-18 Mon"},
      {7, {2003, 3, 1}, "2003-02-24 Mon"},  // across a month
      {7, {2004, 1, 1}, "2003-12-29 Mon"},  // across a year
      {11, {2003, 8, 21}, "2003-08-01 Fri"},
      {31, {2004, 2, 29}, "2004-02-01 Sun"},
      {0, {2003, 8, 21}, "1899-12-30 Sat"},  // the zero date
      {2, {2003, 8, 21}, "1899-12-30 Sat"},
      {8, {2003, 8, 21}, "1899-12-30 Sat"},
      {10, {2003, 8, 21}, "1899-12-30 Sat"},
      {-7, {2003, 8, 21}, "1899-12-30 Sat"},
  };
  // The ViewMode object is destroyed at the end of each pass, so the next case starts from the
  // original mode.
  for (const Case& c : cases) {
    ViewMode mode(c.mode);
    EXPECT_EQ(Day(GetBeginningDate(c.date)), c.expected) << c.mode << " " << Day(c.date);
  }
  // A week start keeps the hour and minute of the date passed in.
  ViewMode week(7);
  EXPECT_EQ(Clock(GetBeginningDate({2003, 8, 24, 14, 30, 0})), "2003-08-18 14:30");
}

TEST(EventTexts, DatesAndTimesThatNameNoneAreTodayAndNow) {
  // now's hour and minute differ from every parsed time, so a fallback can be told apart from a
  // parse; its seconds never appear in a result.
  const vb::DateTime now{2024, 3, 5, 9, 7, 30};
  struct Case {
    std::string date, time, expectedDate, expectedTime;
  } cases[] = {
      {"20030821", "0930", "2003-08-21 Thu", "2024-03-05 09:30"},
      {"20040229", "2359", "2004-02-29 Sun", "2024-03-05 23:59"},
      {"20030821xx", "0000", "2003-08-21 Thu", "2024-03-05 00:00"},
      {"", "", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"2003", "9", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"20030230", "2400", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"20031301", "0960", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"2003-8-2", "9:30", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"abcdefgh", "ab30", "2024-03-05 Tue", "2024-03-05 09:07"},
      {"00000101", "  30", "2024-03-05 Tue", "2024-03-05 09:07"},
  };
  // Both functions read fixed positions. A trailing "xx" is ignored, blanks are not digits, and
  // "2400" and "0960" are out of range, so those cases fall back to today or now.
  for (const Case& c : cases) {
    EXPECT_EQ(Day(DateOfText(c.date, now)), c.expectedDate) << c.date;
    EXPECT_EQ(Clock(TimeOfText(c.time, now)), c.expectedTime) << c.time;
  }
}

// Covers the clamp: 0:14, 0:15 and 0:00 all give 00:00 rather than a time on the day before.
TEST(EventTexts, AProposedReminderIsNeverAfterTheEvent) {
  struct Case {
    int hour, minute;
    std::string expected;
  } cases[] = {
      {9, 30, "09:15"}, {10, 5, "09:50"}, {0, 15, "00:00"},
      {0, 14, "00:00"}, {0, 0, "00:00"},  {23, 59, "23:44"},
  };
  for (const Case& c : cases) {
    // The date is fixed, so each check also shows that the date does not move.
    const vb::DateTime reminder = ProposedReminderTime({2003, 8, 21, c.hour, c.minute, 0});
    EXPECT_EQ(vb::Format(reminder, "yyyy-mm-dd hh:nn"), "2003-08-21 " + c.expected);
  }
}

}  // namespace
