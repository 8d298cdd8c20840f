#include "AbrakColors.h"

#include "AbrakLog.h"
#include "Rounding.h"

#include <algorithm>
#include <array>

namespace tarvindo {

namespace {

constexpr TColor Rgb(int r, int g, int b) {
  return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

// The classic desktop colours by system colour index (scroll bar, desktop, captions, menus,
// window, frames, highlight, button face and shades, info tips, hot light, caption gradients,
// menu highlight and bar).
constexpr std::array<TColor, 31> SystemColors = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219), Rgb(240, 240, 240),
    Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(180, 180, 180), Rgb(244, 247, 252), Rgb(171, 171, 171), Rgb(51, 153, 255),  Rgb(255, 255, 255),
    Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234), Rgb(215, 228, 242), Rgb(51, 153, 255),
    Rgb(240, 240, 240)};

// Adds 'f' * (255 - x) div 'steps' to each component x, blue first, then green, then red, each
// read from the colour as already changed. The sum is added to the colour's value at the
// component's place, as the shading always did: within 0 <= step <= steps a component ends at
// 255 at most, beyond that range the excess carries into the next component. The high byte stays.
void TowardWhite(TColor &c, int f, int steps) {
  qint64 rgb = c & 0xFFFFFF;
  for (const int shift : {16, 8, 0}) {
    const qint64 x = (rgb >> shift) & 0xFF;
    qint64 d = qint64(f) * (255 - x) / steps; // C++ division truncates toward zero, like div
    if (d == 255)
      d = 254;
    rgb = (rgb + d * (qint64(1) << shift)) & 0xFFFFFF;
  }
  c = (c & 0xFF000000) | TColor(rgb);
}

TColor mapPageColor = clBlack;

} // namespace

TColor ColorToRGB(TColor c) {
  if ((c >> 24) != 0xFF)
    return c;
  const TColor index = c & 0xFF;
  return index < SystemColors.size() ? SystemColors[index] : clBlack;
}

QColor QColorOf(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor GradientColor(TColor c1, TColor c2, float r) {
  TColor result = c1;
  AbraGuard([] { return QStringLiteral(" proc: GradientColor "); },
            [&] {
              const double k = r;
              TColor mixed = 0;
              for (const int shift : {0, 8, 16}) {
                const double b1 = (c1 >> shift) & 0xFF;
                const double b2 = (c2 >> shift) & 0xFF;
                // A ratio outside 0 .. 1 extrapolates; the byte stays a byte.
                mixed |= TColor(std::clamp(RoundToInt(b1 * (1.0 - k) + b2 * k), 0, 255)) << shift;
              }
              result = mixed;
            });
  return result;
}

void Lighting(TColor &c, int step, int steps) {
  AbraGuard([] { return QStringLiteral(" proc: Lighting   msg: "); },
            [&] {
              if (steps > 0)
                TowardWhite(c, RoundToInt(step * 0.7), steps);
            });
}

void Darking(TColor &c, int step, int steps) {
  AbraGuard([] { return QStringLiteral(" proc: Darking  msg: "); },
            [&] {
              if (steps > 0)
                TowardWhite(c, RoundToInt((double(steps) - step) * 0.7), steps);
            });
}

void Darking2(TColor &c, int step, int steps) {
  AbraGuard([] { return QStringLiteral(" proc: Darking2  msg: "); },
            [&] {
              if (steps <= 0)
                return;
              const qint64 f = RoundToInt((double(steps) - step) * 0.7);
              TColor result = 0;
              for (const int shift : {0, 8, 16}) // each kept to its 8 bits
                result |= TColor((f * ((c >> shift) & 0xFF) / steps) & 0xFF) << shift;
              c = result;
            });
}

TColor DarkenColor(TColor c, int amount) {
  const TColor rgb = ColorToRGB(c);
  TColor result = 0;
  for (const int shift : {0, 8, 16})
    result |= TColor(std::clamp<qint64>(qint64((rgb >> shift) & 0xFF) - amount, 0, 255)) << shift;
  return result;
}

TColor InvertColor(TColor c) {
  return TColor(255 - RedOf(c)) | TColor(255 - GreenOf(c)) << 8 | TColor(255 - BlueOf(c)) << 16;
}

int MulDiv(int a, int b, int c) {
  if (c == 0)
    return -1;
  const qint64 p = qint64(a) * b;
  // Half away from zero: twice the remainder against the divisor, both as magnitudes.
  qint64 q = p / c;
  const qint64 rem = p % c;
  if (2 * (rem < 0 ? -rem : rem) >= (c < 0 ? -qint64(c) : qint64(c)))
    q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q < -2147483648LL || q > 2147483647LL)
    return -1;
  return int(q);
}

TColor MapPageColor() {
  return mapPageColor;
}

void SetMapPageColor(TColor c) {
  mapPageColor = c;
}

} // namespace tarvindo
