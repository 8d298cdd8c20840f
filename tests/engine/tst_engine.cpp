// The engine alone: this program links the engine libraries (platform, core, expr, comm, runtime)
// and Qt Core, Network and Sql, never Gui or Widgets. It runs the scan-cycle driver over a port
// that reads a libmodbus server through the Modbus TCP client, decodes the registers into the
// variables and evaluates the calculated ones, as the station's cycle does.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "ErrorLog.h"
#include "Messages.h"
#include "ModbusTestKit.h"
#include "PeerPatterns.h"
#include "PlcPorts.h"
#include "RuntimeEngine.h"
#include "ScanCycle.h"
#include "Vars.h"
#include "raModbusTCPClient.h"

#include <QFile>
#include <QtTest>

using namespace tarvindo;

namespace {

// A port over one Modbus TCP client: each scan reads a block of holding registers into its image
// and reports the end of the scan to the driver, as a port object does.
class TModbusPort : public QObject, public TScanPort {
 public:
  TModbusPort(QObject *driver, quint16 port, quint16 first, quint16 count)
      : driver(driver), first(first), count(count) {
    Client.Addr = QStringLiteral("127.0.0.1");
    Client.Port = QString::number(port);
    Client.TimeOut = kit::WaitMs;
    connect(&Client, &TraModBusClient::OnReadHoldingRegisters, this,
            [this](QObject *, const QList<quint16> &buffer, int n) {
              Image = buffer.mid(0, n);
              Done();
            });
    connect(&Client, &TraModBusClient::OnResponseError, this, [this] { Done(); });
    // The request waits for the connect it started; a refused connect ends the scan without one.
    connect(&Client.Socket(), &QAbstractSocket::errorOccurred, this, [this] {
      if (state == plc_Scan && !Client.Connected())
        state = plc_NoConnection;
    });
  }

  TPortState State() const override { return state; }
  void StartScan() override {
    state = plc_Scan;
    if (!Client.ReadHoldingRegisters(first, count))
      state = plc_NoConnection;
  }

  TraModBusTCPClient Client;
  QList<quint16> Image; // the registers first .. first + count - 1 of the last reply

 private:
  void Done() {
    state = plc_Done;
    postMessage(driver, WM_ScanDone, 0, 0);
  }

  QObject *driver;
  quint16 first;
  quint16 count;
  TPortState state = plc_Done;
};

// The cycle's steps over the variables: the port list holds the one port, and decoding puts each
// register variable's word of the image into its value, then every calculated variable is evaluated
// in id order.
class TEngineHost : public IScanHost, public IPlcPorts, public TRuntimeEngineStandIn {
 public:
  TEngineHost(TVars &vars, TCalcValue &calc) : vars(vars), calc(calc) {}

  const std::vector<TScanPort *> &PortList() override { return ports; }
  void CreatePLCList() override {}
  void ClearPortPlcList() override {}
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  TPlcForm *GetPLCForm(int) override { return nullptr; }
  TPortForm *GetPortForm(int) override { return nullptr; }
  void SimulatorBtnClick() override {}
  void SetValuesNowT() override {
    for (TVar *v : vars.VarsByID())
      if (v->Expression.isEmpty() && v->FWordNo - first >= 0 && v->FWordNo - first < port->Image.size())
        v->Value = TVarValue(double(port->Image[v->FWordNo - first]) * v->Scale);
    for (TVar *v : vars.VarsByID())
      if (!v->Expression.isEmpty())
        v->Value = TVarValue(calc.CalcValueOf(v->VarName(), QString(), v->Expression, messages));
    ++chains;
  }
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override { return true; }
  void TerkepFrissites() override {}
  void HandlePhone() override {}
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override {}

  TVars &vars;
  TCalcValue &calc;
  TModbusPort *port = nullptr;
  int first = 0;
  std::vector<TScanPort *> ports;
  std::vector<TPlcForm *> plcs;
  int chains = 0;
  QString messages;
};

TVarFields Field(int id, const char *name, int wordNo, const char *expression = "", double scale = 1) {
  TVarFields f;
  f.ID = id;
  f.PlcID = 1;
  f.ValueName = QString::fromLatin1(name);
  f.FCode = 3;
  f.WordNo = wordNo;
  f.TypeI = 2;
  f.Scale = scale;
  f.Expression = QString::fromLatin1(expression);
  return f;
}

double ValueOf(TVars &vars, const char *name) {
  const TVar *v = vars.GetVarByName(QString::fromLatin1(name));
  return v && v->Value.IsNumber() ? v->Value.Number() : -1.0;
}

} // namespace

