// The dataset layer and the schema machinery against real SQLite files and a real PostgreSQL
// server; dataset behaviour also on the memory back end.
#include <QtTest>

#include <functional>

#include "CaseFold.h"
#include "DataSetModel.h"
#include "DmVars.h"
#include "MemTable.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "SqliteReader.h"
#include "TableColumns.h"
#include "TestDb.h"

#include <random>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

TFieldDef F(const QString &name, TFieldType type, int size = 0, bool required = false) {
  return TFieldDef::Make(name, type, size, required);
}

TFieldDef Calc(const QString &name, TFieldType type) {
  TFieldDef f = F(name, type);
  f.kind = TFieldKind::Calculated;
  return f;
}

TTableDef AlarmsDef() {
  return {QStringLiteral("Alarms"),
          {F("ID", TFieldType::AutoInc), F("Idopont", TFieldType::DateTime), F("Message2", TFieldType::Memo),
           F("Alarm", TFieldType::Boolean), F("Acknowledge", TFieldType::Boolean),
           F("UserId", TFieldType::Integer), F("EventID", TFieldType::Integer)},
          {}};
}

// A user-like table: key, name, rights, a flag that may be empty, a time and a number.
TTableDef UsersDef() {
  return {QStringLiteral("Users"),
          {F("ID", TFieldType::AutoInc), F("UserNev", TFieldType::String, 30),
           F("Rights", TFieldType::Integer), F("AccessDenied", TFieldType::Boolean),
           F("Created", TFieldType::DateTime), F("Score", TFieldType::Float),
           F("GroupID", TFieldType::Integer)},
          {}};
}

QString ColumnType(TTestDb &db, const QString &table, const QString &column) {
  for (const TColumn &c : TableColumns(db.Conn(), table))
    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
      return c.type;
  return QString();
}

int Count(TTestDb &db, const QString &table) {
  QSqlQuery q = db.Conn().Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdent(table, db.Dialect()));
  return q.next() ? q.value(0).toInt() : -1;
}

bool TableExists(TTestDb &db, const QString &table) {
  QStringList names;
  GetDataTableNames(db.Conn(), names);
  for (const QString &n : names)
    if (n.compare(table, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Dataset under test on one back end: "mem", "sqlite" or "pg".
struct TBackend {
  explicit TBackend(const QString &kind) : kind(kind) {
    if (kind != QLatin1String("mem"))
      db = std::make_unique<TTestDb>(kind);
  }
  TDataSet *Make(const TTableDef &def) {
    std::unique_ptr<TDataSet> ds;
    if (!db) {
      ds = std::make_unique<TMemTable>(def);
    } else {
      auto t = std::make_unique<TSqlTable>(def, &db->Conn());
      if (!OpenTable(*t))
        return nullptr;
      t->Close();
      ds = std::move(t);
    }
    ds->SetName(def.name + QStringLiteral("T"));
    sets.push_back(std::move(ds));
    return sets.back().get();
  }
  QString kind;
  std::unique_ptr<TTestDb> db;
  std::vector<std::unique_ptr<TDataSet>> sets;
};

void AddUser(TDataSet &ds, const QString &name, int rights, const QVariant &denied = QVariant(),
             int group = 0) {
  ds.Append();
  ds.FieldByName("UserNev").SetAsString(name);
  ds.FieldByName("Rights").SetAsInteger(rights);
  ds.FieldByName("AccessDenied").SetValue(denied);
  ds.FieldByName("Created").SetAsDateTime(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(rights * 60));
  ds.FieldByName("Score").SetAsFloat(rights / 4.0);
  ds.FieldByName("GroupID").SetAsInteger(group);
  ds.Post();
}

QStringList Names(TDataSet &ds, const QString &field = QStringLiteral("UserNev")) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next())
    out.append(ds.FieldByName(field).AsString());
  return out;
}

QString LogText() {
  QString all;
  QDir dir(ProgramPath(QStringLiteral("LOG")));
  for (const QString &f : dir.entryList(QDir::Files)) {
    QFile file(dir.filePath(f));
    if (file.open(QIODevice::ReadOnly))
      all += QString::fromUtf8(file.readAll());
  }
  return all;
}

} // namespace

class TestData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  // schema machinery
  void createStatement_data();
  void createStatement();
  void keyFromLargest_data() { SqlBackends(); }
  void keyFromLargest();
  void syncEdgeCases_data();
  void syncEdgeCases();
  void sqliteRebuildKeepsIdsAndCounter();
  void failedKeyRebuildLeavesTableUntouched_data();
  void failedKeyRebuildLeavesTableUntouched();
  void storageForms_data();
  void storageForms();
  void reservedWordsAndExplicitIds_data();
  void reservedWordsAndExplicitIds();
  void unsafeTableNameRefused();

  // utilities
  void copyRecordFields();
  void sanitizeIdentifier_data();
  void sanitizeIdentifier();
  void setConnectionParam_data();
  void setConnectionParam();
  void sqlDateLiteral();
  void versionAndFileDate();

  // datasets on every back end
  void editPostCancel_data() { Backends(); }
  void editPostCancel();
  void errorsInHungarian_data() { Backends(); }
  void errorsInHungarian();
  void locate_data() { Backends(); }
  void locate();
  void rowAddedElsewhereIsLocated_data() { SqlBackends(); }
  void rowAddedElsewhereIsLocated();
  void filters_data() { Backends(); }
  void filters();
  void caseInsensitiveLookups_data();
  void caseInsensitiveLookups();
  void serverFoldsAsTheProgram_data();
  void serverFoldsAsTheProgram();
  void sortDescendingWalk_data() { Backends(); }
  void sortDescendingWalk();
  void masterDetail_data() { Backends(); }
  void masterDetail();
  void postErrorRetry_data() { Backends(); }
  void postErrorRetry();
  void eventsCalcAndLookup_data() { Backends(); }
  void eventsCalcAndLookup();
  void batchModeDefersNotifications_data() { Backends(); }
  void batchModeDefersNotifications();
  void modelShowsTheInsertedRow_data() { Backends(); }
  void modelShowsTheInsertedRow();
  void modelEditsGoThroughDataset_data() { Backends(); }
  void modelEditsGoThroughDataset();
  void handWrittenQuery_data() { SqlBackends(); }
  void handWrittenQuery();
  void walkAcrossWindowsWithEditAndReconnection_data() { SqlBackends(); }
  void walkAcrossWindowsWithEditAndReconnection();
  void sqliteRowsReadAsTheDriverReadsThem();
  void preparedStatementsKept_data() { SqlBackends(); }
  void preparedStatementsKept();
  void memTableIndexStaysExact();
  void fieldChangeHandlerOnADifferentValue();

 private:
  void Backends() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("mem") << QStringLiteral("mem");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
  void SqlBackends() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
  QTemporaryDir programDir_;
};

void TestData::initTestCase() {
  QVERIFY(programDir_.isValid());
  SetProgramDir(programDir_.path());
  QDir(programDir_.path()).mkpath(QStringLiteral("LOG"));
}

void TestData::cleanupTestCase() {
  TPgTestDatabase::Drop();
  SetProgramDir(QString());
}

// ---------------------------------------------------------------- schema

void TestData::createStatement_data() {
  SqlBackends();
}

void TestData::createStatement() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  const QString sql = CreateTableSql(AlarmsDef(), db.Dialect());
  if (!db.IsPg())
    QCOMPARE(sql,
             QStringLiteral("CREATE TABLE \"Alarms\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT , \"Idopont\" "
                            "DATETIME , \"Message2\" TEXT , \"Alarm\" BOOLEAN , \"Acknowledge\" BOOLEAN , "
                            "\"UserId\" INTEGER , \"EventID\" INTEGER )"));
  else
    QCOMPARE(sql,
             QStringLiteral("CREATE TABLE \"alarms\" (\"id\" integer GENERATED BY DEFAULT AS IDENTITY , "
                            "\"idopont\" timestamp , \"message2\" text , \"alarm\" boolean , \"acknowledge\" "
                            "boolean , \"userid\" integer , \"eventid\" integer , Primary key( \"id\") )"));
  TSqlTable t(AlarmsDef(), &db.Conn());
  QVERIFY(CreateTableFromFields(t));
  const QList<TColumn> expected{{"id", "key"},         {"idopont", "datetime"},    {"message2", "text"},
                                {"alarm", "boolean"},  {"acknowledge", "boolean"}, {"userid", "integer"},
                                {"eventid", "integer"}};
  QList<TColumn> got = TableColumns(db.Conn(), QStringLiteral("Alarms"));
  for (TColumn &c : got)
    c.name = c.name.toLower();
  QCOMPARE(got, expected);
  // A block-file style key: a plain integer the program sets itself.
  TTableDef block{
      QStringLiteral("BlockExpression"), {F("Id", TFieldType::Integer), F("Expr", TFieldType::Memo)}, {}};
  QVERIFY(CreateTableSql(block, db.Dialect())
              .endsWith(QStringLiteral("Primary key( ") + QuoteIdent(QStringLiteral("Id"), db.Dialect()) +
                        QStringLiteral(") )")));
  TSqlTable b(block, &db.Conn());
  QVERIFY(OpenTable(b));
  b.Append();
  b.FieldByName("Id").SetAsInteger(42);
  b.Post();
  QVERIFY(SyncTableStructure(b)); // nothing to change, nothing rebuilt
  b.Refresh();
  QCOMPARE(b.FieldByName("Id").AsInteger(), 42);
}

