// A station killed with SIGKILL in the middle of saving history, on SQLite and PostgreSQL: the
// data store opens cleanly, every pass it reported is there, and each pass is whole or absent.
#include "Dm.h"
#include "Schema.h"
#include "TestDb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

using namespace tarvindo;
using namespace tarvindo::test;

class TestHistoryKill : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void killedRunKeepsCommittedPasses_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
  void killedRunKeepsCommittedPasses();
};

void TestHistoryKill::killedRunKeepsCommittedPasses() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir project;
  TTestDb db(kind);
  QProcess writer;
  writer.setProcessChannelMode(QProcess::SeparateChannels);
  writer.start(QStringLiteral(HISTORY_WRITER), {project.path(), db.ConnectionString()});
  QVERIFY(writer.waitForStarted());
  // Several passes, then a kill at a random moment of the next one.
  int reported = 0;
  QByteArray out;
  while (reported < 4) {
    QVERIFY2(writer.waitForReadyRead(60000), writer.readAllStandardError().constData());
    out += writer.readAllStandardOutput();
    reported = out.count("pass ");
  }
  QTest::qWait(QRandomGenerator::global()->bounded(5, 60));
  ::kill(pid_t(writer.processId()), SIGKILL);
  QVERIFY(writer.waitForFinished(10000));
  out += writer.readAllStandardOutput();
  reported = out.count("pass ");
  QVERIFY2(writer.readAllStandardError().isEmpty(), "the writer reported failures");

  // A fresh connection, as the next start of the station opens the file or the server.
  TConnection data(QStringLiteral("AfterKill"));
  data.SetConnectionString(db.ConnectionString());
  data.Open();
  if (!db.IsPg()) {
    QSqlQuery check = data.Exec(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
  }
  const TSqlDialect d = data.Dialect();
  int passes = -1;
  for (int id = 1; id <= 300; ++id) {
    QSqlQuery q = data.Exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(QuoteIdent(QStringLiteral("AValue"), d),
                                     QuoteIdent(QStringLiteral("Saved%1").arg(id), d),
                                     QuoteIdent(QStringLiteral("Id"), d)));
    int n = 0;
    while (q.next()) {
      ++n;
      QCOMPARE(q.value(0).toDouble(), double(n));
    }
    if (passes < 0)
      passes = n;
    QCOMPARE(n, passes); // a pass is one transaction: in every table or in none
  }
  QVERIFY2(passes >= reported && passes <= reported + 1,
           qPrintable(QStringLiteral("%1 passes stored, %2 reported").arg(passes).arg(reported)));
  data.Close();
}

QTEST_GUILESS_MAIN(TestHistoryKill)
#include "tst_historykill.moc"
