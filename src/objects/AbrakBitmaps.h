// The three pictures the graphic objects share, drawn once on first use.
#pragma once

#include <QImage>

namespace tarvindo {

// "ErrorFlag", 14 x 14: a yellow warning triangle with a black exclamation mark, on black.
const QImage &ErrorFlagBitmap();
// "ColorBarV", 12 x 336: a hue sweep from red at the bottom through yellow, green, blue and
// purple back to red at the top.
const QImage &ColorBarVBitmap();
// "ColorBarH", 336 x 12: the same sweep from red at the left to red at the right.
const QImage &ColorBarHBitmap();

} // namespace tarvindo
