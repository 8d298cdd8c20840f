// The parameter-curve block: loading from the variables, the table's rules, the register image,
// the ".params" files and the picking of breakpoints.
#include "ParGrafTable.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tarvindo;

// Feeds hand-worked tables to LoadParGraf, ParGrafImage, ParamsFileText, ParseParamsFile and
// PickBreakpoint and compares what comes back. Qt Test runs the private slots; one ending in _data
// fills a table, and its partner then runs once per row, fetching the columns by name, so column
// names and types must agree in both. The loading, image and file tests start from one flat list:
// the M X values, then M values for each curve in turn. The slots share no state, so each can run
// alone.
class TestParGraf : public QObject {
  Q_OBJECT

 private slots:
  void loading_data();
  void loading();
  void closingRowFollowsRowZero();
  void image_data();
  void image();
  void imageRefusesWhatIsNoNumber();
  void paramsFileRoundTrip();
  void badParamsFile_data();
  void badParamsFile();
  void picking_data();
  void picking();
};

namespace {

QList<double> Times(const TParGrafTable &t) {
  QList<double> out;
  for (const TParGrafRow &r : t.Rows)
    out << r.Time;
  return out;
}

// One-day times are fractions of a day, so 0.25 becomes 360. Rounding removes the binary noise of
// such fractions, which would otherwise upset a comparison with whole minutes.
QList<double> Minutes(const TParGrafTable &t) {
  QList<double> out;
  for (const TParGrafRow &r : t.Rows)
    out << std::round(r.Time * 1440.0);
  return out;
}

// Leaves the limits and XCanSame at their defaults. Both counts are plain ints, so swapping
// breakpoints and curves would compile unnoticed.
TParGrafSetup Setup(int m, int n, bool oneDay) {
  TParGrafSetup s;
  s.Breakpoints = m;
  s.Curves = n;
  s.OneDay = oneDay;
  return s;
}

} // namespace

void TestParGraf::loading_data() {
  QTest::addColumn<bool>("oneDay");
  QTest::addColumn<bool>("xCanSame");
  QTest::addColumn<QList<double>>("limits"); // empty: none
  QTest::addColumn<QList<double>>("stored"); // the M X values
  QTest::addColumn<QList<double>>("x");      // minutes for one-day rows, numbers otherwise

  // The X values do not rise, so they are replaced: 1440 / 4 gives a breakpoint every 360 minutes,
  // and the closing row is added as a fifth.
  QTest::newRow("one-day, all 0 in a new PLC: evenly spread, closing row at 24:00")
      << true << false << QList<double>{} << QList<double>{0, 0, 0, 0}
      << QList<double>{0, 360, 720, 1080, 1440};
  // 1440 / 7 is about 205.7 minutes, and each multiple goes to the nearest 5: 411.4 becomes 410,
  // while 822.9 becomes 825.
  QTest::newRow("one-day, spread snapped to 5 minutes")
      << true << false << QList<double>{} << QList<double>{0, 0, 0, 0, 0, 0, 0}
      << QList<double>{0, 205, 410, 615, 825, 1030, 1235, 1440};
  // The limits count in days while the stored values count in minutes. 302 snaps down to 300 and
  // 1439 up to 1440, so the last breakpoint may share its time with the closing row.
  QTest::newRow("one-day, stored minutes within 0..1 day, snapped")
      << true << false << QList<double>{0, 1} << QList<double>{0, 302, 1439}
      << QList<double>{0, 300, 1440, 1440};
  // 900 minutes is 0.625 day, above the limit of 0.5, so all the stored values are dropped. The
  // replacement still spreads over the whole day, not just up to the limit.
  QTest::newRow("one-day, stored minutes past the limits in minutes")
      << true << false << QList<double>{0, 0.5} << QList<double>{0, 300, 900}
      << QList<double>{0, 480, 960, 1440};
  QTest::newRow("one-day, falling values are not used")
      << true << false << QList<double>{} << QList<double>{600, 300} << QList<double>{0, 720, 1440};
  QTest::newRow("free, equal values without XCanSame: 1..M")
      << false << false << QList<double>{} << QList<double>{5, 5, 7} << QList<double>{1, 2, 3};
  QTest::newRow("free, equal values with XCanSame are used")
      << false << true << QList<double>{} << QList<double>{5, 5, 7} << QList<double>{5, 5, 7};
  // XCanSame does not rescue a list in which all values are equal. The span of 20 in three parts
  // gives -3.33, 3.33 and 10, rounded to whole numbers; the first point lies one part above the
  // minimum.
  QTest::newRow("free, all equal: evenly spread between the limits")
      << false << true << QList<double>{-10, 10} << QList<double>{3, 3, 3} << QList<double>{-3, 3, 10};
  // 200 exceeds the maximum, so 10 is discarded along with it and both points are spread anew: 50
  // and 100.
  QTest::newRow("free, outside the limits")
      << false << false << QList<double>{0, 100} << QList<double>{10, 200} << QList<double>{50, 100};
}

