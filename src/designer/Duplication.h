// Duplication of one map object into a grid of copies whose variable names advance from copy to
// copy, with the variables created as copies of the source's when asked; and its settings form.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QSpinBox;

namespace tarvindo {

class TDm;
class TSqlTable;
class TVar;
class TVars;

// The settings of one duplication (a DuplaT row).
struct TDuplaSettings {
  int Col = 3, Row = 3;
  int XGap = 2, YGap = 2;
  // "Sorról sorra", else column by column.
  bool RowByRow = true;
  // "N" no variables, "V" always new ones (unique names), "C" only those that do not exist.
  QChar WithVar = QLatin1Char('C');
  bool IncMain = true, IncMin = true, IncMax = true;
};

// DuplaT in the project (created when missing), holding one row with the defaults when empty.
std::unique_ptr<TSqlTable> OpenDuplaT(TDm &dm);
TDuplaSettings ReadDuplaSettings(TSqlTable &dupla);

// Copies the Controls row 'sourceId' into the cells of the grid other than (1, 1), each moved by
// the source's size plus the gaps and bound to the next variable names. A variable named that does
// not exist is created from the source's through ValuesSetsT. Throws EDatabaseError.
void DuplicateControl(TDm &dm, const TVars &vars, int sourceId, const TDuplaSettings &settings);

// Creates the variable 'fullName' as a copy of 'source' at the next free address of its PLC.
void CreateVarCopy(TDm &dm, const TVar &source, const QString &fullName);

// The form "Duplikálás" over the row of DuplaT; closing it posts a pending edit.
class TDuplikalForm : public QDialog {
  Q_OBJECT

 public:
  TDuplikalForm(TDm &dm, QWidget *parent = nullptr);
  ~TDuplikalForm() override;

  QSpinBox *ColEdit, *RowEdit, *XGapEdit, *YGapEdit;
  QButtonGroup *LeftToRightGroup; // 0 "Sorról sorra", 1 "Oszlopról oszlopra"
  QButtonGroup *WithVarGroup;     // 0 "N", 1 "V", 2 "C"
  QCheckBox *IncMainCheck, *IncMinCheck, *IncMaxCheck;
  // Help by keyword ("objektumduplikálás"); nothing when not set.
  std::function<void(const QString &keyword)> Help;

  TSqlTable &DuplaT() { return *dupla; }
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  std::unique_ptr<TSqlTable> dupla;
};

} // namespace tarvindo
