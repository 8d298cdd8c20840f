// One history saving pass of 2,000 variables whose values all changed, into their "Saved" tables,
// against raw prepared inserts of the same rows in one transaction, in the same run: the median
// of several passes of each, on SQLite and, when the test server is set in the environment
// (TARVINDO_TEST_PG_HOST, _PORT, _USER), on PostgreSQL.
#include "HistoryProject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvindo;

namespace {

constexpr int VariableCount = 2000;
constexpr int Passes = 7;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the passes on the data store of 'dataConnection'; prints the figures under 'name'.
bool Run(const QString &name, const QString &dataConnection, const QString &dir) {
  test::THistoryProject project(dir, dataConnection, VariableCount);
  TConnection &data = project.dm.ConnectData;
  const TSqlDialect d = data.Dialect();
  int reports = 0;
  ErrorChannel().SetErrorLineHook([&reports](const QString &text) {
    if (++reports == 1)
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });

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
    for (int id = 1; id <= VariableCount; ++id) {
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
  ErrorChannel().SetErrorLineHook({});
  if (reports > 0) {
    std::fprintf(stderr, "%s: %d failures reported\n", qPrintable(name), reports);
    return false;
  }
  const double oursMedian = Median(ours);
  const double rawMedian = Median(raw);
  std::printf("rows per second %s history: %.0f rows/s\n", qPrintable(name), VariableCount / oursMedian);
  std::printf("rows per second %s raw: %.0f rows/s\n", qPrintable(name), VariableCount / rawMedian);
  std::printf("ratio %s: %.2f\n", qPrintable(name), oursMedian / rawMedian);
  std::fflush(stdout);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  bool ok =
      Run(QStringLiteral("sqlite"),
          QStringLiteral("Driver=QSQLITE;Data Source=") + dir.filePath(QStringLiteral("TarvindoData.db")),
          dir.path());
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
  ok = Run(QStringLiteral("postgresql"), server + QStringLiteral(";Initial Catalog=") + name, dir.path()) &&
       ok;
  {
    TConnection admin(QStringLiteral("admin"));
    admin.SetConnectionString(server + QStringLiteral(";Initial Catalog=postgres"));
    admin.Open();
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
  }
  SetProgramDir(QString());
  return ok ? 0 : 1;
}
