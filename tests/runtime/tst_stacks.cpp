// Record stacks on a real data store, SQLite and PostgreSQL: the table a posted stack gets, one row
// per key value and hour, missing keys and values, the reports of a failing level, and a key that
// another station writes at the same time.
#include "DataStoreFixture.h"
#include "DmStacks.h"
#include "RecordStacks.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TStackFixture : TDataStoreFixture {
  explicit TStackFixture(const QString &kind) : TDataStoreFixture(kind) {
    OpenTable(dm.Table(QStringLiteral("StackT")));
    OpenTable(dm.Table(QStringLiteral("StackFieldsT")));
    AttachStackHandlers(dm);
    stacks.SetClock([this] { return now; });
  }
  // A stack posted through StackT, so its handler creates the table; its id.
  int NewStack(const QString &name) {
    TDataSet &t = dm.DataSet(QStringLiteral("StackT"));
    t.Append();
    t.FieldByName("StackName").SetAsString(name);
    t.Post();
    return t.FieldByName("ID").AsInteger();
  }
  // A level: the key variable and the value variables of ValueField0, 1, ...; 0 leaves one empty.
  void NewLevel(int stackId, int keyVar, const QList<int> &valueVars) {
    QStringList columns{QStringLiteral("StackID"), QStringLiteral("KeyField")};
    QVariantList values{stackId, keyVar};
    for (int i = 0; i < valueVars.size(); ++i) {
      columns << QStringLiteral("ValueField%1").arg(i);
      values << (valueVars[i] > 0 ? QVariant(valueVars[i]) : QVariant(QMetaType(QMetaType::Int)));
    }
    dm.Connection.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                           .arg(dm.Table(QStringLiteral("StackFieldsT")).TableName(),
                                columns.join(QStringLiteral(", ")),
                                QStringLiteral(", ?").repeated(values.size() - 1)),
                       values);
  }
  void At(const QString &time) {
    now = TDataStoreFixture::At(time);
    stacks.SaveStack();
  }
  QStringList StackRows(int stackId) {
    return Rows(QStringLiteral("stackt%1").arg(stackId),
                {QStringLiteral("keyvalue"), QStringLiteral("value0"), QStringLiteral("value1"),
                 QStringLiteral("value3")},
                QStringLiteral("idopont"), QStringLiteral("id"));
  }

  TRecordStacks stacks{context};
};

// Another station's pass on a connection of its own, in a thread of its own: it writes the key 17
// into 'table' and holds its transaction open until the connection of server process 'waiter'
// waits for a lock, or this station says it has done without waiting.
class TOtherStation : public QThread {
 public:
  TOtherStation(QString connectionString, QString table, int waiter)
      : connectionString(std::move(connectionString)), table(std::move(table)), waiter(waiter) {}
  QSemaphore inserted;
  QAtomicInt done;
  QString failure;

 protected:
  void run() override {
    try {
      TConnection c(QStringLiteral("Masik"));
      c.SetConnectionString(connectionString);
      c.Open();
      c.BeginTrans();
      c.Exec(QStringLiteral("INSERT INTO %1 (idopont, keyvalue) VALUES (?, 17)").arg(table),
             {StorageValue(TFieldType::DateTime, QDateTime::currentDateTime(), c.Dialect())});
      inserted.release();
      while (!done.loadAcquire()) {
        QSqlQuery q =
            c.Exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = ?"), {waiter});
        if (q.next() && q.value(0).toInt() > 0)
          break;
        msleep(10);
      }
      c.CommitTrans();
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
      inserted.release();
    }
  }

 private:
  QString connectionString;
  QString table;
  int waiter;
};

} // namespace

class TestStacks : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void oneRowPerKeyAndHour_data() { Backends(); }
  void oneRowPerKeyAndHour();
  void failingLevelsAreReported_data() { Backends(); }
  void failingLevelsAreReported();
  void keyWrittenByAnotherStation_data() { Backends(); }
  void keyWrittenByAnotherStation();
  void oldTableWithRepeatedKeys_data() { Backends(); }
  void oldTableWithRepeatedKeys();

 private:
  void Backends() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
};

