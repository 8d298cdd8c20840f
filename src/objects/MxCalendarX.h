// The month calendar of map pages with the station's holidays: holidays red, extra working days
// grey. A double-click toggles the current day's exception (a working day becomes a holiday and
// back, a rest day a working day and back) and saves the list at once.
#pragma once

#include "HoliDays.h"
#include "MxCalendar.h"

#include <functional>

namespace tarvindo {

class TmxCalendarX : public TmxCalendar {
  Q_OBJECT

 public:
  explicit TmxCalendarX(QWidget *parent = nullptr);
  // Saves the lists when they changed since the last load or save, but a built-in list nobody
  // edited does not overwrite a file another calendar saved meanwhile.
  ~TmxCalendarX() override;

  // Reads the holidays anew (and with them the station's shared calendar) and marks them. A
  // failure's message goes to the error hook.
  void LoadHoliDays();
  // Writes both lists sorted to the file and tells the station's shared calendar to read it again.
  void SaveHoliDays();
  const THoliDays &HoliDays() const { return holiDays; }

  bool SaturDayIsWeekDay() const { return holiDays.SaturDayIsWeekDay; }
  void SetSaturDayIsWeekDay(bool value) { holiDays.SaturDayIsWeekDay = value; }
  bool Modified() const { return holiDays.Modified; }

  bool HoliDay(QDate date);
  bool WorkDay(QDate date);
  // Remove the first entry of the date's "MM.DD" from its list.
  void DelHoliDay(QDate date);
  void DelWorkDay(QDate date);

  // Where the messages of failures go; none: they are dropped.
  void SetErrorHook(std::function<void(const QString &)> hook) { errorHook = std::move(hook); }

 signals:
  // The focus came into the calendar from outside it.
  void Entered();

 private:
  void HandleDoubleClick();
  void GetStyle(QDate date, TFont &font, TColor &color);
  void Report(const QString &prefix, const QString &reason);

  THoliDays holiDays;
  // The lists are the built-in ones of a start without the file, not edited since.
  bool builtIn = false;
  std::function<void(const QString &)> errorHook;
};

} // namespace tarvindo
