// The timer and the exception guard of the map objects that are ready-made controls rather than
// TAbra objects: the button, the check box and the radio group. The timer runs as TAbra's does: a
// first delay, then a steady interval, ignored while it runs, with the desktop window timer's
// limits on its period.
#pragma once

#include "AbrakLog.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <utility>

class QTimerEvent;

namespace tarvindo {

class TControlTimer {
 public:
  explicit TControlTimer(QObject *owner) : owner_(owner) {}

  bool Running() const { return FTimerID != 0; }
  // 'firstDelay' ms to the first tick, then every 'interval' ms (without a first delay, 'interval'
  // from the start). Ignored while the timer runs; (0, 0) starts nothing. A period below 10 ms runs
  // at 10 ms, a negative one at the longest period.
  void Start(int firstDelay, int interval);
  void Stop();
  // True when 'event' is a tick of this timer.
  bool IsTick(const QTimerEvent *event) const;
  // The first step of a tick: after the first delay the timer goes on at the interval.
  void Rearm();

  // The steady interval given at the last start (0 before any).
  int Interval() const { return FTimerInterval; }
  // The period the timer now runs at; 0 while it is stopped.
  int Period() const { return FTimerID != 0 ? period_ : 0; }

 private:
  void StartAt(int ms);

  QObject *owner_;
  QBasicTimer timer_;
  int period_ = 0;
  int FTimerID = 0; // 1 while the timer runs
  bool FTimerFirstMessage = false;
  int FTimerInterval = 0;
};

// The blink period of a Blinking value other than 0: 500 ms for 1, 1000 ms for 2, 1500 ms for any
// other value, negative ones included.
int BlinkPeriod(int blinking);

// Runs an operation's body of control 'o' in the object exception guard: a failure is logged as
// 'prefix' (" proc: <class.operation> ... name: "), the control's name, "  msg: " and the message.
template <class Body> bool ControlGuard(const QObject *o, const char *prefix, Body &&body) {
  return AbraGuard(
      [o, prefix] { return QString::fromLatin1(prefix) + o->objectName() + QStringLiteral("  msg: "); },
      std::forward<Body>(body));
}

} // namespace tarvindo
