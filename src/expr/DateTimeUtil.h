// Date-time numbers (days since 30 December 1899, the time of day as the fraction) and the
// program's global number and date settings used by the date and formatting functions.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

namespace tarvindo {

struct TFormatSettings {
  QString ShortDateFormat = QStringLiteral("yyyy.mm.dd."); // date pictures: y m d h n s z
  QString LongDateFormat = QStringLiteral("yyyy. mmmm d.");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QChar DateSeparator = QLatin1Char('.');
  QChar TimeSeparator = QLatin1Char(':');
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QStringList ShortMonthNames, LongMonthNames; // 12 each
  QStringList ShortDayNames, LongDayNames;     // 7 each, Sunday first
  // Money (%m of FORMATF): the symbol, its place by the Windows numbering of the regional
  // settings (positive 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; negative 0 to 15, e.g. 1 "-$1",
  // 8 "-1 $") and the decimals when the directive gives none.
  QString CurrencyString = QStringLiteral("Ft");
  int CurrencyFormat = 3;
  int NegCurrFormat = 8;
  int CurrencyDecimals = 2;
};

// The settings of 'locale' with "." as the decimal separator: its short date and long time
// formats written as date pictures, its month and day names, its currency symbol, the symbol's
// place and the currency's decimals.
TFormatSettings FormatSettingsFromLocale(const QLocale &locale);

// The money forms of the Windows regional settings by their number ("$" the symbol, "N" the
// number); a number out of range gives the first form.
const char *CurrencyForm(int currencyFormat);
const char *NegCurrForm(int negCurrFormat);

// The program's settings: read from the system locale at the first use; tests may pin them.
const TFormatSettings &FormatSettings();
void SetFormatSettings(const TFormatSettings &settings);

struct TDecodedDateTime {
  QDate date;
  QTime time;
};

double DateTimeToNumber(const QDateTime &dt);
// Splits a date-time number; a value outside the years 1 to 9999 raises EConvertError.
TDecodedDateTime DecodeDateTime(double value);
// The number of a day; an invalid date raises EConvertError "Érvénytelen év, hónap vagy nap".
double EncodeDateNumber(qint64 year, qint64 month, qint64 day);
// Reads 'text' with the global settings; raises EConvertError when it does not read.
double StrToDateTimeNumber(const QString &text);

} // namespace tarvindo