// A key that counts on from the largest: no counter of its own on SQLite, where the id of a
// deleted newest row comes back; the server's identity stays and never hands an id out twice.
void TestData::keyFromLargest() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TTableDef def = AlarmsDef();
  def.name = QStringLiteral("Counted");
  def.keyFromLargest = true;
  TTableDef counted = AlarmsDef();
  counted.name = def.name;
  const QString sql = CreateTableSql(def, db.Dialect());
  if (db.IsPg())
    QCOMPARE(sql, CreateTableSql(counted, db.Dialect()));
  else
    QVERIFY2(sql.startsWith(QStringLiteral("CREATE TABLE \"Counted\" (\"ID\" INTEGER PRIMARY KEY , ")),
             qPrintable(sql));
  TSqlTable t(def, &db.Conn());
  QVERIFY(OpenTable(t));
  auto append = [&t] {
    t.Append();
    t.FieldByName("UserId").SetAsInteger(7);
    t.Post();
    return t.FieldByName("ID").AsInteger();
  };
  QCOMPARE(append(), 1);
  QCOMPARE(append(), 2);
  QCOMPARE(append(), 3);
  QVERIFY(t.Locate(QStringLiteral("ID"), 2));
  t.Delete();
  QCOMPARE(append(), 4);
  t.Delete(); // the newest
  QCOMPARE(append(), db.IsPg() ? 5 : 4);
}

void TestData::syncEdgeCases_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("existing"); // CREATE statement of the old table, %1 = its quoted name, "" = none
  QTest::addColumn<QString>("column");   // column to check afterwards
  QTest::addColumn<QString>("type");     // its type afterwards
  for (const char *k : {"sqlite", "pg"}) {
    const QString kind = QLatin1String(k);
    const QString key = kind == QLatin1String("pg")
                            ? QStringLiteral("\"id\" integer GENERATED BY DEFAULT AS IDENTITY "
                                             "PRIMARY KEY")
                            : QStringLiteral("\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString vc = kind == QLatin1String("pg") ? QStringLiteral("varchar") : QStringLiteral("VARCHAR");
    QTest::newRow(qPrintable(kind + " missing table")) << kind << QString() << "Name"
                                                       << "varchar(30)";
    QTest::newRow(qPrintable(kind + " missing column"))
        << kind
        << QStringLiteral("CREATE TABLE %1 (") + key + QStringLiteral(", \"Name\" ") + vc +
               "(30), \"Level\" "
               "integer, \"Value\" float)"
        << "Note"
        << "text";
    QTest::newRow(qPrintable(kind + " string wider in database"))
        << kind
        << QStringLiteral("CREATE TABLE %1 (") + key + QStringLiteral(", \"Name\" ") + vc +
               "(80), \"Level\" integer, \"Value\" float, \"Note\" text)"
        << "Name"
        << "varchar(30)";
    QTest::newRow(qPrintable(kind + " string narrower in database"))
        << kind
        << QStringLiteral("CREATE TABLE %1 (") + key + QStringLiteral(", \"Name\" ") + vc +
               "(10), \"Level\" integer, \"Value\" float, \"Note\" text)"
        << "Name"
        << "varchar(30)";
    QTest::newRow(qPrintable(kind + " integer to float"))
        << kind
        << QStringLiteral("CREATE TABLE %1 (") + key + QStringLiteral(", \"Name\" ") + vc +
               "(30), \"Level\" integer, \"Value\" integer, \"Note\" text)"
        << "Value"
        << "float";
    QTest::newRow(qPrintable(kind + " rows but no ID"))
        << kind
        << QStringLiteral("CREATE TABLE %1 (\"Name\" ") + vc + "(30), \"Level\" integer, \"Value\" float)"
        << "ID"
        << "key";
  }
}

void TestData::syncEdgeCases() {
  QFETCH(QString, kind);
  QFETCH(QString, existing);
  QFETCH(QString, column);
  QFETCH(QString, type);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  const TTableDef def{QStringLiteral("Tanks"),
                      {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 30),
                       F("Level", TFieldType::Integer), F("Value", TFieldType::Float),
                       F("Note", TFieldType::Memo)},
                      {}};
  const bool hasKey = existing.contains(QLatin1String("PRIMARY KEY"));
  const QString tq = QuoteIdent(QStringLiteral("Tanks"), db.Dialect());
  if (!existing.isEmpty()) {
    QString create = existing.arg(tq);
    if (db.IsPg())
      create = create.toLower(); // PostgreSQL's names are lower case
    db.Conn().Exec(create);
    const QString name = QuoteIdent(QStringLiteral("Name"), db.Dialect());
    const QString level = QuoteIdent(QStringLiteral("Level"), db.Dialect());
    for (int i = 1; i <= 3; ++i)
      db.Conn().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(tq, name, level),
                     {QStringLiteral("tank%1").arg(i), i * 10});
    if (hasKey) // a gap: ids 1 and 3 stay
      db.Conn().Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 2")
                         .arg(tq, QuoteIdent(QStringLiteral("ID"), db.Dialect())));
  }
  TSqlTable t(def, &db.Conn());
  QVERIFY(SyncTableStructure(t));
  QCOMPARE(ColumnType(db, QStringLiteral("Tanks"), column), type);
  for (const TFieldDef &f : def.fields)
    QVERIFY2(!ColumnType(db, QStringLiteral("Tanks"), f.name).isEmpty(), qPrintable(f.name));
  t.Open();
  if (existing.isEmpty()) {
    QCOMPARE(t.RecordCount(), 0);
  } else if (hasKey) {
    QCOMPARE(Names(t, QStringLiteral("ID")), (QStringList{"1", "3"}));
    QCOMPARE(Names(t, QStringLiteral("Level")), (QStringList{"10", "30"}));
  } else {
    QCOMPARE(Names(t, QStringLiteral("ID")), (QStringList{"1", "2", "3"}));
    QCOMPARE(Names(t, QStringLiteral("Name")), (QStringList{"tank1", "tank2", "tank3"}));
    QVERIFY(TableExists(db, QStringLiteral("tmp_table")));
    QCOMPARE(Count(db, QStringLiteral("tmp_table")), 3);
  }
  // A second check finds nothing to do, and new rows still get new ids.
  t.Close();
  QVERIFY(SyncTableStructure(t));
  t.Open();
  t.Append();
  t.FieldByName("Name").SetAsString("new");
  t.FieldByName("Value").SetAsFloat(1.5);
  t.Post();
  QVERIFY(t.FieldByName("ID").AsInteger() >= 4 || existing.isEmpty());
  QCOMPARE(t.FieldByName("Value").AsFloat(), 1.5);
}

void TestData::sqliteRebuildKeepsIdsAndCounter() {
  TTestDb db(QStringLiteral("sqlite"));
  db.Conn().Exec(QStringLiteral("CREATE TABLE \"Tanks\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" "
                                "VARCHAR(10), \"Value\" INTEGER, \"Extra\" TEXT)"));
  db.Conn().Exec(QStringLiteral("CREATE INDEX \"old_ix\" ON \"Tanks\" (\"Name\")"));
  for (int i = 1; i <= 7; ++i)
    db.Conn().Exec(QStringLiteral("INSERT INTO \"Tanks\" (\"Name\", \"Value\", \"Extra\") VALUES (?, ?, ?)"),
                   {QStringLiteral("t%1").arg(i), i, QStringLiteral("x%1").arg(i)});
  db.Conn().Exec(QStringLiteral("DELETE FROM \"Tanks\" WHERE \"ID\" IN (2, 7)")); // counter stays at 7
  TTableDef def{
      QStringLiteral("Tanks"),
      {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 40), F("Value", TFieldType::Float)},
      {{QStringLiteral("Name")}}};
  TSqlTable t(def, &db.Conn());
  QVERIFY(OpenTable(t));
  QCOMPARE(ColumnType(db, QStringLiteral("Tanks"), QStringLiteral("Name")), QStringLiteral("varchar(40)"));
  QCOMPARE(ColumnType(db, QStringLiteral("Tanks"), QStringLiteral("Value")), QStringLiteral("float"));
  QCOMPARE(Names(t, QStringLiteral("ID")), (QStringList{"1", "3", "4", "5", "6"}));
  // A column the definition does not know is carried over with its values.
  QSqlQuery q = db.Conn().Exec(QStringLiteral("SELECT \"Extra\" FROM \"Tanks\" WHERE \"ID\" = 6"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("x6"));
  t.Append();
  t.FieldByName("Name").SetAsString("after");
  t.Post();
  QCOMPARE(t.FieldByName("ID").AsInteger(), 8); // 7 was handed out before: never again
  QVERIFY(!TableExists(db, QStringLiteral("Tanks__rebuild")));
}

void TestData::failedKeyRebuildLeavesTableUntouched_data() {
  SqlBackends();
}

void TestData::failedKeyRebuildLeavesTableUntouched() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  const QString tq = QuoteIdent(QStringLiteral("Notes"), db.Dialect());
  const QString nq = QuoteIdent(QStringLiteral("Name"), db.Dialect());
  db.Conn().Exec(QStringLiteral("CREATE TABLE %1 (%2 varchar(30))").arg(tq, nq));
  db.Conn().Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('a'), ('b')").arg(tq, nq));
  // The new table demands a value the old rows do not have: the copy back fails.
  TTableDef def{QStringLiteral("Notes"),
                {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 30),
                 F("Owner", TFieldType::Integer, 0, true)},
                {}};
  TSqlTable t(def, &db.Conn());
  QVERIFY(!SyncTableStructure(t));
  QVERIFY(LogText().contains(QStringLiteral("Hiba tábla struktúra ellenőrzés közben. Tábla: Notes")));
  QCOMPARE(Count(db, QStringLiteral("Notes")), 2);
  QVERIFY(ColumnType(db, QStringLiteral("Notes"), QStringLiteral("ID")).isEmpty());
  QVERIFY(!TableExists(db, QStringLiteral("tmp_table")));
}

