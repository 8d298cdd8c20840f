/*
 * Keeps the points of chart lines, thins them for drawing, and paints what the Qt chart does not:
 * point marks and the depth view. A line with a window holds its points in kept_, sorted by time,
 * of which those from first_ on are current; the Qt series then holds only what Redraw puts there.
 * A live value goes from AddPoint to AddXY, which trims, updates the buckets and redraws, and then
 * to FitValueRange. The depth view replaces the flat lines by bands painted in drawForeground,
 * with walls behind them from drawBackground.
 */
#include "ChartControl.h"

#include "ChartDepth.h"
#include "Construction.h"
#include "DataEditors.h"
#include "FormatPicture.h"
#include "MemTable.h"

#include <QDateEdit>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvindo {

// A length of 0 or less turns the window off and leaves the drawn points in the series. Turning it
// on takes over the points the series holds, sorted, since the later searches rely on time order.
// Setting it again starts from the drawn points, which may already be thinned, so it is best set
// before the line is filled.
void TMyLineSeries::SetWindow(qint64 ms) {
  window_ = std::max<qint64>(ms, 0);
  kept_.clear();
  first_ = 0;
  if (window_ > 0) {
    const QList<QPointF> drawn = points();
    kept_.assign(drawn.begin(), drawn.end());
    std::sort(kept_.begin(), kept_.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
  }
  RebuildBuckets();
  Redraw();
}

void TMyLineSeries::AddXY(double x, double y) {
  if (window_ <= 0) {
    append(x, y);
    return;
  }
  const QPointF p(x, y);
  bool rebuild = false;
  // The search starts at first_, so the new point never lands among those already dropped, and a
  // point of equal time goes after the ones present. A late point may belong to a bucket in the
  // middle, which AddToBuckets cannot reach, hence the full rebuild.
  if (first_ < kept_.size() && x < kept_.back().x()) {
    // A point older than the newest (a late saving) takes its place in time.
    kept_.insert(std::upper_bound(kept_.begin() + std::ptrdiff_t(first_), kept_.end(), p,
                                  [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }),
                 p);
    rebuild = true;
  } else {
    kept_.push_back(p);
  }
  const std::size_t before = first_;
  // The age limit counts from the newest point, not from the one just added.
  DropOlderThan(kept_.back().x() - double(window_));
  // The dropped points' room is given back once they are the larger part.
  if (first_ > kept_.size() / 2) {
    // Erasing only now spares moving the whole array at each new point: with 10 points of which 6
    // are dropped, the 4 left move to the front.
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(first_));
    first_ = 0;
  }
  if (rebuild || first_ != before || buckets_.empty()) {
    if (rebuild || buckets_.empty()) {
      RebuildBuckets();
    } else {
      // Only the oldest bucket may have lost some of its points: it is made again from them.
      const qint64 front = BucketOf(kept_[first_].x());
      // The front bucket goes too, because its lowest or highest point may be among the dropped
      // ones.
      while (!buckets_.empty() && buckets_.front().Index <= front)
        buckets_.pop_front();
      std::deque<TBucket> head;
      for (std::size_t i = first_; i < kept_.size() && BucketOf(kept_[i].x()) == front; ++i) {
        if (head.empty())
          head.push_back({front, kept_[i], kept_[i]});
        else if (kept_[i].y() < head.back().Lo.y())
          head.back().Lo = kept_[i];
        else if (kept_[i].y() > head.back().Hi.y())
          head.back().Hi = kept_[i];
      }
      // The remade bucket has the smallest index, so it goes before the others and the order by
      // index holds.
      buckets_.insert(buckets_.begin(), head.begin(), head.end());
      // The new point's bucket: made above when it is the oldest, else added to.
      if (BucketOf(x) != front)
        AddToBuckets(p);
    }
  } else {
    AddToBuckets(p);
  }
  Redraw();
}

