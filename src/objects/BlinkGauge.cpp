#include "BlinkGauge.h"

#include "PathGradient.h"
#include "Rounding.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvindo {

namespace {

constexpr double Radian = std::numbers::pi / 180.0;

// The desktop's ellipse in the rectangle (left, top) .. (right, bottom), its right and bottom edges
// left out, with the painter's pen and brush: the pen runs along the ellipse through the middles
// of the outermost pixels. A rectangle without inside draws nothing.
void Ellipse(QPainter &p, int left, int top, int right, int bottom) {
  if (right - left < 1 || bottom - top < 1)
    return;
  p.drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
}

// The end a line cap sits at, and its kind. The anchors and the triangle are drawn as polygons:
// Qt's pens have no such caps. Their sizes are those of the desktop's graphics library.
enum class TCap { Flat, ArrowAnchor, SquareAnchor, Triangle };

QPointF Unit(QPointF v) {
  const double length = std::hypot(v.x(), v.y());
  return v / length;
}

// The outline of a line from 'from' to 'to', 'width' wide, with 'fromCap' and 'toCap'.
// - A triangle cap ends the line in a point half the width beyond its end.
// - An arrow anchor is a triangle with its tip on the end, its sides twice the width (at least 2)
//   and its base √3 times the width back; the line stops one width (at least 1) short of the tip.
// - A square anchor is a square of side √2 times the width (at least 2) centred on the end,
//   along the line.
// A line of no length has no direction and draws nothing.
QPainterPath CappedLine(QPointF from, QPointF to, double width, TCap fromCap, TCap toCap) {
  QPainterPath outline;
  if (from == to)
    return outline;
  const QPointF d = Unit(to - from);
  const QPointF n(-d.y(), d.x());
  const double half = width / 2;
  const double anchor = std::max(width, 2.0);
  QPointF a = from;
  QPointF b = to;
  if (fromCap == TCap::ArrowAnchor)
    a += d * std::max(width, 1.0);
  if (toCap == TCap::ArrowAnchor)
    b -= d * std::max(width, 1.0);
  QPolygonF body;
  body << a + n * half;
  if (fromCap == TCap::Triangle)
    body << a - d * half;
  body << a - n * half << b - n * half;
  if (toCap == TCap::Triangle)
    body << b + d * half;
  body << b + n * half;
  if (QPointF::dotProduct(b - a, d) > 0)
    outline.addPolygon(body);
  outline.closeSubpath();
  // 'u' points out of the line at the end 'e'.
  const auto addAnchor = [&](TCap cap, QPointF e, QPointF u) {
    const QPointF v(-u.y(), u.x());
    QPainterPath shape;
    if (cap == TCap::ArrowAnchor) {
      const double back = anchor * std::sqrt(3.0);
      shape.addPolygon(QPolygonF{e, e - u * back + v * anchor, e - u * back - v * anchor});
    } else if (cap == TCap::SquareAnchor) {
      const double s = anchor / std::sqrt(2.0);
      shape.addPolygon(QPolygonF{e + u * s + v * s, e + u * s - v * s, e - u * s - v * s, e - u * s + v * s});
    } else {
      return;
    }
    shape.closeSubpath();
    outline = outline.united(shape);
  };
  addAnchor(fromCap, from, -d);
  addAnchor(toCap, to, d);
  return outline;
}

} // namespace

TArcAngles ClockwiseArcOf(QPoint centre, double a1, double a2) {
  const auto ray = [&](double a) {
    return QPointF(centre.x() + RoundToInt(100 * std::cos(a * Radian)),
                   centre.y() + RoundToInt(100 * std::sin(a * Radian)));
  };
  return ClockwiseArc(centre, ray(a1), ray(a2));
}

void SetPenStyles(QPen &pen, int width, TColor color) {
  AbraGuard([] { return QStringLiteral(" proc: SetPenStyles   msg: "); },
            [&] { pen = QPen(QBrush(QColorOf(color)), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin); });
}

void XArc(QPainter &p, int x1, int y1, int x2, int y2, double a1, double a2) {
  AbraGuard([] { return QStringLiteral(" proc: XArc   msg: "); },
            [&] {
              if (x2 - x1 < 1 || y2 - y1 < 1)
                return;
              const TArcAngles a = ClockwiseArcOf(QPoint(x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2), a1, a2);
              p.drawArc(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1), a.Start, a.Span);
            });
}

