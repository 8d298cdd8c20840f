// The history query of chart lines on large history tables, on SQLite and, when the test server is
// up (TARVINDO_TEST_PG_*), on PostgreSQL.
//
// The fixture is generated once and reused: on SQLite a file (TARVINDO_BENCH_DATA, else
// "bench-data" beside the build's bench folder) with one table of a full year at one value a
// second (31.5 million rows) and 49 tables of one week each; on PostgreSQL a database of its own
// on the server with one month in place of the year. The tables are made as the station makes
// them, with their time index. The present is fixed at the end of the rows.
//
// Figures per engine: the anchor and end lookup of one line (on the largest table and on a week's
// table), 50 lines with a 1-hour window queried and thinned, 10 lines with a 1-day window, 10 lines
// over 366 days (the server: its month) averaged daily, a live refresh of 50 lines, and the peak
// memory above the baseline for a page of 50 lines; the CSV export of 10 lines over one day with
// its peak memory; and the page drawn on the trend tab's chart
// (50 lines of a 1-hour window, 10 of a 1-day window), queried, thinned, made into series and laid
// out and painted by the chart at 1200 x 800.
#include "Dm.h"
#include "GrafikonChart.h"
#include "GrafikonExport.h"
#include "HistoryQuery.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTables = 50;
constexpr int kWeek = 7 * 86400;
// Points drawn per line: about 4 x a plot 1,000 pixels wide.
constexpr int kMaxPoints = 4000;
// The present of the fixture: every table's rows end one second before it.
const QDateTime kNow(QDate(2026, 1, 1), QTime(0, 0));

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 StatusKb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qstrlen(key) + 1).trimmed().split(' ').front().toLongLong();
  return 0;
}

// Resets the peak to the present resident size, so that the next peak is this run's.
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly))
    f.write("5");
}

struct TFixture {
  QString engine;
  TConnection *conn;
  // The rows of the large table: from kNow - largeSeconds on.
  qint64 largeSeconds;
  // The window of the long averaged read, in days.
  double longDays;
};

// Makes table 'id' as the station does and fills it with 'seconds' rows at one a second ending
// just before kNow; the index comes after the rows (the same index, built faster).
void MakeTable(TConnection &c, int id, qint64 seconds) {
  const TSqlDialect d = c.Dialect();
  const TTableDef def = TDm::SavedTableDef(id, false, false, false);
  c.Exec(CreateTableSql(def, d));
  const QDateTime first = kNow.addSecs(-seconds);
  if (d == TSqlDialect::PostgreSQL) {
    c.Exec(QStringLiteral(
               "INSERT INTO %1 (idopont, avalue) SELECT CAST(? AS TIMESTAMP) + i * interval '1 second', "
               "((i % 1000) * 7919 % 1000) / 10.0 FROM generate_series(0, ?) AS i")
               .arg(HistoryTableName(id, d)),
           {StorageValue(TFieldType::DateTime, first, d), seconds - 1});
  } else {
    c.Exec(
        QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ?) "
                       "INSERT INTO %1 (Idopont, AValue) SELECT strftime('%Y-%m-%d %H:%M:%f', ?, '+' || i || "
                       "' seconds'), (i * 7919 % 1000) / 10.0 FROM s")
            .arg(HistoryTableName(id, d)),
        {seconds - 1, DateTimeStorageText(first)});
  }
  for (const TIndexStatement &ix : IndexStatements(def, d, def.name))
    c.Exec(ix.sql);
}

