#include "CheckBoxEx.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tarvindo {

namespace {

// The desktop's rectangle from (left, top) to (right, bottom), the right and bottom edges outside.
QRect GdiRect(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// The desktop's focus rectangle: a dotted frame on the edge pixels of 'r' that inverts what lies
// under it, so drawing it twice takes it away. An empty rectangle draws nothing.
void DrawFocusRect(QPainter &p, const QRect &r) {
  if (r.width() <= 0 || r.height() <= 0)
    return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  QPen dots(Qt::black, 0);
  dots.setDashPattern({1, 1});
  p.setPen(dots);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}

} // namespace

bool HasExactFamily(const QStringList &families, const QString &family) {
  return families.contains(family, Qt::CaseSensitive);
}

TCheckboxEx::TCheckboxEx(QWidget *parent) : QWidget(parent) {
  // Reached by the tab key; a click takes the focus itself (Click), and only when enabled.
  setFocusPolicy(Qt::TabFocus);
  // Mouse moves without a button held mark the control hot.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FCheckFont = FFont;
  if (HasExactFamily(QFontDatabase::families(), ArialUnicodeMS))
    FCheckFont.Name = ArialUnicodeMS;
  UpdateLayout();
}

TCheckboxEx::~TCheckboxEx() = default;

void TCheckboxEx::SetCaption(const QString &value) {
  if (value == FCaption)
    return;
  FCaption = value;
  update();
}

void TCheckboxEx::SetChecked(bool value) {
  if (value == FChecked)
    return;
  FChecked = value;
  update();
}

void TCheckboxEx::SetPadding(int value) {
  if (value == FPadding)
    return;
  FPadding = value;
  UpdateLayout();
  update();
}

void TCheckboxEx::SetCheckChar(char16_t value) {
  if (value == FCheckChar)
    return;
  FCheckChar = value;
  // The mark shows only on a checked box.
  if (FChecked)
    update();
}

void TCheckboxEx::SetCrossType(TCrossType value) {
  if (value == FCrossType)
    return;
  FCrossType = value;
  if (FChecked)
    update();
}

void TCheckboxEx::SetCheckColor(TColor value) {
  if (value == FCheckColor)
    return;
  FCheckColor = value;
  update();
}

void TCheckboxEx::SetFullSizeCheck(bool value) {
  if (value == FFullSizeCheck)
    return;
  FFullSizeCheck = value;
  // The box's size and the caption's place change with it, not only at the next resize.
  UpdateLayout();
  update();
}

void TCheckboxEx::SetCheckFont(const TFont &value) {
  if (value == FCheckFont)
    return;
  FCheckFont = value;
  update();
}

void TCheckboxEx::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  update();
}

void TCheckboxEx::SetColor(TColor value) {
  if (value == FColor)
    return;
  FColor = value;
  update();
}

void TCheckboxEx::Click() {
  if (OnClick)
    OnClick(this);
  if (!isEnabled())
    return;
  SetChecked(!FChecked);
  setFocus(Qt::MouseFocusReason);
}

void TCheckboxEx::UpdateHoverState() {
  int state = 1;
  if (FMouseHover)
    state = 2;
  if (leftDown_ || (spaceDown_ && hasFocus()))
    state = 3;
  if (state == FHoverState)
    return;
  FHoverState = state;
  update();
}

QRect TCheckboxEx::CheckRect() const {
  EnsureLayout();
  return FCheckRect;
}

QRect TCheckboxEx::TextRect() const {
  EnsureLayout();
  return FTextRect;
}

void TCheckboxEx::EnsureLayout() const {
  if (size() != layoutSize_)
    UpdateLayout();
}

void TCheckboxEx::UpdateLayout() const {
  // The style's check-box indicator stands for the desktop theme's check-box part.
  FCheckWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  FCheckHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  const int cw = width();
  const int ch = height();
  FCheckRect = GdiRect(0, (ch - FCheckHeight) / 2, FCheckWidth, (ch + FCheckHeight) / 2);
  if (FFullSizeCheck) {
    FCheckRect = GdiRect(0, 0, ch - 1, ch - 1);
    FCheckWidth = ch;
    FCheckHeight = ch;
  }
  FTextRect = GdiRect(FCheckWidth + FPadding, 0, cw, ch);
  layoutSize_ = size();
}