void XLine(QPainter &p, int x1, int y1, int x2, int y2, double len, double a) {
  AbraGuard([] { return QStringLiteral(" proc: XLine   msg: "); },
            [&] {
              const double cx = x1 + (x2 - x1) / 2.0;
              const double cy = y1 + (y2 - y1) / 2.0;
              const double rx = (x2 - x1) / 2.0;
              const double ry = (y2 - y1) / 2.0;
              const double c = std::cos(a * Radian);
              const double s = std::sin(a * Radian);
              // Whole pixels, drawn through their middles.
              const QPointF outer(RoundToInt(cx + rx * c) + 0.5, RoundToInt(cy + ry * s) + 0.5);
              const QPointF inner(RoundToInt(cx + (rx - len) * c) + 0.5,
                                  RoundToInt(cy + (ry - len) * s) + 0.5);
              p.drawLine(outer, inner);
            });
}

TBlinkGauge::TBlinkGauge(QWidget *parent) : TBarGraph(parent) {
  Guard(" proc: TBlinkGauge.Create   name: ", [&] {
    CenterPoint = QImage();
    CenterPointAA = QImage();
    FStartAngle = 120;
    FEndAngle = 420;
    FKarima = k_Full;
    FCenterVisible = true;
    FSectors = true;
    BitmapsOk = false;
  });
}

TBlinkGauge::~TBlinkGauge() {
  Guard(" proc: TBlinkGauge.Destroy   name: ", [&] {
    CenterPoint = QImage();
    CenterPointAA = QImage();
  });
}

template <class T> void TBlinkGauge::Change(T &field, T value) {
  if (value == field)
    return;
  field = value;
  BitmapsOk = false;
  update();
}

void TBlinkGauge::SetStartAngle(int value) {
  Guard(" proc: TBlinkGauge.SetStartAngle  name: ", [&] { Change(FStartAngle, value); });
}

void TBlinkGauge::SetEndAngle(int value) {
  Guard(" proc: TBlinkGauge.SetEndAngle   name: ", [&] { Change(FEndAngle, value); });
}

void TBlinkGauge::SetKarima(TKarima value) {
  Guard(" proc: TBlinkGauge.SetKarima   name: ", [&] { Change(FKarima, value); });
}

void TBlinkGauge::SetCenterVisible(bool value) {
  Guard(" proc: TBlinkGauge.SetCenterVisible   name: ", [&] { Change(FCenterVisible, value); });
}

void TBlinkGauge::SetCenterPointPosition(TCenterPointPosition value) {
  Guard(" proc: TBlinkGauge.SetCenterPointPosition  name: ", [&] { Change(FCenterPointPosition, value); });
}

void TBlinkGauge::SetPointerType(TPointerType value) {
  Guard(" proc: TBlinkGauge.SetPointerType  name: ", [&] { Change(FPointerType, value); });
}

void TBlinkGauge::SetPointerLength(TPointerLength value) {
  Guard(" proc: TBlinkGauge.SetPointerLength  name: ", [&] { Change(FPointerLength, value); });
}

void TBlinkGauge::SetPosition(double value) {
  Guard(" proc: TBlinkGauge.SetPosition   name: ", [&] {
    if (value == FPosition || MouseDown)
      return;
    FPosition = value;
    update();
  });
}

void TBlinkGauge::BeforeResize(int &, int &, int &aWidth, int &aHeight) {
  Guard(" proc: TBlinkGauge.BeforeResize   name: ", [&] {
    // Square: a new width sets the height, otherwise the height sets the width.
    if (aWidth != width())
      aHeight = aWidth;
    else
      aWidth = aHeight;
  });
}

double TBlinkGauge::PointerAngle() const {
  double theta = FStartAngle;
  // A value that is no number stands at the scale's start, as on the bar.
  if (FMaximum == FMinimum || std::isnan(FPosition))
    theta = FStartAngle;
  else if (FPosition > FMaximum)
    theta = FEndAngle + 5;
  else if (FPosition < FMinimum)
    theta = FStartAngle - 5;
  else
    theta = FStartAngle + (FPosition - FMinimum) * (FEndAngle - FStartAngle) / (FMaximum - FMinimum);
  if (FReverse)
    theta = FEndAngle - (theta - FStartAngle);
  return theta;
}