void TestParGraf::loading() {
  QFETCH(bool, oneDay);
  QFETCH(bool, xCanSame);
  QFETCH(QList<double>, limits);
  QFETCH(QList<double>, stored);
  QFETCH(QList<double>, x);
  TParGrafSetup setup;
  setup.Breakpoints = int(stored.size());
  setup.Curves = 2;
  setup.OneDay = oneDay;
  setup.XCanSame = xCanSame;
  // Without limits in the data row, the setup keeps its default ones.
  if (!limits.isEmpty()) {
    setup.XMinimum = limits[0];
    setup.XMaximum = limits[1];
  }
  // Value 100 * c + i names its own curve and row, so a mix-up of the two shows in the failure
  // message.
  QList<double> values = stored;
  for (int c = 1; c <= 2; ++c)
    for (int i = 0; i < stored.size(); ++i)
      values << c * 100 + i;
  const TParGrafTable t = LoadParGraf(setup, values);
  QCOMPARE(oneDay ? Minutes(t) : Times(t), x);
  // Each curve's values follow the X values, row by row; a one-day closing row repeats row 0.
  for (int c = 1; c <= 2; ++c)
    for (int i = 0; i < stored.size(); ++i)
      QCOMPARE(t.Rows[std::size_t(i)].Y(c), double(c * 100 + i));
  // Curve 2 starts at 200 in row 0, so the closing row must show 200 too. Its Index equals M
  // because one-day rows count from 0.
  if (oneDay) {
    QCOMPARE(t.Rows.back().Y(2), 200.0);
    QCOMPARE(t.Rows.back().Index, std::optional<int>(int(stored.size())));
  }
}

void TestParGraf::closingRowFollowsRowZero() {
  const TParGrafSetup setup = Setup(3, 2, true);
  TParGrafTable t = LoadParGraf(setup, {0, 480, 960, 1, 2, 3, 4, 5, 6});
  QCOMPARE(t.Rows.size(), std::size_t(4));
  // The edit goes into the closing row; Post then carries the curve values to row 0, but not the
  // time or Index, which would turn 00:00 into 24:00.
  t.Rows[3].V[2] = 42;
  t.Post(3);
  QCOMPARE(t.Rows[0].Y(2), 42.0);
  QCOMPARE(t.Rows[0].Time, 0.0);
  QCOMPARE(t.Rows[0].Index, std::optional<int>(0));
  // The same link in the other direction: row 3 takes the value and stays at 1.0, the end of the
  // day.
  t.Rows[0].V[1] = -7;
  t.Post(0);
  QCOMPARE(t.Rows[3].Y(1), -7.0);
  QCOMPARE(t.Rows[3].Time, 1.0);
  QCOMPARE(t.Rows[3].Index, std::optional<int>(3));
  // A middle row copies nothing.
  t.Rows[1].V[1] = 9;
  t.Post(1);
  QCOMPARE(t.Rows[0].Y(1), -7.0);
}

