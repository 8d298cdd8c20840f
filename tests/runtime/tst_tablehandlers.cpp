// The data module's handlers of the PLC, simulator and variable tables, on a real SQLite project
// and data store: what a posted or deleted row changes at run time.
#include "PlcFrm.h"
#include "PlcLists.h"
#include "StationFixture.h"

#include <QtTest>

using namespace tarvindo;
using namespace fixture;

class TestTableHandlers : public QObject {
  Q_OBJECT

 private slots:
  void newPlcRowHasDefaults();
  void postedAndDeletedPlcRebuildTheLists();
  void simulatorCopyFollows();
  void variablePostedWhileRunning();
  void variableChanges_data();
  void variableChanges();
  void variableDeleted();
  void historyTableFailureIsReported();
};

void TestTableHandlers::newPlcRowHasDefaults() {
  TStation s;
  TDataSet &plc = s.T("PlcT");
  plc.Append();
  QCOMPARE(plc.FieldByName("Port").AsString(), QStringLiteral("502"));
  QCOMPARE(plc.FieldByName("Serial").AsString(), QStringLiteral("COM1"));
  QCOMPARE(plc.FieldByName("Baudrate").AsInteger(), 19200);
  QCOMPARE(plc.FieldByName("Parity").AsInteger(), 2);
  QCOMPARE(plc.FieldByName("DataBits").AsInteger(), 8);
  QCOMPARE(plc.FieldByName("Stopbits").AsInteger(), 1);
  QCOMPARE(plc.FieldByName("Address").AsInteger(), 1);
  QCOMPARE(plc.FieldByName("MaxRegNo").AsInteger(), 125);
  QCOMPARE(plc.FieldByName("TimeOut").AsInteger(), 500);
  QCOMPARE(plc.FieldByName("ALarmOut").AsInteger(), 20);
  QVERIFY(plc.FieldByName("DWordOrderLH").AsBoolean());
  QCOMPARE(plc.FieldByName("SingleOrderLH").AsInteger(), 1);
  QVERIFY(!plc.FieldByName("Master").AsBoolean());
  QVERIFY(plc.FieldByName("CommTypeI").IsNull());
  plc.Cancel();
}

void TestTableHandlers::postedAndDeletedPlcRebuildTheLists() {
  TStation s;
  const int sim = s.NewPlc(QStringLiteral("SIM"), 0);
  QCOMPARE(s.mdHalves, (QList<QPair<int, bool>>{{sim, false}}));
  QCOMPARE(int(s.lists.PlcList().size()), 1);
  const int tcp = s.NewPlc(QStringLiteral("TCP"), 3);
  QCOMPARE(int(s.lists.PlcList().size()), 2);
  QCOMPARE(int(s.lists.PortList().size()), 2);
  QCOMPARE(s.T("PlcT").FieldByName("ID").AsInteger(), tcp); // the re-read keeps the posted row

  // The PLC's variable goes into the simulator table; deleting the PLC takes its rows, not its files.
  const int var = s.NewVar(sim, QStringLiteral("V"), 0, -1);
  QVERIFY(s.Has("SimulatorT", var));
  QVERIFY(s.Has("SimulatorCopyT", var));
  const int other = s.NewVar(tcp, QStringLiteral("W"), 0, -1);
  QVERIFY(s.T("PlcT").Locate(QStringLiteral("ID"), sim));
  s.T("PlcT").Delete();
  QVERIFY(!s.Has("SimulatorT", var));
  QVERIFY(!s.Has("SimulatorCopyT", var));
  QVERIFY(s.Has("SimulatorT", other));
  QVERIFY(QFile::exists(TPlcForm::RegistersFileName(sim)));
  QVERIFY(QFile::exists(TPlcForm::BitsFileName(sim)));
  QCOMPARE(int(s.lists.PlcList().size()), 1);
  QVERIFY(!s.lists.GetPLCForm(sim));
  QVERIFY(s.host.Errors.isEmpty());
}

void TestTableHandlers::simulatorCopyFollows() {
  TStation s;
  TDataSet &sim = s.T("SimulatorT");
  TDataSet &copy = s.T("SimulatorCopyT");
  QVERIFY(copy.Active());
  sim.Append();
  sim.FieldByName("ID").SetAsInteger(5);
  sim.FieldByName("ValueName").SetAsString(QStringLiteral("V5"));
  sim.FieldByName("AValue").SetAsFloat(1);
  sim.Post();
  QCOMPARE(copy.Lookup(QStringLiteral("ID"), {5}, QStringLiteral("AValue")).toDouble(), 1.0);
  sim.Edit();
  sim.FieldByName("AValue").SetAsFloat(42.5);
  sim.Post();
  QCOMPARE(copy.RecordCount(), 1);
  QCOMPARE(copy.Lookup(QStringLiteral("ID"), {5}, QStringLiteral("AValue")).toDouble(), 42.5);
  QCOMPARE(copy.Lookup(QStringLiteral("ID"), {5}, QStringLiteral("ValueName")).toString(),
           QStringLiteral("V5"));
  sim.Delete();
  QCOMPARE(copy.RecordCount(), 0);
}

