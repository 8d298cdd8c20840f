// History saving passes whose variables all changed, into their "Saved" tables.
//
// SQLite, at 2,000 and 8,000 saved variables: our pass against the limit of the library, the same
// rows written through the sqlite3 API into a file with tables of the same schema, one statement
// per table prepared once and one transaction per pass. The passes of both sizes and both sides
// alternate; the time per row at 8,000 over the time per row at 2,000 shows whether a row costs
// more in a larger project.
//
// PostgreSQL, on the server set in the environment (TARVINDO_TEST_PG_HOST, _PORT, _USER), else on
// a throwaway cluster of its own: at both sizes, our pass against the same rows written through
// libpq with one statement per table prepared once and one transaction per pass, and our server
// pass against our SQLite pass of the same work.
#include "HistoryProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tarvindo;

namespace {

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

// One size of one store: the project and its limit, the same tables written by the library alone.
template <class Limit>
struct TCase {
  template <class LimitArg>
  TCase(int count, const QString &dir, const QString &dataConnection, const LimitArg &limitArg)
      : count(count), project(dir, dataConnection, count), limit(limitArg, count) {}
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
  Limit limit;
};

// One size on SQLite: the project and the library's file of the same tables.
struct TSqliteCase : TCase<TLibraryLimit> {
  TSqliteCase(int count, const QString &dir)
      : TCase(count, dir, QStringLiteral("Driver=QSQLITE;Data Source=") + dir + QStringLiteral("/TarvindoData.db"),
              dir + QStringLiteral("/Limit.db")) {}
};

// Both sizes side by side, their passes alternating (ours and the library's, which goes first
// by turns; the small project, the large one), after one pass of each that is not counted: each
// figure is the median of the figures of single rounds, so that the load of a shared machine
// weighs on both sides alike.
// The medians of our SQLite passes, for the server's comparison.
struct TSqliteMedians {
  double small = 0, large = 0;
};

bool RunSqlite(const QString &root, TSqliteMedians &medians) {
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
  medians = {Median(smallOurs), Median(largeOurs)};
  return true;
}

// The same rows through libpq, the limit for the server: a database of its own with the tables of
// the project's schema, one statement per table prepared once, one transaction per pass.
class TServerLimit {
 public:
  TServerLimit(const QByteArray &conninfo, int count) : conn(PQconnectdb(conninfo.constData())) {
    if (PQstatus(conn) != CONNECTION_OK)
      Fail("connect");
    // In slices: one transaction making thousands of tables runs out of the server's lock table.
    for (int id = 1; id <= count; ++id) {
      if (id % 500 == 1)
        Exec("BEGIN");
      Exec(CreateTableSql(TDm::SavedTableDef(id), TSqlDialect::PostgreSQL).toUtf8());
      if (id % 500 == 0 || id == count)
        Exec("COMMIT");
    }
    for (int id = 1; id <= count; ++id) {
      names.push_back(QByteArray("s") + QByteArray::number(id));
      const TSqlDialect d = TSqlDialect::PostgreSQL;
      const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ($1, $2)")
                                 .arg(QuoteIdent(QStringLiteral("Saved%1").arg(id), d),
                                      QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d))
                                 .toUtf8();
      Check(PQprepare(conn, names.back().constData(), sql.constData(), 2, nullptr), "prepare");
    }
  }
  ~TServerLimit() { PQfinish(conn); }

  void Pass(const QDateTime &stamp, double value) {
    const QByteArray text = stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    const QByteArray number = QByteArray::number(value, 'g', 17);
    const char *params[] = {text.constData(), number.constData()};
    Exec("BEGIN");
    for (const QByteArray &name : names)
      Check(PQexecPrepared(conn, name.constData(), 2, params, nullptr, nullptr, 0), "insert");
    Exec("COMMIT");
  }

 private:
  void Exec(const QByteArray &sql) { Check(PQexec(conn, sql.constData()), sql.constData()); }
  void Check(PGresult *r, const char *what) {
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK)
      Fail(what);
  }
  [[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "libpq %s: %s\n", what, PQerrorMessage(conn));
    std::exit(1);
  }

  PGconn *conn;
  std::vector<QByteArray> names;
};

// One size on the server: the project's data store and the limit's database beside it.
using TServerCase = TCase<TServerLimit>;

