/*
 * Decodes a fixed-column font text and puts it on a widget. ApplyFontText starts from the widget's
 * own font, so what the text leaves out stays.
 */
#include "FontString.h"

#include "AbrakColors.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <limits>

namespace tarvindo {

// "BI 0012-0000000001Arial" gives bold, italic, no underline, 12 points, colour -1 and Arial.
void StringToFont(const QString &text, QFont &font, qint32 &color) {
  if (text.isEmpty())
    return;
  font.setBold(text.startsWith(QLatin1Char('B')));
  font.setItalic(text.mid(1, 1) == QLatin1String("I"));
  font.setUnderline(text.mid(2, 1) == QLatin1String("U"));
  bool ok = false;
  const int size = text.mid(3, 4).toInt(&ok);
  if (ok && size > 0)
    font.setPointSize(size);
  // Read as 64 bits: ten digits can exceed a qint32, and such a value is ignored, not wrapped.
  const qint64 value = text.mid(7, 11).toLongLong(&ok);
  if (ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
    color = qint32(value);
  if (const QString name = text.mid(18); !name.isEmpty())
    font.setFamily(name);
}

void ApplyFontText(QWidget *widget, const QString &text) {
  if (!widget)
    return;
  QFont font = widget->font();
  // Stays -1 when the text gives no colour; the palette is then untouched.
  qint32 color = -1;
  StringToFont(text, font, color);
  widget->setFont(font);
  if (color >= 0) {
    QPalette palette = widget->palette();
    const QColor c = QColorOf(TColor(color));
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::ButtonText, c);
    widget->setPalette(palette);
  }
}

} // namespace tarvindo
