// The history query of a chart line, its averaging, thinning and value lookup, and the earliest
// saved time, on SQLite files and on the PostgreSQL test server.
#include "Dm.h"
#include "HistoryChart.h"
#include "HistoryQuery.h"
#include "LineInterpolation.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StampReader.h"
#include "TestDb.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tarvindo;
using tarvindo::test::TTestDb;

namespace {

// Every clock time in the tests falls on this one fixed day, and "now" is handed to the query as a
// value, so no result depends on the day the tests run.
const QDate kDay(2026, 3, 10);

// The length picks the format: "10:25" is read as hours and minutes, "10:29:57" with seconds. Both
// digits of each part are needed.
QDateTime At(const QString &hhmm) {
  return QDateTime(
      kDay, QTime::fromString(hhmm, hhmm.size() > 5 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm")));
}

// The history table of variable 'id' as the station makes it, with its time index.
void CreateHistoryTable(TConnection &c, int id) {
  // The table and its indexes come from one definition. The plan test builds the same definition
  // again to learn the index name, so the arguments must stay alike in both places.
  const TTableDef def = TDm::SavedTableDef(id, false, false, false);
  c.Exec(CreateTableSql(def, c.Dialect()));
  for (const TIndexStatement &ix : IndexStatements(def, c.Dialect(), def.name))
    c.Exec(ix.sql);
}

// The Id is left to the database, so it follows the order of insertion. Tests that take the newest
// row by its highest Id need their rows added in time order.
void AddRow(TConnection &c, int id, const QDateTime &t, double v) {
  c.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
             .arg(HistoryTableName(id, c.Dialect()), QuoteIdent(QStringLiteral("Idopont"), c.Dialect()),
                  QuoteIdent(QStringLiteral("AValue"), c.Dialect())),
         {StorageValue(TFieldType::DateTime, t, c.Dialect()), v});
}

// 'count' rows from 'first' on with gaps of 1 to 'maxGap' seconds (now and then ten times that),
// values from a seeded generator.
void AddRandomRows(TConnection &c, int id, const QDateTime &first, int count, int maxGap, quint32 seed) {
  // A fixed seed gives the same rows on every run and backend, so a failure can be repeated.
  QRandomGenerator rng(seed);
  // One transaction holds all the inserts; committing thousands of rows one by one would be slow.
  QVERIFY(c.BeginTrans());
  QDateTime t = first;
  for (int i = 0; i < count; ++i) {
    // Values run from 0.00 to 99.99 in steps of a hundredth.
    AddRow(c, id, t, double(rng.bounded(10000)) / 100.0);
    int gap = 1 + int(rng.bounded(maxGap));
    // About one gap in fifty is ten times as long, which leaves holes in the line.
    if (rng.bounded(50) == 0)
      gap *= 10;
    // The gap is at least one second, so times strictly rise and time order equals Id order. The
    // extra 0 to 999 ms keeps the times off whole seconds.
    t = t.addMSecs(qint64(gap) * 1000 + rng.bounded(1000));
  }
  QVERIFY(c.CommitTrans());
}

// Only the clock time is shown. Formatting to milliseconds also hides the rounding noise of a time
// held as a fraction of days.
QString Stamp(double days) {
  return DaysToDateTime(days).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The points as "HH:mm:ss.zzz=value", in their order.
QStringList Text(const std::vector<THistoryPoint> &points) {
  QStringList out;
  for (const THistoryPoint &p : points)
    out << Stamp(p.X) + QLatin1Char('=') + QString::number(p.Y);
  return out;
}

// Collects the rows through the callback in the order they are delivered, without sorting, so that
// the tests also check the query's own order.
std::vector<THistoryPoint> ReadAll(TConnection &c, const TGrafikonQuery &q) {
  std::vector<THistoryPoint> out;
  ReadGrafikonRows(c, q, [&out](const THistoryPoint &p) { out.push_back(p); });
  return out;
}

// Drops the Id and keeps time and value, the form InterpolateLineSeries takes.
QList<QPointF> Line(const std::vector<THistoryPoint> &points) {
  QList<QPointF> out;
  for (const THistoryPoint &p : points)
    out.append({p.X, p.Y});
  return out;
}

// The kind has to be the first column, because each data row streams its backend name before
// anything else.
void AddKinds() {
  QTest::addColumn<QString>("kind");
}

} // namespace

// Each test with a kind column runs once per backend on a table it creates itself. Only
// interpolate and storedTimes do without a database, since they check plain computation and text
// parsing.
class TestHistoryQuery : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this once, after the last test function, so the data rows before it can still use
  // the server.
  void cleanupTestCase() { tarvindo::test::TPgTestDatabase::Drop(); }

  void queryEdgeCases_data();
  void queryEdgeCases();
  void averaging_data();
  void averaging();
  void interpolate_data();
  void interpolate();
  void lookupMatchesInterpolation_data() { kinds(); }
  void lookupMatchesInterpolation();
  void sameRowsAsThreePartUnion_data() { kinds(); }
  void sameRowsAsThreePartUnion();
  void thinning_data() { kinds(); }
  void thinning();
  void plansUseTimeIndex_data() { kinds(); }
  void plansUseTimeIndex();
  void firstTime_data() { kinds(); }
  void firstTime();
  void missingTableRaises_data() { kinds(); }
  void missingTableRaises();
  void storedTimes_data();
  void storedTimes();

 private:
  // Declared outside the slots section, so QtTest does not take it for a test of its own.
  static void kinds() {
    AddKinds();
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
};

// Rows at 10:00 (1), 10:10 (2), 10:20 (3) and 10:30 (4) unless the table is empty.
void TestHistoryQuery::queryEdgeCases_data() {
  AddKinds();
  QTest::addColumn<bool>("empty");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("now");
  QTest::addColumn<double>("offset");
  QTest::addColumn<double>("timeOffset");
  QTest::addColumn<QStringList>("expected");
  // The row at 10:00 lies before the 10:05 start and is kept as the anchor. The end point at 10:25
  // carries 4, the value of the 10:30 row, and not the 3 that was valid at 10:25.
  const QStringList past{"10:00:00.000=1", "10:10:00.000=2", "10:20:00.000=3", "10:25:00.000=4"};
  for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
    // Starts a data row with its backend already streamed. The backend in the name keeps the row
    // names unique, and the returned reference lets the caller stream the other columns.
    auto row = [&kind](const char *name) -> QTestData & {
      return QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(name))) << kind;
    };
    row("empty table") << true << "10:05"
                       << "10:25"
                       << "12:00" << 0.0 << 0.0 << QStringList();
    // Starts with the value valid at the start, ends with the newest value at the end.
    row("window in the past") << false << "10:05"
                              << "10:25"
                              << "12:00" << 0.0 << 0.0 << past;
    // The rows stop at now + 3 s; the newest value is still drawn at the end.
    row("window ending in the future")
        << false << "10:05"
        << "11:00"
        << "10:25" << 0.0 << 0.0
        << QStringList{"10:00:00.000=1", "10:10:00.000=2", "10:20:00.000=3", "11:00:00.000=4"};
    // 10:29:57 plus 3 s is exactly 10:30:00, so the limit is inclusive. The value 4 then comes
    // twice, as the row itself and as the end point at 11:00.
    row("row at now + 3 s is in") << false << "10:05"
                                  << "11:00"
                                  << "10:29:57" << 0.0 << 0.0
                                  << QStringList{"10:00:00.000=1", "10:10:00.000=2", "10:20:00.000=3",
                                                 "10:30:00.000=4", "11:00:00.000=4"};
    // The shift is in days, hence the division by 1440 minutes. The end point moves with the rows,
    // from 10:25 to 10:10.
    row("shift -15 minutes") << false << "10:05"
                             << "10:25"
                             << "12:00" << 0.0 << -15.0 / 1440
                             << QStringList{"09:45:00.000=1", "09:55:00.000=2", "10:05:00.000=3",
                                            "10:10:00.000=4"};
    // The rows move by whole minutes (-118), the end point exactly (-1:58:39.36).
    row("shift -0.0824 days") << false << "10:05"
                              << "10:25"
                              << "12:00" << 0.0 << -0.0824
                              << QStringList{"08:02:00.000=1", "08:12:00.000=2", "08:22:00.000=3",
                                             "08:26:20.640=4"};
    // The offset is added to the end point's value as well: 4 becomes 5.5.
    row("offset 1.5") << false << "10:05"
                      << "10:25"
                      << "12:00" << 1.5 << 0.0
                      << QStringList{"10:00:00.000=2.5", "10:10:00.000=3.5", "10:20:00.000=4.5",
                                     "10:25:00.000=5.5"};
    // The window includes its start, while the anchor is the last row strictly before it. So 10:10
    // comes once, and 10:00 is still the anchor.
    row("row on the start is in the window")
        << false << "10:10"
        << "10:25"
        << "12:00" << 0.0 << 0.0
        << QStringList{"10:00:00.000=1", "10:10:00.000=2", "10:20:00.000=3", "10:25:00.000=4"};
  }
}

