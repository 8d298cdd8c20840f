#include <QtTest>

#include "ArtFormula.h"
#include "CalcValue.h"
#include "ErrorLog.h"
#include "Messages.h"
#include "PlcPorts.h"
#include "RuntimeEngine.h"
#include "ScanCycle.h"
#include "Vars.h"
#include "Wait.h"

#include <stdexcept>
#include <utility>

using namespace tarvindo;

namespace {

// The time of the tests: the cycle's injected clock, stepped by the rig and never waited for.
struct TestClock {
  QDateTime now = QDateTime(QDate(2026, 3, 21), QTime(8, 0));
  qint64 Ms() const { return QDateTime(QDate(2026, 3, 21), QTime(8, 0)).msecsTo(now); }
};

// A port that finishes its scan 'delayMs' of test time after its start and then posts
// WM_ScanDone (wParam 0) to the driver, as a real port does; a negative delay never finishes,
// 'noConnection' never connects.
class FakePort : public TScanPort {
 public:
  FakePort(QObject *driver, const TestClock &clock, int delayMs)
      : driver(driver), clock(clock), delayMs(delayMs) {}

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
    if (delayMs >= 0)
      doneAt = clock.now.addMSecs(delayMs);
  }
  // Finishes a scan whose time has come; true when it did.
  bool FinishIfDue() {
    if (state != plc_Scan || !doneAt.isValid() || doneAt > clock.now)
      return false;
    doneAt = QDateTime();
    state = plc_Done;
    postMessage(driver, WM_ScanDone, 0, 0);
    return true;
  }

  QObject *driver;
  const TestClock &clock;
  int delayMs;
  QDateTime doneAt;
  TPortState state = plc_Done;
  bool noConnection = false;
  int starts = 0;
  std::function<void()> onStart;
};

// The rest of the station as the driver reaches it: the PLC and port lists of its context, the
// runtime engine's steps and the steps above the runtime. Records every call, in order, and lets a
// test hook into any of them.
class FakeHost : public IScanHost, public IPlcPorts, public IRuntimeEngine {
 public:
  explicit FakeHost(const TestClock &clock) : clock(clock) {}
  // IPlcPorts
  const std::vector<TScanPort *> &PortList() override { return ports; }
  void CreatePLCList() override {
    log << "CreatePLCList";
    if (onCreatePLCList)
      onCreatePLCList();
  }
  void ClearPortPlcList() override {}
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  TPlcForm *GetPLCForm(int) override { return nullptr; }
  TPortForm *GetPortForm(int) override { return nullptr; }
  void SimulatorBtnClick() override {}
  // IRuntimeEngine
  void SetValuesNowT() override {
    log << "SetValuesNowT";
    ++chains;
  }
  void AdatMentes() override { log << "AdatMentes"; }
  void SaveStack() override { log << "SaveStack"; }
  void LookSaveData() override {}
  void PeriodicDuties() override {
    ++duties;
    dutyTimes.append(clock.Ms());
    if (onDuties)
      onDuties();
  }
  void SetPlcErrors() override {}
  // IScanHost
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override {
    log << "HandleAlarms";
    ++alarmRuns;
    if (onAlarms)
      onAlarms();
    return alarmsComplete;
  }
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
  void QuitForRestart() override { ++quits; }

  const TestClock &clock;
  std::vector<TScanPort *> ports;
  std::vector<TPlcForm *> plcs;
  QStringList log;
  QStringList statusTexts;
  int chains = 0;
  int duties = 0;
  int quits = 0;
  int alarmRuns = 0;
  // What the alarm handling answers: its steps after the condition pass completed.
  bool alarmsComplete = true;
  QList<qint64> dutyTimes; // test time at which each working tick started its cycle
  std::function<void()> onCreatePLCList, onAlarms, onMap, onPhone, onDuties;
};

