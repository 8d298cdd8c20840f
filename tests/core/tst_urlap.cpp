// Forms: the data and filter tables of a form on a real data store (SQLite and PostgreSQL), their
// report names, a second build after the items changed, and the handlers of the form and item
// tables with the schedule copy kept in step.
#include "Dm.h"
#include "DmUrlap.h"
#include "ErrorLog.h"
#include "MemTable.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "TableColumns.h"
#include "TestDb.h"

#include <QtTest>

using namespace tarvindo;
using test::TColumn;

namespace {

// A project file with the form tables, in 'dir'.
void OpenProject(TDm &dm, const QString &dir) {
  SetProgramDir(dir);
  QDir(dir).mkpath(QStringLiteral("LOG"));
  dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir +
                                    QStringLiteral("/project.db"));
  dm.Connection.Open();
  for (const char *t : {"UrLapT", "UrLapListT", "ValuesSetsT"})
    QVERIFY(SyncTableStructure(dm.Table(QString::fromLatin1(t))));
}

QStringList Names(const QVector<QPair<QString, QString>> &aliases) {
  QStringList out;
  for (const auto &[field, alias] : aliases)
    out << field + QLatin1Char('=') + alias;
  return out;
}

} // namespace

class TestUrlap : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { test::TPgTestDatabase::Drop(); }
  void init() { ErrorChannel().Clear(); }
  void tables_data();
  void tables();
  void handlers();
};

void TestUrlap::tables_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

void TestUrlap::tables() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir dir;
  test::TTestDb db(kind);
  TDm dm;
  OpenProject(dm, dir.path());
  dm.ConnectData.SetConnectionString(db.ConnectionString());
  dm.ConnectData.Open();
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrLap (ID, UrlapName, Acknowledge) VALUES (7, 'Napló', 1)"));
  // Items in another order than their FIndex: the columns follow FIndex.
  dm.Connection.Exec(QStringLiteral(
      "INSERT INTO UrlapList (ID, UrlapID, Header, FieldType, FieldSize, Filter, FIndex) VALUES "
      "(8, 7, 'Mikor', 4, 0, 2, 3), (3, 7, 'Nyomás', 3, 0, 0, 1), (5, 7, 'Megjegyzés', 5, 0, 1, 2), "
      "(9, 8, 'Másé', 3, 0, 0, 1)"));
  TDataSet &urlapT = dm.DataSet(QStringLiteral("UrLapT"));
  TDataSet &listT = dm.DataSet(QStringLiteral("UrLapListT"));
  std::unique_ptr<TSqlTable> tableT, filterT;
  TUrlapReportLinks links;
  QVERIFY(MakeUrlapTable(dm, 7, urlapT, listT, tableT, filterT, links));
  QCOMPARE(tableT->TableName(), UrlapTableName(QStringLiteral("7")));

  const QList<TColumn> data{{"id", "key"},          {"idopont", "datetime"},   {"urlaplist3", "float"},
                            {"urlaplist5", "varchar(20)"}, {"urlaplist8", "datetime"}, {"acknowledge", "boolean"},
                            {"acktime", "datetime"},  {"userid", "integer"},     {"rontott", "boolean"},
                            {"created", "datetime"},  {"modified", "datetime"}};
  QCOMPARE(test::TableColumns(dm.ConnectData, QStringLiteral("Urlap7")), data);
  const QList<TColumn> filter{{"id", "key"},
                              {"idopont_start_", "datetime"},
                              {"idopont_end_", "datetime"},
                              {"urlaplist5", "varchar(20)"},
                              {"urlaplist8_start_", "datetime"},
                              {"urlaplist8_end_", "datetime"}};
  QCOMPARE(test::TableColumns(dm.ConnectData, QStringLiteral("UrlapFilter7")), filter);
  QVERIFY(filterT->Active());

  QCOMPARE(links.table.dataSet, tableT.get());
  QCOMPARE(links.filter.dataSet, filterT.get());
  QCOMPARE(links.form.dataSet, &urlapT);
  QCOMPARE(Names(links.table.aliases),
           (QStringList{"ID=ID", "Idopont=Időpont", "UrlapList3=Nyomás", "UrlapList5=Megjegyzés",
                        "UrlapList8=Mikor", "Acknowledge=Nyugtázva", "AckTime=Nyugta idő", "UserID=UserID",
                        "Created=Létrhozva", "Modified=Módosítva"}));
  QCOMPARE(Names(links.filter.aliases),
           (QStringList{"ID=ID", "Idopont_StarT_=Kezdő Idő", "Idopont_EnD_=Vége Idő", "UrlapList5=Megjegyzés",
                        "UrlapList8_Start_=Start_Mikor", "UrlapList8_EnD_=End_Mikor"}));
  // The window shows only what an operator reads; a text column is at most 30 wide.
  QVERIFY(!tableT->TableDef().Find(QStringLiteral("Rontott"))->visible);
  QVERIFY(tableT->TableDef().Find(QStringLiteral("UrlapList8"))->visible);
  QCOMPARE(UrlapItemField(1, uftString, 80, QString()).DisplayWidth(), 30);
  QCOMPARE(UrlapItemField(1, 99, 0, QString()).type, TFieldType::String);

  // Rows written so far survive a second build in which an item became an integer and one was added.
  dm.ConnectData.Exec(QStringLiteral("INSERT INTO Urlap7 (ID, UrlapList3, UrlapList5) VALUES (1, 4, 'ok')"));
  dm.Connection.Exec(QStringLiteral("UPDATE UrlapList SET FieldType = 2 WHERE ID = 3"));
  dm.Connection.Exec(QStringLiteral(
      "INSERT INTO UrlapList (ID, UrlapID, Header, FieldType, FieldSize, Filter, FIndex) VALUES "
      "(11, 7, 'Kész', 1, 0, 0, 4)"));
  listT.Close();
  QVERIFY(MakeUrlapTable(dm, 7, urlapT, listT, tableT, filterT, links));
  const QList<TColumn> after = test::TableColumns(dm.ConnectData, QStringLiteral("Urlap7"));
  QVERIFY(after.contains(TColumn{"urlaplist3", "integer"}));
  QVERIFY(after.contains(TColumn{"urlaplist11", "boolean"}));
  QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT UrlapList3, UrlapList5 FROM Urlap7 WHERE ID = 1"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 4);
  QCOMPARE(q.value(1).toString(), QStringLiteral("ok"));
  QCOMPARE(ErrorChannel().WErrorT().size(), 0);

  // A form that does not exist builds nothing and says so.
  QVERIFY(!MakeUrlapTable(dm, 99, urlapT, listT, tableT, filterT, links));
  QCOMPARE(ErrorChannel().WErrorT().size(), 1);
  QVERIFY(ErrorChannel().WErrorT().front().ErrorStr.startsWith(QStringLiteral("Űrlap táblázat hiba: ")));
}

