#include "HistoryQuery.h"

#include "DataSet.h"
#include "HistoryChart.h"
#include "LineInterpolation.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "SqliteReader.h"
#include "StampReader.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvindo {

namespace {

constexpr double kMSecsPerDay = 86400000.0;

qint64 ShiftMinutes(double timeOffset) {
  return qint64(std::trunc(timeOffset * 1440.0));
}

QDateTime AddDays(const QDateTime &t, double days) {
  return t.addMSecs(std::llround(days * kMSecsPerDay));
}

// Drawn order: by X, then by row.
bool Before(const THistoryPoint &a, const THistoryPoint &b) {
  return a.X < b.X || (a.X == b.X && a.Id < b.Id);
}

// The row (AValue, Idopont, Id) under 'q' as a point of the line, or none for a row without a
// time or a value. 'endX' carries the row to that X instead of its own shifted time.
std::optional<THistoryPoint> RowPoint(const QSqlQuery &q, const TGrafikonQuery &g, TStampReader &stamps,
                                      std::optional<double> endX = std::nullopt) {
  const QVariant value = q.value(0);
  if (value.isNull())
    return std::nullopt;
  bool ok = false;
  const double v = value.toDouble(&ok);
  const std::optional<double> t = stamps.Days(q.value(1));
  if (!ok || !t)
    return std::nullopt;
  THistoryPoint p;
  p.X = endX ? *endX : HistoryTimeExpr(*t, g.TimeOffset);
  p.Y = HistoryValueExpr(v, g.Offset);
  p.Id = q.value(2).toLongLong();
  return p;
}

void ThrowIfFailed(TConnection &data, const QSqlQuery &q, const QString &sql) {
  if (!q.lastError().isValid())
    return;
  const QString message = q.lastError().text() + QStringLiteral("\r") + sql;
  data.NoticeLoss(message);
  throw EDatabaseError(message, q.lastError().nativeErrorCode());
}

// Every point that 'sql' with 'params' gives, in its order.
std::vector<THistoryPoint> ReadPoints(TConnection &data, const TGrafikonQuery &g, const QString &sql,
                                      const QVariantList &params, TStampReader &stamps,
                                      std::optional<double> endX = std::nullopt) {
  std::vector<THistoryPoint> out;
  QSqlQuery q = data.Exec(sql, params);
  while (q.next())
    if (const std::optional<THistoryPoint> p = RowPoint(q, g, stamps, endX))
      out.push_back(*p);
  ThrowIfFailed(data, q, sql);
  return out;
}

// The anchor and the end point, in drawn order.
std::vector<THistoryPoint> BoundaryPoints(TConnection &data, const TGrafikonQuery &g, TStampReader &stamps) {
  std::vector<THistoryPoint> out = ReadPoints(data, g, g.AnchorSql, {g.Start}, stamps);
  for (const THistoryPoint &p : ReadPoints(data, g, g.EndSql, {}, stamps, g.EndPointX))
    out.push_back(p);
  std::sort(out.begin(), out.end(), Before);
  return out;
}

// Hands the window's points to 'sink' merged with the boundary points 'extra' (in drawn order).
class TMerge {
 public:
  TMerge(std::vector<THistoryPoint> extra, const THistorySink &sink) : extra(std::move(extra)), sink(sink) {}
  void Add(const THistoryPoint &p) {
    while (next < extra.size() && Before(extra[next], p))
      sink(extra[next++]);
    sink(p);
  }
  void Finish() {
    while (next < extra.size())
      sink(extra[next++]);
  }

