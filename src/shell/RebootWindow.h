// The countdown that announces a restart of the computer.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tarvindo {

class TRebootWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TRebootWindow(QWidget *parent = nullptr);

  // One second passed: counts down (on below 0 too) and asks for the restart once it is due.
  void Timer1Timer();

  int RebootTime = 60;
  QTimer *Timer1;
  QProgressBar *ProgressBar1;
  QLabel *cxLabel1;
  QLabel *cxLabel3;
  QLabel *cxLabel2;
  QPushButton *BitBtn1;
};

} // namespace tarvindo