// The key stays at 17 for three hours: one row; it changes to 18: a second row at the next hour.
// A level without a key value writes nothing; an empty value field writes NULL.
void TestStacks::oneRowPerKeyAndHour() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TStackFixture f(kind);
  TVar &key = f.AddVar(1, -1);
  f.AddVar(2, -1).Value = 2.5;
  f.AddVar(3, -1).Value = 30.0;
  f.AddVar(4, -1); // no value yet
  const int stack = f.NewStack(QStringLiteral("Sarzs"));
  f.NewLevel(stack, 1, {2, 3, 0, 0});
  const int empty = f.NewStack(QStringLiteral("Nincs kulcs"));
  f.NewLevel(empty, 4, {2});
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));

  key.Value = 17.0;
  for (const char *t : {"10:00:05", "10:30:00", "11:00:01", "12:00:01"})
    f.At(QStringLiteral("2024-05-06 ") + QLatin1String(t));
  key.Value = 18.0;
  f.At(QStringLiteral("2024-05-06 12:30:00"));
  QCOMPARE(f.StackRows(stack).size(), 1);
  f.At(QStringLiteral("2024-05-06 13:00:02"));
  QCOMPARE(f.StackRows(stack), (QStringList{QStringLiteral("2024-05-06 10:00:05.000 17 2.5 30 NULL"),
                                            QStringLiteral("2024-05-06 13:00:02.000 18 2.5 30 NULL")}));
  QVERIFY(f.StackRows(empty).isEmpty());
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));
}

// A key that is no number and a stack whose table is gone report their level; the other levels
// of the same hour are still written. Editing a stack reports the table that exists already.
void TestStacks::failingLevelsAreReported() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TStackFixture f(kind);
  f.AddVar(1, -1).Value = QStringLiteral("A-12");
  f.AddVar(2, -1).Value = 5.0;
  f.AddVar(3, -1).Value = QStringLiteral("szöveg");
  const int textKey = f.NewStack(QStringLiteral("Szöveg kulcs"));
  f.NewLevel(textKey, 1, {2});
  const int gone = f.NewStack(QStringLiteral("Törölt tábla"));
  f.NewLevel(gone, 2, {2});
  f.Data().Exec(QStringLiteral("DROP TABLE stackt%1").arg(gone));
  const int textValue = f.NewStack(QStringLiteral("Szöveg érték"));
  f.NewLevel(textValue, 2, {3});
  const int good = f.NewStack(QStringLiteral("Jó"));
  f.NewLevel(good, 2, {2});

  TDataSet &stackT = f.dm.DataSet(QStringLiteral("StackT"));
  QVERIFY(stackT.Locate(QStringLiteral("ID"), good));
  stackT.Edit();
  stackT.FieldByName("StackName").SetAsString(QStringLiteral("Jó verem"));
  stackT.Post();
  QCOMPARE(f.Errors(QStringLiteral("Hiba a verem táblázat létrehozásakor. ")).size(), 1);
  QVERIFY(f.Errors().first().contains(QLatin1String("CREATE TABLE")));

  f.At(QStringLiteral("2024-05-06 10:00:00"));
  QCOMPARE(f.Errors(QStringLiteral("Hiba a verem kulcs érték lekérdezésekor. ")).size(), 2);
  QCOMPARE(f.Errors(QStringLiteral("Hiba a verem érték mentésekor. ")).size(), 1);
  QVERIFY(f.StackRows(textKey).isEmpty());
  QVERIFY(f.StackRows(textValue).isEmpty());
  QCOMPARE(f.StackRows(good), QStringList{QStringLiteral("2024-05-06 10:00:00.000 5 5 NULL NULL")});
}

