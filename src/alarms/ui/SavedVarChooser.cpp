#include "SavedVarChooser.h"

#include "DataSetModel.h"
#include "DialogButtons.h"
#include "Dm.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tarvindo {

TSavedVarFindForm::TSavedVarFindForm(TDm &dm, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VarFindForm"));
  setWindowTitle(QStringLiteral("Mentett változók"));
  auto *model = new TDataSetModel(&dm.DataSet(QStringLiteral("SavedFieldsT")), this);
  model->SetColumns({QStringLiteral("ID"), QStringLiteral("ValueName"), QStringLiteral("Block")});
  model->SetReadOnly(true);
  VarGrid = new QTableView(this);
  VarGrid->setObjectName(QStringLiteral("VarGrid"));
  VarGrid->setModel(model);
  VarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarGrid->horizontalHeader()->setStretchLastSection(true);
  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OK"), TEnterKey::Ok);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(VarGrid, 1);
  layout->addLayout(OkCancelRow(okCancel));
  resize(480, 400);
}

QList<int> TSavedVarFindForm::SelectedIDs() const {
  QModelIndexList rows = VarGrid->selectionModel()->selectedRows(0);
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
  QList<int> ids;
  for (const QModelIndex &row : rows)
    ids << row.data(Qt::EditRole).toInt();
  return ids;
}

std::optional<QList<int>> TSavedVarChooser::ChooseSavedVars(TDm &dm, QWidget *parent) {
  TSavedVarFindForm form(dm, parent);
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return form.SelectedIDs();
}

} // namespace tarvindo
