// The font of a graphic object as the project stores it (face, size in points, style, colour),
// and text drawn into a layout rectangle as the desktop's graphics library draws a string.
#pragma once

#include "AbrakColors.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tarvindo {

// The desktop's text colour of windows (system colour 8): the colour of a new font.
constexpr TColor clWindowText = 0xFF000008;

struct TFont {
  QString Name = QStringLiteral("Tahoma");
  // Points.
  int Size = 8;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  // The angle in degrees the lamp turns its text by.
  int Orientation = 0;

  bool operator==(const TFont &) const = default;
};

// 'font' as the desktop draws it on the screen at 96 dots per inch: 'Size' points are
// MulDiv(Size, 96, 72) pixels of em height (16 points are 21 pixels). A size that gives no pixel
// leaves the font without a pixel size, and DrawString draws nothing with it.
QFont QFontOf(const TFont &font);

// The alignment of a string in its layout rectangle along one direction.
enum class TStringAlignment { Near, Center, Far };

// Draws 'text' in 'color' into 'layout' (the logical coordinates of 'p', its transformation
// included) as the desktop's string drawing does with a default string format: aligned by
// 'horizontal' and 'vertical', wrapped at word boundaries (a word wider than the line breaks
// anywhere), clipped to the layout rectangle, anti-aliased. A font without a pixel size draws
// nothing.
void DrawString(QPainter &p, const QString &text, const QFont &font, const QColor &color,
                const QRectF &layout, TStringAlignment horizontal, TStringAlignment vertical);

} // namespace tarvindo
