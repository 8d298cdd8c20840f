#include "PathGradient.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <list>
#include <unordered_map>
#include <vector>

namespace tarvindo {

namespace {

// A colour as the blending works on it: alpha, red, green, blue in 0 .. 1, the three colour
// channels in linear light when the brush corrects gamma.
using TWorkColor = std::array<double, 4>;

constexpr double Gamma = 2.2;

quint64 Bits(double v) {
  return std::bit_cast<quint64>(v);
}

bool SameBits(double a, double b) {
  return Bits(a) == Bits(b);
}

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

// Whether 'a' and 'b' are the same path to the last bit, fill rule included.
bool SamePath(const QPainterPath &a, const QPainterPath &b) {
  if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
    return false;
  for (int i = 0; i < a.elementCount(); ++i) {
    const QPainterPath::Element e = a.elementAt(i);
    const QPainterPath::Element f = b.elementAt(i);
    if (e.type != f.type || e.x != f.x || e.y != f.y)
      return false;
  }
  return true;
}

// A monotonic stand-in for the angle of 'v' around the origin, in [0, 4): a quarter turn per unit,
// cheaper than atan2. It never changes faster than the angle in radians.
double PseudoAngle(double x, double y) {
  const double p = y / (std::fabs(x) + std::fabs(y));
  return x >= 0 ? (y >= 0 ? p : 4.0 + p) : 2.0 - p;
}

// The edges a ray from 'center' may cross, sorted into sectors of direction: a pixel's ray is
// tested only against the edges of its sector instead of the whole boundary. An edge joins every
// sector its directions reach, widened by the tolerances of the crossing test and of rounding;
// an edge that passes (almost) through the centre joins all. Within a sector the edges keep their
// order, so the crossing search finds what it finds over all edges, ties included.
class TEdgeSectors {
 public:
  TEdgeSectors(const std::vector<TEdge> &edges, const QPointF &center) {
    const int count = int(edges.size());
    sectors_ = std::clamp(count * 4, 16, 1024);
    std::vector<std::pair<int, int>> reach(size_t(count), {0, -1}); // first, last sector; none
    for (int i = 0; i < count; ++i) {
      const TEdge &edge = edges[size_t(i)];
      const QPointF a = edge.A - center;
      const QPointF b = edge.B - center;
      const QPointF e = b - a;
      const double length = std::hypot(e.x(), e.y());
      if (length == 0)
        continue; // parallel to every ray: never crossed
      // The crossing test accepts points a little beyond the ends.
      const double slack = 2e-9 * length + 1e-9;
      const double along = std::clamp(-(a.x() * e.x() + a.y() * e.y()) / (length * length), 0.0, 1.0);
      const double distance = std::hypot(a.x() + along * e.x(), a.y() + along * e.y());
      double margin = 1.0; // large: every sector
      if (distance > 4 * slack + 1e-6)
        margin = slack / (distance - slack) + 1e-9;
      if (margin >= 0.25) {
        reach[size_t(i)] = {0, sectors_ - 1};
        continue;
      }
      double from = PseudoAngle(a.x(), a.y());
      double to = PseudoAngle(b.x(), b.y());
      if (Cross(a, b) < 0)
        std::swap(from, to);
      if (to < from)
        to += 4.0;
      if (to - from + 2 * margin >= 3.5) {
        reach[size_t(i)] = {0, sectors_ - 1};
        continue;
      }
      reach[size_t(i)] = {int(std::floor((from - margin) * sectors_ / 4.0)),
                          int(std::floor((to + margin) * sectors_ / 4.0))};
    }
    starts_.assign(size_t(sectors_) + 1, 0);
    const auto visit = [&](const auto &onSector) {
      for (int i = 0; i < count; ++i) {
        const auto [first, last] = reach[size_t(i)];
        for (int k = first; k <= last && k < first + sectors_; ++k)
          onSector(((k % sectors_) + sectors_) % sectors_, i);
      }
    };
    visit([&](int sector, int) { ++starts_[size_t(sector) + 1]; });
    for (int k = 0; k < sectors_; ++k)
      starts_[size_t(k) + 1] += starts_[size_t(k)];
    members_.resize(size_t(starts_.back()));
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    visit([&](int sector, int i) { members_[size_t(fill[size_t(sector)]++)] = i; });
  }

  // The indices of the edges the ray in direction 'd' may cross, in their order.
  std::pair<const int *, const int *> Along(const QPointF &d) const {
    const int k = std::min(int(PseudoAngle(d.x(), d.y()) * sectors_ / 4.0), sectors_ - 1);
    const int *base = members_.data();
    return {base + starts_[size_t(k)], base + starts_[size_t(k) + 1]};
  }

