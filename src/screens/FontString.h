// The font texts of the settings (tree, tab, chart and alarm fonts) read back into fonts.
#pragma once

#include <QString>

class QFont;
class QWidget;

namespace tarvindo {

// Reads 'text': characters 1 to 3 "B", "I", "U" for bold, italic and underline (a blank when
// off), 4 to 7 the size in points, 8 to 18 the colour (a sign and ten digits; a negative value is
// a system colour), from 19 the name. A size or colour that is not a number leaves the font's or
// 'color' as it is; an empty text leaves both, and a missing name the font's name.
void StringToFont(const QString &text, QFont &font, qint32 &color);

// The font of 'text' applied to 'widget' (its text colour too, unless a system colour).
void ApplyFontText(QWidget *widget, const QString &text);

} // namespace tarvindo