void TestData::storageForms_data() {
  SqlBackends();
}

void TestData::storageForms() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TSqlTable t(UsersDef(), &db.Conn());
  QVERIFY(OpenTable(t));
  const QDateTime when(QDate(2026, 3, 29), QTime(2, 30, 15, 250));
  t.Append();
  t.FieldByName("UserNev").SetAsString(QStringLiteral("Árvíztűrő"));
  t.FieldByName("AccessDenied").SetAsBoolean(true);
  t.FieldByName("Created").SetAsDateTime(when);
  t.Post();
  const QString created = QuoteIdent(QStringLiteral("Created"), db.Dialect());
  const QString denied = QuoteIdent(QStringLiteral("AccessDenied"), db.Dialect());
  const QString users = QuoteIdent(QStringLiteral("Users"), db.Dialect());
  if (!db.IsPg()) {
    QSqlQuery q = db.Conn().Exec(
        QStringLiteral("SELECT typeof(%1), %1, typeof(%2), %2 FROM %3").arg(created, denied, users));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("text"));
    QCOMPARE(q.value(1).toString(), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    QCOMPARE(q.value(2).toString(), QStringLiteral("integer"));
    QCOMPARE(q.value(3).toInt(), 1);
    QSqlQuery j = db.Conn().Exec(QStringLiteral("PRAGMA journal_mode"));
    QVERIFY(j.next());
    QCOMPARE(j.value(0).toString().toLower(), QStringLiteral("delete"));
    QSqlQuery s = db.Conn().Exec(QStringLiteral("PRAGMA synchronous"));
    QVERIFY(s.next());
    QCOMPARE(s.value(0).toInt(), 1); // NORMAL
  } else {
    QSqlQuery q =
        db.Conn().Exec(QStringLiteral("SELECT to_char(%1, 'YYYY-MM-DD HH24:MI:SS.MS'), %2 = TRUE FROM %3")
                           .arg(created, denied, users));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    QVERIFY(q.value(1).toBool());
  }
  TSqlTable again(UsersDef(), &db.Conn());
  again.Open();
  QCOMPARE(again.FieldByName("Created").AsDateTime(), when);
  QCOMPARE(again.FieldByName("AccessDenied").AsBoolean(), true);
  QCOMPARE(again.FieldByName("UserNev").AsString(), QStringLiteral("Árvíztűrő"));
  // A date literal of the store compares with the stored form.
  DmVars().SqlServerMode = db.IsPg();
  QSqlQuery c = db.Conn().Exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= %3")
                                   .arg(users, created, SqlDateLiteral(when.addMSecs(-250))));
  DmVars().SqlServerMode = false;
  QVERIFY(c.next());
  QCOMPARE(c.value(0).toInt(), 1);
}

void TestData::reservedWordsAndExplicitIds_data() {
  SqlBackends();
}

void TestData::reservedWordsAndExplicitIds() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TTableDef def{QStringLiteral("Regs"),
                {F("ID", TFieldType::AutoInc), F("Offset", TFieldType::Integer),
                 F("Order", TFieldType::String, 10), F("User", TFieldType::String, 10)},
                {}};
  TSqlTable t(def, &db.Conn());
  QVERIFY(OpenTable(t));
  t.Append();
  t.FieldByName("ID").SetAsInteger(100);
  t.FieldByName("Offset").SetAsInteger(7);
  t.FieldByName("Order").SetAsString("first");
  t.Post();
  t.Append();
  t.FieldByName("Offset").SetAsInteger(8);
  t.Post();
  QCOMPARE(t.FieldByName("ID").AsInteger(), 101); // the identity moved past the explicit id
  QVERIFY(t.Locate("Offset", 7));
  QCOMPARE(t.FieldByName("Order").AsString(), QStringLiteral("first"));
  // Hand-written SQL: a reserved word quoted (lower case works in both).
  TSqlQuery q(&db.Conn());
  q.SetSql(QStringLiteral("select \"offset\", \"order\" from Regs where \"offset\" = :o"));
  q.SetParam(QStringLiteral("o"), 8);
  q.Open();
  QCOMPARE(q.RecordCount(), 1);
  QCOMPARE(q.FieldByName("Offset").AsInteger(), 8);
  QVERIFY(q.FieldByName("Order").IsNull());
}

void TestData::unsafeTableNameRefused() {
  TTestDb db(QStringLiteral("sqlite"));
  TSqlTable t(UsersDef(), &db.Conn());
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.SetTableName(QStringLiteral("Saved1; DROP TABLE Users")));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.SetTableName(QStringLiteral("Saved\"1")));
  t.SetTableName(QStringLiteral("Saved17"));
  QVERIFY(OpenTable(t));
  QVERIFY(TableExists(db, QStringLiteral("Saved17")));
}

// ---------------------------------------------------------------- utilities

void TestData::copyRecordFields() {
  TTableDef srcDef{QStringLiteral("A"),
                   {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 10),
                    F("Only", TFieldType::Integer), F("Value", TFieldType::Float),
                    Calc("Twice", TFieldType::Float)},
                   {}};
  TTableDef dstDef{QStringLiteral("B"),
                   {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 4),
                    F("Value", TFieldType::Integer), Calc("Twice", TFieldType::Float),
                    F("Stamp", TFieldType::DateTime)},
                   {}};
  TMemTable src(srcDef), dst(dstDef);
  src.Open();
  dst.Open();
  src.Append();
  src.FieldByName("ID").SetAsInteger(50);
  src.FieldByName("Name").SetAsString("longname");
  src.FieldByName("Only").SetAsInteger(3);
  src.FieldByName("Value").SetAsFloat(2.6);
  src.Post();
  // A value the destination cannot take does not stop the copy.
  TTableDef badDef = dstDef;
  badDef.fields[4].name = QStringLiteral("Name2");
  badDef.fields.append(F("Only", TFieldType::DateTime));
  TMemTable bad(badDef);
  bad.Open();
  bad.Append();
  CopyRecordFields(bad, src);
  QVERIFY(bad.FieldByName("Only").IsNull());
  QCOMPARE(bad.FieldByName("Name").AsString(), QStringLiteral("long"));
  bad.Cancel();

  dst.Append();
  CopyRecordFields(dst, src);
  QVERIFY(dst.FieldByName("ID").IsNull()); // the key is the destination's own
  QCOMPARE(dst.FieldByName("Value").AsInteger(), 3);
  dst.Post();
  QCOMPARE(dst.FieldByName("ID").AsInteger(), 1);
  QCOMPARE(dst.State(), TDataSetState::Browse);
}

void TestData::sanitizeIdentifier_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("accent and blank") << QStringLiteral("Kazán 2") << QStringLiteral("KAZ_N_2");
  QTest::newRow("plain") << QStringLiteral("Gyar") << QStringLiteral("GYAR");
  QTest::newRow("hyphen, dot, quote") << QStringLiteral("a-b.c'd") << QStringLiteral("A_B_C_D");
  QTest::newRow("digits kept") << QStringLiteral("x09") << QStringLiteral("X09");
  QTest::newRow("empty") << QString() << QString();
}

void TestData::sanitizeIdentifier() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(SanitizeIdentifier(in), out);
}

void TestData::setConnectionParam_data() {
  QTest::addColumn<QString>("cs");
  QTest::addColumn<QString>("param");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("expected");
  QTest::newRow("at the end") << "Driver=QSQLITE;Data Source=/a/x.db"
                              << "Data Source"
                              << "/b/y.db"
                              << "Driver=QSQLITE;Data Source=/b/y.db";
  QTest::newRow("in the middle") << "Driver=QSQLITE;Data Source=/a/x.db;Mode=1"
                                 << "Data Source"
                                 << "/c.db"
                                 << "Driver=QSQLITE;Data Source=/c.db;Mode=1";
  QTest::newRow("absent") << "Driver=QSQLITE"
                          << "Data Source"
                          << "/c.db"
                          << "Driver=QSQLITE";
  QTest::newRow("case matters") << "Driver=QSQLITE;data source=/a.db"
                                << "Data Source"
                                << "/c.db"
                                << "Driver=QSQLITE;data source=/a.db";
  QTest::newRow("first occurrence") << "Data Source=1;Data Source=2"
                                    << "Data Source"
                                    << "3"
                                    << "Data Source=3;Data Source=2";
  QTest::newRow("name at the very end") << "Driver=QSQLITE;Data Source"
                                        << "Data Source"
                                        << "x"
                                        << "Driver=QSQLITE;Data Sourcex";
}

