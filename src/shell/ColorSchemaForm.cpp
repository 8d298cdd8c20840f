#include "ColorSchemaForm.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "DialogButtons.h"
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
  layout->addLayout(OkCancelRow(NewOkCancelButtons(this, QStringLiteral("OKÉ"))));
  resize(320, 300);
}

} // namespace tarvindo
