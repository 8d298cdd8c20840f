#include <QtTest>

#include "Messages.h"
#include "ScanCycle.h"
#include "Wait.h"

#include <stdexcept>

using namespace tarvindo;

namespace {

// A port that finishes its scan after 'delayMs' and then posts WM_ScanDone (wParam 0) to the
// driver, as a real port does; a negative delay never finishes, 'noConnection' never connects.
class FakePort : public QObject, public TScanPort {
 public:
  FakePort(QObject *driver, int delayMs) : driver(driver), delayMs(delayMs) {}

  TPortState State() const override { return state; }
  void StartScan() override {
    ++starts;
    if (onStart)
      onStart();
    if (noConnection) {
      state = plc_NoConnection;
      return;
    }
    state = plc_Scan;
    if (delayMs < 0)
      return;
    QTimer::singleShot(delayMs, this, [this] {
      state = plc_Done;
      postMessage(driver, WM_ScanDone, 0, 0);
    });
  }

  QObject *driver;
  int delayMs;
  TPortState state = plc_Done;
  bool noConnection = false;
  int starts = 0;
  std::function<void()> onStart;
};

// The main form's side: records every call, in order, and lets a test hook into any of them.
class FakeHost : public IScanHost {
 public:
  FakeHost() { clock.start(); }
  const std::vector<TScanPort *> &PortList() override { return ports; }
  void CreatePLCList() override {
    log << "CreatePLCList";
    if (onCreatePLCList)
      onCreatePLCList();
  }
  void SetValuesNowT() override {
    log << "SetValuesNowT";
    ++chains;
  }
  void HandleAlarms() override {
    log << "HandleAlarms";
    if (onAlarms)
      onAlarms();
  }
  void AdatMentes() override { log << "AdatMentes"; }
  void SaveStack() override { log << "SaveStack"; }
  void TerkepFrissites() override {
    log << "TerkepFrissites";
    if (onMap)
      onMap();
  }
  void HandlePhone() override {
    log << "HandlePhone";
    if (onPhone)
      onPhone();
  }
  void ShowMapRefreshTime(const QString &text) override { statusTexts << text; }
  void PeriodicDuties() override {
    ++duties;
    dutyTimes.append(clock.elapsed());
    if (onDuties)
      onDuties();
  }
  void QuitForRestart() override { ++quits; }

  std::vector<TScanPort *> ports;
  QStringList log;
  QStringList statusTexts;
  int chains = 0;
  int duties = 0;
  int quits = 0;
  QList<qint64> dutyTimes; // when each working tick started its cycle
  QElapsedTimer clock;
  std::function<void()> onCreatePLCList, onAlarms, onMap, onPhone, onDuties;
};

// A driver with its host and the error texts it reported.
struct Rig {
  Rig() : cycle(host, state) {
    cycle.SetErrorReporter([this](const QString &t) { errors << t; });
  }
  FakePort *AddPort(int delayMs) {
    ports.push_back(std::make_unique<FakePort>(&cycle, delayMs));
    host.ports.push_back(ports.back().get());
    return ports.back().get();
  }
  // Runs the main timer for 'ms', then lets posted messages and pending port scans settle.
  void Run(int ms) {
    cycle.Timer1()->start();
    WaitProcessingEvents(ms);
    cycle.Timer1()->stop();
    WaitProcessingEvents(60);
  }

  FakeHost host;
  TRunState state;
  TScanCycle cycle;
  std::vector<std::unique_ptr<FakePort>> ports;
  QStringList errors;
};

} // namespace

class TestScanCycle : public QObject {
  Q_OBJECT

 private slots:
  void scanPeriodFromSetting_data();
  void scanPeriodFromSetting();
  void oneCycleStartPerPeriod();
  void portStatesAtCycleStart_data();
  void portStatesAtCycleStart();
  void busyPortGivesOneForcedScanDone();
  void hungPortKeepsChainRunningEveryPeriod();
  void healthyPortIgnoredWhileOtherHasNoConnection();
  void chainOrderAndStartUpCounts();
  void noPortsNoChain();
  void mapRefreshTimeShownWhenSlow();
  void watchdogArming_data();
  void watchdogArming();
  void watchdogFiresWhenChainStalls();
  void watchdogSilentInDesignerMode();
  void modalWaitInsideTickKeepsCycleRunning_data();
  void modalWaitInsideTickKeepsCycleRunning();
  void offLineStopsScansButDutiesRun();
  void designerModeStopsScansAndDuties();
  void closingStopsTicksAndPortLoop();
  void plcListRebuiltWhenBad();
  void errorsReportedWithPrefixes();
  void handleAlarmsOverrun();
};

