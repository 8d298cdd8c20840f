// History saving passes whose variables all changed, into their "Saved" tables.
//
// SQLite, at 2,000 and 8,000 saved variables: our pass against the limit of the library, the same
// rows written through the sqlite3 API into a file with tables of the same schema, one statement
// per table prepared once and one transaction per pass. The passes of both sizes and both sides
// alternate; the time per row at 8,000 over the time per row at 2,000 shows whether a row costs
// more in a larger project.
//
// PostgreSQL, when the test server is set in the environment (TARVINDO_TEST_PG_HOST, _PORT,
// _USER): a pass of 2,000 variables against prepared inserts of the same rows in one transaction.
#include "HistoryProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvindo;

namespace {

constexpr int ServerVariableCount = 2000;
constexpr int Passes = 9;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The same rows through the sqlite3 API: a file of its own with the tables of the project's
// schema and the connection settings of the data store, one statement per table.
class TLibraryLimit {
 public:
  TLibraryLimit(const QString &file, int count) {
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      Fail("open");
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("BEGIN");
    // The statement the project's tables are made with.
    for (int id = 1; id <= count; ++id)
      Exec(CreateTableSql(TDm::SavedTableDef(id), TSqlDialect::SQLite).toUtf8());
    Exec("COMMIT");
    for (int id = 1; id <= count; ++id) {
      sqlite3_stmt *s = nullptr;
      const QByteArray sql =
          QStringLiteral("INSERT INTO \"Saved%1\" (\"Idopont\", \"AValue\") VALUES (?, ?)").arg(id).toUtf8();
      if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        Fail("prepare");
      statements.push_back(s);
    }
  }
  ~TLibraryLimit() {
    for (sqlite3_stmt *s : statements)
      sqlite3_finalize(s);
    sqlite3_close(db);
  }

  // One pass: every table gets the row (stamp, value).
  void Pass(const QDateTime &stamp, double value) {
    const QByteArray text = DateTimeStorageText(stamp).toUtf8();
    Exec("BEGIN");
    for (sqlite3_stmt *s : statements) {
      sqlite3_bind_text(s, 1, text.constData(), int(text.size()), SQLITE_STATIC);
      sqlite3_bind_double(s, 2, value);
      if (sqlite3_step(s) != SQLITE_DONE)
        Fail("insert");
      sqlite3_reset(s);
    }
    Exec("COMMIT");
  }

