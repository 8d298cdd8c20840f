#include "ColorSchemaForm.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "HelpServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TColorSchemaForm::TColorSchemaForm(TDataSet &schemas, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ColorSchemaForm"));
  setWindowTitle(QStringLiteral("Színséma adatai"));
  SetHelpKeyword(this, QStringLiteral("színsémák"));
  auto *layout = new QVBoxLayout(this);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  auto *model = new TDataSetModel(&schemas, Grid);
  model->SetColumns({QStringLiteral("SchemaName")});
  model->SetReadOnly(true);
  Grid->setModel(model);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->horizontalHeader()->setStretchLastSection(true);
  if (schemas.Active() && !schemas.IsEmpty())
    Grid->selectRow(schemas.RecNo());
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [model](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  layout->addWidget(Grid, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = new QPushButton(QStringLiteral("OKÉ"), this);
  ok->setObjectName(QStringLiteral("OkBtn"));
  auto *cancel = new QPushButton(QStringLiteral("Mégse"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(320, 300);
}

} // namespace tarvindo
