// A chart of saved history (DisplayContent 3): its lines read from the history tables "Saved" + ID
// of the data store, the minimum and maximum markers of its first line, and the date, time,
// live-mode and interval controls laid over it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvindo {

class TChartControl;
class TConnection;
enum class TSqlDialect;
struct TConstruction;

// One history line as read: its points in time order (X in milliseconds since the epoch), and the
// lowest value at the latest of its times and the highest at the first of its times, over every
// row read.
struct THistoryLine {
  QList<QPointF> Points;
  QPointF Min, Max;
  bool Empty() const { return Points.isEmpty(); }
};

// What one history line reads: the anchor, every row at the latest time at or before Anchor (none
// without it); the window, the rows from WindowStart on, up to WindowEnd when there is one; and the
// time of the final point (none without it).
struct THistoryRange {
  std::optional<QDateTime> Anchor;
  QDateTime WindowStart;
  std::optional<QDateTime> WindowEnd;
  std::optional<QDateTime> EndPoint;
};

// The reads of LoadHistoryLine that failed, each with its error text; empty when it read.
struct THistoryReadErrors {
  QString Anchor;
  QString Window;
};

// Reads the history of variable 'id' from 'data' into 'line': the anchor rows, then the window's
// rows, and, when the line then holds any point, the point (EndPoint, the last value). A row
// without a value draws no point. A failed read leaves what was read and the other read still runs.
THistoryReadErrors LoadHistoryLine(TConnection &data, int id, const THistoryRange &range, THistoryLine &line);

// The statements of LoadHistoryLine on the history table of variable 'id': the anchor (binding
// its time), the window without an end (binding its start) and with one (binding its start and end).
QStringList LoadHistoryLineSql(TSqlDialect dialect, int id);

// Whether the history table of variable 'id' is missing from 'data' (a table of the current schema
// on a server); false when that cannot be read.
bool HistoryTableMissing(TConnection &data, int id);

// The minimum and maximum markers of the first line against the top and the right axis; empty when
// the line has no points.
void AddHistoryMarkers(TChartControl *chart, const THistoryLine &line);

// The date and time pickers showing 'start', the "Trend" button and the interval chooser over the
// chart of the row 'c' builds, wired to the chart handlers of the screens' host.
void AddHistoryControls(TConstruction &c, TChartControl *chart, const QDateTime &start);

} // namespace tarvindo
