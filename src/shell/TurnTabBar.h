// Tab rows whose text may run across the tabs' own direction: upright text on tabs at the left or
// right, turned text on tabs at the top or bottom.
#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace tarvindo {

class TTurnTabBar : public QTabBar {
 public:
  explicit TTurnTabBar(QWidget *parent = nullptr);
  // 'rotated': the text runs along the side the tabs are on (turned a quarter for the top and
  // the bottom, as the style draws it for the left and the right).
  void SetTextRotated(bool rotated);
  bool TextRotated() const { return rotated; }

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void paintEvent(QPaintEvent *e) override;

 private:
  bool rotated = false;
  // The text is drawn across the style's own direction for the shape.
  bool Turned() const;
};

// A page control with such a tab row.
class TTurnTabPages : public QTabWidget {
 public:
  explicit TTurnTabPages(QWidget *parent = nullptr);
  TTurnTabBar *TurnTabBar() const { return bar; }

 private:
  TTurnTabBar *bar;
};

} // namespace tarvindo
