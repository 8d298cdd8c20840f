// The month calendar control, offscreen: its date arithmetic, the grid it fills, navigation and
// the year rules, selection, arranging and the painting of its panels. Today's date and the
// locale are the test's own.
#include "MxCalendar.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using namespace tarvindo;

namespace {

// A Thursday in December 2026. The date is literal in later checks: a default calendar shows
// December, its last cell is 10 January 2027 and the 12th is a Saturday. Another date here breaks
// selection, neighbourMonths, itemStyle and defaults.
const QDate kToday(2026, 12, 10);

// Captions of columns 1 to 7 of a row. Column 0 is left out because it holds the week numbers; row
// 0 gives the day names.
QStringList Row(const TmxCalendar &calendar, int row) {
  QStringList captions;
  for (int column = 1; column < 8; ++column)
    captions << calendar.Cell(row, column)->Caption();
  return captions;
}

// The day cell that shows 'day' of 'month'.
TmxPanel *CellOf(const TmxCalendar &calendar, int month, int day) {
  // The month has to match as well as the number, since a day number can stand twice in one grid:
  // December 2026 is followed by 1 to 10 January, so "3" appears in both months. Row 0 and column
  // 0 hold no days and are skipped.
  for (int row = 1; row < 7; ++row)
    for (int column = 1; column < 8; ++column) {
      TmxPanel *cell = calendar.Cell(row, column);
      if (cell->Tag == month && cell->Caption() == QString::number(day))
        return cell;
    }
  // The callers use the result without a check, so they may ask only for days that the current
  // grid shows.
  return nullptr;
}

} // namespace

// Qt Test runs the slots in this order and feeds each one from the slot of the same name ending in
// _data. The fixed today and the default locale are shared by the whole run, so a test that
// changes either must put it back.
class TestMxCalendar : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void daysInMonth_data();
  void daysInMonth();
  void weeksInYear_data();
  void weeksInYear();
  void weeksInYearNever51();
  void fillsMonth_data();
  void fillsMonth();
  void navigation_data();
  void navigation();
  void gridWithoutWeeksAndDayNames();
  void arrangesButtons();
  void selection_data();
  void selection();
  void neighbourMonths();
  void itemStyle();
  void defaults();
  void minimumWidth();
  void captionTallerThanPanel();
  void localeNames();
};

// Both settings must be in place before a calendar is created: it opens on the given day and takes
// its day and month names from the default locale, here "december" and "H, K, Sze".
void TestMxCalendar::initTestCase() {
  QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
  SetCalendarToday(kToday);
}

void TestMxCalendar::cleanupTestCase() {
  SetCalendarToday(QDate());
  QLocale::setDefault(QLocale::c());
}

// Covers the century rule: 1900 divides by 100 but not by 400 and has 28 days in February, while
// 2000 divides by 400 and has 29. A month outside 1 to 12 gives 0, not an error.
void TestMxCalendar::daysInMonth_data() {
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("days");
  QTest::newRow("leap February") << 2024 << 2 << 29;
  QTest::newRow("February") << 2023 << 2 << 28;
  QTest::newRow("2000 is leap") << 2000 << 2 << 29;
  QTest::newRow("1900 is not") << 1900 << 2 << 28;
  QTest::newRow("April") << 2024 << 4 << 30;
  QTest::newRow("December") << 2024 << 12 << 31;
  QTest::newRow("month 0") << 2024 << 0 << 0;
  QTest::newRow("month 13") << 2024 << 13 << 0;
}

void TestMxCalendar::daysInMonth() {
  QFETCH(int, year);
  QFETCH(int, month);
  QFETCH(int, days);
  QCOMPARE(TmxCalendar::DaysInMonth(year, month), days);
}

// An ISO year has 53 weeks when it starts on a Thursday, or is a leap year starting on a
// Wednesday. 2021 and 2024 meet neither condition.
void TestMxCalendar::weeksInYear_data() {
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("weeks");
  QTest::newRow("2015 starts on Thursday") << 2015 << 53;
  QTest::newRow("2020 leap, starts on Wednesday") << 2020 << 53;
  QTest::newRow("2026 starts on Thursday") << 2026 << 53;
  QTest::newRow("2021 starts on Friday") << 2021 << 52;
  QTest::newRow("2024 leap, starts on Monday") << 2024 << 52;
}

