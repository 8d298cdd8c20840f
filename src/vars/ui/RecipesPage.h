// The settings page "Receptek": the recipe definitions, the variables of the selected recipe, its
// saved sets ("Elmentett receptek") and the values of the selected set, each grid with its buttons.
#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDm;
class TRecipes;

class TRecipesPage : public QWidget {
  Q_OBJECT

 public:
  TRecipesPage(TDm &dm, TRecipes &recipes, QWidget *parent = nullptr);

  QTableView *ReceptView, *ReceptVarView, *SaveReceptView, *SaveReceptVarView;
  QPushButton *UjReceptBtn, *EditReceptBtn, *DelReceptBtn;
  QPushButton *UjReceptVarBtn, *DelReceptVarBtn;
  QPushButton *ReceptMentesBtn, *ReceptEditBtn, *DelReceptMentesBtn, *ReceptReloadBtn;

  // The IDs of the ReceptVar rows selected in the grid, in the order they were selected.
  QList<int> SelectedReceptVarIDs() const;

 private:
  TDm &dm;
};

} // namespace tarvindo