 private:
  std::vector<THistoryPoint> extra;
  std::size_t next = 0;
  const THistorySink &sink;
};

// The window's rows of a SQLite file straight from the library: a year of rows at one a second
// spends most of its time in the driver's values otherwise. False when 'data' is no SQLite
// connection.
bool ReadSqliteWindow(TConnection &data, const TGrafikonQuery &g, TStampReader &stamps,
                      const std::function<void(const THistoryPoint &)> &row) {
  sqlite3 *db = SqliteHandle(data.Database());
  if (!db)
    return false;
  const QByteArray sql = g.WindowSql.toUtf8();
  sqlite3_stmt *raw = nullptr;
  auto fail = [&](const char *words) {
    const QString message = QString::fromUtf8(words) + QStringLiteral("\r") + g.WindowSql;
    data.NoticeLoss(message);
    throw EDatabaseError(message, QString::number(sqlite3_extended_errcode(db)));
  };
  if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
    fail(sqlite3_errmsg(db));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
  if (BindSqliteValue(raw, 1, g.Start) != SQLITE_OK || BindSqliteValue(raw, 2, g.WindowEnd) != SQLITE_OK)
    fail(sqlite3_errmsg(db));
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (sqlite3_column_type(raw, 0) == SQLITE_NULL)
      continue;
    std::optional<double> t;
    switch (sqlite3_column_type(raw, 1)) {
    case SQLITE_NULL:
      continue;
    case SQLITE_TEXT:
      t = stamps.Days(reinterpret_cast<const char *>(sqlite3_column_text(raw, 1)),
                      sqlite3_column_bytes(raw, 1));
      break;
    default:
      t = stamps.Days(QVariant(sqlite3_column_double(raw, 1)));
    }
    if (!t)
      continue;
    THistoryPoint p;
    p.X = HistoryTimeExpr(*t, g.TimeOffset);
    p.Y = HistoryValueExpr(sqlite3_column_double(raw, 0), g.Offset);
    p.Id = sqlite3_column_int64(raw, 2);
    row(p);
  }
  if (rc != SQLITE_DONE)
    fail(sqlite3_errmsg(db));
  return true;
}

// The client library's connection under an open PostgreSQL connection of Qt's driver; nullptr
// for any other.
PGconn *PgHandle(TConnection &data) {
  const QSqlDatabase db = data.Database();
  if (!db.isOpen() || !db.driver())
    return nullptr;
  const QVariant v = db.driver()->handle();
  // Qt's driver names the type by the library's struct.
  if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn *const *>(v.data());
}

// The window's rows of a server streamed one by one through the client library, in text form:
// Qt's driver spends some microseconds on each row's date-time, a month of rows at one a second
// half a minute. False when 'data' is no PostgreSQL connection.
bool ReadPgWindow(TConnection &data, const TGrafikonQuery &g, TStampReader &stamps,
                  const std::function<void(const THistoryPoint &)> &row) {
  PGconn *pg = PgHandle(data);
  // A query of Qt's driver still fetching its rows on this connection is left to the driver,
  // which takes the rest of them first.
  if (!pg || PQtransactionStatus(pg) == PQTRANS_ACTIVE)
    return false;
  QString sql = g.WindowSql;
  for (int i = 1, at = 0; (at = int(sql.indexOf(QLatin1Char('?'), at))) >= 0; ++i)
    sql.replace(at, 1, QStringLiteral("$%1").arg(i));
  auto text = [](const QVariant &v) {
    return (v.metaType().id() == QMetaType::QDateTime ? DateTimeStorageText(v.toDateTime()) : v.toString())
        .toUtf8();
  };
  const QByteArray statement = sql.toUtf8(), start = text(g.Start), end = text(g.WindowEnd);
  const char *values[] = {start.constData(), end.constData()};
  auto fail = [&](const QString &words) {
    const QString message = words.trimmed() + QStringLiteral("\r") + g.WindowSql;
    data.NoticeLoss(message);
    throw EDatabaseError(message);
  };
  if (!PQsendQueryParams(pg, statement.constData(), 2, nullptr, values, nullptr, nullptr, 0))
    fail(QString::fromUtf8(PQerrorMessage(pg)));
  PQsetSingleRowMode(pg);
  QString error;
  // Every result is taken, also after a failure, so that the connection is free again.
  while (PGresult *r = PQgetResult(pg)) {
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_SINGLE_TUPLE && error.isEmpty() && !PQgetisnull(r, 0, 0) && !PQgetisnull(r, 0, 1)) {
      try {
        const std::optional<double> t = stamps.Days(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1));
        bool ok = false;
        const double v = QByteArray::fromRawData(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0)).toDouble(&ok);
        if (t && ok) {
          THistoryPoint p;
          p.X = HistoryTimeExpr(*t, g.TimeOffset);
          p.Y = HistoryValueExpr(v, g.Offset);
          p.Id = QByteArray::fromRawData(PQgetvalue(r, 0, 2), PQgetlength(r, 0, 2)).toLongLong();
          row(p);
        }
      } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
      }
    } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
      error = QString::fromUtf8(PQresultErrorMessage(r));
    }
    PQclear(r);
  }
  if (!error.isEmpty())
    fail(error);
  return true;
}

