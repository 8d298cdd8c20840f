#include "FontText.h"

#include <QFont>

#include <cstdlib>

namespace tarvindo {

QString FontToString(const QFont &font, qint32 color) {
  int size = font.pointSize();
  // A font given in pixels: its points at the usual 96 pixels an inch.
  if (size <= 0)
    size = qRound(font.pixelSize() * 72.0 / 96.0);
  QString text;
  text += font.bold() ? QLatin1Char('B') : QLatin1Char(' ');
  text += font.italic() ? QLatin1Char('I') : QLatin1Char(' ');
  text += font.underline() ? QLatin1Char('U') : QLatin1Char(' ');
  text += QStringLiteral("%1").arg(qMax(size, 0), 4, 10, QLatin1Char('0'));
  text += color < 0 ? QLatin1Char('-') : QLatin1Char('+');
  text += QStringLiteral("%1").arg(std::llabs(qint64(color)), 10, 10, QLatin1Char('0'));
  text += font.family();
  return text;
}

} // namespace tarvindo
