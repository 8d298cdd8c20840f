#include "RaScrollBox.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tarvindo {

// A scroll bar of the box that tells the box what the user does with it: whether a wheel turn is
// being handled (its steps are no scroll events) and whether a mouse button pressed on it is
// still down (the end event waits for its release).
class TRaScrollBox::TPageScrollBar : public QScrollBar {
 public:
  TPageScrollBar(Qt::Orientation orientation, TRaScrollBox *box) : QScrollBar(orientation), box_(box) {}

  bool Wheeling = false;
  bool Pressing = false;
  // A step was triggered and waits for the page to move.
  bool Pending = false;

 protected:
  bool event(QEvent *e) override {
    if (e->type() != QEvent::Wheel)
      return QScrollBar::event(e);
    // The box's own wheel turns reach the bar here too (the scroll area passes them on).
    const bool was = Wheeling;
    Wheeling = true;
    const bool handled = QScrollBar::event(e);
    Wheeling = was;
    return handled;
  }

  void mousePressEvent(QMouseEvent *e) override {
    // Set before the bar takes its first step, so that step is no whole scroll.
    if (e->button() & Buttons)
      Pressing = true;
    QScrollBar::mousePressEvent(e);
  }

  void mouseReleaseEvent(QMouseEvent *e) override {
    QScrollBar::mouseReleaseEvent(e);
    if (Pressing && !(e->buttons() & Buttons)) {
      Pressing = false;
      box_->ScrollEnd(this);
    }
  }

 private:
  // The buttons the bar scrolls with (the right one opens its menu).
  static constexpr Qt::MouseButtons Buttons = Qt::LeftButton | Qt::MiddleButton;
  TRaScrollBox *box_;
};

TRaScrollBox::TRaScrollBox(QWidget *parent) : QScrollArea(parent) {
  hBar_ = new TPageScrollBar(Qt::Horizontal, this);
  vBar_ = new TPageScrollBar(Qt::Vertical, this);
  setHorizontalScrollBar(hBar_);
  setVerticalScrollBar(vBar_);
  for (TPageScrollBar *bar : {hBar_, vBar_}) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] { ActionTriggered(bar); });
    // Connected after the scroll area's own connection, which moves the page.
    connect(bar, &QAbstractSlider::valueChanged, this, [this, bar] { ValueChanged(bar); });
  }

  page_ = new QWidget;
  setWidget(page_);
  setWidgetResizable(true);
  // The scroll area fills both with a colour of its own; the parent shows through instead.
  page_->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  page_->installEventFilter(this);

  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusChanged(now); });
  ApplyFrame();
}

TRaScrollBox::~TRaScrollBox() {
  // The page and its objects go when the box is no longer whole: what their going sets off
  // (focus moving, the page shrinking, children leaving) must not reach it.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(hBar_, nullptr, this, nullptr);
  disconnect(vBar_, nullptr, this, nullptr);
  page_->removeEventFilter(this);
}

void TRaScrollBox::SetBorderColor(TColor value) {
  if (value == FBorderColor)
    return;
  FBorderColor = value;
  update();
}

void TRaScrollBox::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_)
    return;
  borderStyle_ = value;
  ApplyFrame();
}

void TRaScrollBox::SetCtl3D(bool value) {
  if (value == ctl3D_)
    return;
  ctl3D_ = value;
  ApplyFrame();
}

void TRaScrollBox::SetAutoScroll(bool value) {
  if (value == autoScroll_)
    return;
  autoScroll_ = value;
  const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  FitPage();
}

bool TRaScrollBox::DrawsFlatBorder() const {
  return borderStyle_ == bsSingle && !ctl3D_;
}

void TRaScrollBox::ApplyFrame() {
  if (borderStyle_ == bsNone) {
    setFrameStyle(QFrame::NoFrame);
  } else if (ctl3D_) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  } else {
    // One pixel kept free for the flat frame, drawn over the plain box in BorderColor.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  }
}