void TestMxCalendar::weeksInYear() {
  QFETCH(int, year);
  QFETCH(int, weeks);
  TmxCalendar calendar;
  QCOMPARE(calendar.WeeksInYear(year), weeks);
}

// With Monday first the count is the ISO one; with Sunday first it is still 52 or 53.
void TestMxCalendar::weeksInYearNever51() {
  TmxCalendar calendar;
  // 28 December always lies in the last ISO week of its year, so its week number is the year's
  // week count. For 2026 it is a Monday in week 53.
  for (int year = 1900; year <= 2100; ++year)
    QCOMPARE(calendar.WeeksInYear(year), QDate(year, 12, 28).weekNumber());
  calendar.SetFirstDayOfWeek(fdSunday);
  for (int year = 1900; year <= 2100; ++year) {
    // QDate counts ISO weeks only and gives no reference for weeks starting on Sunday, so just the
    // range is checked here. The message names the year and the count that failed.
    const int weeks = calendar.WeeksInYear(year);
    QVERIFY2(weeks == 52 || weeks == 53, qPrintable(QStringLiteral("%1: %2").arg(year).arg(weeks)));
  }
}

// The grid has 6 x 7 = 42 day cells. "row1" and "row6" are the captions of its first and last
// week, "weeks" the six numbers in column 0.
void TestMxCalendar::fillsMonth_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<int>("firstDay");
  QTest::addColumn<QStringList>("row1");
  QTest::addColumn<QStringList>("row6");
  QTest::addColumn<QStringList>("weeks");
  // 1 April 2024 is a Monday, so no day of March leads. 30 days leave 12 cells for May, and row 6
  // shows 6 to 12.
  QTest::newRow("April 2024 starts in column 1")
      << QDate(2024, 4, 15) << int(fdMonday) << QStringList{"1", "2", "3", "4", "5", "6", "7"}
      << QStringList{"6", "7", "8", "9", "10", "11", "12"} << QStringList{"14", "15", "16", "17", "18", "19"};
  // Two days of April lead, so 2 + 31 = 33 cells are taken and 9 are left for June: the last row
  // is 3 to 9.
  QTest::newRow("May 2024 starts on Wednesday")
      << QDate(2024, 5, 1) << int(fdMonday) << QStringList{"29", "30", "1", "2", "3", "4", "5"}
      << QStringList{"3", "4", "5", "6", "7", "8", "9"} << QStringList{"18", "19", "20", "21", "22", "23"};
  QTest::newRow("January 2024 after a 31-day December")
      << QDate(2024, 1, 31) << int(fdMonday) << QStringList{"1", "2", "3", "4", "5", "6", "7"}
      << QStringList{"5", "6", "7", "8", "9", "10", "11"} << QStringList{"1", "2", "3", "4", "5", "6"};
  // Row 5 starts on 28 December in week 53, and row 6 on 4 January in week 1. The numbering must
  // therefore wrap after this year's own 53 weeks, not after a fixed 52.
  QTest::newRow("December 2026: weeks past the year's last wrap")
      << QDate(2026, 12, 10) << int(fdMonday) << QStringList{"30", "1", "2", "3", "4", "5", "6"}
      << QStringList{"4", "5", "6", "7", "8", "9", "10"} << QStringList{"49", "50", "51", "52", "53", "1"};
  // A row that starts on Sunday takes the number of the Monday after it: 1 September 2024 itself
  // is in ISO week 35, but the row is numbered 36.
  QTest::newRow("Sunday first, September 2024 starts in column 1")
      << QDate(2024, 9, 1) << int(fdSunday) << QStringList{"1", "2", "3", "4", "5", "6", "7"}
      << QStringList{"6", "7", "8", "9", "10", "11", "12"} << QStringList{"36", "37", "38", "39", "40", "41"};
  // Four days of January and 29 of February take 33 cells, which leaves 9 for March. With 28 days
  // counted, row 6 would be 4 to 10.
  QTest::newRow("leap February 2024 with Sunday first")
      << QDate(2024, 2, 29) << int(fdSunday) << QStringList{"28", "29", "30", "31", "1", "2", "3"}
      << QStringList{"3", "4", "5", "6", "7", "8", "9"} << QStringList{"5", "6", "7", "8", "9", "10"};
}