// Sorts, trims and redraws once for the whole batch. The dropped points are erased first so that
// the sort cannot mix them with the current ones. The stable sort keeps points of equal time in
// the order they came.
void TMyLineSeries::AddXYs(const QList<QPointF> &points) {
  if (window_ <= 0) {
    append(points);
    return;
  }
  kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(first_));
  first_ = 0;
  kept_.insert(kept_.end(), points.begin(), points.end());
  const auto earlier = [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); };
  // A history read comes in time order already.
  if (!std::is_sorted(kept_.begin(), kept_.end(), earlier))
    std::stable_sort(kept_.begin(), kept_.end(), earlier);
  if (!kept_.empty())
    DropOlderThan(kept_.back().x() - double(window_));
  RebuildBuckets();
  Redraw();
}

// Only moves first_; the caller brings the buckets in line. With KeepLeadIn the last point at or
// before the limit stays, so that the line enters the window from its left edge. For points at 10,
// 20 and 30 and a limit of 25, the first one kept is 20 with KeepLeadIn and 30 without.
void TMyLineSeries::DropOlderThan(double oldest) {
  if (!Trims)
    return;
  if (KeepLeadIn) {
    while (first_ + 1 < kept_.size() && kept_[first_ + 1].x() <= oldest)
      ++first_;
    return;
  }
  while (first_ < kept_.size() && kept_[first_].x() < oldest)
    ++first_;
}

// The window length and the flags stay, so the line can be filled again at once.
void TMyLineSeries::ClearPoints() {
  kept_.clear();
  first_ = 0;
  buckets_.clear();
  clear();
}

// Counts the points held in the window, which can be more than the series draws.
int TMyLineSeries::KeptCount() const {
  return window_ > 0 ? int(kept_.size() - first_) : count();
}

QList<QPointF> TMyLineSeries::KeptPoints() const {
  if (window_ > 0)
    return QList<QPointF>(kept_.begin() + std::ptrdiff_t(first_), kept_.end());
  return points();
}

// An empty line gives 0.0, so a caller that must tell it from a real time checks KeptCount first.
double TMyLineSeries::FirstX() const {
  if (window_ > 0)
    return first_ < kept_.size() ? kept_[first_].x() : 0.0;
  return count() > 0 ? at(0).x() : 0.0;
}

// The window is divided by one less than the number of buckets allowed, because a window that
// starts inside a bucket reaches into one more. At two points a bucket, the drawn line then stays
// within kMaxDrawnPoints while old points are trimmed.
qint64 TMyLineSeries::BucketOf(double x) const {
  // Buckets fixed in time, so that a point once in a bucket stays in it: the window spans at most
  // kMaxDrawnPoints / 2 of them.
  const double width = double(window_) / (kMaxDrawnPoints / 2 - 1);
  const double b = std::floor(x / width);
  constexpr double limit = 9.0e15;
  // A value out of range must not reach the conversion to qint64, whose result would be undefined;
  // one that is not finite counts as bucket 0.
  return qint64(std::clamp(std::isfinite(b) ? b : 0.0, -limit, limit));
}

// Points must come in time order: one whose index is not above the last bucket's is merged into
// that bucket. The first point of a bucket is both its lowest and its highest, and of equal values
// the earliest stays.
void TMyLineSeries::AddToBuckets(const QPointF &p) {
  const qint64 b = BucketOf(p.x());
  if (buckets_.empty() || buckets_.back().Index < b) {
    buckets_.push_back({b, p, p});
    return;
  }
  TBucket &last = buckets_.back();
  if (p.y() < last.Lo.y())
    last.Lo = p;
  else if (p.y() > last.Hi.y())
    last.Hi = p;
}

void TMyLineSeries::RebuildBuckets() {
  buckets_.clear();
  if (window_ <= 0)
    return;
  for (std::size_t i = first_; i < kept_.size(); ++i)
    AddToBuckets(kept_[i]);
}

