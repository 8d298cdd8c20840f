#include "StampReader.h"

#include "DataSet.h"

#include <cmath>

namespace tarvindo {

namespace {

// The digits s[at .. at + n) as a number; -1 when one is no digit.
int Digits(QStringView s, int at, int n) {
  int v = 0;
  for (int i = at; i < at + n; ++i) {
    const char16_t ch = s[i].unicode();
    if (ch < u'0' || ch > u'9')
      return -1;
    v = v * 10 + (ch - u'0');
  }
  return v;
}

// The Julian day of 30 December 1899, the zero of the day scale.
constexpr qint64 kDayZero = 2415019;

} // namespace

bool TStampReader::Split(const QVariant &v, TParts &p) {
  if (v.metaType().id() != QMetaType::QString)
    return false;
  const QString text = v.toString();
  const QStringView s(text);
  if (!((s.size() == 23 || s.size() == 19) && s[4] == u'-' && s[7] == u'-' && s[10] == u' ' &&
        s[13] == u':' && s[16] == u':' && (s.size() == 19 || s[19] == u'.')))
    return false;
  p = {Digits(s, 0, 4),
       Digits(s, 5, 2),
       Digits(s, 8, 2),
       Digits(s, 11, 2),
       Digits(s, 14, 2),
       Digits(s, 17, 2),
       s.size() == 23 ? Digits(s, 20, 3) : 0};
  return p.y >= 0 && p.mo >= 1 && p.mo <= 12 && p.d >= 1 && p.d <= 31 && p.h >= 0 && p.h < 24 && p.mi >= 0 &&
         p.mi < 60 && p.sec >= 0 && p.sec < 60 && p.ms >= 0;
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
  if (Split(v, p)) {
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
  const std::optional<QDateTime> t = Fallback(v);
  return t ? std::optional<double>(DateTimeToDays(*t)) : std::nullopt;
}

std::optional<QDateTime> TStampReader::Fallback(const QVariant &v) {
  const QVariant t = NormalizeValue(TFieldType::DateTime, v);
  if (t.isNull() || !t.toDateTime().isValid())
    return std::nullopt;
  return t.toDateTime();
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
