// The chooser of variables: a searchable grid of the saved variables, with the settings of a chart
// line in the chart-line mode. The mode is fixed when the form is made, from two program-wide
// switches the caller sets before and clears after its dialog.
#pragma once

#include "SavedVarChooser.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSet;
class TDm;
class TFilterGrid;
class TMemTable;
class TRowBinder;
class TSqlQuery;

// The mode switches (false at start-up): chart line, monitor, else the variable list.
extern bool VarFindChartMode;
extern bool VarFindMonitorMode;

class TVarFindForm : public QDialog {
  Q_OBJECT

 public:
  // 'dm' gives the variables, the lookup lists and, in the chart-line mode, the current page's
  // lines, whose number picks the line's default colour and style.
  explicit TVarFindForm(TDm &dm, QWidget *parent = nullptr);
  ~TVarFindForm() override;

  // The saved variables (chart-line and monitor modes); its current row is the chosen variable.
  TDataSet &SavedFieldsQ();
  // The line settings of the chart-line mode: one row, in insert state while the form lives.
  TDataSet &GrafikonLinesT();
  // Positions the grid on the variable 'id'; false when it is not listed.
  bool LocateVar(int id);
  // The ID of the chosen variable; null when none.
  QVariant ChosenID();
  // The IDs of the selected rows, in the grid's order.
  QList<int> SelectedIDs() const;
  // The current variable is a bit (TypeI 1 or 11).
  bool IsBitVar();
  // Stair of the line row, shown at once.
  void SetStair(bool on);
  // The line panel shows the line row again (after a caller copied into it).
  void LoadLine();

  // --- Variable-list mode ------------------------------------------------------------------------
  // The copy of the variable table the grid edits; a posted row is written back to the data
  // module's ValuesSetsT. Filtered by the name list unless the caller switches that off.
  TDataSet &ValuesSetsT();
  // The names shown: each a ValueName or Block.ValueName, compared without regard to case. The
  // grid goes to the first one (by block and name, or by name in any block).
  void SetExistLst(const QStringList &names);
  QStringList ExistLst;
  // The copy shows every variable (true) or only those of the name list (false, at the opening).
  void SetAllVariables(bool all);

  // When set, closing the form frees it.
  bool FreeOnClose = false;

  TFilterGrid *VarView;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;
  QWidget *ButtonPanel;
  QWidget *LinePanel;
  QCheckBox *StairCheck;
  QCheckBox *InvertCheck;

 protected:
  void closeEvent(QCloseEvent *e) override;

 private:
  void BuildLinePanel(TDm &dm);
  // A single click on a row of a bit variable sets Stair of the line.
  void VarViewCellClick(const QModelIndex &index);

  // The grid's current row is the current record of 'd'.
  void ShowCurrent(TDataSet &d);
  // Fills the copy from the project's variables.
  void FillValuesSets();
  // A row of the copy was posted: the same variable of the data module takes its values.
  void WriteBack(TDataSet &row);

  TDm &dm;
  bool chartMode;
  bool listMode;
  std::unique_ptr<TSqlQuery> savedFieldsQ;
  std::unique_ptr<TMemTable> valuesSetsT;
  std::unique_ptr<TMemTable> lineRow;
  TRowBinder *lineBinder = nullptr;
};

// The chooser of the data monitors' lines (the form in the monitor mode) and of a recipe's
// variables (the variable-list mode over every variable); several rows selectable.
class TVarFindChooser : public ISavedVarChooser {
 public:
  std::optional<QList<int>> ChooseSavedVars(TDm &dm, QWidget *parent) override;
  std::optional<QList<int>> ChooseRecipeVars(TDm &dm, QWidget *parent) override;
};

} // namespace tarvindo
