#include "BlinkShape.h"

#include "AbrakDraw.h"
#include "PathGradient.h"
#include "Rounding.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace tarvindo {

namespace {

// The brush of the linear gradient modes 0 .. 7 over 'r' from 'c1' to 'c2'. The gradient is laid
// on the unit square and stretched over its rectangle, so a diagonal one runs from corner to
// corner with its lines of equal colour parallel to the other diagonal, whatever the rectangle's
// proportions. Modes 0 .. 3 repeat beyond the rectangle; 4 .. 7 lie over its right (lower) half
// from the centre line and are mirrored there.
QBrush LinearBrush(const QRectF &r, int mode, const QColor &c1, const QColor &c2) {
  QRectF over = r;
  if (mode == 4)
    over = QRectF(0, r.y(), r.width() / 2, r.height());
  else if (mode == 5)
    over = QRectF(r.x(), 0, r.width(), r.height() / 2);
  else if (mode >= 6)
    over = QRectF(0, 0, r.width() / 2, r.height() / 2);
  if (over.width() <= 0 || over.height() <= 0)
    return Qt::NoBrush; // no gradient spans an empty rectangle
  QLinearGradient g;
  switch (mode % 4) {
  case 0:
    g = QLinearGradient(0, 0, 1, 0);
    break;
  case 1:
    g = QLinearGradient(0, 0, 0, 1);
    break;
  case 2:
    g = QLinearGradient(0, 0, 1, 1);
    break;
  default:
    g = QLinearGradient(1, 0, 0, 1);
    break;
  }
  g.setColorAt(0, c1);
  g.setColorAt(1, c2);
  g.setSpread(mode < 4 ? QGradient::RepeatSpread : QGradient::ReflectSpread);
  QBrush brush(g);
  brush.setTransform(QTransform(over.width(), 0, 0, over.height(), over.x(), over.y()));
  return brush;
}

QPainterPath PolygonPath(const QList<QPointF> &points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

// A pen as the desktop's graphics library makes one: flat ends, mitred corners; a negative width
// draws as the thinnest line.
QPen GdiPen(const QBrush &brush, int width) {
  return QPen(brush, std::max(width, 0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

} // namespace

TBlinkShape::TBlinkShape(QWidget *parent) : TAbra(parent) {
  Gradients.fill(0x008000);
  Guard(" proc: TBlinkShape.Create name: ", [&] {
    FShape = tst_Rectangle;
    FToColor = 0x00FFFF;
    FGradientMode = 1;
    FRadius = 20;
    FZoom = 1.0;
    FTransparent = false;
    FStretch = true;
    FFillRatio = 100;
    SetAbraColor(0x008000);
    SetFrameColor(clBlack);
    SetFrameWidth(1);
    FPolygonPoints.clear();
  });
}

TBlinkShape::~TBlinkShape() = default;

void TBlinkShape::SetShape(TShapeType value) {
  Guard(" proc: TBlinkShape.SetShape name: ", [&] {
    if (value == FShape)
      return;
    FShape = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetToColor(TColor value) {
  Guard(" proc: TBlinkShape.SetToColor  name: ", [&] {
    if (value == FToColor)
      return;
    FToColor = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetGradientMode(int value) {
  Guard(" proc: TBlinkShape.SetGradientMode  name: ", [&] {
    if (value == FGradientMode)
      return;
    if (value > 8)
      value = 4;
    if (value < 0)
      value = 0;
    FGradientMode = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetRadius(int value) {
  Guard(" proc: TBlinkShape.SetRadius name: ", [&] {
    if (value == FRadius)
      return;
    FRadius = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetZoom(double value) {
  Guard(" proc: TBlinkShape.SetZoom   name: ", [&] {
    if (value == FZoom)
      return;
    if (value > 1 || value < 0.1)
      value = 1;
    FZoom = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetTransparent(bool value) {
  Guard(" proc: TBlinkShape.SetTransparent   name: ", [&] {
    if (value == FTransparent)
      return;
    FTransparent = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetStretch(bool value) {
  Guard(" proc: TBlinkShape.SetStretch   name: ", [&] {
    if (value == FStretch)
      return;
    FStretch = value;
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetFillRatio(int value) {
  Guard(" proc: TBlinkShape.SetFillRatio   name: ", [&] {
    if (value == FFillRatio)
      return;
    FFillRatio = std::clamp(value, 0, 100);
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetPolygonPoints(const QList<QPoint> &value) {
  Guard(" proc: TBlinkShape.SetPolygonPoints   name: ", [&] {
    FPolygonPoints = value;
    for (const QPoint &point : FPolygonPoints) {
      if (point.x() > width()) {
        if (OriginWidth == width())
          OriginWidth = point.x();
        SetWidth(point.x());
      }
      if (point.y() > height()) {
        if (OriginHeight == height())
          OriginHeight = point.y();
        SetHeight(point.y());
      }
    }
    BitmapsOk = false;
    update();
  });
}

void TBlinkShape::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  Guard(" proc: TBlinkShape.SetBounds  name: ", [&] {
    TAbra::SetBounds(aLeft, aTop, aWidth, aHeight);
    BitmapsOk = false;
  });
}

void TBlinkShape::Render(QPainter &p) {
  Guard(" proc: BlinkShape.Paint  name: ", [&] { RenderCached(p); });
}

void TBlinkShape::BuildShape(int rotation) {
  PrepareKeyedBackGround(MapPageColor());
  const int w = width();
  const int h = height();
  QPainter p(&BackGround);
  p.translate(GdiPixelCentre, GdiPixelCentre);
  // A point is turned, then scaled, then moved to the centre of the control.
  p.translate(w / 2, h / 2);
  p.scale(FZoom, FZoom);
  p.rotate(rotation);

  if (!OriginOk)
    SetOrigin();
  // The unturned object, centred on the origin of the turned space.
  const QRectF r(-(OriginWidth / 2), -(OriginHeight / 2), OriginWidth - 1, OriginHeight - 1);

  const bool octagon = FGradientMode == 8;
  TPathGradient pathBrush;
  QBrush linearBrush;
  if (octagon) {
    pathBrush = TPathGradient::FromPath(PolygonPath(
        {QPointF(0, (-h) / 2), QPointF(w / 2, (-h) / 2), QPointF(w / 2, 0), QPointF(w / 2, h / 2),
         QPointF(0, h / 2), QPointF((-w) / 2, h / 2), QPointF((-w) / 2, 0), QPointF((-w) / 2, (-h) / 2)}));
    pathBrush.CenterColor = QColorOf(Gradients[0]);
    pathBrush.SurroundColors.clear();
    for (int i = 1; i < 9; ++i)
      pathBrush.SurroundColors.append(QColorOf(Gradients[i]));
  } else {
    linearBrush = LinearBrush(r, FGradientMode, QColorOf(AbraColor()), QColorOf(FToColor));
  }
  const QPen pen = GdiPen(linearBrush, FRadius);
  const auto fill = [&](const QPainterPath &path) {
    if (octagon)
      FillPathGradient(p, path, pathBrush);
    else
      p.fillPath(path, linearBrush);
  };
  const auto stroke = [&](const QPainterPath &path) {
    if (octagon)
      StrokePathGradient(p, path, pen, pathBrush);
    else
      p.strokePath(path, pen);
  };

  if (FFillRatio < 100) {
    const int level = h - RoundToInt(h * FFillRatio / 100.0);
    p.setClipPath(PolygonPath({QPointF(-(w / 2), h - h / 2), QPointF(w - w / 2, h - h / 2),
                               QPointF(w - w / 2, level - h / 2), QPointF(-(w / 2), level - h / 2)}));
  }

  // The outline that the framed kinds fill and frame; built also without a fill.
  QPainterPath outline;
  switch (FShape) {
  case tst_Rectangle:
    outline.addRect(r);
    break;
  case tst_Circle:
    outline.addEllipse(r);
    break;
  case tst_RoundRectangle:
    outline = CreateRoundRectangle(r, FRadius);
    break;
  case tst_Triangle:
    outline = CreateTriangle(r, FRadius);
    break;
  case tst_Polygon:
    outline = CreatePolygon(r);
    break;
  default:
    break;
  }

  if (!FTransparent) {
    switch (FShape) {
    case tst_Rectangle:
      if (octagon)
        fill(pathBrush.Path);
      else
        fill(outline);
      break;
    case tst_Circle:
    case tst_RoundRectangle:
    case tst_Triangle:
    case tst_Polygon:
      fill(outline);
      break;
    case tst_LineLeft:
    case tst_LineRight: {
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath line;
      const bool left = FShape == tst_LineLeft;
      line.moveTo(left ? (-w) / 2 : w / 2, (-h) / 2);
      line.lineTo(left ? w / 2 : (-w) / 2, h / 2);
      stroke(line);
      break;
    }
    case tst_Cso:
      stroke(CreateCso(r));
      break;
    case tst_Pie:
      break;
    }
  }

  if (FFillRatio < 100)
    p.setClipPath(PolygonPath({QPointF(-(w / 2) - 2, h - h / 2 + 2), QPointF(w - w / 2 + 2, h - h / 2 + 2),
                               QPointF(w - w / 2 + 2, -(h / 2) - 2), QPointF(-(w / 2) - 2, -(h / 2) - 2)}));

  if (!NoFrame()) {
    const QPen framePen = GdiPen(QColorOf(FrameColor()), FrameWidth());
    switch (FShape) {
    case tst_Rectangle:
    case tst_Circle:
    case tst_RoundRectangle:
    case tst_Triangle:
    case tst_Polygon:
      p.strokePath(outline, framePen);
      break;
    default:
      break;
    }
  }
}

QPainterPath TBlinkShape::CreateRoundRectangle(const QRectF &r, int radius) {
  QPainterPath path;
  Guard(" proc: CreateRoundRectangle name: ", [&] { path = RoundRectanglePath(r, std::max(radius / 2, 1)); });
  return path;
}

QPainterPath TBlinkShape::CreateTriangle(const QRectF &r, int apex) {
  QPainterPath path;
  Guard(" proc: CreateTriangle   name: ", [&] {
    path.moveTo(r.x(), r.y() + r.height());
    path.lineTo(apex, r.y());
    path.lineTo(r.x() + r.width(), r.y() + r.height());
    path.lineTo(r.x(), r.y() + r.height());
    path.closeSubpath();
  });
  return path;
}

QPainterPath TBlinkShape::CreatePolygon(const QRectF &r) {
  QPainterPath path;
  Guard(" proc: CreatePolygon   name: ", [&] {
    if (FPolygonPoints.size() < 2)
      return;
    int maxX = FPolygonPoints.front().x();
    int maxY = FPolygonPoints.front().y();
    for (const QPoint &point : FPolygonPoints) {
      maxX = std::max(maxX, point.x());
      maxY = std::max(maxY, point.y());
    }
    // A turned polygon stretches over its unturned box, not over the square that holds it turned:
    // otherwise it would outgrow that square and lose its corners.
    const double fw = Rotation() != 0 ? r.width() : width() - 1;
    const double fh = Rotation() != 0 ? r.height() : height() - 1;
    const double sx = maxX != 0 && FStretch ? fw / double(maxX) : 1.0;
    const double sy = maxY != 0 && FStretch ? fh / double(maxY) : 1.0;
    const auto at = [&](const QPoint &point) {
      return QPointF(double(RoundToInt(point.x() * sx)) + r.x(), double(RoundToInt(point.y() * sy)) + r.y());
    };
    path.moveTo(at(FPolygonPoints.front()));
    for (qsizetype i = 1; i < FPolygonPoints.size(); ++i)
      path.lineTo(at(FPolygonPoints[i]));
    path.closeSubpath();
  });
  return path;
}

QPainterPath TBlinkShape::CreateCso(const QRectF &r) {
  QPainterPath path;
  Guard(" proc: CreateCso   name: ", [&] {
    // A quarter of the ellipse, clockwise from three o'clock; closing the figure adds its chord.
    path.arcMoveTo(r, 0);
    path.arcTo(r, 0, -90);
    path.closeSubpath();
  });
  return path;
}

} // namespace tarvindo