// The first day of the week comes from the data as an int and is set before the date. The grid is
// then read back through the cells' captions and tags.
void TestMxCalendar::fillsMonth() {
  QFETCH(QDate, date);
  QFETCH(int, firstDay);
  QFETCH(QStringList, row1);
  QFETCH(QStringList, row6);
  QFETCH(QStringList, weeks);
  TmxCalendar calendar;
  calendar.SetFirstDayOfWeek(TmxFirstDayOfWeek(firstDay));
  calendar.SetDate(date);
  QCOMPARE(Row(calendar, 1), row1);
  QCOMPARE(Row(calendar, 6), row6);
  QStringList shownWeeks;
  for (int row = 1; row < 7; ++row)
    shownWeeks << calendar.Cell(row, 0)->Caption();
  QCOMPARE(shownWeeks, weeks);
  // Each cell's tag is the month of its day.
  QCOMPARE(CellOf(calendar, date.month(), 1)->Tag, date.month());
  // A month reaches at most cell 6 + 31 = 37, so cell 42 always belongs to the next month. The
  // remainder turns December into 1: 12 % 12 + 1.
  QCOMPARE(calendar.Cell(6, 7)->Tag, date.month() % 12 + 1);
}

// "action" is either a button's key in the map of navigation() or "year " and a number for
// SetYear. The rows check the limits 1900 and 2100, and that with only this year on the month
// wraps while the year stays 2026.
void TestMxCalendar::navigation_data() {
  QTest::addColumn<bool>("onlyActYear");
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::newRow("> on December: January of the next year") << false << QDate(2026, 12, 5) << ">" << 2027 << 1;
  QTest::newRow("< on January: December of the year before")
      << false << QDate(2026, 1, 5) << "<" << 2025 << 12;
  QTest::newRow(">> steps the year") << false << QDate(2026, 3, 5) << ">>" << 2027 << 3;
  QTest::newRow("<< at 1900 stays") << false << QDate(1900, 3, 5) << "<<" << 1900 << 3;
  QTest::newRow(">> at 2100 stays") << false << QDate(2100, 3, 5) << ">>" << 2100 << 3;
  QTest::newRow("Year 1800 is 1900") << false << QDate(2026, 3, 5) << "year 1800" << 1900 << 3;
  QTest::newRow("only this year: Year 1999 keeps it")
      << true << QDate(2026, 3, 5) << "year 1999" << 2026 << 3;
  QTest::newRow("only this year: > on December wraps to its January")
      << true << QDate(2026, 12, 5) << ">" << 2026 << 1;
  QTest::newRow("only this year: < on January wraps to its December")
      << true << QDate(2026, 1, 5) << "<" << 2026 << 12;
  QTest::newRow("only this year: >> keeps the year") << true << QDate(2026, 6, 5) << ">>" << 2026 << 6;
  QTest::newRow("Ma goes to today") << false << QDate(2030, 6, 5) << "Ma" << 2026 << 12;
}

void TestMxCalendar::navigation() {
  QFETCH(bool, onlyActYear);
  QFETCH(QDate, start);
  QFETCH(QString, action);
  QFETCH(int, year);
  QFETCH(int, month);
  TmxCalendar calendar;
  // Only this year is one of the default options.
  calendar.SetOptions(calendar.Options() & ~TmxCalendarOptions(coOnlyActYear));
  // The start date is set while the option is off, because some rows start in other years, such as
  // 1900 or 2030. The option goes on afterwards, and only for the rows that ask for it.
  calendar.SetDate(start);
  if (onlyActYear)
    calendar.SetOptions(calendar.Options() | coOnlyActYear);
  calendar.show();
  // Created after the set-up, so it counts only what the action itself emits.
  QSignalSpy clicks(&calendar, &TmxCalendar::Clicked);
  // A key missing here yields a null button in the click below, so a new action in the data needs
  // its entry in this map too.
  const QMap<QString, QAbstractButton *> buttons{{">", calendar.MonthPlusButton()},
                                                 {"<", calendar.MonthMinusButton()},
                                                 {">>", calendar.YearPlusButton()},
                                                 {"<<", calendar.YearMinusButton()},
                                                 {"Ma", calendar.TodayButton()}};
  // mid(5) skips "year " with its space: "year 1800" gives 1800.
  if (action.startsWith(QLatin1String("year ")))
    calendar.SetYear(action.mid(5).toInt());
  else
    QTest::mouseClick(buttons.value(action), Qt::LeftButton);
  QCOMPARE(calendar.Year(), year);
  QCOMPARE(calendar.Month(), month);
  // A button click is reported once even when nothing moves, as with << at 1900. Setting the year
  // from code is not reported.
  QCOMPARE(clicks.count(), action.startsWith(QLatin1String("year ")) ? 0 : 1);
  QCOMPARE(calendar.HeaderPanel()->Caption(),
           QStringLiteral("%1, %2").arg(QLocale().monthName(month, QLocale::LongFormat)).arg(year));
}

