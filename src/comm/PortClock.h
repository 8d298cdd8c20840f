// The words of the clock block a port writes into a PLC: the date and time of the station,
// plainly or in BCD, and the weekday with the holiday flag.
#pragma once

#include <QDateTime>
#include <QList>

namespace tarvindo {

// Four BCD digits of 'year', the thousands in the highest nibble: 2023 gives 0x2023.
quint16 BcdYear(int year);
// Two two-digit numbers as four BCD digits, 'high' in the upper byte: (12, 31) gives 0x1231.
quint16 BcdMonthDay(int month, int day);
quint16 BcdHourMinute(int hour, int minute);
// The second as two digits, then the hundreds and tens digits of 'millisecond': (9, 456) gives
// 0x0945.
quint16 BcdSecondHundredths(int second, int millisecond);

// The clock block for 'now': year, month and day, hour and minute, second and hundredths (plain
// or BCD by 'bcd'), and with 'withHolidays' a fifth word of weekday (1 Monday to 7 Sunday) x 256
// plus 1 when 'holiday'. The plain hundredths are rounded half to even, so 995 ms and more give
// second x 100 + 100.
QList<quint16> ClockWords(const QDateTime &now, bool bcd, bool withHolidays, bool holiday);

} // namespace tarvindo