class TestEngine : public QObject {
  Q_OBJECT

 private slots:
  void runsWithoutWidgetLibraries();
  void scanCycleReadsPeerIntoVariablesAndCalculatedValues();
};

void TestEngine::runsWithoutWidgetLibraries() {
  QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
  QFile maps(QStringLiteral("/proc/self/maps"));
  QVERIFY(maps.open(QIODevice::ReadOnly));
  const QByteArray loaded = maps.readAll();
  QVERIFY(loaded.contains("libQt6Core"));
  QVERIFY2(!loaded.contains("libQt6Gui"), "the engine pulled in Qt Gui");
  QVERIFY2(!loaded.contains("libQt6Widgets"), "the engine pulled in Qt Widgets");
}

void TestEngine::scanCycleReadsPeerIntoVariablesAndCalculatedValues() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {}));

  TVars vars;
  for (const TVarFields &f :
       {Field(1, "Nyomas", 10), Field(2, "Szint", 11, "", 0.5), Field(3, "Osszeg", 0, "Nyomas+Szint"),
        Field(4, "Arany", 0, "Osszeg*2-1"), Field(5, "Jelzes", 0, "IFF(Nyomas>100,1,0)")})
    vars.NewFromValuesSets(f);
  vars.Sort();
  TArtFormula formula;
  TCalcValue calc(vars, formula);
  TEngineHost host(vars, calc);
  TRunState run;
  TRuntimeContext context{{run, ErrorChannel(), nullptr, nullptr}, vars, calc, &host};
  TScanCycle cycle(host, context, host);
  QDateTime now = QDateTime::currentDateTime();
  cycle.SetClock([&now] { return now; });
  QStringList errors;
  cycle.SetErrorReporter([&errors](const QString &text) { errors << text; });

  TModbusPort port(&cycle, peer.Port, 10, 2);
  host.port = &port;
  host.first = 10;
  host.ports = {&port};

  // One period later the next tick starts a cycle; the peer's reply ends it.
  const auto runCycle = [&] {
    const int before = host.chains;
    now = now.addMSecs(run.ScanPeriod);
    cycle.Timer1Timer();
    return WaitUntil([&] { return host.chains > before; }, kit::WaitMs);
  };

  QVERIFY(runCycle());
  QCOMPARE(ValueOf(vars, "Nyomas"), double(peer::HoldingAt(10))); // 73
  QCOMPARE(ValueOf(vars, "Szint"), peer::HoldingAt(11) * 0.5);    // 40
  QCOMPARE(ValueOf(vars, "Osszeg"), 113.0);
  QCOMPARE(ValueOf(vars, "Arany"), 225.0);
  QCOMPARE(ValueOf(vars, "Jelzes"), 0.0);
  QVERIFY2(host.messages.isEmpty(), qPrintable(host.messages));

  // A value written by another client is in the variables, and in what is calculated from them,
  // after the next cycle.
  TraModBusTCPClient writer;
  writer.Addr = QStringLiteral("127.0.0.1");
  writer.Port = QString::number(peer.Port);
  writer.TimeOut = kit::WaitMs;
  kit::TEventLog written(writer);
  QVERIFY(writer.WriteRegister(10, 250));
  QVERIFY(written.WaitFor(1));
  QCOMPARE(written.Items.first().Name, QStringLiteral("OnWriteResult"));
  QVERIFY(runCycle());
  QCOMPARE(ValueOf(vars, "Nyomas"), 250.0);
  QCOMPARE(ValueOf(vars, "Osszeg"), 290.0);
  QCOMPARE(ValueOf(vars, "Arany"), 579.0);
  QCOMPARE(ValueOf(vars, "Jelzes"), 1.0);

  // Without the peer the port finds no connection and reports nothing; from the next cycle on
  // the driver closes each cycle at once, and the variables keep their last values.
  peer.Stop();
  port.Client.Close();
  now = now.addMSecs(run.ScanPeriod);
  cycle.Timer1Timer();
  QVERIFY(WaitUntil([&] { return port.State() == plc_NoConnection; }, kit::WaitMs));
  QCOMPARE(host.chains, 2);
  QVERIFY(runCycle());
  QVERIFY(WaitUntil([&] { return port.State() == plc_NoConnection; }, kit::WaitMs));
  QCOMPARE(ValueOf(vars, "Nyomas"), 250.0);
  QCOMPARE(ValueOf(vars, "Arany"), 579.0);
  QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
  QCOMPARE(host.chains, 3);
}

QTEST_GUILESS_MAIN(TestEngine)

#include "tst_engine.moc"
