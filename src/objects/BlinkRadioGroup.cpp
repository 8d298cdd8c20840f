#include "BlinkRadioGroup.h"

#include <QRadioButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace tarvindo {

TBlinkRadioGroup::TBlinkRadioGroup(QWidget *parent) : QGroupBox(parent), layout_(new QVBoxLayout(this)) {
  setAutoFillBackground(true);
  ApplyLook();
}

TBlinkRadioGroup::~TBlinkRadioGroup() = default;

void TBlinkRadioGroup::SetCaption(const QString &value) {
  if (value != title())
    setTitle(value);
}

void TBlinkRadioGroup::SetItems(const QStringList &value) {
  if (value == FItems)
    return;
  FItems = value;
  FItemIndex = -1;
  for (QRadioButton *b : buttons_)
    delete b;
  buttons_.clear();
  for (const QString &item : FItems) {
    auto *b = new QRadioButton(item, this);
    connect(b, &QRadioButton::clicked, this, [this, b] { ButtonClicked(b); });
    layout_->addWidget(b);
    buttons_.push_back(b);
  }
}

void TBlinkRadioGroup::SetItemIndex(int value) {
  if (value < 0 || value >= int(buttons_.size()))
    value = -1;
  if (value == FItemIndex)
    return;
  FItemIndex = value;
  // A radio button of an exclusive set refuses to be unchecked while it is the checked one: the
  // set is loosened for the change, so that none may be chosen.
  for (QRadioButton *b : buttons_) {
    b->setAutoExclusive(false);
    b->setChecked(false);
  }
  if (FItemIndex >= 0)
    buttons_[size_t(FItemIndex)]->setChecked(true);
  for (QRadioButton *b : buttons_)
    b->setAutoExclusive(true);
}

void TBlinkRadioGroup::ButtonClicked(QRadioButton *button) {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == button)
      FItemIndex = int(i);
  if (OnClick)
    OnClick(this);
}

void TBlinkRadioGroup::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  ApplyLook();
}

void TBlinkRadioGroup::SetColor(TColor value) {
  if (value == FColor)
    return;
  FColor = value;
  ApplyLook();
}

void TBlinkRadioGroup::ApplyLook() {
  setFont(QFontOf(FFont));
  QPalette colors = palette();
  colors.setColor(QPalette::Window, QColorOf(FColor));
  colors.setColor(QPalette::WindowText, QColorOf(FFont.Color));
  colors.setColor(QPalette::ButtonText, QColorOf(FFont.Color));
  setPalette(colors);
}

void TBlinkRadioGroup::enterEvent(QEnterEvent *event) {
  QGroupBox::enterEvent(event);
  if (OnMouseEnter)
    OnMouseEnter(this);
}

void TBlinkRadioGroup::leaveEvent(QEvent *event) {
  QGroupBox::leaveEvent(event);
  if (OnMouseLeave)
    OnMouseLeave(this);
}

bool TBlinkRadioGroup::GetTimerRunning() {
  bool running = false;
  ControlGuard(this, " proc: TBlinkRadioGroup.GetTimerRunning  name: ", [&] { running = timer_.Running(); });
  return running;
}

void TBlinkRadioGroup::TimerStart(int firstDelay, int interval) {
  ControlGuard(this,
               " proc: TBlinkRadioGroup.TimerStart   name: ", [&] { timer_.Start(firstDelay, interval); });
}

void TBlinkRadioGroup::TimerStop() {
  ControlGuard(this, " proc: TBlinkRadioGroup.TimerStop  name: ", [&] { timer_.Stop(); });
}

void TBlinkRadioGroup::TimerProc() {
  ControlGuard(this, " proc: TBlinkRadioGroup.TimerProc   name: ", [&] {
    timer_.Rearm();
    TimerEvent();
  });
}

void TBlinkRadioGroup::timerEvent(QTimerEvent *event) {
  if (timer_.IsTick(event))
    TimerProc();
  else
    QGroupBox::timerEvent(event);
}

void TBlinkRadioGroup::TimerEvent() {
  ControlGuard(this, " proc: TBlinkRadioGroup.TimerEvent   name: ", [&] {
    if (FBlinking > 0)
      ToggleHidden(*this);
  });
}

void TBlinkRadioGroup::SetBlinking(int n) {
  ControlGuard(this, " proc: TBlinkRadioGroup.SetBlinking   name: ", [&] {
    if (ChangeBlinkingByHiding(*this, FBlinking, n))
      update();
  });
}

} // namespace tarvindo
