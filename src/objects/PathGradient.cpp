#include "PathGradient.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarvindo {

namespace {

// A colour as the blending works on it: alpha, red, green, blue in 0 .. 1, the three colour
// channels in linear light when the brush corrects gamma.
using TWorkColor = std::array<double, 4>;

constexpr double Gamma = 2.2;

TWorkColor ToWork(const QColor &c, bool gamma) {
  TWorkColor w{c.alphaF(), c.redF(), c.greenF(), c.blueF()};
  if (gamma)
    for (int i = 1; i < 4; ++i)
      w[i] = std::pow(w[i], Gamma);
  return w;
}

TWorkColor Mix(const TWorkColor &a, const TWorkColor &b, double t) {
  TWorkColor m;
  for (int i = 0; i < 4; ++i)
    m[i] = a[i] + (b[i] - a[i]) * t;
  return m;
}

int Byte(double v) {
  return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

// The byte of a linear-light channel 'v' (0 .. 1) encoded with 1 / Gamma, as
// Byte(pow(v, 1 / Gamma)) gives it, found among the 255 points where that byte changes: a lamp
// redraws every pixel of its gradient whenever its colour changes, and three pow() calls per pixel
// were most of that time.
int GammaByte(double v) {
  static const std::array<double, 255> steps = [] {
    std::array<double, 255> t{};
    for (int k = 0; k < 255; ++k)
      t[size_t(k)] = std::pow((k + 0.5) / 255.0, Gamma);
    return t;
  }();
  // lround rounds halves up, so a value on a step belongs to the byte above it.
  return int(std::upper_bound(steps.begin(), steps.end(), v) - steps.begin());
}

// The pixel of 'c', its alpha times 'coverage' (0 .. 255), premultiplied.
QRgb Premultiplied(const TWorkColor &c, bool gamma, int coverage) {
  const double alpha = std::clamp(c[0], 0.0, 1.0) * coverage / 255.0;
  if (gamma && alpha >= 1.0)
    return qRgba(GammaByte(c[1]), GammaByte(c[2]), GammaByte(c[3]), 255);
  std::array<double, 3> rgb{c[1], c[2], c[3]};
  if (gamma)
    for (double &v : rgb)
      v = std::pow(std::clamp(v, 0.0, 1.0), 1.0 / Gamma);
  return qRgba(Byte(rgb[0] * alpha), Byte(rgb[1] * alpha), Byte(rgb[2] * alpha), Byte(alpha));
}

// A straight piece of the boundary with the colours at its ends.
struct TEdge {
  QPointF A;
  QPointF B;
  TWorkColor ColorA;
  TWorkColor ColorB;
};

double Cross(const QPointF &a, const QPointF &b) {
  return a.x() * b.y() - a.y() * b.x();
}

QPointF CubicAt(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t) {
  const double u = 1.0 - t;
  return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// The boundary 'path' (already in device coordinates) as straight edges, each closed figure
// closed, with the surround colours of the points at their ends. The points are numbered across
// the figures as the desktop numbers a path's points; a figure's last point that repeats its first
// is that first point again.
std::vector<TEdge> EdgesOf(const QPainterPath &path, const TPathGradient &brush) {
  const bool gamma = brush.GammaCorrection;
  std::vector<TWorkColor> colors;
  for (const QColor &c : brush.SurroundColors)
    colors.push_back(ToWork(c, gamma));
  if (colors.empty())
    colors.push_back(ToWork(brush.CenterColor, gamma));
  const auto colorOf = [&colors](int index) {
    return colors[std::min<size_t>(size_t(index), colors.size() - 1)];
  };

  std::vector<TEdge> edges;
  const int count = path.elementCount();
  int counter = -1;
  QPointF start;
  int startIndex = 0;
  QPointF last;
  int lastIndex = 0;
  bool open = false;
  const auto closeFigure = [&] {
    if (open && last != start)
      edges.push_back({last, start, colorOf(lastIndex), colorOf(startIndex)});
    open = false;
  };
  // Whether the element after 'i' starts a new figure (or the path ends there).
  const auto endsFigure = [&](int i) { return i + 1 >= count || path.elementAt(i + 1).isMoveTo(); };

  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      closeFigure();
      start = last = QPointF(e.x, e.y);
      startIndex = lastIndex = ++counter;
      open = true;
    } else if (e.isLineTo()) {
      const QPointF to(e.x, e.y);
      const int index = endsFigure(i) && to == start ? startIndex : ++counter;
      edges.push_back({last, to, colorOf(lastIndex), colorOf(index)});
      last = to;
      lastIndex = index;
    } else if (e.isCurveTo() && i + 2 < count) {
      const QPointF c1(e.x, e.y);
      const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
      const QPointF to(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
      i += 2;
      counter += 2; // the two control points are points of the path too
      const int index = endsFigure(i) && to == start ? startIndex : ++counter;
      const double length = QLineF(last, c1).length() + QLineF(c1, c2).length() + QLineF(c2, to).length();
      const int pieces = std::clamp(int(std::ceil(length / 3.0)), 2, 100);
      const TWorkColor from = colorOf(lastIndex);
      const TWorkColor until = colorOf(index);
      QPointF previous = last;
      for (int k = 1; k <= pieces; ++k) {
        const double t = double(k) / pieces;
        const QPointF at = k == pieces ? to : CubicAt(last, c1, c2, to, t);
        edges.push_back({previous, at, Mix(from, until, double(k - 1) / pieces), Mix(from, until, t)});
        previous = at;
      }
      last = to;
      lastIndex = index;
    }
  }
  closeFigure();
  return edges;
}

} // namespace

TPathGradient TPathGradient::FromPath(const QPainterPath &path) {
  TPathGradient brush;
  brush.Path = path;
  brush.CenterPoint = PathCentroid(path);
  return brush;
}

QPointF PathCentroid(const QPainterPath &path) {
  double area = 0;
  double cx = 0;
  double cy = 0;
  double sumX = 0;
  double sumY = 0;
  int points = 0;
  for (const QPolygonF &polygon : path.toSubpathPolygons()) {
    for (qsizetype i = 0; i < polygon.size(); ++i) {
      const QPointF a = polygon[i];
      const QPointF b = polygon[(i + 1) % polygon.size()];
      const double cross = Cross(a, b);
      area += cross;
      cx += (a.x() + b.x()) * cross;
      cy += (a.y() + b.y()) * cross;
      sumX += a.x();
      sumY += a.y();
      ++points;
    }
  }
  if (std::fabs(area) > 1e-9)
    return QPointF(cx / (3.0 * area), cy / (3.0 * area));
  return points > 0 ? QPointF(sumX / points, sumY / points) : QPointF();
}

void FillPathGradient(QPainter &p, const QPainterPath &area, const TPathGradient &brush) {
  if (p.device() == nullptr || area.isEmpty() || brush.Path.isEmpty())
    return;
  const QTransform toDevice = p.combinedTransform();
  const QPainterPath deviceArea = toDevice.map(area);
  const QPainterPath deviceBoundary = toDevice.map(brush.Path);
  const QPointF center = toDevice.map(brush.CenterPoint);
  const QRect bounds = deviceArea.controlPointRect()
                           .intersected(deviceBoundary.controlPointRect())
                           .toAlignedRect()
                           .intersected(QRect(0, 0, p.device()->width(), p.device()->height()));
  if (bounds.isEmpty())
    return;

  // How much of each pixel the area and the boundary cover, drawn as the painter would draw them.
  const bool smooth = p.testRenderHint(QPainter::Antialiasing);
  const auto coverageOf = [&](const QPainterPath &path) {
    QImage mask(bounds.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, smooth);
    m.translate(-bounds.x(), -bounds.y());
    m.fillPath(path, Qt::black);
    return mask;
  };
  const QImage areaMask = coverageOf(deviceArea);
  const QImage boundaryMask = coverageOf(deviceBoundary);

  const bool gamma = brush.GammaCorrection;
  const std::vector<TEdge> edges = EdgesOf(deviceBoundary, brush);
  const TWorkColor centerColor = ToWork(brush.CenterColor, gamma);
  const TWorkColor fallback = edges.empty() ? centerColor : edges.front().ColorA;

  QImage ink(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  ink.fill(Qt::transparent);
  for (int y = 0; y < bounds.height(); ++y) {
    const uchar *areaLine = areaMask.constScanLine(y);
    const uchar *boundaryLine = boundaryMask.constScanLine(y);
    auto *out = reinterpret_cast<QRgb *>(ink.scanLine(y));
    for (int x = 0; x < bounds.width(); ++x) {
      const int coverage = std::min(areaLine[x], boundaryLine[x]);
      if (coverage == 0)
        continue;
      const QPointF pixel(bounds.x() + x + 0.5, bounds.y() + y + 0.5);
      const QPointF d = pixel - center;
      TWorkColor color = centerColor;
      if (std::fabs(d.x()) > 1e-9 || std::fabs(d.y()) > 1e-9) {
        // The last crossing of the ray center + t * d (t > 0) with the boundary: the pixel lies at
        // 1 / t of the way from the centre to it.
        double farthest = -1;
        TWorkColor outline = fallback;
        for (const TEdge &edge : edges) {
          const QPointF e = edge.B - edge.A;
          const double denominator = Cross(d, e);
          if (std::fabs(denominator) < 1e-12)
            continue;
          const QPointF w = edge.A - center;
          const double t = Cross(w, e) / denominator;
          const double u = Cross(w, d) / denominator;
          if (t > 1e-9 && u >= -1e-9 && u <= 1.0 + 1e-9 && t > farthest) {
            farthest = t;
            outline = Mix(edge.ColorA, edge.ColorB, std::clamp(u, 0.0, 1.0));
          }
        }
        const double share = farthest > 1.0 ? 1.0 / farthest : 1.0;
        color = Mix(centerColor, outline, share);
      }
      out[x] = Premultiplied(color, gamma, coverage);
    }
  }
  p.save();
  p.resetTransform();
  p.drawImage(bounds.topLeft(), ink);
  p.restore();
}

void StrokePathGradient(QPainter &p, const QPainterPath &path, const QPen &pen, const TPathGradient &brush) {
  QPainterPathStroker stroker;
  // A pen of width 0 draws the thinnest line the device has.
  stroker.setWidth(pen.widthF() > 0 ? pen.widthF() : 1.0);
  stroker.setCapStyle(pen.capStyle());
  stroker.setJoinStyle(pen.joinStyle());
  stroker.setMiterLimit(pen.miterLimit());
  QPainterPath outline = stroker.createStroke(path);
  // The stroke's own pieces overlap where the line turns: all of them are ink.
  outline.setFillRule(Qt::WindingFill);
  FillPathGradient(p, outline, brush);
}

} // namespace tarvindo
