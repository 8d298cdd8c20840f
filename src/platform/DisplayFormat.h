// Display formats of date-time fields, written in the notation of the table declarations
// ("HH:NN:SS", "yyyy.mm.dd hh:nn"), turned into the notation QDateTime::toString reads.
#pragma once

#include <QString>

namespace tarvindo {

// 'format' in Qt's notation. Its letters are read in either case: "n" is the minute, "m" the
// month unless it follows an hour, "h" the hour of 24 unless "am/pm" or "a/p" asks for 12, "z"
// the milliseconds, "t"/"tt" the short and long time, "c" the date and time. Quoted text and
// the characters between the letters stay as written; any other letter is quoted.
QString QtDateTimeFormat(const QString &format);

} // namespace tarvindo
