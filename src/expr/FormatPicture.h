// Pictures of the formatting functions: number pictures ("#,##0.00"), formatted-print
// directives for one floating value ("%.2f") and date pictures ("yyyy.mm.dd hh:nn:ss").
#pragma once

#include <QString>
#include <vector>

namespace tarvindo {

struct TFormatSettings;

// 'value' by the number picture 'picture' ("0", "#", ".", ",", "E+", quoted literals and up
// to three ";" sections: positive, negative, zero).
QString FormatFloatPicture(const QString &picture, double value);

// The directive text 'format' applied to the one floating argument 'value' (types e, f, g,
// n, m); another kind or a second argument raises EConvertError.
QString FormatFloatDirective(const QString &format, double value);

// The date-time number 'value' by the date picture 'picture' with the global settings.
QString FormatDateTimePicture(const QString &picture, double value);
// The same with the separators, formats and month and day names of 'settings'.
QString FormatDateTimePicture(const QString &picture, double value, const TFormatSettings &settings);

// The buttons of a message box with the Windows style bits 'flags': the button ids
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No) in order, the index of the
// default button and the icon (0 none, 1 stop, 2 question, 3 warning, 4 information).
struct TMessageBoxSpec {
  std::vector<int> buttons;
  int defaultIndex = 0;
  int icon = 0;
};
TMessageBoxSpec MessageBoxSpec(int flags);

} // namespace tarvindo