// The window's rows through the fastest road of the connection: straight from the library of a
// SQLite file or of a server; Qt's driver otherwise.
void ReadWindow(TConnection &data, const TGrafikonQuery &g, TStampReader &stamps,
                const std::function<void(const THistoryPoint &)> &row) {
  if (ReadSqliteWindow(data, g, stamps, row) || ReadPgWindow(data, g, stamps, row))
    return;
  QSqlQuery q = data.Exec(g.WindowSql, {g.Start, g.WindowEnd});
  while (q.next())
    if (const std::optional<THistoryPoint> p = RowPoint(q, g, stamps))
      row(*p);
  ThrowIfFailed(data, q, g.WindowSql);
}

// The window's rows thinned as they pass: of each time bucket its first, lowest, highest and last
// row (the first of equal lowest or highest values), handed on in their order once the bucket
// ends; every value counts in the statistics.
class TThinner {
 public:
  TThinner(double origin, double perDay, TMerge &merge, THistoryStats &stats)
      : origin(origin), perDay(perDay), merge(merge), stats(stats) {}
  void Add(const THistoryPoint &p) {
    stats.Add(p.Y);
    const qint64 b = qint64(std::floor((p.X - origin) * perDay));
    if (count == 0 || b != bucket) {
      Flush();
      bucket = b;
      first = lo = hi = last = {p, 0};
    } else {
      last = {p, count};
      if (p.Y < lo.point.Y)
        lo = {p, count};
      if (p.Y > hi.point.Y)
        hi = {p, count};
    }
    ++count;
  }
  void Flush() {
    if (count == 0)
      return;
    TKept kept[] = {first, lo, hi, last};
    std::sort(std::begin(kept), std::end(kept), [](const TKept &a, const TKept &b) { return a.at < b.at; });
    for (int i = 0; i < 4; ++i)
      if (i == 0 || kept[i].at != kept[i - 1].at)
        merge.Add(kept[i].point);
    count = 0;
  }

 private:
  struct TKept {
    THistoryPoint point;
    qint64 at = 0;
  };
  double origin, perDay;
  TMerge &merge;
  THistoryStats &stats;
  qint64 bucket = 0, count = 0;
  TKept first, lo, hi, last;
};

// The bucket of a window row, from 0 at the window's start, for 'perDay' buckets a day.
QString BucketSql(TSqlDialect d, const QString &time) {
  if (d == TSqlDialect::PostgreSQL)
    return QStringLiteral(
               "CAST(floor(CAST(EXTRACT(EPOCH FROM (%1 - CAST(? AS TIMESTAMP))) AS DOUBLE PRECISION) "
               "/ 86400.0 * ?) AS BIGINT)")
        .arg(time);
  return QStringLiteral("CAST((julianday(%1) - julianday(?)) * ? AS INTEGER)").arg(time);
}

} // namespace

