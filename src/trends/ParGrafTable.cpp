/*
 * Moves a parameter curve block between its four forms: the flat list of variable values, the
 * table of rows, the 16-bit register image and the tab-separated text. On a one-day table X is a
 * fraction of a day, while the stored values and the image carry minutes, so LoadParGraf divides
 * by 1440 and ParGrafImage multiplies by it. LoadParGraf adds a closing row behind the M rows of
 * such a table, and Post keeps its curve values equal to those of row 0. ParGrafImage walks M
 * breakpoints only, so that extra row stays out of the image.
 */
#include "ParGrafTable.h"

#include "Rounding.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

// Day 0 of the date-time scale the files write.
const QDate kDayZero(1899, 12, 30);
constexpr double kMSecsPerDay = 86400000.0;

QString NumberText(double v) {
  // Fifteen significant digits print 0.1 as "0.1"; a double that needs seventeen is not read back
  // bit for bit.
  return QString::number(v, 'g', 15);
}

QString DateTimeText(double days) {
  // floor, not a cast, keeps the time part from going negative: -0.25 becomes day -1 and 0.75,
  // that is 18:00 on 1899-12-29.
  const double whole = std::floor(days);
  // Whole milliseconds first: a product a hair under 300000 would otherwise be cut and print
  // 00:04:59 instead of 00:05:00.
  const qint64 ms = qint64(RoundHalfEven((days - whole) * kMSecsPerDay));
  // A fraction just below 1 can round up to 86400000 ms; the division carries it into the next
  // date and the remainder below becomes 0, which keeps QTime valid.
  const QDate date = kDayZero.addDays(qint64(whole) + ms / qint64(kMSecsPerDay));
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % qint64(kMSecsPerDay)));
  QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
  // Midnight is the bare date: 00:00 and 24:00 are days 0 and 1.
  if (time != QTime(0, 0))
    text += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
  return text;
}

std::optional<double> ReadDateTime(const QString &text) {
  const QString t = text.trimmed();
  QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!dt.isValid())
    dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
  if (!dt.date().isValid())
    return std::nullopt;
  // 1899-12-30 06:00:00 gives 0 + 21600000 / 86400000 = 0.25, and the bare date 1899-12-31 gives
  // 1.
  return double(kDayZero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / kMSecsPerDay;
}

} // namespace

double SnapTo(double v, double step) {
  // An infinite step would end in 0 times infinity, which is NaN, so it leaves 'v' alone just as 0
  // does.
  if (step == 0 || !std::isfinite(step))
    return v;
  return RoundHalfEven(v / step) * step;
}

void TParGrafTable::Post(std::size_t row) {
  if (row >= Rows.size())
    return;
  TParGrafRow &r = Rows[row];
  r.V[0] = r.Time;
  if (!OneDay || Rows.size() < 2)
    return;
  const std::size_t last = Rows.size() - 1;
  if (row == 0) {
    // The whole row is copied, then Index, Time and V[0] get the closing row's own values back, so
    // the two ends share just V[1] to V[12].
    Rows[last] = r;
    Rows[last].Index = int(last);
    Rows[last].Time = 1;
    Rows[last].V[0] = 1.0;
  } else if (row == last) {
    Rows[0] = r;
    Rows[0].Index = 0;
    Rows[0].Time = 0;
    Rows[0].V[0] = 0.0;
  }
}

void TParGrafTable::SetV00(std::size_t row, double value) {
  if (row >= Rows.size())
    return;
  // Post overwrites V[0] from Time, so an edit written to V[0] alone would be lost.
  Rows[row].Time = value;
  Post(row);
}

bool StoredXUsable(const TParGrafSetup &setup, const QList<double> &xs) {
  if (xs.isEmpty())
    return false;
  // One-day limits are days; the stored values are minutes.
  const double unit = setup.OneDay ? 1440.0 : 1.0;
  const bool limits = setup.XMinimum && setup.XMaximum;
  bool allSame = true;
  for (qsizetype i = 0; i < xs.size(); ++i) {
    if (i > 0) {
      if (xs[i] < xs[i - 1] || (xs[i] == xs[i - 1] && !setup.XCanSame))
        return false;
      if (xs[i] != xs[0])
        allSame = false;
    }
    if (limits && (xs[i] < *setup.XMinimum * unit || xs[i] > *setup.XMaximum * unit))
      return false;
  }
  // A single value counts as all the same, so a block of one breakpoint gets a generated X.
  return !allSame;
}

