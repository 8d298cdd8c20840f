// The station's holiday calendar: which days are rest days by "HoliDays.txt" or the built-in list.
#include "HoliDays.h"
#include "ProgramDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;

// Checks the holiday calendar in three ways: a table of dates against the built-in list or a
// HoliDays.txt written for the row, a load that fails, and the shared calendar behind
// TodayIsHoliday. The tests that read a file point the program folder at a temporary directory
// first, because LoadHoliDays looks there, and reset it at the end.
class TestHoliDays : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs the two by name: holiDay runs once for each row that holiDay_data adds.
  void holiDay_data();
  void holiDay();
  void emptyFile();
  void sharedFollowsLoad();
};

void TestHoliDays::holiDay_data() {
  QTest::addColumn<QByteArray>("file"); // empty: no file
  QTest::addColumn<QDate>("date");
  QTest::addColumn<bool>("holiday");
  const QByteArray none;
  // 2026: 1 January is a Thursday, 14 March a Saturday, 15 March a Sunday; 13 October 2029 is a
  // Saturday, 15 December 2024 a Sunday.
  QTest::newRow("built-in holiday on a weekday") << none << QDate(2026, 1, 1) << true;
  QTest::newRow("built-in plain weekday") << none << QDate(2026, 1, 2) << false;
  QTest::newRow("built-in Saturday") << none << QDate(2026, 1, 3) << true;
  QTest::newRow("built-in Sunday") << none << QDate(2026, 1, 4) << true;
  QTest::newRow("built-in working day on a Saturday") << none << QDate(2029, 10, 13) << false;
  QTest::newRow("built-in working day on a Sunday") << none << QDate(2024, 12, 15) << false;
  // A flag of 0 turns Saturday into a working day. 16 March 2026 is a Monday, so only the H entry
  // can make it a rest day.
  const QByteArray workSaturday = "SaturdayIsWeekDay=0\r\nH03.16\r\n";
  QTest::newRow("Saturday a working day") << workSaturday << QDate(2026, 3, 14) << false;
  QTest::newRow("Sunday stays a rest day") << workSaturday << QDate(2026, 3, 15) << true;
  QTest::newRow("listed holiday") << workSaturday << QDate(2026, 3, 16) << true;
  QTest::newRow("holiday of every year") << workSaturday << QDate(2031, 3, 16) << true;
  // The key is matched by exact case, so this line changes nothing and Saturday stays a rest day.
  QTest::newRow("flag in other case") << QByteArray("saturdayisweekday=0\r\n") << QDate(2026, 3, 14) << true;
  QTest::newRow("flag without value") << QByteArray("SaturdayIsWeekDay=\r\n") << QDate(2026, 3, 14) << true;
  QTest::newRow("one-digit month ignored")
      << QByteArray("SaturdayIsWeekDay=0\nH3.16\n") << QDate(2026, 3, 16) << false;
  QTest::newRow("entry with a year ignored")
      << QByteArray("SaturdayIsWeekDay=0\nH2026.03.16\n") << QDate(2026, 3, 16) << false;
  QTest::newRow("other letter ignored")
      << QByteArray("SaturdayIsWeekDay=0\nX03.16\n") << QDate(2026, 3, 16) << false;
  // The date is a Sunday and listed under H as well, yet the W entry outranks both.
  QTest::newRow("working day wins over holiday")
      << QByteArray("SaturdayIsWeekDay=1\r\nH03.15\r\nW03.15\r\n") << QDate(2026, 3, 15) << false;
  QTest::newRow("working day on a Sunday")
      << QByteArray("SaturdayIsWeekDay=1\r\nW03.15\r\n") << QDate(2026, 3, 15) << false;
}

void TestHoliDays::holiDay() {
  QFETCH(QByteArray, file);
  QFETCH(QDate, date);
  QFETCH(bool, holiday);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  if (!file.isEmpty()) {
    QFile f(dir.filePath(QStringLiteral("HoliDays.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file object ends with this block, which closes and flushes it before LoadHoliDays reads
    // the folder.
    f.write(file);
  }
  THoliDays days;
  QCOMPARE(days.LoadHoliDays(), QString());
  // A missing file is no error: the load returns an empty text, but Modified is set.
  QCOMPARE(days.Modified, file.isEmpty());
  QCOMPARE(days.HoliDay(date), holiday);
  QCOMPARE(days.WorkDay(date), !holiday);
  SetProgramDir(QString());
}

// An empty file fails the load: both lists empty, the Saturday flag as it was.
void TestHoliDays::emptyFile() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QFile f(dir.filePath(QStringLiteral("HoliDays.txt")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  THoliDays days;
  // Seeded against the default, so that a load resetting the flag would show.
  days.SaturDayIsWeekDay = false;
  days.HoliDays << QStringLiteral("01.01");
  QVERIFY(days.LoadHoliDays().startsWith(QStringLiteral("LoadHoliDaya ")));
  QVERIFY(days.HoliDays.isEmpty() && days.WorkDays.isEmpty());
  QCOMPARE(days.SaturDayIsWeekDay, false);
  SetProgramDir(QString());
}

// The station's answer for today follows the lists a calendar loaded last.
void TestHoliDays::sharedFollowsLoad() {
  const QDate today = QDate::currentDate();
  const QString key = today.toString(QStringLiteral("MM.dd"));
  THoliDays rest;
  // The entry carries today's own date, so the result is the same on whichever weekday the test
  // runs: H gives rest on a weekday, W gives work on a weekend.
  rest.LoadLines({QStringLiteral("SaturdayIsWeekDay=1"), QStringLiteral("H") + key});
  SharedHoliDays() = rest;
  QVERIFY(TodayIsHoliday());
  THoliDays work;
  work.LoadLines({QStringLiteral("SaturdayIsWeekDay=1"), QStringLiteral("W") + key});
  SharedHoliDays() = work;
  QVERIFY(!TodayIsHoliday());
}

QTEST_GUILESS_MAIN(TestHoliDays)
#include "tst_holidays.moc"