// Without week numbers and day names the days fill 7 x 6 cells of the grid area, centred, and the
// other cells are out of view.
void TestMxCalendar::gridWithoutWeeksAndDayNames() {
  TmxCalendar calendar;
  calendar.resize(250, 230);
  calendar.SetOptions(calendar.Options() & ~TmxCalendarOptions(coShowWeeks | coShowWeekDays));
  calendar.show();
  const QRect area = calendar.CalendarPanel()->rect();
  // Whole-pixel cells; the rest of the division is shared between both sides. An area 250 wide
  // would give cells of 35 and a rest of 5, so the first cell starts at x 2.
  const int width = area.width() / 7;
  const int height = area.height() / 6;
  QCOMPARE(calendar.Cell(1, 1)->geometry(),
           QRect(area.width() % 7 / 2, area.height() % 6 / 2, width, height));
  // bottomRight() of a QRect is the last pixel inside it, hence the - 1 on both axes.
  QCOMPARE(calendar.Cell(6, 7)->geometry().bottomRight(),
           QPoint(area.width() % 7 / 2 + 7 * width - 1, area.height() % 6 / 2 + 6 * height - 1));
  // Row 0 has eight cells but column 0 only seven, so the column check stops at i = 6. Hidden
  // cells must also be moved away, so their geometry is tested along with their visibility.
  for (int i = 0; i < 8; ++i) {
    QVERIFY(!calendar.Cell(0, i)->isVisible() && !area.intersects(calendar.Cell(0, i)->geometry()));
    if (i < 7)
      QVERIFY(!calendar.Cell(i, 0)->isVisible() && !area.intersects(calendar.Cell(i, 0)->geometry()));
  }
  // With both, 8 x 7.
  calendar.SetOptions(calendar.Options() | coShowWeeks | coShowWeekDays);
  // "area" was measured before the options changed, so this also relies on the panel keeping its
  // size when weeks and day names return.
  QCOMPARE(calendar.Cell(0, 0)->geometry(),
           QRect(area.width() % 8 / 2, area.height() % 7 / 2, area.width() / 8, area.height() / 7));
  QVERIFY(calendar.Cell(0, 0)->isVisible());
  // The corner cell shows the Week message, whose default text is "CW"; defaults() replaces it.
  QCOMPARE(calendar.Cell(0, 0)->Caption(), QStringLiteral("CW"));
}

