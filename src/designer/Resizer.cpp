/*
 * Lays an overlay over a scroll box's viewport, through which the user selects, moves and sizes
 * the objects beneath by mouse and keyboard. Activate must come first: it makes the overlay and
 * empties the selection. A press settles what the drag will do, the moves apply it to bounds
 * remembered at that press, and the release reports through callbacks. The selection belongs to
 * TResizer, but the overlay also paints and changes it; its pointers turn null when a widget is
 * destroyed, and the loops over them skip those.
 */
#include "Resizer.h"

#include "Abra.h"
#include "ChildIndex.h"
#include "RaScrollBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace tarvindo {

namespace {

// The eight handles of a rectangle, corners first.
QList<QRect> Handles(const QRect &r, int corner, int middle) {
  // The position in this list is the handle number that ApplyResize switches on, and paintEvent
  // counts on the first four being corners, so the order must stay. A size of 9 around x = 100
  // covers 96 to 104.
  auto square = [](QPoint c, int size) { return QRect(c.x() - size / 2, c.y() - size / 2, size, size); };
  const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
  return {square(r.topLeft(), corner),
          square(QPoint(r.right(), r.top()), corner),
          square(QPoint(r.left(), r.bottom()), corner),
          square(r.bottomRight(), corner),
          square(QPoint(cx, r.top()), middle),
          square(QPoint(cx, r.bottom()), middle),
          square(QPoint(r.left(), cy), middle),
          square(QPoint(r.right(), cy), middle)};
}

int Snap(int v, bool on) {
  if (!on)
    return v;
  const int g = TResizer::GridSize;
  // Floor, not integer truncation, makes the rounding alike on both sides of zero. Were the grid
  // 8, 11 would go to 8, 12 to 16 and -5 to -8.
  return int(std::floor((v + g / 2.0) / g)) * g;
}

} // namespace

class TResizer::TView : public QWidget {
 public:
  TView(TResizer &r, TRaScrollBox *box) : QWidget(box->viewport()), r(r), box(box) {
    setObjectName(QStringLiteral("cyResizer1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(box->viewport()->rect());
    box->viewport()->installEventFilter(this);
    // Scrolling moves the page but not the overlay, so the frames have to be painted again at
    // their new places.
    for (QScrollBar *bar : {box->horizontalScrollBar(), box->verticalScrollBar()})
      connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    raise();
    show();
  }

  // The object's rectangle in the overlay.
  QRect RectOf(const QWidget *c) const {
    return QRect(c->mapTo(box->viewport(), QPoint(0, 0)) - pos(), c->size());
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (watched == box->viewport() && e->type() == QEvent::Resize)
      setGeometry(box->viewport()->rect());
    return false;
  }

  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    if (r.GridVisible) {
      p.setPen(Qt::gray);
      const QPoint origin = box->Page()->pos();
      const int g = GridSize;
      // A remainder can be negative in C++, hence the second step: with a grid of 8 and the page
      // at -13, -13 % 8 is -5, and the first dot falls on 3.
      const int x0 = ((origin.x() % g) + g) % g, y0 = ((origin.y() % g) + g) % g;
      for (int y = y0; y < height(); y += g)
        for (int x = x0; x < width(); x += g)
          p.drawPoint(x, y);
    }
    const bool single = r.controls.size() == 1;
    for (const QPointer<QWidget> &c : r.controls) {
      if (!c)
        continue;
      const QRect rect = RectOf(c);
      p.setBrush(Qt::NoBrush);
      p.setPen(single ? Qt::blue : Qt::red);
      // An outline drawn with a one pixel pen reaches one pixel past the given size, so the
      // rectangle is shrunk to keep it on the object.
      p.drawRect(rect.adjusted(0, 0, -1, -1));
      // mousePressEvent repeats these sizes; change both together, or handles are hit beside where
      // they are drawn.
      const QList<QRect> handles = single ? Handles(rect, 9, 7) : Handles(rect, 7, 7);
      for (int i = 0; i < handles.size(); ++i) {
        if (single) {
          p.setPen(Qt::green);
          p.setBrush(QColor(0x80, 0xFF, 0x00));
          if (i < 4)
            p.drawRect(handles[i]);
          else
            p.drawEllipse(handles[i]);
        } else {
          p.setPen(Qt::NoPen);
          p.setBrush(palette().color(QPalette::WindowText));
          p.drawRect(handles[i]);
        }
      }
    }
    if (dragMode == Frame) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(QRect(pressAt, lastAt).normalized());
    }
    if (r.AfterPaint)
      r.AfterPaint(p);
  }

