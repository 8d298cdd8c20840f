// The alarm engine where the station runs it: a real scan driver whose after-scan chain calls it
// from the fifth cycle on, its clock stepped; the decoding that clears bit 1 of the alarm word at
// the start of every cycle; a real PLC object whose time-out counter raises and clears the
// communication alarm; the watchdog armed only after a complete run.
#include "AlarmFixture.h"
#include "CommFixture.h"
#include "PlcFrm.h"
#include "PlcPorts.h"
#include "RuntimeEngine.h"
#include "ScanCycle.h"
#include "ValuesNow.h"

#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The steps above the runtime: the alarm handling is the real one, the rest do nothing.
struct TCycleHost : IScanHost, IRuntimeHost {
  explicit TCycleHost(IAlarms &alarms) : alarms(alarms) {}
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override { return alarms.HandleAlarms(); }
  void TerkepFrissites() override {}
  void HandlePhone() override {}
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override { ++quits; }
  bool AktualTabShown() const override { return false; }
  bool GrafikonTabShown() const override { return false; }

  IAlarms &alarms;
  int quits = 0;
};

// The runtime engine's decoding (real: it clears bit 1); no history.
struct TCycleEngine : TRuntimeEngineStandIn {
  TCycleEngine(TRuntimeContext &context, IRuntimeHost &host) : valuesNow(context, host) {}
  void SetValuesNowT() override { valuesNow.SetValuesNowT(); }
  TValuesNow valuesNow;
};

// The PLC list: one real PLC object.
struct TOnePlc : TPlcPortsStandIn {
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  std::vector<TPlcForm *> plcs;
};

struct TCycleRig {
  TCycleRig() {
    f.run.StartUpTime = f.now;
    cycle.SetClock([this] { return f.now; });
    cycle.SetErrorReporter([this](const QString &t) { f.errors << t; });
    cycle.SetExceptionHandler([this](const QString &t) { f.errors << QStringLiteral("exception: ") + t; });
  }
  // One completed cycle 'secs' after the last.
  void Cycle(int secs = 1) {
    f.now = f.now.addSecs(secs);
    cycle.WMScanDone(1);
    QCoreApplication::sendPostedEvents(&f.eventTarget);
  }
  QTimer &Watchdog() { return *cycle.HandleEventTimer(); }

  TAlarmFixture f{QStringLiteral("sqlite")};
  TCycleHost host{f.alarms};
  TCycleEngine engine{f.context, host};
  TScanCycle cycle{host, f.context, engine};
};

} // namespace

class TestAlarmCycle : public QObject {
  Q_OBJECT

 private slots:
  void plcTimeOut();
  void watchdogAfterTheFirstMinute();
  void watchdogNotInDesignerMode();
  void watchdogKeptAfterAnError();
};

// A real PLC object whose replies stop for its alarm time-out and come back: from the fifth cycle
// the alarm handling runs; " plc hiba!" and bit 1 in every cycle with one alarm; then the release
// and " plc rendben!" for 60 s.
void TestAlarmCycle::plcTimeOut() {
  TCycleRig r;
  fixture::TTestHost portHost;
  TCommContext comm{r.f.dm, portHost, {}};
  TPlcForm plc(comm);
  plc.DmPlcT.Open();
  plc.DmPlcT.Append();
  plc.DmPlcT.FieldByName("Name").SetAsString(QStringLiteral("Kazán"));
  plc.DmPlcT.FieldByName("ALarmOut").SetAsInteger(2);
  plc.DmPlcT.Post();
  TOnePlc ports;
  ports.plcs.push_back(&plc);
  r.f.context.Plcs = &ports;
  r.f.Engine().SetPlcView(std::make_unique<TPlcListAlarmView>(r.f.context));

  plc.SetTimeOuts(20); // two seconds without a reply
  QVERIFY(plc.PlcError && plc.UjRiasztas);
  for (int i = 1; i <= 4; ++i)
    r.Cycle();
  QVERIFY(plc.UjRiasztas); // the alarm handling has not run yet
  QCOMPARE(r.f.Count(QStringLiteral("Alarms")), 0);
  for (int i = 5; i <= 8; ++i) {
    r.Cycle();
    QCOMPARE(r.f.run.JelzoW & 1, 1);
    QCOMPARE(r.f.Engine().AlarmText(), QStringLiteral("Kazán plc hiba!"));
  }
  QVERIFY(!plc.UjRiasztas);
  QCOMPARE(r.f.AlarmRows(), QStringList{"Kazán plc hiba! 1 NULL NULL"});
  QCOMPARE(r.f.Sounds().Calls, QStringList{"StartAlarmSound"});

  plc.SetTimeOuts(0); // a reply
  QVERIFY(!plc.PlcError && plc.RiasztasTorles);
  r.Cycle();
  QVERIFY(!plc.RiasztasTorles);
  QCOMPARE(r.f.run.JelzoW & 1, 0);
  QCOMPARE(r.f.AlarmRows().last(), QStringLiteral("Kazán plc rendben! 0 NULL NULL"));
  r.Cycle(59);
  QCOMPARE(r.f.Engine().AlarmText(), QStringLiteral("Kazán plc rendben!"));
  r.Cycle(1);
  QCOMPARE(r.f.Engine().AlarmText(), QString());
  QVERIFY2(r.f.Errors().isEmpty(), qPrintable(r.f.Errors().join(QLatin1Char('|'))));
}