void TestData::setConnectionParam() {
  QFETCH(QString, cs);
  QFETCH(QString, param);
  QFETCH(QString, value);
  QFETCH(QString, expected);
  QCOMPARE(ReplaceConnectionParam(cs, param, value), expected);
  // On a connection: closed afterwards.
  QTemporaryDir dir;
  TConnection c(QStringLiteral("C"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir.filePath(QStringLiteral("a.db")));
  c.Open();
  SetConnectionParam(QStringLiteral("Data Source"), c, dir.filePath(QStringLiteral("b.db")));
  QVERIFY(!c.Connected());
  QVERIFY(c.ConnectionString().endsWith(QStringLiteral("b.db")));
  c.Open();
  QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b.db"))));
}

void TestData::sqlDateLiteral() {
  const QDateTime dt(QDate(2026, 2, 3), QTime(4, 5, 6, 7));
  DmVars().SqlServerMode = true;
  QCOMPARE(SqlDateLiteral(dt), QStringLiteral("'2026-02-03 04:05:06'"));
  DmVars().SqlServerMode = false;
  QCOMPARE(SqlDateLiteral(dt), QStringLiteral("'2026-02-03 04:05:06.007'"));
}

void TestData::versionAndFileDate() {
  QVERIFY(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+\\.\\d+ build \\d+$"))
              .match(GetVersionText())
              .hasMatch());
  QTemporaryDir dir;
  const QString f = dir.filePath(QStringLiteral("x"));
  QFile file(f);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const QDateTime when(QDate(2025, 7, 1), QTime(12, 0), Qt::UTC);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
  file.close();
  QCOMPARE(GetFileDate(f), when);
  QCOMPARE(GetFileDate(f).timeSpec(), Qt::UTC);
  QVERIFY(!GetFileDate(dir.filePath(QStringLiteral("missing"))).isValid());
  QVERIFY(!GetPcName().isEmpty());
  QCOMPARE(PcName(), GetPcName());
}

// ---------------------------------------------------------------- datasets

void TestData::errorsInHungarian() {
  // The dataset's own errors reach message boxes: Hungarian, naming the field as its grid header
  // does (its label), or by its name where it has none.
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef def = UsersDef();
  def.fields[1].label = QStringLiteral("Felhasználó");
  def.fields[1].required = true;
  TDataSet *ds = be.Make(def);
  ds->Open();
  ds->Append();
  const auto messageOf = [](const std::function<void()> &step) {
    try {
      step();
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
    return QStringLiteral("(no error)");
  };
  QCOMPARE(messageOf([&] { ds->FieldByName("Rights").SetAsString(QStringLiteral("sok")); }),
           QStringLiteral("'sok' nem érvényes érték a(z) 'Rights' mezőben"));
  QCOMPARE(messageOf([&] { ds->Post(); }), QStringLiteral("A(z) 'Felhasználó' mezőt ki kell tölteni"));
  ds->Cancel();
  QCOMPARE(messageOf([&] { ds->FieldByName("Rights").SetAsInteger(1); }),
           ds->Name() + QStringLiteral(": az adathalmaz nincs szerkesztés vagy beszúrás alatt"));
}

void TestData::editPostCancel() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  QVERIFY(ds);
  ds->Open();
  QVERIFY(ds->IsEmpty());
  QVERIFY(ds->Eof());
  AddUser(*ds, "anna", 10);
  AddUser(*ds, "bela", 20);
  QCOMPARE(ds->RecordCount(), 2);
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("bela"));
  QCOMPARE(ds->FieldByName("ID").AsInteger(), 2);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->FieldByName("Rights").SetAsInteger(1)); // not editing
  ds->Edit();
  QCOMPARE(ds->State(), TDataSetState::Edit);
  ds->FieldByName("Rights").SetAsInteger(99);
  ds->Cancel();
  QCOMPARE(ds->FieldByName("Rights").AsInteger(), 20);
  // Typed values (converted once per record) follow every change of the record.
  const QDateTime belaCreated(QDate(2026, 1, 1), QTime(8, 20));
  const QDateTime changed(QDate(2030, 5, 6), QTime(7, 8));
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), belaCreated);
  QVERIFY(!ds->FieldByName("AccessDenied").AsBoolean());
  ds->Edit();
  ds->FieldByName("Created").SetAsDateTime(changed);
  ds->FieldByName("AccessDenied").SetAsBoolean(true);
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), changed);
  QCOMPARE(ds->FieldByName("Created").AsString(), QStringLiteral("2030-05-06 07:08:00"));
  QVERIFY(ds->FieldByName("AccessDenied").AsBoolean());
  ds->Cancel();
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), belaCreated);
  QVERIFY(!ds->FieldByName("AccessDenied").AsBoolean());
  ds->Prior();
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), belaCreated.addSecs(-600));
  ds->Next();
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), belaCreated);
  ds->Append();
  QVERIFY(ds->FieldByName("Created").IsNull());
  ds->Cancel();
  QCOMPARE(ds->FieldByName("Created").AsDateTime(), belaCreated);
  ds->Edit();
  ds->FieldByName("Rights").SetAsInteger(30);
  ds->FieldByName("UserNev").SetAsString(QStringLiteral("béla-hosszú-név-ami-túl-hosszú-a-mezőhöz"));
  ds->Post();
  ds->Append();
  ds->FieldByName("UserNev").SetAsString("dropped");
  ds->Cancel();
  QCOMPARE(ds->RecordCount(), 2);
  ds->Close();
  ds->Open();
  QCOMPARE(Names(*ds, QStringLiteral("Rights")), (QStringList{"10", "30"}));
  QCOMPARE(ds->FieldByName("UserNev").AsString().size(), 30); // cut to the field's size
  ds->First();
  ds->Delete();
  QCOMPARE(ds->RecordCount(), 1);
  QCOMPARE(ds->FieldByName("Rights").AsInteger(), 30);
  ds->Delete();
  QVERIFY(ds->IsEmpty());
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Delete());
  AddUser(*ds, "cecil", 5);
  QCOMPARE(ds->FieldByName("ID").AsInteger(), 3); // ids are not reused
}

void TestData::locate() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  ds->Open();
  ds->DisableControls();
  for (int i = 0; i < 300; ++i)
    AddUser(*ds, QStringLiteral("User%1").arg(i, 3, 10, QLatin1Char('0')), i % 7, QVariant(), i % 3);
  ds->EnableControls();
  ds->SetIndexFieldNames(QStringLiteral("Rights DESC;UserNev"));
  QVERIFY(ds->Locate("ID", 150));
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("User149"));
  // Walking on from a located row follows the sort order.
  const QString here = ds->FieldByName("UserNev").AsString();
  ds->Next();
  QVERIFY(ds->FieldByName("Rights").AsInteger() < 149 % 7 ||
          (ds->FieldByName("Rights").AsInteger() == 149 % 7 && ds->FieldByName("UserNev").AsString() > here));
  ds->Prior();
  QCOMPARE(ds->FieldByName("UserNev").AsString(), here);
  QVERIFY(ds->Locate("Rights;GroupID", QVariantList{3, 2}));
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("User017")); // first in the order
  QVERIFY(ds->Locate("UserNev", QStringLiteral("user200"), loCaseInsensitive));
  QCOMPARE(ds->FieldByName("ID").AsInteger(), 201);
  QVERIFY(ds->Locate("UserNev", QStringLiteral("User29"), loPartialKey));
  QVERIFY(ds->FieldByName("UserNev").AsString().startsWith(QStringLiteral("User29")));
  const int before = ds->FieldByName("ID").AsInteger();
  QVERIFY(!ds->Locate("UserNev", QStringLiteral("nobody")));
  QCOMPARE(ds->FieldByName("ID").AsInteger(), before); // a miss does not move
  QCOMPARE(ds->Lookup("ID", {7}, "UserNev").toString(), QStringLiteral("User006"));
  QCOMPARE(ds->FieldByName("ID").AsInteger(), before);
  QVERIFY(ds->Lookup("ID", {1000}, "UserNev").isNull());
}

// A second open dataset of the table finds a row another one added after it was opened, with
// the row's values current, and can edit it.
void TestData::rowAddedElsewhereIsLocated() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *writer = be.Make(UsersDef());
  TDataSet *reader = be.Make(UsersDef());
  writer->Open();
  AddUser(*writer, "anna", 10);
  reader->Open();
  QCOMPARE(reader->RecordCount(), 1);
  AddUser(*writer, "bela", 20);
  const int id = writer->FieldByName("ID").AsInteger();
  QCOMPARE(reader->Lookup("ID", {id}, "UserNev").toString(), QStringLiteral("bela"));
  QVERIFY(reader->Locate("ID", id));
  QCOMPARE(reader->FieldByName("UserNev").AsString(), QStringLiteral("bela"));
  QCOMPARE(reader->FieldByName("Rights").AsInteger(), 20);
  reader->Edit();
  reader->FieldByName("Rights").SetAsInteger(21);
  reader->Post();
  QCOMPARE(reader->RecordCount(), 2);
  QCOMPARE(Names(*reader), (QStringList{"anna", "bela"}));
  writer->Refresh();
  QVERIFY(writer->Locate("ID", id));
  QCOMPARE(writer->FieldByName("Rights").AsInteger(), 21);
}

void TestData::filters() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  ds->Open();
  AddUser(*ds, "a", 100, false);
  AddUser(*ds, "b", 50, true);
  AddUser(*ds, "c", 10); // AccessDenied empty
  AddUser(*ds, "d", 1, false);
  ds->SetFilter(QStringLiteral("AccessDenied<>True"));
  QCOMPARE(Names(*ds), (QStringList{"a", "b", "c", "d"})); // not on until Filtered
  ds->SetFiltered(true);
  QCOMPARE(Names(*ds), (QStringList{"a", "c", "d"}));
  QCOMPARE(ds->RecordCount(), 3);
  ds->SetFilter(QStringLiteral("Rights<50"));
  QCOMPARE(Names(*ds), (QStringList{"c", "d"}));
  ds->SetFilter(QStringLiteral("(Rights >= 50 or UserNev = 'd') and AccessDenied = false"));
  QCOMPARE(Names(*ds), (QStringList{"a", "d"}));
  ds->SetFilter(QStringLiteral("UserNev LIKE 'C%'"));
  QCOMPARE(Names(*ds), (QStringList{"c"}));
  ds->SetFilter(QStringLiteral("Created > '2026-01-01 08:30:00'"));
  QCOMPARE(Names(*ds), (QStringList{"a", "b"}));
  // A row that stops passing stays current until one moves.
  ds->First();
  ds->Edit();
  ds->FieldByName("Created").SetAsDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  ds->Post();
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("a"));
  QCOMPARE(Names(*ds), (QStringList{"b"}));
  // A predicate on top of the text.
  ds->SetFilter(QString());
  ds->SetFilterPredicate([](TDataSet &d) { return d.FieldByName("Score").AsFloat() > 2; });
  QCOMPARE(Names(*ds), (QStringList{"a", "b", "c"}));
  QCOMPARE(ds->RecordCount(), 3);
  ds->Last();
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("c"));
  QVERIFY(!ds->Locate("UserNev", QStringLiteral("d")));
  ds->SetFiltered(false);
  QCOMPARE(ds->RecordCount(), 4);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->SetFilter(QStringLiteral("Nope = 1")));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->SetFilter(QStringLiteral("Rights = 'x")));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->SetFilter(QStringLiteral("Rights = 1; DROP TABLE Users")));
  try {
    ds->SetFilter(QStringLiteral("[N%1] = 1"));
    QFAIL("an unknown field was accepted");
  } catch (const EDatabaseError &e) {
    QCOMPARE(e.Message(), QStringLiteral("Hibás szűrő (ismeretlen mező: N%1, 6. karakter): [N%1] = 1"));
  }
}

