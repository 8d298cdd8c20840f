// A stand-in for a map page in the object gallery: it makes its colour the page colour while its
// objects paint, as the page last activated on the main window does, so each object keys out the
// page it sits on.
#pragma once

#include "AbrakColors.h"

#include <QPainter>
#include <QWidget>

namespace tarvindo {

class TPagePanel : public QWidget {
 public:
  TPagePanel(TColor color, QWidget *parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent *) override {
    SetMapPageColor(color_);
    QPainter(this).fillRect(rect(), QColorOf(color_));
  }

 private:
  TColor color_;
};

} // namespace tarvindo
