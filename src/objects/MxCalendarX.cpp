/*
 * Marks holidays and extra working days on a month calendar and lets a double-click edit them.
 * Both lists hold month-and-day keys without a year, so an entry colours its date in every year.
 * The constructor hooks up styling and loads the lists; painting then looks each date up in them,
 * and a double-click changes them, repaints and saves. Failure texts and caught exceptions go to
 * the error hook, if one is set.
 */
#include "MxCalendarX.h"

#include <QApplication>
#include <QFile>

#include <exception>

namespace tarvindo {

namespace {

// TColor keeps red in its lowest byte, so this value is red, not blue.
constexpr TColor kHoliDayColour = 0x0000FF;
constexpr TColor kWorkDayColour = 0x808080;

// 3 May of any year gives "05.03"; lookups compare this text exactly, so stored entries need the
// same zero padding.
QString MonthDay(QDate date) {
  return date.toString(QStringLiteral("MM.dd"));
}

} // namespace

TmxCalendarX::TmxCalendarX(QWidget *parent) : TmxCalendar(parent) {
  SetOnGetItemStyle(
      [this](TmxStyleType, QDate date, TFont &font, TColor &color) { GetStyle(date, font, color); });
  connect(this, &TmxCustomCalendar::DoubleClicked, this, &TmxCalendarX::HandleDoubleClick);
  // Entering is the focus arriving from outside the calendar, wherever inside it lands.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    if (now && (now == this || isAncestorOf(now)) && !(old && (old == this || isAncestorOf(old))))
      emit Entered();
  });
  LoadHoliDays();
}

TmxCalendarX::~TmxCalendarX() {
  // Unedited built-in lists are written only while no file exists.
  if (holiDays.Modified && !(builtIn && QFile::exists(HoliDaysPath())))
    SaveHoliDays();
}

void TmxCalendarX::Report(const QString &prefix, const QString &reason) {
  if (errorHook)
    errorHook(prefix + reason);
}

void TmxCalendarX::LoadHoliDays() {
  const QString failure = holiDays.LoadHoliDays();
  // A successful load that leaves Modified set means built-in lists; test it here, before an edit
  // sets the same flag.
  builtIn = failure.isEmpty() && holiDays.Modified;
  if (failure.isEmpty())
    SharedHoliDays() = holiDays;
  else if (errorHook)
    errorHook(failure);
  RefreshCalendar();
}

void TmxCalendarX::SaveHoliDays() {
  const QString failure = holiDays.SaveHoliDays();
  if (!failure.isEmpty() && errorHook)
    errorHook(failure);
}

bool TmxCalendarX::HoliDay(QDate date) {
  // A false result can also mean that the lookup threw.
  try {
    return holiDays.HoliDay(date);
  } catch (const std::exception &e) {
    Report(QStringLiteral("HoliDay "), QString::fromStdString(e.what()));
    return false;
  }
}

bool TmxCalendarX::WorkDay(QDate date) {
  try {
    return holiDays.WorkDay(date);
  } catch (const std::exception &e) {
    Report(QStringLiteral("WorkDay "), QString::fromStdString(e.what()));
    return false;
  }
}

void TmxCalendarX::DelHoliDay(QDate date) {
  try {
    holiDays.HoliDays.removeOne(MonthDay(date));
  } catch (const std::exception &e) {
    Report(QStringLiteral("DelHoliDay "), QString::fromStdString(e.what()));
  }
}

void TmxCalendarX::DelWorkDay(QDate date) {
  try {
    holiDays.WorkDays.removeOne(MonthDay(date));
  } catch (const std::exception &e) {
    Report(QStringLiteral("DelWorkDay "), QString::fromStdString(e.what()));
  }
}

// Toggles the current day's exception: a normal working day becomes a holiday and back, a normal
// rest day a working day and back. A press on a day cell has already made that day current.
void TmxCalendarX::HandleDoubleClick() {
  try {
    holiDays.Modified = true;
    // Once edited, the lists must be saved even over an existing file.
    builtIn = false;
    const QDate date = Date();
    const int weekDay = date.dayOfWeek();
    // Qt counts Monday as 1 and Saturday as 6; Saturday counts as working here while the flag is
    // false.
    const bool workingDay =
        weekDay < Qt::Saturday || (weekDay == Qt::Saturday && !holiDays.SaturDayIsWeekDay);
    if (workingDay) {
      // Clear an opposite entry first: GetStyle checks WorkDays before HoliDays, so a leftover
      // would hide the new holiday.
      if (WorkDay(date))
        DelWorkDay(date);
      if (HoliDay(date))
        DelHoliDay(date);
      else
        holiDays.HoliDays << MonthDay(date);
    } else {
      if (HoliDay(date))
        DelHoliDay(date);
      if (WorkDay(date))
        DelWorkDay(date);
      else
        holiDays.WorkDays << MonthDay(date);
    }
    RefreshCalendar();
    SaveHoliDays();
  } catch (const std::exception &e) {
    Report(QStringLiteral("DblClick "), QString::fromStdString(e.what()));
  }
}

// Whatever style the calendar chose: a listed working day grey, else a listed holiday red, both in
// black.
void TmxCalendarX::GetStyle(QDate date, TFont &font, TColor &color) {
  try {
    const QString key = MonthDay(date);
    if (holiDays.WorkDays.contains(key)) {
      color = kWorkDayColour;
      font.Color = clBlack;
    } else if (holiDays.HoliDays.contains(key)) {
      color = kHoliDayColour;
      font.Color = clBlack;
    }
  } catch (const std::exception &e) {
    Report(QStringLiteral("GetStyle "), QString::fromStdString(e.what()));
  }
}

} // namespace tarvindo