void TestData::caseInsensitiveLookups_data() {
  Backends();
  // A server whose locale is "C", where lower() folds ASCII letters only.
  QTest::newRow("pg-c") << QStringLiteral("pg-c");
}

// Locate with loCaseInsensitive (whole and partial) and text filters (=, <>, LIKE) find the
// same names on every back end, whatever the server's locale.
void TestData::caseInsensitiveLookups() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  struct TCase {
    const char *stored, *sought;
    bool same;
  };
  // clang-format off
  const TCase cases[] = {
      {"Árvíztűrő", "árvíztűrő", true},
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árvíztűrő tükörfúrógép", true},
      {"Őz Ügyes", "őZ üGYES", true},
      {"a", "á", false},
      {"Öt", "őt", false},
      {"Üveg", "űveg", false},
      {"KAZÁN", "kazan", false},
      {"Straße", "STRASSE", false},         // nothing expands
      {"ΟΔΟΣ", "οδος", true},               // the final sigma is a sigma
      {"İzmir", "i\u0307zmir", true},      // capital I with dot: "i" and a dot above, as lower case has it
      {"İzmir", "izmir", false},
      {"C:\\Mérés", "c:\\mérés", true}, // a backslash is no escape of LIKE
  };
  // clang-format on
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  QVERIFY(ds);
  ds->Open();
  for (int i = 0; i < int(std::size(cases)); ++i)
    AddUser(*ds, QString::fromUtf8(cases[i].stored), 1, QVariant(), i);
  AddUser(*ds, QStringLiteral("árvíztűrő tükörfúrógép"), 2, QVariant(), 100); // rows of other groups stay out
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const TCase &c = cases[i];
    const QString sought = QString::fromUtf8(c.sought);
    const QString what = QStringLiteral("%1 ~ %2: ").arg(QString::fromUtf8(c.stored), sought);
    const QString quoted = QString(sought).replace(QLatin1Char('\''), QStringLiteral("''"));
    ds->SetFiltered(false);
    QVERIFY2(ds->Locate("GroupID;UserNev", {i, sought}, loCaseInsensitive) == c.same,
             qPrintable(what + QStringLiteral("Locate")));
    QVERIFY2(ds->Locate("GroupID;UserNev", {i, sought}, loCaseInsensitive | loPartialKey) == c.same,
             qPrintable(what + QStringLiteral("Locate partial")));
    if (c.same)
      QCOMPARE(ds->FieldByName("UserNev").AsString(), QString::fromUtf8(c.stored));
    const QString group = QStringLiteral("GroupID = %1 and ").arg(i);
    ds->SetFilter(group + QStringLiteral("UserNev = '%1'").arg(quoted));
    ds->SetFiltered(true);
    QVERIFY2((ds->RecordCount() == 1) == c.same, qPrintable(what + QStringLiteral("filter =")));
    ds->SetFilter(group + QStringLiteral("UserNev <> '%1'").arg(quoted));
    QVERIFY2((ds->RecordCount() == 1) != c.same, qPrintable(what + QStringLiteral("filter <>")));
    ds->SetFilter(group + QStringLiteral("UserNev LIKE '%1%'").arg(quoted));
    QVERIFY2((ds->RecordCount() == 1) == c.same, qPrintable(what + QStringLiteral("filter LIKE")));
  }
}

void TestData::serverFoldsAsTheProgram_data() {
  SqlBackends();
  QTest::newRow("pg-c") << QStringLiteral("pg-c");
}

// The fold computed in the query is the program's own, letter for letter, over the letters of
// the basic plane and a cased script beyond it.
void TestData::serverFoldsAsTheProgram() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  QStringList letters;
  for (char32_t c = 0x21; c < 0x10480; ++c) {
    if ((c >= 0xD800 && c < 0xE000) || (c > 0xFFFF && c < 0x10400) || !QChar::isPrint(c))
      continue;
    letters.append(QString::fromUcs4(&c, 1));
  }
  const QString text = letters.join(QLatin1Char(' '));
  QSqlQuery q =
      db.Conn().Exec(QStringLiteral("SELECT ") + FoldedSql(QStringLiteral("?"), db.Dialect()), {text});
  QVERIFY(q.next());
  const QStringList folded = q.value(0).toString().split(QLatin1Char(' '));
  QCOMPARE(folded.size(), letters.size());
  QStringList differ;
  for (int i = 0; i < letters.size(); ++i)
    if (folded[i] != FoldCase(letters[i]))
      differ.append(QStringLiteral("U+%1").arg(letters[i].toUcs4().value(0), 4, 16, QLatin1Char('0')));
  QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char(' '))));
}

void TestData::sortDescendingWalk() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef def = AlarmsDef();
  def.indexes.append({QStringLiteral("Idopont"), QStringLiteral("ID")});
  TDataSet *ds = be.Make(def);
  ds->Open();
  const QDateTime t0(QDate(2026, 5, 1), QTime(0, 0));
  if (be.db) {
    // Bulk rows straight into the table; times repeat so the key breaks ties.
    be.db->Conn().BeginTrans();
    for (int i = 0; i < 700; ++i)
      be.db->Conn().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                             .arg(QuoteIdent("Alarms", be.db->Dialect()),
                                  QuoteIdent("Idopont", be.db->Dialect()),
                                  QuoteIdent("UserId", be.db->Dialect())),
                         {i % 10 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(DateTimeStorageText(t0.addSecs((i * 37) % 200))),
                          i});
    be.db->Conn().CommitTrans();
    ds->Refresh();
  } else {
    ds->DisableControls();
    for (int i = 0; i < 700; ++i) {
      ds->Append();
      if (i % 10)
        ds->FieldByName("Idopont").SetAsDateTime(t0.addSecs((i * 37) % 200));
      ds->FieldByName("UserId").SetAsInteger(i);
      ds->Post();
    }
    ds->EnableControls();
  }
  ds->SetIndexFieldNames(QStringLiteral("Idopont DESC"));
  QList<QPair<QDateTime, int>> rows;
  for (ds->First(); !ds->Eof(); ds->Next())
    rows.append({ds->FieldByName("Idopont").AsDateTime(), ds->FieldByName("ID").AsInteger()});
  QCOMPARE(rows.size(), 700);
  for (int i = 1; i < rows.size(); ++i) {
    const auto &a = rows[i - 1], &b = rows[i];
    // descending time, nulls last; equal times in descending id
    const bool ok = (a.first.isValid() && !b.first.isValid()) || a.first > b.first ||
                    (a.first == b.first && a.second > b.second);
    QVERIFY2(ok, qPrintable(QStringLiteral("row %1").arg(i)));
  }
  QList<QPair<QDateTime, int>> back;
  for (ds->Last(); !ds->Bof(); ds->Prior())
    back.prepend({ds->FieldByName("Idopont").AsDateTime(), ds->FieldByName("ID").AsInteger()});
  QCOMPARE(back, rows);
  QCOMPARE(ds->RecordCount(), 700);
}

void TestData::masterDetail() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef groupDef{
      QStringLiteral("Groups"), {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 20)}, {}};
  TDataSet *groups = be.Make(groupDef);
  TDataSet *users = be.Make(UsersDef());
  groups->Open();
  users->Open();
  for (const char *g : {"one", "two", "empty"}) {
    groups->Append();
    groups->FieldByName("Name").SetAsString(g);
    groups->Post();
  }
  AddUser(*users, "u1", 1, QVariant(), 1);
  AddUser(*users, "u2", 2, QVariant(), 2);
  AddUser(*users, "u3", 3, QVariant(), 1);
  users->SetMasterSource(groups, QStringLiteral("ID"), QStringLiteral("GroupID"));
  groups->First();
  QCOMPARE(Names(*users), (QStringList{"u1", "u3"}));
  groups->Next();
  QCOMPARE(Names(*users), (QStringList{"u2"}));
  groups->Next();
  QVERIFY(users->IsEmpty());
  users->Append(); // a new detail row gets the master's key
  users->FieldByName("UserNev").SetAsString("u4");
  users->Post();
  QCOMPARE(users->FieldByName("GroupID").AsInteger(), 3);
  QCOMPARE(Names(*users), (QStringList{"u4"}));
  // Batch mode on the master holds the detail until it ends.
  groups->DisableControls();
  groups->First();
  QCOMPARE(Names(*users), (QStringList{"u4"}));
  groups->EnableControls();
  QCOMPARE(Names(*users), (QStringList{"u1", "u3"}));
  // Pointed at another master, the detail no longer follows the old one: a change there would
  // show the new master's move before its batch ends.
  TTableDef teamDef = groupDef;
  teamDef.name = QStringLiteral("Teams");
  TDataSet *teams = be.Make(teamDef);
  teams->Open();
  for (const char *t : {"first", "second"}) {
    teams->Append();
    teams->FieldByName("Name").SetAsString(t);
    teams->Post();
  }
  users->SetMasterSource(teams, QStringLiteral("ID"), QStringLiteral("GroupID"));
  teams->First();
  QCOMPARE(Names(*users), (QStringList{"u1", "u3"}));
  teams->DisableControls();
  teams->Next();
  groups->Append();
  groups->FieldByName("Name").SetAsString("more");
  groups->Post();
  QCOMPARE(Names(*users), (QStringList{"u1", "u3"}));
  teams->EnableControls();
  QCOMPARE(Names(*users), (QStringList{"u2"}));
  users->SetMasterSource(nullptr, QString(), QString());
  QCOMPARE(users->RecordCount(), 4);
}