void TestHistoryQuery::queryEdgeCases() {
  QFETCH(QString, kind);
  QFETCH(bool, empty);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, now);
  QFETCH(double, offset);
  QFETCH(double, timeOffset);
  QFETCH(QStringList, expected);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  CreateHistoryTable(db.Conn(), 7);
  // The minutes are padded to two digits, since "10:0" would not parse as HH:mm. The loop gives
  // 10:00=1 up to 10:30=4.
  if (!empty)
    for (int i = 0; i < 4; ++i)
      AddRow(db.Conn(), 7, At(QStringLiteral("10:%1").arg(i * 10, 2, 10, QLatin1Char('0'))), i + 1);
  const TGrafikonQuery q = GrafikonSQL(db.Conn(), 7, offset, timeOffset, {At(start), At(end), At(now)});
  const std::vector<THistoryPoint> points = ReadAll(db.Conn(), q);
  QCOMPARE(Text(points), expected);
  // Thinning a short window changes nothing.
  std::vector<THistoryPoint> thinned;
  // With a limit of 2000 and at most five points there is nothing to leave out, so the result must
  // equal the plain read. The null pointer means that no statistics are wanted.
  ReadThinnedGrafikonRows(
      db.Conn(), q, 2000, [&thinned](const THistoryPoint &p) { thinned.push_back(p); }, nullptr);
  QCOMPARE(Text(thinned), expected);
}

