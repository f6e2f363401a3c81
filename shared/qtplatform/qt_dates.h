// Dates and times between the VB run time and Qt's pickers. Pickers show
// English day and month names, as the programs' own formats do.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QTime>
#include <QTimeEdit>

#include "platform/vbruntime.h"

QDate toQDate(const vb::DateTime& date);
QTime toQTime(const vb::DateTime& time);
// The day of date, at midnight.
vb::DateTime fromQDate(const QDate& date);
// The time of time on the zero date.
vb::DateTime fromQTime(const QTime& time);

// A date picker with the given display format ("dd-MMM-yyyy"), for every
// day from the year 100 to 9999.
QDateEdit* datePicker(const char* name, const QString& format);
// A time picker of hours and minutes.
QTimeEdit* timePicker(const char* name);
