/*
 * Writes numbers by section pictures ("0.00;(0.00)") or by one percent directive, and date-time
 * numbers by date pictures. Number formatting works on a TDecimal: Decimal15 makes it, RoundDigits
 * shortens it and DigitAt reads it, so rounding happens on decimal digits and not on the binary
 * value. Date pictures are decoded once and then walked by FormatDateTimeRec, which calls itself
 * for the pictures stored in the settings. Separators, names and currency come from the global
 * settings unless the caller passes its own. MessageBoxSpec stands apart and splits message flags
 * into buttons, default button and icon.
 */
#include "FormatPicture.h"

#include "CalcItem.h"
#include "DateTimeUtil.h"

#include <charconv>
#include <cmath>

namespace tarvindo {

namespace {

// |v| as 0.d1d2...d15 × 10^exp: 15 significant digits, as numbers are written.
struct TDecimal {
  // Fifteen characters at first and possibly fewer after RoundDigits; read them through DigitAt,
  // which supplies the missing zeros.
  QString digits; // '0'..'9'
  // How many digits stand before the decimal point: 12.5 has 2, 0.5 has 0 and 0.05 has -1.
  int exp = 0;
  bool zero = true;
};

// Drops the sign, which callers handle themselves. Infinity and NaN leave no digits at all, which
// DigitAt reads as zeros.
TDecimal Decimal15(double v) {
  TDecimal d;
  v = std::fabs(v);
  if (v == 0) {
    d.digits = QString(15, QLatin1Char('0'));
    return d;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  *r.ptr = 0;
  const char *q = buf;
  for (; *q && *q != 'e'; ++q)
    if (*q >= '0' && *q <= '9')
      d.digits += QLatin1Char(*q);
  int e = 0;
  if (*q == 'e')
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), r.ptr, e);
  // std::to_chars writes d.ddd, one place off from 0.ddd: 12.5 comes as 1.25e+01 and gets exp 2.
  d.exp = e + 1;
  d.zero = false;
  return d;
}

// Keeps the first 'keep' digits, rounding half up; the value may carry into a new digit.
void RoundDigits(TDecimal &d, int keep) {
  if (d.zero)
    return;
  // The rounding place lies beyond even the first digit's neighbour: 0.004 to one decimal has exp
  // -2 and keep -1, so it is zero.
  if (keep < 0) {
    d.digits = QString(15, QLatin1Char('0'));
    d.zero = true;
    d.exp = 0;
    return;
  }
  if (keep >= d.digits.size())
    return;
  // Looks at one decimal digit only. 1.005 is stored slightly below that value, but its 15 digits
  // read 100500..., so two decimals give 1.01.
  const bool up = d.digits.at(keep).unicode() >= u'5';
  d.digits.truncate(keep);
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits.at(i) == u'9') {
        d.digits[i] = QLatin1Char('0');
      } else {
        d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
        break;
      }
    }
    // The carry ran off the front: 9.99 to one decimal turns "99" into "00", then "10" with exp 2,
    // that is 10.0.
    if (i < 0) {
      d.digits.prepend(QLatin1Char('1'));
      d.digits.chop(1);
      ++d.exp;
      // With nothing kept, the carry is the only digit: 0.06 to one decimal is "1" with exp 0,
      // that is 0.1.
      if (keep == 0)
        d.digits = QStringLiteral("1");
    }
  }
  // The first digit is nonzero, so this stays true only when nothing was kept and nothing carried,
  // as for 0.04 to one decimal.
  bool allZero = true;
  for (QChar ch : d.digits)
    if (ch != u'0')
      allZero = false;
  if (allZero) {
    d.zero = true;
    d.exp = 0;
  }
}

QChar DigitAt(const TDecimal &d, int index) {
  // Indices outside the digits are valid and mean zero: 0.05 with two decimals asks for -1 and 0
  // and gets "05".
  if (d.zero || index < 0 || index >= d.digits.size())
    return QLatin1Char('0');
  return d.digits.at(index);
}

[[noreturn]] void FormatError(const QString &format) {
  throw EConvertError(
      QStringLiteral("A(z) '%1' formátum hibás, vagy nem illik az argumentumhoz").arg(format));
}

