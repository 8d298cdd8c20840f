#include "ScanCycle.h"

#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "Messages.h"
#include "PlcPorts.h"
#include "Rounding.h"
#include "RuntimeEngine.h"

#include <QScopeGuard>
#include <QTimer>

#include <climits>
#include <exception>

namespace tarvindo {

namespace {

constexpr int WatchdogIntervalMs = 10000;
constexpr int MinScanPeriodMs = 100;
// The watchdog is armed only once the program has run this long, so that a slow start-up
// (opening screens, connecting PLCs) does not count as a stalled cycle.
constexpr qint64 WatchdogGraceMs = 60000;

} // namespace

TScanCycle::TScanCycle(IScanHost &host, TRuntimeContext &context, IRuntimeEngine &engine, QObject *parent)
    : QObject(parent), host(host), context(context), run(context.Run), engine(&engine),
      timer1(new QTimer(this)), handleEventTimer(new QTimer(this)),
      clock([] { return QDateTime::currentDateTime(); }), reporter([](const QString &t) { WErrorInfo(t); }) {
  timer1->setInterval(MainTimerIntervalMs);
  timer1->setTimerType(Qt::PreciseTimer);
  // Queued: Qt never fires a timer again while its own timeout is being delivered, so a direct
  // connection would stop the ticks during a modal wait inside a tick. Posted, the tick returns
  // at once to the timer and later ticks run nested in such a wait.
  connect(timer1, &QTimer::timeout, this, &TScanCycle::OnTimer1, Qt::QueuedConnection);
  handleEventTimer->setInterval(WatchdogIntervalMs);
  connect(handleEventTimer, &QTimer::timeout, this, &TScanCycle::HandleEventTimerTimer);
}

TScanCycle::~TScanCycle() = default;

int TScanCycle::ScanPeriodFromSeconds(double seconds) {
  const double ms = RoundHalfEven(seconds * 1000.0);
  if (!(ms >= MinScanPeriodMs)) // NaN lands here too
    return MinScanPeriodMs;
  if (ms > INT_MAX)
    return INT_MAX;
  return static_cast<int>(ms);
}

void TScanCycle::SetScanTimeSec(double seconds) {
  run.ScanPeriod = ScanPeriodFromSeconds(seconds);
}

void TScanCycle::SetClock(std::function<QDateTime()> c) {
  clock = std::move(c);
}

void TScanCycle::SetErrorReporter(std::function<void(const QString &)> r) {
  reporter = std::move(r);
}

void TScanCycle::SetExceptionHandler(std::function<void(const QString &)> h) {
  exceptionHandler = std::move(h);
}

QDateTime TScanCycle::Now() const {
  return clock();
}

void TScanCycle::Report(const QString &text) const {
  reporter(text);
}

const std::vector<TScanPort *> &TScanCycle::PortList() const {
  static const std::vector<TScanPort *> none;
  return context.Plcs ? context.Plcs->PortList() : none;
}

void TScanCycle::CreatePLCList() {
  if (context.Plcs)
    context.Plcs->CreatePLCList();
  host.StatusInfoSizeing();
}

void TScanCycle::OnTimer1() {
  // A tick posted just before the timer was disabled is not run.
  if (timer1->isActive())
    Timer1Timer();
}

void TScanCycle::Timer1Timer() {
  // A tick that finds the flag set belongs inside a modal window or a message-processing wait of
  // an earlier tick: it returns and clears the flag, so the tick after it works normally and the
  // scan cycle goes on while the earlier tick waits.
  if (timerBusy) {
    timerBusy = false;
    return;
  }
  TFlagGuard busy(timerBusy);
  try {
    const QDateTime now = Now();
    if (lastCycleStart.isValid() && qAbs(lastCycleStart.msecsTo(now)) < run.ScanPeriod)
      return;
    if (run.FInFormClose)
      return;
    if (run.DesignerMode) {
      run.RestartWaitMinutes = 0;
      // The lists follow the project's edits here too; such a start starts no port.
      if (run.PlcListBad)
        postMessage(this, WM_StartScan, 0, 0);
      return;
    }
    lastCycleStart = now;
    postMessage(this, WM_StartScan, 0, 0);
    engine->PeriodicDuties();
  } catch (...) {
    Report(QStringLiteral("Error in timer1> ") + CurrentExceptionText());
  }
}

// The lists are rebuilt only at the top of a start: one nested in a port's call (in a wait there
// that processes events) would free the port under it, so it leaves them for the next start. They
// follow the edits also off-line and in designer mode, where no port is started.
void TScanCycle::WMStartScan() {
  if (startingScan) {
    StartPorts();
    return;
  }
  TFlagGuard starting(startingScan);
  if (run.PlcListBad) {
    try {
      run.PlcListBad = false;
      CreatePLCList();
    } catch (...) {
      Report(QStringLiteral("Error in readregs> ") + CurrentExceptionText());
      return;
    }
  }
  StartPorts();
}

void TScanCycle::StartPorts() {
  if (run.RunMode == rmOffLine || run.DesignerMode)
    return;
  try {
    bool anyNotDone = false;
    // Indexed, and the list asked again each round: a port's start may process messages.
    for (std::size_t i = 0; i < PortList().size(); ++i) {
      TScanPort *port = PortList()[i];
      const TPortState state = port->State();
      if (state == plc_Done || state == plc_NoConnection || state == plc_WaitForNode) {
        port->StartScan();
        // A start that only began a connect (or found none) sends no row and posts no scan-done:
        // a peer that takes every connection and drops it at once would otherwise leave the
        // chain waiting for a port that never scans.
        const TPortState after = port->State();
        if (state == plc_NoConnection || (after != plc_Scan && after != plc_Done))
          anyNotDone = true;
      } else {
        anyNotDone = true;
      }
      if (run.FInFormClose)
        break;
    }
    if (anyNotDone && !forcedScanDonePending) {
      forcedScanDonePending = true;
      postMessage(this, WM_ScanDone, 1, 0);
    }
  } catch (...) {
    Report(QStringLiteral("Error in readregs> ") + CurrentExceptionText());
  }
}

void TScanCycle::WMScanDone(qintptr wParam) {
  // However this handler ends, no forced scan-done is pending any more.
  const auto noLongerPending = qScopeGuard([this] { forcedScanDonePending = false; });
  if (wParam != 1) {
    for (TScanPort *port : PortList())
      if (port->State() != plc_Done)
        return;
  }
  RunAfterScanChain();
}

void TScanCycle::RunAfterScanChain() {
  // No handler here: each step reports its own failures, and one that escapes ends the chain
  // of this cycle.
  engine->SetValuesNowT();
  if (startUpCountdown > 0)
    --startUpCountdown;
  if (startUpCountdown == 0)
    HandleAlarms();
  if (run.SkipSave > 0) {
    --run.SkipSave;
  } else {
    engine->AdatMentes();
    engine->SaveStack();
  }
  const QDateTime mapStart = Now();
  host.TerkepFrissites();
  const qint64 ms = mapStart.msecsTo(Now());
  if (ms > 1)
    host.ShowMapRefreshTime(QStringLiteral("Térkép  ") + QString::number(ms) + QStringLiteral(" ms"));
  host.HandlePhone();
}

void TScanCycle::HandleAlarms() {
  if (inHandleAlarms) {
    Report(QStringLiteral("HandleAlarms overrun!"));
    return;
  }
  TFlagGuard running(inHandleAlarms);
  if (!host.HandleAlarms())
    return;
  run.RestartWaitMinutes = 0;
  handleEventTimer->stop();
  if (!run.DesignerMode && run.StartUpTime.isValid() && run.StartUpTime.msecsTo(Now()) > WatchdogGraceMs)
    handleEventTimer->start();
}

void TScanCycle::HandleEventTimerTimer() {
  handleEventTimer->stop();
  if (run.DesignerMode)
    return;
  Report(QStringLiteral("HandleEventTimer overrun. Reboot program. "));
  host.QuitForRestart();
  // Armed again: a restart that does not come (a modal wait holds the loop, the new instance
  // cannot start) must not leave the station running on unwatched.
  handleEventTimer->start();
}

void TScanCycle::customEvent(QEvent *e) {
  const TMessageEvent *m = AsMessage(e);
  if (!m)
    return QObject::customEvent(e);
  // Nothing may leave an event handler by an exception: what a step did not catch is reported
  // here, as the application's handler would.
  try {
    if (m->Msg == WM_StartScan)
      WMStartScan();
    else if (m->Msg == WM_ScanDone)
      WMScanDone(m->WParam);
  } catch (...) {
    const QString message = CurrentExceptionText();
    if (exceptionHandler)
      exceptionHandler(message);
    else
      Report(message);
  }
}

} // namespace tarvindo
