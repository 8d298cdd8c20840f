// The alarm window "Riasztás": the coloured list of the current alarms (Memo1) in a small red
// window above the others, half transparent and without a close button of the system. The alarm
// handling shows it without taking the focus and hides it; its "Bezár" button and menu item only
// hide it, so that it can be shown again. It keeps its position, not its size, in the program's
// ini file (section "TAlarmForm"); until it has one it first shows at the lower right corner of the
// main window's screen.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace tarvindo {

class TAlarmList;

class TAlarmForm : public QWidget {
  Q_OBJECT

 public:
  // FormCreate: the window with its position of the last run, in the top-most band.
  explicit TAlarmForm(QWidget *parent = nullptr);
  // Stores the position for the next run.
  ~TAlarmForm() override;

  // Shows the window, its list and its button without activating them, when it is not showing.
  void ShowNoActivate();
  // Puts the window in the top-most band without moving or sizing it.
  void PutTopMost();
  void CloseBtnClick();
  void Bezr1Click();
  // F1: the help of the window by its keyword.
  void FormHelp();

  // The help by keyword (the shell's); nothing without one.
  std::function<void(const QString &keyword)> Help;
  // The main window: without a kept place the window first shows at the lower right corner of
  // its screen, clear of the menus and the page tree.
  QPointer<QWidget> HomeWindow;
  // A window of that corner the first place keeps clear of, when it shows (the exception log):
  // the window then opens right above it.
  QPointer<QWidget> CornerWindow;

  TAlarmList *Memo1;
  QMenu *PopupMenu1;
  QAction *Bezr1;
  QPushButton *CloseBtn;

 protected:
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  void RestorePosition();
  void StorePosition() const;
  // The first place: the lower right corner of the home window's screen (the primary screen
  // without one), the frame inside it.
  void PlaceAtHomeCorner();
  // The position is worth storing: it came from the ini file or the window has been shown.
  bool positionKnown = false;
};

} // namespace tarvindo
