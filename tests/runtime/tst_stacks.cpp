// Record stacks on a real data store, SQLite and PostgreSQL: the table a posted stack gets, one row
// per key value and hour, missing keys and values, and the reports of a failing level.
#include "DataStoreFixture.h"
#include "DmStacks.h"
#include "RecordStacks.h"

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

} // namespace

class TestStacks : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void oneRowPerKeyAndHour_data() { Backends(); }
  void oneRowPerKeyAndHour();
  void failingLevelsAreReported_data() { Backends(); }
  void failingLevelsAreReported();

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

QTEST_GUILESS_MAIN(TestStacks)
#include "tst_stacks.moc"
