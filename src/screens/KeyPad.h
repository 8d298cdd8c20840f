// The keypad of a number variable opened by a double click on a value display: digits, point,
// sign and held step buttons, the limits shown and checked, the typed value written on "Oké".
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvindo {

class TScreens;

// "Érték megadás": on top, not modal, freed when it closes. It keeps the variable's ID, not the
// variable: the variable may be freed while the keypad is open, and is then left alone.
class TKeyPad : public QWidget {
  Q_OBJECT

 public:
  explicit TKeyPad(TScreens &screens);

  QPushButton *Szamjegy1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6,
      *SpeedButton7, *SpeedButton8, *SpeedButton9, *ClearBtn, *SpeedButton11, *BackBtn, *OkBtn, *DecButton,
      *IncButton, *DecTenButton, *IncTenButton, *RxSpeedButton2, *RxSpeedButton1, *RxSpeedButton3;
  QLineEdit *Maximum, *Minimum, *Tomeg;
  QLabel *Info;
  // The ID of the variable being changed (0: none) and of the object's Controls row.
  int VarID = 0;
  int Tag = 0;
  // The system beep of a digit past the seventh; replaceable (tests).
  std::function<void()> Beep;

  // Shows 'text' in the value edit whole, however long.
  void SetValue(const QString &text);
  void DigitClick(QChar digit);
  void PointClick();
  void ClearClick();
  void SignClick();
  // One step of 'steps' times the last decimal of the text, up (+) or down (-), stopping at the
  // limit of that side.
  void Step(int steps);
  // The limits checked (a violation keeps the keypad open), then the user-event row and the write
  // while the variable's PLC is reachable; closes.
  void OkBtnClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  // The limit edits red when the value is beyond them.
  void MarkLimits();
  QPointer<TScreens> screens;
};

} // namespace tarvindo