// The server at both sizes, run as the SQLite cases are; 'databases' makes a new database and
// gives the data store's connection string and libpq's connection line for it.
bool RunServer(const QString &root, const std::function<std::pair<QString, QByteArray>()> &database,
               const TSqliteMedians &sqlite) {
  TReports reports;
  std::vector<std::unique_ptr<TServerCase>> cases;
  for (const int count : {2000, 8000}) {
    const QString dir = root + QStringLiteral("/server%1").arg(count);
    QDir().mkpath(dir);
    const QString project = database().first;
    const QByteArray limit = database().second;
    cases.push_back(std::make_unique<TServerCase>(count, dir, project, limit));
  }
  std::vector<double> ours[2], lim[2], ratio[2];
  for (int pass = 0; pass <= Passes; ++pass)
    for (int c = 0; c < 2; ++c) {
      double o = 0, l = 0;
      cases[std::size_t(c)]->Pass(double(pass + 1), pass % 2 == 0, o, l);
      if (pass == 0)
        continue;
      ours[c].push_back(o);
      lim[c].push_back(l);
      ratio[c].push_back(o / l);
    }
  if (reports.count > 0) {
    std::fprintf(stderr, "postgresql: %d failures reported\n", reports.count);
    return false;
  }
  for (int c = 0; c < 2; ++c) {
    const int count = cases[std::size_t(c)]->count;
    std::printf("rows per second postgresql history %d: %.0f rows/s\n", count, count / Median(ours[c]));
    std::printf("rows per second postgresql libpq %d: %.0f rows/s\n", count, count / Median(lim[c]));
    std::printf("ratio postgresql %d: %.2f\n", count, Median(ratio[c]));
    std::printf("server pass over sqlite pass %d: %.2f times\n", count,
                Median(ours[c]) / (c == 0 ? sqlite.small : sqlite.large));
  }
  std::fflush(stdout);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  // Without a server given, the benchmark runs itself again inside the tests' throwaway cluster;
  // the marker keeps a cluster that fails to start from being tried twice.
  if (qEnvironmentVariableIsEmpty("TARVINDO_TEST_PG_HOST") && qEnvironmentVariableIsEmpty("TARVINDO_BENCH_PG_TRIED")) {
    qputenv("TARVINDO_BENCH_PG_TRIED", "1");
    const char *script = TARVINDO_SOURCE_DIR "/scripts/pg-cluster.sh";
    execl("/bin/bash", "bash", "-c", "source \"$0\"; trap pg_cluster_stop EXIT; pg_cluster_start >&2; \"$1\"",
          script, argv[0], static_cast<char *>(nullptr));
    std::perror("bash");
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TSqliteMedians sqlite;
  bool ok = RunSqlite(dir.path(), sqlite);
  const QString host = qEnvironmentVariable("TARVINDO_TEST_PG_HOST");
  if (host.isEmpty()) {
    std::fprintf(stderr, "no PostgreSQL server (TARVINDO_TEST_PG_HOST): the server figures are left out\n");
    return ok ? 0 : 1;
  }
  const QString port = qEnvironmentVariable("TARVINDO_TEST_PG_PORT");
  const QString user = qEnvironmentVariable("TARVINDO_TEST_PG_USER", QStringLiteral("postgres"));
  const QString server =
      QStringLiteral("Driver=QPSQL;Data Source=%1:%2;User ID=%3").arg(host, port, user);
  TConnection admin(QStringLiteral("admin"));
  admin.SetConnectionString(server + QStringLiteral(";Initial Catalog=postgres"));
  admin.Open();
  QStringList made;
  auto database = [&]() -> std::pair<QString, QByteArray> {
    const QString name =
        QStringLiteral("tarvindo_bench_history_%1_%2").arg(QCoreApplication::applicationPid()).arg(made.size());
    admin.Exec(QStringLiteral("CREATE DATABASE ") + name);
    made << name;
    return {server + QStringLiteral(";Initial Catalog=") + name,
            QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(host, port, user, name).toUtf8()};
  };
  ok = RunServer(dir.path(), database, sqlite) && ok;
  for (const QString &name : std::as_const(made))
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
  SetProgramDir(QString());
  return ok ? 0 : 1;
}