// Two stations save the same key in the same hour. The table takes a key once. Another station's
// row that is not committed yet when this one saves: on the server this station waits for it and
// keeps it; on SQLite its lock fails this pass quickly, reported once, and the next call of the
// hour finds the key written.
void TestStacks::keyWrittenByAnotherStation() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TStackFixture f(kind);
  f.AddVar(1, -1).Value = 17.0;
  f.AddVar(2, -1).Value = 2.5;
  const int stack = f.NewStack(QStringLiteral("Sarzs"));
  f.NewLevel(stack, 1, {2});
  const QString table = QStringLiteral("stackt%1").arg(stack);

  TConnection other(QStringLiteral("Masik"));
  other.SetConnectionString(f.db.ConnectionString());
  other.Open();
  const QString insert = QStringLiteral("INSERT INTO %1 (idopont, keyvalue) VALUES (?, ?)").arg(table);
  const QVariant stamp = StorageValue(TFieldType::DateTime, f.now, other.Dialect());
  other.Exec(insert, {stamp, 16.0});
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.Exec(insert, {stamp, 16.0}));

  if (f.IsPg()) {
    QSqlQuery pid = f.Data().Exec(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.next());
    TOtherStation station(f.db.ConnectionString(), table, pid.value(0).toInt());
    station.start();
    station.inserted.acquire();
    QVERIFY2(station.failure.isEmpty(), qPrintable(station.failure));
    f.At(QStringLiteral("2024-05-06 10:00:05"));
    station.done.storeRelease(1);
    QVERIFY(station.wait(30000));
    QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));
  } else {
    other.BeginTrans();
    other.Exec(insert, {stamp, 17.0});
    f.At(QStringLiteral("2024-05-06 10:00:05"));
    QCOMPARE(f.Errors().size(), 1);
    QVERIFY2(f.Errors().first().contains(QStringLiteral("zárolja")) &&
                 f.Errors().first().contains(QLatin1String("database is locked")),
             qPrintable(f.Errors().first()));
    QVERIFY(other.CommitTrans());
    f.At(QStringLiteral("2024-05-06 10:00:06"));
    QCOMPARE(f.Errors().size(), 1);
  }
  QCOMPARE(
      f.Rows(table, {QStringLiteral("keyvalue")}, QStringLiteral("idopont"), QStringLiteral("id")).size(), 2);
  QSqlQuery count = other.Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE keyvalue = 17").arg(table));
  QVERIFY(count.next());
  QCOMPARE(count.value(0).toInt(), 1);
}

// A table from before its key was unique that holds a key twice keeps its rows and stays without
// the index, said once when the stack is saved; the stack goes on working: a key it holds is not
// written again, a new one is.
void TestStacks::oldTableWithRepeatedKeys() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TStackFixture f(kind);
  TVar &key = f.AddVar(1, -1);
  f.AddVar(2, -1).Value = 2.5;
  const int stack = f.NewStack(QStringLiteral("Régi"));
  f.NewLevel(stack, 1, {2});
  const QString table = QStringLiteral("stackt%1").arg(stack);
  TConnection &c = f.Data();
  c.Exec(QStringLiteral("DROP INDEX ux_%1_keyvalue").arg(table));
  c.Exec(QStringLiteral("INSERT INTO %1 (keyvalue, value0) VALUES (17, 1), (17, 2)").arg(table));

  TDataSet &stackT = f.dm.DataSet(QStringLiteral("StackT"));
  stackT.Edit();
  stackT.FieldByName("StackName").SetAsString(QStringLiteral("Régi verem"));
  stackT.Post();
  const QStringList index = f.Errors(QStringLiteral("A verem tábla egyedi kulcs indexe nem hozható létre"));
  QCOMPARE(index.size(), 1);
  QVERIFY2(index.first().contains(table), qPrintable(index.first()));

  key.Value = 17.0;
  f.At(QStringLiteral("2024-05-06 10:00:00"));
  key.Value = 18.0;
  f.At(QStringLiteral("2024-05-06 11:00:00"));
  QCOMPARE(f.StackRows(stack).size(), 3);
  QCOMPARE(f.StackRows(stack).last(), QStringLiteral("2024-05-06 11:00:00.000 18 2.5 NULL NULL"));
  QCOMPARE(f.Errors().size(), 2); // the table that exists and its index
}

QTEST_GUILESS_MAIN(TestStacks)
#include "tst_stacks.moc"
