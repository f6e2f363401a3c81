/*
 * Converts between vb::DateTime and Qt's QDate and QTime field by field, and builds named date and
 * time pickers that use a UK English locale.
 */
#include "qt_dates.h"

#include <QLocale>

#include "named.h"

QDate toQDate(const vb::DateTime& date) { return QDate(date.year, date.month, date.day); }

QTime toQTime(const vb::DateTime& time) { return QTime(time.hour, time.minute, time.second); }

vb::DateTime fromQDate(const QDate& date) {
  return vb::DateTime{date.year(), date.month(), date.day()};
}

vb::DateTime fromQTime(const QTime& time) {
  vb::DateTime result;
  result.hour = time.hour();
  result.minute = time.minute();
  result.second = time.second();
  return result;
}

QDateEdit* datePicker(const char* name, const QString& format) {
  auto* picker = named(new QDateEdit, name);
  // The UK English locale gives English month and day names for formats such as MMM.
  picker->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
  picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  picker->setDisplayFormat(format);
  return picker;
}

QTimeEdit* timePicker(const char* name) {
  auto* picker = named(new QTimeEdit, name);
  picker->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
  // A 24-hour display of hours and minutes only.
  picker->setDisplayFormat("HH:mm");
  return picker;
}