void TestScanCycle::scanPeriodFromSetting_data() {
  QTest::addColumn<double>("seconds");
  QTest::addColumn<int>("ms");
  QTest::newRow("0.04 below minimum") << 0.04 << 100;
  QTest::newRow("0.55 rounded from 550.0000000000001") << 0.55 << 550;
  QTest::newRow("0.1 minimum") << 0.1 << 100;
  QTest::newRow("0.0995 rounds up to 100") << 0.0995 << 100;
  QTest::newRow("0.15") << 0.15 << 150;
  QTest::newRow("1") << 1.0 << 1000;
  QTest::newRow("20 spin maximum") << 20.0 << 20000;
  QTest::newRow("0") << 0.0 << 100;
  QTest::newRow("negative") << -3.0 << 100;
  QTest::newRow("NaN") << std::nan("") << 100;
  QTest::newRow("huge") << 1e12 << INT_MAX;
}

void TestScanCycle::scanPeriodFromSetting() {
  QFETCH(double, seconds);
  QFETCH(int, ms);
  QCOMPARE(TScanCycle::ScanPeriodFromSeconds(seconds), ms);
  Rig r;
  QCOMPARE(r.cycle.ScanPeriod(), 1000);
  r.cycle.SetScanTimeSec(seconds);
  QCOMPARE(r.cycle.ScanPeriod(), ms);
}

void TestScanCycle::oneCycleStartPerPeriod() {
  Rig r;
  FakePort *port = r.AddPort(10);
  r.cycle.SetScanTimeSec(0.15);
  r.Run(1300);
  // The 20 ms ticks start a cycle only once 150 ms have passed since the last start.
  QVERIFY2(port->starts >= 4 && port->starts <= 9, qPrintable(QString::number(port->starts)));
  const QList<qint64> &t = r.host.dutyTimes;
  for (int i = 1; i < t.size(); ++i)
    QVERIFY2(t[i] - t[i - 1] >= 148, qPrintable(QString::number(t[i] - t[i - 1])));
  // Each working tick ran the duties once, and each finished scan ran the chain once.
  QCOMPARE(r.host.duties, port->starts);
  QCOMPARE(r.host.chains, port->starts);
  QVERIFY(r.errors.isEmpty());
}

void TestScanCycle::portStatesAtCycleStart_data() {
  QTest::addColumn<int>("state");
  QTest::addColumn<bool>("started");
  QTest::addColumn<bool>("forced");
  QTest::newRow("plc_Done") << int(plc_Done) << true << false;
  QTest::newRow("plc_Scan") << int(plc_Scan) << false << true;
  QTest::newRow("plc_ClockUpload") << int(plc_ClockUpload) << false << true;
  QTest::newRow("plc_BellUpload") << int(plc_BellUpload) << false << true;
  QTest::newRow("plc_WriteReg") << int(plc_WriteReg) << false << true;
  QTest::newRow("plc_Quit") << int(plc_Quit) << false << true;
  QTest::newRow("plc_NoConnection") << int(plc_NoConnection) << true << true;
  QTest::newRow("plc_Connecting") << int(plc_Connecting) << false << true;
  QTest::newRow("plc_WaitForNode") << int(plc_WaitForNode) << true << false;
}

void TestScanCycle::portStatesAtCycleStart() {
  QFETCH(int, state);
  QFETCH(bool, started);
  QFETCH(bool, forced);
  Rig r;
  FakePort *port = r.AddPort(-1); // stays busy once started
  port->state = TPortState(state);
  r.cycle.WMStartScan();
  QCOMPARE(port->starts, started ? 1 : 0);
  QCOMPARE(r.cycle.ForcedScanDonePending(), forced);
  WaitProcessingEvents(20);
  QCOMPARE(r.host.chains, forced ? 1 : 0);
}

void TestScanCycle::busyPortGivesOneForcedScanDone() {
  Rig r;
  FakePort *port = r.AddPort(-1);
  port->state = plc_Scan;
  r.cycle.WMStartScan();
  QVERIFY(r.cycle.ForcedScanDonePending());
  r.cycle.WMStartScan(); // a second busy start while the first forced message still waits
  QCOMPARE(port->starts, 0);
  WaitProcessingEvents(30);
  QCOMPARE(r.host.chains, 1);
  QVERIFY(!r.cycle.ForcedScanDonePending());
  // The port's own scan-done is ignored while it is still not done.
  r.cycle.WMScanDone(0);
  QCOMPARE(r.host.chains, 1);
}

