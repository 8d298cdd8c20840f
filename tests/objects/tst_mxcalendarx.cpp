// The holiday calendar, offscreen: days toggled by double-clicks and saved at once to
// "HoliDays.txt" of the program folder, which the station's TodayIsHoliday reads again after a save.
#include "MxCalendarX.h"
#include "ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarvindo;

namespace {

const QDate kToday(2026, 12, 10);

TmxPanel *CellOf(const TmxCalendar &calendar, QDate date) {
  for (int row = 1; row < 7; ++row)
    for (int column = 1; column < 8; ++column) {
      TmxPanel *cell = calendar.Cell(row, column);
      if (cell->Tag == date.month() && cell->Caption() == QString::number(date.day()))
        return cell;
    }
  return nullptr;
}

// A double-click on the day's cell, the month shown first.
void DoubleClick(TmxCalendarX &calendar, QDate date) {
  calendar.SetDate(date);
  TmxPanel *cell = CellOf(calendar, date);
  QVERIFY(cell);
  QTest::mouseDClick(cell, Qt::LeftButton);
}

QByteArray ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

class TestMxCalendarX : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void noFile();
  void doubleClick_data();
  void doubleClick();
  void saveReachesTodayIsHoliday();
  void builtInLeavesOtherSave();
  void saveFailure();
  void itemStyle();

 private:
  void WriteFile(const QByteArray &text);
  QString FilePath() const { return ProgramPath(QStringLiteral("HoliDays.txt")); }

  std::unique_ptr<QTemporaryDir> program;
  std::unique_ptr<QTemporaryDir> current;
  QString oldCurrent;
};

void TestMxCalendarX::initTestCase() {
  QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
  SetCalendarToday(kToday);
  oldCurrent = QDir::currentPath();
}

// Each case has a program folder of its own and a current directory apart from it.
void TestMxCalendarX::init() {
  program = std::make_unique<QTemporaryDir>();
  current = std::make_unique<QTemporaryDir>();
  SetProgramDir(program->path());
  QVERIFY(QDir::setCurrent(current->path()));
  HoliDaysReload() = false;
}

void TestMxCalendarX::cleanup() {
  QDir::setCurrent(oldCurrent);
  SetProgramDir(QString());
  program.reset();
  current.reset();
}

void TestMxCalendarX::WriteFile(const QByteArray &text) {
  QFile file(FilePath());
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// No file in the program folder (one in the current directory is not read): the built-in list,
// written to the program folder when the calendar goes.
void TestMxCalendarX::noFile() {
  {
    QFile stray(QDir(current->path()).filePath(QStringLiteral("HoliDays.txt")));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("SaturdayIsWeekDay=0\r\nH12.07\r\n");
  }
  auto calendar = std::make_unique<TmxCalendarX>();
  QVERIFY(calendar->Modified());
  QVERIFY(calendar->SaturDayIsWeekDay());
  QVERIFY(calendar->HoliDay(QDate(2026, 5, 1)));   // a listed Friday
  QVERIFY(calendar->HoliDay(QDate(2026, 12, 12))); // a Saturday
  QVERIFY(!calendar->HoliDay(QDate(2026, 12, 7))); // listed only in the current directory
  QVERIFY(calendar->WorkDay(QDate(2026, 3, 10)));  // a listed working day
  QVERIFY(calendar->WorkDay(QDate(2025, 3, 10)));  // ... and a Monday
  QVERIFY(!QFile::exists(FilePath()));
  calendar.reset();
  QCOMPARE(ReadAll(FilePath()), QByteArray("SaturdayIsWeekDay=1\r\n"
                                           "H01.01\r\nH03.15\r\nH03.30\r\nH04.02\r\nH05.01\r\nH05.21\r\n"
                                           "H08.20\r\nH10.23\r\nH11.01\r\nH12.24\r\nH12.25\r\nH12.26\r\n"
                                           "W03.10\r\nW04.21\r\nW10.13\r\nW11.10\r\nW12.01\r\nW12.15\r\n"));
  QCOMPARE(ReadAll(QDir(current->path()).filePath(QStringLiteral("HoliDays.txt"))),
           QByteArray("SaturdayIsWeekDay=0\r\nH12.07\r\n"));
}

void TestMxCalendarX::doubleClick_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<int>("times");
  QTest::addColumn<QByteArray>("after");
  QTest::newRow("a Sunday twice leaves the lists")
      << QByteArray("SaturdayIsWeekDay=1\r\nH05.01\r\nW03.10\r\n") << QDate(2026, 12, 13) << 2
      << QByteArray("SaturdayIsWeekDay=1\r\nH05.01\r\nW03.10\r\n");
  QTest::newRow("a Monday becomes a holiday, saved sorted")
      << QByteArray("SaturdayIsWeekDay=1\nH12.24\nH01.01\nW12.15\nW03.10\n") << QDate(2026, 12, 7) << 1
      << QByteArray("SaturdayIsWeekDay=1\r\nH01.01\r\nH12.07\r\nH12.24\r\nW03.10\r\nW12.15\r\n");
  QTest::newRow("a Monday twice leaves the lists")
      << QByteArray("SaturdayIsWeekDay=1\r\nH05.01\r\n") << QDate(2026, 12, 7) << 2
      << QByteArray("SaturdayIsWeekDay=1\r\nH05.01\r\n");
  QTest::newRow("a Sunday becomes a working day")
      << QByteArray("SaturdayIsWeekDay=1\r\n") << QDate(2026, 12, 13) << 1
      << QByteArray("SaturdayIsWeekDay=1\r\nW12.13\r\n");
  QTest::newRow("a working Saturday becomes a holiday")
      << QByteArray("SaturdayIsWeekDay=0\r\n") << QDate(2026, 12, 12) << 1
      << QByteArray("SaturdayIsWeekDay=0\r\nH12.12\r\n");
  QTest::newRow("a listed holiday becomes a working day again")
      << QByteArray("SaturdayIsWeekDay=1\r\nH12.08\r\nH01.01\r\n") << QDate(2026, 12, 8) << 1
      << QByteArray("SaturdayIsWeekDay=1\r\nH01.01\r\n");
  QTest::newRow("a day listed both ways loses both")
      << QByteArray("SaturdayIsWeekDay=1\r\nH12.08\r\nW12.08\r\n") << QDate(2026, 12, 8) << 1
      << QByteArray("SaturdayIsWeekDay=1\r\n");
  QTest::newRow("a Sunday listed as a working day becomes a rest day again")
      << QByteArray("SaturdayIsWeekDay=1\r\nW12.13\r\n") << QDate(2026, 12, 13) << 1
      << QByteArray("SaturdayIsWeekDay=1\r\n");
}

