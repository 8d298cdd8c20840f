/*
 * Edits a polygon's corners in a window laid over the object on the map. EditorPoints holds the
 * corners in Box pixels at the current zoom; LoadPolygon fills it from the row, and PlacePoints
 * then makes one outline shape and a marker for each point, whose Tag is the point's index plus
 * one. Dragging and the arrow keys first move the marker widgets, and ResizerAfterMoveSelection
 * copies their places back into EditorPoints, the outline and the mask. The OK button divides by
 * the zoom, gives the points to ShapeForm's PolyT and writes the extents to the row.
 */
#include "PolygonForm.h"

#include "BlinkShape.h"
#include "DataSet.h"
#include "FormPlacement.h"
#include "MemTable.h"
#include "PropertyDialog.h"
#include "Rounding.h"
#include "RowBinder.h"
#include "ShapeForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace tarvindo {

namespace {

// The markers' side in pixels; a point is its marker's top left, drawn at the marker's centre.
constexpr int kMarker = 9;
// The middle of pixels 0 to 8, so a marker has four pixels on each side of its centre.
constexpr int kCentre = 4;
// The object's Tag, as the map pages keep it.
constexpr char kTag[] = "Tag";

// An object without the property gives 0, which is why 0 can mean "not a marker" throughout.
int TagOf(const QObject *o) {
  return o->property(kTag).toInt();
}
void SetTagOf(QObject *o, int tag) {
  o->setProperty(kTag, tag);
}

int Round(double v) {
  return RoundToInt(v);
}

const TFormPlacement &Placement() {
  static const TFormPlacement placement(QStringLiteral("PolygonForm"), false);
  return placement;
}

} // namespace

TPolygonForm::TPolygonForm(IPropertyDialogHost &host, TDataSet &controlsT, QWidget *parent)
    : QMainWindow(parent, Qt::Window), host(host), controlsT(controlsT) {
  setObjectName(QStringLiteral("PolygonForm"));
  setWindowTitle(QStringLiteral("Polygon"));
  // The default passes the keyword to the host; the member can be replaced, and F1 does nothing
  // while it is empty.
  Help = [this](const QString &keyword) { this->host.HH(keyword); };

  Box = new QWidget(this);
  Box->setObjectName(QStringLiteral("Box"));
  Box->setAutoFillBackground(true);
  QPalette p = Box->palette();
  p.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4)); // clMedGray
  Box->setPalette(p);
  // Moves are then reported with no button held, which keeps the coordinates in the status bar
  // current.
  Box->setMouseTracking(true);
  Box->setFocusPolicy(Qt::StrongFocus);
  Box->installEventFilter(this);
  setCentralWidget(Box);

  auto *tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("ToolBar"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::BottomToolBarArea, tools);
  const auto button = [&](const char *name, const QString &text) {
    auto *b = new QToolButton(tools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // The focus stays on Box after a click on a button, so the arrow keys go on moving the
    // selected markers.
    b->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(b);
    return b;
  };
  ToolButton1 = button("ToolButton1", QStringLiteral("Rendben"));
  ToolButton2 = button("ToolButton2", QStringLiteral("Mégse"));
  ToolButton3 = button("ToolButton3", QStringLiteral("Új pont"));
  ToolButton4 = button("ToolButton4", QStringLiteral("Törlés"));
  TransparentBtn = button("TransparentBtn", QStringLiteral("Átlátszó"));
  TransparentBtn->setCheckable(true);
  PolygonMenu = new QMenu(this);
  const char *const names[] = {"Vonal",   "Háromszög", "Négyzet",   "Ötszög",
                               "Hatszög", "Hétszög",   "Nyolcszög", "Kilencszög"};
  // 'n' is the number of corners, from 2 for the line to 9, so the name stands at index n - 2.
  for (int n = 2; n <= 9; ++n) {
    QAction *a = PolygonMenu->addAction(QString::fromUtf8(names[n - 2]));
    a->setData(n);
    connect(a, &QAction::triggered, this, [this, n] { Hromszg1Click(n); });
  }
  ToolButton3->setMenu(PolygonMenu);
  // A click on the button itself adds a point; only its arrow opens the menu of regular polygons.
  ToolButton3->setPopupMode(QToolButton::MenuButtonPopup);
  connect(ToolButton1, &QToolButton::clicked, this, &TPolygonForm::ToolButton1Click);
  connect(ToolButton2, &QToolButton::clicked, this, &TPolygonForm::ToolButton2Click);
  connect(ToolButton3, &QToolButton::clicked, this, &TPolygonForm::ToolButton3Click);
  connect(ToolButton4, &QToolButton::clicked, this, &TPolygonForm::ToolButton4Click);
  connect(TransparentBtn, &QToolButton::clicked, this, &TPolygonForm::TransparentBtnClick);

  for (int i = 0; i < 3; ++i) {
    auto *panel = new QLabel(this);
    panel->setMinimumWidth(70);
    StatusPanels.append(panel);
    statusBar()->addWidget(panel);
  }
  resize(420, 320); // the whole tool bar shows
  Placement().Restore(this);
}

