/*
 * Draws a chart's depth view in two layers, the walls with their grid and the lines as bands.
 * DrawChartWalls and DrawChartLines read plot area, ticks and points from the chart, turn them
 * into scene coordinates and pass them to DrawDepthWalls and DrawDepthLines, which know only
 * geometry and colours. Both layers need the same depth offset, or the bands would not fit between
 * the walls. Nothing is kept between calls, and the painter's state is restored after drawing.
 */
#include "ChartDepth.h"

#include <QChart>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace tarvindo {

// A size of 640 by 300 gives 30, so the offset is (30, -30); y is negative because it grows
// downwards on the screen.
QPointF DepthOffset(const QSizeF &size) {
  const double d = std::clamp(std::round(std::min(size.width(), size.height()) / 10.0), 8.0, 40.0);
  return QPointF(d, -d);
}

void DrawDepthWalls(QPainter &painter, const QRectF &plot, const QPointF &depth,
                    const QList<double> &gridYs) {
  if (plot.isEmpty())
    return;
  const QRectF back = plot.translated(depth);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPen edge(QColor(128, 128, 128), 1);
  painter.setPen(edge);
  // The back wall, lighter at the top.
  QLinearGradient wall(back.topLeft(), back.bottomLeft());
  wall.setColorAt(0, QColor(250, 250, 250));
  wall.setColorAt(1, QColor(225, 225, 225));
  painter.setBrush(wall);
  painter.drawRect(back);
  // The floor and the left wall, a shade darker than the back.
  painter.setBrush(QColor(205, 205, 205));
  painter.drawPolygon(
      QPolygonF{plot.bottomLeft(), plot.bottomRight(), back.bottomRight(), back.bottomLeft()});
  painter.setBrush(QColor(215, 215, 215));
  painter.drawPolygon(QPolygonF{plot.bottomLeft(), plot.topLeft(), back.topLeft(), back.bottomLeft()});
  // The grid: across the back wall and along the left wall.
  painter.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
  for (const double y : gridYs) {
    // Heights outside the plot are skipped; the half pixel of slack keeps a line at the very edge
    // that rounding has pushed slightly out.
    if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5)
      continue;
    painter.drawLine(QPointF(back.left(), y + depth.y()), QPointF(back.right(), y + depth.y()));
    painter.drawLine(QPointF(plot.left(), y), QPointF(back.left(), y + depth.y()));
  }
  painter.restore();
}

void DrawDepthLines(QPainter &painter, const QPointF &depth, const QList<TDepthLine> &lines) {
  const int n = int(lines.size());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = n - 1; i >= 0; --i) {
    const TDepthLine &line = lines[i];
    const QPointF front = depth * (double(i) / n);
    const QPointF back = depth * (double(i + 1) / n);
    const QColor face = line.Color.lighter(125);
    const QColor rim = line.Color.darker(140);
    // The top face segment by segment, outlined in its own colour so no seam shows between them.
    painter.setPen(QPen(face, 1));
    painter.setBrush(face);
    for (qsizetype k = 1; k < line.Points.size(); ++k) {
      const QPointF a = line.Points[k - 1];
      const QPointF b = line.Points[k];
      painter.drawPolygon(QPolygonF{a + front, b + front, b + back, a + back});
    }
    QPolygonF far;
    for (const QPointF &p : line.Points)
      far << p + back;
    painter.setPen(QPen(rim, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(far);
    // The front edge in the line's own colour, as the flat chart draws it.
    QPolygonF edge;
    for (const QPointF &p : line.Points)
      edge << p + front;
    painter.setPen(QPen(line.Color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(edge);
  }
  painter.restore();
}

namespace {

QRectF PlotInScene(QChart *chart) {
  return chart->mapRectToScene(chart->plotArea());
}

} // namespace

void DrawChartWalls(QPainter &painter, QChart *chart, const QPointF &depth) {
  const QRectF plot = PlotInScene(chart);
  QList<double> grid;
  for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
    auto *value = qobject_cast<QValueAxis *>(axis);
    if (!value || !value->isVisible() || value->tickCount() < 2 || !(value->max() > value->min()))
      continue;
    // Ticks are spread evenly from the bottom: five on a plot 200 high stand 0, 50, 100, 150 and
    // 200 above it. The check for two ticks keeps the divisor above zero.
    for (int t = 0; t < value->tickCount(); ++t)
      grid << plot.bottom() - plot.height() * t / (value->tickCount() - 1);
    break;
  }
  DrawDepthWalls(painter, plot, depth, grid);
}

void DrawChartLines(QPainter &painter, QChart *chart, const QList<QXYSeries *> &series,
                    const QPointF &depth) {
  QList<TDepthLine> lines;
  const QRectF plot = PlotInScene(chart);
  for (QXYSeries *s : series) {
    // Hidden series are dropped before the bands are counted, so the visible ones share the whole
    // depth.
    if (!s->isVisible())
      continue;
    TDepthLine line;
    line.Color = s->pen().color();
    // With a translucent colour, farther bands would show through nearer ones.
    line.Color.setAlpha(255);
    for (const QPointF &p : s->points())
      line.Points << chart->mapToScene(chart->mapToPosition(p, s));
    lines << line;
  }
  painter.save();
  // The bands stay over the plot and the back plane.
  painter.setClipRect(plot.united(plot.translated(depth)));
  DrawDepthLines(painter, depth, lines);
  painter.restore();
}

} // namespace tarvindo
