// A chart of saved history (DisplayContent 3): its lines read from the history tables "Saved" + ID
// of the data store, the minimum and maximum markers of its first line, and the date, time,
// live-mode and interval controls laid over it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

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

// Reads the history of variable 'id' from 'data' into 'line': the last row at or before 'start',
// then every row from 'start' on, and, when there was any, the point ('now', the last value). A row
// without a value draws no point. Throws EDatabaseError when a read fails; 'line' then holds the
// rows read until then (without the final point).
void LoadHistoryLine(TConnection &data, int id, const QDateTime &start, const QDateTime &now,
                     THistoryLine &line);

// The two statements of LoadHistoryLine on the history table of variable 'id': the last row at or
// before a time, then the rows from a time on; each binds that time.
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
