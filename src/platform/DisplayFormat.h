// Display formats of fields, written in the notation of the table declarations: date-time ones
// ("HH:NN:SS", "yyyy.mm.dd hh:nn") turned into the notation QDateTime::toString reads, and the
// decimals of numbers ("0.00", "#0.0###").
#pragma once

#include <QString>

namespace tarvindo {

// 'format' in Qt's notation. Its letters are read in either case: "n" is the minute, "m" the
// month unless it follows an hour, "h" the hour of 24 unless "am/pm" or "a/p" asks for 12, "z"
// the milliseconds, "t"/"tt" the short and long time, "c" the date and time. Quoted text and
// the characters between the letters stay as written; any other letter is quoted.
QString QtDateTimeFormat(const QString &format);

// 'value' with the decimals 'format' asks for: after its ".", a "0" is a digit always shown and a
// "#" one shown only when it is not a trailing zero ("#0.0###": 3.0, 1.25, 20.1392). No "." shows
// no decimals. A "." is the decimal separator.
QString FormatNumber(double value, const QString &format);

// A number as the formula language and the logs write it: "." as separator, 15 significant
// digits, the shortest form ("0.1", "1E20", "1E-5").
QString FloatToStrDot(double value);

} // namespace tarvindo
