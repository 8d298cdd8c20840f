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
    if (FBlinking > 0)
      ToggleHidden(*this);
  });
}

void TBlinkCheckBox::SetBlinking(int n) {
  ControlGuard(this, " proc: TBlinkCheckBox.SetBlinking   name: ", [&] {
    if (ChangeBlinkingByHiding(*this, FBlinking, n))
      update();
  });
}

} // namespace tarvindo
