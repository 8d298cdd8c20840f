// The timer, the blink rules and the exception guard of every blinking object of a map page: the
// self-painting TAbra objects and the ready-made controls (the button, the check box and the radio
// group) alike. Each object has one timer: a first delay, then a steady interval, ignored while it
// runs, with the desktop window timer's limits on its period.
#pragma once

#include "AbrakLog.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <utility>

class QTimerEvent;
class QWidget;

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

// The change of Blinking to 'n' that every blinking object makes, 'blinking' being the value it
// stores. Equal values change nothing (false). Otherwise a running timer is stopped and 'stopped'
// called, 'n' is stored and, unless it is 0, the timer starts with the blink period as first delay
// and interval (true). The timer is driven through the object's own GetTimerRunning, TimerStop and
// TimerStart.
template <class Object, class Stopped>
bool ChangeBlinking(Object &o, int &blinking, int n, Stopped &&stopped) {
  if (n == blinking)
    return false;
  if (o.GetTimerRunning()) {
    o.TimerStop();
    stopped();
  }
  blinking = n;
  if (n != 0)
    o.TimerStart(BlinkPeriod(n), BlinkPeriod(n));
  return true;
}

// The controls that blink by hiding (the check box, the radio group). Their ChangeBlinking shows
// a hidden control again when it stops a running timer. Their blink step inverts the control's own
// hidden flag; not isVisible(): on a page that is not shown the control is never visible, and
// inverting that would keep it hidden.
template <class Control> bool ChangeBlinkingByHiding(Control &control, int &blinking, int n) {
  return ChangeBlinking(control, blinking, n, [&control] {
    if (control.isHidden())
      control.show();
  });
}
void ToggleHidden(QWidget &control);

// Runs an operation's body of object 'o' in the object exception guard: a failure is logged as
// 'prefix' (" proc: <class.operation> ... name: "), the object's name, "  msg: " and the message.
template <class Body> bool ControlGuard(const QObject *o, const char *prefix, Body &&body) {
  return AbraGuard(
      [o, prefix] { return QString::fromLatin1(prefix) + o->objectName() + QStringLiteral("  msg: "); },
      std::forward<Body>(body));
}

} // namespace tarvindo
