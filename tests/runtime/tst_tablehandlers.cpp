// The data module's handlers of the PLC, simulator and variable tables, on a real SQLite project
// and data store: what a posted or deleted row changes at run time.
#include "ModbusTestKit.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortFrm.h"
#include "RefusingPort.h"
#include "ScanCycle.h"
#include "StationFixture.h"

#include <QtTest>

#include <utility>

using namespace tarvindo;
using namespace fixture;

namespace {

// The scan driver's view of the station: its lists in the context, nothing of the after-scan chain.
// The status bar follows every rebuild of the lists that the driver makes, so it counts them.
struct TListsHost : IScanHost {
  explicit TListsHost(TStation &station) : s(station) {}
  void StatusInfoSizeing() override { ++rebuilds; }
  bool HandleAlarms() override { return true; }
  void TerkepFrissites() override {}
  void HandlePhone() override {}
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override {}

  TStation &s;
  TArtFormula formula;
  TCalcValue calc{s.vars, formula};
  TRuntimeContext context{{s.run, ErrorChannel(), nullptr, nullptr}, s.vars, calc, &s.ports};
  TRuntimeEngineStandIn engine;
  int rebuilds = 0;
};

} // namespace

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
  void plcRowSavedDuringConnect_data();
  void plcRowSavedDuringConnect();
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

// A saved or deleted PLC row marks the lists, as a variable edit does; the scan driver rebuilds
// them at the top of its next start (here by hand).
void TestTableHandlers::postedAndDeletedPlcRebuildTheLists() {
  TStation s;
  const auto rebuild = [&s] {
    QVERIFY(std::exchange(s.run.PlcListBad, false));
    s.lists.CreatePLCList();
  };
  const int sim = s.NewPlc(QStringLiteral("SIM"), 0);
  QCOMPARE(s.mdHalves, (QList<QPair<int, bool>>{{sim, false}}));
  QVERIFY(s.lists.PlcList().empty());
  rebuild();
  QCOMPARE(int(s.lists.PlcList().size()), 1);
  const int tcp = s.NewPlc(QStringLiteral("TCP"), 3);
  QCOMPARE(int(s.lists.PlcList().size()), 1);
  rebuild();
  QCOMPARE(int(s.lists.PlcList().size()), 2);
  QCOMPARE(int(s.lists.PortList().size()), 2);
  QCOMPARE(s.T("PlcT").FieldByName("ID").AsInteger(), tcp); // the re-read keeps the posted row

  // The PLC's variable goes into the simulator table; deleting the PLC takes its rows, not its files.
  const int var = s.NewVar(sim, QStringLiteral("V"), 0, -1);
  QVERIFY(s.Has("SimulatorT", var));
  QVERIFY(s.Has("SimulatorCopyT", var));
  const int other = s.NewVar(tcp, QStringLiteral("W"), 0, -1);
  QVERIFY(s.T("PlcT").Locate(QStringLiteral("ID"), sim));
  s.run.PlcListBad = false; // the variables marked the lists too
  s.T("PlcT").Delete();
  QVERIFY(!s.Has("SimulatorT", var));
  QVERIFY(!s.Has("SimulatorCopyT", var));
  QVERIFY(s.Has("SimulatorT", other));
  QVERIFY(s.lists.GetPLCForm(sim));
  rebuild();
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
  QVERIFY(IndexExists(s.dm.ConnectData, QStringLiteral("ix_Saved%1_Idopont").arg(id)));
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
  QTest::newRow("bit") << "BitNo" << QVariant(3) << false;
}