void TestTableHandlers::variablePostedWhileRunning() {
  TStation s;
  const int plc = s.NewPlc(QStringLiteral("SIM"), 0);
  s.plcListBad = 0;
  const int id = s.NewVar(plc, QStringLiteral("Uj"), 7, 0);
  QVERIFY(s.host.Errors.isEmpty());
  const TVar *v = s.vars.GetVarByName(QStringLiteral("B.Uj"));
  QVERIFY(v);
  QCOMPARE(v->ID, id);
  QCOMPARE(v->Minimum, QStringLiteral("5"));
  QCOMPARE(s.vars.GetVarByID(id), v);
  QCOMPARE(s.plcListBad, 1);
  QVERIFY(s.Has("ValuesNowT", id));
  QCOMPARE(s.T("ValuesNowT").IndexFieldNames(), QStringLiteral("PlcID;FCode;WordNo;BitNo"));
  QVERIFY(s.Has("SimulatorT", id));
  QVERIFY(s.Has("SimulatorCopyT", id));
  QStringList tables;
  GetDataTableNames(s.dm.ConnectData, tables);
  QVERIFY(tables.contains(QStringLiteral("Saved%1").arg(id), Qt::CaseInsensitive));
  // A variable that saves nothing gets no history table.
  const int quiet = s.NewVar(plc, QStringLiteral("Csendes"), 8, -1);
  GetDataTableNames(s.dm.ConnectData, tables);
  QVERIFY(!tables.contains(QStringLiteral("Saved%1").arg(quiet), Qt::CaseInsensitive));

  // The next scan rebuilds the read blocks with it.
  s.lists.CreatePLCList();
  TPlcForm *form = s.lists.GetPLCForm(plc);
  form->PlcT.First();
  QCOMPARE(form->PlcT.FieldByName("BaseAddr").AsInteger(), 7);
  QCOMPARE(form->PlcT.FieldByName("WordCount").AsInteger(), 2);
}

void TestTableHandlers::variableChanges_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("bad");
  QTest::newRow("name") << "ValueName" << QVariant(QStringLiteral("Uj2")) << false;
  QTest::newRow("scale") << "Scale" << QVariant(0.5) << false;
  QTest::newRow("address") << "WordNo" << QVariant(9) << true;
  QTest::newRow("PLC") << "PlcID" << QVariant(99) << true;
  QTest::newRow("address space") << "FCode" << QVariant(4) << true;
  QTest::newRow("type") << "TypeI" << QVariant(4) << true;
}

void TestTableHandlers::variableChanges() {
  QFETCH(QString, field);
  QFETCH(QVariant, value);
  QFETCH(bool, bad);
  TStation s;
  const int id = s.NewVar(s.NewPlc(QStringLiteral("SIM"), 0), QStringLiteral("Uj"), 7, 0);
  s.plcListBad = 0;
  // Posted through the saved-variables view, which carries only some of the columns.
  TDataSet &saved = s.T("SavedFieldsT");
  saved.Refresh();
  QVERIFY(saved.Locate(QStringLiteral("ID"), id));
  saved.Edit();
  saved.FieldByName(field).SetValue(value);
  saved.Post();
  QCOMPARE(s.plcListBad, bad ? 1 : 0);
  const TVar *v = s.vars.GetVarByID(id);
  QCOMPARE(v->Minimum, QStringLiteral("5"));
  QCOMPARE(s.T("ValuesNowT").Lookup(QStringLiteral("ID"), {id}, field), value);
  QCOMPARE(s.vars.Count(), 1);
  QVERIFY(s.host.Errors.isEmpty());
}

void TestTableHandlers::variableDeleted() {
  TStation s;
  const int id = s.NewVar(s.NewPlc(QStringLiteral("SIM"), 0), QStringLiteral("Uj"), 7, -1);
  s.plcListBad = 0;
  s.T("ValuesSetsT").Delete();
  QVERIFY(!s.vars.GetVarByID(id));
  QVERIFY(!s.Has("ValuesNowT", id));
  QVERIFY(!s.Has("SimulatorT", id));
  QVERIFY(!s.Has("SimulatorCopyT", id));
  QCOMPARE(s.plcListBad, 1);
}

void TestTableHandlers::historyTableFailureIsReported() {
  TStation s;
  s.dm.ConnectData.Close();
  const int id = s.NewVar(s.NewPlc(QStringLiteral("SIM"), 0), QStringLiteral("Uj"), 7, 0);
  QCOMPARE(s.host.Errors.size(), 1);
  QVERIFY(s.host.Errors[0].startsWith(QStringLiteral("A mentés táblát nem lehet létrehozni!\r\r")));
  // The other steps went on.
  QVERIFY(s.vars.GetVarByID(id));
  QVERIFY(s.Has("SimulatorT", id));
}

QTEST_GUILESS_MAIN(TestTableHandlers)
#include "tst_tablehandlers.moc"