QString HistoryTableName(int id, TSqlDialect dialect) {
  return QuoteIdent(QStringLiteral("Saved%1").arg(id), dialect);
}

QDateTime HistoryStartLiteral(const THistoryWindow &w, double shift) {
  return AddDays(w.StartTime, -shift);
}

QDateTime HistoryEndLiteral(const THistoryWindow &w, double shift, bool clipToNow) {
  QDateTime t = AddDays(w.EndTime, -shift);
  if (clipToNow)
    t = std::min(t, w.Now).addSecs(3);
  return t;
}

double HistoryValueExpr(double value, double offset) {
  return offset != 0 ? value + offset : value;
}

double HistoryTimeExpr(double time, double timeOffset) {
  const qint64 n = ShiftMinutes(timeOffset);
  return n == 0 ? time : time + double(n) / 1440.0;
}

QString TGrafikonQuery::Text() const {
  return AnchorSql + QStringLiteral(";\r") + WindowSql + QStringLiteral(";\r") + EndSql;
}

TGrafikonQuery GrafikonSQL(TConnection &data, int id, double offset, double timeOffset,
                           const THistoryWindow &w) {
  const TSqlDialect d = data.Dialect();
  if (HistoryTableMissing(data, id))
    throw EDatabaseError(QStringLiteral("A(z) %1 tábla nem létezik.").arg(QStringLiteral("Saved%1").arg(id)));
  TGrafikonQuery q;
  q.Dialect = d;
  q.Table = HistoryTableName(id, d);
  const QString time = QuoteIdent(QStringLiteral("Idopont"), d);
  const QString columns = QuoteIdent(QStringLiteral("AValue"), d) + QStringLiteral(", ") + time +
                          QStringLiteral(", ") + QuoteIdent(QStringLiteral("Id"), d);
  const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + q.Table;
  const QString newest =
      QStringLiteral(" ORDER BY ") + HistoryTimeOrder(d, true) + QStringLiteral(" LIMIT 1");
  q.AnchorSql = select + QStringLiteral(" WHERE ") + time + QStringLiteral(" < ?") + newest;
  q.WindowSql = select + QStringLiteral(" WHERE ") + time + QStringLiteral(" >= ? AND ") + time +
                QStringLiteral(" <= ? ORDER BY ") + HistoryTimeOrder(d, false);
  q.EndSql = select + QStringLiteral(" WHERE ") + time + QStringLiteral(" IS NOT NULL") + newest;
  q.Start = StorageValue(TFieldType::DateTime, HistoryStartLiteral(w, 0), d);
  q.WindowEnd = StorageValue(TFieldType::DateTime, HistoryEndLiteral(w, 0, true), d);
  q.Offset = offset;
  q.TimeOffset = timeOffset;
  q.StartDays = DateTimeToDays(HistoryStartLiteral(w, 0));
  q.WindowEndDays = DateTimeToDays(HistoryEndLiteral(w, 0, true));
  q.EndPointX = DateTimeToDays(w.EndTime) + timeOffset;
  return q;
}

void ReadGrafikonRows(TConnection &data, const TGrafikonQuery &g, const THistorySink &sink) {
  TStampReader stamps;
  TMerge merge(BoundaryPoints(data, g, stamps), sink);
  ReadWindow(data, g, stamps, [&merge](const THistoryPoint &p) { merge.Add(p); });
  merge.Finish();
}

struct THistoryCursor::TState {
  TState(TConnection &data, const TGrafikonQuery &g) : data(data), g(g) {}
  TConnection &data;
  TGrafikonQuery g;
  TStampReader stamps;
  std::vector<THistoryPoint> extra;
  std::size_t next = 0;
  QSqlQuery rows;
  bool rowsDone = false;
  std::optional<THistoryPoint> row;
};