TPolygonForm::~TPolygonForm() = default;

// The result is always above zero, so ToolButton1Click can divide by it.
double TPolygonForm::ZoomFactor() const {
  const double zoom = host.Zoom();
  // Before the first zoom of the map pages there is none yet: their objects stand at 100 %.
  return zoom > 0 ? zoom : 1.0;
}

// Each show places the window anew and reads the points from the row again. An object at 100, 50
// with zoom 1.5 stands at 150, 75 in the map tab; Box starts 4 pixels up and left of that, so the
// marker of point 0, 0 has its centre exactly there.
void TPolygonForm::showEvent(QShowEvent *e) {
  // Box stands over the object: a point's marker centre where the point is on the map.
  const double zoom = ZoomFactor();
  const QPoint object(Round(controlsT.FieldByName("Xpoz").AsInteger() * zoom),
                      Round(controlsT.FieldByName("YPoz").AsInteger() * zoom));
  const QPoint target = host.MapTabOrigin() + object - QPoint(kCentre, kCentre);
  // Box does not begin at the window's corner, so its offset inside the window is taken off to
  // bring Box itself to the target.
  setGeometry(QRect(target - Box->mapTo(this, QPoint(0, 0)), size()));
  QMainWindow::showEvent(e);
  LoadPolygon();
  Box->setFocus();
}

void TPolygonForm::changeEvent(QEvent *e) {
  QMainWindow::changeEvent(e);
  // Transparency is switched on only at the first activation; after that the user's choice stays.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && FirstStart) {
    FirstStart = false;
    TransparentBtn->setChecked(true);
    // setChecked does not emit clicked, so the handler has to be called by hand.
    TransparentBtnClick();
  }
}

void TPolygonForm::resizeEvent(QResizeEvent *e) {
  QMainWindow::resizeEvent(e);
  // The widening of LoadPolygon itself finds no polygon yet.
  if (Polygon && !loading)
    LoadPolygon();
}

void TPolygonForm::hideEvent(QHideEvent *e) {
  Placement().Save(this);
  QMainWindow::hideEvent(e);
}

// 'selection' and Polygon are plain pointers to children of Box and must be emptied together with
// the deletion. EditorPoints is left alone, and resizerActive stays off until PlacePoints has made
// new markers.
void TPolygonForm::ClearDisplay() {
  resizerActive = false;
  dragging = false;
  selection.clear();
  for (TBlinkShape *s : Box->findChildren<TBlinkShape *>(Qt::FindDirectChildrenOnly))
    delete s;
  Polygon = nullptr;
}

