/*
 * Turns points into the shapes of stepped lines and bars, and finds the shared fields of a series
 * whatever its class. Bars are an area series whose upper line SetBars replaces with an outline as
 * wide as BarWidth allows.
 */
#include "ChartSeries.h"

#include <algorithm>
#include <limits>

namespace tarvindo {

TMyAreaSeries::TMyAreaSeries(QObject *parent) : QAreaSeries(parent) {
  setUpperSeries(new QLineSeries(this));
}

TMyBarSeries::TMyBarSeries(QObject *parent) : QAreaSeries(parent) {
  setUpperSeries(new QLineSeries(this));
}

void TMyBarSeries::SetBars(const QList<QPointF> &points) {
  upperSeries()->replace(BarOutline(points, BarWidth(points)));
}

// Null for a null series or one of another class.
TSeriesFields *SeriesFields(QAbstractSeries *series) {
  if (auto *s = qobject_cast<TMyLineSeries *>(series))
    return s;
  if (auto *s = qobject_cast<TMyAreaSeries *>(series))
    return s;
  if (auto *s = qobject_cast<TMyBarSeries *>(series))
    return s;
  if (auto *s = qobject_cast<TMyPieSeries *>(series))
    return s;
  return nullptr;
}

// Points (0, 1) and (2, 5) gain the corner (2, 1) between them, or (0, 5) when inverted.
QList<QPointF> StepPoints(const QList<QPointF> &points, bool inverted) {
  QList<QPointF> out;
  out.reserve(points.size() * 2);
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const QPointF &a = points[i - 1];
      const QPointF &b = points[i];
      out.append(inverted ? QPointF(a.x(), b.y()) : QPointF(b.x(), a.y()));
    }
    out.append(points[i]);
  }
  return out;
}

double BarWidth(const QList<QPointF> &points) {
  if (points.size() < 2)
    return 1;
  double gap = std::numeric_limits<double>::infinity();
  for (qsizetype i = 1; i < points.size(); ++i) {
    const double d = points[i].x() - points[i - 1].x();
    if (d > 0)
      gap = std::min(gap, d);
  }
  const double span = points.constLast().x() - points.constFirst().x();
  if (!(span > 0))
    return 1;
  // For x at 0, 10 and 20 the gap allows 6 but the span only 0.4, so 0.4 is taken. The points must
  // come in ascending x.
  return std::min(gap * 0.6, span / 50);
}

QList<QPointF> BarOutline(const QList<QPointF> &points, double width) {
  QList<QPointF> out;
  out.reserve(points.size() * 4);
  const double half = width / 2;
  for (const QPointF &p : points) {
    // Point (10, 5) at width 4 gives (8, 0), (8, 5), (12, 5), (12, 0); between bars the outline
    // runs along zero.
    out.append({p.x() - half, 0});
    out.append({p.x() - half, p.y()});
    out.append({p.x() + half, p.y()});
    out.append({p.x() + half, 0});
  }
  return out;
}

} // namespace tarvindo
