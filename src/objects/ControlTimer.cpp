#include "ControlTimer.h"

#include <QTimerEvent>
#include <QWidget>

#include <climits>

namespace tarvindo {

namespace {

// The period as the desktop's window timers take it: unsigned, so a negative one is beyond the
// longest period and runs at it; below the shortest period of 10 ms it runs at 10 ms.
int PeriodOf(int ms) {
  if (ms < 0)
    return INT_MAX;
  return ms < 10 ? 10 : ms;
}

} // namespace

void TControlTimer::StartAt(int ms) {
  period_ = PeriodOf(ms);
  timer_.start(period_, owner_);
  FTimerID = 1;
}

void TControlTimer::Start(int firstDelay, int interval) {
  if (FTimerID != 0)
    return;
  FTimerInterval = interval;
  if (firstDelay != 0) {
    StartAt(firstDelay);
    FTimerFirstMessage = true;
  } else if (interval != 0) {
    StartAt(interval);
    FTimerFirstMessage = false;
  }
}

void TControlTimer::Stop() {
  if (FTimerID == 0)
    return;
  timer_.stop();
  FTimerID = 0;
}

bool TControlTimer::IsTick(const QTimerEvent *event) const {
  return FTimerID != 0 && event->timerId() == timer_.timerId();
}

void TControlTimer::Rearm() {
  if (!FTimerFirstMessage)
    return;
  FTimerFirstMessage = false;
  StartAt(FTimerInterval);
}

int BlinkPeriod(int blinking) {
  return blinking == 1 ? 500 : blinking == 2 ? 1000 : 1500;
}

void ToggleHidden(QWidget &control) {
  control.setHidden(!control.isHidden());
}

} // namespace tarvindo
