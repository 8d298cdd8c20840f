// Where the ink of a rendered object lies: the tests of drawn text and of shapes whose exact pixels
// are the rasteriser's choice look at the ink's extent, not at single pixels.
#pragma once

#include "ObjectHarness.h"

#include <QRect>

namespace objtest {

// The smallest rectangle holding every pixel of 'r' inside 'within' that 'isInk' accepts; empty
// when none does.
template <class IsInk> QRect InkBounds(const TRendered &r, const QRect &within, IsInk isInk) {
  QRect bounds;
  const QRect in = within.intersected(r.Image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      if (isInk(x, y))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The ink (anything but the backdrop) inside 'within'.
inline QRect InkBounds(const TRendered &r, const QRect &within) {
  return InkBounds(r, within, [&r](int x, int y) { return r.IsInk(x, y); });
}

inline QRect InkBounds(const TRendered &r) {
  return InkBounds(r, r.Image.rect());
}

// Channel by channel within 'tolerance'.
inline bool Near(const QColor &a, const QColor &b, int tolerance) {
  return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
         qAbs(a.blue() - b.blue()) <= tolerance;
}

inline QString Describe(const QColor &c) {
  return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace objtest