// A driver with its host, run on test time: each tick of the 20 ms main timer is a call of
// its handler after the clock moved on, followed by the messages it posted and the port scans
// that finished by then. The 10 s watchdog fires when its interval of test time has passed
// since the alarm handling last armed it.
struct Rig {
  Rig() : host(clock), cycle(host, context, host) {
    cycle.SetClock([this] { return clock.now; });
    cycle.SetErrorReporter([this](const QString &t) { errors << t; });
  }
  FakePort *AddPort(int delayMs) {
    ports.push_back(std::make_unique<FakePort>(&cycle, clock, delayMs));
    host.ports.push_back(ports.back().get());
    return ports.back().get();
  }
  // Runs what is posted and the scans that are due, until nothing is left.
  void Settle() {
    for (;;) {
      QCoreApplication::sendPostedEvents();
      if (alarmRunsSeen != host.alarmRuns) {
        alarmRunsSeen = host.alarmRuns;
        watchdogArmedAt = clock.now;
      }
      bool finished = false;
      for (const auto &p : ports)
        finished = p->FinishIfDue() || finished;
      if (!finished)
        return;
    }
  }
  // Lets 'ms' of test time pass without ticks of the main timer.
  void Pass(int ms) {
    clock.now = clock.now.addMSecs(ms);
    Settle();
    Watchdog();
  }
  void Tick() {
    clock.now = clock.now.addMSecs(20);
    Settle();
    cycle.Timer1Timer();
    Settle();
    Watchdog();
  }
  // Runs the main timer for 'ms' of test time.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 20)
      Tick();
  }
  void Watchdog() {
    QTimer *w = cycle.HandleEventTimer();
    if (w->isActive() && watchdogArmedAt.isValid() && watchdogArmedAt.msecsTo(clock.now) >= w->interval()) {
      cycle.HandleEventTimerTimer();
      if (w->isActive())
        watchdogArmedAt = clock.now; // armed again by the restart request
      Settle();
    }
  }

  TestClock clock;
  FakeHost host;
  TRunState state;
  TVars vars;
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext context{{state, ErrorChannel(), nullptr, nullptr}, vars, calc, &host};
  TScanCycle cycle;
  std::vector<std::unique_ptr<FakePort>> ports;
  QStringList errors;
  int alarmRunsSeen = 0;
  QDateTime watchdogArmedAt;
};

} // namespace

class TestScanCycle : public QObject {
  Q_OBJECT

 private slots:
  void scanPeriodFromSetting_data();
  void scanPeriodFromSetting();
  void oneCycleStartPerPeriod();
  void mainTimerDrivesTheCycle();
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
  void nestedScanStartLeavesTheListsAlone();
  void listsFollowEditsWithoutScans_data();
  void listsFollowEditsWithoutScans();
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
  r.Pass(10); // the last scan ends
  // The 20 ms ticks start a cycle at the first tick 150 ms or more after the last start.
  const QList<qint64> &t = r.host.dutyTimes;
  QCOMPARE(t, QList<qint64>({20, 180, 340, 500, 660, 820, 980, 1140, 1300}));
  // Each working tick ran the duties once, and each finished scan ran the chain once.
  QCOMPARE(port->starts, 9);
  QCOMPARE(r.host.duties, 9);
  QCOMPARE(r.host.chains, 9);
  QVERIFY(r.errors.isEmpty());
  // A clock set back a long way starts the next cycle at once.
  r.clock.now = r.clock.now.addSecs(-3600);
  r.Tick();
  QCOMPARE(r.host.duties, 10);
}