void TPolygonForm::LoadPolygon() {
  loading = true;
  // The flag is reset on every way out, since resizeEvent would otherwise never load again.
  const auto done = qScopeGuard([this] { loading = false; });
  ClearDisplay();
  EditorPoints = ReadPolygonPoints(controlsT.FieldByName("Files").AsString());
  int maxX = 0, maxY = 0;
  for (const QPoint &pt : std::as_const(EditorPoints)) {
    maxX = std::max(maxX, pt.x());
    maxY = std::max(maxY, pt.y());
  }
  // The points always span the object's current size.
  const int width = controlsT.FieldByName("Width").AsInteger();
  const int height = controlsT.FieldByName("Height").AsInteger();
  // The points are stretched so that their largest coordinates equal Width and Height: with a
  // largest x of 200 and a Width of 100, x = 50 becomes 25. An axis whose largest coordinate is 0
  // is left as it is, which avoids a division by zero.
  if (maxX != width || maxY != height)
    for (QPoint &pt : EditorPoints)
      pt = QPoint(maxX == 0 ? pt.x() : Round(double(pt.x()) * width / maxX),
                  maxY == 0 ? pt.y() : Round(double(pt.y()) * height / maxY));
  const double zoom = ZoomFactor();
  maxX = maxY = 0;
  for (QPoint &pt : EditorPoints) {
    pt = QPoint(Round(pt.x() * zoom), Round(pt.y() * zoom));
    maxX = std::max(maxX, pt.x());
    maxY = std::max(maxY, pt.y());
  }
  // Box holds every marker whole: markers are kept inside it when they move.
  if (QLayout *l = layout())
    l->activate();
  // What the window has around Box; it is added back because resize takes the size of the whole
  // window.
  const QSize chrome = size() - Box->size();
  const QSize need(maxX + kMarker, maxY + kMarker);
  // The window only grows here: a largest x of 300 needs a Box at least 309 wide.
  if (Box->width() < need.width() || Box->height() < need.height())
    resize(QSize(std::max(Box->width(), need.width()), std::max(Box->height(), need.height())) + chrome);
  // The layout has to be applied now, because PlacePoints reads Box's size for the outline's
  // bounds.
  if (QLayout *l = layout())
    l->activate();
  PlacePoints();
}

// Expects ClearDisplay to have run, or the old shapes would stay beside the new ones. The outline
// is made before the markers, and later siblings lie on top in Qt, so the markers stay visible.
void TPolygonForm::PlacePoints() {
  Polygon = new TBlinkShape(Box);
  Polygon->setObjectName(QStringLiteral("Polygon"));
  // Tag 0 keeps the outline out of Markers(), the selection and the event filter's marker branch.
  SetTagOf(Polygon, 0);
  Polygon->SetShape(tst_Polygon);
  Polygon->SetStretch(false);
  Polygon->SetBounds(0, 0, Box->width(), Box->height());
  Polygon->NewOrigin();
  // The markers take the pointer; elsewhere Box does.
  Polygon->setAttribute(Qt::WA_TransparentForMouseEvents);
  ShowPoints();
  Polygon->show();
  for (int i = 0; i < EditorPoints.size(); ++i)
    AddMarker(EditorPoints[i], i + 1);
  resizerActive = true;
  UpdateMask();
}

// Does not touch EditorPoints; the caller must pass the tag that matches the point's index plus
// one.
TBlinkShape *TPolygonForm::AddMarker(const QPoint &at, int tag) {
  auto *marker = new TBlinkShape(Box);
  marker->setObjectName(QStringLiteral("Marker%1").arg(tag));
  marker->SetBounds(at.x(), at.y(), kMarker, kMarker);
  SetTagOf(marker, tag);
  marker->setMouseTracking(true);
  marker->installEventFilter(this);
  // A child made after its parent is already visible stays hidden until it is shown explicitly.
  marker->show();
  return marker;
}

void TPolygonForm::ShowPoints() {
  if (!Polygon)
    return;
  QList<QPoint> shifted;
  for (const QPoint &pt : std::as_const(EditorPoints))
    shifted.append(pt + QPoint(kCentre, kCentre));
  Polygon->SetPolygonPoints(shifted);
}

// Sorted by tag, so the order is that of EditorPoints and not that in which the widgets were made.
QList<TBlinkShape *> TPolygonForm::Markers() const {
  QList<TBlinkShape *> markers;
  for (TBlinkShape *s : Box->findChildren<TBlinkShape *>(Qt::FindDirectChildrenOnly))
    if (TagOf(s) > 0)
      markers.append(s);
  std::sort(markers.begin(), markers.end(),
            [](const TBlinkShape *a, const TBlinkShape *b) { return TagOf(a) < TagOf(b); });
  return markers;
}