void TMyLineSeries::Redraw() {
  if (window_ <= 0)
    return;
  // Few enough points are drawn as they are, without the buckets.
  if (kept_.size() - first_ <= std::size_t(kMaxDrawnPoints)) {
    replace(QList<QPointF>(kept_.begin() + std::ptrdiff_t(first_), kept_.end()));
    return;
  }
  // Each bucket drawn by its lowest and highest point in time order: the line keeps its peaks
  // however many points fall on one pixel column.
  QList<QPointF> drawn;
  drawn.reserve(kMaxDrawnPoints);
  // For (1, 5), (2, 9) and (3, 2) in one bucket, the highest (2, 9) is drawn first and then the
  // lowest (3, 2); (1, 5) is left out.
  for (const TBucket &b : buckets_) {
    const bool loFirst = b.Lo.x() <= b.Hi.x();
    drawn.append(loFirst ? b.Lo : b.Hi);
    if (b.Lo != b.Hi)
      drawn.append(loFirst ? b.Hi : b.Lo);
  }
  replace(drawn);
}

TChartControl::TChartControl(QWidget *parent) : QChartView(parent) {
  chart()->setAnimationOptions(QChart::NoAnimation);
  left_ = new QValueAxis(chart());
  right_ = new QValueAxis(chart());
  chart()->addAxis(left_, Qt::AlignLeft);
  chart()->addAxis(right_, Qt::AlignRight);
  SetBottomAxis(new QValueAxis(chart()));
  // No zooming with the mouse.
  setRubberBand(QChartView::NoRubberBand);
}

// The chart owns the axis it is given, but removeAxis hands the old one back, so it is deleted
// here. 'axis' must therefore not be the present bottom axis. The range is not carried over: the
// new axis needs its own.
void TChartControl::SetBottomAxis(QAbstractAxis *axis) {
  if (bottom_) {
    for (QAbstractSeries *s : chart()->series())
      s->detachAxis(bottom_);
    chart()->removeAxis(bottom_);
    delete bottom_;
  }
  bottom_ = axis;
  chart()->addAxis(bottom_, Qt::AlignBottom);
  for (QAbstractSeries *s : chart()->series())
    s->attachAxis(bottom_);
}

QList<TMyLineSeries *> TChartControl::Lines() const {
  QList<TMyLineSeries *> lines;
  for (QAbstractSeries *s : chart()->series())
    if (auto *line = qobject_cast<TMyLineSeries *>(s))
      lines.append(line);
  return lines;
}

// The series must be in the chart before an axis can be attached to it.
void TChartControl::AddLine(TMyLineSeries *series, bool againstLeft) {
  chart()->addSeries(series);
  if (depth_)
    series->setOpacity(0.0);
  series->attachAxis(bottom_);
  series->attachAxis(againstLeft ? left_ : right_);
}

void TChartControl::AddTopAxis(QAbstractAxis *axis) {
  top_ = axis;
  chart()->addAxis(top_, Qt::AlignTop);
}

// 'min' and 'max' are milliseconds since the epoch for a time axis and plain numbers for a value
// axis. The top axis gets the same range, so that lines on it stay aligned; the casts skip it
// while there is none.
void TChartControl::SetBottomRange(double min, double max) {
  for (QAbstractAxis *axis : {bottom_, top_}) {
    if (auto *time = qobject_cast<QDateTimeAxis *>(axis))
      time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(min)),
                     QDateTime::fromMSecsSinceEpoch(qint64(max)));
    else if (auto *value = qobject_cast<QValueAxis *>(axis))
      value->setRange(min, max);
  }
}

// From here on FitValueRange leaves the value axes alone.
void TChartControl::SetValueRange(double min, double max) {
  valueRangeFixed_ = true;
  left_->setRange(min, max);
  right_->setRange(min, max);
}