// Header buttons from both edges, footer buttons from the right, hidden ones at x -100; without a
// header the grid area takes its place.
void TestMxCalendar::arrangesButtons() {
  TmxCalendar calendar;
  calendar.resize(250, 230);
  // The Clear button is off by default and has to be switched on to be arranged.
  calendar.SetOptions(calendar.Options() | coClearButtonVisible);
  calendar.show();
  const int header = calendar.HeaderPanel()->width();
  // Margin 3, button width 23, gap 2: the second button starts at 28. The right side mirrors this,
  // with the year button outermost.
  QCOMPARE(calendar.YearMinusButton()->x(), 3);
  QCOMPARE(calendar.MonthMinusButton()->x(), 3 + 23 + 2);
  QCOMPARE(calendar.YearPlusButton()->x(), header - 3 - 23);
  QCOMPARE(calendar.MonthPlusButton()->x(), header - 3 - 23 - 2 - 23);
  const int footer = calendar.FooterPanel()->width();
  // right() is the last pixel inside the button, hence the extra - 1. Clear stands left of the
  // Today button, past its width of 46 and a gap of 3.
  QCOMPARE(calendar.TodayButton()->geometry().right(), footer - 3 - 1);
  QCOMPARE(calendar.ClearButton()->geometry().right(), footer - 3 - 46 - 3 - 1);
  QCOMPARE(calendar.HeaderPanel()->height(), 26);
  QCOMPARE(calendar.FooterPanel()->height(), 26);

  calendar.SetOptions(calendar.Options() &
                      ~TmxCalendarOptions(coYearButtonVisible | coTodayButtonVisible | coShowHeader));
  QCOMPARE(calendar.YearMinusButton()->x(), -100);
  QVERIFY(!calendar.YearMinusButton()->isVisible());
  // The remaining buttons close up: the month buttons take the places of the year buttons, and
  // Clear below takes that of Today.
  QCOMPARE(calendar.MonthMinusButton()->x(), 3);
  QCOMPARE(calendar.MonthPlusButton()->x(), header - 3 - 23);
  QCOMPARE(calendar.TodayButton()->x(), -100);
  QCOMPARE(calendar.ClearButton()->geometry().right(), footer - 3 - 1);
  QCOMPARE(calendar.HeaderPanel()->y(), -1000);
  QCOMPARE(calendar.CalendarPanel()->y(), 2);
}

// "start" is pressed with the left button and "end", when it differs, with the right. Both must be
// in December 2026, because the colour checks look the cells up in month 12. The day after "end"
// must be neither a weekend nor today, as it is expected in the plain day colour.
void TestMxCalendar::selection_data() {
  QTest::addColumn<bool>("range");
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QDate>("end");
  QTest::addColumn<QString>("label");
  QTest::newRow("range off: one day") << false << QDate(2026, 12, 3) << QDate(2026, 12, 3) << "03.12.2026";
  QTest::newRow("range on: a right press sets the end")
      << true << QDate(2026, 12, 3) << QDate(2026, 12, 17) << "03.12.2026-17.12.2026";
  QTest::newRow("range on: an end before the start moves the start")
      << true << QDate(2026, 12, 3) << QDate(2026, 12, 1) << "01.12.2026";
}

void TestMxCalendar::selection() {
  QFETCH(bool, range);
  QFETCH(QDate, start);
  QFETCH(QDate, end);
  QFETCH(QString, label);
  TmxCalendar calendar;
  if (range)
    calendar.SetOptions(calendar.Options() | csSelectionEnabled);
  calendar.show();
  QCOMPARE(calendar.SelectionStart(), TmxCalendar::NoSelection());
  // With nothing selected, the label shows the calendar's own date, here today.
  QCOMPARE(calendar.DateLabel()->text(), QStringLiteral("10.12.2026"));
  QSignalSpy clicks(&calendar, &TmxCalendar::Clicked);
  // A left press sets both ends and the calendar's date, so a single day is a range whose ends are
  // equal.
  QTest::mouseClick(CellOf(calendar, 12, 3), Qt::LeftButton);
  QCOMPARE(calendar.SelectionStart().date(), QDate(2026, 12, 3));
  QCOMPARE(calendar.SelectionEnd().date(), QDate(2026, 12, 3));
  QCOMPARE(calendar.Date(), QDate(2026, 12, 3));
  QCOMPARE(clicks.count(), 1);
  if (end != start)
    QTest::mouseClick(CellOf(calendar, end.month(), end.day()), Qt::RightButton);
  // For an end before the start, the start moves to the end: 3 and then 1 December leave only the
  // 1st selected.
  const QDate first = std::min(start, end);
  QCOMPARE(calendar.SelectionStart().date(), first);
  QCOMPARE(calendar.SelectionEnd().date(), end);
  QCOMPARE(calendar.DateLabel()->text(), label);
  // The range from 3 to 17 December contains today and two weekends, so this also proves that the
  // selected colour goes before theirs.
  for (QDate day = first; day <= end; day = day.addDays(1))
    QCOMPARE(CellOf(calendar, 12, day.day())->Color(), calendar.SelectedColor());
  QCOMPARE(CellOf(calendar, 12, end.day() + 1)->Color(), calendar.DayColor());
  // Range off: a right press changes nothing.
  if (!range) {
    QTest::mouseClick(CellOf(calendar, 12, 20), Qt::RightButton);
    QCOMPARE(calendar.SelectionEnd().date(), QDate(2026, 12, 3));
  }
  calendar.ClearSelection();
  QCOMPARE(calendar.SelectionStart(), TmxCalendar::NoSelection());
  QCOMPARE(calendar.SelectionEnd(), TmxCalendar::NoSelection());
}

