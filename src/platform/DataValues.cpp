// Values of the dataset layer: a stored value converted to its field type, and the order of two
// values of one field.
#include "CaseFold.h"
#include "DataSet.h"

#include <cmath>

namespace tarvindo {

namespace {

bool IsNumericType(int id) {
  switch (id) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Bool:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

bool IsIntegralType(int id) {
  return IsNumericType(id) && id != QMetaType::Double && id != QMetaType::Float;
}

int CompareTexts(const QString &a, const QString &b, bool caseInsensitive) {
  return caseInsensitive ? CompareFolded(a, b) : QString::compare(a, b, Qt::CaseSensitive);
}

int Digits(const QString &s, int at, int n) {
  int v = 0;
  for (int i = at; i < at + n; ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9')
      return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

QDateTime ParseDateTime(const QString &s) {
  // The stored form first, by hand: "yyyy-MM-dd HH:mm:ss.zzz" (or without the milliseconds).
  if ((s.size() == 23 || s.size() == 19) && s[4] == u'-' && s[7] == u'-' &&
      (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':' &&
      (s.size() == 19 || s[19] == u'.')) {
    const int y = Digits(s, 0, 4), mo = Digits(s, 5, 2), d = Digits(s, 8, 2), h = Digits(s, 11, 2),
              mi = Digits(s, 14, 2), sec = Digits(s, 17, 2), ms = s.size() == 23 ? Digits(s, 20, 3) : 0;
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && sec >= 0 && ms >= 0 && date.isValid() &&
        time.isValid())
      return QDateTime(date, time);
  }
  static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                        "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
  for (const char *f : formats) {
    QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
    if (dt.isValid())
      return dt;
  }
  return QDateTime::fromString(s, Qt::ISODateWithMs);
}

QVariant ToDateTime(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::QDateTime:
    return v;
  case QMetaType::QDate:
    return QVariant(v.toDate().startOfDay());
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QDateTime dt = ParseDateTime(v.toString().trimmed());
    return dt.isValid() ? QVariant(dt) : QVariant();
  }
  default:
    return QVariant();
  }
}

bool ToBool(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.isEmpty())
      return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0;
  }
  if (v.metaType().id() == QMetaType::Double)
    return v.toDouble() != 0;
  return v.toBool();
}

} // namespace

QVariant NormalizeValue(TFieldType type, const QVariant &v) {
  if (!v.isValid() || v.isNull())
    return QVariant();
  switch (type) {
  case TFieldType::String:
  case TFieldType::WideString:
  case TFieldType::Memo:
  case TFieldType::WideMemo:
    if (v.metaType().id() == QMetaType::QString)
      return v;
    if (v.metaType().id() == QMetaType::QDateTime)
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return v.toString();
  case TFieldType::Integer:
  case TFieldType::AutoInc: {
    if (v.metaType().id() == QMetaType::Int)
      return v;
    if (v.metaType().id() == QMetaType::Double)
      return int(std::llround(v.toDouble()));
    if (v.metaType().id() == QMetaType::QString) {
      bool ok = false;
      const int i = v.toString().trimmed().toInt(&ok);
      if (ok)
        return i;
      const double d = v.toString().trimmed().toDouble(&ok);
      return ok ? QVariant(int(std::llround(d))) : QVariant();
    }
    return v.toInt();
  }
  case TFieldType::Boolean:
    return ToBool(v);
  case TFieldType::Float: {
    if (v.metaType().id() == QMetaType::Double)
      return v;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
  }
  case TFieldType::DateTime:
    return ToDateTime(v);
  case TFieldType::Blob:
    return v.toByteArray();
  }
  return v;
}

int CompareValues(const QVariant &a, const QVariant &b, bool caseInsensitive) {
  const bool an = a.isNull(), bn = b.isNull();
  if (an || bn)
    return an == bn ? 0 : (an ? -1 : 1);
  const int ta = a.metaType().id(), tb = b.metaType().id();
  if (ta == QMetaType::QString && tb == QMetaType::QString)
    return CompareTexts(a.toString(), b.toString(), caseInsensitive);
  if (IsNumericType(ta) && IsNumericType(tb)) {
    if (IsIntegralType(ta) && IsIntegralType(tb)) {
      const qint64 x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) {
    const QDateTime x = ToDateTime(a).toDateTime(), y = ToDateTime(b).toDateTime();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
    const QByteArray x = a.toByteArray(), y = b.toByteArray();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsNumericType(ta) && tb == QMetaType::QString) {
    bool ok = false;
    const double y = b.toString().toDouble(&ok);
    if (ok) {
      const double x = a.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
  }
  if (ta == QMetaType::QString && IsNumericType(tb))
    return -CompareValues(b, a, caseInsensitive);
  return CompareTexts(a.toString(), b.toString(), caseInsensitive);
}

} // namespace tarvindo