// Reads the drawn points, which is enough because the buckets keep each extreme value. Both value
// axes get the same range.
void TChartControl::FitValueRange() {
  if (valueRangeFixed_)
    return;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (TMyLineSeries *line : Lines()) {
    // The break-point and current-time lines span the axis: they follow it, not the other way.
    if (line->Typ == 0 && line->Tag != 0)
      continue;
    for (const QPointF &p : line->points())
      if (std::isfinite(p.y())) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
      }
  }
  // Without a finite value the limits are still infinite and reversed, and the axes keep their
  // range.
  if (!(lo <= hi))
    return;
  // A flat line at 5 gets the range 4 to 6, as an axis needs some height.
  if (lo == hi) {
    lo -= 1;
    hi += 1;
  }
  for (QValueAxis *axis : {left_, right_}) {
    axis->setRange(lo, hi);
    axis->applyNiceNumbers();
  }
}

int TChartControl::SeriesCount() const {
  int n = 0;
  for (TMyLineSeries *line : Lines())
    if (line->Tag == 0 && line->Typ == 0)
      ++n;
  return n;
}

// 'index' counts only lines whose Tag and Typ are both 0, as SeriesCount does, so helper lines do
// not shift it: with Tags 0, 1, 0 and every Typ 0, index 1 is the third line. An index without a
// line does nothing.
void TChartControl::AddPoint(int index, const QDateTime &time, double value) {
  int n = 0;
  for (TMyLineSeries *line : Lines()) {
    if (line->Tag != 0 || line->Typ != 0)
      continue;
    if (n++ == index) {
      // Set before AddXY, which trims by it. A chart of content 3 drops old points only while its
      // live trend runs, so the history loaded stays whole otherwise.
      line->Trims = DisplayContent != 3 || LiveTrend();
      line->AddXY(double(time.toMSecsSinceEpoch()), value);
      FitValueRange();
      return;
    }
  }
}

bool TChartControl::LiveTrend() const {
  return TrendButton && TrendButton->isChecked() && IntervallCombo;
}

// Nothing is returned when the table is absent, closed or empty or its value is null, leaving the
// default to the caller.
std::optional<double> TChartControl::IntervalDays() const {
  if (!IntervallMem || !IntervallMem->Active() || IntervallMem->IsEmpty())
    return std::nullopt;
  const TField &f = IntervallMem->FieldByName("IdoValue");
  if (f.IsNull())
    return std::nullopt;
  return f.AsFloat();
}

void TChartControl::SetIntervalDays(double days) {
  if (IntervallMem && IntervallMem->Active()) {
    // The table is used as a single row, made on the first call and edited afterwards.
    if (IntervallMem->IsEmpty())
      IntervallMem->Append();
    else
      IntervallMem->Edit();
    IntervallMem->FieldByName("IdoValue").SetAsFloat(days);
    IntervallMem->Post();
  }
  if (IntervallCombo)
    IntervallCombo->SetKeyValue(days);
}

void TChartControl::SetTimeAxis(const QDateTime &from, const QDateTime &to) {
  SetBottomRange(double(from.toMSecsSinceEpoch()), double(to.toMSecsSinceEpoch()));
}

// The signals are blocked so that setting the pickers from code does not look like a choice by the
// operator.
void TChartControl::SetPickers(const QDateTime &start) {
  if (DateSetting) {
    const QSignalBlocker quiet(DateSetting);
    DateSetting->setDate(start.date());
  }
  if (TimeSetting) {
    const QSignalBlocker quiet(TimeSetting);
    TimeSetting->setTime(start.time());
  }
}

// The date and time hang from the left edge, the button and the interval from the right one, so
// this runs at each resize. At width 600 the button stands at 540 and the interval at 472, or
// below the button when stacked.
void TChartControl::LayOutHistoryControls() {
  const int h = TimeSetting ? TimeSetting->height() : 0;
  if (DateSetting)
    DateSetting->move(4, 4);
  if (TimeSetting)
    TimeSetting->move(ControlsStacked ? QPoint(4, 4 + (DateSetting ? DateSetting->height() : 0) + 2)
                                      : QPoint(4 + 100 + 4, 4));
  const int buttonLeft = width() - 4 - 56;
  if (TrendButton)
    TrendButton->move(buttonLeft, 4);
  if (IntervallCombo)
    IntervallCombo->move(ControlsStacked ? QPoint(buttonLeft, 4 + h + 2) : QPoint(buttonLeft - 4 - 64, 4));
}

