// The scan-cycle driver: the main timer, the start of a scan on every idle port, and the
// after-scan chain that runs once the ports are done.
#pragma once

#include "PortState.h"
#include "RunState.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTimer;

namespace tarvindo {

class IRuntimeEngine;
struct TRuntimeContext;

// What the driver calls above the runtime engine: the steps of the after-scan chain that belong to
// the alarms, the screens and the phone, the status bar, and the restart. The main form implements
// it.
class IScanHost {
 public:
  virtual ~IScanHost() = default;

  // Lays the status bar out for the PLC list the driver has just rebuilt.
  virtual void StatusInfoSizeing() = 0;
  // The body of the alarm and event handling; the driver's HandleAlarms wraps it. False when the
  // steps after the condition pass did not complete (an error was reported there).
  virtual bool HandleAlarms() = 0;
  // Refreshes the visible screens.
  virtual void TerkepFrissites() = 0;
  // Works the call and SMS queue.
  virtual void HandlePhone() = 0;
  // Shows 'text' in the last panel of the status bar.
  virtual void ShowMapRefreshTime(const QString &text) = 0;
  // Asks for a restart of the program and ends the message loop.
  virtual void QuitForRestart() = 0;
};

// Drives the scan cycle: Timer1 ticks every 20 ms and starts a cycle once per scan period by
// posting WM_StartScan to itself; WM_StartScan rebuilds the PLC and port lists when they are
// marked (PlcListBad, the only road to a rebuild while the station runs) and starts a scan on
// every idle port; the ports post WM_ScanDone to the driver itself, which runs the after-scan
// chain when every port is done, or at once (forced) when a port was busy or without connection
// at the start of the cycle, or its start only began a connect. The ports are the context's; decoding,
// history, record stacks and the tick's duties are the runtime engine's steps, called directly; only the
// steps above the runtime go to the host. Everything runs on the thread of the object. The modes, counters
// and the scan period it reads and sets live in the run state.
class TScanCycle : public QObject {
  Q_OBJECT

 public:
  // The interval of Timer1; the alarm handling counts the ring of a new alarm down by it.
  static constexpr int MainTimerIntervalMs = 20;

  TScanCycle(IScanHost &host, TRuntimeContext &context, IRuntimeEngine &engine, QObject *parent = nullptr);
  ~TScanCycle() override;

  // The engine whose steps the cycle runs; the composition root puts another in place when it
  // changes its engine.
  void SetEngine(IRuntimeEngine &engine) { this->engine = &engine; }

  // The scan period for a scan time of 'seconds': rounded to whole ms, at least 100 ms.
  static int ScanPeriodFromSeconds(double seconds);
  // Sets the scan period from the scan-time setting (seconds).
  void SetScanTimeSec(double seconds);
  int ScanPeriod() const { return run.ScanPeriod; }

  // The handlers, callable directly as well as through the timers and posted messages.
  void Timer1Timer();
  void WMStartScan();
  void WMScanDone(qintptr wParam);
  // The alarm handling of one completed cycle: guarded against re-entry ("HandleAlarms
  // overrun!"), runs the host's body, then, only when that completed, resets the restart-wait
  // minutes and re-arms the watchdog: a body that failed leaves an earlier arming running.
  void HandleAlarms();
  void HandleEventTimerTimer();

  // The 20 ms main timer; enabled by the first activation, disabled by the shutdown.
  QTimer *Timer1() const { return timer1; }
  // The 10 s watchdog, armed by each run of the alarm handling, and again by the restart it asks
  // for.
  QTimer *HandleEventTimer() const { return handleEventTimer; }

  int StartUpCountdown() const { return startUpCountdown; }
  bool ForcedScanDonePending() const { return forcedScanDonePending; }
  bool TimerBusy() const { return timerBusy; }

  // The clock of the cycle gate, the watchdog's start-up check and the map refresh time; the
  // system clock unless replaced (tests and benchmarks step it by hand).
  void SetClock(std::function<QDateTime()> clock);
  // Where error texts go; WErrorInfo unless replaced.
  void SetErrorReporter(std::function<void(const QString &)> reporter);
  // Receives the message of an exception that a step of the after-scan chain did not catch, in
  // place of the application's exception handler (an exception must not leave an event handler);
  // the error reporter unless replaced.
  void SetExceptionHandler(std::function<void(const QString &)> handler);

 protected:
  void customEvent(QEvent *e) override;

 private:
  QDateTime Now() const;
  void Report(const QString &text) const;
  void RunAfterScanChain();
  void OnTimer1();
  // The ports of the context's lists, in list order; none without lists. The list may change
  // inside CreatePLCList.
  const std::vector<TScanPort *> &PortList() const;
  // Frees and rebuilds the PLC and port lists, then the status bar follows them.
  void CreatePLCList();
  // WM_StartScan after the lists: a scan on every idle port, and the forced WM_ScanDone when a
  // port is busy or without connection.
  void StartPorts();

  IScanHost &host;
  TRuntimeContext &context;
  TRunState &run;
  IRuntimeEngine *engine;
  QTimer *timer1 = nullptr;
  QTimer *handleEventTimer = nullptr;
  std::function<QDateTime()> clock;
  std::function<void(const QString &)> reporter;
  std::function<void(const QString &)> exceptionHandler;

  QDateTime lastCycleStart; // invalid until the first cycle: the first tick starts one
  bool timerBusy = false;
  bool startingScan = false; // a WM_StartScan is under way; one nested in it leaves the lists alone
  bool forcedScanDonePending = false;
  bool inHandleAlarms = false;
  int startUpCountdown = 5;
};

} // namespace tarvindo