// Rows are written as "time=value". In the rows below, type 1 averages by hour and type 2 by day.
// A bucket's point stands at the bucket's start, the first one at the first row, and a closing
// point repeats the last average at the last row. The expected values agree with weighing each row
// by the time since the previous row or the bucket's start. In the daily row, 08:00=1 weighs
// nothing, and 3 and 6 weigh six hours each: (18 + 36) / 12 = 4.5.
void TestHistoryQuery::averaging_data() {
  AddKinds();
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<int>("avgType");
  QTest::addColumn<QStringList>("expected");
  for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
    auto row = [&kind](const char *name) -> QTestData & {
      return QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(name))) << kind;
    };
    // The first bucket runs to 11:00 and holds 3; the second holds 5, weighed 40 minutes.
    row("hourly example") << QStringList{"10:20=1", "10:50=3", "11:40=5"} << 1
                          << QStringList{"10:20:00.000=3", "11:00:00.000=5", "11:40:00.000=5"};
    // The first row in the second half of its hour: the first bucket runs to the hour after next.
    row("first row in the second half") << QStringList{"10:40=1", "11:30=2", "12:30=4"} << 1
                                        << QStringList{"10:40:00.000=2", "12:00:00.000=4", "12:30:00.000=4"};
    // 11:00 lies on a boundary and weighs in neither bucket; 12:00-13:00 has no sample.
    row("boundary sample and empty bucket")
        << QStringList{"10:20=1", "11:00=7", "11:30=2", "13:30=4"} << 1
        << QStringList{"10:20:00.000=0", "11:00:00.000=2", "12:00:00.000=0", "13:00:00.000=4",
                       "13:30:00.000=4"};
    // An empty table must give an empty series, not a point with the value zero.
    row("no rows") << QStringList() << 2 << QStringList();
    // Both rows lie at 10:00, so there is no span of time to average over. The single point
    // carries the value of the later row, 5.
    row("rows of one time") << QStringList{"10:00=3", "10:00=5"} << 2 << QStringList{"10:00:00.000=5"};
    // Daily: one bucket from the first row to midnight, the closing point at the last row.
    row("daily") << QStringList{"08:00=1", "14:00=3", "20:00=6"} << 2
                 << QStringList{"08:00:00.000=4.5", "20:00:00.000=4.5"};
  }
}

void TestHistoryQuery::averaging() {
  QFETCH(QString, kind);
  QFETCH(QStringList, rows);
  QFETCH(int, avgType);
  QFETCH(QStringList, expected);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  CreateHistoryTable(db.Conn(), 3);
  for (const QString &r : rows)
    AddRow(db.Conn(), 3, At(r.section(QLatin1Char('='), 0, 0)), r.section(QLatin1Char('='), 1).toDouble());
  // Without rows there is no first or last time to take, so a fixed window from 10:00 to 12:00
  // stands in.
  const QDateTime first = rows.isEmpty() ? At("10:00") : At(rows.front().section(QLatin1Char('='), 0, 0));
  const QDateTime last = rows.isEmpty() ? At("12:00") : At(rows.back().section(QLatin1Char('='), 0, 0));
  // The window from the first row to the last: the end point repeats the last row.
  const TGrafikonQuery q = GrafikonSQL(db.Conn(), 3, 0, 0, {first, last, last.addDays(1)});
  QCOMPARE(Text(BuildAverageSeries(db.Conn(), q, avgType)), expected);
}

