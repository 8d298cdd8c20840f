/*
 * Converts between date-time numbers, Qt dates and text, and holds the format settings shared by
 * the whole program. FormatSettingsFromLocale rewrites a locale's Qt formats as date pictures and
 * finds its money forms by formatting sample amounts. Current owns the one settings object, which
 * FormatSettings exposes and SetFormatSettings overwrites; StrToDateTimeNumber takes separators,
 * part order and AM/PM words from it. Before day zero the time of day is subtracted from the day
 * number, a convention that encoding, decoding and parsing must all keep.
 */
#include "DateTimeUtil.h"

#include "CalcItem.h"

#include <QRegularExpression>

#include <cmath>
#include <mutex>

namespace tarvindo {

namespace {

// Day zero of the numbering: 1 January 1900 is 2 and 29 December 1899 is -1.
const QDate kEpoch(1899, 12, 30);

// A Qt date/time format written as a date picture ("M" month, "m" minute -> "n", "AP" -> "ampm").
QString PictureFromQt(const QString &qt) {
  QString out;
  for (qsizetype i = 0; i < qt.size(); ++i) {
    const QChar ch = qt.at(i);
    if (ch == u'\'') {
      // A quoted literal moves into double quotes; without a closing quote it runs to the end.
      qsizetype j = qt.indexOf(u'\'', i + 1);
      if (j < 0)
        j = qt.size();
      out += QLatin1Char('"') + qt.mid(i + 1, j - i - 1) + QLatin1Char('"');
      i = j;
    } else if (ch == u'M') {
      out += QLatin1Char('m');
    } else if (ch == u'm') {
      // Minutes become "n" because "m" now stands for the month, which is "M" in Qt.
      out += QLatin1Char('n');
    } else if (ch == u'H') {
      out += QLatin1Char('h');
    } else if (ch == u'A' || ch == u'a') {
      out += QStringLiteral("ampm");
      // Takes the second letter of "AP" along, so that it is not copied as text.
      if (i + 1 < qt.size() && (qt.at(i + 1) == u'P' || qt.at(i + 1) == u'p'))
        ++i;
    } else if (ch == u't') {
      // time zone: not part of a date-time number
    } else {
      out += ch;
    }
  }
  // Dropping the time zone can leave a blank behind: "HH:mm:ss t" ends as "hh:nn:ss".
  return out.trimmed();
}

// Built from the system locale on the first call and handed out by reference, so every caller
// works on the same object.
TFormatSettings &Current() {
  static TFormatSettings s = FormatSettingsFromLocale(QLocale::system());
  return s;
}

// The form of 'value' written as money by 'locale', with "$" for the symbol and "N" for the
// number; the decimals the locale writes go to 'decimals'.
QString MoneyForm(const QLocale &locale, double value, int *decimals = nullptr) {
  const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
  QString text = locale.toCurrencyString(value);
  // Locales often write a no-break space here; the form tables hold plain blanks.
  for (QChar &ch : text)
    if (ch.isSpace())
      ch = QLatin1Char(' ');
  if (!symbol.isEmpty())
    text.replace(symbol, QStringLiteral("$"));
  // Finds the sample amount 1 with its decimals: "1,00" captures "00", so two decimals; a bare "1"
  // gives none.
  static const QRegularExpression number(QStringLiteral("1(\\D(\\d+))?"));
  const QRegularExpressionMatch m = number.match(text);
  // The empty form matches no table entry, so the caller falls back to its default.
  if (!m.hasMatch())
    return QString();
  if (decimals)
    *decimals = int(m.capturedLength(2));
  text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("N"));
  return text.remove(QChar(0x200E)).remove(QChar(0x200F)); // bidi marks
}

int IndexOfForm(const char *(*forms)(int), int count, const QString &form) {
  for (int i = 0; i < count; ++i)
    if (form == QLatin1String(forms(i)))
      return i;
  return -1;
}

} // namespace

const char *CurrencyForm(int currencyFormat) {
  // The position in the table is the stored format number, and IndexOfForm returns it as such, so
  // the order must stay.
  static const char *const forms[] = {"$N", "N$", "$ N", "N $"};
  return forms[currencyFormat >= 0 && currencyFormat < 4 ? currencyFormat : 0];
}

const char *NegCurrForm(int negCurrFormat) {
  // Indexed by NegCurrFormat; the order carries meaning here too.
  static const char *const forms[] = {"($N)", "-$N",  "$-N",  "$N-",  "(N$)", "-N$",  "N-$",   "N$-",
                                      "-N $", "-$ N", "N $-", "$ N-", "$ -N", "N- $", "($ N)", "(N $)"};
  return forms[negCurrFormat >= 0 && negCurrFormat < 16 ? negCurrFormat : 0];
}