void DrawSeriesMark(QPainter &painter, const QPointF &at, const TMyLineSeries::TMark &mark,
                    const QColor &arrowColor, const QFont &font) {
  if (mark.Text.isEmpty())
    return;
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(mark.Text) + 8, metrics.height() + 4);
  // Up the screen for a positive length.
  const QPointF end(at.x(), at.y() - mark.ArrowLength);
  // The frame lies beyond the far end of the arrow. For a point at y 100, length 20 puts the
  // frame's bottom at 80, and length -32 puts its top at 132.
  const QRectF frame(
      QPointF(end.x() - box.width() / 2, mark.ArrowLength >= 0 ? end.y() - box.height() : end.y()), box);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(arrowColor, 1));
  painter.drawLine(end, at);
  // The head on the point, opening toward the text.
  const double away = mark.ArrowLength >= 0 ? -1.0 : 1.0;
  painter.setBrush(arrowColor);
  painter.drawPolygon(QPolygonF{at, at + QPointF(-4, 7 * away), at + QPointF(4, 7 * away)});
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(mark.Back);
  painter.drawRect(frame);
  // Without a text colour of its own the text takes the frame's black pen.
  if (mark.TextColor.isValid())
    painter.setPen(QPen(mark.TextColor, 1));
  painter.setFont(font);
  painter.drawText(frame, Qt::AlignCenter, mark.Text);
  painter.restore();
}

void TChartControl::SetDepthView(bool on) {
  if (on == depth_)
    return;
  // Saved only on the way in, while the margins are still the flat ones; leaving the depth view
  // restores them.
  if (!depth_)
    flatMargins_ = chart()->margins();
  depth_ = on;
  // The bands stand for the lines and the back wall carries the grid.
  for (TMyLineSeries *line : Lines())
    if (line->Typ == 0)
      line->setOpacity(on ? 0.0 : 1.0);
  for (QAbstractAxis *axis :
       {static_cast<QAbstractAxis *>(left_), static_cast<QAbstractAxis *>(right_), bottom_})
    if (axis)
      axis->setGridLineVisible(!on);
  // The chart's own background is painted after drawBackground and would cover the walls, so
  // drawBackground fills that area itself.
  chart()->setBackgroundVisible(!on);
  ApplyDepthMargins();
  viewport()->update();
}

// Starts from the flat margins each time, so that repeated resizing does not add up. The depth
// goes to the top and the right: margins of 20 and an offset of 15.7 give 35 on those two sides.
void TChartControl::ApplyDepthMargins() {
  if (!depth_) {
    chart()->setMargins(flatMargins_);
    return;
  }
  const int d = int(DepthOffset(size()).x());
  chart()->setMargins(flatMargins_ + QMargins(0, d, d, 0));
}

void TChartControl::drawBackground(QPainter *painter, const QRectF &rect) {
  QChartView::drawBackground(painter, rect);
  if (!depth_)
    return;
  painter->fillRect(chart()->mapRectToScene(chart()->rect()), chart()->backgroundBrush());
  DrawChartWalls(*painter, chart(), DepthOffset(size()));
}