// Builds the fixture unless the marker table says it is complete.
void Generate(TConnection &c, qint64 largeSeconds) {
  const TSqlDialect d = c.Dialect();
  if (TableExists(c, QStringLiteral("FixtureDone")))
    return;
  std::fprintf(stderr, "bench: generating the fixture (once)...\n");
  const auto t0 = Clock::now();
  for (int id = 1; id <= kTables; ++id) {
    if (TableExists(c, QStringLiteral("Saved%1").arg(id)))
      c.Exec(QStringLiteral("DROP TABLE ") + HistoryTableName(id, d));
    c.BeginTrans();
    MakeTable(c, id, id == 1 ? largeSeconds : kWeek);
    c.CommitTrans();
  }
  // A server's tables as autovacuum leaves them after a while: visibility known, statistics taken.
  c.Exec(d == TSqlDialect::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
  c.Exec(QStringLiteral("CREATE TABLE FixtureDone (Id INTEGER)"));
  std::fprintf(stderr, "bench: fixture made in %.0f s\n", Ms(t0) / 1000);
}

// Each line of the page: its query over the window and its thinned points.
void ReadLines(TConnection &c, int lines, const THistoryWindow &w, std::size_t &points) {
  for (int id = 1; id <= lines; ++id) {
    const TGrafikonQuery q = GrafikonSQL(c, id, 0, 0, w);
    THistoryStats stats;
    ReadThinnedGrafikonRows(
        c, q, kMaxPoints, [&points](const THistoryPoint &) { ++points; }, &stats);
  }
}

// The page of 'lines' lines over 'w' drawn on a chart of its own, shown and painted once; its
// time in ms.
double DrawPage(TConnection &c, int lines, const THistoryWindow &w, std::size_t &points) {
  const auto t0 = Clock::now();
  TGrafikonChart chart;
  chart.resize(1200, 800);
  for (int id = 1; id <= lines; ++id) {
    const TGrafikonQuery q = GrafikonSQL(c, id, 0, 0, w);
    TGrafikonLineLook look;
    look.LineId = id;
    look.ValueId = id;
    look.LeftAxis = id % 2 == 0;
    look.Emphasized = id == 1;
    look.Width = 2;
    look.Color = QColor::fromHsv((id * 37) % 360, 255, 200);
    look.Name = QStringLiteral("V%1").arg(id);
    auto data = std::make_shared<const QList<QPointF>>(ReadGrafikonLinePoints(c, q, 0));
    points += std::size_t(data->size());
    chart.AddGrafikonLine(look, data);
  }
  chart.SetBottomRange(double(w.StartTime.toMSecsSinceEpoch()), double(w.EndTime.toMSecsSinceEpoch()));
  chart.FitAxis(chart.LeftAxis());
  chart.FitAxis(chart.RightAxis());
  chart.show();
  QCoreApplication::processEvents();
  const QImage image = chart.grab().toImage();
  const double ms = Ms(t0);
  if (image.isNull())
    std::fprintf(stderr, "bench: the chart did not paint\n");
  return ms;
}

int Run(const TFixture &f) {
  TConnection &c = *f.conn;
  const QString e = f.engine;
  const QString large = f.largeSeconds > 40 * 86400 ? QStringLiteral("year") : QStringLiteral("month");
  const THistoryWindow hour{kNow.addSecs(-3600), kNow.addSecs(600), kNow};

  // The anchor and the end point of one line, at windows all over the large table and a week's.
  for (int id : {1, 2}) {
    std::vector<double> lookups;
    const qint64 span = id == 1 ? f.largeSeconds : kWeek;
    for (int i = 0; i < 200; ++i) {
      const QDateTime start = kNow.addSecs(-span + span * i / 200);
      const TGrafikonQuery q = GrafikonSQL(c, id, 0, 0, {start, start.addSecs(3600), kNow});
      const auto t0 = Clock::now();
      QSqlQuery a = c.Exec(q.AnchorSql, {q.Start});
      a.next();
      QSqlQuery b = c.Exec(q.EndSql);
      b.next();
      lookups.push_back(Ms(t0));
    }
    std::printf("%s anchor and end lookup, %s table: %.3f ms\n", qPrintable(e),
                id == 1 ? qPrintable(large) : "week", Median(lookups));
  }

  std::size_t points = 0;
  auto t0 = Clock::now();
  ReadLines(c, 50, hour, points);
  std::printf("%s 50 lines, 1-hour window, queried and thinned: %.1f ms\n", qPrintable(e), Ms(t0));

  const THistoryWindow day{kNow.addDays(-1), kNow.addSecs(600), kNow};
  t0 = Clock::now();
  ReadLines(c, 10, day, points);
  std::printf("%s 10 lines, 1-day raw window: %.1f ms\n", qPrintable(e), Ms(t0));

  std::printf("%s 50 lines, 1-hour window, drawn on the chart: %.1f ms\n", qPrintable(e),
              DrawPage(c, 50, hour, points));
  std::printf("%s 10 lines, 1-day window, drawn on the chart: %.1f ms\n", qPrintable(e),
              DrawPage(c, 10, day, points));

  const THistoryWindow longWindow{kNow.addMSecs(-qint64(f.longDays * 86400000.0)), kNow.addSecs(600), kNow};
  // For comparison: the database alone visiting the large table's rows of that window.
  {
    const TGrafikonQuery q = GrafikonSQL(c, 1, 0, 0, longWindow);
    t0 = Clock::now();
    QSqlQuery bare = c.Exec(QStringLiteral("SELECT SUM(%1), COUNT(*) FROM %2 WHERE %3 >= ? AND %3 <= ?")
                                .arg(QuoteIdent(QStringLiteral("AValue"), c.Dialect()), q.Table,
                                     QuoteIdent(QStringLiteral("Idopont"), c.Dialect())),
                            {q.Start, q.WindowEnd});
    bare.next();
    std::printf("%s bare SUM and COUNT of the %s table's rows in the database: %.1f ms\n", qPrintable(e),
                qPrintable(large), Ms(t0));
  }
  t0 = Clock::now();
  for (int id = 1; id <= 10; ++id) {
    const TGrafikonQuery q = GrafikonSQL(c, id, 0, 0, longWindow);
    points += BuildAverageSeries(c, q, 2).size();
  }
  std::printf("%s 10 lines over %.0f days, daily averaging: %.1f ms\n", qPrintable(e), f.longDays, Ms(t0));

  // The refresh once a minute: the same page a minute later.
  std::vector<double> refreshes;
  for (int i = 1; i <= 5; ++i) {
    const THistoryWindow moved{hour.StartTime.addSecs(60 * i), hour.EndTime.addSecs(60 * i),
                               kNow.addSecs(60 * i)};
    t0 = Clock::now();
    ReadLines(c, 50, moved, points);
    refreshes.push_back(Ms(t0));
  }
  std::printf("%s live refresh of 50 lines: %.1f ms\n", qPrintable(e), Median(refreshes));

  // A page of 50 lines as drawn: every line's points kept.
  // The memory freed by the figures before goes back first, so that the page's own shows.
  malloc_trim(0);
  const qint64 base = StatusKb("VmRSS:");
  ResetPeak();
  {
    std::vector<std::vector<THistoryPoint>> page(kTables);
    for (int id = 1; id <= kTables; ++id) {
      const TGrafikonQuery q = GrafikonSQL(c, id, 0, 0, day);
      ReadThinnedGrafikonRows(
          c, q, kMaxPoints, [&page, id](const THistoryPoint &p) { page[std::size_t(id - 1)].push_back(p); },
          nullptr);
    }
    for (const auto &line : page)
      points += line.size();
  }
  std::printf("%s peak memory above baseline, page of 50 lines: %.1f MB\n", qPrintable(e),
              double(std::max<qint64>(0, StatusKb("VmHWM:") - base)) / 1024.0);

  // The CSV export of 10 lines over one day: time and peak memory of the merged file's writing.
  {
    QTemporaryDir dir;
    std::vector<TGrafikonExportLine> lines;
    for (int id = 1; id <= 10; ++id)
      lines.push_back({QStringLiteral("Vonal %1").arg(id), [&c, id, &day]() -> THistorySource {
                         auto cursor = std::make_shared<THistoryCursor>(c, GrafikonSQL(c, id, 0, 0, day));
                         return [cursor] { return cursor->Next(); };
                       }});
    malloc_trim(0);
    const qint64 exportBase = StatusKb("VmRSS:");
    ResetPeak();
    t0 = Clock::now();
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    const bool written = WriteGrafikonCsv(path, lines, QLocale::c());
    std::printf("%s CSV export of 10 lines, 1-day window: %.1f ms (%s, %.1f MB), peak memory above baseline "
                "%.1f MB\n",
                qPrintable(e), Ms(t0), written ? "written" : "FAILED", double(QFileInfo(path).size()) / 1048576.0,
                double(std::max<qint64>(0, StatusKb("VmHWM:") - exportBase)) / 1024.0);
    if (!written)
      return 1;
  }
  return points > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  // The chart draws without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int failures = 0;
  try {
    QString dir = qEnvironmentVariable("TARVINDO_BENCH_DATA");
    if (dir.isEmpty())
      dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data");
    QDir().mkpath(dir);
    TConnection lite(QStringLiteral("BenchSqlite"));
    lite.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                             QFileInfo(dir + QStringLiteral("/history_query.db")).absoluteFilePath());
    lite.Open();
    lite.Exec(QStringLiteral("PRAGMA cache_size = -262144"));
    Generate(lite, 365LL * 86400);
    failures += Run({QStringLiteral("sqlite"), &lite, 365LL * 86400, 366});
  } catch (const EDatabaseError &e) {
    std::fprintf(stderr, "sqlite: %s\n", qPrintable(e.Message()));
    ++failures;
  }

  if (qEnvironmentVariableIsEmpty("TARVINDO_TEST_PG_HOST")) {
    std::fprintf(stderr, "bench: no PostgreSQL server (TARVINDO_TEST_PG_HOST); server figures left out\n");
    return failures;
  }
  try {
    const QString server =
        QStringLiteral("Data Source=%1:%2;User ID=%3")
            .arg(qEnvironmentVariable("TARVINDO_TEST_PG_HOST"), qEnvironmentVariable("TARVINDO_TEST_PG_PORT"),
                 qEnvironmentVariable("TARVINDO_TEST_PG_USER", QStringLiteral("postgres")));
    const QString name = QStringLiteral("tarvindo_bench_history_query");
    {
      TConnection admin(QStringLiteral("BenchAdmin"));
      admin.SetConnectionString(QStringLiteral("Driver=QPSQL;") + server +
                                QStringLiteral(";Initial Catalog=postgres"));
      admin.Open();
      QSqlQuery q = admin.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
      if (!q.next())
        admin.Exec(QStringLiteral("CREATE DATABASE ") + name);
    }
    TConnection pg(QStringLiteral("BenchPg"));
    pg.SetConnectionString(QStringLiteral("Driver=QPSQL;") + server + QStringLiteral(";Initial Catalog=") +
                           name);
    pg.Open();
    Generate(pg, 31LL * 86400);
    failures += Run({QStringLiteral("postgresql"), &pg, 31LL * 86400, 31});
  } catch (const EDatabaseError &e) {
    std::fprintf(stderr, "postgresql: %s\n", qPrintable(e.Message()));
    ++failures;
  }
  return failures;
}
