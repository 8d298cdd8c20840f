// The value a line shows at a time, from its points: the value labels of the trend tab, the chart
// objects' value cursor and the curve editor all read a line this way.
#pragma once

#include <QList>
#include <QPointF>

namespace tarvindo {

// The value of the line through 'points' (X rising; points of equal X in their drawn order) at
// 'x'. No point gives 0 and one point its Y. Before the first point: the first Y. A line drawn as
// steps ('stairs') gives the Y of the point after x ('inverted' steps) or of the point at or before
// it; at or after the last point that is the last point with inverted steps, else the one before
// it. Otherwise the two points around x are joined by a straight line, the last two extended past
// the end; two points of one X give the later one's Y before that X and 0 from it on.
double InterpolateLineSeries(const QList<QPointF> &points, double x, bool stairs, bool inverted);

} // namespace tarvindo
