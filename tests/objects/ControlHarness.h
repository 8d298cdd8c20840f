// What the tests of the map objects built on ready-made controls (the check box, the button, the
// radio group) share: a control rendered through QWidget::render over a backdrop, and a count of
// the paint events that reach it.
#pragma once

#include "InkBounds.h"
#include "ObjectHarness.h"

#include <QEvent>
#include <QImage>
#include <QObject>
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

// Counts the paint events that reach a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++Paints;
    return false;
  }
};

} // namespace objtest