THistoryCursor::THistoryCursor(TConnection &data, const TGrafikonQuery &g)
    : state(std::make_unique<TState>(data, g)) {
  state->extra = BoundaryPoints(data, g, state->stamps);
  // Forward only: the driver keeps no rows already passed.
  state->rows = data.Exec(g.WindowSql, {g.Start, g.WindowEnd});
}

THistoryCursor::~THistoryCursor() = default;

std::optional<THistoryPoint> THistoryCursor::Next() {
  TState &s = *state;
  while (!s.row && !s.rowsDone) {
    if (s.rows.next()) {
      s.row = RowPoint(s.rows, s.g, s.stamps);
    } else {
      s.rowsDone = true;
      ThrowIfFailed(s.data, s.rows, s.g.WindowSql);
      s.rows.finish();
    }
  }
  if (s.next < s.extra.size() && (!s.row || Before(s.extra[s.next], *s.row)))
    return s.extra[s.next++];
  std::optional<THistoryPoint> out;
  out.swap(s.row);
  return out;
}

void THistoryStats::Add(double v) {
  if (Count == 0) {
    Min = Max = v;
  } else {
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  }
  Sum += v;
  ++Count;
}

void THistoryStats::Add(const THistoryStats &o) {
  if (o.Count == 0)
    return;
  if (Count == 0) {
    *this = o;
    return;
  }
  Min = std::min(Min, o.Min);
  Max = std::max(Max, o.Max);
  Sum += o.Sum;
  Count += o.Count;
}

void ReadThinnedGrafikonRows(TConnection &data, const TGrafikonQuery &g, int maxPoints,
                             const THistorySink &sink, THistoryStats *stats) {
  const TSqlDialect d = g.Dialect;
  TStampReader stamps;
  std::vector<THistoryPoint> boundary = BoundaryPoints(data, g, stamps);
  THistoryStats all;
  for (const THistoryPoint &p : boundary)
    all.Add(p.Y);
  TMerge merge(std::move(boundary), sink);

  // Each bucket gives at most four rows.
  const int buckets = std::max(1, maxPoints / 4);
  const double span = std::max(g.WindowEndDays - g.StartDays, 1.0 / kMSecsPerDay);
  const double perDay = double(buckets) / span;
  // In a SQLite file the rows pass through this process anyway: they are thinned as they are read,
  // ten times faster than by the database's window functions. A server sends only the rows kept.
  {
    THistoryStats window;
    TThinner thinner(HistoryTimeExpr(g.StartDays, g.TimeOffset), perDay, merge, window);
    if (ReadSqliteWindow(data, g, stamps, [&thinner](const THistoryPoint &p) { thinner.Add(p); })) {
      thinner.Flush();
      merge.Finish();
      all.Add(window);
      if (stats)
        *stats = all;
      return;
    }
  }

  const QString time = QuoteIdent(QStringLiteral("Idopont"), d);
  const QString value = QuoteIdent(QStringLiteral("AValue"), d);
  const QString id = QuoteIdent(QStringLiteral("Id"), d);
  // A window of few rows travels whole: up to one row more than the line draws is read first.
  {
    TGrafikonQuery first = g;
    first.WindowSql += QStringLiteral(" LIMIT %1").arg(maxPoints + 1);
    std::vector<THistoryPoint> rows;
    ReadWindow(data, first, stamps, [&rows](const THistoryPoint &p) { rows.push_back(p); });
    if (rows.size() <= std::size_t(maxPoints)) {
      for (const THistoryPoint &p : rows) {
        all.Add(p.Y);
        merge.Add(p);
      }
      merge.Finish();
      if (stats)
        *stats = all;
      return;
    }
  }
  const QString window = QStringLiteral("PARTITION BY b ORDER BY %1, %2 ROWS BETWEEN UNBOUNDED PRECEDING AND "
                                        "UNBOUNDED FOLLOWING")
                             .arg(time, id);
  const QString sql =
      QStringLiteral(
          "SELECT %1, %2, %3, n, bs, bc FROM ("
          "SELECT %1, %2, %3, n, c, bs, bc, "
          "MIN(CASE WHEN %1 = lo THEN n END) OVER (PARTITION BY b) AS nlo, "
          "MIN(CASE WHEN %1 = hi THEN n END) OVER (PARTITION BY b) AS nhi FROM ("
          "SELECT %1, %2, %3, b, ROW_NUMBER() OVER w AS n, COUNT(*) OVER w AS c, MIN(%1) OVER w AS lo, "
          "MAX(%1) OVER w AS hi, SUM(%1) OVER w AS bs, COUNT(%1) OVER w AS bc FROM ("
          "SELECT %1, %2, %3, %4 AS b FROM %5 WHERE %2 >= ? AND %2 <= ?) AS r "
          "WINDOW w AS (%6)) AS s) AS t "
          "WHERE n = 1 OR n = c OR n = nlo OR n = nhi ORDER BY %7")
          .arg(value, time, id, BucketSql(d, time), g.Table, window, HistoryTimeOrder(d, false));
  QSqlQuery q = data.Exec(sql, {g.Start, perDay, g.Start, g.WindowEnd});
  // The lowest and highest row of every bucket are among those read; the sum and the count of a
  // bucket come with its first row.
  double sum = 0;
  qint64 count = 0;
  THistoryStats drawn;
  while (q.next()) {
    if (q.value(3).toLongLong() == 1) {
      const qint64 n = q.value(5).toLongLong();
      sum += q.value(4).toDouble() + g.Offset * double(n);
      count += n;
    }
    if (const std::optional<THistoryPoint> p = RowPoint(q, g, stamps)) {
      drawn.Add(p->Y);
      merge.Add(*p);
    }
  }
  if (count > 0) {
    drawn.Sum = sum;
    drawn.Count = count;
    all.Add(drawn);
  }
  ThrowIfFailed(data, q, sql);
  merge.Finish();
  if (stats)
    *stats = all;
}

