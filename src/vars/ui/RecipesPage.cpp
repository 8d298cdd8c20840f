/*
 * Builds the recipes page: four grids over the recipe tables, and buttons that hand each click to
 * TRecipes. The page holds no recipe logic of its own. Each grid moves the current record of its
 * dataset, and the commands work from those records, so the selection reaches them through the
 * datasets. The deletion of recipe variables is the exception: it gets a list of IDs, gathered by
 * SelectedReceptVarIDs from the rows selected in the grid.
 */
#include "RecipesPage.h"

#include "Dm.h"
#include "RecipeGrids.h"
#include "Recipes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The object name tells apart buttons with the same caption: three on this page read "Töröl" and
// two "Javít".
QPushButton *NewButton(const char *name, const QString &caption, QWidget *parent) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A titled box with a grid and its row of buttons.
QGroupBox *Box(const QString &title, QTableView *grid, const QList<QPushButton *> &buttons, QWidget *parent) {
  auto *box = new QGroupBox(title, parent);
  auto *row = new QHBoxLayout;
  for (QPushButton *b : buttons)
    row->addWidget(b);
  // The stretch takes up the spare width, keeping the buttons together at the left.
  row->addStretch();
  auto *layout = new QVBoxLayout(box);
  // Adding the grid to the layout makes it a child of the box, although it was created with the
  // page as its parent.
  layout->addWidget(grid);
  layout->addLayout(row);
  return box;
}

} // namespace