void TBlinkGauge::FastAntiAliasPicture(const QImage &source, QImage &destination) {
  constexpr int F = GaugeReduction;
  const int w = destination.width();
  const int h = destination.height();
  if (source.width() < w * F || source.height() < h * F)
    throw std::range_error("A kicsinyítendő kép kisebb a célképnél");
  const QImage from = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                          ? source
                          : source.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto *out = reinterpret_cast<QRgb *>(destination.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = 0;
      int g = 0;
      int b = 0;
      for (int j = 0; j < F; ++j) {
        const auto *in = reinterpret_cast<const QRgb *>(from.constScanLine(F * y + j)) + F * x;
        for (int i = 0; i < F; ++i) {
          r += qRed(in[i]);
          g += qGreen(in[i]);
          b += qBlue(in[i]);
        }
      }
      out[x] = qRgb(r / (F * F), g / (F * F), b / (F * F));
    }
  }
}

void TBlinkGauge::DrawBackGround() {
  Guard(" proc: BlinkGauge.DrawBackGround  name: ", [&] {
    constexpr int F = GaugeReduction;
    const int w = width();
    const int h = height();
    const int m = FMargin;
    const int sw = FScaleWidth;
    const TColor page = MapPageColor();
    // Drawn into a picture of its own: a failure leaves the reduced dial as it was.
    QImage big(w * F, h * F, QImage::Format_RGB32);
    if (big.isNull())
      throw std::runtime_error("A számlap rajzához nincs elég memória");
    big.fill(QColorOf(page));
    QPainter p(&big);
    // Plain drawing: the reduction smooths the circles and arcs.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int bigW = w * F;
    const int bigH = h * F;
    // The ellipse inset by 'inset' (already times F) from every edge.
    const auto inset = [&](int by) { Ellipse(p, by, by, bigW - by, bigH - by); };

    if (!FTransparent) {
      p.setPen(QPen(QColorOf(FBackColor), 1));
      p.setBrush(QColorOf(FBackColor));
      inset((FKarima == k_None ? m + sw : m) * F);
    }

    p.setBrush(Qt::NoBrush);
    const QColor rim = QColorOf(AbraColor());
    if (FKarima == k_Full) {
      p.setPen(QPen(rim, F));
      inset(m * F);
      for (int j = 1; j < sw; ++j) {
        TColor c = AbraColor();
        if (j < sw / 2)
          Lighting(c, j, sw);
        else
          Darking(c, j, sw);
        p.setPen(QPen(QColorOf(c), 2 * F));
        inset((m + j) * F);
      }
    }
    if (FKarima == k_Full || FKarima == k_Half) {
      p.setPen(QPen(rim, F));
      inset((m + sw) * F);
    }

    const double span = double(FEndAngle) - FStartAngle;
    if (FSectors) {
      const std::array<double, 4> limits = {FSector1, FSector2, FSector3, FSector4};
      std::array<double, 4> a{};
      for (int k = 0; k < 4; ++k) {
        a[k] = FStartAngle +
               span * (FSectorsIsValue ? (limits[k] - FMinimum) / (FMaximum - FMinimum) : limits[k] / 100.0);
        if (FReverse)
          a[k] = FEndAngle - (a[k] - FStartAngle);
      }
      // The sectors in the order they lie from the start angle clockwise.
      std::array<double, 6> edges = {double(FStartAngle), a[0], a[1], a[2], a[3], double(FEndAngle)};
      std::array<TColor, 5> colors = {FSector1Color, FSector2Color, FSector3Color, FSector4Color,
                                      FSector5Color};
      if (FReverse) {
        edges = {double(FStartAngle), a[3], a[2], a[1], a[0], double(FEndAngle)};
        colors = {FSector5Color, FSector4Color, FSector3Color, FSector2Color, FSector1Color};
      }
      const int by = (m + (3 * sw) / 2) * F;
      QPen pen;
      for (int i = 0; i < 5; ++i) {
        const int from = RoundToInt(edges[i]);
        const int to = RoundToInt(edges[i + 1]);
        if (from == to)
          continue;
        SetPenStyles(pen, sw * F, colors[i]);
        p.setPen(pen);
        XArc(p, by, by, bigW - by, bigH - by, from, to);
      }
    }

    // Without major divisions, or on a scale of no extent, the ticks have no spacing: none drawn.
    if (FScaleLines && FMajorTicks > 0 && FEndAngle != FStartAngle) {
      p.setPen(QPen(QColorOf(FFont.Color), F, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const int by = (m + sw) * F;
      for (int i = 0; i <= FMajorTicks; ++i) {
        const double angle = FStartAngle + i * span / FMajorTicks;
        XLine(p, by, by, bigW - by, bigH - by, sw * F, angle);
        if (i == FMajorTicks)
          continue;
        for (int j = 1; j < FMinorTicks; ++j)
          XLine(p, by, by, bigW - by, bigH - by, sw * F / 2.0,
                angle + span * j / (double(FMinorTicks) * FMajorTicks));
      }
    }
    p.end();

    QImage reduced(w, h, QImage::Format_RGB32);
    FastAntiAliasPicture(big, reduced);
    ScaleBmp = reduced;
    // The blink highlight draws BackGround at its own size: the reduced dial, not the large one.
    BackGround = reduced;
    BackGroundTransparent = true;
    BackGroundKey = page;
  });
}

void TBlinkGauge::DrawCenterPoint() {
  Guard(" proc: BlinkGauge.DrawCenterPoint  name: ", [&] {
    constexpr int F = GaugeReduction;
    const int sw = FScaleWidth;
    CenterPoint = QImage();
    CenterPointAA = QImage();
    centerCap_ = QImage();
    if (sw <= 0)
      return;
    const int side = 4 * sw * F;
    // One off the cap's own colour, so its smoothed edge blends into the colour it ends in.
    centerKey_ = AbraColor() == 0 ? 1 : AbraColor() - 1;
    CenterPoint = QImage(side, side, QImage::Format_RGB32);
    if (CenterPoint.isNull())
      throw std::runtime_error("A középpont rajzához nincs elég memória");
    CenterPoint.fill(QColorOf(centerKey_));
    QPainter p(&CenterPoint);
    const int c = side / 2;
    TColor disc = AbraColor();
    Lighting(disc, 10, 3);
    p.setPen(QPen(QColorOf(disc), 2 * F));
    p.setBrush(QColorOf(disc));
    Ellipse(p, c - sw * F, c - sw * F, c + sw * F, c + sw * F);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i <= sw; ++i) {
      TColor ring = AbraColor();
      Lighting(ring, sw - i, sw);
      p.setPen(QPen(QColorOf(ring), 2 * F));
      Ellipse(p, c - i * F, c - i * F, c + i * F, c + i * F);
    }
    p.end();
    // The whole cap reduced, shown centred on the pivot.
    CenterPointAA = QImage(side / F, side / F, QImage::Format_RGB32);
    FastAntiAliasPicture(CenterPoint, CenterPointAA);
    centerCap_ = CenterPointAA;
    const QRgb key = QColorOf(centerKey_).rgb();
    KeyToAlpha(centerCap_, key, key);
  });
}

void TBlinkGauge::DrawPtrBmp(QPainter &p) {
  Guard(" proc: BlinkGauge.DrawPtrBmp  name: ", [&] {
    const double theta = PointerAngle();
    const double w = width();
    const double h = height();
    const double sw = FScaleWidth;
    const double cx = w / 2;
    const double cy = h / 2;
    // The middle of the sector band.
    const double rx = w / 2 - (FMargin + 1.5 * sw);
    const double ry = h / 2 - (FMargin + 1.5 * sw);
    const QColor color = QColorOf(AbraColor());
    TColor light = AbraColor();
    Lighting(light, 3, 10);
    const QColor lighter = QColorOf(light);
    const auto at = [&](double radiusX, double radiusY, double angle) {
      return QPointF(RoundToInt(cx + radiusX * std::cos(angle * Radian)),
                     RoundToInt(cy + radiusY * std::sin(angle * Radian)));
    };

    double b = 0;
    switch (FPointerLength) {
    case plNone:
      b = 0;
      break;
    case plShort:
      b = rx / 3;
      break;
    case plMedium:
      b = rx / 2;
      break;
    case plLong:
      b = 2 * rx / 3;
      break;
    case plLongLong:
      b = rx - sw;
      break;
    case plToOtherSide:
      b = rx;
      break;
    }
    QPointF p0 = FPointerType == ptrSword ? at(rx - sw / 2, ry - sw / 2, theta) : at(rx, ry, theta);
    QPointF p1 = at(b, b, theta + 180);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The desktop's graphics library samples pixels at whole-numbered coordinates.
    p.translate(GdiPixelCentre, GdiPixelCentre);
    p.setPen(Qt::NoPen);
    const auto fill = [&](const QPainterPath &path, const QColor &c) { p.fillPath(path, c); };
    const auto line = [&](double width, TCap fromCap, TCap toCap) {
      fill(CappedLine(p0, p1, width, fromCap, toCap), color);
    };
    switch (FPointerType) {
    case ptrArrowHead: {
      if (b == 0) {
        b = rx / 5;
        p1 = at(b, b, theta + 180);
      }
      QPainterPath left;
      left.addPolygon(QPolygonF{p0, p1, at(b, b, theta + 195)});
      fill(left, lighter);
      QPainterPath right;
      right.addPolygon(QPolygonF{p0, p1, at(b, b, theta + 165)});
      fill(right, color);
      break;
    }
    case ptrLine:
      line(sw / 2, TCap::Flat, TCap::Flat);
      break;
    case ptrNArrow:
      line(RoundToInt(sw / 2), TCap::ArrowAnchor, TCap::Flat);
      break;
    case ptrArrow:
      line(sw, TCap::ArrowAnchor, TCap::Flat);
      break;
    case ptrWArrow:
      line(RoundToInt(1.5 * sw), TCap::ArrowAnchor, TCap::Flat);
      break;
    case ptrWind:
      p0 = at(rx - 2 * sw, ry - 2 * sw, theta);
      p1 = at(rx, ry, theta + 180);
      line(1.5 * sw, TCap::SquareAnchor, TCap::ArrowAnchor);
      break;
    case ptrSword:
      line(RoundToInt(sw), TCap::Triangle, TCap::Flat);
      break;
    case ptrPotMeter: {
      // The knob does not move: drawn once per rebuild of the dial.
      p.save();
      p.translate(-GdiPixelCentre, -GdiPixelCentre);
      p.drawImage(0, 0, knob_);
      p.restore();
      const double dx = cx + (rx - 2 * sw) * std::cos(theta * Radian);
      const double dy = cy + (ry - 2 * sw) * std::sin(theta * Radian);
      QPainterPath dot;
      dot.addEllipse(QRectF(dx - sw, dy - sw, 2 * sw, 2 * sw));
      fill(dot, QColorOf(FFont.Color));
      break;
    }
    }
    p.restore();
  });
}

void TBlinkGauge::DrawKnob() {
  knob_ = QImage();
  if (FPointerType != ptrPotMeter)
    return;
  const double w = width();
  const double h = height();
  const double m = FMargin;
  const double sw = FScaleWidth;
  const QRectF knob(m + 2 * sw, m + 2 * sw, w - 2 * m - 4 * sw, h - 2 * m - 4 * sw);
  if (knob.width() <= 0 || knob.height() <= 0)
    return;
  knob_ = QImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
  knob_.fill(Qt::transparent);
  QPainter p(&knob_);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(GdiPixelCentre, GdiPixelCentre);
  // A path gradient centred on the control's top left corner: the knob lit from there.
  QPainterPath ellipse;
  ellipse.addEllipse(knob);
  TPathGradient brush;
  brush.Path = ellipse;
  brush.CenterPoint = QPointF(0, 0);
  brush.CenterColor = QColorOf(DarkenColor(AbraColor(), -96));
  brush.SurroundColors = {QColorOf(AbraColor())};
  FillPathGradient(p, ellipse, brush);
}

void TBlinkGauge::Render(QPainter &p) {
  Guard(" proc: TBlinkGauge.Paint   name: ", [&] {
    if (!BitmapsOk) {
      DrawBackGround();
      if (FCenterVisible)
        DrawCenterPoint();
      DrawKnob();
      BitmapsOk = true;
    }
    DrawBackGround(p);
    DrawPtrBmp(p);
    if (FCenterVisible && !centerCap_.isNull())
      p.drawImage(width() / 2 - centerCap_.width() / 2, height() / 2 - centerCap_.height() / 2, centerCap_);
    if (BlinkState)
      DrawLight(p);
    if (ErrorFlag())
      DrawErrorFlag(p);
  });
}

void TBlinkGauge::NewMouseValue() {
  Guard(" proc: TBlinkGauge.NewMouseValue   name: ", [&] {
    // A scale of no extent has no value at any angle.
    if (FEndAngle == FStartAngle)
      return;
    float a = std::atan2(float(MouseY - height() / 2), float(MouseX - width() / 2)) * 180.0f /
              std::numbers::pi_v<float>;
    if (a < 0)
      a += 360;
    // Below the middle of the gap between the scale's end and its start: past the end.
    if (a < (FStartAngle + FEndAngle - 360) / 2)
      a += 360;
    const double range = FMaximum - FMinimum;
    double d = range * (a - FStartAngle) / (double(FEndAngle) - FStartAngle);
    if (FReverse)
      d = range - d;
    FPosition = FMinimum + d;
    update();
  });
}

} // namespace tarvindo
