// The time a clock text shows: the program's format settings with the Hungarian month and day
// names, whatever the machine's locale, so that a clock formatted "YYYY.MMM.DD." reads
// "2016.már.21." everywhere.
#pragma once

#include "DateTimeUtil.h"

#include <QDateTime>
#include <QString>

namespace tarvindo {

// FormatSettings() with the Hungarian month and day names. A short month name is the first three
// letters of the long one ("már", "sze"); the short day names are the usual abbreviations ("H",
// "Sze", "Cs").
TFormatSettings ClockFormatSettings();

// 'now' by the date picture 'format' with ClockFormatSettings().
QString ClockText(const QString &format, const QDateTime &now);

} // namespace tarvindo
