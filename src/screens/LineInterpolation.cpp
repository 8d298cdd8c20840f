#include "LineInterpolation.h"

#include <algorithm>

namespace tarvindo {

double InterpolateLineSeries(const QList<QPointF> &points, double x, bool stairs, bool inverted) {
  const qsizetype n = points.size();
  if (n == 0)
    return 0;
  if (n == 1)
    return points.front().y();
  qsizetype k = std::upper_bound(points.begin(), points.end(), x,
                                 [](double v, const QPointF &p) { return v < p.x(); }) -
                points.begin();
  if (k == 0)
    return points.front().y();
  if (k == n)
    k = n - 1;
  const QPointF &a = points[k - 1];
  const QPointF &b = points[k];
  if (stairs)
    return inverted ? b.y() : a.y();
  if (b.x() != a.x())
    return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
  return x < b.x() ? b.y() : 0;
}

} // namespace tarvindo