// The 20 ms main timer itself calls the handler: with the test clock standing still, its first
// tick starts one cycle and no other.
void TestScanCycle::mainTimerDrivesTheCycle() {
  Rig r;
  FakePort *port = r.AddPort(-1);
  QCOMPARE(r.cycle.Timer1()->interval(), 20);
  r.cycle.Timer1()->start();
  QVERIFY(WaitUntil([&] { return port->starts == 1; }, 10000));
  r.cycle.Timer1()->stop();
  QCOMPARE(r.host.duties, 1);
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
  r.Settle();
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
  r.Settle();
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
  QCOMPARE(r.host.duties, 12);
  // Started at 20 ms and at the first cycle after each end: 420 and 820 ms.
  QCOMPARE(port->starts, 3);
  // Every cycle runs the chain: forced while the port is busy, by the port when it finishes.
  QVERIFY2(r.host.chains >= r.host.duties,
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
    r.Pass(5);
    QCOMPARE(healthy->state, plc_Done);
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
  r.state.StartUpTime = r.clock.now.addSecs(-120);
  r.cycle.SetScanTimeSec(0.1);
  r.Run(600);
  QCOMPARE(r.host.duties, 6);
  QCOMPARE(r.host.chains, 0);
  QVERIFY(r.host.log.isEmpty());
  QVERIFY(!r.cycle.HandleEventTimer()->isActive());
  QVERIFY(r.errors.isEmpty());
}

void TestScanCycle::mapRefreshTimeShownWhenSlow() {
  Rig r;
  r.AddPort(0);
  r.host.onMap = [&] { r.clock.now = r.clock.now.addMSecs(1); };
  r.cycle.WMScanDone(0);
  QVERIFY(r.host.statusTexts.isEmpty());
  r.host.onMap = [&] { r.clock.now = r.clock.now.addMSecs(6); };
  r.cycle.WMScanDone(0);
  QCOMPARE(r.host.statusTexts, QStringList{QStringLiteral("Térkép  6 ms")});
}

void TestScanCycle::watchdogArming_data() {
  QTest::addColumn<int>("startUpAgeSec");
  QTest::addColumn<bool>("designer");
  QTest::addColumn<bool>("complete");
  QTest::addColumn<bool>("armedBefore");
  QTest::addColumn<bool>("armed");
  QTest::newRow("running 61 s") << 61 << false << true << false << true;
  QTest::newRow("running 59 s") << 59 << false << true << false << false;
  QTest::newRow("designer mode") << 600 << true << true << false << false;
  QTest::newRow("never activated") << -1 << false << true << false << false;
  // The steps after the condition pass failed: the arming of an earlier run keeps counting, and
  // the restart wait is not reset.
  QTest::newRow("after-pass error, armed before") << 61 << false << false << true << true;
  QTest::newRow("after-pass error, not armed") << 61 << false << false << false << false;
}

void TestScanCycle::watchdogArming() {
  QFETCH(int, startUpAgeSec);
  QFETCH(bool, designer);
  QFETCH(bool, complete);
  QFETCH(bool, armedBefore);
  QFETCH(bool, armed);
  Rig r;
  if (startUpAgeSec >= 0)
    r.state.StartUpTime = r.clock.now.addSecs(-startUpAgeSec);
  r.state.DesignerMode = designer;
  r.state.RestartWaitMinutes = 4;
  r.host.alarmsComplete = complete;
  QTimer *watchdog = r.cycle.HandleEventTimer();
  if (armedBefore)
    watchdog->start();
  r.cycle.HandleAlarms();
  QCOMPARE(r.host.log, QStringList{"HandleAlarms"});
  QCOMPARE(r.state.RestartWaitMinutes, complete ? 0 : 4);
  QCOMPARE(watchdog->isActive(), armed);
  QCOMPARE(watchdog->interval(), 10000);
}

void TestScanCycle::watchdogFiresWhenChainStalls() {
  Rig r;
  r.AddPort(0);
  r.state.StartUpTime = r.clock.now.addSecs(-61);
  r.cycle.HandleEventTimer()->setInterval(600);
  r.cycle.SetScanTimeSec(0.1);
  // Running cycles keep re-arming the watchdog past the start-up countdown.
  r.Run(1500);
  QVERIFY(r.host.log.contains("HandleAlarms"));
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
  QCOMPARE(r.host.quits, 0);
  // No more scans: the chain stops, and 600 ms after its last run (at 1420 ms) the watchdog asks
  // for a restart.
  r.state.RunMode = rmOffLine;
  r.Run(500);
  QCOMPARE(r.host.quits, 0);
  r.Run(40);
  QCOMPARE(r.host.quits, 1);
  QCOMPARE(r.errors, QStringList{"HandleEventTimer overrun. Reboot program. "});
  // The request arms the watchdog again: a station that did not go away asks once more a whole
  // interval later, and not before.
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
  r.Run(500);
  QCOMPARE(r.host.quits, 1);
  r.Run(120);
  QCOMPARE(r.host.quits, 2);
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
}

void TestScanCycle::watchdogSilentInDesignerMode() {
  Rig r;
  r.state.StartUpTime = r.clock.now.addSecs(-61);
  r.cycle.HandleEventTimer()->setInterval(100);
  r.cycle.HandleAlarms();
  QVERIFY(r.cycle.HandleEventTimer()->isActive());
  r.state.DesignerMode = true; // entered after the last alarm run
  r.Run(400);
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
  // A modal window open for a second: the main timer's ticks go on inside it.
  auto modal = [&] {
    if (++calls != 3)
      return;
    const int before = r.host.chains;
    r.Run(1000);
    chainsDuringWait = r.host.chains - before;
  };
  if (inChain)
    r.host.onPhone = modal;
  else
    r.host.onDuties = modal;
  r.Run(1600);
  QVERIFY2(chainsDuringWait >= 9, qPrintable(QString::number(chainsDuringWait)));
  QVERIFY2(r.host.chains >= 24, qPrintable(QString::number(r.host.chains)));
  QVERIFY(!r.cycle.TimerBusy());
}

void TestScanCycle::offLineStopsScansButDutiesRun() {
  Rig r;
  FakePort *port = r.AddPort(0);
  r.state.RunMode = rmOffLine;
  r.cycle.SetScanTimeSec(0.1);
  r.Run(600);
  QCOMPARE(r.host.duties, 6);
  QCOMPARE(port->starts, 0);
  QCOMPARE(r.host.chains, 0);
  r.state.RunMode = rmOnLine;
  r.Run(300);
  QCOMPARE(port->starts, 3);
  QCOMPARE(r.host.chains, 3);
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
  r.Run(3000);
  QCOMPARE(r.host.duties, 0);
  QCOMPARE(first->starts, 1);
}

void TestScanCycle::plcListRebuiltWhenBad() {
  Rig r;
  FakePort *old = r.AddPort(0);
  auto fresh = std::make_unique<FakePort>(&r.cycle, r.clock, 0);
  r.host.onCreatePLCList = [&] { r.host.ports = {fresh.get()}; };
  r.state.PlcListBad = true;
  r.cycle.WMStartScan();
  QVERIFY(!r.state.PlcListBad);
  QCOMPARE(r.host.log, QStringList{"CreatePLCList"});
  QCOMPARE(old->starts, 0);
  QCOMPARE(fresh->starts, 1);
  r.cycle.WMStartScan();
  QCOMPARE(r.host.log.count("CreatePLCList"), 1);
  r.Settle();
}

// A scan start that runs inside a port's start (a wait there that processes messages) must not
// free the port under its own call: the lists stay marked and the next scan start at the top
// rebuilds them.
void TestScanCycle::nestedScanStartLeavesTheListsAlone() {
  Rig r;
  FakePort *port = r.AddPort(0);
  bool nested = false;
  port->onStart = [&] {
    if (std::exchange(nested, true))
      return;
    r.state.PlcListBad = true;
    r.cycle.WMStartScan();
  };
  r.cycle.WMStartScan();
  QVERIFY(nested);
  QCOMPARE(r.host.log.count("CreatePLCList"), 0);
  QVERIFY(r.state.PlcListBad);
  r.Settle();
  r.cycle.WMStartScan();
  QCOMPARE(r.host.log.count("CreatePLCList"), 1);
  QVERIFY(!r.state.PlcListBad);
}

void TestScanCycle::listsFollowEditsWithoutScans_data() {
  QTest::addColumn<bool>("designer");
  QTest::newRow("off-line") << false;
  QTest::newRow("designer mode") << true;
}

// Where no port is scanned, marked lists are still rebuilt once a scan period, so that the PLC
// tab, the status panels and the PLC windows follow a saved PLC row.
void TestScanCycle::listsFollowEditsWithoutScans() {
  QFETCH(bool, designer);
  Rig r;
  FakePort *port = r.AddPort(0);
  r.cycle.SetScanTimeSec(0.1);
  if (designer)
    r.state.DesignerMode = true;
  else
    r.state.RunMode = rmOffLine;
  r.Run(200);
  QCOMPARE(r.host.log.count("CreatePLCList"), 0);
  r.state.PlcListBad = true;
  r.Run(200);
  QCOMPARE(r.host.log.count("CreatePLCList"), 1);
  QVERIFY(!r.state.PlcListBad);
  QCOMPARE(port->starts, 0);
  QCOMPARE(r.host.chains, 0);
}

void TestScanCycle::errorsReportedWithPrefixes() {
  Rig r;
  FakePort *first = r.AddPort(0);
  FakePort *second = r.AddPort(0);
  r.cycle.SetScanTimeSec(0.1);

  // A failing duty: reported, and the next working tick runs again.
  r.host.onDuties = [] { throw std::runtime_error("óra hiba"); };
  r.Run(200);
  QCOMPARE(r.host.duties, 2);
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
  r.Settle();

  // A failing chain step ends that cycle's chain; the message reaches the error channel and
  // the forced scan-done can be posted again.
  r.errors.clear();
  r.host.log.clear();
  r.host.onMap = [] { throw std::runtime_error("térkép"); };
  first->state = plc_Scan;
  postMessage(&r.cycle, WM_StartScan);
  r.Settle();
  QCOMPARE(r.errors, QStringList{"térkép"});
  QStringList unhandled;
  r.cycle.SetExceptionHandler([&](const QString &m) { unhandled << m; });
  r.errors.clear();
  r.host.log.clear();
  postMessage(&r.cycle, WM_ScanDone, 1);
  r.Settle();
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