void TestParGraf::image_data() {
  QTest::addColumn<bool>("oneDay");
  QTest::addColumn<int>("m");
  QTest::addColumn<int>("n");
  QTest::addColumn<QList<double>>("values");
  QTest::addColumn<QList<double>>("scales");
  QTest::addColumn<QList<int>>("words");

  // The X values rise in multiples of 5 minutes, so loading leaves them unchanged and the image
  // must give back the same minutes, although the table holds fractions of a day.
  QList<double> v36{0, 240, 480, 720, 960, 1200};
  QList<int> w36{0, 240, 480, 720, 960, 1200};
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 6; ++i) {
      v36 << c * 10 + i;
      w36 << c * 10 + i;
    }
  QTest::newRow("3 curves x 6 breakpoints: 24 words, closing row left out")
      << true << 6 << 3 << v36 << QList<double>{1} << w36;
  // Words keep the low 16 bits: -1 wraps to 65535, and 70000 - 65536 leaves 4464.
  QTest::newRow("-1 as 65535, 70000 as 4464") << false << 2 << 1 << QList<double>{1, 2, -1, 70000}
                                              << QList<double>{1} << QList<int>{1, 2, 65535, 4464};
  // A value is divided by the scale of its word: 10 / 0.1 = 100 and 1.5 / 0.5 = 3. The fourth word
  // has no scale of its own and reuses 0.5, giving 5.
  QTest::newRow("scales per word, the last one taken past the block")
      << false << 2 << 1 << QList<double>{10, 20, 1.5, 2.5} << QList<double>{0.1, 0.1, 0.5}
      << QList<int>{100, 200, 3, 5};
  // An empty block is a success with no words, not an error; the test requires the optional to
  // hold a list.
  QTest::newRow("no breakpoints, nothing")
      << true << 0 << 3 << QList<double>{} << QList<double>{1} << QList<int>{};
}

void TestParGraf::image() {
  QFETCH(bool, oneDay);
  QFETCH(int, m);
  QFETCH(int, n);
  QFETCH(QList<double>, values);
  QFETCH(QList<double>, scales);
  QFETCH(QList<int>, words);
  const TParGrafSetup setup = Setup(m, n, oneDay);
  const TParGrafTable t = LoadParGraf(setup, values);
  QString error;
  const std::optional<QList<quint16>> image = ParGrafImage(t, m, n, scales, {}, error);
  QVERIFY2(image, qPrintable(error));
  QList<int> got;
  for (quint16 w : *image)
    got << w;
  QCOMPARE(got, words);
}

void TestParGraf::imageRefusesWhatIsNoNumber() {
  const TParGrafSetup setup = Setup(2, 2, false);
  // X is 1, 2, the first curve 3, 4 and the second 5, 6. The scales below follow that order, so
  // the fifth one meets the value 5, and 5 / 0 gives inf.
  const TParGrafTable t = LoadParGraf(setup, {1, 2, 3, 4, 5, 6});
  QString error;
  // The second curve's variables have a scale of 0.
  QVERIFY(!ParGrafImage(t, 2, 2, {1, 1, 1, 1, 0, 0}, {"Fűtés", "Hűtés"}, error));
  QCOMPARE(error, QStringLiteral("Hibás érték a paraméter grafikonban: Hűtés, 1, inf"));
  TParGrafTable huge = t;
  // A finite number can also be refused when it is too large. The message counts breakpoints from
  // 1, so row 1 is reported as 2.
  huge.Rows[1].V[1] = 1e300;
  QVERIFY(!ParGrafImage(huge, 2, 2, {1}, {"Fűtés"}, error));
  QCOMPARE(error, QStringLiteral("Hibás érték a paraméter grafikonban: Fűtés, 2, 1e+300"));
}