// The ";" sections of a picture, quotes respected.
QStringList Sections(const QString &pic) {
  // Quotes stay in the text because Scan and FormatSection read them again. An empty section is
  // kept as an empty string, so positions hold.
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar ch : pic) {
    if (!quote.isNull()) {
      cur += ch;
      if (ch == quote)
        quote = QChar();
    } else if (ch == u'"' || ch == u'\'') {
      quote = ch;
      cur += ch;
    } else if (ch == u';') {
      out << cur;
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out << cur;
  return out;
}

// What must be known about a section before writing starts, since rounding and digit alignment
// depend on it. "#,##0.0#" gives digitsBefore 4, zerosBefore 1, decimals 2, zerosAfter 1 and
// thousands set.
struct TPictureInfo {
  int digitsBefore = 0, zerosBefore = 0; // placeholders before the point; from the first '0'
  int decimals = 0, zerosAfter = 0;      // placeholders after the point; up to the last '0'
  bool thousands = false, point = false;
  bool scientific = false;
  int expDigits = 0;
};

TPictureInfo Scan(const QString &sec) {
  TPictureInfo info;
  QChar quote;
  bool seenZeroBefore = false;
  for (qsizetype i = 0; i < sec.size(); ++i) {
    const QChar ch = sec.at(i);
    if (!quote.isNull()) {
      if (ch == quote)
        quote = QChar();
      continue;
    }
    if (ch == u'"' || ch == u'\'') {
      quote = ch;
    } else if (info.scientific) {
      // Placeholders after the exponent do not count towards the mantissa.
      continue;
    } else if (ch == u'0' || ch == u'#') {
      if (!info.point) {
        ++info.digitsBefore;
        if (ch == u'0')
          seenZeroBefore = true;
        // From the first '0' on, each placeholder forces a digit: "0##" has zerosBefore 3.
        if (seenZeroBefore)
          ++info.zerosBefore;
      } else {
        ++info.decimals;
        if (ch == u'0')
          info.zerosAfter = info.decimals;
      }
    } else if (ch == u'.') {
      info.point = true;
    } else if (ch == u',') {
      // One comma anywhere before the point turns on grouping; its place does not matter.
      if (!info.point)
        info.thousands = true;
    } else if ((ch == u'E' || ch == u'e') && i + 1 < sec.size() &&
               (sec.at(i + 1) == u'+' || sec.at(i + 1) == u'-')) {
      info.scientific = true;
      // The zeros after the sign give the least width of the exponent: "E+00" has 2.
      for (qsizetype j = i + 2; j < sec.size() && sec.at(j) == u'0'; ++j)
        ++info.expDigits;
    }
  }
  return info;
}

// Expects dec already rounded for this section. The digits are prepared first and then poured into
// the placeholders, with literals copied in between. shownExp is used only when the section has an
// exponent.
QString FormatSection(const QString &sec, const TPictureInfo &info, const TDecimal &dec, int shownExp,
                      bool minus) {
  const TFormatSettings &fs = FormatSettings();
  // integer and fraction digits
  QString intDigits, fracDigits;
  if (info.scientific) {
    const int before = std::max(info.digitsBefore, 1);
    for (int i = 0; i < before; ++i)
      intDigits += DigitAt(dec, i);
    // Only a zero value has leading zeros to strip here; at least one digit remains.
    while (intDigits.size() > std::max(info.zerosBefore, 1) && intDigits.startsWith(QLatin1Char('0')) &&
           dec.zero)
      intDigits.remove(0, 1);
    for (int j = 0; j < info.decimals; ++j)
      fracDigits += DigitAt(dec, before + j);
  } else {
    // Runs exp times, so a value below 1 has no integer digits and 0.5 in "#.0" comes out without
    // a leading zero.
    if (!dec.zero)
      for (int i = 0; i < dec.exp; ++i)
        intDigits += DigitAt(dec, i);
    while (intDigits.size() < info.zerosBefore)
      intDigits.prepend(QLatin1Char('0'));
    for (int j = 0; j < info.decimals; ++j)
      fracDigits += dec.zero ? QLatin1Char('0') : DigitAt(dec, dec.exp + j);
  }
  // Trailing zeros go as far as the last '0' placeholder allows: 1.5 in "0.0#" stays at one
  // decimal.
  while (fracDigits.size() > info.zerosAfter && fracDigits.endsWith(QLatin1Char('0')))
    fracDigits.chop(1);

  QString out;
  if (minus)
    out += QLatin1Char('-');
  const int n = int(intDigits.size());
  const int nslots = info.scientific ? std::max(info.digitsBefore, 1) : info.digitsBefore;
  int intSeen = 0, fracSeen = 0;
  bool inFraction = false, pointDone = false;
  // Writes digit k, counted from the left, and a separator when a multiple of three digits still
  // follows: in 1234567 after the 1 and the 4.
  auto putIntDigit = [&](int k) {
    out += intDigits.at(k);
    const int fromRight = n - 1 - k;
    if (info.thousands && fromRight > 0 && fromRight % 3 == 0)
      out += fs.ThousandSeparator;
  };
  QChar quote;
  for (qsizetype i = 0; i < sec.size(); ++i) {
    const QChar ch = sec.at(i);
    if (!quote.isNull()) {
      if (ch == quote)
        quote = QChar();
      else
        out += ch;
      continue;
    }
    if (ch == u'"' || ch == u'\'') {
      quote = ch;
    } else if ((ch == u'0' || ch == u'#') && !inFraction) {
      // Digits beyond the number of placeholders all come out at the first one: 12345 in "0"
      // writes 1234 here and 5 below.
      if (intSeen == 0)
        for (int k = 0; k < n - nslots; ++k)
          putIntDigit(k);
      // Aligns digits to the right. In "####" the number 12 gives k -2 and -1 for the first two
      // places, which stay empty; in "00-00" the number 1234 becomes "12-34".
      const int k = intSeen - (nslots - n);
      if (k >= 0 && k < n)
        putIntDigit(k);
      ++intSeen;
    } else if ((ch == u'0' || ch == u'#') && inFraction) {
      if (fracSeen < fracDigits.size())
        out += fracDigits.at(fracSeen);
      ++fracSeen;
    } else if (ch == u'.' && !pointDone) {
      // Without a placeholder before the point the integer digits would be lost, so ".00" still
      // writes them for 12.5.
      if (intSeen == 0 && nslots == 0)
        for (int k = 0; k < n; ++k)
          putIntDigit(k);
      pointDone = inFraction = true;
      // No fraction digits left means no separator: 3 in "0.##" is "3".
      if (!fracDigits.isEmpty())
        out += fs.DecimalSeparator;
    } else if (ch == u',') {
      // thousands separators are placed with the digits
    } else if ((ch == u'E' || ch == u'e') && i + 1 < sec.size() &&
               (sec.at(i + 1) == u'+' || sec.at(i + 1) == u'-')) {
      out += ch;
      // "E+" shows the sign in both directions, "E-" only for negative exponents.
      const bool alwaysSign = sec.at(i + 1) == u'+';
      if (shownExp < 0)
        out += QLatin1Char('-');
      else if (alwaysSign)
        out += QLatin1Char('+');
      QString e = QString::number(std::abs(shownExp));
      while (e.size() < info.expDigits)
        e.prepend(QLatin1Char('0'));
      out += e;
      // Steps over the sign and zeros already used, so they are not taken for placeholders.
      i += 1;
      while (i + 1 < sec.size() && sec.at(i + 1) == u'0')
        ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

} // namespace

QString FormatFloatPicture(const QString &picture, double value) {
  // Infinity and NaN must leave here, as the code below relies on real digits.
  if (picture.isEmpty() || !std::isfinite(value))
    return FloatToStrG(value);
  const QStringList sections = Sections(picture);
  int which = 0;
  bool minus = value < 0;
  // A section for negative values carries its own sign, so "0.00;(0.00)" writes -5 as "(5.00)". If
  // that section is empty, the first one is used with a minus.
  if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
    which = 1;
    minus = false;
  }
  if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
    which = 2;
  // Rounding depends on the section, and the section may depend on the rounded value. A second
  // pass runs only after switching to the zero section, and it always returns.
  for (int pass = 0; pass < 2; ++pass) {
    const QString &sec = sections.at(which);
    const TPictureInfo info = Scan(sec);
    TDecimal dec = Decimal15(value);
    int shownExp = 0;
    if (info.scientific) {
      const int before = std::max(info.digitsBefore, 1);
      // With an exponent the picture fixes the number of significant digits, not of decimals.
      RoundDigits(dec, before + info.decimals);
      // 12345 in "0.00E+00" has exp 5 and one digit before the point, so the exponent shown is 4.
      shownExp = dec.zero ? 0 : dec.exp - before;
    } else {
      // Integer digits plus decimals: 12.345 in "0.00" keeps 2 + 2 digits.
      RoundDigits(dec, dec.exp + info.decimals);
    }
    // a value that rounds to zero takes the zero section
    if (dec.zero && which != 2 && sections.size() >= 3 && !sections.at(2).isEmpty() && pass == 0) {
      which = 2;
      minus = false;
      continue;
    }
    // A value that rounds to zero loses its minus: -0.001 in "0.00" is "0.00".
    return FormatSection(sec, info, dec, shownExp, minus && !dec.zero);
  }
  // Not reached, since the second pass returns.
  return {};
}

namespace {

// Digits of 'value' in fixed notation with 'decimals' places, thousands separated or not.
QString Fixed(double value, int decimals, bool thousands) {
  TDecimal dec = Decimal15(value);
  RoundDigits(dec, dec.exp + decimals);
  QString intPart;
  if (!dec.zero)
    for (int i = 0; i < dec.exp; ++i)
      intPart += DigitAt(dec, i);
  // A value below 1 has no integer digits of its own, yet 0.5 is written with a leading zero.
  if (intPart.isEmpty())
    intPart = QStringLiteral("0");
  if (thousands)
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
      intPart.insert(i, FormatSettings().ThousandSeparator);
  // No minus when the digits rounded to zero; Money relies on this sign to choose its form.
  QString out = (value < 0 && !dec.zero ? QStringLiteral("-") : QString()) + intPart;
  if (decimals > 0) {
    out += FormatSettings().DecimalSeparator;
    for (int j = 0; j < decimals; ++j)
      out += dec.zero ? QLatin1Char('0') : DigitAt(dec, dec.exp + j);
  }
  return out;
}

// "-d.ddd...E+ddd" with 'digits' significant digits.
QString Scientific(double value, int digits) {
  TDecimal dec = Decimal15(value);
  // A carry raises exp along with the digits: 9.99 with two digits becomes "1.0E+001".
  RoundDigits(dec, digits);
  QString out = value < 0 ? QStringLiteral("-") : QString();
  out += DigitAt(dec, 0);
  if (digits > 1) {
    out += FormatSettings().DecimalSeparator;
    for (int i = 1; i < digits; ++i)
      out += DigitAt(dec, i);
  }
  // exp belongs to 0.ddd, while the text shows d.ddd, so it is one less.
  const int e = dec.zero ? 0 : dec.exp - 1;
  out += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  out += QStringLiteral("%1").arg(std::abs(e), 3, 10, QLatin1Char('0'));
  return out;
}

// The shortest form with at most 'precision' significant digits.
QString General(double value, int precision) {
  // A TDecimal holds 15 digits, so a higher precision adds nothing and the general form is used.
  if (precision >= 15)
    return FloatToStrG(value);
  TDecimal dec = Decimal15(value);
  RoundDigits(dec, precision);
  if (dec.zero)
    return QStringLiteral("0");
  QString digits = dec.digits.left(precision);
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
    digits.chop(1);
  QString out = value < 0 ? QStringLiteral("-") : QString();
  const int e = dec.exp - 1;
  // Exponent form when the integer part needs more digits than allowed, as 12345 with precision 3
  // gives 1.23E4, or when the value is below 0.00001.
  if (dec.exp > precision || e < -5) {
    out += digits.at(0);
    if (digits.size() > 1)
      out += FormatSettings().DecimalSeparator + digits.mid(1);
    out += QLatin1Char('E') + (e < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(e));
  } else if (dec.exp <= 0) {
    // 0.00012 has exp -3, so three zeros stand between the separator and 12.
    out += QStringLiteral("0") + FormatSettings().DecimalSeparator + QString(-dec.exp, QLatin1Char('0')) +
           digits;
  } else {
    out += digits.left(dec.exp);
    // Puts back the integer zeros stripped above: 1200 with precision 4 has the digits "12" and
    // exp 4.
    while (out.size() - (value < 0 ? 1 : 0) < dec.exp)
      out += QLatin1Char('0');
    if (digits.size() > dec.exp)
      out += FormatSettings().DecimalSeparator + digits.mid(dec.exp);
  }
  return out;
}

// 'value' as money: grouped digits and the currency symbol where the settings place it.
QString Money(double value, int decimals) {
  const TFormatSettings &fs = FormatSettings();
  // The sign is read from the rounded text, so -0.001 with two decimals takes the positive form.
  QString number = Fixed(value, decimals, true);
  const bool minus = number.startsWith(QLatin1Char('-'));
  if (minus)
    number.remove(0, 1);
  const QLatin1String form(minus ? NegCurrForm(fs.NegCurrFormat) : CurrencyForm(fs.CurrencyFormat));
  QString out;
  // Builds the text in one pass over the form; replacing inside the result would hit an "N" in the
  // symbol itself, as in "NOK".
  for (QChar ch : form)
    out += ch == u'$' ? fs.CurrencyString : ch == u'N' ? number : QString(ch);
  return out;
}

} // namespace

// Accepts %[0:][-][width][.precision]type with e, f, n, m or g in either case, and "%%" for a
// percent sign. At most one directive may appear, as there is one value; without any, the text
// comes back with no number in it.
QString FormatFloatDirective(const QString &format, double value) {
  QString out;
  bool used = false;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = format.at(i);
    if (ch != u'%') {
      out += ch;
      continue;
    }
    ++i;
    if (i < n && format.at(i) == u'%') {
      out += QLatin1Char('%');
      continue;
    }
    // Sets v to 0 even when no digit follows and then returns false. The limit of 10000 stops the
    // int from overflowing and bounds the width.
    auto readInt = [&](int &v) -> bool {
      bool any = false;
      v = 0;
      while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
        v = v * 10 + (format.at(i).unicode() - u'0');
        if (v > 10000)
          FormatError(format);
        any = true;
        ++i;
      }
      return any;
    };
    int num = 0;
    // This number may be an argument index or a width; only a ':' after it tells.
    bool hasNum = readInt(num);
    if (i < n && format.at(i) == u':') {
      // "%0:8.2f" passes, "%1:f" and "%:f" do not.
      if (!hasNum || num != 0)
        FormatError(format); // only the one argument
      ++i;
      hasNum = false;
    }
    bool left = false;
    // Once a number was read it is the width, so a '-' after it is no longer an option.
    if (!hasNum && i < n && format.at(i) == u'-') {
      left = true;
      ++i;
    }
    int width = 0;
    if (hasNum)
      width = num;
    else if (i < n && format.at(i) == u'*')
      FormatError(format);
    else
      readInt(width);
    // -1 means not given. A point without digits sets it to 0, so "%.f" writes no decimals, while
    // "%f" writes two.
    int prec = -1;
    if (i < n && format.at(i) == u'.') {
      ++i;
      // "*" would take the number from a further argument, and there is none.
      if (i < n && format.at(i) == u'*')
        FormatError(format);
      readInt(prec);
    }
    // Refuses a directive cut off by the end of the text as well as a second one.
    if (i >= n || used)
      FormatError(format);
    const char16_t type = format.at(i).toLower().unicode();
    QString s;
    switch (type) {
    case u'e':
      // Significant digits are limited to the 15 that a TDecimal holds.
      s = Scientific(value, prec < 0 ? 15 : std::clamp(prec, 1, 15));
      break;
    case u'f':
      // Here precision counts decimals, up to 18; places past the 15 known digits are filled with
      // zeros.
      s = Fixed(value, prec < 0 ? 2 : std::min(prec, 18), false);
      break;
    case u'n':
      s = Fixed(value, prec < 0 ? 2 : std::min(prec, 18), true);
      break;
    case u'm':
      s = Money(value, prec < 0 ? FormatSettings().CurrencyDecimals : std::min(prec, 18));
      break;
    case u'g':
      s = General(value, prec < 0 ? 15 : std::clamp(prec, 1, 15));
      break;
    default:
      FormatError(format);
    }
    // Replaces the text built above, which has no meaning for infinity and NaN; the width still
    // applies.
    if (!std::isfinite(value))
      s = FloatToStrG(value);
    used = true;
    // Pads only; a longer text is not cut.
    if (s.size() < width)
      s = left ? s.leftJustified(width) : s.rightJustified(width);
    out += s;
  }
  return out;
}