void TestAlarmCycle::watchdogAfterTheFirstMinute() {
  TCycleRig r;
  r.f.run.RestartWaitMinutes = 2;
  for (int i = 1; i <= 60; ++i)
    r.Cycle();
  QCOMPARE(r.f.run.RestartWaitMinutes, 0);
  QVERIFY(!r.Watchdog().isActive());
  r.Cycle();
  QVERIFY(r.Watchdog().isActive());
  QCOMPARE(r.Watchdog().interval(), 10000);
  r.cycle.HandleEventTimerTimer();
  QCOMPARE(r.host.quits, 1);
  QCOMPARE(r.f.errors.last(), QStringLiteral("HandleEventTimer overrun. Reboot program. "));
}

void TestAlarmCycle::watchdogNotInDesignerMode() {
  TCycleRig r;
  r.f.now = r.f.now.addSecs(120);
  r.Cycle();
  r.Cycle();
  r.Cycle();
  r.Cycle();
  r.Cycle();
  QVERIFY(r.Watchdog().isActive());
  r.f.run.DesignerMode = true;
  r.Cycle();
  QVERIFY(!r.Watchdog().isActive());
  r.cycle.HandleEventTimerTimer();
  QCOMPARE(r.host.quits, 0);
}

// A run whose steps after the condition pass fail leaves the arming of the run before it and the
// restart-wait count as they are; the next complete run arms anew.
void TestAlarmCycle::watchdogKeptAfterAnError() {
  TCycleRig r;
  struct TFailingViews : TAlarmViewsStandIn {
    void ShowAlarmLines(const TAlarmLines &lines, bool repaint) override {
      if (failing)
        throw std::runtime_error("nincs ablak");
      TAlarmViewsStandIn::ShowAlarmLines(lines, repaint);
    }
    bool failing = false;
  };
  auto views = std::make_unique<TFailingViews>();
  TFailingViews &failingViews = *views;
  r.f.Engine().SetViews(std::move(views));
  r.f.Condition(1, {{"ExpOn", "V1>0"}, {"StrOn", "Magas szint"}, {"AlarmOn", true}});
  r.f.now = r.f.now.addSecs(120);
  for (int i = 1; i <= 5; ++i)
    r.Cycle();
  QVERIFY(r.Watchdog().isActive());
  failingViews.failing = true;
  r.f.run.RestartWaitMinutes = 3;
  r.f.SetVar(1, 1);
  r.Cycle();
  QCOMPARE(r.f.Errors(QStringLiteral("Hiba új riasztás felvételekor!")).size(), 1);
  QVERIFY(r.Watchdog().isActive());
  QCOMPARE(r.f.run.RestartWaitMinutes, 3);
  // Not armed before: a failing run does not arm it.
  r.Watchdog().stop();
  r.Cycle();
  QVERIFY(!r.Watchdog().isActive());
  failingViews.failing = false;
  r.Cycle();
  QVERIFY(r.Watchdog().isActive());
  QCOMPARE(r.f.run.RestartWaitMinutes, 0);
}

QTEST_GUILESS_MAIN(TestAlarmCycle)
#include "tst_alarmcycle.moc"