 private:
  void Exec(const QByteArray &sql) {
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(sql.constData());
  }
  void Fail(const char *what) {
    std::fprintf(stderr, "sqlite3 %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }

  sqlite3 *db = nullptr;
  std::vector<sqlite3_stmt *> statements;
};

// A hook that counts the failures the passes report, printing the first.
class TReports {
 public:
  TReports() {
    ErrorChannel().SetErrorLineHook([this](const QString &text) {
      if (++count == 1)
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
  }
  ~TReports() { ErrorChannel().SetErrorLineHook({}); }
  int count = 0;
};

// One size on SQLite: the project and the library's file of the same tables.
struct TSqliteCase {
  TSqliteCase(int count, const QString &dir)
      : count(count),
        project(dir, QStringLiteral("Driver=QSQLITE;Data Source=") + dir + QStringLiteral("/TarvindoData.db"),
                count),
        limit(dir + QStringLiteral("/Limit.db"), count) {}
  // Our pass and the library's with the same rows, in the order given (the one that runs second
  // may find the disk still busy with the first one's writes); the seconds each took.
  void Pass(double value, bool oursFirst, double &oursSeconds, double &limitSeconds) {
    QElapsedTimer t;
    const QDateTime stamp = project.now.addSecs(1); // the time of the project's next pass
    for (const bool ours : {oursFirst, !oursFirst}) {
      t.start();
      if (ours) {
        project.Pass(value);
        oursSeconds = t.nsecsElapsed() / 1e9;
      } else {
        limit.Pass(stamp, value);
        limitSeconds = t.nsecsElapsed() / 1e9;
      }
    }
  }
  int count;
  test::THistoryProject project;
  TLibraryLimit limit;
};

// Both sizes side by side, their passes alternating (ours and the library's, which goes first
// by turns; the small project, the large one), after one pass of each that is not counted: each
// figure is the median of the figures of single rounds, so that the load of a shared machine
// weighs on both sides alike.
bool RunSqlite(const QString &root) {
  const QString smallDir = root + QStringLiteral("/sqlite2000");
  const QString largeDir = root + QStringLiteral("/sqlite8000");
  QDir().mkpath(smallDir);
  QDir().mkpath(largeDir);
  TReports reports;
  TSqliteCase small(2000, smallDir);
  TSqliteCase large(8000, largeDir);
  std::vector<double> smallOurs, smallLimit, largeOurs, largeLimit, smallRatio, largeRatio, growth;
  for (int pass = 0; pass <= Passes; ++pass) {
    double so = 0, sl = 0, lo = 0, ll = 0;
    small.Pass(double(pass + 1), pass % 2 == 0, so, sl);
    large.Pass(double(pass + 1), pass % 2 == 0, lo, ll);
    if (pass == 0)
      continue;
    smallOurs.push_back(so);
    smallLimit.push_back(sl);
    largeOurs.push_back(lo);
    largeLimit.push_back(ll);
    smallRatio.push_back(so / sl);
    largeRatio.push_back(lo / ll);
    growth.push_back((lo / large.count) / (so / small.count));
  }
  if (reports.count > 0) {
    std::fprintf(stderr, "sqlite: %d failures reported\n", reports.count);
    return false;
  }
  for (const TSqliteCase *c : {&small, &large}) {
    const bool isSmall = c == &small;
    std::printf("rows per second sqlite history %d: %.0f rows/s\n", c->count,
                c->count / Median(isSmall ? smallOurs : largeOurs));
    std::printf("rows per second sqlite library %d: %.0f rows/s\n", c->count,
                c->count / Median(isSmall ? smallLimit : largeLimit));
  }
  std::printf("ratio sqlite 2000: %.2f\n", Median(smallRatio));
  std::printf("ratio sqlite 8000: %.2f\n", Median(largeRatio));
  std::printf("growth per row 8000/2000: %.2f\n", Median(growth));
  std::fflush(stdout);
  return true;
}

// The server: our passes against prepared inserts of the same rows in one transaction.
bool RunServer(const QString &dataConnection, const QString &dir) {
  test::THistoryProject project(dir, dataConnection, ServerVariableCount);
  TConnection &data = project.dm.ConnectData;
  const TSqlDialect d = data.Dialect();
  TReports reports;
  std::vector<double> ours, raw;
  for (int pass = 1; pass <= Passes; ++pass) {
    QElapsedTimer t;
    t.start();
    project.Pass(double(pass));
    ours.push_back(t.nsecsElapsed() / 1e9);

    const QVariant stamp = StorageValue(TFieldType::DateTime, project.now, d);
    t.start();
    QSqlDatabase db = data.Database();
    db.transaction();
    for (int id = 1; id <= ServerVariableCount; ++id) {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("Saved%1").arg(id), d),
                         QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d)));
      q.addBindValue(stamp);
      q.addBindValue(double(pass));
      if (!q.exec())
        std::fprintf(stderr, "raw insert: %s\n", qPrintable(q.lastError().text()));
    }
    db.commit();
    raw.push_back(t.nsecsElapsed() / 1e9);
  }
  if (reports.count > 0) {
    std::fprintf(stderr, "postgresql: %d failures reported\n", reports.count);
    return false;
  }
  const double oursMedian = Median(ours);
  const double rawMedian = Median(raw);
  std::printf("rows per second postgresql history: %.0f rows/s\n", ServerVariableCount / oursMedian);
  std::printf("rows per second postgresql raw: %.0f rows/s\n", ServerVariableCount / rawMedian);
  std::printf("ratio postgresql: %.2f\n", oursMedian / rawMedian);
  std::fflush(stdout);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  bool ok = RunSqlite(dir.path());
  const QString host = qEnvironmentVariable("TARVINDO_TEST_PG_HOST");
  if (host.isEmpty()) {
    std::fprintf(stderr, "no PostgreSQL server (TARVINDO_TEST_PG_HOST): the server figures are left out\n");
    return ok ? 0 : 1;
  }
  const QString server = QStringLiteral("Driver=QPSQL;Data Source=%1:%2;User ID=%3")
                             .arg(host, qEnvironmentVariable("TARVINDO_TEST_PG_PORT"),
                                  qEnvironmentVariable("TARVINDO_TEST_PG_USER", QStringLiteral("postgres")));
  const QString name = QStringLiteral("tarvindo_bench_history_%1").arg(QCoreApplication::applicationPid());
  {
    TConnection admin(QStringLiteral("admin"));
    admin.SetConnectionString(server + QStringLiteral(";Initial Catalog=postgres"));
    admin.Open();
    admin.Exec(QStringLiteral("CREATE DATABASE ") + name);
  }
  const QString serverDir = dir.path() + QStringLiteral("/server");
  QDir().mkpath(serverDir);
  ok = RunServer(server + QStringLiteral(";Initial Catalog=") + name, serverDir) && ok;
  {
    TConnection admin(QStringLiteral("admin"));
    admin.SetConnectionString(server + QStringLiteral(";Initial Catalog=postgres"));
    admin.Open();
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
  }
  SetProgramDir(QString());
  return ok ? 0 : 1;
}