TRecipesPage::TRecipesPage(TDm &dm, TRecipes &recipes, QWidget *parent) : QWidget(parent), dm(dm) {
  setObjectName(QStringLiteral("RecipesPage"));
  // The four models share this one dataset to look up the columns of a variable; it belongs to the
  // data module.
  TDataSet *valuesSets = &dm.DataSet(QStringLiteral("ValuesSetsT"));
  // Builds a model owned by the page. 'vars' are columns looked up through the row's VarID,
  // 'fields' are the table's own; recipes and saved sets have no variable columns and pass an
  // empty list.
  const auto model = [&](const char *component, QList<TRecipeRowsModel::TVarColumn> vars, QStringList fields,
                         QList<TRecipeRowsModel::TVarColumn> trailing = {}) {
    return new TRecipeRowsModel(&dm.DataSet(QString::fromLatin1(component)), valuesSets, std::move(vars),
                                std::move(fields), std::move(trailing), this);
  };
  auto *receptModel = model("ReceptT", {}, {QStringLiteral("Recept")});
  // The definitions are changed through the record editor behind the buttons, not in the cells;
  // the saved sets below are treated the same way.
  receptModel->SetReadOnly(true);
  ReceptView = NewRecipeGrid(receptModel, this);
  ReceptView->setObjectName(QStringLiteral("ReceptView"));
  auto *varModel = model("ReceptVarT",
                         {{QStringLiteral("Blokk"), QStringLiteral("Block")},
                          {QStringLiteral("Név"), QStringLiteral("ValueName")},
                          {QStringLiteral("Cím"), QStringLiteral("WordNo")}},
                         {});
  // Several rows may be selected here, because DelReceptVarBtnClick takes a list of IDs.
  ReceptVarView = NewRecipeGrid(varModel, this, true);
  ReceptVarView->setObjectName(QStringLiteral("ReceptVarView"));
  auto *savedModel = model("SaveReceptT", {},
                           {QStringLiteral("Nev"), QStringLiteral("Idopont"), QStringLiteral("Megjegyzes")});
  savedModel->SetReadOnly(true);
  SaveReceptView = NewRecipeGrid(savedModel, this);
  SaveReceptView->setObjectName(QStringLiteral("SaveReceptView"));
  auto *valueModel = model("SaveReceptVarT",
                           {{QStringLiteral("Blokk"), QStringLiteral("Block")},
                            {QStringLiteral("Név"), QStringLiteral("ValueName")},
                            {QStringLiteral("Leírás"), QStringLiteral("LongName")}},
                           {QStringLiteral("AValue")});
  SaveReceptVarView = NewRecipeGrid(valueModel, this);
  SaveReceptVarView->setObjectName(QStringLiteral("SaveReceptVarView"));
  // SaveReceptVarView is left out on purpose: it is the one grid with cell editing, for the saved
  // AValue.
  for (QTableView *grid : {ReceptView, ReceptVarView, SaveReceptView})
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  UjReceptBtn = NewButton("UjReceptBtn", QStringLiteral("Új recept definícó"), this);
  EditReceptBtn = NewButton("EditReceptBtn", QStringLiteral("Javít"), this);
  DelReceptBtn = NewButton("DelReceptBtn", QStringLiteral("Töröl"), this);
  UjReceptVarBtn = NewButton("UjReceptVarBtn", QStringLiteral("Változó hozzáadás"), this);
  DelReceptVarBtn = NewButton("DelReceptVarBtn", QStringLiteral("Töröl"), this);
  ReceptMentesBtn = NewButton("ReceptMentesBtn", QStringLiteral("Új recept mentés"), this);
  ReceptEditBtn = NewButton("ReceptEditBtn", QStringLiteral("Javít"), this);
  DelReceptMentesBtn = NewButton("DelReceptMentesBtn", QStringLiteral("Töröl"), this);
  ReceptReloadBtn = NewButton("ReceptReloadBtn", QStringLiteral("Visszatöltés a PLC-be"), this);

  // The handlers copy this pointer, not the object. The page does not own the recipes, so they
  // must exist as long as its buttons can be clicked.
  TRecipes *r = &recipes;
  connect(UjReceptBtn, &QPushButton::clicked, this, [r] { r->UjReceptBtnClick(); });
  connect(EditReceptBtn, &QPushButton::clicked, this, [r] { r->EditReceptBtnClick(); });
  connect(DelReceptBtn, &QPushButton::clicked, this, [r] { r->DelReceptBtnClick(); });
  connect(UjReceptVarBtn, &QPushButton::clicked, this, [r] { r->UjReceptVarBtnClick(); });
  connect(DelReceptVarBtn, &QPushButton::clicked, this,
          [this, r] { r->DelReceptVarBtnClick(SelectedReceptVarIDs()); });
  connect(ReceptMentesBtn, &QPushButton::clicked, this, [r] { r->ReceptMentesBtnClick(); });
  connect(ReceptEditBtn, &QPushButton::clicked, this, [r] { r->ReceptEditBtnClick(); });
  connect(DelReceptMentesBtn, &QPushButton::clicked, this, [r] { r->DelReceptMentesBtnClick(); });
  connect(ReceptReloadBtn, &QPushButton::clicked, this, [r] { r->ReceptReloadBtnClick(); });

  // The stretch factors 1 and 2 give the right-hand box two thirds of the spare width in both
  // rows, since the variable grids have more columns to show.
  auto *top = new QHBoxLayout;
  top->addWidget(
      Box(QStringLiteral("Recept definíciók"), ReceptView, {UjReceptBtn, EditReceptBtn, DelReceptBtn}, this),
      1);
  top->addWidget(
      Box(QStringLiteral("Recept változók"), ReceptVarView, {UjReceptVarBtn, DelReceptVarBtn}, this), 2);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(Box(QStringLiteral("Elmentett receptek"), SaveReceptView,
                        {ReceptMentesBtn, ReceptEditBtn, DelReceptMentesBtn}, this),
                    1);
  bottom->addWidget(Box(QStringLiteral("Mentett értékek"), SaveReceptVarView, {ReceptReloadBtn}, this), 2);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Equal factors share the height evenly between the definitions above and the saved sets below.
  layout->addLayout(top, 1);
  layout->addLayout(bottom, 1);
}

// Turns the selected grid rows into IDs by reading the records behind them. No selection gives an
// empty list, with which DelReceptVarBtnClick deletes nothing.
QList<int> TRecipesPage::SelectedReceptVarIDs() const {
  QList<int> ids;
  TDataSet &rows = dm.DataSet(QStringLiteral("ReceptVarT"));
  // The position of the ID field is the same for every row, so it is looked up once, before the
  // loop.
  const int idField = rows.TableDef().IndexOf(QStringLiteral("ID"));
  for (const QModelIndex &index : ReceptVarView->selectionModel()->selectedRows()) {
    TRecord record;
    // The grid's row number is used as the number of the visible row in the dataset. A row that
    // can no longer be read is left out, so no made-up ID reaches the deletion.
    if (rows.VisibleRow(index.row(), record))
      ids << record.value(idField).toInt();
  }
  return ids;
}

} // namespace tarvindo