void TestScanCycle::hungPortKeepsChainRunningEveryPeriod() {
  Rig r;
  FakePort *port = r.AddPort(350); // busy for three and a half periods
  r.cycle.SetScanTimeSec(0.1);
  r.Run(1200);
  QVERIFY(r.host.duties >= 5);
  QVERIFY2(port->starts < r.host.duties, "busy ports are skipped");
  // Every cycle runs the chain: forced while the port is busy, by the port when it finished
  // just before the start of the next cycle.
  QVERIFY2(r.host.chains >= r.host.duties - 1,
           qPrintable(QString("%1/%2").arg(r.host.chains).arg(r.host.duties)));
}

void TestScanCycle::healthyPortIgnoredWhileOtherHasNoConnection() {
  Rig r;
  FakePort *dead = r.AddPort(0);
  dead->noConnection = true;
  dead->state = plc_NoConnection;
  FakePort *healthy = r.AddPort(5);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    r.cycle.WMStartScan();
    QVERIFY(WaitUntil([&] { return healthy->state == plc_Done; }, 2000));
    WaitProcessingEvents(20);
    QCOMPARE(dead->starts, cycle);
    QCOMPARE(healthy->starts, cycle);
    QCOMPARE(r.host.chains, cycle); // the forced one only
  }
}

void TestScanCycle::chainOrderAndStartUpCounts() {
  Rig r;
  r.AddPort(0);
  const QStringList early = {"SetValuesNowT", "TerkepFrissites", "HandlePhone"};
  const QStringList saving = {"SetValuesNowT", "AdatMentes", "SaveStack", "TerkepFrissites", "HandlePhone"};
  const QStringList full = {"SetValuesNowT", "HandleAlarms",    "AdatMentes",
                            "SaveStack",     "TerkepFrissites", "HandlePhone"};
  const QList<QStringList> expected = {early, early, early, saving, full, full};
  for (int i = 0; i < expected.size(); ++i) {
    r.host.log.clear();
    r.cycle.WMScanDone(0);
    QCOMPARE(r.host.log, expected[i]);
  }
  QCOMPARE(r.cycle.StartUpCountdown(), 0);
  QCOMPARE(r.state.SkipSave, 0);
}

void TestScanCycle::noPortsNoChain() {
  Rig r;
  r.state.StartUpTime = QDateTime::currentDateTime().addSecs(-120);
  r.cycle.SetScanTimeSec(0.1);
  r.Run(600);
  QVERIFY(r.host.duties >= 3);
  QCOMPARE(r.host.chains, 0);
  QVERIFY(r.host.log.isEmpty());
  QVERIFY(!r.cycle.HandleEventTimer()->isActive());
  QVERIFY(r.errors.isEmpty());
}

void TestScanCycle::mapRefreshTimeShownWhenSlow() {
  Rig r;
  r.AddPort(0);
  r.cycle.WMScanDone(0);
  QVERIFY(r.host.statusTexts.isEmpty());
  r.host.onMap = [] { SleepWithoutEvents(6); };
  r.cycle.WMScanDone(0);
  QCOMPARE(r.host.statusTexts.size(), 1);
  const QRegularExpression re(QStringLiteral("^Térkép  (\\d+) ms$"));
  const QRegularExpressionMatch m = re.match(r.host.statusTexts.first());
  QVERIFY2(m.hasMatch(), qPrintable(r.host.statusTexts.first()));
  QVERIFY(m.captured(1).toInt() >= 6);
}

void TestScanCycle::watchdogArming_data() {
  QTest::addColumn<int>("startUpAgeSec");
  QTest::addColumn<bool>("designer");
  QTest::addColumn<bool>("armed");
  QTest::newRow("running 61 s") << 61 << false << true;
  QTest::newRow("running 59 s") << 59 << false << false;
  QTest::newRow("designer mode") << 600 << true << false;
  QTest::newRow("never activated") << -1 << false << false;
}