// The neighbouring months' days are pressable only when their option is on; a hidden one's number
// is written in its background colour. A press on a shown January cell of December belongs to the
// next year.
void TestMxCalendar::neighbourMonths() {
  TmxCalendar calendar;
  // Only this year is on by default and would keep a press on January in 2026.
  calendar.SetOptions(calendar.Options() & ~TmxCalendarOptions(coOnlyActYear));
  calendar.show();
  // One day of November and 31 of December take 32 cells, so the last of the 42 is 10 January
  // 2027.
  TmxPanel *nextJanuary = calendar.Cell(6, 7);
  QCOMPARE(nextJanuary->Tag, 1);
  QVERIFY(nextJanuary->isEnabled());
  QCOMPARE(nextJanuary->Color(), calendar.IndirectColor());
  QTest::mouseClick(nextJanuary, Qt::LeftButton);
  QCOMPARE(calendar.Date(), QDate(2027, 1, 10));
  QCOMPARE(calendar.Month(), 1);

  // The press moved the calendar to January 2027, so December is shown again. The selection has to
  // go too: 10 January would still be the selected day in this very cell.
  calendar.SetDate(QDate(2026, 12, 10));
  calendar.ClearSelection();
  calendar.SetOptions(calendar.Options() & ~TmxCalendarOptions(coShowNextMonth | coShowPreviousMonth));
  nextJanuary = calendar.Cell(6, 7);
  QVERIFY(!nextJanuary->isEnabled());
  QCOMPARE(nextJanuary->Font().Color, nextJanuary->Color());
  // 1 December 2026 is a Tuesday: column 1 holds 30 November and is disabled, while column 2 is
  // the month's first day and stays enabled.
  QVERIFY(!calendar.Cell(1, 1)->isEnabled());
  QVERIFY(calendar.Cell(1, 2)->isEnabled());
  // With only this year, the year of a neighbour's cell is the current one.
  calendar.SetOptions(calendar.Options() | coShowNextMonth | coOnlyActYear);
  QTest::mouseClick(calendar.Cell(6, 7), Qt::LeftButton);
  // The press on the cell after December leads back to January of the same year, not forward to
  // 2027.
  QCOMPARE(calendar.Date(), QDate(2026, 1, 10));
}

