#include "FelbontasForm.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "FontString.h"
#include "FontText.h"
#include "HelpServices.h"
#include "RecordEditing.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

void EditUnlessEditing(TDataSet &d) {
  if (d.State() != TDataSetState::Edit && d.State() != TDataSetState::Insert)
    d.Edit();
}

} // namespace

TFelbontasForm::TFelbontasForm(TDataSet &felbontas, IRecordEditor &editor, QWidget *parent)
    : QDialog(parent), felbontas(felbontas) {
  setObjectName(QStringLiteral("FelbontasForm"));
  setWindowTitle(QStringLiteral("Felbontások"));
  SetHelpKeyword(this, QStringLiteral("felbontások"));
  model = new TDataSetModel(&felbontas, this);
  model->SetColumns({QStringLiteral("Felbontas")});
  model->SetReadOnly(true);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(model);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->horizontalHeader()->setStretchLastSection(true);
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  const auto button = [this](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  NewBtn = button("NewBtn", QStringLiteral("Új"));
  ModBtn = button("ModBtn", QStringLiteral("Módosít"));
  DelBtn = button("DelBtn", QStringLiteral("Töröl"));
  OkBtn = button("OkBtn", QStringLiteral("OKÉ"));
  connect(NewBtn, &QPushButton::clicked, this, [this, &editor] {
    editor.TorzsNewRecord(this->felbontas);
    ShowCurrent();
  });
  connect(ModBtn, &QPushButton::clicked, this, [this, &editor] {
    if (!this->felbontas.IsEmpty())
      editor.TorzsModRecord(this->felbontas);
    ShowCurrent();
  });
  connect(DelBtn, &QPushButton::clicked, this, [this, &editor] {
    if (!this->felbontas.IsEmpty())
      editor.TorzsDelRecord(this->felbontas);
    ShowCurrent();
  });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {NewBtn, ModBtn, DelBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  resize(320, 360);
  ShowCurrent();
}

void TFelbontasForm::ShowCurrent() {
  if (felbontas.Active() && !felbontas.IsEmpty())
    Grid->selectRow(felbontas.VisibleRowOfCurrent());
}

bool FelbontasBtnClick(TDataSet &felbontas, TDataSet &settings, IRecordEditor &editor, QWidget *parent) {
  TFelbontasForm form(felbontas, editor, parent);
  if (form.exec() != QDialog::Accepted || !felbontas.Active() || felbontas.IsEmpty())
    return false;
  EditUnlessEditing(settings);
  settings.FieldByName("Felbontas").SetAsInteger(felbontas.FieldByName("ID").AsInteger());
  return true;
}

bool AlarmFontBtnClick(QWidget *alarmText, TDataSet &settings, const TFontChooser &chooseFont) {
  if (!alarmText)
    return false;
  const std::optional<QFont> chosen = chooseFont(alarmText->font());
  if (!chosen)
    return false;
  QFont unused;
  qint32 color = clWindowText;
  StringToFont(settings.FieldByName("AlarmFont").AsString(), unused, color);
  alarmText->setFont(*chosen);
  EditUnlessEditing(settings);
  settings.FieldByName("AlarmFont").SetAsString(FontToString(*chosen, color));
  return true;
}

} // namespace tarvindo