void TestHistoryQuery::interpolate_data() {
  QTest::addColumn<QList<QPointF>>("points");
  QTest::addColumn<double>("x");
  QTest::addColumn<bool>("stairs");
  QTest::addColumn<bool>("inverted");
  QTest::addColumn<double>("expected");
  // The line rises by 10 per unit up to x = 2 and then falls by 10 per unit down to x = 4. The
  // rows below are worked out from these two slopes.
  const QList<QPointF> line{{1, 10}, {2, 20}, {4, 0}};
  QTest::newRow("no point") << QList<QPointF>() << 1.0 << false << false << 0.0;
  // A single point gives its value at every x, here also to the left of it.
  QTest::newRow("one point") << QList<QPointF>{{5, 7}} << 1.0 << false << false << 7.0;
  // Left of the line the first value is held and the slope is not extended, unlike on the right
  // side.
  QTest::newRow("before the first") << line << 0.5 << false << false << 10.0;
  QTest::newRow("before the first, stepped") << line << 0.5 << true << true << 10.0;
  // x = 3 is halfway between (2, 20) and (4, 0), which gives 10.
  QTest::newRow("between") << line << 3.0 << false << false << 10.0;
  QTest::newRow("on a point") << line << 2.0 << false << false << 20.0;
  // Stepped lines hold the value of the point on the left, 20. The inverted step below takes the
  // point on the right, 0.
  QTest::newRow("between, stepped") << line << 3.0 << true << false << 20.0;
  QTest::newRow("between, inverted") << line << 3.0 << true << true << 0.0;
  // The last segment falls by 10 per unit, so one unit past (4, 0) the value is -10.
  QTest::newRow("after the last extends") << line << 5.0 << false << false << -10.0;
  // Past the end the last segment still decides: the plain step gives its left point, 20, and the
  // inverted step its right point, 0.
  QTest::newRow("after the last, stepped") << line << 5.0 << true << false << 20.0;
  QTest::newRow("after the last, inverted") << line << 5.0 << true << true << 0.0;
  // The last two points share one time, so the segment has no slope to extend. The expected result
  // is 0, not the outcome of a division by zero.
  QTest::newRow("last two of one time")
      << QList<QPointF>{{1, 10}, {2, 20}, {2, 30}} << 3.0 << false << false << 0.0;
}

void TestHistoryQuery::interpolate() {
  QFETCH(QList<QPointF>, points);
  QFETCH(double, x);
  QFETCH(bool, stairs);
  QFETCH(bool, inverted);
  QFETCH(double, expected);
  // QCOMPARE allows doubles a relative difference only, so where 0 is expected the result has to
  // be 0.
  QCOMPARE(InterpolateLineSeries(points, x, stairs, inverted), expected);
}

// The lookup through the index against the whole line, shifted and offset, around its anchor and
// its end point, on every step mode.
void TestHistoryQuery::lookupMatchesInterpolation() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  CreateHistoryTable(db.Conn(), 5);
  AddRandomRows(db.Conn(), 5, At("08:00"), 400, 60, 17);
  struct TCase {
    QString start, end, now;
  };
  // In the past, reaching into the future, and beyond the last row.
  const TCase cases[] = {
      {"09:00", "10:00", "23:00"}, {"10:30", "12:00", "11:00:30"}, {"14:00", "15:00", "16:00"}};
  for (const TCase &c : cases) {
    // Offset and shift are both set, so the lookup has to map a shifted time back to the stored
    // rows and still return the value with its offset.
    const TGrafikonQuery q = GrafikonSQL(db.Conn(), 5, 1.5, -0.0824, {At(c.start), At(c.end), At(c.now)});
    const std::vector<THistoryPoint> points = ReadAll(db.Conn(), q);
    // The probes below index the second and the second-last point. With fewer than two points the
    // unsigned size() - 2 would wrap around.
    QVERIFY(points.size() >= 2);
    // 0.01 day is 14.4 minutes, which probes well outside the line on both sides.
    QList<double> times{points.front().X - 0.01, points.back().X + 0.01};
    // The ends and the middle of the line are probed on the point and 1e-6 day, about 86 ms, to
    // either side, where a lookup could pick the wrong neighbour.
    for (std::size_t i :
         {std::size_t(0), std::size_t(1), points.size() / 2, points.size() - 2, points.size() - 1})
      for (double d : {-1e-6, 0.0, 1e-6})
        times << points[i].X + d;
    // Twenty more times are spread over the line, again from a fixed seed.
    QRandomGenerator rng(3);
    for (int i = 0; i < 20; ++i)
      times << points.front().X + (points.back().X - points.front().X) * rng.generateDouble();
    const QList<QPointF> line = Line(points);
    for (double x : times)
      for (const auto &[stairs, inverted] :
           {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        // The expected value comes from all the points in memory. HistoryValueAt gets only the
        // query and has to reach the same number through the database.
        const double expected = InterpolateLineSeries(line, x, stairs, inverted);
        const double found = HistoryValueAt(db.Conn(), q, x, stairs, inverted);
        // qFuzzyCompare is relative and of no use near zero, so both sides are raised by one.
        if (!qFuzzyCompare(1.0 + found, 1.0 + expected))
          QFAIL(qPrintable(QStringLiteral("%1 at %2 (steps %3, inverted %4): %5, the line gives %6")
                               .arg(c.start, Stamp(x))
                               .arg(stairs)
                               .arg(inverted)
                               .arg(found)
                               .arg(expected)));
      }
  }
}

