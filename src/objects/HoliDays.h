// The station's calendar of rest days: yearly holidays and extra working days, kept in
// "HoliDays.txt" of the program folder. A date counts by its month and day only.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarvindo {

class THoliDays {
 public:
  // Extra working days and holidays, each "MM.DD", in file order.
  QStringList WorkDays;
  QStringList HoliDays;
  // Saturday is a rest day, as Sunday is.
  bool SaturDayIsWeekDay = true;
  // The lists were not read from the file (the built-in list stands in for a missing one).
  bool Modified = false;

  // Fills both lists and the Saturday flag from the file, or from the built-in list when there is
  // no file. Returns the failure's message ("LoadHoliDaya " and the reason), empty when none; an
  // empty or unreadable file leaves both lists empty and the flag as it was.
  QString LoadHoliDays();
  // Reads the file's lines as LoadHoliDays does.
  void LoadLines(const QStringList &lines);
  // Sorts both lists and writes them (the flag line, the holidays, the working days, each line
  // ended by CR LF), clears Modified and has the shared calendar read the file again before its
  // next answer. Returns the failure's message ("SaveHoliDays " and the reason), empty when none;
  // the file is replaced whole or not at all.
  QString SaveHoliDays();

  // A rest day: Sundays, Saturdays while the flag is set and the listed holidays, unless the day
  // is listed as a working day.
  bool HoliDay(QDate date) const;
  // Its mirror: a listed working day always is one.
  bool WorkDay(QDate date) const;
};

// The file the lists live in.
QString HoliDaysPath();

// The calendar every part of the station asks (the PLC clock's holiday flag among them). It is
// loaded at its first use and follows each calendar that loads the file again.
THoliDays &SharedHoliDays();

// Set by every save: the shared calendar reads the file again before it answers next.
bool &HoliDaysReload();

// Whether today is a rest day by the shared calendar, read again first when a calendar saved the
// file since.
bool TodayIsHoliday(QDate today = QDate::currentDate());

} // namespace tarvindo