void TestData::postErrorRetry() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef def = UsersDef();
  def.fields[2].required = true; // Rights
  TDataSet *ds = be.Make(def);
  ds->Open();
  int calls = 0;
  ds->OnPostError = [&](TDataSet &d, const EDatabaseError &e, TDataAction &action) {
    ++calls;
    QVERIFY(e.Message().contains(QLatin1String("Rights")));
    d.FieldByName("Rights").SetAsInteger(7);
    action = TDataAction::Retry;
  };
  ds->Append();
  ds->FieldByName("UserNev").SetAsString("x");
  ds->Post();
  QCOMPARE(calls, 1);
  QCOMPARE(ds->State(), TDataSetState::Browse);
  QCOMPARE(ds->FieldByName("Rights").AsInteger(), 7);
  // Fail (the default) leaves the record in insert state with its values.
  ds->OnPostError = [&](TDataSet &, const EDatabaseError &, TDataAction &) { ++calls; };
  ds->Append();
  ds->FieldByName("UserNev").SetAsString("y");
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
  QCOMPARE(ds->State(), TDataSetState::Insert);
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("y"));
  ds->OnPostError = [](TDataSet &, const EDatabaseError &, TDataAction &a) { a = TDataAction::Abort; };
  QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
  ds->Cancel();
  QCOMPARE(ds->RecordCount(), 1);
  if (be.db) {
    // An error of the database itself: a key another row already has.
    ds->OnPostError = [&](TDataSet &d, const EDatabaseError &, TDataAction &action) {
      ++calls;
      d.FieldByName("ID").Clear();
      action = TDataAction::Retry;
    };
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(1);
    ds->FieldByName("Rights").SetAsInteger(1);
    ds->Post();
    QCOMPARE(ds->RecordCount(), 2);
    QVERIFY(ds->FieldByName("ID").AsInteger() > 1);
    // A row someone else deleted cannot be updated: reported, not silently lost.
    ds->First();
    be.db->Conn().Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 1")
                           .arg(QuoteIdent("Users", be.db->Dialect()), QuoteIdent("ID", be.db->Dialect())));
    ds->OnPostError = nullptr;
    ds->Edit();
    ds->FieldByName("Rights").SetAsInteger(2);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
    ds->Cancel();
  }
}

void TestData::eventsCalcAndLookup() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef def = UsersDef();
  def.fields.append(Calc("Label", TFieldType::String));
  TFieldDef lk = F("GroupName", TFieldType::String, 20);
  lk.kind = TFieldKind::Lookup;
  lk.keyFields = QStringLiteral("GroupID");
  lk.lookupDataSet = QStringLiteral("GroupsT");
  lk.lookupKeyFields = QStringLiteral("ID");
  lk.lookupResultField = QStringLiteral("Name");
  def.fields.append(lk);
  TMemTable groups(TTableDef{
      QStringLiteral("Groups"), {F("ID", TFieldType::Integer), F("Name", TFieldType::String, 20)}, {}});
  groups.Open();
  for (int i = 1; i <= 2; ++i) {
    groups.Append();
    groups.FieldByName("ID").SetAsInteger(i);
    groups.FieldByName("Name").SetAsString(QStringLiteral("G%1").arg(i));
    groups.Post();
  }
  TDataSet *ds = be.Make(def);
  ds->SetLookupDataSet(QStringLiteral("GroupName"), &groups);
  QStringList log;
  ds->BeforeInsert = [&](TDataSet &) { log << "BeforeInsert"; };
  ds->OnNewRecord = [&](TDataSet &d) {
    log << "OnNewRecord";
    d.FieldByName("Rights").SetAsInteger(5);
  };
  ds->AfterInsert = [&](TDataSet &) { log << "AfterInsert"; };
  ds->BeforeEdit = [&](TDataSet &) { log << "BeforeEdit"; };
  ds->AfterEdit = [&](TDataSet &) { log << "AfterEdit"; };
  ds->BeforePost = [&](TDataSet &d) {
    log << "BeforePost";
    if (d.FieldByName("UserNev").IsNull())
      d.FieldByName("UserNev").SetAsString("auto");
  };
  ds->AfterPost = [&](TDataSet &) { log << "AfterPost"; };
  ds->BeforeDelete = [&](TDataSet &) { log << "BeforeDelete"; };
  ds->AfterDelete = [&](TDataSet &) { log << "AfterDelete"; };
  ds->AfterScroll = [&](TDataSet &) { log << "AfterScroll"; };
  ds->AfterOpen = [&](TDataSet &) { log << "AfterOpen"; };
  ds->OnCalcFields = [](TDataSet &d) {
    d.FieldByName("Label").SetAsString(d.FieldByName("UserNev").AsString() + QLatin1Char('#') +
                                       d.FieldByName("Rights").AsString());
  };
  ds->Open();
  QCOMPARE(log, QStringList{"AfterOpen"});
  log.clear();
  ds->Append();
  ds->FieldByName("GroupID").SetAsInteger(2);
  ds->Post();
  QCOMPARE(log, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}));
  QCOMPARE(ds->FieldByName("Label").AsString(), QStringLiteral("auto#5"));
  QCOMPARE(ds->FieldByName("GroupName").AsString(), QStringLiteral("G2"));
  log.clear();
  AddUser(*ds, "zed", 9, QVariant(), 1);
  ds->First();
  ds->Next();
  ds->Next(); // at the end: no scroll
  QCOMPARE(log.count("AfterScroll"), 2);
  QCOMPARE(ds->FieldByName("Label").AsString(), QStringLiteral("zed#9"));
  QCOMPARE(ds->FieldByName("GroupName").AsString(), QStringLiteral("G1"));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->FieldByName("Nope"));
  log.clear();
  ds->Edit();
  ds->Post();
  ds->Delete();
  QCOMPARE(log, (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeDelete",
                             "AfterDelete", "AfterScroll"}));
}

void TestData::batchModeDefersNotifications() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  ds->Open();
  int changes = 0, scrolls = 0, scrollEvents = 0;
  QObject::connect(ds, &TDataSet::DataChanged, [&] { ++changes; });
  QObject::connect(ds, &TDataSet::Scrolled, [&] { ++scrolls; });
  ds->AfterScroll = [&](TDataSet &) { ++scrollEvents; };
  ds->DisableControls();
  for (int i = 0; i < 20; ++i)
    AddUser(*ds, QStringLiteral("n%1").arg(i), i);
  ds->First();
  ds->Next();
  QCOMPARE(changes, 0);
  QCOMPARE(scrolls, 0);
  QCOMPARE(scrollEvents, 2); // the dataset's own events still run
  ds->EnableControls();
  QCOMPARE(changes, 1);
  QCOMPARE(scrolls, 1);
}

void TestData::modelEditsGoThroughDataset() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TTableDef def = UsersDef();
  def.fields[1].label = QStringLiteral("Felhasználó");
  def.fields[5].displayFormat = QStringLiteral("0.00");
  TDataSet *ds = be.Make(def);
  ds->Open();
  for (int i = 1; i <= 5; ++i)
    AddUser(*ds, QStringLiteral("m%1").arg(i), i);
  TDataSetModel model(ds);
  QCOMPARE(model.rowCount(), 5);
  QCOMPARE(model.columnCount(), def.fields.size());
  QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Felhasználó"));
  QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("m3"));
  QCOMPARE(model.data(model.index(2, 5)).toString(), QStringLiteral("0.75"));
  QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable)); // the key
  int posts = 0;
  ds->BeforePost = [&](TDataSet &d) {
    ++posts;
    if (d.FieldByName("Rights").AsInteger() < 0)
      throw EDatabaseError(QStringLiteral("negatív jog"));
  };
  QVERIFY(model.setData(model.index(3, 2), 42));
  QCOMPARE(posts, 1);
  QCOMPARE(ds->FieldByName("UserNev").AsString(), QStringLiteral("m4"));
  QCOMPARE(ds->FieldByName("Rights").AsInteger(), 42);
  QCOMPARE(model.data(model.index(3, 2)).toInt(), 42);
  QString failure;
  QObject::connect(&model, &TDataSetModel::EditFailed, [&](const QString &m) { failure = m; });
  QVERIFY(!model.setData(model.index(1, 2), -1));
  QCOMPARE(failure, QStringLiteral("negatív jog"));
  QCOMPARE(ds->State(), TDataSetState::Browse);
  QCOMPARE(model.data(model.index(1, 2)).toInt(), 2);
  ds->SetFilter(QStringLiteral("Rights >= 3"));
  ds->SetFiltered(true);
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("m3"));
}

