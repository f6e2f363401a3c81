// The list of dates of the date list generator: from a start day to an end
// day, both included, every day, week or fortnight, or on the start's day of
// every month, third month or year. Days are VB day numbers.
#pragma once

#include <string>
#include <vector>

// cmbLengthUnit, in its order.
enum class LengthUnit { Days, Weeks, Fortnights, Months, Quarters, Years };
// cmbDays, in its order.
enum class DateInterval { Day, Week, Fortnight, Month, Quarter, Year };

// The last day after running for count units from startDay: start +
// round(count x the unit's days) - 1, halves to even. Never past 31 Dec 9999.
long EndDayAfterRunning(long startDay, double count, LengthUnit unit);

// The days of the list, in order; none when endDay lies before startDay.
std::vector<long> DatesInRange(long startDay, long endDay, DateInterval interval);

// A row of the list: "Mon, 15-Jan-07", and its tag "20070115".
std::string DateRowText(long day);
std::string DateRowTag(long day);
