#include "ValueFormat.h"

#include "Rounding.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tarvindo {

namespace {

// The value as a whole number, a half to the even neighbour; out of range is clamped.
qint64 Whole(double value) {
  const double r = RoundHalfEven(value);
  if (std::isnan(r))
    return 0;
  if (r >= 9.2e18)
    return std::numeric_limits<qint64>::max();
  if (r <= -9.2e18)
    return std::numeric_limits<qint64>::min();
  return qint64(r);
}

// At least two digits, the sign before them.
QString TwoDigits(qint64 n) {
  const QString digits = QStringLiteral("%1").arg(qAbs(n), 2, 10, QLatin1Char('0'));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Hexadecimal of at least 'width' digits; a negative number as its two's complement.
QString Hex(qint64 n, int width, bool upper) {
  const quint64 bits = n >= 0                                    ? quint64(n)
                       : n >= std::numeric_limits<qint32>::min() ? quint64(quint32(qint32(n)))
                                                                 : quint64(n);
  QString text = QStringLiteral("%1").arg(bits, width, 16, QLatin1Char('0'));
  return upper ? text.toUpper() : text;
}

// Two numbers packed by 'base' (60 or 100), or in BCD with base 0, joined by 'sep'.
QString Packed(qint64 n, int base, QChar sep) {
  if (base == 0)
    return Hex(n / 256, 1, true) + sep + Hex(n % 256, 2, true);
  return QString::number(n / base) + sep + TwoDigits(n % base);
}

// 'n' (0 to 99) in BCD.
int Bcd(int n) {
  return n / 10 * 16 + n % 10;
}

} // namespace

QString VarTypeStr(double value, int fmt) {
  const QLocale c = QLocale::c();
  switch (fmt) {
  case -2:
  case -3:
  case -4:
  case -5:
    return c.toString(value, 'f', -fmt - 1);
  case 0:
  case 1:
  case 2:
    return Packed(Whole(value), fmt == 0 ? 60 : fmt == 1 ? 100 : 0, QLatin1Char(':'));
  case 3:
  case 4:
  case 5:
  case 6:
  case 7:
  case 8: {
    const int kind = (fmt - 3) % 3;
    return Packed(Whole(value), kind == 0 ? 60 : kind == 1 ? 100 : 0, QLatin1Char('.'));
  }
  case 9:
  case 10:
    return Hex(Whole(value), 2, fmt == 10);
  case 11:
  case 12:
    return Hex(Whole(value), 4, fmt == 12);
  case 13:
  case 14:
    return Hex(Whole(value), 8, fmt == 14);
  default:
    return c.toString(value, 'g', QLocale::FloatingPointShortest);
  }
}

std::optional<double> PackedFormatMaximum(int fmt) {
  if (fmt < 0 || fmt > 8)
    return std::nullopt;
  // The last time of the day, the last day of the year month first, and day first.
  static const int last[3][2] = {{23, 59}, {12, 31}, {31, 12}};
  const int high = last[fmt / 3][0], low = last[fmt / 3][1];
  switch (fmt % 3) {
  case 0:
    return high * 60 + low;
  case 1:
    return high * 100 + low;
  default:
    return Bcd(high) * 256 + Bcd(low);
  }
}

} // namespace tarvindo