void TCheckboxEx::DrawBox(QPainter &p) {
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = FCheckRect;
  // Always the unchecked look: the check state is our own fill and mark.
  option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken |
                    QStyle::State_On | QStyle::State_HasFocus);
  option.state |= QStyle::State_Off;
  if (!isEnabled()) {
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
    return;
  }
  option.state |= QStyle::State_Enabled;
  if (FHoverState >= 2)
    option.state |= QStyle::State_MouseOver;
  if (FHoverState == 3)
    option.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
  p.fillRect(FCheckRect, Qt::black);
  p.fillRect(FCheckRect.adjusted(1, 1, -1, -1), QColorOf(FChecked ? FCheckColor : clWindow));
}

void TCheckboxEx::DrawMark(QPainter &p) {
  // A disabled box's mark is greyed like its frame, so that it does not read as one that works.
  const bool enabled = isEnabled();
  if (FCrossType == ctChar) {
    p.setFont(QFontOf(FCheckFont));
    p.setPen(QColorOf(enabled ? FCheckFont.Color : clGrayText));
    p.drawText(FCheckRect, Qt::AlignCenter | Qt::TextSingleLine, QString(QChar(FCheckChar)));
    return;
  }
  const int l = FCheckRect.left();
  const int t = FCheckRect.top();
  const int r = FCheckRect.left() + FCheckRect.width();
  const int b = FCheckRect.top() + FCheckRect.height();
  // The desktop's pens wider than a pixel end and join round.
  p.setPen(QPen(enabled ? QColor(Qt::black) : QColorOf(clGrayText), 2, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.drawLine(l + 4, t + 4, r - 4, b - 4);
  p.drawLine(r - 4, t + 4, l + 4, b - 4);
}

void TCheckboxEx::Render(QPainter &p) {
  EnsureLayout();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(rect(), QColorOf(FColor));
  DrawBox(p);

  const QFont font = QFontOf(FFont);
  p.setFont(font);
  p.setPen(QColorOf(FFont.Color));
  p.setBrush(Qt::NoBrush);
  p.drawText(FTextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);

  if (hasFocus()) {
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(FCaption);
    const int th = metrics.height();
    const int ch = height();
    DrawFocusRect(p, GdiRect(FTextRect.left(), (ch - th) / 2, FTextRect.left() + tw, (ch + th) / 2));
  }

  if (FChecked)
    DrawMark(p);
}

void TCheckboxEx::paintEvent(QPaintEvent *) {
  QPainter p(this);
  Render(p);
}

void TCheckboxEx::resizeEvent(QResizeEvent *) {
  UpdateLayout();
  update();
}

void TCheckboxEx::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::StyleChange) {
    UpdateLayout();
    update();
  } else if (event->type() == QEvent::EnabledChange) {
    update();
  }
}

void TCheckboxEx::focusInEvent(QFocusEvent *) {
  update();
}

void TCheckboxEx::focusOutEvent(QFocusEvent *) {
  // Its release will go to the control that has the focus now.
  spaceDown_ = false;
  update();
}

void TCheckboxEx::mousePressEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    leftDown_ = true;
    clicked_ = true;
  }
  UpdateHoverState();
}

void TCheckboxEx::mouseDoubleClickEvent(QMouseEvent *event) {
  event->accept();
  // As on the desktop: the second press of a double click is no click of its own.
  if (event->button() == Qt::LeftButton) {
    leftDown_ = true;
    clicked_ = false;
    if (OnDblClick)
      OnDblClick(this);
  }
  UpdateHoverState();
}

void TCheckboxEx::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    // The control held the mouse since the press: a release away from it is no click.
    const bool click = clicked_ && rect().contains(event->position().toPoint());
    leftDown_ = false;
    clicked_ = false;
    if (click)
      Click();
  }
  UpdateHoverState();
}

void TCheckboxEx::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  FMouseHover = true;
  UpdateHoverState();
}

void TCheckboxEx::leaveEvent(QEvent *) {
  FMouseHover = false;
  UpdateHoverState();
}

void TCheckboxEx::keyPressEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Space) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  spaceDown_ = true;
  UpdateHoverState();
}

void TCheckboxEx::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Space) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  event->accept();
  // The desktop repeats only the key's press while it is held; this platform sends a release
  // before each repeated press, which is no release of the key.
  if (event->isAutoRepeat())
    return;
  spaceDown_ = false;
  Click();
  UpdateHoverState();
}

} // namespace tarvindo
