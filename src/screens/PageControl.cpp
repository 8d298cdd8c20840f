#include "PageControl.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace tarvindo {

TPageTabBar::TPageTabBar(QWidget *parent) : QTabBar(parent) {}

void TPageTabBar::SetTurned(bool turned) {
  if (turned == turned_)
    return;
  turned_ = turned;
  // The tabs take their new sizes.
  setIconSize(iconSize());
  update();
}

QSize TPageTabBar::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  if (turned_)
    size.transpose();
  return size;
}

void TPageTabBar::paintEvent(QPaintEvent *event) {
  if (!turned_) {
    QTabBar::paintEvent(event);
    return;
  }
  // Each tab's frame as the style draws it, its label drawn in a rectangle of the label's own
  // proportions turned a quarter about the tab's centre.
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    painter.save();
    QSize labelSize = option.rect.size();
    labelSize.transpose();
    QRect label(QPoint(), labelSize);
    label.moveCenter(option.rect.center());
    option.rect = label;
    const QPoint centre = tabRect(i).center();
    painter.translate(centre);
    painter.rotate(90);
    painter.translate(-centre);
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    painter.restore();
  }
}

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent), bar_(new TPageTabBar(this)) {
  setTabBar(bar_);
}

void TPageControl::SetTabPlacement(int alignment) {
  static const TabPosition kPositions[] = {North, South, West, East};
  if (alignment < 0 || alignment > 7)
    alignment = 0;
  const TabPosition position = kPositions[alignment / 2];
  const bool rotated = alignment % 2 == 1;
  setTabPosition(position);
  // Qt turns the texts at the sides itself.
  const bool sideways = position == West || position == East;
  bar_->SetTurned(rotated != sideways);
}

} // namespace tarvindo