  void mousePressEvent(QMouseEvent *e) override {
    setFocus();
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
      if (r.PopupMenu)
        r.PopupMenu->popup(e->globalPosition().toPoint());
      return;
    }
    if (e->button() != Qt::LeftButton)
      return;
    pressAt = lastAt = at;
    dragged = false;
    dragMode = None;
    starts.clear();
    // A handle of a selected object sizes it.
    const bool single = r.controls.size() == 1;
    for (const QPointer<QWidget> &c : r.controls) {
      if (!c)
        continue;
      // Handles are tried before objects, so one that lies over a neighbour still sizes. A hit
      // counts one pixel around the handle, and where handles of a small object overlap, the lower
      // number wins, so corners come first.
      const QList<QRect> handles = single ? Handles(RectOf(c), 9, 7) : Handles(RectOf(c), 7, 7);
      for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(at)) {
          dragMode = Resize;
          handle = i;
          Remember();
          return;
        }
    }
    QWidget *c = r.ControlAt(at);
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    if (!c) {
      if (!shift)
        ClearSelection();
      dragMode = Frame;
      return;
    }
    const bool selected = std::any_of(r.controls.cbegin(), r.controls.cend(),
                                      [c](const QPointer<QWidget> &s) { return s == c; });
    // Shift toggles the object and leaves the drag mode at None, so no move starts from such a
    // press.
    if (shift) {
      if (selected)
        r.controls.removeAll(c);
      else
        r.InsertControl(c);
      update();
      return;
    }
    // An object already selected keeps the whole selection, so a group can be dragged by any of
    // its members.
    if (!selected) {
      ClearSelection();
      r.InsertControl(c);
    }
    dragMode = Move;
    Remember();
    update();
  }

  void mouseMoveEvent(QMouseEvent *e) override {
    const QPoint at = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton) || dragMode == None) {
      if (r.OnMouseMove)
        r.OnMouseMove(at);
      return;
    }
    lastAt = at;
    const QPoint d = at - pressAt;
    // A slight tremor stays a click: (1, 0) has length 1 and is ignored, (1, 1) has 2 and starts
    // the drag. Once started, shorter distances count too, so the object can return to its start.
    if (!dragged && d.manhattanLength() < 2)
      return;
    dragged = true;
    if (dragMode == Move)
      ApplyMove(d);
    else if (dragMode == Resize)
      ApplyResize(d);
    update();
    if (r.OnMouseMove)
      r.OnMouseMove(at);
  }

  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    const QPoint at = e->position().toPoint();
    const TDrag mode = dragMode;
    dragMode = None;
    if (mode == Frame) {
      const QRect frame = QRect(pressAt, at).normalized();
      // A rectangle from a point to itself is 1 by 1, so a plain click on empty ground selects
      // nothing. The search takes direct children of the page, not objects inside a container.
      if (frame.width() > 1 || frame.height() > 1)
        for (QWidget *c : box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
          if (!c->isVisible() || c == this || Tag(c) == 0)
            continue;
          const QRect rect = RectOf(c);
          if (r.SelectWhollyInside ? frame.contains(rect) : frame.intersects(rect))
            if (!r.controls.contains(c))
              r.InsertControl(c);
        }
    }
    update();
    if ((mode == Move || mode == Resize) && dragged && r.AfterMoveSelection)
      r.AfterMoveSelection();
    if (r.OnMouseUp)
      r.OnMouseUp(at);
    if (!dragged && r.OnClick)
      r.OnClick();
  }

  void mouseDoubleClickEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && r.OnDblClick)
      r.OnDblClick();
  }

  void keyPressEvent(QKeyEvent *e) override {
    if (r.OnKeyDown)
      r.OnKeyDown(e->key(), e->modifiers());
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    case Qt::Key_Escape:
      ClearSelection();
      update();
      return;
    default:
      return;
    }
    // Arrow keys without Shift or Ctrl change nothing here; with both held, Shift wins and the
    // selection is sized.
    if (e->modifiers().testFlag(Qt::ShiftModifier))
      r.ResizeSelection(dx, dy);
    else if (e->modifiers().testFlag(Qt::ControlModifier))
      r.MoveSelection(dx, dy);
  }

  void keyReleaseEvent(QKeyEvent *e) override {
    if (r.OnKeyUp)
      r.OnKeyUp(e->key(), e->modifiers());
  }

 public:
  // The button is up, whatever the overlay missed while a modal window had the mouse.
  void EndDrag() {
    dragMode = None;
    dragged = false;
    update();
  }

 private:
  enum TDrag { None, Move, Resize, Frame };

  void ClearSelection() { r.controls.clear(); }

  // The bounds of the selection as the drag began.
  void Remember() {
    // Drags work from these bounds and the whole distance since the press. Going from step to step
    // instead would let snapping swallow small movements.
    starts.clear();
    for (const QPointer<QWidget> &c : r.controls)
      if (c)
        starts.append({c, c->geometry()});
  }

  void ApplyMove(const QPoint &d) {
    for (const auto &[c, start] : starts)
      if (c) {
        QRect g = start.translated(d);
        // Objects snap one by one, so gaps may change: with a grid of 8, lefts of 3 and 10 moved
        // by 6 land on 8 and 16.
        g.moveTopLeft(QPoint(Snap(g.left(), r.SnapToGrid), Snap(g.top(), r.SnapToGrid)));
        TResizer::SetControlBounds(c, r.Limited(c, g));
      }
  }

  void ApplyResize(const QPoint &d) {
    if (!r.SameParent())
      return;
    for (const auto &[c, start] : starts) {
      if (!c)
        continue;
      QRect g = start;
      auto snapX = [&](int v) { return Snap(v, r.SnapToGrid); };
      switch (handle) {
      case 0:
        g.setTopLeft(QPoint(snapX(start.left() + d.x()), snapX(start.top() + d.y())));
        break;
      case 1:
        // QRect's right is the last pixel inside, so the edge to snap lies one further. With a
        // grid of 8, a right of 27 dragged by 3 gives 31, snaps to 32 and is stored as 31.
        g.setTopRight(QPoint(snapX(start.right() + 1 + d.x()) - 1, snapX(start.top() + d.y())));
        break;
      case 2:
        g.setBottomLeft(QPoint(snapX(start.left() + d.x()), snapX(start.bottom() + 1 + d.y()) - 1));
        break;
      case 3:
        g.setBottomRight(QPoint(snapX(start.right() + 1 + d.x()) - 1, snapX(start.bottom() + 1 + d.y()) - 1));
        break;
      case 4:
        g.setTop(snapX(start.top() + d.y()));
        break;
      case 5:
        g.setBottom(snapX(start.bottom() + 1 + d.y()) - 1);
        break;
      case 6:
        g.setLeft(snapX(start.left() + d.x()));
        break;
      case 7:
        g.setRight(snapX(start.right() + 1 + d.x()) - 1);
        break;
      default:
        break;
      }
      // Dragging past the opposite side flips the rectangle instead of leaving a negative size;
      // the minimum of 2 keeps the object from vanishing.
      g = g.normalized();
      g.setWidth(std::max(g.width(), 2));
      g.setHeight(std::max(g.height(), 2));
      TResizer::SetControlBounds(c, r.Limited(c, g));
    }
  }

  TResizer &r;
  TRaScrollBox *box;
  TDrag dragMode = None;
  int handle = -1;
  bool dragged = false;
  QPoint pressAt, lastAt;
  QList<std::pair<QPointer<QWidget>, QRect>> starts;
};

