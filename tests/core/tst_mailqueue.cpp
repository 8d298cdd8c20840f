// The e-mail queue's stand-in on a real data store, SQLite and PostgreSQL: the SentEmail row it
// queues, the count of unsent mails, and its failure report.
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "RunState.h"
#include "Schema.h"
#include "TestDb.h"

#include <QtTest>

using namespace tarvindo;

namespace {

// One queue with its own program folder, data store and run state. Members are destroyed in
// reverse order, so the queue goes before the context, data module and database it was built on;
// keep the declarations in this order.
struct TQueue {
  explicit TQueue(const QString &kind) : db(kind) {
    SetProgramDir(dir.path());
    dm.ConnectData.SetConnectionString(db.ConnectionString());
    dm.ConnectData.Open();
    // The channel is shared by all tests of the program; without this, Errors() would also return
    // failures of an earlier row.
    ErrorChannel().Clear();
    queue.SetCaption([] { return QStringLiteral("Állomás"); });
    queue.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 15, 42)); });
  }
  // Closes the connection while the test database and the temporary folder still exist, as the
  // members go only after this body.
  ~TQueue() {
    dm.ConnectData.Close();
    SetProgramDir(QString());
  }
  // Adds a row to EmailTimeT, the template MakeEmail works from: recipients, body and subject.
  void EmailRow(const QString &to, const QString &text, const QString &subject) {
    TDataSet &e = dm.DataSet(QStringLiteral("EmailTimeT"));
    if (!e.Active())
      e.Open();
    e.Append();
    // Numbering by row count gives unique IDs only as long as rows are added and never deleted.
    e.FieldByName("ID").SetAsInteger(e.RecordCount() + 1);
    e.FieldByName("ToAddr").SetAsString(to);
    e.FieldByName("Uzenet").SetAsString(text);
    e.FieldByName("Subject").SetAsString(subject);
    e.Post();
  }
  QStringList Errors() const {
    QStringList out;
    // The table keeps one row per text, so the size of the result counts different failures, not
    // reports.
    for (const TWErrorRow &r : ErrorChannel().WErrorT())
      out << r.ErrorStr;
    return out;
  }

  QTemporaryDir dir;
  test::TTestDb db;
  TDm dm;
  TDmData data{dm};
  TRunState run;
  TCoreContext context{run, ErrorChannel(), nullptr, &data};
  TMailQueueStandIn queue{context};
};

} // namespace

class TestMailQueue : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, after the last row of the last test.
  void cleanupTestCase() { test::TPgTestDatabase::Drop(); }
  void queuesTheRowAndCountsIt_data() { Backends(); }
  void queuesTheRowAndCountsIt();
  void missingQueueTableIsReported_data() { Backends(); }
  void missingQueueTableIsReported();

 private:
  void Backends() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
};

void TestMailQueue::queuesTheRowAndCountsIt() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TQueue q(kind);
  // Creates the table the queue writes to. The other test leaves this out on purpose to provoke
  // its errors.
  QVERIFY(SyncTableStructure(q.dm.Table(QStringLiteral("SentEmailT"))));
  q.EmailRow(QStringLiteral("a@example.org;b@example.org"), QStringLiteral("Napi jelentés"),
             QStringLiteral("Kazán"));
  q.queue.MakeEmail(QStringLiteral("A lemez megtelt."));
  q.queue.QueryUnsentMails();
  // Two addresses in one field still make one queued mail.
  QCOMPARE(q.run.UnSentMails, 1);
  QVERIFY2(q.Errors().isEmpty(), qPrintable(q.Errors().join('\n')));

  TDataSet &sent = q.dm.DataSet(QStringLiteral("SentEmailT"));
  sent.Open();
  QCOMPARE(sent.RecordCount(), 1);
  QCOMPARE(sent.FieldByName("ToAddr").AsString(), QStringLiteral("a@example.org;b@example.org"));
  // The text passed to MakeEmail follows the template's body on a new line.
  QCOMPARE(sent.FieldByName("Uzenet").AsString(), QStringLiteral("Napi jelentés\r\nA lemez megtelt."));
  // Template subject, caption and time are joined with spaces. The time stops at the minute, while
  // SendTime below keeps the 42 seconds.
  QCOMPARE(sent.FieldByName("Subject").AsString(), QStringLiteral("Kazán Állomás 2024.05.06 07:15"));
  QCOMPARE(sent.FieldByName("SendTime").AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 15, 42)));
  QVERIFY(!sent.FieldByName("Processed").AsBoolean());
  // A stored false is required, not just a field that reads as false.
  QVERIFY(!sent.FieldByName("Processed").IsNull());
  QVERIFY(sent.FieldByName("SentFiles").AsString().isEmpty());

  // The external sender marks it processed: nothing is left to send.
  sent.Edit();
  sent.FieldByName("Processed").SetAsBoolean(true);
  sent.Post();
  // The count in the run state is a snapshot and changes only when queried again, here from 1 to
  // 0.
  q.queue.QueryUnsentMails();
  QCOMPARE(q.run.UnSentMails, 0);
}

void TestMailQueue::missingQueueTableIsReported() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TQueue q(kind);
  q.EmailRow(QStringLiteral("a@example.org"), QStringLiteral("x"), QStringLiteral("y"));
  q.queue.MakeEmail(QString());
  // MakeEmail reports the failed post to the channel instead of throwing, so the test goes on to
  // the query.
  QCOMPARE(q.Errors().size(), 1);
  QVERIFY2(q.Errors().first().startsWith(QStringLiteral("Email készítés SentEmailT post hiba: ")),
           qPrintable(q.Errors().first()));
  q.queue.QueryUnsentMails();
  // The failed count query has a text of its own and therefore gets a second row.
  QCOMPARE(q.Errors().size(), 2);
  QVERIFY(q.Errors().last().startsWith(QStringLiteral("Error On SendMail Q.Open> ")));
}

QTEST_GUILESS_MAIN(TestMailQueue)
#include "tst_mailqueue.moc"