// The three-part union as the server dialect writes it, by id subqueries, with UNION ALL and
// sorted by the client, against the query through the time index.
void TestHistoryQuery::sameRowsAsThreePartUnion() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TConnection &c = db.Conn();
  const TSqlDialect d = c.Dialect();
  const bool pg = d == TSqlDialect::PostgreSQL;
  CreateHistoryTable(c, 9);
  AddRandomRows(c, 9, At("06:00"), 3000, 20, 99);
  const QString t = HistoryTableName(9, d);
  // Times are bound in the same stored form AddRow writes, so that the comparisons in SQL hold on
  // both backends.
  auto storage = [d](const QDateTime &v) { return StorageValue(TFieldType::DateTime, v, d); };
  struct TCase {
    QString start, end, now;
    double offset, shift;
  };
  // Two windows open at 05:00, before the first row at 06:00, and so have no anchor. The second
  // case has its "now" inside the window. A shift of half a minute leaves the rows in place and
  // moves only the end point.
  const TCase cases[] = {
      {"07:00", "08:00", "23:00", 0, 0},        {"06:30", "09:00", "08:10", 1.5, -15.0 / 1440},
      {"05:00", "06:10", "23:00", -2, -0.0824}, {"09:00", "10:00", "23:00", 0.25, 0.5 / 1440},
      {"20:00", "21:00", "23:00", 0, 0.01},     {"05:00", "05:30", "23:00", 0, 0}};
  // Counts the compared rows over all cases, so the test cannot pass on empty results alone.
  std::size_t total = 0;
  for (const TCase &k : cases) {
    const THistoryWindow w{At(k.start), At(k.end), At(k.now)};
    const TGrafikonQuery q = GrafikonSQL(c, 9, k.offset, k.shift, w);
    const std::vector<THistoryPoint> ours = ReadAll(c, q);

    // Reads the time and Id of the newest row. They decide below which form the third part of the
    // union takes.
    QSqlQuery pre =
        c.Exec(QStringLiteral("select idopont, id from %1 where id = (select max(id) from %1)").arg(t));
    QVariant lastTime;
    qint64 lastId = 0;
    if (pre.next()) {
      lastTime = pre.value(0);
      lastId = pre.value(1).toLongLong();
    }
    // Whole minutes, cut towards zero: -0.0824 * 1440 = -118.656 becomes -118, and 0.01 day, 14.4
    // minutes, becomes 14.
    const qint64 n = qint64(std::trunc(k.shift * 1440));
    const QString value = QStringLiteral("(avalue + ?) as avalue");
    const QString shifted = pg ? QStringLiteral("(idopont + ? * interval '1 minute')")
                               : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', idopont, ? || ' minutes')");
    // PostgreSQL cannot tell that a bare parameter in a select list is a timestamp, so it needs
    // the cast to fit the time column of the other parts.
    const QString e2 = pg ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
    // Rows are read up to 3 s past the end of the window or past "now", whichever is earlier.
    const QVariant s = storage(w.StartTime), e1 = storage(std::min(w.EndTime, w.Now).addSecs(3));
    // The end point moves by the exact shift, rounded to milliseconds: -0.0824 day is -7119360 ms.
    // It is not cut to whole minutes as the rows are.
    const QVariant e2v = storage(w.EndTime.addMSecs(std::llround(k.shift * 86400000.0)));
    const QVariant e3 = storage(w.EndTime);
    TStampReader stamps;
    // The null check must come first, as an empty table has no time to convert. Such a table takes
    // the second branch, which finds no row.
    const bool lastBeforeEnd = !lastTime.isNull() && *stamps.Days(lastTime) < DateTimeToDays(w.EndTime);
    QString sql =
        QStringLiteral(
            "select %1, %2 as idopont, id from %3 where id = (select max(id) from %3 where idopont < ?)"
            " union all "
            "select %1, %2 as idopont, id from %3 where idopont >= ? and idopont <= ?"
            " union all ")
            .arg(value, shifted, t);
    // The order follows the question marks: the values in each select list come before those of
    // its WHERE clause. The last parameter is added with the branch below.
    QVariantList params{k.offset, qlonglong(n), s, k.offset, qlonglong(n), s, e1, k.offset, e2v};
    if (lastBeforeEnd) {
      sql += QStringLiteral("select %1, %2 as idopont, id from %3 where id = ?").arg(value, e2, t);
      params << lastId;
    } else {
      sql +=
          QStringLiteral(
              "select %1, %2 as idopont, id from %3 where id = (select max(id) from %3 where idopont >= ?)")
              .arg(value, e2, t);
      // The search uses the unshifted end, because the stored times are not shifted. Only the time
      // shown for the point is.
      params << e3;
    }
    std::vector<THistoryPoint> theirs;
    QSqlQuery u = c.Exec(sql, params);
    while (u.next())
      theirs.push_back({*stamps.Days(u.value(1)), u.value(0).toDouble(), u.value(2).toLongLong()});
    // UNION ALL promises no order, so the rows are put in order of time and then Id before they
    // are compared one by one.
    std::stable_sort(theirs.begin(), theirs.end(), [](const THistoryPoint &a, const THistoryPoint &b) {
      return a.X < b.X || (a.X == b.X && a.Id < b.Id);
    });
    QCOMPARE(ours.size(), theirs.size());
    total += ours.size();
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const QString where = k.start + QStringLiteral(" row %1").arg(i);
      // 1e-8 day is under a millisecond, so only the noise of the day scale is let through.
      QVERIFY2(std::abs(ours[i].X - theirs[i].X) < 1e-8,
               qPrintable(where + Stamp(ours[i].X) + QLatin1Char(' ') + Stamp(theirs[i].X)));
      QVERIFY2(qFuzzyCompare(ours[i].Y, theirs[i].Y), qPrintable(where));
      // Equal times and values are not enough: the Id shows that both queries picked the same
      // stored row.
      QCOMPARE(ours[i].Id, theirs[i].Id);
    }
  }
  QVERIFY(total > 500);
}

