// The chart object of a map page: a chart view whose lines are TMyLineSeries, drawn against a
// bottom axis of times or numbers and a left and right value axis. A live line keeps only the
// points of its time window and draws a bounded number of them, however long the page lives.
#pragma once

#include "History.h"

#include <QChartView>
#include <QColor>
#include <QDateTime>
#include <QLineSeries>
#include <QPointer>

#include <deque>
#include <memory>
#include <vector>

class QAbstractAxis;
class QDateEdit;
class QTimeEdit;
class QToolButton;
class QValueAxis;

namespace tarvindo {

class TLookupCombo;
class TMemTable;

// What every series of the program's charts carries beside its points.
struct TSeriesFields {
  // 0 the data series of a line, which owns Data; 1 an auxiliary series filled point by point; 2
  // the highlight copy of an emphasized line, which shares its line's Data.
  int Typ = 0;
  // The line's value offset and time shift (days), both already in the drawn points.
  double Offset = 0;
  double TimeOffset = 0;
  // The line's averaging (0 none, 1 hourly, 2 daily, 3 weekly).
  int AvgType = 0;
  // The variable the line shows.
  int ID = 0;
  // On a chart page the line's own ID; on a map chart 1 a break-point line, 2 a marker or the
  // current-time line, 0 a line of the chart's own.
  int Tag = 0;
  // The line's points as read (X as the bottom axis takes it), before steps or bars were made of them.
  std::shared_ptr<const QList<QPointF>> Data;
};

// A chart line. Typ 0 is a data line, 1 a marker.
class TMyLineSeries : public QLineSeries, public TSeriesFields {
  Q_OBJECT

 public:
  // Drawn at most per live line: each time bucket keeps its lowest and highest point.
  static constexpr int kMaxDrawnPoints = 2000;

  explicit TMyLineSeries(QObject *parent = nullptr) : QLineSeries(parent) {}

  // A mark: a framed text on its own background, joined by an arrow to one of the line's points.
  // The arrow is ArrowLength pixels long, the text above the point when it is positive and below
  // it when it is negative. No mark while Text is empty.
  struct TMark {
    QString Text;
    int ArrowLength = 0;
    QColor Back;
    // The point marked: its index, or from the end when negative (-1 the last).
    int Point = 0;
    // The arrow in the line's colour and the text in black in the chart's font, unless given.
    QColor Arrow;
    QColor TextColor;
    int FontSize = 0;
    bool Bold = false;
  };
  TMark Mark;
  // Every point marked with Mark's look and arrow: point i shows PointLabels[i], or its value when
  // that is empty or missing.
  bool MarkEveryPoint = false;
  QStringList PointLabels;

  // A history line: the newest point older than the window stays as the line's first, so that the
  // line starts at the window's left edge even when the value has not changed for long.
  bool KeepLeadIn = false;
  // Points older than the window are dropped; false keeps them (and draws them bucketed as well).
  bool Trims = true;

  // The time window of a live line in milliseconds; 0 (the default) keeps every point as added.
  void SetWindow(qint64 ms);
  qint64 Window() const { return window_; }
  // Adds the point (x in milliseconds since the epoch for a time axis). With a window the points
  // older than the window before the newest one are dropped and at most kMaxDrawnPoints are drawn.
  void AddXY(double x, double y);
  // Adds many points at once, drawn once (as AddXY would leave them).
  void AddXYs(const QList<QPointF> &points);
  // Drops every point.
  void ClearPoints();
  // The points kept (with a window; otherwise those drawn).
  int KeptCount() const;
  // The points kept, oldest first: every raw point of a windowed line, however thinly it is drawn;
  // the drawn points of a line without a window.
  QList<QPointF> KeptPoints() const;
  // The X of the oldest point kept; 0 without points.
  double FirstX() const;

 private:
  // The lowest and highest point of one time bucket of the window.
  struct TBucket {
    qint64 Index = 0;
    QPointF Lo, Hi;
  };
  qint64 BucketOf(double x) const;
  void AddToBuckets(const QPointF &p);
  void RebuildBuckets();
  void Redraw();
  // Moves first_ past the points older than 'oldest' (as KeepLeadIn and Trims allow).
  void DropOlderThan(double oldest);

  qint64 window_ = 0;
  // The points of the window, oldest first (only with a window).
  std::vector<QPointF> kept_;
  std::size_t first_ = 0;
  // The window's points by time buckets, oldest first: what is drawn once they are too many.
  std::deque<TBucket> buckets_;
};

// The chart object: a kind-8 row whose DisplayContent is not 4.
class TChartControl : public QChartView, public ITrendChart {
  Q_OBJECT

 public:
  explicit TChartControl(QWidget *parent = nullptr);

