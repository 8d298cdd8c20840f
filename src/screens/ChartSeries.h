// The series kinds of a chart page beside the line (TMyLineSeries): area, bar and pie lines. Qt
// Charts draws no steps and no bars against a time axis, so steps become corner points of the
// line and a bar line is one area whose outline rises and falls at every point.
#pragma once

#include "ChartControl.h"

#include <QAreaSeries>
#include <QList>
#include <QPieSeries>
#include <QPointF>

namespace tarvindo {

// An area line: the area under its own line (Upper), down to the value 0.
class TMyAreaSeries : public QAreaSeries, public TSeriesFields {
  Q_OBJECT

 public:
  explicit TMyAreaSeries(QObject *parent = nullptr);
  QLineSeries *Upper() const { return upperSeries(); }
};

// A bar line: a narrow bar from 0 to each point's value, centred on its time.
class TMyBarSeries : public QAreaSeries, public TSeriesFields {
  Q_OBJECT

 public:
  explicit TMyBarSeries(QObject *parent = nullptr);
  // The bars of 'points' (X ascending): each BarWidth(points) wide.
  void SetBars(const QList<QPointF> &points);
};

// A pie line: one slice per point, its size the point's value; it ignores the axes.
class TMyPieSeries : public QPieSeries, public TSeriesFields {
  Q_OBJECT

 public:
  explicit TMyPieSeries(QObject *parent = nullptr) : QPieSeries(parent) {}
};

// The fields of any of the four series kinds; null for another series.
TSeriesFields *SeriesFields(QAbstractSeries *series);

// The points drawn as steps: the value holds until the next point and then jumps ('inverted':
// each point's value is reached at the point before it, so the jump comes first).
QList<QPointF> StepPoints(const QList<QPointF> &points, bool inverted);

// The width of the bars of 'points': 60 % of the smallest gap between two times, no more than a
// fiftieth of their span; 1 for a single point without span.
double BarWidth(const QList<QPointF> &points);

// The outline of the bars of 'points': for each point four corners from 0 to its value and back.
QList<QPointF> BarOutline(const QList<QPointF> &points, double width);

} // namespace tarvindo