// A grid over a dataset sorted by name: the record being inserted shows as one row more at the
// end while every stored row keeps showing its own values; a cancel takes the row away, and a post
// moves it to the record's place in the order. The tester checks each announcement.
void TestData::modelShowsTheInsertedRow() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBackend be(kind);
  TDataSet *ds = be.Make(UsersDef());
  ds->Open();
  ds->SetIndexFieldNames(QStringLiteral("UserNev"));
  for (const char *name : {"b", "d", "f"})
    AddUser(*ds, QString::fromLatin1(name), 5);
  TDataSetModel model(ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
  const auto shown = [&] {
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
      names << model.data(model.index(r, 1)).toString();
    return names;
  };
  const auto add = [&](const QString &name) {
    ds->Append();
    ds->FieldByName("UserNev").SetAsString(name);
    ds->FieldByName("Rights").SetAsInteger(5);
  };

  // The current record is the last: its row keeps its values while the new one is typed.
  ds->Last();
  add(QStringLiteral("c"));
  QCOMPARE(shown(), (QStringList{"b", "d", "f", "c"}));
  ds->Cancel();
  QCOMPARE(shown(), (QStringList{"b", "d", "f"}));
  ds->First();
  add(QStringLiteral("c"));
  QCOMPARE(shown(), (QStringList{"b", "d", "f", "c"}));
  ds->Post();
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "f"}));
  QCOMPARE(moves.size(), 1);
  QCOMPARE(model.data(model.index(1, 0)), ds->FieldByName("ID").AsVariant());
  // A record that sorts last stays where it was typed.
  add(QStringLiteral("g"));
  ds->Post();
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "f", "g"}));
  QCOMPARE(moves.size(), 1);
  QCOMPARE(resets.size(), 0);
  // A failed post keeps the row; the cancel after it takes it away.
  ds->BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("nem menthető")); };
  add(QStringLiteral("a"));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "f", "g", "a"}));
  ds->Cancel();
  ds->BeforePost = nullptr;
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "f", "g"}));
  // Held-back notices and a record the filter hides: the grid is reloaded with the stored rows.
  ds->DisableControls();
  add(QStringLiteral("e"));
  ds->Post();
  ds->EnableControls();
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "e", "f", "g"}));
  ds->SetFilter(QStringLiteral("Rights > 1"));
  ds->SetFiltered(true);
  add(QStringLiteral("h"));
  ds->FieldByName("Rights").SetAsInteger(1);
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "e", "f", "g", "h"}));
  ds->Post();
  QCOMPARE(shown(), (QStringList{"b", "c", "d", "e", "f", "g"}));
}

void TestData::handWrittenQuery() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TSqlTable t(UsersDef(), &db.Conn());
  QVERIFY(OpenTable(t));
  for (int i = 1; i <= 50; ++i)
    AddUser(t, QStringLiteral("q%1").arg(i), i);
  TSqlQuery q(&db.Conn());
  q.SetSql(QStringLiteral("select ID, UserNev, Rights from Users where Rights > :r and UserNev <> :n"));
  q.SetParam(QStringLiteral("r"), 40);
  q.SetParam(QStringLiteral("n"), QStringLiteral("x'; DROP TABLE Users; --"));
  // A grid names its columns before the query has its fields: they appear once it opens.
  TDataSetModel model(&q);
  model.SetColumns({QStringLiteral("UserNev"), QStringLiteral("Rights")});
  QCOMPARE(model.columnCount(), 0);
  q.Open();
  QCOMPARE(q.RecordCount(), 10);
  QCOMPARE(model.columnCount(), 2);
  QCOMPARE(model.rowCount(), 10);
  QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("q41"));
  QCOMPARE(model.data(model.index(0, 1)).toInt(), 41);
  QCOMPARE(q.FieldByName("usernev").AsString(), QStringLiteral("q41"));
  q.SetIndexFieldNames(QStringLiteral("Rights DESC"));
  QCOMPARE(q.FieldByName("Rights").AsInteger(), 41); // the current record stays
  q.First();
  QCOMPARE(q.FieldByName("Rights").AsInteger(), 50);
  QVERIFY(q.Locate("Rights", 45));
  QCOMPARE(q.FieldByName("UserNev").AsString(), QStringLiteral("q45"));
  auto editQuery = [&] {
    q.Edit();
    q.FieldByName("Rights").SetAsInteger(1);
    q.Post();
  };
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, editQuery());
  q.Cancel();
  TSqlQuery del(&db.Conn());
  del.SetSql(QStringLiteral("delete from Users where Rights <= :r"));
  del.SetParam(QStringLiteral("r"), 25);
  QCOMPARE(del.ExecSql(), 25);
  QCOMPARE(Count(db, QStringLiteral("Users")), 25);
}

// A walk over more rows than several windows hold, with a row edited on the way and the
// connection closed and opened again between two windows: every row once, in order, each value
// as stored, both ways.
void TestData::walkAcrossWindowsWithEditAndReconnection() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TSqlTable t(UsersDef(), &db.Conn());
  QVERIFY(OpenTable(t));
  t.Close();
  const int rows = 2600;
  const QDateTime t0(QDate(2026, 2, 1), QTime(6, 0));
  db.Conn().BeginTrans();
  for (int i = 1; i <= rows; ++i)
    db.Conn().Exec(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
            .arg(QuoteIdent("Users", db.Dialect()), QuoteIdent("UserNev", db.Dialect()),
                 QuoteIdent("Rights", db.Dialect()), QuoteIdent("Created", db.Dialect()),
                 QuoteIdent("Score", db.Dialect())),
        {QStringLiteral("név %1").arg(i), i,
         i % 7 ? QVariant(DateTimeStorageText(t0.addSecs(i))) : QVariant(QMetaType(QMetaType::QString)),
         i / 8.0});
  db.Conn().CommitTrans();
  t.Open();
  QList<int> ids;
  for (t.First(); !t.Eof(); t.Next()) {
    const int id = t.FieldByName("ID").AsInteger();
    ids.append(id);
    QCOMPARE(t.FieldByName("Rights").AsInteger(), id);
    QCOMPARE(t.FieldByName("Score").AsFloat(), id / 8.0);
    QCOMPARE(t.FieldByName("Created").IsNull(), id % 7 == 0);
    if (id % 7)
      QCOMPARE(t.FieldByName("Created").AsDateTime(), t0.addSecs(id));
    QCOMPARE(t.FieldByName("UserNev").AsString(), QStringLiteral("név %1").arg(id));
    if (id == 150) { // inside the second window
      t.Edit();
      t.FieldByName("UserNev").SetAsString(QStringLiteral("átírt"));
      t.Post();
      QCOMPARE(t.FieldByName("ID").AsInteger(), 150);
      QCOMPARE(t.FieldByName("UserNev").AsString(), QStringLiteral("átírt"));
    }
    if (id == 1984) { // the last row of a window: the next one is read on a new connection
      db.Conn().SetConnectionString(db.ConnectionString());
      db.Conn().Open();
    }
  }
  QCOMPARE(ids.size(), rows);
  for (int i = 0; i < rows; ++i)
    QCOMPARE(ids[i], i + 1);
  QList<int> back;
  for (t.Last(); !t.Bof(); t.Prior()) {
    back.prepend(t.FieldByName("ID").AsInteger());
    if (back.front() == 150)
      QCOMPARE(t.FieldByName("UserNev").AsString(), QStringLiteral("átírt"));
  }
  QCOMPARE(back, ids);
  db.Conn().Close();
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Last()); // a window to read: not a crash, not stale rows
}

// The open files of this process that are 'file'.
int OpenHandlesOf(const QString &file) {
  const QString target = QFileInfo(file).canonicalFilePath();
  int n = 0;
  for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd"))
                                 .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    n += fd.symLinkTarget() == target;
  return n;
}

// Statements kept prepared: run again with new values; a refused row reported with the
// database's message and the statement still of use after the rollback; a lock told from other
// failures; the table made anew under the statement; the connection closed with statements kept
// (the file let go) and opened again.
void TestData::preparedStatementsKept() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TTestDb db(kind);
  TConnection &c = db.Conn();
  const TSqlDialect d = c.Dialect();
  const TTableDef def{
      QStringLiteral("Kept"),
      {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 10, true), F("Score", TFieldType::Float)},
      {}};
  TSqlTable t(def, &c);
  QVERIFY(CreateTableFromFields(t));
  const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                             .arg(QuoteIdent(def.name, d), QuoteIdent(QStringLiteral("Name"), d),
                                  QuoteIdent(QStringLiteral("Score"), d));
  auto names = [&] {
    QStringList out;
    QSqlQuery q =
        c.Exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                   .arg(QuoteIdent(QStringLiteral("Name"), d), QuoteIdent(QStringLiteral("Score"), d),
                        QuoteIdent(def.name, d), QuoteIdent(QStringLiteral("ID"), d)));
    while (q.next())
      out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return out;
  };
  QVERIFY(c.BeginTrans());
  for (int i = 1; i <= 3; ++i)
    QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("n%1").arg(i), i * 0.5}), QString());
  QVERIFY(c.CommitTrans());
  QVERIFY(c.BeginTrans());
  const QString refused = c.ExecPrepared(insert, {QVariant(QMetaType(QMetaType::QString)), 9.0});
  QVERIFY2(refused.contains(QLatin1String("null"), Qt::CaseInsensitive), qPrintable(refused));
  QVERIFY(c.RollbackTrans());
  QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("név4"), 2.0}), QString());
  const QString empty = QStringLiteral(""); // a text, not NULL
  QVERIFY(!empty.isNull());
  QCOMPARE(c.ExecPrepared(insert, {empty, 0.0}), QString());
  QCOMPARE(names(), QStringList({"n1=0.5", "n2=1", "n3=1.5", "név4=2", "=0"}));

  if (!db.IsPg()) {
    TConnection other(QStringLiteral("Other"));
    other.SetConnectionString(db.ConnectionString());
    other.Open();
    other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    c.SetBusyTimeout(0);
    QVERIFY(!c.ExecPrepared(insert, {QStringLiteral("n5"), 1.0}).isEmpty());
    QVERIFY(c.FailedOnLock());
    other.Exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("n5"), 2.5}), QString());
    QVERIFY(!c.FailedOnLock());
  } else {
    QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("n5"), 2.5}), QString());
  }

  c.Exec(QStringLiteral("DROP TABLE ") + QuoteIdent(def.name, d));
  QVERIFY(CreateTableFromFields(t));
  QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("n6"), 3.0}), QString());
  QCOMPARE(names(), QStringList({"n6=3"}));

  const QString file = db.Dir() + QStringLiteral("/t.db");
  if (!db.IsPg())
    QVERIFY(OpenHandlesOf(file) > 0);
  c.Close();
  if (!db.IsPg())
    QCOMPARE(OpenHandlesOf(file), 0);
  QVERIFY(!c.ExecPrepared(insert, {QStringLiteral("n7"), 1.0}).isEmpty());
  c.SetConnectionString(db.ConnectionString());
  c.Open();
  QCOMPARE(c.ExecPrepared(insert, {QStringLiteral("n7"), 3.5}), QString());
  QCOMPARE(names(), QStringList({"n6=3", "n7=3.5"}));
}