void TestHistoryQuery::thinning() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TConnection &c = db.Conn();
  CreateHistoryTable(c, 4);
  AddRandomRows(c, 4, At("00:00"), 6000, 4, 11);
  const TGrafikonQuery q = GrafikonSQL(c, 4, 1.5, -15.0 / 1440, {At("00:30"), At("06:00"), At("23:00")});
  const std::vector<THistoryPoint> all = ReadAll(c, q);
  // The expected figures cover the whole line, including the anchor and the end point.
  THistoryStats expected;
  for (const THistoryPoint &p : all)
    expected.Add(p.Y);
  for (int maxPoints : {40, 400, 1000}) {
    std::vector<THistoryPoint> thin;
    THistoryStats stats;
    ReadThinnedGrafikonRows(
        c, q, maxPoints, [&thin](const THistoryPoint &p) { thin.push_back(p); }, &stats);
    // The limit is not exact: up to two points more are accepted.
    QVERIFY2(int(thin.size()) <= maxPoints + 2, qPrintable(QString::number(thin.size())));
    // Even at the highest limit less than a third of the line may remain, so a reader that thins
    // nothing fails here.
    QVERIFY(thin.size() * 3 < all.size());
    // Every point is one of the line's, in the line's order, with its anchor, first and last window
    // rows, end point, and its lowest and highest value.
    std::size_t at = 0;
    // The position in the full line never moves back, so a point out of order runs to the end and
    // fails. Id and time are both compared, because the end point can share its Id with a window
    // row.
    for (const THistoryPoint &p : thin) {
      while (at < all.size() && !(all[at].Id == p.Id && all[at].X == p.X))
        ++at;
      QVERIFY2(at < all.size(), qPrintable(Stamp(p.X)));
    }
    // The first two points are the anchor and the first row of the window. The loop from the back
    // skips the end point to find the window's last row.
    std::vector<THistoryPoint> kept{all[0], all[1]};
    for (auto p = all.rbegin(); p != all.rend(); ++p)
      if (p->X != q.EndPointX) {
        kept.push_back(*p);
        break;
      }
    for (const THistoryPoint &p : all)
      if (p.X == q.EndPointX)
        kept.push_back(p);
    // Four points mean that exactly one lies at the end point's time.
    QCOMPARE(kept.size(), std::size_t(4));
    for (const THistoryPoint &k : kept)
      QCOMPARE(std::count_if(thin.begin(), thin.end(),
                             [&k](const THistoryPoint &p) { return p.Id == k.Id && p.X == k.X; }),
               1);
    auto values = [](const std::vector<THistoryPoint> &v) {
      QList<double> out;
      for (const THistoryPoint &p : v)
        out << p.Y;
      return out;
    };
    // The extremes are looked up by exact equality, so thinning has to pass on original values and
    // not averages.
    QVERIFY(values(thin).contains(expected.Min));
    QVERIFY(values(thin).contains(expected.Max));
    // The statistics describe every row read, not only the points that were passed on.
    QCOMPARE(stats.Count, expected.Count);
    QCOMPARE(stats.Min, expected.Min);
    QCOMPARE(stats.Max, expected.Max);
    // The sum gets a relative tolerance, since adding many doubles can round differently.
    QVERIFY(std::abs(stats.Sum - expected.Sum) < 1e-6 * std::abs(expected.Sum));
  }
}