// Null pointers, shapes that are not markers of Box and duplicates are dropped; the order given is
// kept, and the first entry is the one the drag code measures.
void TPolygonForm::Select(const QList<TBlinkShape *> &markers) {
  selection.clear();
  for (TBlinkShape *m : markers)
    if (m && m->parent() == Box && TagOf(m) > 0 && !selection.contains(m))
      selection.append(m);
  MarkSelection();
}

void TPolygonForm::MarkSelection() {
  for (TBlinkShape *m : Markers()) {
    const bool selected = selection.contains(m);
    m->SetFrameColor(selected ? 0x0000FF : 0x000000);
    m->SetFrameWidth(selected ? 2 : 1);
  }
}

// Moves only the widgets; EditorPoints follows in ResizerAfterMoveSelection. Just the bottom edge
// is held here, the other edges being left to that method.
void TPolygonForm::ResizerMoveSelection(int dx, int dy) {
  if (!resizerActive || selection.isEmpty())
    return;
  int lowest = INT_MIN;
  for (const TBlinkShape *m : std::as_const(selection))
    lowest = std::max(lowest, m->y());
  const int bottom = Box->height() - kMarker;
  // The lowest marker limits the whole selection, so its shape is kept: in a Box 309 high the
  // limit is 300, and with the lowest marker at 295 a step of 10 becomes 5.
  if (dy > 0 && lowest + dy > bottom)
    dy = std::max(0, bottom - lowest);
  for (TBlinkShape *m : std::as_const(selection))
    m->move(m->x() + dx, m->y() + dy);
}

void TPolygonForm::ResizerAfterMoveSelection() {
  if (!resizerActive)
    return;
  // Each marker is brought inside Box by itself: markers at -8 and 10 end at 0 and 10. The inner
  // max keeps the upper bound from falling below 0, which std::clamp does not allow.
  for (TBlinkShape *m : Markers()) {
    const int left = std::clamp(m->x(), 0, std::max(0, Box->width() - kMarker));
    const int top = std::clamp(m->y(), 0, std::max(0, Box->height() - kMarker));
    m->move(left, top);
    const int i = TagOf(m) - 1;
    if (i < EditorPoints.size())
      EditorPoints[i] = QPoint(left, top);
  }
  ShowPoints();
  UpdateMask();
  update();
}

// Shows Box pixels at the current zoom: the place of a single selected marker, otherwise the
// pointer less 4, which is where a marker centred under it would have its top left.
void TPolygonForm::ResizerMouseMove(const QPoint &at) {
  const QPoint shown = selection.size() == 1 ? selection.first()->pos() : at - QPoint(kCentre, kCentre);
  StatusPanels[0]->setText(QStringLiteral(" X: %1").arg(shown.x()));
  StatusPanels[1]->setText(QStringLiteral(" Y: %1").arg(shown.y()));
}

