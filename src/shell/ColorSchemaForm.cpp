#include "ColorSchemaForm.h"

#include "ColorSchema.h"
#include "ColorSchemaEditor.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "DialogButtons.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "HelpServices.h"
#include "Messages.h"
#include "RecordEditing.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

bool Editing(const TDataSet &d) {
  return d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert;
}

QTableView *SchemaGrid(QWidget *parent, TDataSetModel *model) {
  auto *grid = new QTableView(parent);
  grid->setObjectName(QStringLiteral("Grid"));
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

} // namespace

TColorSchemaForm::TColorSchemaForm(TDataSet &schemas, TColorSchemaList &list, QWidget *parent)
    : QDialog(parent), schemas(schemas), list(list) {
  setObjectName(QStringLiteral("ColorSchemaForm"));
  setWindowTitle(QStringLiteral("Színséma adatai"));
  SetHelpKeyword(this, QStringLiteral("színsémák"));
  model = new TDataSetModel(&schemas, this);
  model->SetColumns({QStringLiteral("SchemaName")});
  model->SetReadOnly(true);
  Grid = SchemaGrid(this, model);
  Grid->setMaximumWidth(220);
  Editor = new TColorSchemaEditor(schemas, list, TColorSchemaEditor::TMode::Dialog, this);
  if (schemas.Active() && !schemas.IsEmpty())
    Grid->selectRow(schemas.VisibleRowOfCurrent());
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (!current.isValid() || current.row() == this->schemas.VisibleRowOfCurrent())
              return;
            // Leaving an edited row keeps its changes, as a grid does.
            if (Editing(this->schemas))
              this->schemas.Post();
            model->SelectRow(current.row());
            Editor->Load();
            Editor->CalcColors();
          });
  const TOkCancelButtons buttons = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = buttons.Ok;
  CancelBtn = buttons.Cancel;
  auto *body = new QHBoxLayout;
  body->addWidget(Grid);
  body->addWidget(Editor, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(OkCancelRow(buttons));
}

void TColorSchemaForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  Editor->Load();
  Editor->SetTestPosition(30);
}

void TColorSchemaForm::done(int result) {
  if (Editing(schemas)) {
    if (result == QDialog::Accepted) {
      try {
        schemas.Post();
      } catch (...) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Nem sikerült tárolni az adatot.\n\n") + CurrentExceptionText());
        return;
      }
    } else {
      schemas.Cancel();
      // The samples put the edited values into the row's schema object: it takes the stored ones back.
      if (schemas.Active() && !schemas.IsEmpty())
        list.Update(schemas);
    }
  }
  QDialog::done(result);
}

TColorSchemaPage::TColorSchemaPage(TDataSet &schemas, TColorSchemaList &list, IRecordEditor &editor,
                                   QObject *messageTarget, QWidget *parent)
    : QWidget(parent), schemas(schemas), list(list), editor(editor), messageTarget(messageTarget) {
  setObjectName(QStringLiteral("ColorsTab"));
  SetHelpKeyword(this, QStringLiteral("színsémák"));
  model = new TDataSetModel(&schemas, this);
  model->SetColumns({QStringLiteral("SchemaName"), QStringLiteral("MaxColors")});
  model->SetReadOnly(true);
  Grid = SchemaGrid(this, model);
  Grid->setMaximumWidth(260);
  Editor = new TColorSchemaEditor(schemas, list, TColorSchemaEditor::TMode::Tab, this);
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid() && current.row() != this->schemas.VisibleRowOfCurrent())
              model->SelectRow(current.row());
          });
  connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
    if (index.isValid())
      GridDblClick(index.row());
  });
  // The editors follow the current row wherever it moves.
  for (auto signal : {&TDataSet::Scrolled, &TDataSet::DataChanged})
    connect(&schemas, signal, this, [this] {
      if (!Editing(this->schemas))
        Editor->Load();
    });
  const auto button = [this](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  NewBtn = button("NewBtn", QStringLiteral("Új szín séma"));
  ModBtn = button("ModBtn", QStringLiteral("Módosít"));
  DelBtn = button("DelBtn", QStringLiteral("Töröl"));
  const auto guarded = [this](auto body) {
    return [this, body] {
      if (this->messageTarget)
        postMessage(this->messageTarget, WM_EnterDesign);
      try {
        body();
      } catch (...) {
        ErrorChannel().WErrorInfo(CurrentExceptionText());
      }
      ShowCurrent();
    };
  };
  connect(NewBtn, &QPushButton::clicked, this,
          guarded([this] { this->editor.TorzsNewRecord(this->schemas); }));
  connect(ModBtn, &QPushButton::clicked, this, guarded([this] {
            if (!this->schemas.IsEmpty())
              this->editor.TorzsModRecord(this->schemas);
          }));
  connect(DelBtn, &QPushButton::clicked, this, guarded([this] {
            if (!this->schemas.IsEmpty())
              this->editor.TorzsDelRecord(this->schemas);
          }));
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {NewBtn, ModBtn, DelBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto *left = new QVBoxLayout;
  left->addWidget(Grid, 1);
  // The editor's four colour columns and samples are wider than the main window's least width:
  // they scroll rather than widen every page of the window past a small screen.
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(Editor);
  auto *body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(scroll, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(body, 1);
  ShowCurrent();
}

void TColorSchemaPage::ShowCurrent() {
  if (schemas.Active() && !schemas.IsEmpty())
    Grid->selectRow(schemas.VisibleRowOfCurrent());
  Editor->Load();
}

void TColorSchemaPage::GridDblClick(int row) {
  model->SelectRow(row);
  TColorSchemaForm form(schemas, list, this);
  form.exec();
  ShowCurrent();
}

} // namespace tarvindo