// Rows read straight from SQLite hold the values Qt's driver gives for the same rows, for every
// kind SQLite stores, and values bound either way select the same rows.
void TestData::sqliteRowsReadAsTheDriverReadsThem() {
  TTestDb db(QStringLiteral("sqlite"));
  sqlite3 *handle = SqliteHandle(db.Conn().Database());
  QVERIFY(handle);
  db.Conn().Exec(QStringLiteral("CREATE TABLE Kinds (ID INTEGER PRIMARY KEY, V)")); // no affinity
  const QStringList stored = {QStringLiteral("NULL"),
                              QStringLiteral("0"),
                              QStringLiteral("-42"),
                              QStringLiteral("5000000000"),
                              QStringLiteral("-0.5"),
                              QStringLiteral("1e300"),
                              QStringLiteral("'abc'"),
                              QStringLiteral("'Árvíztűrő tükörfúrógép ✓ 😀'"),
                              QStringLiteral("''"),
                              QStringLiteral("'2026-03-29 02:30:15.250'"),
                              QStringLiteral("X'00FF10'"),
                              QStringLiteral("X''"),
                              QStringLiteral("char(65279, 120)"), // a leading byte-order mark stays
                              QStringLiteral("CAST(X'410042' AS TEXT)"),
                              QStringLiteral("CAST(X'41FF42' AS TEXT)"), // no UTF-8
                              QStringLiteral("CAST(X'C080' AS TEXT)"),
                              QStringLiteral("CAST(X'41C3' AS TEXT)")};
  for (const QString &v : stored)
    db.Conn().Exec(QStringLiteral("INSERT INTO Kinds (V) VALUES (%1)").arg(v));
  const QString sql = QStringLiteral("SELECT V, ID FROM Kinds ORDER BY ID");
  std::vector<TRecord> out(3, TRecord(2, QVariant(QStringLiteral("old")))); // overwritten, then added
  QCOMPARE(ReadSqliteRows(handle, sql, {}, {1, 0}, 2, out, 1), size_t(1 + stored.size()));
  QSqlQuery q = db.Conn().Exec(sql);
  for (int row = 0; row < stored.size(); ++row) {
    QVERIFY(q.next());
    const QVariant want = q.value(0), got = out[row + 1][1];
    const QByteArray where = stored[row].toUtf8();
    QVERIFY2(got.metaType() == want.metaType(), where);
    QVERIFY2(got.isNull() == want.isNull(), where);
    QVERIFY2(got == want, where);
    if (want.metaType().id() == QMetaType::QString)
      QVERIFY2(got.toString().isNull() == want.toString().isNull(), where);
    QCOMPARE(out[row + 1][0], q.value(1));
  }
  QCOMPARE(out[0][1].toString(), QStringLiteral("old"));
  // Bound values: each kind the dataset layer binds, returned by SQLite as it was bound.
  const QVariantList params = {QVariant(QMetaType(QMetaType::Int)),
                               7,
                               true,
                               2.5,
                               qint64(1) << 40,
                               QStringLiteral("ő"),
                               QString(""),
                               QString(),
                               QByteArray("\0x\xff", 3),
                               QByteArray(),
                               QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))};
  QStringList marks;
  QVector<int> fields;
  for (int i = 0; i < params.size(); ++i) {
    marks.append(QStringLiteral("?"));
    fields.append(i);
  }
  const QString select = QStringLiteral("SELECT ") + marks.join(QStringLiteral(", "));
  std::vector<TRecord> bound;
  QCOMPARE(ReadSqliteRows(handle, select, params, fields, int(params.size()), bound, 0), size_t(1));
  QSqlQuery b = db.Conn().Exec(select, params);
  QVERIFY(b.next());
  for (int i = 0; i < params.size(); ++i) {
    QVERIFY2(bound[0][i].metaType() == b.value(i).metaType(), QByteArray::number(i));
    QVERIFY2(bound[0][i].isNull() == b.value(i).isNull(), QByteArray::number(i));
    QVERIFY2(bound[0][i] == b.value(i), QByteArray::number(i));
  }
  // A statement SQLite refuses: its message and the statement.
  try {
    ReadSqliteRows(handle, QStringLiteral("SELECT V FROM Missing"), {}, {0}, 1, bound, 0);
    QFAIL("no error");
  } catch (const EDatabaseError &e) {
    QVERIFY2(e.Message().contains(QLatin1String("no such table: Missing")), qPrintable(e.Message()));
    QVERIFY(e.Message().contains(QLatin1String("SELECT V FROM Missing")));
  }
  QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                           ReadSqliteRows(handle, QStringLiteral("SELECT ?"), {}, {0}, 1, bound, 0));
}

// A column's change handler runs after a different value went in (null to a value too), may set
// other fields, and what it throws reaches the setter with the value kept.
void TestData::fieldChangeHandlerOnADifferentValue() {
  TMemTable t(UsersDef());
  t.Open();
  int calls = 0;
  t.SetOnChange(QStringLiteral("UserNev"), [&calls](TDataSet &d) {
    ++calls;
    if (d.FieldByName("UserNev").AsString() == QStringLiteral("hibás"))
      throw EDatabaseError(QStringLiteral("hibás név"));
    d.FieldByName("Rights").SetAsInteger(d.FieldByName("UserNev").AsString().size());
  });
  t.Append();
  t.FieldByName("UserNev").SetAsString(QStringLiteral("Kiss"));
  QCOMPARE(calls, 1);
  QCOMPARE(t.FieldByName("Rights").AsInteger(), 4);
  t.FieldByName("UserNev").SetAsString(QStringLiteral("Kiss"));
  QCOMPARE(calls, 1);
  t.FieldByName("Rights").SetAsInteger(7);
  QCOMPARE(calls, 1);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName("UserNev").SetAsString(QStringLiteral("hibás")));
  QCOMPARE(calls, 2);
  QCOMPARE(t.FieldByName("UserNev").AsString(), QStringLiteral("hibás"));
  t.Cancel();
  t.SetOnChange(QStringLiteral("UserNev"), {});
  t.Append();
  t.FieldByName("UserNev").SetAsString(QStringLiteral("Nagy"));
  QCOMPARE(calls, 2);
  t.Cancel();
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.SetOnChange(QStringLiteral("Nincs"), [](TDataSet &) {}));
}

// Keyed lookups against a plain walk after many inserts, edits of the key, deletes and re-sorts.
void TestData::memTableIndexStaysExact() {
  TMemTable t(UsersDef());
  t.Open();
  std::mt19937 rng(5);
  QMap<int, int> rightsOfId; // what the table must hold
  for (int step = 0; step < 3000; ++step) {
    const int op = int(rng() % 10);
    if (op < 5 || rightsOfId.isEmpty()) {
      const int rights = int(rng() % 50);
      AddUser(t, QStringLiteral("u%1").arg(step), rights);
      rightsOfId[t.FieldByName("ID").AsInteger()] = rights;
    } else if (op < 7) {
      const int id = rightsOfId.keys().at(int(rng() % rightsOfId.size()));
      QVERIFY(t.Locate("ID", id));
      const int rights = int(rng() % 50);
      t.Edit();
      t.FieldByName("Rights").SetAsInteger(rights);
      t.Post();
      rightsOfId[id] = rights;
    } else if (op < 9) {
      const int id = rightsOfId.keys().at(int(rng() % rightsOfId.size()));
      QVERIFY(t.Locate("ID", id));
      t.Delete();
      rightsOfId.remove(id);
    } else {
      t.SetIndexFieldNames(step % 2 ? QStringLiteral("Rights DESC") : QString());
    }
    if (step % 100 == 0) {
      QCOMPARE(t.RecordCount(), rightsOfId.size());
      for (auto it = rightsOfId.cbegin(); it != rightsOfId.cend(); ++it) {
        QVERIFY(t.Locate("ID", it.key()));
        QCOMPARE(t.FieldByName("ID").AsInteger(), it.key());
        QCOMPARE(t.FieldByName("Rights").AsInteger(), it.value());
      }
      // The first row with given rights in the current order, by index and by walking.
      const int want = int(rng() % 50);
      int walked = -1;
      for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName("Rights").AsInteger() == want) {
          walked = t.FieldByName("ID").AsInteger();
          break;
        }
      const bool found = t.Locate("Rights", want);
      QCOMPARE(found, walked >= 0);
      if (found)
        QCOMPARE(t.FieldByName("ID").AsInteger(), walked);
    }
  }
}

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