double AverageWidth(int avgType) {
  switch (avgType) {
  case 1:
    return 1.0 / 24;
  case 2:
    return 1.0;
  case 3:
    return 7.0;
  default:
    return 0;
  }
}

TAverageBuilder::TAverageBuilder(int avgType) : width(std::llround(AverageWidth(avgType) * kMSecsPerDay)) {}

void TAverageBuilder::CloseBucket() {
  lastMean = weight != 0 ? sum / weight : 0;
  out.push_back({double(c) / kMSecsPerDay, lastMean, 0});
  bucketFormed = true;
  c = e;
  // Halves to the even number, as the rounding of the day scale's date-times does.
  e = qint64(std::nearbyint(double(c) / double(width))) * width + width;
  sum = weight = 0;
}

void TAverageBuilder::Add(const THistoryPoint &row) {
  const qint64 t = std::llround(row.X * kMSecsPerDay);
  lastValue = row.Y;
  if (!any) {
    any = true;
    c = prev = t;
    e = qint64(std::nearbyint(double(c) / double(width))) * width + width;
    return;
  }
  // A sample on a boundary opens the next bucket with no weight in either.
  while (t >= e)
    CloseBucket();
  const qint64 dt = t - std::max(prev, c);
  if (dt > 0) {
    weight += double(dt);
    sum += row.Y * double(dt);
  }
  prev = t;
}

std::vector<THistoryPoint> TAverageBuilder::Finish() {
  if (!any || width <= 0)
    return {};
  const qint64 b = prev;
  // The open bucket counts only when it starts before the last row.
  if (c < b)
    CloseBucket();
  // Rows all of one time form no bucket: the closing point takes the last row's value.
  out.push_back({double(b) / kMSecsPerDay, bucketFormed ? lastMean : lastValue, 0});
  return std::move(out);
}

std::vector<THistoryPoint> BuildAverageSeries(TConnection &data, const TGrafikonQuery &q, int avgType) {
  TAverageBuilder builder(avgType);
  ReadGrafikonRows(data, q, [&builder](const THistoryPoint &p) { builder.Add(p); });
  return builder.Finish();
}

