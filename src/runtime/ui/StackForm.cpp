#include "StackForm.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "GridXlsx.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TStackForm::TStackForm(TDataSet &rows, int stackId, const QString &startKey, const QString &endKey,
                       QWidget *parent)
    : QDialog(parent), rows(rows), stackId(stackId), startKey(startKey), endKey(endKey) {
  setObjectName(QStringLiteral("StackForm"));
  setWindowTitle(QStringLiteral("Verem adatok"));
  resize(879, 528);
  auto *top = new QWidget(this);
  auto *topLayout = new QHBoxLayout(top);
  BitBtn1 = new QPushButton(QStringLiteral("Excel"), top);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  topLayout->addWidget(BitBtn1);
  topLayout->addStretch(1);
  connect(BitBtn1, &QPushButton::clicked, this, &TStackForm::BitBtn1Click);

  model = new TDataSetModel(&rows, this);
  model->SetReadOnly(true);
  QStringList columns{QStringLiteral("id"), QStringLiteral("KeyValue")};
  for (int i = 0; i < 10; ++i)
    columns << QStringLiteral("Value%1").arg(i);
  columns << QStringLiteral("Idopont");
  model->SetColumns(columns);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(model);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setColumnHidden(0, true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(Grid, 1);

  AskFileName = [this](const QString &proposed) {
    return QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("Excel fájlok (*.xlsx)"));
  };
}

void TStackForm::SetValueColumns(unsigned mask) {
  // Columns: id, KeyValue, Value0 .. Value9, Idopont.
  for (int n = 1; n <= 9; ++n)
    Grid->setColumnHidden(2 + n, !(mask & (1u << n)));
}

QString TStackForm::DefaultExportFile() const {
  const QString saved =
      TIniFile(ProgramIniPath()).ReadString(QStringLiteral("STACK"), QStringLiteral("FileName"), QString());
  if (!saved.isEmpty())
    return saved;
  return ProgramDir() + QStringLiteral("/VeremExcel/Stack") + QString::number(stackId) + QLatin1Char('_') +
         startKey + QLatin1Char('_') + endKey + QStringLiteral(".xlsx");
}

void TStackForm::BitBtn1Click() {
  QString file = AskFileName(DefaultExportFile());
  if (file.isEmpty())
    return;
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".xlsx");
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("A mappát nem lehet létrehozni: ") + QFileInfo(file).absolutePath());
    return;
  }
  ExportXlsx(file);
}

bool TStackForm::ExportXlsx(const QString &fileName) {
  QList<int> shown;
  for (int c = 0; c < model->columnCount(); ++c)
    if (!Grid->isColumnHidden(c))
      shown << c;
  const QString error = WriteGridXlsx(fileName, *model, shown);
  if (!error.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), error);
    return false;
  }
  return true;
}

} // namespace tarvindo
