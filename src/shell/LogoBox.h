// The splash box shown while the program starts: the program's picture, product, version, its
// makers and a progress line.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace tarvindo {

class TLogoBox : public QDialog {
  Q_OBJECT

 public:
  // While it exists, the box receives the start-up progress (LogoBoxSetInf) of the engine.
  explicit TLogoBox(QWidget *parent = nullptr);
  ~TLogoBox() override;

  // Shows 'text' in the information line, advances the bar by 'steps' (it stops at its maximum)
  // and repaints at once, with the other windows that wait for paint.
  void SetInf(const QString &text, int steps);

  QLabel *Image1;
  QLabel *ProductName;
  QLabel *Version;
  QLabel *DateLabel;
  QLabel *Maker;
  QProgressBar *PBar;
  QLabel *Info;
};

// The one splash box while the start-up runs; nullptr before and after.
extern TLogoBox *LogoBox;

} // namespace tarvindo
