// The main window: composition root of the station and home of the error line.
#pragma once

#include <QMainWindow>

class QFrame;
class QLabel;
class QTimer;

namespace tarvindo {

class TfrmMemMon;
class TLogoBox;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Creates the log folder when missing, attaches the error line to the error channel, and
  // creates and shows the exception log and the start-up splash box.
  explicit TMainForm(QWidget *parent = nullptr);
  // FormDestroy: starts the program again with "restart" when a restart was requested.
  ~TMainForm() override;

  // The error channel of the whole program.
  void WErrorInfo(const QString &text);

  // Handler of exceptions that no event handler caught.
  void ApplicationEvents1Exception(QObject *sender, const QString &message, const QString &stackTrace);

  // The tick of InfoTimer: clears the error line (and hides it in designer mode).
  void InfoTimerTimer();

  // Starts a new instance with "restart" at once and ends this one without the close query.
  void Restart();

  // Ends the start-up splash box (the end of the first activation).
  void CloseLogoBox();

  QFrame *ErrorPanel;
  QLabel *ErrorInfo;
  QTimer *InfoTimer;
  QLabel *MemLabel;
  TfrmMemMon *frmMemMon;
  bool DesignerMode = false;

 private:
  // The error line part of WErrorInfo: shows 'text' for the next 7 seconds.
  void ShowErrorLine(const QString &text);
};

} // namespace tarvindo