TParGrafTable LoadParGraf(const TParGrafSetup &setup, const QList<double> &values) {
  TParGrafTable t;
  t.OneDay = setup.OneDay;
  const int m = std::max(setup.Breakpoints, 0);
  // V has 13 places and V[0] is the X, which leaves 12 for curves.
  const int n = std::clamp(setup.Curves, 0, 12);
  if (m == 0)
    return t;
  auto value = [&values](qsizetype i) { return i < values.size() ? values[i] : 0.0; };
  const QList<double> xs = values.mid(0, m);
  // A list too short for all M X values makes the X unusable as a whole; only missing curve values
  // are read as 0.
  const bool usable = xs.size() == m && StoredXUsable(setup, xs);
  if (setup.OneDay) {
    // M + 1 rows numbered from 0. Generated times are i / M of a day, snapped to 5 minutes: with M
    // = 7 row 1 is 205.7 minutes, 41.14 steps, so 205 minutes. Stored minutes are snapped too, 7
    // becoming 5.
    for (int i = 0; i <= m; ++i) {
      TParGrafRow r;
      r.Index = i;
      if (i < m)
        r.Time = SnapTo(usable ? std::trunc(value(i)) / 1440.0 : double(i) / m, kOneDayStep);
      else
        r.Time = 1;
      r.V[0] = r.Time;
      t.Rows.push_back(r);
    }
  } else {
    const bool limits = setup.XMinimum && setup.XMaximum;
    // M rows numbered from 1. Generated values start one interval above the lower limit: limits 0
    // and 100 with M = 4 give 25, 50, 75 and 100.
    for (int i = 1; i <= m; ++i) {
      TParGrafRow r;
      r.Index = i;
      if (usable)
        r.Time = value(i - 1);
      else if (limits)
        r.Time = RoundHalfEven(*setup.XMinimum + i * (*setup.XMaximum - *setup.XMinimum) / m);
      else
        r.Time = i;
      r.V[0] = r.Time;
      t.Rows.push_back(r);
    }
  }
  // Curve c starts at c * M, behind the X values: with M = 4, curve 2 in row 1 is value 9.
  for (int c = 1; c <= n; ++c)
    for (int i = 0; i < m; ++i)
      t.Rows[std::size_t(i)].V[std::size_t(c)] = value(qsizetype(c) * m + i);
  // The closing row repeats row 0.
  t.Post(0);
  return t;
}

std::optional<QList<quint16>> ParGrafImage(const TParGrafTable &table, int breakpoints, int curves,
                                           const QList<double> &scales, const QStringList &titles,
                                           QString &error) {
  QList<quint16> image;
  // Nothing to write is an empty image, not a failure: 'error' is left untouched.
  if (breakpoints <= 0 || curves < 0 || table.Rows.empty())
    return image;
  curves = std::min(curves, 12);
  const qsizetype words = qsizetype(curves + 1) * breakpoints;
  image.reserve(words);
  for (qsizetype w = 0; w < words; ++w) {
    const int c = int(w / breakpoints);
    const int b = int(w % breakpoints);
    // A table with fewer rows than breakpoints repeats its last row.
    const TParGrafRow &row = table.Rows[std::min<std::size_t>(std::size_t(b), table.Rows.size() - 1)];
    const double scale = scales.isEmpty() ? 1.0 : scales[std::min(w, scales.size() - 1)];
    double v;
    // The X of a one-day table goes out as minutes without its scale: 0.25 becomes 360.
    if (c == 0)
      v = table.OneDay ? row.Time * 1440.0 : row.Time / scale;
    else
      v = row.Y(c) / scale;
    // The range test that follows is written negated because every comparison with NaN is false.
    // It thus catches 0 / 0 as well as the infinity of another value divided by 0.
    const double r = RoundHalfEven(v);
    // Beyond a 64-bit integer the low 16 bits say nothing either; such a value is refused too.
    if (!(r >= -9.2e18 && r <= 9.2e18)) {
      const QString title = c == 0                  ? QStringLiteral("X")
                            : c - 1 < titles.size() ? titles[c - 1]
                                                    : QStringLiteral("Grafikon") + QString::number(c);
      error = QStringLiteral("Hibás érték a paraméter grafikonban: ") + title + QStringLiteral(", ") +
              QString::number(b + 1) + QStringLiteral(", ") + QString::number(v);
      return std::nullopt;
    }
    // Going through the signed type keeps two's complement: -1 becomes 65535, and 70000 wraps to
    // 4464.
    image.append(quint16(quint64(qint64(r)) & 0xFFFFu));
  }
  return image;
}

