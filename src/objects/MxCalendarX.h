// The month calendar of map pages with the station's holidays marked: holidays red, extra working
// days grey. Around the platform's calendar it has a footer with today's date and a today button.
#pragma once

#include "HoliDays.h"

#include <QFlags>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QToolButton;

namespace tarvindo {

enum TmxCalendarOption {
  coMonthButtonVisible = 0x1,
  coShowFooter = 0x2,
  coShowHeader = 0x4,
  coShowWeekDays = 0x8,
  coShowWeeks = 0x10,
  coTransparentButtons = 0x20,
  coTodayButtonVisible = 0x40,
  csUseWeekEndColor = 0x80,
  csUseWeekEndFont = 0x100,
  coOnlyActYear = 0x200,
};
Q_DECLARE_FLAGS(TmxCalendarOptions, TmxCalendarOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxCalendarOptions)

class TmxCalendarX : public QWidget {
  Q_OBJECT

 public:
  explicit TmxCalendarX(QWidget *parent = nullptr);

  TmxCalendarOptions Options() const { return options; }
  void SetOptions(TmxCalendarOptions value);

  // Reads the holidays anew (and with them the station's shared calendar) and marks them. A
  // failure's message goes to the error hook.
  void LoadHoliDays();
  const THoliDays &HoliDays() const { return holiDays; }

  QCalendarWidget *Calendar() const { return calendar; }
  QToolButton *TodayButton() const { return todayButton; }
  QLabel *Footer() const { return footer; }

  // Where the messages of failures go; none: they are dropped.
  void SetErrorHook(std::function<void(const QString &)> hook) { errorHook = std::move(hook); }

 signals:
  // The focus came into the calendar from outside it.
  void Entered();

 private:
  void MarkHoliDays();
  void ApplyOptions();

  THoliDays holiDays;
  TmxCalendarOptions options;
  QCalendarWidget *calendar;
  QWidget *footerBar;
  QLabel *footer;
  QToolButton *todayButton;
  std::function<void(const QString &)> errorHook;
};

} // namespace tarvindo