namespace {

QString FormatDateTimeRec(const QString &pic, const TDecodedDateTime &dt, const TFormatSettings &fs,
                          int depth);

QString Two(int v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// True when an am/pm specifier follows position 'from' in 'pic'.
bool AmPmFollows(const QString &pic, qsizetype from) {
  // Looks through the whole rest of the picture, since the hour is written before its marker is
  // reached.
  const QString rest = pic.mid(from).toLower();
  return rest.contains(QLatin1String("am/pm")) || rest.contains(QLatin1String("a/p")) ||
         rest.contains(QLatin1String("ampm"));
}

// Walks the picture from left to right. A recognised specifier writes its text, advances i and
// continues; a break out of the switch leads to the am/pm tests and, failing those, to copying the
// character.
QString FormatDateTimeRec(const QString &pic, const TDecodedDateTime &dt, const TFormatSettings &fs,
                          int depth) {
  QString out;
  const qsizetype n = pic.size();
  // Makes "m" after an hour mean minutes, as in "hh:mm". Separators and literals leave it set,
  // while the other date and time specifiers clear it.
  bool lastWasHour = false;
  auto nested = [&](const QString &p) {
    // The pictures in the settings may themselves contain "c", "ddddd" or "t"; beyond depth 3 they
    // yield nothing, which ends such a loop.
    return depth < 3 ? FormatDateTimeRec(p, dt, fs, depth + 1) : QString();
  };
  for (qsizetype i = 0; i < n;) {
    const QChar ch = pic.at(i);
    const char16_t lc = ch.toLower().unicode();
    // Length of the run of one letter starting at the current i, so it must be taken before i
    // moves.
    auto run = [&](char16_t c) {
      qsizetype j = i;
      while (j < n && pic.at(j).toLower().unicode() == c)
        ++j;
      return int(j - i);
    };
    if (ch == u'"' || ch == u'\'') {
      qsizetype j = pic.indexOf(ch, i + 1);
      // An unclosed quote makes the rest of the picture literal.
      if (j < 0)
        j = n;
      out += pic.mid(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    switch (lc) {
    case u'c':
      out += nested(fs.ShortDateFormat) + QLatin1Char(' ') + nested(fs.LongTimeFormat);
      ++i;
      lastWasHour = false;
      continue;
    case u'd': {
      const int k = std::min(run(u'd'), 6);
      // Qt gives Sunday as 7; the remainder turns it into 0, where the name lists start.
      const int dow = dt.date.dayOfWeek() % 7; // Sunday 0
      switch (k) {
      case 1:
        out += QString::number(dt.date.day());
        break;
      case 2:
        out += Two(dt.date.day());
        break;
      case 3:
        // value() gives an empty text when the list is shorter, as with settings whose name lists
        // were not filled.
        out += fs.ShortDayNames.value(dow);
        break;
      case 4:
        out += fs.LongDayNames.value(dow);
        break;
      case 5:
        out += nested(fs.ShortDateFormat);
        break;
      default:
        out += nested(fs.LongDateFormat);
        break;
      }
      // Counts again because k was capped at 6; a longer run is consumed whole.
      i += run(u'd');
      lastWasHour = false;
      continue;
    }
    case u'y': {
      const int k = run(u'y');
      // One or two letters give the last two digits, three or more at least four: 2024 is "24" or
      // "2024".
      out += k <= 2 ? Two(dt.date.year() % 100)
                    : QStringLiteral("%1").arg(dt.date.year(), 4, 10, QLatin1Char('0'));
      i += k;
      lastWasHour = false;
      continue;
    }
    case u'm': {
      if (pic.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0)
        break;
      const int k = run(u'm');
      if (lastWasHour) {
        out += k == 1 ? QString::number(dt.time.minute()) : Two(dt.time.minute());
      } else {
        switch (std::min(k, 4)) {
        case 1:
          out += QString::number(dt.date.month());
          break;
        case 2:
          out += Two(dt.date.month());
          break;
        case 3:
          out += fs.ShortMonthNames.value(dt.date.month() - 1);
          break;
        default:
          out += fs.LongMonthNames.value(dt.date.month() - 1);
          break;
        }
      }
      i += k;
      lastWasHour = false;
      continue;
    }
    case u'h': {
      const int k = run(u'h');
      int h = dt.time.hour();
      if (AmPmFollows(pic, i)) {
        // On the 12-hour clock 0 and 12 are both written as 12, and 13 as 1.
        h %= 12;
        if (h == 0)
          h = 12;
      }
      out += k == 1 ? QString::number(h) : Two(h);
      i += k;
      lastWasHour = true;
      continue;
    }
    case u'n': {
      const int k = run(u'n');
      out += k == 1 ? QString::number(dt.time.minute()) : Two(dt.time.minute());
      i += k;
      lastWasHour = false;
      continue;
    }
    case u's': {
      const int k = run(u's');
      out += k == 1 ? QString::number(dt.time.second()) : Two(dt.time.second());
      i += k;
      lastWasHour = false;
      continue;
    }
    case u'z': {
      const int k = run(u'z');
      // Three or more letters pad to three digits: 7 ms is "007", otherwise "7".
      out += k >= 3 ? QStringLiteral("%1").arg(dt.time.msec(), 3, 10, QLatin1Char('0'))
                    : QString::number(dt.time.msec());
      i += k;
      lastWasHour = false;
      continue;
    }
    case u't': {
      const int k = run(u't');
      out += k == 1 ? nested(fs.ShortTimeFormat) : nested(fs.LongTimeFormat);
      i += k;
      lastWasHour = false;
      continue;
    }
    case u'/':
      out += fs.DateSeparator;
      ++i;
      continue;
    case u':':
      out += fs.TimeSeparator;
      ++i;
      continue;
    default:
      break;
    }
    if (lc == u'a') {
      const bool pm = dt.time.hour() >= 12;
      if (pic.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
        // The word is cut from the picture, so its letter case is kept: "am/pm" gives "pm",
        // "AM/PM" gives "PM".
        const QString word = pm ? pic.mid(i + 3, 2) : pic.mid(i, 2);
        out += word;
        i += 5;
        continue;
      }
      if (pic.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
        out += pm ? pic.at(i + 2) : pic.at(i);
        i += 3;
        continue;
      }
      if (pic.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
        // Unlike the two forms above, this one takes the words from the settings.
        out += pm ? fs.TimePMString : fs.TimeAMString;
        i += 4;
        continue;
      }
    }
    out += ch;
    ++i;
  }
  return out;
}

} // namespace

QString FormatDateTimePicture(const QString &picture, double value) {
  return FormatDateTimePicture(picture, value, FormatSettings());
}

QString FormatDateTimePicture(const QString &picture, double value, const TFormatSettings &settings) {
  // Decoding comes first, so a number out of range raises EConvertError whatever the picture
  // holds.
  const TDecodedDateTime dt = DecodeDateTime(value);
  return FormatDateTimeRec(picture.isEmpty() ? QStringLiteral("c") : picture, dt, settings, 0);
}

// The low four bits choose the buttons, the next four the icon and the next four the default
// button. 0x124 gives buttons 6 and 7, icon 2 and default index 1.
TMessageBoxSpec MessageBoxSpec(int flags) {
  TMessageBoxSpec s;
  switch (flags & 0x0F) {
  case 1:
    s.buttons = {1, 2};
    break; // OK, Cancel
  case 2:
    s.buttons = {3, 4, 5};
    break; // Abort, Retry, Ignore
  case 3:
    s.buttons = {6, 7, 2};
    break; // Yes, No, Cancel
  case 4:
    s.buttons = {6, 7};
    break; // Yes, No
  case 5:
    s.buttons = {4, 2};
    break; // Retry, Cancel
  case 6:
    s.buttons = {2, 4, 5};
    break; // Cancel, Try again, Continue
  default:
    s.buttons = {1};
    break; // OK
  }
  const int def = (flags >> 8) & 0x0F;
  // The index is zero-based; one past the buttons present falls back to the first, as 0x200 with a
  // single button.
  s.defaultIndex = def < int(s.buttons.size()) ? def : 0;
  switch (flags & 0xF0) {
  case 0x10:
    s.icon = 1;
    break;
  case 0x20:
    s.icon = 2;
    break;
  case 0x30:
    s.icon = 3;
    break;
  case 0x40:
    s.icon = 4;
    break;
  default:
    s.icon = 0;
    break;
  }
  return s;
}

} // namespace tarvindo
