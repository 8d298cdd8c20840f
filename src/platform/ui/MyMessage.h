// The short message shown next to the control it concerns, which goes away by itself.
#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace tarvindo {

// "Üzenet": a fixed 382 × 158 window with the text centred and wrapped above an OK button. Its
// timer runs from the first activation and closes the window as OK would.
class TMyMessageForm : public QDialog {
  Q_OBJECT

 public:
  TMyMessageForm();

  QLabel *cxLabel1;
  QFrame *Panel1;
  QPushButton *BitBtn1;
  // 5000 ms, started when the window becomes active.
  QTimer *Timer1;

  // 'text' into the label; "\r\n" and "\r" break lines.
  void SetText(const QString &text);
  // The window's top-left corner at 'left', 'top', moved back where it would reach past the right
  // or bottom edge of that point's screen (or the primary one); never moved right or down.
  void Place(int left, int top);

  // F1; the program's help hook (SetMyMessageHelp) unless replaced.
  std::function<void()> FormHelp;

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
};

// What F1 in the message window opens (the program's help). The platform library does not reach
// the help itself: the program sets it.
void SetMyMessageHelp(std::function<void()> help);

// Shows 'text' modally at 'left', 'top' (screen coordinates, kept inside the screen) and returns
// when the window has closed: by its OK button or by itself after 5 seconds.
void ShowMyMessage(int left, int top, const QString &text);

// The window ShowMyMessage shows now; nullptr when none is shown.
TMyMessageForm *MyMessageForm();

} // namespace tarvindo
