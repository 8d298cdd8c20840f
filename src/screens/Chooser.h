// The drop-down chooser of a map button: one row per caption or picture of the button, the
// chosen row's number written straight to the variable's register.
#pragma once

#include <QPointer>
#include <QWidget>

class QTableWidget;

namespace tarvindo {

class TDataSet;
class TScreens;
class TVar;

// "Legördúlő menü": frameless, on top, closed (and freed) when it loses the focus. The rows hold
// a 32 × 32 picture, the caption and the value to write (the row's number).
class TLegorduloForm : public QWidget {
  Q_OBJECT

 public:
  explicit TLegorduloForm(TScreens &screens);

  QTableWidget *MenuGrid;
  // The variable to write; nullptr when the row's CaptionValue named none when it opened.
  TVar *VarItem = nullptr;
  // The ID of the button's Controls row.
  int Tag = 0;

  // Writes the value of row 'row' (without scaling, a bit of the register for a Bit variable),
  // after its user-event row, and closes.
  void MenuViewCellClick(int row);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QPointer<TScreens> screens;
};

// The chooser open now, or nullptr.
TLegorduloForm *Legordulo();

// Opens the chooser of the button 'button' whose row is 'row': filled from the lines of Caption
// and Files, at the button's point (20, 20) kept on the screen, the variable's current value's
// row selected. Without the variable nothing is shown.
void OpenLegordulo(TScreens &screens, QWidget *button, TDataSet &row);

} // namespace tarvindo
