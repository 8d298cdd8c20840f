// The text form of a font that the settings keep (tree, tab, chart and alarm fonts): styles,
// size, colour and name in one string.
#pragma once

#include <QString>

class QFont;

namespace tarvindo {

// The colour of a default font: the system's window-text colour, as a negative system colour.
constexpr qint32 clWindowText = qint32(0xFF000008u);

// "B", "I", "U" or a blank each for bold, italic and underline; the point size in four digits;
// the colour (a Windows colour value; system colours are negative) as a sign and ten digits;
// then the font's name.
QString FontToString(const QFont &font, qint32 color);

} // namespace tarvindo