TFormatSettings FormatSettingsFromLocale(const QLocale &locale) {
  TFormatSettings s;
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  s.ShortDateFormat = PictureFromQt(shortDate);
  s.LongDateFormat = PictureFromQt(locale.dateFormat(QLocale::LongFormat));
  s.ShortTimeFormat = PictureFromQt(locale.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = PictureFromQt(locale.timeFormat(QLocale::LongFormat));
  // The first character that is no letter, blank or quote is the separator: "yyyy. MM. dd." gives
  // ".".
  for (QChar ch : shortDate)
    if (!ch.isLetter() && !ch.isSpace() && ch != u'\'') {
      s.DateSeparator = ch;
      break;
    }
  const QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  for (QChar ch : timeFormat)
    if (!ch.isLetter() && !ch.isSpace() && ch != u'\'') {
      s.TimeSeparator = ch;
      break;
    }
  s.DecimalSeparator = QLatin1Char('.');
  const QString group = locale.groupSeparator();
  // A "." would clash with the fixed decimal separator, and a longer or empty one does not fit a
  // QChar; both become ",".
  s.ThousandSeparator = group.size() == 1 && group != QLatin1String(".") ? group.at(0) : QLatin1Char(',');
  s.TimeAMString = locale.amText();
  s.TimePMString = locale.pmText();
  for (int m = 1; m <= 12; ++m) {
    s.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
    s.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
  }
  for (int d = 0; d < 7; ++d) {
    // Qt counts Monday 1 to Sunday 7, while the lists start with Sunday at 0.
    const int qd = d == 0 ? 7 : d; // Sunday first
    s.ShortDayNames << locale.dayName(qd, QLocale::ShortFormat);
    s.LongDayNames << locale.dayName(qd, QLocale::LongFormat);
  }
  // A locale whose money form is none of the Windows ones keeps the symbol after the number.
  s.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
  // Stays 2 when the money form cannot be read, since MoneyForm sets it only on a match.
  int decimals = 2;
  const int positive = IndexOfForm(CurrencyForm, 4, MoneyForm(locale, 1.0, &decimals));
  s.CurrencyFormat = positive < 0 ? 3 : positive;
  s.CurrencyDecimals = decimals;
  const int negative = IndexOfForm(NegCurrForm, 16, MoneyForm(locale, -1.0));
  // Indexed by the positive form, it puts "-" in front of the same layout: 3 ("N $") gives 8 ("-N
  // $"). Needed, for example, when the locale writes another minus character than "-".
  static const int kMinusBefore[] = {1, 5, 9, 8};
  s.NegCurrFormat = negative < 0 ? kMinusBefore[s.CurrencyFormat] : negative;
  return s;
}

const TFormatSettings &FormatSettings() {
  return Current();
}
void SetFormatSettings(const TFormatSettings &settings) {
  // Assigns in place, so references obtained earlier from FormatSettings show the new values.
  Current() = settings;
}

double DateTimeToNumber(const QDateTime &dt) {
  const double days = double(kEpoch.daysTo(dt.date()));
  const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
  // Noon on 29 December 1899 is day -1 with fraction 0.5, which gives -1.5 and not -0.5.
  return days >= 0 ? days + frac : days - frac;
}

TDecodedDateTime DecodeDateTime(double value) {
  // 1 January 0001 .. 31 December 9999
  if (!(value >= -693593.0 && value < 2958466.0))
    throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(FloatToStrG(value)));
  const double whole = std::trunc(value);
  // The fraction counts as a positive time of day on both sides of zero: -1.5 is day -1 at noon.
  qint64 ms = qint64(std::llround(std::fabs(value - whole) * 86400000.0));
  qint64 days = qint64(whole);
  // Rounding to milliseconds can fill the day: 1.9999999999 gives 86400000 ms, which QTime cannot
  // hold, so it becomes day 2 at 00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += value < 0 ? -1 : 1;
  }
  TDecodedDateTime r;
  r.date = kEpoch.addDays(days);
  r.time = QTime::fromMSecsSinceStartOfDay(int(ms));
  return r;
}

double EncodeDateNumber(qint64 year, qint64 month, qint64 day) {
  // The ranges are tested on the 64-bit values before the casts, so a huge number cannot wrap into
  // a valid date.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
      !QDate::isValid(int(year), int(month), int(day)))
    throw EConvertError(QStringLiteral("Érvénytelen év, hónap vagy nap"));
  return double(kEpoch.daysTo(QDate(int(year), int(month), int(day))));
}

