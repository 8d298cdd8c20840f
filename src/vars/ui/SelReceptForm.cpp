/*
 * Shows two grids side by side, the saved sets of SaveReceptT and the values of SaveReceptVarT,
 * over an accept and a cancel button. The constructor builds and wires everything. The dialog
 * itself answers just accepted or rejected; nothing here reads out the chosen row.
 */
#include "SelReceptForm.h"

#include "Dm.h"
#include "RecipeGrids.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TSelReceptForm::TSelReceptForm(TDm &dm, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelReceptForm"));
  setWindowTitle(QStringLiteral("Válassza ki a receptet."));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setProperty("helpKeyword", QStringLiteral("receptkiválasztás"));
  resize(760, 420);

  auto *saved = new TRecipeRowsModel(
      &dm.DataSet(QStringLiteral("SaveReceptT")), nullptr, {},
      {QStringLiteral("Nev"), QStringLiteral("Idopont"), QStringLiteral("Megjegyzes")}, {}, this);
  saved->SetReadOnly(true);
  SaveReceptView = NewRecipeGrid(saved, this);
  SaveReceptView->setObjectName(QStringLiteral("SaveReceptView"));
  // A double click on a saved set means acceptance, so it must not open a cell editor as well.
  SaveReceptView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *values = new TRecipeRowsModel(
      &dm.DataSet(QStringLiteral("SaveReceptVarT")), &dm.DataSet(QStringLiteral("ValuesSetsT")),
      {{QStringLiteral("Blokk"), QStringLiteral("Block")},
       {QStringLiteral("Név"), QStringLiteral("ValueName")}},
      {QStringLiteral("AValue")}, {{QStringLiteral("Leírás"), QStringLiteral("LongName")}}, this);
  // This model is not set read-only and its view keeps its edit triggers, unlike the one of the
  // saved sets.
  ValuesView = NewRecipeGrid(values, this);
  ValuesView->setObjectName(QStringLiteral("ValuesView"));
  connect(SaveReceptView, &QTableView::doubleClicked, this, &QDialog::accept);

  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(QStringLiteral("Mégse"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *grids = new QHBoxLayout;
  grids->addWidget(SaveReceptView, 1);
  grids->addWidget(ValuesView, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grids);
  layout->addLayout(buttons);
}

void TSelReceptForm::keyPressEvent(QKeyEvent *e) {
  // F1 is consumed when a help callback is set. Without one it goes on to QDialog, as do the other
  // keys, so that Escape still rejects and Enter still presses the default button.
  if (e->key() == Qt::Key_F1 && FormHelp) {
    FormHelp(QStringLiteral("receptkiválasztás"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