TResizer::TResizer() = default;

TResizer::~TResizer() {
  // Deleted at once, not through Retire, because the overlay holds a reference to this object.
  delete view.data();
}

QWidget *TResizer::View() const {
  return view;
}

// The overlay may be taken away by a handler of its own events (a double click's rebuild): it goes
// once its event is done.
static void Retire(QWidget *view) {
  if (!view)
    return;
  view->hide();
  view->deleteLater();
}

void TResizer::Activate(TRaScrollBox *b) {
  Retire(view.data());
  view = nullptr;
  controls.clear();
  box = b;
  active = b != nullptr;
  if (!active)
    return;
  ++activations;
  view = new TView(*this, b);
}

void TResizer::Deactivate() {
  active = false;
  box = nullptr;
  controls.clear();
  Retire(view.data());
  view = nullptr;
}

void TResizer::PostRelease() {
  // Runs once control is back in the event loop. The overlay is also the timer's context, so the
  // call is dropped if it is deleted first and v is not left dangling.
  if (view)
    QTimer::singleShot(0, view.data(), [v = view.data()] { v->EndDrag(); });
}

void TResizer::Clear() {
  controls.clear();
  if (view)
    view->update();
}

void TResizer::InsertControl(QWidget *control) {
  if (!control)
    return;
  // The callback may refuse the control through accept. Duplicates are not checked here, so
  // callers must see to it that the control is not yet in the list.
  bool accept = true;
  if (OnControlListInsert)
    OnControlListInsert(control, accept);
  if (!accept)
    return;
  controls.append(control);
  if (view)
    view->update();
}