double StrToDateTimeNumber(const QString &text) {
  const TFormatSettings &fs = FormatSettings();
  // Throws in every case; the double return type only lets callers write "return fail()".
  auto fail = [&]() -> double {
    throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(text));
  };
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text.at(i) == u' ')
      ++i;
  };
  auto readNumber = [&](int &v, int &digits) -> bool {
    skipBlanks();
    v = 0;
    digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
      // Nine digits still fit an int, so the accumulation below cannot overflow.
      if (++digits > 9)
        return false;
      v = v * 10 + (text.at(i).unicode() - u'0');
      ++i;
    }
    return digits > 0;
  };
  skipBlanks();
  // A time alone: a number followed by the time separator.
  qsizetype probe = i;
  while (probe < n && text.at(probe).isDigit())
    ++probe;
  while (probe < n && text.at(probe) == u' ')
    ++probe;
  // "10:30" has the time separator after its first number, so the date part is skipped and the day
  // stays 0.
  const bool timeOnly = probe < n && text.at(probe) == fs.TimeSeparator;

  double result = 0;
  if (!timeOnly) {
    int nums[3], digs[3], count = 0;
    for (;;) {
      if (!readNumber(nums[count], digs[count]))
        return fail();
      ++count;
      skipBlanks();
      if (i < n && text.at(i) == fs.DateSeparator) {
        ++i;
        skipBlanks();
        if (count == 3 || i >= n || !text.at(i).isDigit())
          break; // a trailing separator ("2024.01.31.")
        continue;
      }
      break;
    }
    if (count < 2)
      return fail();
    // Order of the parts: as the short date picture writes them.
    const QString pic = fs.ShortDateFormat.toLower();
    // Only the first place of each letter counts, so "yyyy.mm.dd." reads as year, month, day.
    const qsizetype py = pic.indexOf(u'y'), pm = pic.indexOf(u'm'), pd = pic.indexOf(u'd');
    int y, m, d;
    const int currentYear = QDate::currentDate().year();
    bool yearGiven = count == 3;
    if (py >= 0 && py < pm && pm < pd) { // y m d
      if (count == 3) {
        y = nums[0];
        m = nums[1];
        d = nums[2];
      } else {
        y = currentYear;
        m = nums[0];
        d = nums[1];
      }
    } else if (pm >= 0 && pm < pd) { // m d y
      m = nums[0];
      d = nums[1];
      y = count == 3 ? nums[2] : currentYear;
    } else { // d m y
      d = nums[0];
      m = nums[1];
      y = count == 3 ? nums[2] : currentYear;
    }
    // Short years fall in the hundred years starting 50 years back. In 2024 the base is 1974: 74
    // gives 1974, while 73 gives 1973, below the base, and becomes 2073. Digits are counted so
    // that "0073" stays the year 73.
    if (yearGiven && y < 100 && digs[py >= 0 && py < pm && pm < pd ? 0 : 2] <= 2) {
      const int base = currentYear - 50;
      y += (base / 100) * 100;
      if (y < base)
        y += 100;
    }
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
      return fail();
    result = double(kEpoch.daysTo(QDate(y, m, d)));
    skipBlanks();
    if (i >= n)
      return result;
  }
  int h, mi, s = 0, z = 0, dg;
  if (!readNumber(h, dg))
    return fail();
  skipBlanks();
  // Hours need at least minutes after them; seconds and milliseconds are optional.
  if (i >= n || text.at(i) != fs.TimeSeparator)
    return fail();
  ++i;
  if (!readNumber(mi, dg))
    return fail();
  skipBlanks();
  if (i < n && text.at(i) == fs.TimeSeparator) {
    ++i;
    if (!readNumber(s, dg))
      return fail();
    if (i < n && (text.at(i) == u'.' || text.at(i) == fs.DecimalSeparator)) {
      ++i;
      // Read as a whole number of milliseconds: ".250" is 250.
      if (!readNumber(z, dg))
        return fail();
    }
  }
  skipBlanks();
  if (i < n) {
    // What is left must be exactly an AM or PM word, from the settings or in English.
    const QString rest = text.mid(i).trimmed();
    const bool am = rest.compare(fs.TimeAMString, Qt::CaseInsensitive) == 0 ||
                    rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
    const bool pm = rest.compare(fs.TimePMString, Qt::CaseInsensitive) == 0 ||
                    rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
    if (!am && !pm)
      return fail();
    if (h > 12)
      return fail();
    // 12 AM is hour 0, 12 PM stays 12 and 3 PM becomes 15.
    if (am && h == 12)
      h = 0;
    if (pm && h < 12)
      h += 12;
  }
  if (h > 23 || mi > 59 || s > 59 || z > 999)
    return fail();
  const double t = (((h * 60.0 + mi) * 60.0 + s) * 1000.0 + z) / 86400000.0;
  // Same sign convention as DateTimeToNumber, so DecodeDateTime gives the time back.
  return result >= 0 ? result + t : result - t;
}

} // namespace tarvindo