// The anchor, the window and the end point, and the chart objects' three reads, go through the time
// index without sorting the rows.
void TestHistoryQuery::plansUseTimeIndex() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TConnection &c = db.Conn();
  const TSqlDialect d = c.Dialect();
  CreateHistoryTable(c, 6);
  const TTableDef def = TDm::SavedTableDef(6, false, false, false);
  // The name is taken from the definition, so the check still holds if the naming of indexes
  // changes.
  const QString index = IndexStatements(def, d, def.name).front().name;
  // 50000 rows, one second apart, reach from midnight to 13:53:19. On a small table a full scan
  // could be cheaper and the plan would prove nothing. ANALYZE gives the planner its statistics.
  if (d == TSqlDialect::PostgreSQL) {
    c.Exec(QStringLiteral(
        "INSERT INTO saved6 (idopont, avalue) SELECT TIMESTAMP '2026-01-01' + i * interval '1 second', "
        "(i * 7919 % 1000) / 10.0 FROM generate_series(0, 49999) AS i"));
    c.Exec(QStringLiteral("ANALYZE saved6"));
  } else {
    c.Exec(QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 49999) "
        "INSERT INTO Saved6 (Idopont, AValue) SELECT strftime('%Y-%m-%d %H:%M:%f', '2026-01-01', "
        "'+' || i || ' seconds'), (i * 7919 % 1000) / 10.0 FROM s"));
    c.Exec(QStringLiteral("ANALYZE"));
  }
  // One hour is 3600 of the 50000 rows, a small enough part for the index to pay off.
  const THistoryWindow w{QDateTime(QDate(2026, 1, 1), QTime(5, 0)), QDateTime(QDate(2026, 1, 1), QTime(6, 0)),
                         QDateTime(QDate(2026, 1, 2), QTime(0, 0))};
  const TGrafikonQuery q = GrafikonSQL(c, 6, 0, 0, w);
  const QStringList chart = LoadHistoryLineSql(d, 6);
  // Each statement is paired with the values for its question marks, in order. The end point
  // statement takes none.
  const QList<QPair<QString, QVariantList>> statements{
      {q.AnchorSql, {q.Start}},
      {q.WindowSql, {q.Start, q.WindowEnd}},
      {q.EndSql, {}},
      {chart[0], {q.Start}},
      {chart[1], {StorageValue(TFieldType::DateTime, QDateTime(QDate(2026, 1, 1), QTime(13, 0)), d)}},
      {chart[2], {q.Start, q.WindowEnd}}};
  // Prepared names must be unique within a session, so each statement gets its own number.
  int serial = 0;
  for (const auto &[sql, params] : statements) {
    QStringList plan;
    if (d == TSqlDialect::PostgreSQL) {
      // A prepared EXPLAIN is refused: the statement is prepared by name and explained with its
      // values.
      QString numbered = sql;
      QStringList values;
      for (int i = 0; i < params.size(); ++i) {
        // Each pass replaces the first question mark still left, which numbers them $1, $2 and so
        // on from left to right, in step with the values.
        numbered.replace(numbered.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(i + 1));
        values << QLatin1Char('\'') +
                      params[i].toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                      QLatin1Char('\'');
      }
      const QString name = QStringLiteral("plan%1").arg(++serial);
      c.Exec(QStringLiteral("PREPARE %1 AS %2").arg(name, numbered));
      // The brackets are left out when there are no values, as EXECUTE does not accept an empty
      // list.
      QSqlQuery p =
          c.Exec(QStringLiteral("EXPLAIN EXECUTE %1").arg(name) +
                 (values.isEmpty() ? QString()
                                   : QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')')));
      while (p.next())
        plan << p.value(0).toString();
    } else {
      // SQLite returns the readable text of each plan step in its fourth column.
      QSqlQuery p = c.Exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
      while (p.next())
        plan << p.value(3).toString();
    }
    const QString text = plan.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(index, Qt::CaseInsensitive), qPrintable(sql + QLatin1Char('\n') + text));
    // SQLite reports a separate sorting step as "USE TEMP B-TREE".
    QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(sql + QLatin1Char('\n') + text));
    // The plan's nodes (PostgreSQL's lines with a cost); an incremental sort of rows already in
    // time order only orders ties by Id.
    for (const QString &line : plan) {
      // PostgreSQL also prints detail lines, such as conditions, which are not nodes and are
      // skipped.
      if (d == TSqlDialect::PostgreSQL && !line.contains(QLatin1String("(cost=")))
        continue;
      // Indentation and arrow are removed so that the node's name comes first. "Incremental Sort"
      // does not begin with "Sort" and is therefore accepted.
      const QString node = line.trimmed().remove(QStringLiteral("->")).trimmed();
      QVERIFY2(!node.startsWith(QLatin1String("Sort")) && !node.startsWith(QLatin1String("Seq Scan")),
               qPrintable(sql + QLatin1Char('\n') + text));
    }
  }
}

