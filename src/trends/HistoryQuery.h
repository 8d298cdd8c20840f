// The history of one chart line: the value valid at the window's start, the rows of the window and
// the newest value repeated at the window's end, read from the line's table "Saved" + ID through
// its time index; averaged into hourly, daily or weekly steps, thinned for drawing, and looked up
// at one time. Times here are on the day scale: days since 30 December 1899, 00:00, wall clock.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvindo {

class TConnection;
enum class TSqlDialect;

// The window of a chart page: its StartTime and EndTime, and the present.
struct THistoryWindow {
  QDateTime StartTime;
  QDateTime EndTime;
  QDateTime Now;
};

// One point of a line: X on the day scale with the line's time shift, Y with its offset, and the
// row it comes from.
struct THistoryPoint {
  double X = 0;
  double Y = 0;
  qint64 Id = 0;
};

// --- Fragments of the query -------------------------------------------------------------------
// The history table of variable 'id' as the SQL of 'dialect' names it.
QString HistoryTableName(int id, TSqlDialect dialect);
// The window's start, StartTime - 'shift' (days), as the query binds it.
QDateTime HistoryStartLiteral(const THistoryWindow &w, double shift);
// EndTime - 'shift' (days); with 'clipToNow' the earlier of that and now, plus 3 seconds.
QDateTime HistoryEndLiteral(const THistoryWindow &w, double shift, bool clipToNow);
// A stored value with the line's offset.
double HistoryValueExpr(double value, double offset);
// A stored time (days) with the line's time shift (days), truncated towards zero to whole minutes.
double HistoryTimeExpr(double time, double timeOffset);

// The history query of one line (GrafikonSQL): three statements, one text for both engines, each
// served by the time index, with their bound times; the offset and the time shift are the
// reader's to apply.
struct TGrafikonQuery {
  TSqlDialect Dialect{};
  QString Table;
  // The last row before the window: Idopont < Start.
  QString AnchorSql;
  // The rows of the window, by time: Start <= Idopont <= WindowEnd.
  QString WindowSql;
  // The newest row, carried to the window's end.
  QString EndSql;
  QVariant Start;
  QVariant WindowEnd;
  // The same two times on the day scale.
  double StartDays = 0;
  double WindowEndDays = 0;
  double Offset = 0;
  double TimeOffset = 0;
  // Where the end point is drawn: EndTime + the time shift, exactly.
  double EndPointX = 0;
  // The statements as one text, for messages.
  QString Text() const;
};

// GrafikonSQL for variable 'id' over 'w'. Throws EDatabaseError when the line's history table is
// missing from 'data' (or its names cannot be read), as the query would fail.
TGrafikonQuery GrafikonSQL(TConnection &data, int id, double offset, double timeOffset,
                           const THistoryWindow &w);

using THistorySink = std::function<void(const THistoryPoint &)>;

// Every point of the query's line in the order drawn (by X, then by row): the anchor, the window's
// rows, the end point. Rows without a time or a value are left out. Throws EDatabaseError.
void ReadGrafikonRows(TConnection &data, const TGrafikonQuery &q, const THistorySink &sink);

// The points of ReadGrafikonRows one at a time, the window's rows read from the database as they
// are asked for, so that only the current row is held. Throws EDatabaseError.
class THistoryCursor {
 public:
  THistoryCursor(TConnection &data, const TGrafikonQuery &q);
  ~THistoryCursor();
  // The next point; none after the last.
  std::optional<THistoryPoint> Next();

 private:
  struct TState;
  std::unique_ptr<TState> state;
};

// The greatest, smallest, sum and count of a line's values; Count 0 when it has none.
struct THistoryStats {
  double Min = 0;
  double Max = 0;
  double Sum = 0;
  qint64 Count = 0;
  void Add(double v);
  void Add(const THistoryStats &other);
};

// The line for drawing: the anchor, at most 'maxPoints' of the window's rows (time buckets keeping
// each bucket's first, lowest, highest and last row, chosen by the database), the end point.
// 'stats' receives the statistics of every row of the line. Throws EDatabaseError.
void ReadThinnedGrafikonRows(TConnection &data, const TGrafikonQuery &q, int maxPoints,
                             const THistorySink &sink, THistoryStats *stats);

// --- Averaging --------------------------------------------------------------------------------
// The bucket width in days of AvgType 1 (hour), 2 (day) and 3 (week); 0 for any other.
double AverageWidth(int avgType);

// BuildAverageSeries over rows given one at a time in drawn order: one point per bucket at the
// bucket's start, with the time-weighted mean of the samples that end in it, and a closing point at
// the last row's time with the last bucket's mean. Bucket ends are multiples of the width counted
// from the zero of the day scale; the first bucket starts at the first row, which is not weighed.
class TAverageBuilder {
 public:
  explicit TAverageBuilder(int avgType);
  void Add(const THistoryPoint &row);
  // The points: none without rows.
  std::vector<THistoryPoint> Finish();

 private:
  void CloseBucket();
  // Times in milliseconds, so that a sample on a bucket boundary is on it.
  qint64 width;
  bool any = false;
  qint64 c = 0, e = 0, prev = 0;
  double sum = 0, weight = 0;
  double lastValue = 0;
  bool bucketFormed = false;
  double lastMean = 0;
  std::vector<THistoryPoint> out;
};

// The averaged points of a line read whole through the query. Throws EDatabaseError.
std::vector<THistoryPoint> BuildAverageSeries(TConnection &data, const TGrafikonQuery &q, int avgType);

// --- Value at a time --------------------------------------------------------------------------
// The value of the query's unthinned line at 'x' (days), as InterpolateLineSeries gives it on all
// of the line's points, from the few rows around 'x' found through the index. Throws EDatabaseError.
double HistoryValueAt(TConnection &data, const TGrafikonQuery &q, double x, bool stairs, bool inverted);

// --- "First" ----------------------------------------------------------------------------------
// The earliest time later than day 1 of the day scale in the history tables of 'valueIds': none
// for no tables; the zero of the day scale (30 December 1899) when every table is empty. Throws
// EDatabaseError: the database's words, two line breaks and the statement.
std::optional<QDateTime> GrafikonFirstTime(TConnection &data, const QList<int> &valueIds);

} // namespace tarvindo