void TestScanCycle::watchdogArming() {
  QFETCH(int, startUpAgeSec);
  QFETCH(bool, designer);
  QFETCH(bool, armed);
  Rig r;
  if (startUpAgeSec >= 0)
    r.state.StartUpTime = QDateTime::currentDateTime().addSecs(-startUpAgeSec);
  r.state.DesignerMode = designer;
  r.state.RestartWaitMinutes = 4;
  r.cycle.HandleAlarms();
  QCOMPARE(r.host.log, QStringList{"HandleAlarms"});
  QCOMPARE(r.state.RestartWaitMinutes, 0);
  QCOMPARE(r.cycle.HandleEventTimer()->isActive(), armed);
  QCOMPARE(r.cycle.HandleEventTimer()->interval(), 10000);
}

void TestScanCycle::watchdogFiresWhenChainStalls() {
  Rig r;
  r.AddPort(0);
  r.state.StartUpTime = QDateTime::currentDateTime().addSecs(-61);
  r.cycle.HandleEventTimer()->setInterval(600);
  r.cycle.SetScanTimeSec(0.1);
  r.cycle.Timer1()->start();
  // Running cycles keep re-arming the watchdog past the start-up countdown.
  WaitProcessingEvents(1500);
  QVERIFY(r.host.log.contains("HandleAlarms"));
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
  QCOMPARE(r.host.quits, 0);
  // No more scans: the chain stops and the watchdog asks for a restart.
  r.state.RunMode = rmOffLine;
  QVERIFY(WaitUntil([&] { return r.host.quits > 0; }, 3000));
  r.cycle.Timer1()->stop();
  QCOMPARE(r.host.quits, 1);
  QCOMPARE(r.errors, QStringList{"HandleEventTimer overrun. Reboot program. "});
  QVERIFY(!r.cycle.HandleEventTimer()->isActive());
}

void TestScanCycle::watchdogSilentInDesignerMode() {
  Rig r;
  r.state.StartUpTime = QDateTime::currentDateTime().addSecs(-61);
  r.cycle.HandleEventTimer()->setInterval(100);
  r.cycle.HandleAlarms();
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
  r.state.DesignerMode = true; // entered after the last alarm run
  WaitProcessingEvents(400);
  QCOMPARE(r.host.quits, 0);
  QVERIFY(r.errors.isEmpty());
  QVERIFY(!r.cycle.HandleEventTimer()->isActive());
}

void TestScanCycle::modalWaitInsideTickKeepsCycleRunning_data() {
  QTest::addColumn<bool>("inChain");
  QTest::newRow("wait in the duties") << false;
  QTest::newRow("wait in the after-scan chain") << true;
}

void TestScanCycle::modalWaitInsideTickKeepsCycleRunning() {
  QFETCH(bool, inChain);
  Rig r;
  r.AddPort(5);
  r.cycle.SetScanTimeSec(0.1);
  int chainsDuringWait = -1;
  int calls = 0;
  auto modal = [&] {
    if (++calls != 3)
      return;
    const int before = r.host.chains;
    WaitProcessingEvents(1000);
    chainsDuringWait = r.host.chains - before;
  };
  if (inChain)
    r.host.onPhone = modal;
  else
    r.host.onDuties = modal;
  r.Run(1600);
  QVERIFY2(chainsDuringWait >= 5, qPrintable(QString::number(chainsDuringWait)));
  QVERIFY(r.host.chains >= 10);
  QVERIFY(!r.cycle.TimerBusy());
}

void TestScanCycle::offLineStopsScansButDutiesRun() {
  Rig r;
  FakePort *port = r.AddPort(0);
  r.state.RunMode = rmOffLine;
  r.cycle.SetScanTimeSec(0.1);
  r.Run(600);
  QVERIFY(r.host.duties >= 3);
  QCOMPARE(port->starts, 0);
  QCOMPARE(r.host.chains, 0);
  r.state.RunMode = rmOnLine;
  r.Run(300);
  QVERIFY(port->starts >= 1);
  QVERIFY(r.host.chains >= 1);
}

void TestScanCycle::designerModeStopsScansAndDuties() {
  Rig r;
  FakePort *port = r.AddPort(0);
  r.state.DesignerMode = true;
  r.state.RestartWaitMinutes = 3;
  r.cycle.SetScanTimeSec(0.1);
  r.Run(400);
  QCOMPARE(r.host.duties, 0);
  QCOMPARE(port->starts, 0);
  QCOMPARE(r.state.RestartWaitMinutes, 0);
  // A start message already on its way does nothing in designer mode either.
  r.cycle.WMStartScan();
  QCOMPARE(port->starts, 0);
}