void TestTableHandlers::variableChanges() {
  QFETCH(QString, field);
  QFETCH(QVariant, value);
  QFETCH(bool, bad);
  TStation s;
  const int id = s.NewVar(s.NewPlc(QStringLiteral("SIM"), 0), QStringLiteral("Uj"), 7, 0);
  s.plcListBad = 0;
  // Until an existing row is edited, every post counts as the new row's and marks the PLC list.
  s.T("ValuesSetsT").Edit();
  s.T("ValuesSetsT").Cancel();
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
  QVERIFY2(s.host.Errors.isEmpty(), qPrintable(s.host.Errors.join(QLatin1Char('\n'))));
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

void TestTableHandlers::plcRowSavedDuringConnect_data() {
  QTest::addColumn<int>("type");
  QTest::newRow("FINS connect") << 4;
  QTest::newRow("Modbus TCP reconnect inside a request") << 3;
}

// A PLC row saved while a port connects (from a timer, as the user's save comes between two events
// of the station) frees nothing under the port: the lists are marked, the port's calls go on, and
// the next scan rebuilds the lists at its top with the saved row.
void TestTableHandlers::plcRowSavedDuringConnect() {
  QFETCH(int, type);
  TStation s;
  TListsHost host(s);
  TScanCycle cycle(host, host.context, host.engine);
  cycle.SetErrorReporter([&s](const QString &text) { s.host.Errors.append(text); });
  s.host.scanDoneTarget = &cycle;
  // FINS: no connect is answered. Modbus: the first one is, and none after it.
  test::THangingListener listener(type == 4);
  QVERIFY(listener.Port != 0);
  const int other = s.NewPlc(QStringLiteral("OTHER"), 0);
  const int plc =
      s.AddTcpPlc(QStringLiteral("P"),
                  {{"CommTypeI", type}, {"Port", QString::number(listener.Port)}, {"TimeOut", 60000}});
  s.NewVar(plc, QStringLiteral("A"), 0, -1);
  s.NewVar(plc, QStringLiteral("B"), 200, -1);
  s.lists.CreatePLCList();
  s.run.PlcListBad = false;
  for (TPlcForm *p : s.lists.PlcList())
    p->AlarmTimer.stop();
  QPointer<TPortForm> port = s.lists.GetPortForm(plc);
  QVERIFY(port);
  port->FinsConnectWaitMs = 60000; // the connect's time-out is stepped by hand

  bool saved = false;
  const auto saveOther = [&] {
    TDataSet &rows = s.T("PlcT");
    QVERIFY(rows.Locate(QStringLiteral("ID"), other));
    rows.Edit();
    rows.FieldByName("Name").SetAsString(QStringLiteral("OTHER2"));
    rows.Post();
    saved = true;
  };
  QTcpSocket server;
  if (type == 3) {
    cycle.WMStartScan();
    QVERIFY(WaitUntil([&] { return port && port->State() == plc_Done && port->Connected(); }, kit::WaitMs));
    QVERIFY(server.setSocketDescriptor(listener.Accept()));
    QVERIFY(listener.Fill());
    cycle.WMStartScan();
    QVERIFY(WaitUntil([&] { return server.bytesAvailable() >= 12; }, kit::WaitMs));
    const quint16 tid = kit::TidOf(server.read(12));
    // The reply of the first row and the start of another: the second row's request gives the
    // connection up and opens a new one, which gets no answer.
    QTimer::singleShot(50, saveOther);
    server.write(kit::Mbap(tid, QByteArray::fromHex("03020007")) +
                 kit::Mbap(quint16(tid + 1), QByteArray::fromHex("03020008")).left(5));
  } else {
    QTimer::singleShot(50, saveOther);
    cycle.WMStartScan();
  }
  QVERIFY(WaitUntil([&] { return saved; }, kit::WaitMs));
  QVERIFY(port);
  QCOMPARE(host.rebuilds, 0);
  QVERIFY(s.run.PlcListBad);
  QCOMPARE(s.lists.GetPLCForm(other)->DmPlcT.FieldByName("Name").AsString(), QStringLiteral("OTHER"));

  // The port's calls end as they would have.
  if (type == 3) {
    QCOMPARE(port->State(), plc_Scan);
    QCOMPARE(s.lists.GetPLCForm(plc)->PlcRegisters[0], quint16(7));
    port->TimerTimer();
    QVERIFY(WaitUntil([&] { return port->State() == plc_Done; }, kit::WaitMs));
  } else {
    QCOMPARE(port->State(), plc_Connecting);
    port->ConnectTimerTimer();
    QCOMPARE(port->State(), plc_NoConnection);
  }
  cycle.WMStartScan();
  QVERIFY(!port);
  QCOMPARE(host.rebuilds, 1);
  QVERIFY(!s.run.PlcListBad);
  QCOMPARE(s.lists.GetPLCForm(other)->DmPlcT.FieldByName("Name").AsString(), QStringLiteral("OTHER2"));
}

QTEST_GUILESS_MAIN(TestTableHandlers)
#include "tst_tablehandlers.moc"
