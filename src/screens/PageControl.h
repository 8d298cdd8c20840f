// The page control of a map page: a tab widget whose tabs hold map objects, with its tabs on any
// of the four sides and their texts either along the bar's own reading direction or turned a
// quarter.
#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace tarvindo {

// A tab bar that can turn its texts: Qt writes the tabs of a bar at the top or bottom across and
// those of a bar at the left or right turned; turned, this bar writes them the other way.
class TPageTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TPageTabBar(QWidget *parent = nullptr);

  bool Turned() const { return turned_; }
  void SetTurned(bool turned);

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent *event) override;

 private:
  bool turned_ = false;
};

class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget *parent = nullptr);

  // The tab placement by the row's Alignment: 0 top, 1 top turned, 2 bottom, 3 bottom turned,
  // 4 left, 5 left turned, 6 right, 7 right turned; any other value is 0. At the left and the
  // right the texts read across unless turned.
  void SetTabPlacement(int alignment);

 private:
  TPageTabBar *bar_;
};

} // namespace tarvindo