bool TPolygonForm::eventFilter(QObject *watched, QEvent *e) {
  const bool onBox = watched == Box;
  auto *marker = onBox ? nullptr : qobject_cast<TBlinkShape *>(watched);
  // Anything but Box and its tagged markers goes straight to the base class.
  if (!onBox && !(marker && marker->parent() == Box && TagOf(marker) > 0))
    return QMainWindow::eventFilter(watched, e);
  switch (e->type()) {
  case QEvent::MouseButtonPress: {
    auto *m = static_cast<QMouseEvent *>(e);
    if (m->button() != Qt::LeftButton || !resizerActive)
      break;
    Box->setFocus();
    const bool adding = m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!marker) {
      if (!adding)
        Select({});
      return true;
    }
    if (adding) {
      QList<TBlinkShape *> s = selection;
      if (s.contains(marker))
        s.removeAll(marker);
      else
        s.append(marker);
      Select(s);
    } else if (!selection.contains(marker)) {
      // A marker that is already selected keeps the whole selection on a plain click, so that a
      // group can be dragged by any of its members.
      Select({marker});
    }
    // A marker just taken out of the selection with Shift or Ctrl starts no drag.
    dragging = selection.contains(marker);
    // Global coordinates are needed because the marker moves along with the pointer, so positions
    // inside it would shift under the drag.
    dragFrom = m->globalPosition().toPoint();
    return true;
  }
  case QEvent::MouseMove: {
    auto *m = static_cast<QMouseEvent *>(e);
    if (dragging && (m->buttons() & Qt::LeftButton)) {
      const QPoint to = m->globalPosition().toPoint();
      // The whole selection moves by the same step, so the first marker's change in y tells how
      // much of it was carried out.
      const int before = selection.isEmpty() ? 0 : selection.first()->y();
      ResizerMoveSelection(to.x() - dragFrom.x(), to.y() - dragFrom.y());
      // A step cut at the bottom is not taken from the pointer.
      const int movedY = selection.isEmpty() ? 0 : selection.first()->y() - before;
      // If a step of 10 was cut to 5, the start moves on by only 5, and the markers rise again
      // only once the pointer has come back past that place.
      dragFrom = QPoint(to.x(), dragFrom.y() + movedY);
    }
    ResizerMouseMove(static_cast<QWidget *>(watched)->mapTo(Box, m->position().toPoint()));
    return dragging;
  }
  case QEvent::MouseButtonRelease:
    if (dragging && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
      dragging = false;
      ResizerAfterMoveSelection();
      return true;
    }
    break;
  default:
    break;
  }
  return QMainWindow::eventFilter(watched, e);
}

void TPolygonForm::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
  case Qt::Key_F1:
    if (Help)
      Help(QStringLiteral("poligonszerkesztőablak"));
    return;
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
    // With nothing to move, the key goes on to the base class.
    if (!resizerActive || selection.isEmpty())
      break;
    ResizerMoveSelection(e->key() == Qt::Key_Left    ? -1
                         : e->key() == Qt::Key_Right ? 1
                                                     : 0,
                         e->key() == Qt::Key_Up     ? -1
                         : e->key() == Qt::Key_Down ? 1
                                                    : 0);
    // Each key press is a finished move of one pixel, so the points and the mask are updated at
    // once.
    ResizerAfterMoveSelection();
    return;
  default:
    break;
  }
  QMainWindow::keyPressEvent(e);
}

void TPolygonForm::ToolButton1Click() {
  const double zoom = ZoomFactor();
  if (ShapeForm) {
    TMemTable &poly = ShapeForm->PolyT;
    poly.EmptyTable();
    for (const QPoint &pt : std::as_const(EditorPoints)) {
      poly.Append();
      // Undoes the zoom applied by LoadPolygon: 150 at zoom 1.5 is stored as 100.
      poly.FieldByName("X").SetAsInteger(Round(pt.x() / zoom));
      poly.FieldByName("Y").SetAsInteger(Round(pt.y() / zoom));
      poly.Post();
    }
  }
  int maxX = 0, maxY = 0;
  for (const QPoint &pt : std::as_const(EditorPoints)) {
    maxX = std::max(maxX, pt.x());
    maxY = std::max(maxY, pt.y());
  }
  // The extents are written only while the row is being edited. They must follow the points, since
  // LoadPolygon would otherwise stretch these back to the old size.
  if (controlsT.State() == TDataSetState::Edit || controlsT.State() == TDataSetState::Insert) {
    controlsT.FieldByName("Width").SetAsInteger(Round(maxX / zoom));
    controlsT.FieldByName("Height").SetAsInteger(Round(maxY / zoom));
  }
  // Comes last, so that the binder loads the row with its new size.
  if (ShapeForm)
    ShapeForm->Binder().Load();
  close();
}

// Drops the edits by reading the row again; the window stays open.
void TPolygonForm::ToolButton2Click() {
  LoadPolygon();
}