// Today, weekends and the owner's restyling.
void TestMxCalendar::itemStyle() {
  TmxCalendar calendar;
  QCOMPARE(CellOf(calendar, 12, 10)->Color(), calendar.TodayColor());
  QCOMPARE(CellOf(calendar, 12, 10)->toolTip(), QStringLiteral("This date is today"));
  QCOMPARE(CellOf(calendar, 12, 11)->toolTip(), QString());
  // 12 December 2026 is a Saturday. With the two weekend options off it must look like a plain
  // day, in colour and in font.
  QCOMPARE(CellOf(calendar, 12, 12)->Color(), calendar.WeekEndColor());
  QCOMPARE(CellOf(calendar, 12, 12)->Font().Color, clBlack);
  calendar.SetOptions(calendar.Options() & ~TmxCalendarOptions(csUseWeekEndColor | csUseWeekEndFont));
  QCOMPARE(CellOf(calendar, 12, 12)->Color(), calendar.DayColor());
  QCOMPARE(CellOf(calendar, 12, 12)->Font(), calendar.DayFont());

  QList<QPair<TmxStyleType, QDate>> asked;
  // The handler gets the font and colour by reference and changes them in place. Here it restyles
  // one day and only records the others.
  calendar.SetOnGetItemStyle([&asked](TmxStyleType style, QDate date, TFont &font, TColor &color) {
    asked << qMakePair(style, date);
    if (date == QDate(2026, 12, 24)) {
      color = 0x0000FF;
      font.Bold = true;
    }
  });
  // The handler may leave the shape as it is, and the part then keeps the calendar's own cursor.
  // itCalendar covers the day cells but neither the day names nor the panel behind them.
  calendar.SetOnGetCursor([](TmxItemType item, Qt::CursorShape &cursor) {
    if (item == itCalendar)
      cursor = Qt::PointingHandCursor;
    else if (item == itHeader)
      cursor = Qt::SizeAllCursor;
  });
  calendar.SetCursor(Qt::CrossCursor);
  QCOMPARE(calendar.Cell(3, 3)->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(calendar.Cell(0, 3)->cursor().shape(), Qt::CrossCursor);
  QCOMPARE(calendar.HeaderPanel()->cursor().shape(), Qt::SizeAllCursor);
  QCOMPARE(calendar.CalendarPanel()->cursor().shape(), Qt::CrossCursor);
  // Calls made before this point are dropped, so that one refresh can be counted: one question for
  // each of the 6 x 7 day cells.
  asked.clear();
  calendar.RefreshCalendar();
  QCOMPARE(asked.size(), 42);
  QVERIFY(asked.contains(qMakePair(stToday, QDate(2026, 12, 10))));
  // The first and last cells of the grid. Their dates carry their real month and year, so the
  // January one is in 2027.
  QVERIFY(asked.contains(qMakePair(stIndirect, QDate(2026, 11, 30))));
  QVERIFY(asked.contains(qMakePair(stIndirect, QDate(2027, 1, 10))));
  QCOMPARE(CellOf(calendar, 12, 24)->Color(), TColor(0x0000FF));
  QVERIFY(CellOf(calendar, 12, 24)->Font().Bold);
}

void TestMxCalendar::defaults() {
  TmxCalendar calendar;
  QCOMPARE(calendar.size(), QSize(250, 230));
  QCOMPARE(calendar.Date(), kToday);
  QCOMPARE(calendar.DateFormat(), QStringLiteral("dd.mm.yyyy"));
  QCOMPARE(calendar.FirstDayOfWeek(), fdMonday);
  QCOMPARE(calendar.HeaderFormat(), hfMMMMYYYY);
  QCOMPARE(calendar.Version(), QStringLiteral("2.11"));
  QCOMPARE(calendar.DayColor(), TColor(65535));
  QCOMPARE(calendar.SelectedColor(), TColor(8388608));
  QCOMPARE(calendar.DayNameColor(), TColor(16744448));
  QCOMPARE(calendar.WeekColor(), TColor(16744448));
  QCOMPARE(calendar.TodayColor(), TColor(4227327));
  QCOMPARE(calendar.WeekEndColor(), TColor(16776960));
  // All of the low twenty option bits are on except the five masked out, whose sum is 109. A new
  // option or a changed default shows up here.
  QCOMPARE(int(calendar.Options().toInt()), 0xFFFFF & ~(1 | 4 | 8 | 32 | 64));
  QCOMPARE(calendar.HeaderPanel()->Caption(), QStringLiteral("december, 2026"));
  QCOMPARE(calendar.TodayButton()->text(), QStringLiteral("Ma"));
  QCOMPARE(calendar.ClearButton()->text(), QStringLiteral("C"));
  // The calendar is not shown in this test, so isVisible() would be false for any button.
  // isVisibleTo() asks whether the button would show along with the calendar.
  QVERIFY(!calendar.ClearButton()->isVisibleTo(&calendar));
  // A glyph takes the place of the text, and a null pixmap brings the text back.
  calendar.SetTodayButtonGlyph(QPixmap(16, 16));
  QCOMPARE(calendar.TodayButton()->text(), QString());
  calendar.SetTodayButtonGlyph(QPixmap());
  QCOMPARE(calendar.TodayButton()->text(), QStringLiteral("Ma"));
  const QStringList headers{"hfMMMMYYYY", "hfYYYYMMMM", "hfMMYYYY", "hfYYYYMM"};
  // Indexed by the enum's value in the loop below, so the order must follow TmxHeaderFormat from 0
  // on.
  const QStringList captions{"december, 2026", "2026, december", "12.2026", "2026.12"};
  for (int format = hfMMMMYYYY; format <= hfYYYYMM; ++format) {
    calendar.SetHeaderFormat(TmxHeaderFormat(format));
    QCOMPARE(calendar.HeaderPanel()->Caption(), captions.at(format));
  }
  // In this format "mm" is the month and "nn" the minutes. The time reads 00:00.
  calendar.SetDateFormat(QStringLiteral("yyyy.mm.dd hh:nn"));
  QCOMPARE(calendar.DateLabel()->text(), QStringLiteral("2026.12.10 00:00"));
  // A message is cut at 255 characters and its change shows.
  calendar.Messages().SetMessage(TmxMessages::Week, QString(300, QLatin1Char('x')));
  QCOMPARE(calendar.Cell(0, 0)->Caption(), QString(255, QLatin1Char('x')));
  calendar.Messages().Hints().SetHint(TmxHints::NextMonth, QStringLiteral("Következő hónap"));
  QCOMPARE(calendar.MonthPlusButton()->toolTip(), QStringLiteral("Következő hónap"));
}

void TestMxCalendar::minimumWidth() {
  TmxCalendar calendar;
  // Shown first, because Qt holds back the resize event of a hidden widget until it is shown.
  calendar.show();
  calendar.resize(97, 200);
  // A width under 98 does not stop at 98 but jumps to 108, while 98 itself is accepted.
  QCOMPARE(calendar.width(), 108);
  calendar.resize(98, 200);
  QCOMPARE(calendar.width(), 98);
}

// A caption as tall as its panel or taller is not drawn; a lower one is, centred.
void TestMxCalendar::captionTallerThanPanel() {
  TmxPanel panel;
  TFont font;
  font.Size = 30;
  font.Color = clBlack;
  panel.SetFont(font);
  // White behind black text on a flat panel, so any dark pixel found belongs to the caption.
  panel.SetColor(clWhite);
  panel.SetFlat(true);
  panel.SetCaption(QStringLiteral("W"));
  // Counts the dark pixels of the panel painted into an image, without showing it. The image
  // starts uninitialised, so the painting has to cover all of it for the count to hold.
  const auto ink = [&panel] {
    QImage image(panel.size(), QImage::Format_RGB32);
    panel.render(&image);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  };
  // The text height comes from the same font conversion, so the limit is exact on any system: a
  // panel of this height draws nothing, one pixel more draws the caption.
  const int tall = QFontMetrics(QFontOf(font)).height();
  panel.resize(80, tall);
  QVERIFY(!panel.CaptionFits());
  QCOMPARE(ink(), 0);
  panel.resize(80, tall + 1);
  QVERIFY(panel.CaptionFits());
  QVERIFY(ink() > 0);
}

// Day and month names of the locale the calendar is created under, whatever the system's.
void TestMxCalendar::localeNames() {
  TmxCalendar hungarian;
  QCOMPARE(Row(hungarian, 0), (QStringList{"H", "K", "Sze", "Cs", "P", "Szo", "V"}));
  QCOMPARE(hungarian.Messages().GetMonthName(3), QStringLiteral("március"));
  // Changing the first day relabels an existing calendar: Sunday's "V" moves from column 7 to
  // column 1.
  hungarian.SetFirstDayOfWeek(fdSunday);
  QCOMPARE(hungarian.Cell(0, 1)->Caption(), QStringLiteral("V"));
  // The default locale is English only while the second calendar is built and is put back at once.
  // The checks after that prove that the calendar kept its names and does not ask the current
  // default again.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  TmxCalendar english;
  QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
  QCOMPARE(english.Cell(0, 1)->Caption(), QStringLiteral("Mon"));
  QCOMPARE(english.HeaderPanel()->Caption(), QStringLiteral("December, 2026"));
  // Names taken at creation stay.
  QCOMPARE(english.Cell(0, 7)->Caption(), QStringLiteral("Sun"));
}

QTEST_MAIN(TestMxCalendar)
#include "tst_mxcalendar.moc"
