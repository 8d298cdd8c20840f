#include "AbrakFont.h"

#include <QPainter>
#include <QTextOption>

namespace tarvindo {

QFont QFontOf(const TFont &font) {
  QFont f(font.Name);
  const int pixels = MulDiv(font.Size, 96, 72);
  if (pixels > 0)
    f.setPixelSize(pixels);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  return f;
}

void DrawString(QPainter &p, const QString &text, const QFont &font, const QColor &color,
                const QRectF &layout, TStringAlignment horizontal, TStringAlignment vertical) {
  if (text.isEmpty() || font.pixelSize() <= 0)
    return;
  Qt::Alignment align;
  switch (horizontal) {
  case TStringAlignment::Near:
    align |= Qt::AlignLeft;
    break;
  case TStringAlignment::Center:
    align |= Qt::AlignHCenter;
    break;
  case TStringAlignment::Far:
    align |= Qt::AlignRight;
    break;
  }
  switch (vertical) {
  case TStringAlignment::Near:
    align |= Qt::AlignTop;
    break;
  case TStringAlignment::Center:
    align |= Qt::AlignVCenter;
    break;
  case TStringAlignment::Far:
    align |= Qt::AlignBottom;
    break;
  }
  QTextOption option(align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  p.save();
  p.setClipRect(layout, Qt::IntersectClip);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font);
  p.setPen(color);
  p.drawText(layout, text, option);
  p.restore();
}

} // namespace tarvindo