void TChartControl::drawForeground(QPainter *painter, const QRectF &rect) {
  QChartView::drawForeground(painter, rect);
  if (depth_) {
    QList<QXYSeries *> bands;
    for (TMyLineSeries *line : Lines())
      if (line->Typ == 0)
        bands << line;
    DrawChartLines(*painter, chart(), bands, DepthOffset(size()));
  }
  // The plot area is in the chart's coordinates, so points are tested there and mapped to the
  // scene only for painting.
  const QRectF plot = chart()->plotArea();
  for (TMyLineSeries *line : Lines()) {
    const int n = line->count();
    if (line->MarkEveryPoint && line->isVisible()) {
      for (int i = 0; i < n; ++i) {
        const QPointF inChart = chart()->mapToPosition(line->at(i), line);
        // Half a pixel of tolerance keeps the marks of points lying on the plot's edge.
        if (inChart.x() < plot.left() - 0.5 || inChart.x() > plot.right() + 0.5)
          continue;
        TMyLineSeries::TMark mark = line->Mark;
        // Labels go by the index of the drawn point; a missing or empty one is replaced by the
        // point's value.
        mark.Text = line->PointLabels.value(i);
        if (mark.Text.isEmpty())
          mark.Text = FormatFloatPicture(QStringLiteral("#,##0.###"), line->at(i).y());
        DrawSeriesMark(*painter, chart()->mapToScene(inChart), mark, line->pen().color(), font());
      }
      continue;
    }
    if (line->Mark.Text.isEmpty() || n == 0 || !line->isVisible())
      continue;
    // A negative index counts from the end: of 5 points, -1 is the last (4), while -6 gives -1 and
    // draws nothing.
    const int i = line->Mark.Point < 0 ? n + line->Mark.Point : line->Mark.Point;
    if (i < 0 || i >= n)
      continue;
    // A point left or right of the plot (the lead-in before the window) has its mark cut off.
    const QPointF inChart = chart()->mapToPosition(line->at(i), line);
    if (inChart.x() < plot.left() - 0.5 || inChart.x() > plot.right() + 0.5)
      continue;
    const QPointF at = chart()->mapToScene(inChart);
    QFont markFont = font();
    if (line->Mark.FontSize > 0)
      markFont.setPointSize(line->Mark.FontSize);
    if (line->Mark.Bold)
      markFont.setBold(true);
    DrawSeriesMark(*painter, at, line->Mark, line->Mark.Arrow.isValid() ? line->Mark.Arrow : line->pen().color(),
                   markFont);
  }
}

void TChartControl::resizeEvent(QResizeEvent *event) {
  QChartView::resizeEvent(event);
  // The depth offset depends on the view's size, so the margins follow it.
  if (depth_)
    ApplyDepthMargins();
  LayOutHistoryControls();
}

// Puts a time of day on one fixed date, at local midnight plus the fraction: 0.25 is 06:00.
// Whatever shares an axis over the day must use this same date to line up.
double DayFractionToMSecs(double fraction) {
  static const double day = double(QDate(2000, 1, 1).startOfDay().toMSecsSinceEpoch());
  return day + fraction * 86400000.0;
}

double DateTimeToMSecs(double days) {
  // A number that is not finite or lies too far out gives 0 instead of a date.
  if (!std::isfinite(days) || std::abs(days) > 3.0e6)
    return 0;
  // By the calendar: the local offset of 1899 is not today's.
  const double whole = std::floor(days);
  // The whole part counts days from 30 December 1899 and the rest is the time of day: 2.5 is noon
  // on 1 January 1900, local time. Rounding down makes the rest positive for negative numbers too.
  const QDateTime t(
      QDate(1899, 12, 30).addDays(qint64(whole)),
      QTime::fromMSecsSinceStartOfDay(int(std::lround((days - whole) * 86400000.0)) % 86400000));
  return double(t.toMSecsSinceEpoch());
}

// Each separator becomes a line end, so "1.5" gives 1 and 5, and "480, 960" has a blank line
// between its numbers.
QStringList ParseFixBreakPoints(const QString &text, QStringList &reports) {
  QString lines = text;
  for (const QChar ch : {u' ', u',', u';', u'.'})
    lines.replace(ch, QStringLiteral("\r\n"));
  // Each wrong character adds a report with the whole text, but its line is still returned; the
  // caller has to skip what is not a number.
  for (const QChar ch : std::as_const(lines))
    if ((ch < u'0' || ch > u'9') && ch != u'\r' && ch != u'\n')
      reports << QStringLiteral("Hibás a fix töréspontok megadása!\r\n") + text;
  return MemoLines(lines);
}

} // namespace tarvindo
