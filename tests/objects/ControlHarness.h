// What the tests of the map objects built on ready-made controls (the check box, the button, the
// radio group) share: a control rendered through QWidget::render over a backdrop.
#pragma once

#include "InkBounds.h"
#include "ObjectHarness.h"

#include <QImage>
#include <QWidget>

namespace objtest {

// 'w' rendered into an image of its size filled with 'backdrop' first, so what it leaves
// unpainted shows.
inline TRendered RenderedControl(QWidget &w, const QColor &backdrop) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(backdrop);
  w.render(&image);
  return TRendered{image, backdrop};
}

} // namespace objtest
