// TBlinkRadioGroup: the radio group of a map page, a titled frame of radio buttons, one per item,
// with the blinking of the object family. It blinks by hiding and showing itself, one blink period
// each.
#pragma once

#include "AbrakFont.h"
#include "ControlTimer.h"

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

class QRadioButton;
class QVBoxLayout;

namespace tarvindo {

class TBlinkRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit TBlinkRadioGroup(QWidget *parent = nullptr);
  ~TBlinkRadioGroup() override;

  // The group's title.
  QString Caption() const { return title(); }
  void SetCaption(const QString &value);
  // One radio button per item, in order; new items leave none chosen.
  QStringList Items() const { return FItems; }
  void SetItems(const QStringList &value);
  // The chosen item; -1 for none. A value outside the items chooses none. Setting it fires
  // nothing; choosing an item with the mouse or the keyboard fires OnClick.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool value) { setEnabled(value); }
  // The title's and the items' font and colour.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);
  // The colour the group is filled with.
  TColor Color() const { return FColor; }
  void SetColor(TColor value);

  // An item was clicked (ItemIndex is already that item).
  std::function<void(TBlinkRadioGroup *sender)> OnClick;
  // The mouse came over the group, or left it.
  std::function<void(TBlinkRadioGroup *sender)> OnMouseEnter;
  std::function<void(TBlinkRadioGroup *sender)> OnMouseLeave;

  // 0 steady; 1, 2 and any other value hide and show the group for 500, 1000 and 1500 ms each. A
  // negative value runs the timer but changes nothing. Stopping a running timer shows a hidden
  // group again.
  int Blinking() const { return FBlinking; }
  void SetBlinking(int n);

  // The group's one timer (as the object base's).
  virtual bool GetTimerRunning();
  virtual void TimerStart(int firstDelay, int interval);
  virtual void TimerStop();
  int TimerInterval() const { return timer_.Interval(); }
  int TimerPeriod() const { return timer_.Period(); }

  // The radio button of item 'index'.
  QRadioButton *Button(int index) const { return buttons_.at(size_t(index)); }

 protected:
  // One tick: the group's hidden state inverted.
  virtual void TimerEvent();
  // A tick as it arrives: re-arms the timer after a first delay, then TimerEvent.
  void TimerProc();
  void timerEvent(QTimerEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  void ButtonClicked(QRadioButton *button);
  void ApplyLook();

  TControlTimer timer_{this};
  int FBlinking = 0;
  QStringList FItems;
  int FItemIndex = -1;
  TFont FFont;
  TColor FColor = clBtnFace;
  QVBoxLayout *layout_;
  std::vector<QRadioButton *> buttons_;
};

} // namespace tarvindo