void TestParGraf::paramsFileRoundTrip() {
  // Twelve breakpoints of a one-day curve give 13 rows; 17 rows are cut to 16 lines.
  const TParGrafSetup setup = Setup(16, 12, true);
  QList<double> values;
  // The first 16 numbers are hourly X values in minutes; the other 192 are quarters, which binary
  // and the decimal text both hold exactly.
  for (int i = 0; i < 16 * 13; ++i)
    values << (i < 16 ? i * 60 : i * 0.25);
  const TParGrafTable t = LoadParGraf(setup, values);
  QCOMPARE(t.Rows.size(), std::size_t(17));
  const QString text = ParamsFileText(t);
  const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 16);
  QCOMPARE(lines[0].left(14), QStringLiteral("\t0\t1899-12-30\t"));
  // Row 1 of curve 1 is list item 17, hence 4.25. The time appears twice, as a date counted from
  // 1899-12-30 and as a fraction of a day, here 1/24.
  QVERIFY2(lines[1].startsWith(QStringLiteral("\t1\t1899-12-30 01:00:00\t0.0416666666666667\t4.25\t")),
           qPrintable(lines[1]));
  // One leading TAB, one after each of the index, date and number, and one after each of the 12
  // curve values make 16.
  QCOMPARE(lines[0].count(QLatin1Char('\t')), 16);
  QString error;
  const std::optional<TParGrafTable> back = ParseParamsFile(text, QStringLiteral("a.params"), true, error);
  QVERIFY2(back, qPrintable(error));
  QCOMPARE(back->Rows.size(), std::size_t(16));
  for (std::size_t i = 0; i < 16; ++i) {
    QCOMPARE(back->Rows[i].Index, t.Rows[i].Index);
    // Compared in whole seconds, since the time has been through text and need not match to the
    // last bit.
    QCOMPARE(std::round(back->Rows[i].Time * 86400), std::round(t.Rows[i].Time * 86400));
    for (int c = 1; c <= 12; ++c)
      QCOMPARE(back->Rows[i].Y(c), t.Rows[i].Y(c));
  }
  // 24:00 is written as the bare date of day 1 and read back as it.
  TParGrafTable closing;
  closing.Rows.push_back(t.Rows.back());
  // A missing value must survive the round trip as missing rather than come back as 0.
  closing.Rows[0].V[5].reset();
  const QString one = ParamsFileText(closing);
  QVERIFY2(one.startsWith(QStringLiteral("\t16\t1899-12-31\t1\t")), qPrintable(one));
  const std::optional<TParGrafTable> c = ParseParamsFile(one, QStringLiteral("a.params"), true, error);
  QVERIFY(c);
  QCOMPARE(c->Rows[0].Time, 1.0);
  QVERIFY(!c->Rows[0].V[5]);
}

void TestParGraf::badParamsFile_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("error");
  // A well-formed line put first, so that the error has to quote the second line and not simply
  // the start of the text.
  const QString good =
      QStringLiteral("\t1\t1899-12-30 01:00:00\t0.04\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t\r\n");
  QTest::newRow("a line lacking a TAB")
      << good + QStringLiteral("\t2\t1899-12-30\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\r\n")
      << QStringLiteral(
             "Hiba a mentett fájlban. b.params\n\t2\t1899-12-30\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12");
  // A decimal comma is refused, and the message quotes just the field. Its parts are joined by a
  // bare carriage return, unlike the line error above, which uses a line feed.
  QTest::newRow("a value that is no number")
      << QStringLiteral("\t1\t1899-12-30\t1\t2,5\t\t\t\t\t\t\t\t\t\t\t\t\r\n")
      << QStringLiteral(
             "Hiba a paraméter grafikon fájl betöltésekor.\rb.params\r'2,5' nem érvényes lebegőpontos érték");
  QTest::newRow("a time that is none")
      << QStringLiteral("\t1\t30/12/1899\t1\t2\t\t\t\t\t\t\t\t\t\t\t\t\r\n")
      << QStringLiteral("Hiba a paraméter grafikon fájl betöltésekor.\rb.params\r'30/12/1899' nem érvényes "
                        "dátum és idő");
}