void TestUrlap::handlers() {
  QTemporaryDir dir;
  TDm dm;
  OpenProject(dm, dir.path());
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrLap (ID, UrlapName) VALUES (1, 'Első')"));
  dm.Connection.Exec(QStringLiteral(
      "INSERT INTO ValuesSets (ID, ValueName, LongName, TypeI, Scale) VALUES "
      "(20, 'Szelep', '', 1, 1), (21, 'Szint', 'Tartály szint', 2, 0.1), (22, 'Darab', 'Darabszám', 4, 1), "
      "(23, 'Kód', 'Termékkód', 10, 1)"));
  AttachUrlapHandlers(dm);
  TDataSet &urlapT = dm.DataSet(QStringLiteral("UrLapT"));
  TDataSet &copy = dm.DataSet(QStringLiteral("UrlapTimeT"));
  TDataSet &listT = dm.DataSet(QStringLiteral("UrLapListT"));
  listT.SetMasterSource(&urlapT, QStringLiteral("ID"), QStringLiteral("UrlapID"));
  listT.SetIndexFieldNames(QStringLiteral("UrlapID;FIndex"));
  dm.DataSet(QStringLiteral("ValuesSetsT")).Open();
  urlapT.Open();
  listT.Open();
  QCOMPARE(copy.RecordCount(), 1);

  // A new form: its defaults, and the scheduler sees it at once.
  urlapT.Append();
  QCOMPARE(urlapT.FieldByName("FrequencyOf").AsInteger(), 1);
  QCOMPARE(urlapT.FieldByName("Idopont").AsDateTime().time(), QTime(8, 0));
  QCOMPARE(urlapT.FieldByName("DefIntervall").AsInteger(), 31);
  QCOMPARE(urlapT.FieldByName("DocFormat").AsInteger(), 0);
  urlapT.FieldByName("UrlapName").SetAsString(QStringLiteral("Második"));
  urlapT.Post();
  const QVariant second = urlapT.FieldByName("ID").AsVariant();
  QCOMPARE(copy.RecordCount(), 2);
  urlapT.Edit();
  urlapT.FieldByName("FrequencyOf").SetAsInteger(0);
  urlapT.Post();
  QVERIFY(copy.Locate(QStringLiteral("ID"), second));
  QCOMPARE(copy.FieldByName("FrequencyOf").AsInteger(), 0);
  QCOMPARE(copy.RecordCount(), 2);

  // Items: numbered on, owned by the current form, typed by their variable.
  struct TCase {
    int varId;
    QString header;
    int fieldType;
  };
  const TCase cases[] = {{20, "Szelep", uftBit},
                         {21, "Tartály szint", uftFloat},
                         {22, "Darabszám", uftInteger},
                         {23, "Termékkód", uftString}};
  int findex = 0;
  for (const TCase &c : cases) {
    listT.Append();
    QCOMPARE(listT.FieldByName("FieldType").AsInteger(), uftFloat);
    QCOMPARE(listT.FieldByName("Filter").AsInteger(), 0);
    listT.FieldByName("VarID").SetAsInteger(c.varId);
    listT.Post();
    QCOMPARE(listT.FieldByName("FIndex").AsInteger(), ++findex);
    QCOMPARE(listT.FieldByName("UrlapID").AsVariant(), second);
    QCOMPARE(listT.FieldByName("Header").AsString(), c.header);
    QCOMPARE(listT.FieldByName("Question").AsString(), c.header);
    QCOMPARE(listT.FieldByName("FieldType").AsInteger(), c.fieldType);
  }
  // A header typed in the same editing as a new variable stays; a variable left alone changes nothing.
  listT.Edit();
  listT.FieldByName("VarID").SetAsInteger(21);
  listT.FieldByName("Header").SetAsString(QStringLiteral("Saját"));
  listT.Post();
  QCOMPARE(listT.FieldByName("Header").AsString(), QStringLiteral("Saját"));
  QCOMPARE(listT.FieldByName("Question").AsString(), QStringLiteral("Tartály szint"));
  listT.Edit();
  listT.FieldByName("FieldType").SetAsInteger(uftDateTime);
  listT.Post();
  QCOMPARE(listT.FieldByName("FieldType").AsInteger(), uftDateTime);

  QVERIFY(urlapT.Locate(QStringLiteral("ID"), second));
  urlapT.Delete();
  QCOMPARE(copy.RecordCount(), 1);
  QVERIFY(!copy.Locate(QStringLiteral("ID"), second));
  urlapT.Close();
  QVERIFY(!copy.Active());
}

QTEST_GUILESS_MAIN(TestUrlap)
#include "tst_urlap.moc"
