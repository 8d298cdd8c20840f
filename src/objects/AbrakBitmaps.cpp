#include "AbrakBitmaps.h"

#include "AbrakLog.h"

#include <array>

namespace tarvindo {

namespace {

// A picture that failed to build stays empty: whoever draws it then draws nothing.
template <class Build> QImage Built(const char *prefix, Build build) {
  QImage image;
  AbraGuard([prefix] { return QString::fromLatin1(prefix); }, [&] { image = build(); });
  return image;
}

QImage DrawErrorFlag() {
  // Y yellow, . black.
  static constexpr std::array<const char *, 14> Rows = {
      "......YY......", ".....YYYY.....", ".....YYYY.....", "....YYYYYY....", "....YY..YY....",
      "...YYY..YYY...", "...YYY..YYY...", "..YYYY..YYYY..", "..YYYY..YYYY..", ".YYYYYYYYYYYY.",
      ".YYYYY..YYYYY.", "YYYYYY..YYYYYY", "YYYYYYYYYYYYYY", ".............."};
  QImage image(14, 14, QImage::Format_RGB32);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x)
      image.setPixel(x, y, Rows[y][x] == 'Y' ? qRgb(255, 255, 0) : qRgb(0, 0, 0));
  return image;
}

// Position 0 .. 335 along the sweep: six sextants of 56 steps, red -> yellow -> green -> cyan ->
// blue -> purple -> red.
QRgb Hue(int i) {
  const int sextant = i / 56;
  const int up = (i % 56) * 255 / 56;
  const int down = 255 - up;
  switch (sextant) {
  case 0:
    return qRgb(255, up, 0);
  case 1:
    return qRgb(down, 255, 0);
  case 2:
    return qRgb(0, 255, up);
  case 3:
    return qRgb(0, down, 255);
  case 4:
    return qRgb(up, 0, 255);
  default:
    return qRgb(255, 0, down);
  }
}

QImage DrawColorBar(bool vertical) {
  QImage image(vertical ? 12 : 336, vertical ? 336 : 12, QImage::Format_RGB32);
  for (int i = 0; i < 336; ++i)
    for (int j = 0; j < 12; ++j) {
      if (vertical)
        image.setPixel(j, 335 - i, Hue(i));
      else
        image.setPixel(i, j, Hue(i));
    }
  return image;
}

} // namespace

const QImage &ErrorFlagBitmap() {
  static const QImage image = Built(" proc: initialization ErrorBmp   msg: ", DrawErrorFlag);
  return image;
}

const QImage &ColorBarVBitmap() {
  static const QImage image =
      Built(" proc: initialization ColorBarV   msg: ", [] { return DrawColorBar(true); });
  return image;
}

const QImage &ColorBarHBitmap() {
  static const QImage image =
      Built(" proc: initialization ColorBarH   msg: ", [] { return DrawColorBar(false); });
  return image;
}

} // namespace tarvindo
