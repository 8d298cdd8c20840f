// The chooser of variables that the data monitors' page opens to add lines (the variables whose
// history is saved) and the recipe page to add recipe variables (every variable), several of which
// can be chosen. The trends' variable chooser implements
// it; the shell attaches that.
#pragma once

#include <QList>

#include <optional>

class QWidget;

namespace tarvindo {

class TDm;

class ISavedVarChooser {
 public:
  virtual ~ISavedVarChooser() = default;
  // Shows the saved variables of 'dm' (SavedFieldsT) modally over 'parent' with several rows
  // selectable; the IDs of the rows chosen, in the list's order, or none after Cancel.
  virtual std::optional<QList<int>> ChooseSavedVars(TDm &dm, QWidget *parent) = 0;
  // The recipe page's "Változó hozzáadás": every variable of 'dm', saved or not, several rows
  // selectable, Enter confirming nothing; the IDs of the rows chosen, in the list's order, or none
  // after Cancel.
  virtual std::optional<QList<int>> ChooseRecipeVars(TDm &dm, QWidget *parent) = 0;
};

} // namespace tarvindo
