// The design panel's alignment, size and spacing tools: each lines up, sizes or spaces the
// selected objects in one undo step, then stores their new places in their rows.
#include "ScreenDesigner.h"

#include "DesignPanel.h"
#include "RaScrollBox.h"
#include "Rounding.h"

#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace tarvindo {

namespace {

void MoveTo(QWidget *c, int x, int y) {
  TResizer::SetControlBounds(c, QRect(x, y, c->width(), c->height()));
}

void SizeTo(QWidget *c, int w, int h) {
  TResizer::SetControlBounds(c, QRect(c->x(), c->y(), w, h));
}

// One axis of an object: its position and extent, horizontally (Left, Width) or vertically.
struct TAxis {
  bool horizontal;
  int Pos(const QWidget *c) const { return horizontal ? c->x() : c->y(); }
  int Size(const QWidget *c) const { return horizontal ? c->width() : c->height(); }
  void SetPos(QWidget *c, int v) const { horizontal ? MoveTo(c, v, c->y()) : MoveTo(c, c->x(), v); }
};

enum class TSpacing { Equal, Remove, Step };

// The objects in a row along 'axis', the first left where it is, with the total of their gaps
// shared out from left to right; the integer divisions leave the larger gaps at the end.
void Space(QList<QWidget *> objects, TAxis axis, TSpacing how, int step = 0) {
  const qsizetype n = objects.size();
  if (n < 2)
    return;
  std::stable_sort(objects.begin(), objects.end(),
                   [&](const QWidget *a, const QWidget *b) { return axis.Pos(a) < axis.Pos(b); });
  int total = 0;
  if (how != TSpacing::Remove) {
    total = axis.Pos(objects.last()) - axis.Pos(objects.first());
    for (qsizetype i = 0; i + 1 < n; ++i)
      total -= axis.Size(objects.at(i));
  }
  if (how == TSpacing::Step)
    total = ((total + step) / int(n)) * int(n);
  int rest = total;
  for (qsizetype p = 1; p < n; ++p) {
    const int gap = rest / int(n - p);
    const QWidget *before = objects.at(p - 1);
    axis.SetPos(objects.at(p), axis.Pos(before) + axis.Size(before) + gap);
    rest -= gap;
  }
}

// The selection centred along 'axis' in its parent, kept as it lies within itself. In the page
// box the parent is the visible area, whose left or top edge is where the box is scrolled to.
void CenterInParent(const QList<QWidget *> &objects, TAxis axis, TRaScrollBox *box) {
  QWidget *parent = objects.first()->parentWidget();
  for (const QWidget *c : objects)
    if (c->parentWidget() != parent)
      return;
  if (!parent)
    return;
  int size = axis.horizontal ? parent->width() : parent->height();
  int origin = 0;
  if (box && parent == box->Page()) {
    size = axis.horizontal ? box->width() : box->height();
    origin = (axis.horizontal ? box->horizontalScrollBar() : box->verticalScrollBar())->value();
  }
  int low = axis.Pos(objects.first()), high = low + axis.Size(objects.first());
  for (const QWidget *c : objects) {
    low = std::min(low, axis.Pos(c));
    high = std::max(high, axis.Pos(c) + axis.Size(c));
  }
  const int start = origin + (size + low - high) / 2;
  for (QWidget *c : objects)
    axis.SetPos(c, start + axis.Pos(c) - low);
}

} // namespace

void TDesigner::AlignTool(const QString &operation,
                          const std::function<void(const QList<QWidget *> &)> &change) {
  QList<QWidget *> selection;
  for (const QPointer<QWidget> &c : resizer.Controls())
    if (c)
      selection.append(c);
  if (selection.isEmpty())
    return;
  MakeUndo(operation);
  change(selection);
  if (QWidget *view = resizer.View())
    view->update();
  SavePositions();
}

void TDesigner::SBAlignLeftClick() {
  AlignTool(QStringLiteral("Illesztés balra"), [](const QList<QWidget *> &s) {
    const int left = s.first()->x();
    for (QWidget *c : s)
      MoveTo(c, left, c->y());
  });
}

void TDesigner::SBAlignRightClick() {
  AlignTool(QStringLiteral("Illesztés jobbra"), [](const QList<QWidget *> &s) {
    const int right = s.first()->x() + s.first()->width();
    for (QWidget *c : s)
      MoveTo(c, right - c->width(), c->y());
  });
}

void TDesigner::SBAlignTopClick() {
  AlignTool(QStringLiteral("Igazítás felülre"), [](const QList<QWidget *> &s) {
    const int top = s.first()->y();
    for (QWidget *c : s)
      MoveTo(c, c->x(), top);
  });
}

void TDesigner::SBAlignBottomClick() {
  AlignTool(QStringLiteral("Igazítás alulra"), [](const QList<QWidget *> &s) {
    const int bottom = s.first()->y() + s.first()->height();
    for (QWidget *c : s)
      MoveTo(c, c->x(), bottom - c->height());
  });
}

void TDesigner::SBAlignHorzCentersClick() {
  AlignTool(QStringLiteral("Függölegesen középre"), [](const QList<QWidget *> &s) {
    // The topmost object leads here, the earliest selected among equals.
    const QWidget *top = s.first();
    for (const QWidget *c : s)
      if (c->y() < top->y())
        top = c;
    const int middle = top->height() / 2 + top->y();
    for (QWidget *c : s)
      MoveTo(c, c->x(), middle - c->height() / 2);
  });
}

void TDesigner::SBAlignVertCentersClick() {
  AlignTool(QStringLiteral("Vízszintesen középre"), [](const QList<QWidget *> &s) {
    const int middle = s.first()->width() / 2 + s.first()->x();
    for (QWidget *c : s)
      MoveTo(c, middle - c->width() / 2, c->y());
  });
}