double HistoryValueAt(TConnection &data, const TGrafikonQuery &g, double x, bool stairs, bool inverted) {
  const TSqlDialect d = g.Dialect;
  TStampReader stamps;
  const QString time = QuoteIdent(QStringLiteral("Idopont"), d);
  const QString base = g.WindowSql.left(g.WindowSql.indexOf(QStringLiteral(" ORDER BY ")));
  const QString up = QStringLiteral(" ORDER BY ") + HistoryTimeOrder(d, false);
  const QString down = QStringLiteral(" ORDER BY ") + HistoryTimeOrder(d, true);
  // The stored time of x, before the window rows' shift.
  const QVariant at =
      StorageValue(TFieldType::DateTime, DaysToDateTime(x - double(ShiftMinutes(g.TimeOffset)) / 1440.0), d);
  const QVariantList window{g.Start, g.WindowEnd};
  // Each kind of point (anchor, window row, end point) by its own list: the line's first point, its
  // last two and the neighbours of x are among these.
  std::vector<THistoryPoint> points = BoundaryPoints(data, g, stamps);
  auto take = [&](const QString &sql, const QVariantList &params) {
    for (const THistoryPoint &p : ReadPoints(data, g, sql, params, stamps)) {
      const bool known = std::any_of(points.begin(), points.end(),
                                     [&p](const THistoryPoint &o) { return o.Id == p.Id && o.X == p.X; });
      if (!known)
        points.push_back(p);
    }
  };
  take(base + up + QStringLiteral(" LIMIT 1"), window);
  take(base + down + QStringLiteral(" LIMIT 2"), window);
  take(base + QStringLiteral(" AND ") + time + QStringLiteral(" <= ?") + down + QStringLiteral(" LIMIT 1"),
       {g.Start, g.WindowEnd, at});
  take(base + QStringLiteral(" AND ") + time + QStringLiteral(" > ?") + up + QStringLiteral(" LIMIT 1"),
       {g.Start, g.WindowEnd, at});
  std::stable_sort(points.begin(), points.end(), Before);
  QList<QPointF> line;
  for (const THistoryPoint &p : points)
    line.append({p.X, p.Y});
  return InterpolateLineSeries(line, x, stairs, inverted);
}

std::optional<QDateTime> GrafikonFirstTime(TConnection &data, const QList<int> &valueIds) {
  if (valueIds.isEmpty())
    return std::nullopt;
  const TSqlDialect d = data.Dialect();
  const QString time = QuoteIdent(QStringLiteral("Idopont"), d);
  const QVariant dayOne = StorageValue(TFieldType::DateTime, QDateTime(QDate(1899, 12, 31), QTime(0, 0)), d);
  QStringList parts;
  QVariantList params;
  for (int id : valueIds) {
    parts << QStringLiteral("SELECT MIN(%1) AS t FROM %2 WHERE %1 > ?").arg(time, HistoryTableName(id, d));
    params << dayOne;
  }
  const QString sql = QStringLiteral("SELECT MIN(t) FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                      QStringLiteral(") AS f");
  QSqlQuery q(data.Database());
  q.setForwardOnly(true);
  bool ran = q.prepare(sql);
  for (int i = 0; ran && i < params.size(); ++i)
    q.bindValue(i, params[i]);
  ran = ran && q.exec();
  std::optional<double> first;
  if (ran && q.next()) {
    TStampReader stamps;
    first = stamps.Days(q.value(0));
  }
  if (q.lastError().isValid()) {
    data.NoticeLoss(q.lastError().text());
    throw EDatabaseError(q.lastError().text() + QStringLiteral("\r\r") + sql,
                         q.lastError().nativeErrorCode());
  }
  return first ? DaysToDateTime(*first) : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace tarvindo
