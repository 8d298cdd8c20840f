#include "StampReader.h"

#include "DataSet.h"

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

char16_t Unit(QChar c) {
  return c.unicode();
}
char16_t Unit(char c) {
  return char16_t(static_cast<unsigned char>(c));
}

// The digits s[at .. at + n) as a number; -1 when one is no digit. 'S' holds UTF-16 or UTF-8 units.
template <typename S> int Digits(const S &s, int at, int n) {
  int v = 0;
  for (int i = at; i < at + n; ++i) {
    const char16_t ch = Unit(s[i]);
    if (ch < u'0' || ch > u'9')
      return -1;
    v = v * 10 + (ch - u'0');
  }
  return v;
}

// The stored text "yyyy-MM-dd HH:mm:ss[.zzz]" split into its numbers; false when 's' is not
// that text.
// The stored text "yyyy-MM-dd HH:mm:ss", with a fraction of 1 to 6 digits after a point (SQLite
// stores 3, a server writes as many as it needs), split into its numbers (the fraction as
// milliseconds, truncated); false when 's' is not that text.
template <typename S> bool SplitStamp(const S &s, qsizetype size, int (&p)[7]) {
  if (!((size == 19 || (size >= 21 && size <= 26)) && Unit(s[4]) == u'-' && Unit(s[7]) == u'-' &&
        Unit(s[10]) == u' ' && Unit(s[13]) == u':' && Unit(s[16]) == u':' &&
        (size == 19 || Unit(s[19]) == u'.')))
    return false;
  int ms = 0;
  if (size > 19) {
    const int digits = int(size) - 20;
    if (Digits(s, 20, digits) < 0)
      return false;
    ms = Digits(s, 20, std::min(digits, 3));
    for (int i = digits; i < 3; ++i)
      ms *= 10;
  }
  const int v[7] = {Digits(s, 0, 4),
                    Digits(s, 5, 2),
                    Digits(s, 8, 2),
                    Digits(s, 11, 2),
                    Digits(s, 14, 2),
                    Digits(s, 17, 2),
                    ms};
  std::copy(v, v + 7, p);
  return p[0] >= 0 && p[1] >= 1 && p[1] <= 12 && p[2] >= 1 && p[2] <= 31 && p[3] >= 0 && p[3] < 24 &&
         p[4] >= 0 && p[4] < 60 && p[5] >= 0 && p[5] < 60 && p[6] >= 0;
}

// The Julian day of 30 December 1899, the zero of the day scale.
constexpr qint64 kDayZero = 2415019;

} // namespace

bool TStampReader::Split(const QVariant &v, TParts &p) {
  if (v.metaType().id() != QMetaType::QString)
    return false;
  const QString text = v.toString();
  const QStringView s(text);
  int n[7];
  if (!SplitStamp(s, s.size(), n))
    return false;
  p = {n[0], n[1], n[2], n[3], n[4], n[5], n[6]};
  return true;
}

std::optional<double> TStampReader::MSecs(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QDateTime)
    return double(v.toDateTime().toMSecsSinceEpoch());
  TParts p;
  if (Split(v, p)) {
    const qint64 key = ((qint64(p.y) * 100 + p.mo) * 100 + p.d) * 100 + p.h;
    if (key != hourKey) {
      const QDateTime hourStart(QDate(p.y, p.mo, p.d), QTime(p.h, 0));
      if (hourStart.isValid()) {
        hourKey = key;
        hourMSecs = double(hourStart.toMSecsSinceEpoch());
      }
    }
    if (key == hourKey)
      return hourMSecs + double((p.mi * 60 + p.sec) * 1000 + p.ms);
  }
  const std::optional<QDateTime> t = Fallback(v);
  return t ? std::optional<double>(double(t->toMSecsSinceEpoch())) : std::nullopt;
}

std::optional<double> TStampReader::Days(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QDateTime) {
    const QDateTime t = v.toDateTime();
    return t.isValid() ? std::optional<double>(DateTimeToDays(t)) : std::nullopt;
  }
  TParts p;
  if (Split(v, p))
    return DaysOf(p);
  const std::optional<QDateTime> t = Fallback(v);
  return t ? std::optional<double>(DateTimeToDays(*t)) : std::nullopt;
}

std::optional<double> TStampReader::Days(const char *text, qsizetype size) {
  int n[7];
  if (!SplitStamp(text, size, n))
    return Days(QVariant(QString::fromUtf8(text, size)));
  return DaysOf({n[0], n[1], n[2], n[3], n[4], n[5], n[6]});
}

std::optional<QDateTime> TStampReader::Fallback(const QVariant &v) {
  const QVariant t = NormalizeValue(TFieldType::DateTime, v);
  if (t.isNull() || !t.toDateTime().isValid())
    return std::nullopt;
  return t.toDateTime();
}

std::optional<double> TStampReader::DaysOf(const TParts &p) {
  const qint64 key = (qint64(p.y) * 100 + p.mo) * 100 + p.d;
  if (key != dayKey) {
    const QDate day(p.y, p.mo, p.d);
    if (!day.isValid())
      return std::nullopt;
    dayKey = key;
    dayNumber = double(day.toJulianDay() - kDayZero);
  }
  return dayNumber + double(((p.h * 60 + p.mi) * 60 + p.sec) * 1000 + p.ms) / 86400000.0;
}

double DateTimeToDays(const QDateTime &t) {
  return double(t.date().toJulianDay() - kDayZero) + double(t.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime DaysToDateTime(double days) {
  if (!std::isfinite(days) || std::abs(days) > 3.0e6)
    return {};
  qint64 whole = qint64(std::floor(days));
  qint64 ms = std::llround((days - double(whole)) * 86400000.0);
  if (ms >= 86400000) {
    ++whole;
    ms -= 86400000;
  }
  return QDateTime(QDate::fromJulianDay(whole + kDayZero), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace tarvindo