void TestScanCycle::closingStopsTicksAndPortLoop() {
  Rig r;
  FakePort *first = r.AddPort(0);
  FakePort *second = r.AddPort(0);
  first->onStart = [&] { r.state.FInFormClose = true; };
  r.cycle.WMStartScan();
  QCOMPARE(first->starts, 1);
  QCOMPARE(second->starts, 0);
  r.Run(300);
  QCOMPARE(r.host.duties, 0);
  QCOMPARE(first->starts, 1);
}

void TestScanCycle::plcListRebuiltWhenBad() {
  Rig r;
  FakePort *old = r.AddPort(0);
  auto fresh = std::make_unique<FakePort>(&r.cycle, 0);
  r.host.onCreatePLCList = [&] { r.host.ports = {fresh.get()}; };
  r.state.PlcListBad = true;
  r.cycle.WMStartScan();
  QVERIFY(!r.state.PlcListBad);
  QCOMPARE(r.host.log, QStringList{"CreatePLCList"});
  QCOMPARE(old->starts, 0);
  QCOMPARE(fresh->starts, 1);
  r.cycle.WMStartScan();
  QCOMPARE(r.host.log.count("CreatePLCList"), 1);
  WaitProcessingEvents(30);
}

void TestScanCycle::errorsReportedWithPrefixes() {
  Rig r;
  FakePort *first = r.AddPort(0);
  FakePort *second = r.AddPort(0);
  r.cycle.SetScanTimeSec(0.1);

  // A failing duty: reported, and the next working tick runs again.
  r.host.onDuties = [] { throw std::runtime_error("óra hiba"); };
  r.Run(350);
  QVERIFY(r.host.duties >= 2);
  QVERIFY(r.errors.contains("Error in timer1> óra hiba"));
  QVERIFY(!r.cycle.TimerBusy());
  r.host.onDuties = nullptr;

  // A failing list rebuild: the flag is cleared, no port is started.
  r.errors.clear();
  const int firstStarts = first->starts;
  r.host.onCreatePLCList = [] { throw std::runtime_error("lista"); };
  r.state.PlcListBad = true;
  r.cycle.WMStartScan();
  QCOMPARE(r.errors, QStringList{"Error in readregs> lista"});
  QVERIFY(!r.state.PlcListBad);
  QCOMPARE(first->starts, firstStarts);

  // A failing port start: the ports after it wait for the next cycle.
  r.errors.clear();
  const int secondStarts = second->starts;
  first->onStart = [] { throw std::runtime_error("port"); };
  r.cycle.WMStartScan();
  QCOMPARE(r.errors, QStringList{"Error in readregs> port"});
  QCOMPARE(second->starts, secondStarts);
  first->onStart = nullptr;
  WaitProcessingEvents(30);

  // A failing chain step ends that cycle's chain; the message reaches the error channel and
  // the forced scan-done can be posted again.
  r.errors.clear();
  r.host.log.clear();
  r.host.onMap = [] { throw std::runtime_error("térkép"); };
  first->state = plc_Scan;
  postMessage(&r.cycle, WM_StartScan);
  WaitProcessingEvents(30);
  QCOMPARE(r.errors, QStringList{"térkép"});
  QStringList unhandled;
  r.cycle.SetExceptionHandler([&](const QString &m) { unhandled << m; });
  r.errors.clear();
  r.host.log.clear();
  postMessage(&r.cycle, WM_ScanDone, 1);
  WaitProcessingEvents(30);
  QCOMPARE(unhandled, QStringList{"térkép"});
  QVERIFY(r.errors.isEmpty());
  QVERIFY(r.host.log.contains("TerkepFrissites"));
  QVERIFY(!r.host.log.contains("HandlePhone"));
  QVERIFY(!r.cycle.ForcedScanDonePending());
}

void TestScanCycle::handleAlarmsOverrun() {
  Rig r;
  r.host.onAlarms = [&] { r.cycle.HandleAlarms(); };
  r.cycle.HandleAlarms();
  QCOMPARE(r.host.log, QStringList{"HandleAlarms"});
  QCOMPARE(r.errors, QStringList{"HandleAlarms overrun!"});
  r.host.onAlarms = nullptr;
  r.cycle.HandleAlarms(); // the guard was released
  QCOMPARE(r.host.log.size(), 2);
}

QTEST_GUILESS_MAIN(TestScanCycle)
#include "tst_scancycle.moc"
