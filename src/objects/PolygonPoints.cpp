#include "PolygonPoints.h"

#include "CalcItem.h"

namespace tarvindo {

int StrToInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' nem érvényes egész szám").arg(text));
  return value;
}

QList<QPoint> ParsePolygonPoints(const QString &text) {
  QList<QPoint> points;
  QString rest = text;
  for (;;) {
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
    if (comma < 0 || semicolon < 0 || comma > semicolon)
      break;
    const int x = StrToInt(rest.left(comma));
    const int y = StrToInt(rest.mid(comma + 1, semicolon - comma - 1));
    points.append(QPoint(x, y));
    rest.remove(0, semicolon + 1);
  }
  if (points.isEmpty())
    points = {QPoint(30, 0), QPoint(0, 100), QPoint(100, 100), QPoint(70, 0)};
  return points;
}

} // namespace tarvindo
