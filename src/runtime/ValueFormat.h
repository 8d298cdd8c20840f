// The display texts of values by a variable's display format (its VarType), as the screens and the
// value-entry dialog show them.
#pragma once

#include <QString>

#include <optional>

namespace tarvindo {

// VarTypeStr: 'value' as text by the format code 'fmt' (the rows of TableFormatT): -1 to -5
// decimal numbers with up to 4 fixed decimals, 0 to 8 times and dates packed into one number
// (hour and minute, month and day, day and month; by 60, by 100 or in BCD), 9 to 14 hexadecimal
// with 2, 4 or 8 digits at least, lower or upper case. Any other code is -1. Decimals use ".".
QString VarTypeStr(double value, int fmt);

// The greatest value of a time or date format (0 to 8) in its own encoding: 23:59 for the times,
// 12.31 for month and day, 31.12 for day and month (1439, 2359, 0x2359; 751, 1231, 0x1231; 1872,
// 3112, 0x3112). Nothing for any other code.
std::optional<double> PackedFormatMaximum(int fmt);

} // namespace tarvindo