 private:
  int sectors_ = 16;
  std::vector<int> starts_;
  std::vector<int> members_;
};

// The ink of 'brush' over 'bounds' (device pixels): the pixels the area and the boundary (both in
// device coordinates) cover, premultiplied.
QImage PathGradientInk(const QPainterPath &deviceArea, const QPainterPath &deviceBoundary,
                       const QPointF &center, const QRect &bounds, bool smooth, const TPathGradient &brush) {
  // How much of each pixel the area and the boundary cover, drawn as the painter would draw them.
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
  // The lamp fills its boundary itself: one mask serves as both.
  const QImage boundaryMask = SamePath(deviceArea, deviceBoundary) ? areaMask : coverageOf(deviceBoundary);

  const bool gamma = brush.GammaCorrection;
  const std::vector<TEdge> edges = EdgesOf(deviceBoundary, brush);
  const TWorkColor centerColor = ToWork(brush.CenterColor, gamma);
  const TWorkColor fallback = edges.empty() ? centerColor : edges.front().ColorA;
  const TEdgeSectors sectors(edges, center);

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
        const auto [first, last] = sectors.Along(d);
        for (const int *index = first; index != last; ++index) {
          const TEdge &edge = edges[size_t(*index)];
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
  return ink;
}

// A path to the last bit: its fill rule and its elements' kinds and coordinates.
struct TPathKey {
  Qt::FillRule Rule = Qt::OddEvenFill;
  std::vector<QPainterPath::Element> Elements;

  static TPathKey Of(const QPainterPath &path) {
    TPathKey key;
    key.Rule = path.fillRule();
    key.Elements.reserve(size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i)
      key.Elements.push_back(path.elementAt(i));
    return key;
  }
  bool operator==(const TPathKey &o) const {
    return Rule == o.Rule && Elements.size() == o.Elements.size() &&
           std::equal(Elements.begin(), Elements.end(), o.Elements.begin(), [](const auto &a, const auto &b) {
             return a.type == b.type && SameBits(a.x, b.x) && SameBits(a.y, b.y);
           });
  }
  size_t Hash(size_t seed) const {
    seed = qHashMulti(seed, int(Rule));
    for (const QPainterPath::Element &e : Elements)
      seed = qHashMulti(seed, int(e.type), Bits(e.x), Bits(e.y));
    return seed;
  }
};

// Everything the ink of a fill depends on; the painter's clip, opacity and composition act only
// when the ink is drawn.
struct TInkKey {
  QRect Bounds;
  bool Smooth = false;
  bool Gamma = false;
  QPointF Center;
  // The centre colour and the surround colours as the blending reads them.
  std::vector<std::array<float, 4>> Colors;
  TPathKey Area;
  TPathKey Boundary;

  bool operator==(const TInkKey &o) const {
    return Bounds == o.Bounds && Smooth == o.Smooth && Gamma == o.Gamma &&
           SameBits(Center.x(), o.Center.x()) && SameBits(Center.y(), o.Center.y()) && Colors == o.Colors &&
           Area == o.Area && Boundary == o.Boundary;
  }
};

struct TInkKeyHash {
  size_t operator()(const TInkKey &k) const {
    size_t seed = qHashMulti(0, k.Bounds.x(), k.Bounds.y(), k.Bounds.width(), k.Bounds.height(), k.Smooth,
                             k.Gamma, Bits(k.Center.x()), Bits(k.Center.y()));
    for (const auto &c : k.Colors)
      seed = qHashMulti(seed, std::bit_cast<quint32>(c[0]), std::bit_cast<quint32>(c[1]),
                        std::bit_cast<quint32>(c[2]), std::bit_cast<quint32>(c[3]));
    return k.Boundary.Hash(k.Area.Hash(seed));
  }
};

// The inks drawn lately, the least recently used given up first past a total size. A lamp or a
// shape whose colour follows a value fills the same few outlines in the same few colours over and
// over (a lamp's shadow never changes with its colour), and one ink costs a per-pixel search.
class TInkCache {
 public:
  QImage Find(const TInkKey &key) {
    const auto found = index_.find(key);
    if (found == index_.end())
      return QImage();
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
  }

  void Insert(TInkKey key, const QImage &ink) {
    const qsizetype bytes = ink.sizeInBytes();
    if (bytes > kMaxBytes / 4)
      return;
    entries_.emplace_front(key, ink);
    index_.emplace(std::move(key), entries_.begin());
    bytes_ += bytes;
    while (bytes_ > kMaxBytes && !entries_.empty()) {
      bytes_ -= entries_.back().second.sizeInBytes();
      index_.erase(entries_.back().first);
      entries_.pop_back();
    }
  }

 private:
  static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
  using TEntries = std::list<std::pair<TInkKey, QImage>>;
  TEntries entries_;
  std::unordered_map<TInkKey, TEntries::iterator, TInkKeyHash> index_;
  qsizetype bytes_ = 0;
};

// Painting belongs to one thread in Qt's widgets, but pictures may be painted on any.
TInkCache &InkCache() {
  thread_local TInkCache cache;
  return cache;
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
  const bool smooth = p.testRenderHint(QPainter::Antialiasing);

  TInkKey key;
  key.Bounds = bounds;
  key.Smooth = smooth;
  key.Gamma = brush.GammaCorrection;
  key.Center = center;
  const auto channels = [](const QColor &c) {
    return std::array<float, 4>{c.alphaF(), c.redF(), c.greenF(), c.blueF()};
  };
  key.Colors.push_back(channels(brush.CenterColor));
  for (const QColor &c : brush.SurroundColors)
    key.Colors.push_back(channels(c));
  key.Area = TPathKey::Of(deviceArea);
  key.Boundary = TPathKey::Of(deviceBoundary);
  TInkCache &cache = InkCache();
  QImage ink = cache.Find(key);
  if (ink.isNull()) {
    ink = PathGradientInk(deviceArea, deviceBoundary, center, bounds, smooth, brush);
    cache.Insert(std::move(key), ink);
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