void TestHistoryQuery::firstTime() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TConnection &c = db.Conn();
  // With no variables asked for there is no value at all, unlike the case of empty tables below.
  QVERIFY(!GrafikonFirstTime(c, {}).has_value());
  CreateHistoryTable(c, 1);
  CreateHistoryTable(c, 2);
  CreateHistoryTable(c, 3);
  // Tables without rows give the zero of the day scale, 1899-12-30, instead of an empty result.
  QCOMPARE(GrafikonFirstTime(c, {1, 2}).value(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  // Times up to day 1 of the scale do not count.
  AddRow(c, 1, QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1);
  // Table 1 now holds day 1 and 12:00. The lookup for it alone must give 12:00, which shows that
  // the older row is passed over.
  AddRow(c, 1, At("12:00"), 1);
  AddRow(c, 2, At("09:30"), 2);
  AddRow(c, 3, At("08:00"), 3);
  QCOMPARE(GrafikonFirstTime(c, {1, 2}).value(), At("09:30"));
  QCOMPARE(GrafikonFirstTime(c, {1}).value(), At("12:00"));
  // The earliest time is found whatever the order of the Ids in the list.
  QCOMPARE(GrafikonFirstTime(c, {3, 1, 2}).value(), At("08:00"));
  // Table 44 was not created. The error has to reach the caller even though table 1 has a valid
  // time.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, GrafikonFirstTime(c, {1, 44}));
}

// The error must come from GrafikonSQL itself, before any row is read, so building the query
// already needs the table to exist.
void TestHistoryQuery::missingTableRaises() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                           GrafikonSQL(db.Conn(), 12, 0, 0, {At("10:00"), At("11:00"), At("12:00")}));
}

// Stored times as SQLite keeps them and as a server writes them, in UTF-16 and UTF-8.
void TestHistoryQuery::storedTimes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::newRow("seconds") << "2026-03-10 10:20:30"
                           << "2026-03-10 10:20:30.000";
  QTest::newRow("milliseconds") << "2026-03-10 10:20:30.045"
                                << "2026-03-10 10:20:30.045";
  QTest::newRow("one digit") << "2026-03-10 10:20:30.5"
                             << "2026-03-10 10:20:30.500";
  // Digits past the milliseconds are cut off: .123987 gives .123, where rounding would give .124.
  QTest::newRow("microseconds truncated") << "2026-03-10 10:20:30.123987"
                                          << "2026-03-10 10:20:30.123";
  // This time is 0.0 on the day scale. It must come back as a valid time and not be taken for a
  // missing one.
  QTest::newRow("day scale zero") << "1899-12-30 00:00:00.000"
                                  << "1899-12-30 00:00:00.000";
  // The text has the right form but February has no 30th day, so no value may come back.
  QTest::newRow("no such day") << "2026-02-30 10:00:00.000"
                               << "";
  QTest::newRow("not a time") << "tegnap"
                              << "";
}

void TestHistoryQuery::storedTimes() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  // An empty optional becomes an empty string, which is how the data rows mark text that cannot be
  // read.
  auto shown = [](std::optional<double> days) {
    return days ? DaysToDateTime(*days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QString();
  };
  TStampReader stamps;
  QCOMPARE(shown(stamps.Days(QVariant(text))), expected);
  // The second overload gets raw bytes and their length, and must agree with the QVariant form on
  // good and bad text alike.
  const QByteArray utf8 = text.toUtf8();
  QCOMPARE(shown(stamps.Days(utf8.constData(), utf8.size())), expected);
  // Going from days to a QDateTime and back must give the same number. Unreadable text is left
  // out, as there is no value to dereference.
  if (!expected.isEmpty())
    QCOMPARE(DateTimeToDays(DaysToDateTime(*stamps.Days(QVariant(text)))), *stamps.Days(QVariant(text)));
}

// This main runs without a GUI, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHistoryQuery)
#include "tst_historyquery.moc"
