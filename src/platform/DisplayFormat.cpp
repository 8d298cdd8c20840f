#include "DisplayFormat.h"

#include <cmath>

namespace tarvindo {

namespace {

// The date and time forms of the station.
const QLatin1StringView kShortDate("yyyy.MM.dd.");
const QLatin1StringView kLongDate("yyyy. MMMM d.");
const QLatin1StringView kShortTime("HH:mm");
const QLatin1StringView kLongTime("HH:mm:ss");

bool StartsWithAt(const QString &s, qsizetype i, QLatin1StringView what) {
  return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

QString QtDateTimeFormat(const QString &format) {
  const bool twelveHour = format.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive) ||
                          format.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive);
  QString out;
  QString literal;
  const auto put = [&](const QString &qt) {
    if (!literal.isEmpty()) {
      out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1StringView("''")) +
             QLatin1Char('\'');
      literal.clear();
    }
    out += qt;
  };
  bool afterHour = false; // "m" right after an hour, separators between, is the minute
  const qsizetype n = format.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = format.at(i);
    const char16_t lower = c.toLower().unicode();
    qsizetype run = 1;
    while (i + run < n && format.at(i + run).toLower() == c.toLower())
      ++run;
    bool hour = false;
    switch (lower) {
    case u'\'':
    case u'"': {
      const qsizetype close = format.indexOf(c, i + 1);
      const qsizetype end = close < 0 ? n : close;
      literal += format.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    case u'y':
      put(run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
      break;
    case u'm':
      if (afterHour && run <= 2)
        put(run == 1 ? QStringLiteral("m") : QStringLiteral("mm"));
      else
        put(QString(std::min<qsizetype>(run, 4), u'M'));
      break;
    case u'n':
      put(run == 1 ? QStringLiteral("m") : QStringLiteral("mm"));
      break;
    case u'd':
      if (run == 5)
        put(kShortDate.toString());
      else if (run >= 6)
        put(kLongDate.toString());
      else
        put(QString(run, u'd'));
      break;
    case u'h':
      put(QString(std::min<qsizetype>(run, 2), twelveHour ? u'h' : u'H'));
      hour = true;
      break;
    case u's':
      put(run == 1 ? QStringLiteral("s") : QStringLiteral("ss"));
      break;
    case u'z':
      put(run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
      break;
    case u't':
      put((run == 1 ? kShortTime : kLongTime).toString());
      break;
    case u'c':
      put(kShortDate.toString() + QLatin1Char(' ') + kLongTime);
      break;
    case u'a':
      if (StartsWithAt(format, i, QLatin1StringView("am/pm")) ||
          StartsWithAt(format, i, QLatin1StringView("a/p"))) {
        put(c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"));
        i += StartsWithAt(format, i, QLatin1StringView("am/pm")) ? 5 : 3;
        afterHour = false;
        continue;
      }
      literal += format.mid(i, run);
      i += run;
      continue;
    default:
      if (c.isLetter()) {
        literal += format.mid(i, run);
      } else {
        put(QString());
        out += format.mid(i, run);
      }
      i += run;
      continue; // a separator keeps what the letter before it was
    }
    afterHour = hour;
    i += run;
  }
  put(QString());
  return out;
}

QString FormatNumber(double value, const QString &format) {
  const qsizetype dot = format.indexOf(QLatin1Char('.'));
  int least = 0;
  int most = 0;
  for (qsizetype i = dot + 1; dot >= 0 && i < format.size(); ++i) {
    if (format.at(i) == QLatin1Char('0'))
      least = ++most;
    else if (format.at(i) == QLatin1Char('#'))
      ++most;
  }
  QString text = QString::number(value, 'f', most);
  // The optional digits go while they are trailing zeros, and the point with the last of them.
  qsizetype keep = text.size() - (most - least);
  while (text.size() > keep && text.endsWith(QLatin1Char('0')))
    text.chop(1);
  if (least == 0 && text.endsWith(QLatin1Char('.')))
    text.chop(1);
  return text;
}

QString FloatToStrDot(double value) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0)
    return QStringLiteral("0"); // also for -0.0
  QString s = QString::number(value, 'g', 15);
  const qsizetype e = s.indexOf(QLatin1Char('e'));
  if (e < 0)
    return s;
  // "1e+20" -> "1E20", "1e-05" -> "1E-5"
  QString mantissa = s.left(e);
  QString exponent = s.mid(e + 1);
  QString sign;
  if (exponent.startsWith(QLatin1Char('+')) || exponent.startsWith(QLatin1Char('-'))) {
    if (exponent.startsWith(QLatin1Char('-')))
      sign = QStringLiteral("-");
    exponent.remove(0, 1);
  }
  while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
    exponent.remove(0, 1);
  return mantissa + QLatin1Char('E') + sign + exponent;
}

} // namespace tarvindo