void TestMxCalendarX::doubleClick() {
  QFETCH(QByteArray, before);
  QFETCH(QDate, date);
  QFETCH(int, times);
  QFETCH(QByteArray, after);
  WriteFile(before);
  TmxCalendarX calendar;
  QStringList errors;
  calendar.SetErrorHook([&errors](const QString &text) { errors << text; });
  calendar.show();
  for (int i = 0; i < times; ++i)
    DoubleClick(calendar, date);
  QCOMPARE(ReadAll(FilePath()), after);
  QVERIFY(!calendar.Modified());
  QVERIFY(HoliDaysReload());
  QCOMPARE(errors, QStringList());
}

// A save by a calendar reaches the station's answer, removals included.
void TestMxCalendarX::saveReachesTodayIsHoliday() {
  WriteFile("SaturdayIsWeekDay=1\r\nH12.08\r\n");
  TmxCalendarX calendar;
  calendar.show();
  QVERIFY(TodayIsHoliday(QDate(2026, 12, 8)));
  QVERIFY(!TodayIsHoliday(QDate(2026, 12, 9)));
  DoubleClick(calendar, QDate(2026, 12, 8));
  QVERIFY(HoliDaysReload());
  QVERIFY(!TodayIsHoliday(QDate(2026, 12, 8)));
  QVERIFY(!HoliDaysReload());
  DoubleClick(calendar, QDate(2026, 12, 9));
  QVERIFY(TodayIsHoliday(QDate(2026, 12, 9)));
  // A double-click on the header acts on the current date as it is.
  calendar.SetDate(QDate(2026, 12, 14));
  QTest::mouseDClick(calendar.HeaderPanel(), Qt::LeftButton, {}, calendar.HeaderPanel()->rect().center());
  QVERIFY(TodayIsHoliday(QDate(2026, 12, 14)));
  // Another calendar's save reaches it too.
  TmxCalendarX other;
  other.show();
  DoubleClick(other, QDate(2026, 12, 13));
  QVERIFY(!TodayIsHoliday(QDate(2026, 12, 13)));
}

// Two calendars start without the file; one is edited and saves. The other, still holding the
// built-in list, leaves that file when it goes.
void TestMxCalendarX::builtInLeavesOtherSave() {
  auto untouched = std::make_unique<TmxCalendarX>();
  auto edited = std::make_unique<TmxCalendarX>();
  edited->show();
  DoubleClick(*edited, QDate(2026, 12, 7));
  const QByteArray saved = ReadAll(FilePath());
  QVERIFY(saved.contains("H12.07\r\n"));
  QVERIFY(untouched->Modified());
  untouched.reset();
  QCOMPARE(ReadAll(FilePath()), saved);
  edited.reset();
  QCOMPARE(ReadAll(FilePath()), saved);
}

// A save that cannot write says so with its prefix and keeps the change to try again.
void TestMxCalendarX::saveFailure() {
  SetProgramDir(QDir(program->path()).filePath(QStringLiteral("missing/folder")));
  QStringList errors;
  {
    TmxCalendarX calendar;
    calendar.SetErrorHook([&errors](const QString &text) { errors << text; });
    calendar.show();
    DoubleClick(calendar, QDate(2026, 12, 7));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("SaveHoliDays ")), qPrintable(errors.first()));
    QVERIFY(calendar.Modified());
    QVERIFY(calendar.HoliDays().HoliDays.contains(QStringLiteral("12.07")));
    QVERIFY(!HoliDaysReload());
  }
  QCOMPARE(errors.size(), 2);
}

// Listed working days grey, listed holidays red, both in black; the working day wins.
void TestMxCalendarX::itemStyle() {
  WriteFile("SaturdayIsWeekDay=1\r\nH12.08\r\nW12.13\r\nH12.20\r\nW12.20\r\n");
  TmxCalendarX calendar;
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 8))->Color(), TColor(0x0000FF));
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 8))->Font().Color, clBlack);
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 13))->Color(), TColor(0x808080));
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 20))->Color(), TColor(0x808080));
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 9))->Color(), calendar.DayColor());
  QCOMPARE(CellOf(calendar, QDate(2026, 12, 10))->Color(), calendar.TodayColor());
}

QTEST_MAIN(TestMxCalendarX)
#include "tst_mxcalendarx.moc"