bool TRaScrollBox::event(QEvent *e) {
  const bool handled = QScrollArea::event(e);
  if (e->type() == QEvent::Paint && DrawsFlatBorder()) {
    QPainter p(this);
    p.setPen(QColorOf(FBorderColor));
    p.drawRect(0, 0, width() - 1, height() - 1);
  }
  return handled;
}

void TRaScrollBox::FitPage() {
  QSize extent(0, 0);
  if (autoScroll_) {
    const QRect r = page_->childrenRect();
    if (!r.isEmpty())
      extent = QSize(qMax(0, r.x() + r.width()), qMax(0, r.y() + r.height()));
  }
  if (extent == page_->minimumSize())
    return;
  page_->setMinimumSize(extent);
  // A page that shrinks is only laid out again on request.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &request);
}

bool TRaScrollBox::eventFilter(QObject *watched, QEvent *e) {
  if (watched == page_) {
    if (e->type() == QEvent::ChildAdded) {
      QObject *child = static_cast<QChildEvent *>(e)->child();
      if (child->isWidgetType()) {
        child->installEventFilter(this);
        // A new object repaints the whole page, so what lies under it is drawn again; Qt itself
        // repaints where a removed one was.
        viewport()->update();
        FitPage();
      }
    } else if (e->type() == QEvent::ChildRemoved) {
      // A child being destroyed no longer tells whether it was a widget.
      FitPage();
    }
  } else if (watched->parent() == page_) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      FitPage();
      break;
    default:
      break;
    }
  }
  return QScrollArea::eventFilter(watched, e);
}

void TRaScrollBox::ActionTriggered(TPageScrollBar *bar) {
  if (bar->Wheeling)
    return;
  // The bar has its new position already and takes it as its value right after this; the event
  // waits until the page has moved. A step that cannot move (at the end) is an event still.
  bar->Pending = bar->sliderPosition() != bar->value();
  if (!bar->Pending)
    ScrollStep(bar);
}

void TRaScrollBox::ValueChanged(TPageScrollBar *bar) {
  if (!bar->Pending)
    return;
  bar->Pending = false;
  ScrollStep(bar);
}

void TRaScrollBox::ScrollStep(TPageScrollBar *bar) {
  viewport()->update();
  const auto &handler = bar == hBar_ ? OnHScroll : OnVScroll;
  if (handler)
    handler(this);
  // A key or a menu choice is a whole scroll at once.
  if (!bar->Pressing && !bar->isSliderDown())
    ScrollEnd(bar);
}

void TRaScrollBox::ScrollEnd(TPageScrollBar *bar) {
  viewport()->update();
  const auto &handler = bar == hBar_ ? OnHScrollEnd : OnVScrollEnd;
  if (handler)
    handler(this);
}

void TRaScrollBox::FocusChanged(QWidget *now) {
  if (now && page_->isAncestorOf(now))
    AutoScrollInView(now);
}

void TRaScrollBox::AutoScrollInView(QWidget *control) {
  if (!autoScroll_ || !page_->isAncestorOf(control))
    return;
  // The whole control, not the scroll area's text cursor of an edit box; one larger than the
  // visible area shows its left or top edge.
  const QRect r(control->mapTo(page_, QPoint(0, 0)), control->size());
  const QRect visible(-page_->pos(), viewport()->size());
  if (r.left() < visible.left())
    hBar_->setValue(r.left());
  else if (r.right() > visible.right())
    hBar_->setValue(qMin(r.left(), r.right() + 1 - visible.width()));
  if (r.top() < visible.top())
    vBar_->setValue(r.top());
  else if (r.bottom() > visible.bottom())
    vBar_->setValue(qMin(r.top(), r.bottom() + 1 - visible.height()));
}

bool TRaScrollBox::focusNextPrevChild(bool next) {
  // The scroll area would scroll the new focus into view whatever AutoScroll says; the focus
  // change reaches AutoScrollInView instead.
  return QWidget::focusNextPrevChild(next);
}

} // namespace tarvindo
