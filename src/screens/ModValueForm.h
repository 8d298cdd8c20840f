// The time value dialog: a variable shown as two parts (hours and minutes, or two-digit groups)
// entered on two spin edits and written on "OKÉ".
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tarvindo {

class TScreens;

// The two parts of the value 'v' of the time format 'fmt' (0 to 8) and back. By the format's
// family: 0, 3, 6 minutes (by 60), 1, 4, 7 hundreds (by 100), 2, 5, 8 the two groups in BCD.
struct TTimeParts {
  qint64 hour = 0;
  qint64 minute = 0;
};
TTimeParts SplitTime(qint64 v, int fmt);
int ComposeTime(int fmt, int hour, int minute);
// Codes 0 to 8 are entered on the time value dialog, any other on the keypad.
inline bool IsTimeFormat(int fmt) {
  return fmt >= 0 && fmt <= 8;
}

// "Érték módosítása": on top, not modal, freed when it closes. It keeps the variable's ID, not the
// variable: the variable may be freed while the dialog is open, and is then left alone.
class TModValueForm : public QWidget {
  Q_OBJECT

 public:
  explicit TModValueForm(TScreens &screens);

  QPushButton *cyBitBtn1, *cyBitBtn2;
  QLabel *Info;
  QSpinBox *Hour, *Minute;
  QLabel *Min, *Max;
  // The display format code, and the limits in the variable's own encoding (none: no limit).
  int Fmt = 0;
  std::optional<int> Maximum, Minimum;
  // The ID of the variable being changed (0: none) and the object's Tag.
  int VarID = 0;
  int Tag = 0;

  // The parts of 'v' into the spin edits by Fmt.
  void SetValue(qint64 v);
  // The value the spin edits compose by Fmt.
  int Value() const;
  // "OKÉ": a value beyond a limit is warned of and written all the same (while the PLC can take
  // it); closes.
  void OkClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  // The limit labels red when the composed value is beyond them.
  void MarkLimits();
  QPointer<TScreens> screens;
};

} // namespace tarvindo
