/*
 * Draws tab captions across the direction the style would use. Turned() compares the wanted
 * direction with the bar's shape; the size hints and paintEvent all ask it, so measured and drawn
 * tabs agree, and when it is false the base class does the work.
 */
#include "TurnTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace tarvindo {

namespace {

bool Vertical(QTabBar::Shape shape) {
  return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest ||
         shape == QTabBar::TriangularEast;
}

} // namespace

TTurnTabBar::TTurnTabBar(QWidget *parent) : QTabBar(parent) {
  setExpanding(false);
  setElideMode(Qt::ElideNone);
}

void TTurnTabBar::SetTextRotated(bool on) {
  if (rotated == on)
    return;
  rotated = on;
  // The tabs are laid out again with their new size hints.
  const Shape kept = shape();
  // setShape does nothing for the shape already set, so the bar goes through another one and back.
  setShape(kept == RoundedNorth ? RoundedSouth : RoundedNorth);
  setShape(kept);
  update();
}

bool TTurnTabBar::Turned() const {
  // Rotated on the top gives true != false, so the text is turned; rotated on the left gives true
  // != true, which the style draws itself.
  return rotated != Vertical(shape());
}

QSize TTurnTabBar::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  if (Turned())
    size.transpose();
  return size;
}

QSize TTurnTabBar::minimumTabSizeHint(int index) const {
  QSize size = QTabBar::minimumTabSizeHint(index);
  if (Turned())
    size.transpose();
  return size;
}

void TTurnTabBar::paintEvent(QPaintEvent *e) {
  if (!Turned()) {
    QTabBar::paintEvent(e);
    return;
  }
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i))
      continue;
    QStyleOptionTab tab;
    initStyleOption(&tab, i);
    painter.drawControl(QStyle::CE_TabBarTabShape, tab);
    painter.save();
    const QRect r = tab.rect;
    painter.translate(r.center());
    // Upright text on the sides; on the top and bottom the text reads from the bottom up.
    if (!Vertical(shape()))
      painter.rotate(-90);
    // The sides swap with the axes: a tab 20 wide and 80 high gets the box (-40, -10, 80, 20)
    // about its centre.
    const QRect turned(-r.height() / 2, -r.width() / 2, r.height(), r.width());
    const QRect box =
        Vertical(shape()) ? QRect(-r.width() / 2, -r.height() / 2, r.width(), r.height()) : turned;
    painter.setPen(
        tab.palette.color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter | Qt::TextShowMnemonic, tab.text);
    painter.restore();
  }
}

TTurnTabPages::TTurnTabPages(QWidget *parent) : QTabWidget(parent), bar(new TTurnTabBar(this)) {
  // QTabWidget wants its bar set before the first page is added.
  setTabBar(bar);
}

} // namespace tarvindo