QString ParamsFileText(const TParGrafTable &table) {
  QString text;
  int lines = 0;
  for (const TParGrafRow &r : table.Rows) {
    if (lines == kMaxParamsLines)
      break;
    QStringList fields;
    // A row without an Index is numbered by its line, from 0.
    fields << QString::number(r.Index.value_or(lines)) << DateTimeText(r.Time);
    for (const std::optional<double> &v : r.V)
      fields << (v ? NumberText(*v) : QString());
    text += QLatin1Char('\t') + fields.join(QLatin1Char('\t')) + QStringLiteral("\t\r\n");
    ++lines;
  }
  return text;
}

std::optional<TParGrafTable> ParseParamsFile(const QString &text, const QString &fileName, bool oneDay,
                                             QString &error) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString &l : lines)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  // The line end after the last row leaves an empty piece behind the split; an empty line between
  // rows stays and fails the field check.
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  lines = lines.mid(0, kMaxParamsLines);
  for (const QString &l : lines) {
    // Without its first character a line needs 14 separators and the closing TAB. This check is
    // what lets the loop further down index f[0] to f[14] freely. It runs over every kept line
    // before any is parsed.
    if (l.mid(1).count(QLatin1Char('\t')) < 15) {
      error = QStringLiteral("Hiba a mentett fájlban. ") + fileName + QLatin1Char('\n') + l;
      return std::nullopt;
    }
  }
  TParGrafTable t;
  t.OneDay = oneDay;
  auto fail = [&](const QString &why) {
    error = QStringLiteral("Hiba a paraméter grafikon fájl betöltésekor.") + QLatin1Char('\r') + fileName +
            QLatin1Char('\r') + why;
  };
  for (const QString &l : lines) {
    const QStringList f = l.mid(1).split(QLatin1Char('\t'));
    TParGrafRow r;
    bool ok = true;
    // Empty fields are no error: Index and the values stay unset, Time stays 0.
    if (!f[0].trimmed().isEmpty()) {
      r.Index = f[0].trimmed().toInt(&ok);
      if (!ok) {
        fail(QStringLiteral("'%1' nem érvényes egész szám").arg(f[0]));
        return std::nullopt;
      }
    }
    if (!f[1].trimmed().isEmpty()) {
      const std::optional<double> time = ReadDateTime(f[1]);
      if (!time) {
        fail(QStringLiteral("'%1' nem érvényes dátum és idő").arg(f[1]));
        return std::nullopt;
      }
      r.Time = *time;
    }
    for (int k = 0; k < 13; ++k) {
      const QString field = f[2 + k].trimmed();
      if (field.isEmpty())
        continue;
      const double v = field.toDouble(&ok);
      if (!ok || !std::isfinite(v)) {
        fail(QStringLiteral("'%1' nem érvényes lebegőpontos érték").arg(field));
        return std::nullopt;
      }
      r.V[std::size_t(k)] = v;
    }
    t.Rows.push_back(r);
  }
  return t;
}

std::optional<TParGrafPick> PickBreakpoint(const TParGrafTable &table, double x, double s, bool xCanSame,
                                           const QList<int> &fixed, double axisMin, double axisMax) {
  const auto &rows = table.Rows;
  const int count = int(rows.size());
  auto near = [&](int i) { return std::fabs(rows[std::size_t(i)].Time - x) < 2 * s; };
  auto time = [&](int i) { return rows[std::size_t(i)].Time; };
  if (table.OneDay) {
    // The first and the closing row are never offered, which also guarantees both neighbours for
    // the bounds.
    for (int i = 1; i < count - 1; ++i) {
      // One-day rows count from 0 and 'fixed' from 1, hence the + 1.
      if (fixed.contains(rows[std::size_t(i)].Index.value_or(i) + 1) || !near(i))
        continue;
      // Neighbours at 06:00 and 08:00 give bounds of 06:05 and 07:55.
      return TParGrafPick{i, time(i - 1) + kOneDayStep, time(i + 1) - kOneDayStep};
    }
    return std::nullopt;
  }
  const double gap = xCanSame ? s / 1000 : s;
  for (int i = 0; i < count; ++i) {
    if (!near(i))
      continue;
    // A row left of the mouse yields to the next one if that is near too. With s = 1 and x = 10,
    // rows at 9 and 11 pick 11, but rows at 9 and 13 pick 9.
    const bool take = time(i) >= x || i + 1 == count || !near(i + 1);
    if (!take)
      continue;
    return TParGrafPick{i, i > 0 ? time(i - 1) + gap : axisMin, i + 1 < count ? time(i + 1) - gap : axisMax};
  }
  return std::nullopt;
}

} // namespace tarvindo
