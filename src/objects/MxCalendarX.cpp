#include "MxCalendarX.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QColor kHoliDayColour(255, 0, 0);
const QColor kWorkDayColour(128, 128, 128);

} // namespace

TmxCalendarX::TmxCalendarX(QWidget *parent)
    : QWidget(parent), calendar(new QCalendarWidget(this)), footerBar(new QWidget(this)),
      footer(new QLabel(footerBar)), todayButton(new QToolButton(footerBar)) {
  calendar->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
  calendar->setFirstDayOfWeek(Qt::Monday);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(calendar);
  layout->addWidget(footerBar);
  auto *footerLayout = new QHBoxLayout(footerBar);
  footerLayout->setContentsMargins(4, 2, 4, 2);
  footerLayout->addWidget(footer, 1);
  footerLayout->addWidget(todayButton);
  footer->setText(QStringLiteral("Ma: ") + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd.")));
  todayButton->setText(QStringLiteral("Ma"));
  connect(todayButton, &QToolButton::clicked, this, [this] {
    calendar->setSelectedDate(QDate::currentDate());
    calendar->showToday();
  });
  // Entering is the focus arriving from outside the calendar, wherever inside it lands.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    if (now && (now == this || isAncestorOf(now)) && !(old && (old == this || isAncestorOf(old))))
      emit Entered();
  });
  // The marks follow the year shown.
  connect(calendar, &QCalendarWidget::currentPageChanged, this, [this] { MarkHoliDays(); });
  ApplyOptions();
  LoadHoliDays();
  resize(sizeHint());
}

void TmxCalendarX::SetOptions(TmxCalendarOptions value) {
  options = value;
  ApplyOptions();
  MarkHoliDays();
}

void TmxCalendarX::ApplyOptions() {
  calendar->setNavigationBarVisible(options.testFlag(coShowHeader));
  const QList<QToolButton *> buttons = calendar->findChildren<QToolButton *>();
  for (QToolButton *b : buttons) {
    b->setAutoRaise(options.testFlag(coTransparentButtons));
    // The month and year choosers stay; the stepping arrows are the month buttons.
    if (b->objectName() == QLatin1String("qt_calendar_prevmonth") ||
        b->objectName() == QLatin1String("qt_calendar_nextmonth"))
      b->setVisible(options.testFlag(coMonthButtonVisible));
  }
  todayButton->setAutoRaise(options.testFlag(coTransparentButtons));
  calendar->setHorizontalHeaderFormat(options.testFlag(coShowWeekDays) ? QCalendarWidget::ShortDayNames
                                                                       : QCalendarWidget::NoHorizontalHeader);
  calendar->setVerticalHeaderFormat(options.testFlag(coShowWeeks) ? QCalendarWidget::ISOWeekNumbers
                                                                  : QCalendarWidget::NoVerticalHeader);
  footerBar->setVisible(options.testFlag(coShowFooter));
  todayButton->setVisible(options.testFlag(coTodayButtonVisible));
  if (options.testFlag(coOnlyActYear)) {
    const int year = QDate::currentDate().year();
    calendar->setDateRange(QDate(year, 1, 1), QDate(year, 12, 31));
  } else {
    calendar->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  }
  QTextCharFormat weekEnd;
  if (options.testFlag(csUseWeekEndColor))
    weekEnd.setForeground(kHoliDayColour);
  if (options.testFlag(csUseWeekEndFont))
    weekEnd.setFontWeight(QFont::Bold);
  calendar->setWeekdayTextFormat(Qt::Saturday, weekEnd);
  calendar->setWeekdayTextFormat(Qt::Sunday, weekEnd);
}

void TmxCalendarX::LoadHoliDays() {
  const QString failure = holiDays.LoadHoliDays();
  if (failure.isEmpty())
    SharedHoliDays() = holiDays;
  else if (errorHook)
    errorHook(failure);
  MarkHoliDays();
}

// The entries mark their day in every year the calendar can show around the one shown.
void TmxCalendarX::MarkHoliDays() {
  calendar->setDateTextFormat(QDate(), QTextCharFormat());
  const int shown = calendar->yearShown();
  const auto mark = [this, shown](const QStringList &entries, const QColor &colour) {
    QTextCharFormat format;
    format.setBackground(colour);
    format.setForeground(Qt::black);
    for (const QString &entry : entries)
      for (int year = shown - 1; year <= shown + 1; ++year) {
        const QDate date(year, entry.left(2).toInt(), entry.mid(3, 2).toInt());
        if (date.isValid())
          calendar->setDateTextFormat(date, format);
      }
  };
  mark(holiDays.HoliDays, kHoliDayColour);
  // A working day wins over a holiday of the same day.
  mark(holiDays.WorkDays, kWorkDayColour);
  calendar->update();
}

} // namespace tarvindo
