// The chooser of saved variables that the data monitors' page opens to add lines: the variables
// whose history is saved, several of which can be chosen. The trend subsystem's variable finder
// takes its place when it comes; until then the least form below serves.
#pragma once

#include <QDialog>
#include <QList>

#include <optional>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDm;

class ISavedVarChooser {
 public:
  virtual ~ISavedVarChooser() = default;
  // Shows the saved variables of 'dm' (SavedFieldsT) modally over 'parent' with several rows
  // selectable; the IDs of the rows chosen, in the list's order, or none after Cancel.
  virtual std::optional<QList<int>> ChooseSavedVars(TDm &dm, QWidget *parent) = 0;
};

// The least form: the saved variables' ID, name and block in a grid, "OK" and "Mégse".
class TSavedVarFindForm : public QDialog {
  Q_OBJECT

 public:
  TSavedVarFindForm(TDm &dm, QWidget *parent = nullptr);

  // The IDs of the selected rows, in the grid's order.
  QList<int> SelectedIDs() const;

  QTableView *VarGrid;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;
};

class TSavedVarChooser : public ISavedVarChooser {
 public:
  std::optional<QList<int>> ChooseSavedVars(TDm &dm, QWidget *parent) override;
};

} // namespace tarvindo
