#include "BlinkCheckBox.h"

#include <QTimerEvent>

namespace tarvindo {

TBlinkCheckBox::TBlinkCheckBox(QWidget *parent) : TCheckboxEx(parent) {}

TBlinkCheckBox::~TBlinkCheckBox() = default;

bool TBlinkCheckBox::GetTimerRunning() {
  bool running = false;
  ControlGuard(this, " proc: TBlinkCheckBox.GetTimerRunning   name: ", [&] { running = timer_.Running(); });
  return running;
}

void TBlinkCheckBox::TimerStart(int firstDelay, int interval) {
  ControlGuard(this,
               " proc: TBlinkCheckBox.TimerStart   name: ", [&] { timer_.Start(firstDelay, interval); });
}

void TBlinkCheckBox::TimerStop() {
  ControlGuard(this, " proc: TBlinkCheckBox.TimerStop   name: ", [&] { timer_.Stop(); });
}

void TBlinkCheckBox::TimerProc() {
  ControlGuard(this, " proc: TBlinkCheckBox.TimerProc   name: ", [&] {
    timer_.Rearm();
    TimerEvent();
  });
}

void TBlinkCheckBox::timerEvent(QTimerEvent *event) {
  if (timer_.IsTick(event))
    TimerProc();
  else
    TCheckboxEx::timerEvent(event);
}

void TBlinkCheckBox::TimerEvent() {
  ControlGuard(this, " proc: TBlinkCheckBox.TimerEvent   name: ", [&] {
    if (FBlinking <= 0)
      return;
    // The control's own hidden flag, not isVisible(): on a page that is not shown the control is
    // never visible, and inverting that would keep it hidden.
    setHidden(!isHidden());
  });
}

void TBlinkCheckBox::SetBlinking(int n) {
  ControlGuard(this, " proc: TBlinkCheckBox.SetBlinking   name: ", [&] {
    if (n == FBlinking)
      return;
    if (GetTimerRunning()) {
      TimerStop();
      if (isHidden())
        show();
    }
    FBlinking = n;
    if (n != 0)
      TimerStart(BlinkPeriod(n), BlinkPeriod(n));
    update();
  });
}

} // namespace tarvindo
