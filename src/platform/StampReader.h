// Stored history times read fast. A week of rows at one a second spends most of its reading on
// its times: the stored text "yyyy-MM-dd HH:mm:ss.zzz" (SQLite) is read by hand, and the local
// offset is found once per hour of rows; any other form (a server's date-time) goes the long way.
#pragma once

#include <QDateTime>
#include <QVariant>

#include <optional>

namespace tarvindo {

class TStampReader {
 public:
  // The time as milliseconds since the epoch; none for a null or unreadable value.
  std::optional<double> MSecs(const QVariant &v);
  // The same time on the day scale: days since 30 December 1899, 00:00, on the wall clock (no
  // local offset is involved).
  std::optional<double> Days(const QVariant &v);
  // The same from the stored text in UTF-8, 'size' bytes.
  std::optional<double> Days(const char *text, qsizetype size);

 private:
  struct TParts {
    int y, mo, d, h, mi, sec, ms;
  };
  // The stored text split into its numbers; false when 'v' is not that text.
  static bool Split(const QVariant &v, TParts &p);
  static std::optional<QDateTime> Fallback(const QVariant &v);
  std::optional<double> DaysOf(const TParts &p);

  qint64 hourKey = -1;
  double hourMSecs = 0;
  qint64 dayKey = -1;
  double dayNumber = 0;
};

// Days since 30 December 1899 on the wall clock of 't' (fractions for the time of day).
double DateTimeToDays(const QDateTime &t);
// The local date-time of 'days' on the same scale, to the millisecond; invalid for a value out of
// the calendar's range.
QDateTime DaysToDateTime(double days);

} // namespace tarvindo