// The new corner goes to the end of the list, 10 pixels right of and below the last one, or to 10,
// 10 in an empty list.
void TPolygonForm::ToolButton3Click() {
  if (!Polygon)
    return;
  const QPoint last = EditorPoints.isEmpty() ? QPoint(0, 0) : EditorPoints.last();
  EditorPoints.append(last + QPoint(10, 10));
  AddMarker(EditorPoints.last(), int(EditorPoints.size()));
  MarkSelection();
  ShowPoints();
  Box->update();
  resizerActive = true;
  UpdateMask();
}

void TPolygonForm::ToolButton4Click() {
  // A polygon keeps at least three corners: a triangle loses none.
  if (EditorPoints.size() <= 3 || selection.size() != 1)
    return;
  // Taken out of the selection before it is deleted, so no dangling pointer stays there.
  TBlinkShape *marker = selection.takeFirst();
  const int tag = TagOf(marker);
  EditorPoints.removeAt(tag - 1);
  delete marker;
  // Closes the gap in the tags so that they match the indexes again: after removing 2 of 1 to 4,
  // tag 3 becomes 2 and 4 becomes 3.
  for (QObject *child : Box->children())
    if (TagOf(child) > tag)
      SetTagOf(child, TagOf(child) - 1);
  ShowPoints();
  Box->update();
  UpdateMask();
}

// Replaces the points on the display only; the row keeps the old ones until OK.
void TPolygonForm::Hromszg1Click(int corners) {
  ClearDisplay();
  const int cx = Box->width() / 2;
  const int cy = Box->height() / 2;
  // The radius leaves room for whole markers: a Box 309 wide and high gives a centre of 154 and a
  // radius of 150, so four corners span 0 to 300 and the last marker ends at 309.
  const int r = std::min(cx, cy) - kCentre;
  QList<QPoint> points;
  for (int i = 0; i < corners; ++i) {
    // The first corner is at the top and the rest follow anticlockwise on the screen.
    const double angle = 2 * std::numbers::pi * i / corners;
    points.append(QPoint(Round(cx - std::sin(angle) * r), Round(cy - std::cos(angle) * r)));
  }
  // The points are moved to start at 0 on both axes, because OK takes the largest coordinates as
  // Width and Height and a margin would be counted in.
  int minX = INT_MAX, minY = INT_MAX;
  for (const QPoint &pt : std::as_const(points)) {
    minX = std::min(minX, pt.x());
    minY = std::min(minY, pt.y());
  }
  for (QPoint &pt : points)
    pt -= QPoint(minX, minY);
  EditorPoints = points;
  PlacePoints();
}

void TPolygonForm::TransparentBtnClick() {
  UpdateMask();
}

// Has to run again whenever points or markers have changed, since Qt neither draws nor takes the
// mouse outside the mask. The mask is the window without Box, plus the outline's area and the
// markers.
void TPolygonForm::UpdateMask() {
  if (!TransparentBtn->isChecked()) {
    clearMask();
    return;
  }
  const QPoint off = Box->mapTo(this, QPoint(0, 0));
  QRegion shown(rect());
  shown -= QRegion(QRect(off, Box->size()));
  if (Polygon && !EditorPoints.isEmpty()) {
    QPolygonF outline;
    for (const QPoint &pt : std::as_const(EditorPoints))
      outline << QPointF(pt + QPoint(kCentre, kCentre));
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    // The frame is drawn on the outline, half of it outside.
    QPainterPathStroker stroker;
    // A frame of width 1 gives a stroke of 3, which reaches 1.5 pixels beyond the outline and
    // leaves a pixel to spare for rounding.
    stroker.setWidth(Polygon->FrameWidth() + 2);
    const QPainterPath covered = path.united(stroker.createStroke(path));
    for (const QPolygonF &part : covered.toFillPolygons())
      shown += QRegion(part.toPolygon(), Qt::WindingFill).translated(off);
  }
  // Markers stick out beyond the corners, so each is added with one pixel around it.
  for (const TBlinkShape *m : Markers())
    shown += QRegion(m->geometry().adjusted(-1, -1, 1, 1)).translated(off);
  setMask(shown);
}

} // namespace tarvindo
