#include "ModValueForm.h"

#include "DialogButtons.h"
#include "MessageBoxes.h"
#include "Screens.h"
#include "ValueEntry.h"
#include "ValueFormat.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace tarvindo {

namespace {

enum class TFamily { Minutes, Hundreds, Bcd };

TFamily FamilyOf(int fmt) {
  switch (fmt % 3) {
  case 0:
    return TFamily::Minutes;
  case 1:
    return TFamily::Hundreds;
  default:
    return TFamily::Bcd;
  }
}

void SetRed(QLabel *label, bool red) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Button));
  label->setPalette(p);
}

} // namespace

TTimeParts SplitTime(qint64 v, int fmt) {
  switch (FamilyOf(fmt)) {
  case TFamily::Minutes:
    return {v / 60, v % 60};
  case TFamily::Hundreds:
    return {v / 100, v % 100};
  case TFamily::Bcd:
    break;
  }
  return {(v / 4096) * 10 + ((v >> 8) & 0xF), ((v & 0xFF) / 16) * 10 + (v & 0xF)};
}

int ComposeTime(int fmt, int hour, int minute) {
  switch (FamilyOf(fmt)) {
  case TFamily::Minutes:
    return hour * 60 + minute;
  case TFamily::Hundreds:
    return hour * 100 + minute;
  case TFamily::Bcd:
    break;
  }
  return (hour / 10) * 4096 + (hour % 10) * 256 + (minute / 10) * 16 + minute % 10;
}

TModValueForm::TModValueForm(TScreens &screens)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), screens(&screens) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Érték módosítása"));
  const TOkCancelButtons buttons = NewOkCancelPair(this, QStringLiteral("OKÉ"), TEnterKey::Ok);
  cyBitBtn1 = buttons.Ok;
  cyBitBtn2 = buttons.Cancel;
  Info = new QLabel(this);
  Info->setObjectName(QStringLiteral("Info"));
  Info->setWordWrap(true);
  Info->setTextFormat(Qt::PlainText);
  Hour = new QSpinBox(this);
  Hour->setObjectName(QStringLiteral("Hour"));
  Hour->setRange(0, 23);
  Minute = new QSpinBox(this);
  Minute->setObjectName(QStringLiteral("Minute"));
  Minute->setRange(0, 59);
  for (QSpinBox *spin : {Hour, Minute}) {
    spin->setAlignment(Qt::AlignRight);
    spin->setAccelerated(true);
  }
  Min = new QLabel(this);
  Min->setObjectName(QStringLiteral("Min"));
  Max = new QLabel(this);
  Max->setObjectName(QStringLiteral("Max"));
  for (QLabel *label : {Min, Max}) {
    label->setAutoFillBackground(true);
    label->setTextFormat(Qt::PlainText);
    SetRed(label, false);
  }

  auto *grid = new QGridLayout(this);
  grid->addWidget(Info, 0, 0, 1, 2);
  grid->addWidget(Hour, 1, 0);
  grid->addWidget(Minute, 1, 1);
  grid->addWidget(Min, 2, 0);
  grid->addWidget(Max, 2, 1);
  grid->addWidget(cyBitBtn1, 3, 0);
  grid->addWidget(cyBitBtn2, 3, 1);
  setFixedSize(240, 170);

  connect(Hour, &QSpinBox::valueChanged, this, &TModValueForm::MarkLimits);
  connect(Minute, &QSpinBox::valueChanged, this, &TModValueForm::MarkLimits);
  connect(cyBitBtn1, &QPushButton::clicked, this, &TModValueForm::OkClick);
  connect(cyBitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void TModValueForm::SetValue(qint64 v) {
  const TTimeParts parts = SplitTime(v, Fmt);
  // Parts beyond a spin edit's range take its nearest end.
  Hour->setValue(int(std::clamp<qint64>(parts.hour, Hour->minimum(), Hour->maximum())));
  Minute->setValue(int(std::clamp<qint64>(parts.minute, Minute->minimum(), Minute->maximum())));
  MarkLimits();
}

int TModValueForm::Value() const {
  return ComposeTime(Fmt, Hour->value(), Minute->value());
}

void TModValueForm::MarkLimits() {
  const int t = Value();
  SetRed(Min, Minimum && t < *Minimum);
  SetRed(Max, Maximum && t > *Maximum);
}

void TModValueForm::OkClick() {
  // A number typed but not yet taken by its spin edit counts.
  Hour->interpretText();
  Minute->interpretText();
  const int t = Value();
  if (Maximum && t > *Maximum)
    ShowMessageBox(QStringLiteral("A megadott maximum értéknél nagyobb értéket akar beírni a PLC-be. "
                                  "Megengedett maximum: ") +
                   VarTypeStr(*Maximum, Fmt));
  if (Minimum && t < *Minimum)
    ShowMessageBox(QStringLiteral("A megadott minimum értéknél kisebb értéket akar beírni a PLC-be. "
                                  "Megengedett minimum: ") +
                   VarTypeStr(*Minimum, Fmt));
  if (screens)
    WriteEnteredValue(*screens, VarID, t);
  close();
}

void TModValueForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect s = screen->geometry();
  QPoint at = pos();
  if (at.x() + width() > s.x() + s.width())
    at.setX(s.x() + s.width() - width());
  if (at.y() + height() > s.y() + s.height())
    at.setY(s.y() + s.height() - height());
  move(at);
}

void TModValueForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1 && screens) {
    screens->Host().HH(QStringLiteral("változóértékmegadás"));
    return;
  }
  QWidget::keyPressEvent(event);
}

} // namespace tarvindo
