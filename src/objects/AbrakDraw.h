// Drawing helpers of the pipes, the picture object, the shape, the lamp and the button: integer
// point arithmetic with checked rounding, the desktop's clockwise arcs in QPainter's terms, the
// rounded rectangle, and the colour key.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>

namespace tarvindo {

// (p.x + q.x, p.y + q.y). A sum no int holds is logged and gives (0, 0).
QPoint Translate2D(QPoint p, QPoint q);
// 'p' turned by 'theta' radians: (Round(x cos θ + y sin θ), Round(-x sin θ + y cos θ)), halves to
// even. On the screen, whose y grows downward, a positive angle turns counter-clockwise. A result
// no int holds (or a NaN angle) is logged and gives (0, 0).
QPoint Rotate2D(QPoint p, double theta);
// 'p' turned about 'c' by 'theta' radians: Translate2D(Rotate2D(p - c, theta), c).
QPoint Rotate2D2(QPoint c, QPoint p, double theta);

// A QPainter arc: start and span in sixteenths of a degree, 0 at three o'clock, positive
// counter-clockwise on the screen.
struct TArcAngles {
  int Start = 0;
  int Span = 0;
  bool operator==(const TArcAngles &) const = default;
};
// The desktop's arc about 'centre' runs clockwise on the screen from the ray through 'start' to
// the ray through 'end'; equal rays give the whole circle. The same arc as QPainter draws it.
TArcAngles ClockwiseArc(QPointF centre, QPointF start, QPointF end);

// The desktop's rounded rectangle over 'r', one closed figure: four arcs in boxes of 'corner' x
// 'corner' pixels, each a quarter turn clockwise on the screen, at the top left (from 180°), top
// right (from 270°), bottom right (from 0°) and bottom left (from 90°) corners, joined by straight
// lines.
QPainterPath RoundRectanglePath(const QRectF &r, int corner);

// Every pixel of 'image' whose red, green and blue each lie within those of 'low' and 'high'
// (inclusive) becomes transparent; 'image' is converted to ARGB32 first.
void KeyToAlpha(QImage &image, QRgb low, QRgb high);

} // namespace tarvindo