void TDesigner::SBAlignToGridClick() {
  AlignTool(QStringLiteral("Illesztés rácspontra"), [](const QList<QWidget *> &s) {
    constexpr int grid = TResizer::GridSize;
    // Halves go to the even multiple, so a row of objects at 6 and 10 lands together.
    auto snap = [](int v) { return grid * int(RoundHalfEven(double(v) / grid)); };
    for (QWidget *c : s)
      MoveTo(c, snap(c->x()), snap(c->y()));
  });
}

void TDesigner::SBCenterHorizontallyClick() {
  AlignTool(QStringLiteral("Vízszintesen középre"),
            [this](const QList<QWidget *> &s) { CenterInParent(s, TAxis{true}, resizer.Box()); });
}

void TDesigner::SBCenterVerticallyClick() {
  AlignTool(QStringLiteral("Függőlegesen középre"),
            [this](const QList<QWidget *> &s) { CenterInParent(s, TAxis{false}, resizer.Box()); });
}

void TDesigner::SBMakeSameWidthClick() {
  AlignTool(QStringLiteral("Egyforma szélességre"), [](const QList<QWidget *> &s) {
    const int w = s.first()->width();
    for (QWidget *c : s)
      SizeTo(c, w, c->height());
  });
}

void TDesigner::SBMakeSameHeightClick() {
  AlignTool(QStringLiteral("Egyforma magasságra"), [](const QList<QWidget *> &s) {
    const int h = s.first()->height();
    for (QWidget *c : s)
      SizeTo(c, c->width(), h);
  });
}

void TDesigner::SBMakeSameSizeClick() {
  AlignTool(QStringLiteral("Egyforma méretre"), [](const QList<QWidget *> &s) {
    const int w = s.first()->width(), h = s.first()->height();
    for (QWidget *c : s)
      SizeTo(c, w, h);
  });
}

void TDesigner::SBSpaceEqualHorClick() {
  AlignTool(QStringLiteral("Egyforma térköz vízszintesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{true}, TSpacing::Equal); });
}

void TDesigner::SBSpaceEqualVertClick() {
  AlignTool(QStringLiteral("Egyforma térköz függőlegesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{false}, TSpacing::Equal); });
}

void TDesigner::SBIncHorzSpaceClick() {
  AlignTool(QStringLiteral("Térköz növelése"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{true}, TSpacing::Step, TResizer::GridSize); });
}

void TDesigner::SBDecHorzSpaceClick() {
  AlignTool(QStringLiteral("Térköz csökkentése vízszintesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{true}, TSpacing::Step, -TResizer::GridSize); });
}

void TDesigner::SBRemovHorzSpaceClick() {
  AlignTool(QStringLiteral("Térköz eltüntetése vízszintesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{true}, TSpacing::Remove); });
}

void TDesigner::SBIncVertSpaceClick() {
  AlignTool(QStringLiteral("Térköz növelése függőlegesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{false}, TSpacing::Step, TResizer::GridSize); });
}

void TDesigner::SBDecVertSpaceClick() {
  AlignTool(QStringLiteral("Térköz csökkentése függőlegesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{false}, TSpacing::Step, -TResizer::GridSize); });
}

void TDesigner::SBRemovVertSpaceClick() {
  AlignTool(QStringLiteral("Térköz eltüntetése függőlegesen"),
            [](const QList<QWidget *> &s) { Space(s, TAxis{false}, TSpacing::Remove); });
}

void TDesigner::ConnectAlignTools(TDesignPanel &panel) {
  using THandler = void (TDesigner::*)();
  static const struct {
    const char *button;
    THandler handler;
  } tools[] = {{"SBAlignLeft", &TDesigner::SBAlignLeftClick},
               {"SBAlignRight", &TDesigner::SBAlignRightClick},
               {"SBAlignTop", &TDesigner::SBAlignTopClick},
               {"SBAlignBottom", &TDesigner::SBAlignBottomClick},
               {"SBAlignHorzCenters", &TDesigner::SBAlignHorzCentersClick},
               {"SBAlignVertCenters", &TDesigner::SBAlignVertCentersClick},
               {"SBAlignToGrid", &TDesigner::SBAlignToGridClick},
               {"SBCenterHorizontally", &TDesigner::SBCenterHorizontallyClick},
               {"SBCenterVertically", &TDesigner::SBCenterVerticallyClick},
               {"SBMakeSameWidth", &TDesigner::SBMakeSameWidthClick},
               {"SBMakeSameHeight", &TDesigner::SBMakeSameHeightClick},
               {"SBMakeSameSize", &TDesigner::SBMakeSameSizeClick},
               {"SBSpaceEqualHor", &TDesigner::SBSpaceEqualHorClick},
               {"SBSpaceEqualVert", &TDesigner::SBSpaceEqualVertClick},
               {"SBIncHorzSpace", &TDesigner::SBIncHorzSpaceClick},
               {"SBDecHorzSpace", &TDesigner::SBDecHorzSpaceClick},
               {"SBRemovHorzSpace", &TDesigner::SBRemovHorzSpaceClick},
               {"SBIncVertSpace", &TDesigner::SBIncVertSpaceClick},
               {"SBDecVertSpace", &TDesigner::SBDecVertSpaceClick},
               {"SBRemovVertSpace", &TDesigner::SBRemovVertSpaceClick}};
  for (const auto &tool : tools)
    if (QToolButton *button = panel.Button(QLatin1String(tool.button)))
      QObject::connect(button, &QToolButton::clicked, [this, handler = tool.handler] { (this->*handler)(); });
}

} // namespace tarvindo