void TResizer::RemoveControl(QWidget *control) {
  controls.removeAll(control);
  if (view)
    view->update();
}

void TResizer::BringToFront() {
  if (view)
    view->raise();
}

// Takes a point of the overlay and gives null on bare page. QTabWidget keeps its sheets in an
// inner QStackedWidget, hence the two steps up from a sheet to its tab object.
QWidget *TResizer::ControlAt(const QPoint &at) const {
  if (!view || !box)
    return nullptr;
  QWidget *page = box->Page();
  QWidget *w = page->childAt(page->mapFrom(box->viewport(), view->mapToParent(at)));
  // The topmost widget under the point that is an object (or a tab sheet of one).
  while (w && w != page && Tag(w) == 0)
    w = w->parentWidget();
  if (!w || w == page)
    return nullptr;
  // A tab sheet stands for its tab object.
  if (qobject_cast<QStackedWidget *>(w->parentWidget()))
    if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
        tabs && Tag(tabs) == Tag(w))
      return tabs;
  return w;
}

bool TResizer::SameParent() const {
  QWidget *parent = nullptr;
  for (const QPointer<QWidget> &c : controls) {
    if (!c)
      continue;
    if (parent && c->parentWidget() != parent)
      return false;
    parent = c->parentWidget();
  }
  return true;
}

// Shifts the object but keeps its size; a MaxWidth or MaxHeight of 0 sets no limit. With MaxWidth
// 800 and the page at 0, an object 100 wide at 750 moves to 700, and one 900 wide goes to 0.
QRect TResizer::Limited(QWidget *c, QRect g) const {
  // The page's bounds hold the objects directly on it; a container holds its own.
  if (!box || c->parentWidget() != box->Page())
    return g;
  const QPoint page = box->Page()->pos();
  if (g.left() < 0)
    g.moveLeft(0);
  if (g.top() < 0)
    g.moveTop(0);
  if (MaxWidth > 0 && g.right() + 1 + page.x() > MaxWidth)
    g.moveLeft(std::max(0, MaxWidth - page.x() - g.width()));
  if (MaxHeight > 0 && g.bottom() + 1 + page.y() > MaxHeight)
    g.moveTop(std::max(0, MaxHeight - page.y() - g.height()));
  return g;
}

// Steps from the current bounds without snapping to the grid, and calls AfterMoveSelection each
// time, thus once per arrow key press.
void TResizer::MoveSelection(int dx, int dy) {
  if (controls.isEmpty())
    return;
  for (const QPointer<QWidget> &c : controls)
    if (c)
      SetControlBounds(c, Limited(c, c->geometry().translated(dx, dy)));
  if (view)
    view->update();
  if (AfterMoveSelection)
    AfterMoveSelection();
}

void TResizer::ResizeSelection(int dx, int dy) {
  if (controls.isEmpty() || !SameParent())
    return;
  for (const QPointer<QWidget> &c : controls)
    if (c) {
      QRect g = c->geometry();
      g.setWidth(std::max(2, g.width() + dx));
      g.setHeight(std::max(2, g.height() + dy));
      SetControlBounds(c, Limited(c, g));
    }
  if (view)
    view->update();
  if (AfterMoveSelection)
    AfterMoveSelection();
}

void TResizer::SetControlBounds(QWidget *control, const QRect &r) {
  // The moves and resizes here all pass through this method, so that TAbra objects get their
  // bounds by SetBounds and not by a bare setGeometry.
  if (auto *abra = qobject_cast<TAbra *>(control))
    abra->SetBounds(r.x(), r.y(), r.width(), r.height());
  else
    control->setGeometry(r);
}

} // namespace tarvindo
