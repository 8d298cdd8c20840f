// The depth (3D) view of a chart, drawn over Qt Charts, which has none: a back wall and a floor in
// perspective behind the plot, and each line drawn as a band of fixed depth, the first line in
// front. The chart object of the map pages and the trend pages draw with it.
//
// The plot area is the front plane, so the axes read true at the front edge of the first line; the
// back plane lies up and to the right by the depth, in the chart's margin.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QChart;
class QPainter;
class QXYSeries;

namespace tarvindo {

// One line of the depth view: its points on the front plane (the painter's coordinates) and its
// colour.
struct TDepthLine {
  QList<QPointF> Points;
  QColor Color;
};

// The offset from the front plane to the back plane of a chart of 'size' pixels: up and to the
// right by a tenth of the smaller side, 8 to 40 pixels.
QPointF DepthOffset(const QSizeF &size);

// The back wall (the plot moved by 'depth'), the floor and the left wall between the planes, and
// the horizontal grid lines at the heights 'gridYs' on the back wall and the left wall.
void DrawDepthWalls(QPainter &painter, const QRectF &plot, const QPointF &depth, const QList<double> &gridYs);

// The lines as bands one behind the other, line i between i / n and (i + 1) / n of the depth; the
// last line drawn first. Each band's top face is lit and its front and back edges are drawn darker.
void DrawDepthLines(QPainter &painter, const QPointF &depth, const QList<TDepthLine> &lines);

// The walls of 'chart' in scene coordinates, the grid at the ticks of its first vertical value axis.
void DrawChartWalls(QPainter &painter, QChart *chart, const QPointF &depth);
// The visible series of 'chart' among 'series' as bands, in scene coordinates.
void DrawChartLines(QPainter &painter, QChart *chart, const QList<QXYSeries *> &series, const QPointF &depth);

} // namespace tarvindo
