#include "AbrakDraw.h"

#include "AbrakLog.h"
#include "Rounding.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvindo {

namespace {

int CheckedInt(qint64 v) {
  if (v < -2147483648LL || v > 2147483647LL)
    throw std::range_error("A(z) " + std::to_string(v) + " érték nem fér el egész számban");
  return int(v);
}

// The angle of the ray from 'centre' through 'p', in degrees counter-clockwise on the screen from
// three o'clock, within [0, 360).
double ScreenAngle(QPointF centre, QPointF p) {
  double a = std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
  if (a < 0)
    a += 360.0;
  return a;
}

} // namespace

QPoint Translate2D(QPoint p, QPoint q) {
  QPoint result;
  AbraGuard([] { return QStringLiteral(" proc: Translate2D   msg: "); },
            [&] { result = QPoint(CheckedInt(qint64(p.x()) + q.x()), CheckedInt(qint64(p.y()) + q.y())); });
  return result;
}

QPoint Rotate2D(QPoint p, double theta) {
  QPoint result;
  AbraGuard([] { return QStringLiteral(" proc: Rotate2D   msg: "); },
            [&] {
              const double c = std::cos(theta);
              const double s = std::sin(theta);
              result = QPoint(RoundToInt(p.x() * c + p.y() * s), RoundToInt(-p.x() * s + p.y() * c));
            });
  return result;
}

QPoint Rotate2D2(QPoint c, QPoint p, double theta) {
  QPoint result;
  AbraGuard([] { return QStringLiteral(" proc: Rotate2D2 name:   msg: "); },
            [&] {
              const QPoint rel(CheckedInt(qint64(p.x()) - c.x()), CheckedInt(qint64(p.y()) - c.y()));
              result = Translate2D(Rotate2D(rel, theta), c);
            });
  return result;
}

TArcAngles ClockwiseArc(QPointF centre, QPointF start, QPointF end) {
  const double from = ScreenAngle(centre, start);
  const double to = ScreenAngle(centre, end);
  // Clockwise on the screen is the negative sense of QPainter's angles.
  double sweep = from - to;
  if (sweep <= 0)
    sweep += 360.0;
  return TArcAngles{RoundToInt(from * 16.0), -RoundToInt(sweep * 16.0)};
}

QPainterPath RoundRectanglePath(const QRectF &r, int corner) {
  const double d = corner;
  // The desktop's angles run clockwise on the screen, Qt's counter-clockwise.
  const QRectF topLeft(r.x(), r.y(), d, d);
  QPainterPath path;
  path.arcMoveTo(topLeft, -180);
  path.arcTo(topLeft, -180, -90);
  path.arcTo(QRectF(r.x() + r.width() - d, r.y(), d, d), -270, -90);
  path.arcTo(QRectF(r.x() + r.width() - d, r.y() + r.height() - d, d, d), 0, -90);
  path.arcTo(QRectF(r.x(), r.y() + r.height() - d, d, d), -90, -90);
  path.closeSubpath();
  return path;
}

void KeyToAlpha(QImage &image, QRgb low, QRgb high) {
  if (image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_ARGB32);
  const int rLow = qRed(low), gLow = qGreen(low), bLow = qBlue(low);
  const int rHigh = qRed(high), gHigh = qGreen(high), bHigh = qBlue(high);
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = line[x];
      const int r = qRed(px), g = qGreen(px), b = qBlue(px);
      if (r >= rLow && r <= rHigh && g >= gLow && g <= gHigh && b >= bLow && b <= bHigh)
        line[x] = 0;
    }
  }
}

} // namespace tarvindo
