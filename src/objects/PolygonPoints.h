// The corner points of a polygon shape as its Controls row keeps them in Files: pairs of decimal
// integers "x,y;" in the order of the corners, in object pixels at zoom 1 from the object's top
// left. The shape dialog's polygon editor and the page builder read them.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace tarvindo {

// The integer 'text' spells (blanks around it allowed, a sign allowed); raises EConvertError
// "'text' nem érvényes egész szám" otherwise, an empty text included.
int StrToInt(const QString &text);

// Points -> { x "," y ";" }. Reading stops at the first pair without both separators, or whose ","
// comes after its ";". Without any pair read: the four default points (30, 0), (0, 100),
// (100, 100), (70, 0). A coordinate that is not an integer raises EConvertError.
QList<QPoint> ParsePolygonPoints(const QString &text);

} // namespace tarvindo