  int DisplayContent = 0;
  bool XDateTime = false;
  // The time window's length in days (Intervall); 1 when the row has none.
  double IntervalDaysValue = 1.0;
  // Told once that the row asks for more curves or break points than a chart draws.
  bool CountReported = false;

  QAbstractAxis *BottomAxis() const { return bottom_; }
  QValueAxis *LeftAxis() const { return left_; }
  QValueAxis *RightAxis() const { return right_; }
  // Replaces the bottom axis (a time or a value axis), attached to every series.
  void SetBottomAxis(QAbstractAxis *axis);
  // The series in the order they were added.
  QList<TMyLineSeries *> Lines() const;
  // Adds 'series' drawn against the bottom and right axes (left for the auxiliary lines).
  void AddLine(TMyLineSeries *series, bool againstLeft);
  // The bottom axis's range: milliseconds since the epoch on a time axis, numbers otherwise.
  void SetBottomRange(double min, double max);
  // Both value axes take the range; from then on they keep it (no longer automatic).
  void SetValueRange(double min, double max);
  // Automatic value axes (the row gives no limits) of live and history lines: both take the range
  // of every point drawn, rounded out to nice numbers. Nothing once the range was set.
  void FitValueRange();

  // The depth (3D) view: the lines drawn as bands of fixed depth before a back wall and a floor.
  void SetDepthView(bool on);
  bool DepthView() const { return depth_; }

  // The top axis of a history chart's markers (content 3), which follows the bottom axis's limits;
  // null on the other charts.
  QAbstractAxis *TopAxis() const { return top_; }
  void AddTopAxis(QAbstractAxis *axis);

  // The controls over a history chart (content 3), owned by the chart; null on the other charts
  // and once one is gone.
  QPointer<QDateEdit> DateSetting;
  QPointer<QTimeEdit> TimeSetting;
  QPointer<QToolButton> TrendButton;
  QPointer<TLookupCombo> IntervallCombo;
  // The chooser's value: one row, field "IdoValue".
  QPointer<TMemTable> IntervallMem;
  // The time picker stands below the date picker and the chooser below the button (a chart with a
  // title), else each in the same row.
  bool ControlsStacked = false;
  // Places the controls over a history chart for the chart's width: the pickers at the left, the
  // button and the chooser anchored to the right edge.
  void LayOutHistoryControls();

  // ITrendChart: the data lines (Typ 0) by number. A history chart takes the saving's points into
  // its lines while it shows the live trend; with a window of the operator's choosing its lines
  // keep what they show, the new points added but nothing dropped.
  int SeriesCount() const override;
  void AddPoint(int index, const QDateTime &time, double value) override;
  bool LiveTrend() const override;
  std::optional<double> IntervalDays() const override;
  void SetIntervalDays(double days) override;
  void SetTimeAxis(const QDateTime &from, const QDateTime &to) override;
  void SetPickers(const QDateTime &start) override;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  // The lines' marks, over the plot: the charting library draws no arrows of its own.
  void drawForeground(QPainter *painter, const QRectF &rect) override;
  // The depth view's walls, behind the chart.
  void drawBackground(QPainter *painter, const QRectF &rect) override;

 private:
  QAbstractAxis *bottom_ = nullptr;
  QAbstractAxis *top_ = nullptr;
  QValueAxis *left_ = nullptr;
  QValueAxis *right_ = nullptr;
  bool valueRangeFixed_ = false;
  bool depth_ = false;
  // The chart's own margins, to which the depth view adds room for its back plane.
  QMargins flatMargins_;
  void ApplyDepthMargins();
};

// The mark of 'line' drawn with 'painter' at 'at' (the marked point, in the painter's coordinates),
// its arrow in 'arrowColor', its text in 'font'.
void DrawSeriesMark(QPainter &painter, const QPointF &at, const TMyLineSeries::TMark &mark,
                    const QColor &arrowColor, const QFont &font);

// A time of day as a fraction of a day (0.25 is 06:00) as the milliseconds a time axis reads: on a
// fixed day at local midnight, so that the axis shows the time alone.
double DayFractionToMSecs(double fraction);

// A date-time as a number of days since 1899-12-30, local time, as the milliseconds a time axis
// reads.
double DateTimeToMSecs(double days);

// The break-point numbers of a chart's FixToresPont text, one a line: every blank, comma,
// semicolon and point ends a line (so empty lines may come back). Each other character that is no
// digit adds to 'reports' the message telling of the wrong text, with the text itself.
QStringList ParseFixBreakPoints(const QString &text, QStringList &reports);

// The largest number of curves and of break points of a parameter curve.
constexpr int kMaxCurves = 12;
constexpr int kMaxBreakPoints = 12;

} // namespace tarvindo
