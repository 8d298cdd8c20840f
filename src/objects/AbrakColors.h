// Colours of the graphic objects and the helpers that shade, blend and convert them. Widget-free:
// the screens and the shell's colour schemas use them too.
#pragma once

#include <QColor>
#include <QtGlobal>

namespace tarvindo {

// A colour as the project stores it: 0x00BBGGRR, red in the low byte. A high byte of 0xFF marks a
// system colour whose index is the low byte; 0x1FFFFFFF is "no colour".
using TColor = quint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clGrayText = 0xFF000011;

constexpr int RedOf(TColor c) {
  return int(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
  return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
  return int((c >> 16) & 0xFF);
}

// A system colour (high byte 0xFF) turned into its red-green-blue value from a fixed table of the
// classic desktop colours, so pictures never follow the desktop theme; an index past the table
// gives black. Any other colour comes back unchanged, high byte included.
TColor ColorToRGB(TColor c);

// The colour to draw with: ColorToRGB, then the low three bytes (so "no colour" draws white).
QColor QColorOf(TColor c);

// The colour between 'c1' and 'c2' at 'r' (0 = c1, 1 = c2), byte by byte, rounded half to even;
// the high byte is 0. A ratio whose result no int holds (NaN) is logged and gives 'c1'.
TColor GradientColor(TColor c1, TColor c2, float r);

// Moves 'c' toward white by 0.7 * step / steps (blue, then green, then red); steps <= 0 leaves it.
void Lighting(TColor &c, int step, int steps);
// As Lighting by 0.7 * (steps - step) / steps: lightest at step 0, unchanged at step = steps.
void Darking(TColor &c, int step, int steps);
// Red, green and blue times about 0.7 * (steps - step) / steps; the high byte becomes 0.
void Darking2(TColor &c, int step, int steps);

// Red, green and blue of the colour (a system colour resolved) minus 'amount', kept within
// 0 .. 255; a negative amount lightens. The high byte is 0.
TColor DarkenColor(TColor c, int amount);

// 255 minus each of red, green and blue; the high byte is 0.
TColor InvertColor(TColor c);

// a * b / c with a 64-bit product, the quotient rounded half away from zero; -1 when c is 0 or
// the quotient is no int (the desktop API's MulDiv).
int MulDiv(int a, int b, int c);

// The background colour of the map page last activated; black until the first one is.
TColor MapPageColor();
void SetMapPageColor(TColor c);

} // namespace tarvindo