void TestParGraf::badParamsFile() {
  QFETCH(QString, text);
  QFETCH(QString, error);
  QString got;
  QVERIFY(!ParseParamsFile(text, QStringLiteral("b.params"), true, got));
  QCOMPARE(got, error);
}

void TestParGraf::picking_data() {
  QTest::addColumn<bool>("oneDay");
  QTest::addColumn<bool>("xCanSame");
  QTest::addColumn<QList<double>>("times");
  QTest::addColumn<QList<int>>("fixed");
  QTest::addColumn<double>("x");
  QTest::addColumn<double>("step");
  QTest::addColumn<int>("row");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");

  const double s = kOneDayStep;
  const QList<double> day{0, 0.25, 0.5, 0.75, 1};
  QTest::newRow("one-day: stops 5 minutes before its neighbours")
      << true << false << day << QList<int>{} << 0.252 << s << 1 << 0.0 + s << 0.5 - s;
  // The fixed list counts breakpoints from 1: entry 2 blocks row 1 at 0.25, although that row's
  // Index is 1.
  QTest::newRow("one-day: a fixed breakpoint is not moved")
      << true << false << day << QList<int>{2} << 0.25 << s << -1 << 0.0 << 0.0;
  QTest::newRow("one-day: 00:00 and 24:00 are not picked")
      << true << false << day << QList<int>{} << 0.999 << s << -1 << 0.0 << 0.0;
  const QList<double> free{10, 20, 21};
  // Row 0 has no left neighbour, so its low end is the axis minimum of -5 passed by the test; the
  // high end is 20 - 1.
  QTest::newRow("free: one step before the neighbours")
      << false << false << free << QList<int>{} << 10.5 << 1.0 << 0 << -5.0 << 19.0;
  // The gap shrinks to 0.001, so a breakpoint can come almost level with its neighbours without
  // reaching them.
  QTest::newRow("free: 1/1000 step with XCanSame")
      << false << true << free << QList<int>{} << 20.0 << 1.0 << 1 << 10.001 << 20.999;
  // 20 and 21 are equally far from 20.5 and the later one wins. Its low end, 20 + 1, is where it
  // already stands, so it can only move right.
  QTest::newRow("free: the near row after x rather than before it")
      << false << false << free << QList<int>{} << 20.5 << 1.0 << 2 << 21.0 << 30.0;
  QTest::newRow("free: nothing near")
      << false << false << free << QList<int>{} << 15.0 << 1.0 << -1 << 0.0 << 0.0;
}

void TestParGraf::picking() {
  QFETCH(bool, oneDay);
  QFETCH(bool, xCanSame);
  QFETCH(QList<double>, times);
  QFETCH(QList<int>, fixed);
  QFETCH(double, x);
  QFETCH(double, step);
  QFETCH(int, row);
  QFETCH(double, low);
  QFETCH(double, high);
  TParGrafTable t;
  t.OneDay = oneDay;
  for (int i = 0; i < times.size(); ++i) {
    TParGrafRow r;
    // Follows the numbering of loaded tables: one-day rows count from 0, free rows from 1.
    r.Index = oneDay ? i : i + 1;
    r.Time = times[i];
    t.Rows.push_back(r);
  }
  const std::optional<TParGrafPick> pick = PickBreakpoint(t, x, step, xCanSame, fixed, -5, 30);
  // A row of -1 means that nothing may be picked; low and high are then only fillers and are not
  // compared.
  if (row < 0) {
    QVERIFY(!pick);
    return;
  }
  QVERIFY(pick);
  QCOMPARE(pick->Row, row);
  QCOMPARE(pick->Low, low);
  QCOMPARE(pick->High, high);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestParGraf)
#include "tst_pargraf.moc"
