// TBlinkCheckBox: the check box of a map page, the owner-drawn check box with the blinking of the
// object family. It blinks by hiding and showing itself, one blink period each; it has no
// highlight phase.
#pragma once

#include "CheckBoxEx.h"
#include "ControlTimer.h"

namespace tarvindo {

class TBlinkCheckBox : public TCheckboxEx {
  Q_OBJECT

 public:
  explicit TBlinkCheckBox(QWidget *parent = nullptr);
  ~TBlinkCheckBox() override;

  // 0 steady; 1, 2 and any other value hide and show the control for 500, 1000 and 1500 ms each.
  // A negative value runs the timer but changes nothing. Stopping a running timer shows a hidden
  // control again.
  int Blinking() const { return FBlinking; }
  void SetBlinking(int n);

  // The control's one timer (as the object base's).
  virtual bool GetTimerRunning();
  virtual void TimerStart(int firstDelay, int interval);
  virtual void TimerStop();
  int TimerInterval() const { return timer_.Interval(); }
  int TimerPeriod() const { return timer_.Period(); }

 protected:
  // One tick: the control's hidden state inverted.
  virtual void TimerEvent();
  // A tick as it arrives: re-arms the timer after a first delay, then TimerEvent.
  void TimerProc();
  void timerEvent(QTimerEvent *event) override;

 private:
  TControlTimer timer_{this};
  int FBlinking = 0;
};

} // namespace tarvindo
