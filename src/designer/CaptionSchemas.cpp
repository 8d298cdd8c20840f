/*
 * Shows the caption schemas in a grid with buttons and carries each posted schema over to the
 * objects that use it. The grid's model allows editing in the colour column alone, through a combo
 * box, while the buttons pass the dataset to the host's record editor. Hooks on the shared dataset
 * note the colour schema before a change and compare it after the post, so the objects' colours
 * are rewritten only if it differs. The page sets these hooks when it is built and must clear them
 * when it goes.
 */
#include "CaptionSchemas.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "LibraryPagesHost.h"
#include "MessageBoxes.h"
#include "RecordEditing.h"
#include "SqlDataSet.h"

#include <QComboBox>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvindo {

namespace {

// Position of ColorSchemaID in the list given to SetColumns (0 CaptionName, 1 Caption, 2
// ColorSchemaID). The flags, the delegate and the Delete key rely on it, so a new column order
// must change it too.
constexpr int kColorColumn = 2;

// Only the colour schema is chosen in the grid; the texts change through the record editor.
class TCaptionsModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags fl = TDataSetModel::flags(index);
    // The flag is only taken away, never added, so a cell the base model keeps read-only stays so.
    if (index.column() != kColorColumn)
      fl &= ~Qt::ItemIsEditable;
    return fl;
  }
};

// The stored value of a grid cell (the grid shows the looked-up name).
QVariant StoredValue(const QModelIndex &index) {
  auto *model = qobject_cast<const TDataSetModel *>(index.model());
  TDataSet *data = model ? model->DataSet() : nullptr;
  TRecord row;
  const int field = model ? model->FieldOfColumn(index.column()) : -1;
  // A null result can mean a null field, but also a column without a field or a row that is no
  // longer there; the callers treat them alike.
  if (!data || field < 0 || !data->VisibleRow(index.row(), row))
    return QVariant();
  return row.value(field);
}

// The colour schemas by name; the choice is posted at once.
class TColorSchemaDelegate : public QStyledItemDelegate {
 public:
  TColorSchemaDelegate(TDataSet &colorSchemas, QObject *parent)
      : QStyledItemDelegate(parent), colorSchemas(&colorSchemas) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ColorSchemaCombo"));
    // The empty entry carries a null value: choosing it removes the colour schema, and as index 0
    // it is also the fallback in setEditorData.
    combo->addItem(QString(), QVariant());
    if (colorSchemas && colorSchemas->Active()) {
      for (int i = 0, n = colorSchemas->VisibleRowCount(); i < n; ++i) {
        TRecord row;
        if (colorSchemas->VisibleRow(i, row))
          combo->addItem(row.value(colorSchemas->TableDef().IndexOf(QStringLiteral("SchemaName"))).toString(),
                         row.value(colorSchemas->TableDef().IndexOf(QStringLiteral("ID"))).toInt());
      }
    }
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so filling
    // the editor doesn't post anything. The cast is needed because createEditor is const and the
    // signal is not.
    connect(combo, &QComboBox::activated, combo,
            [this, combo] { emit const_cast<TColorSchemaDelegate *>(this)->commitData(combo); });
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    const QVariant stored = StoredValue(index);
    // Null, or an ID no longer in the list, gives -1, which the next line raises to 0, the empty
    // entry.
    const int at = stored.isNull() ? -1 : combo->findData(stored.toInt());
    combo->setCurrentIndex(std::max(at, 0));
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    const QVariant stored = StoredValue(index);
    const QVariant chosen = combo->currentData();
    // Writes only a real change: stored 3 and chosen 3 does nothing, stored 3 and the empty entry
    // writes null. This matters because the view may commit again on closing the editor, and each
    // post rewrites the linked objects.
    if (chosen.isNull() != stored.isNull() || (!chosen.isNull() && chosen.toInt() != stored.toInt()))
      model->setData(index, chosen);
  }

 private:
  // Turns null if the dataset is destroyed first; createEditor then offers just the empty entry.
  QPointer<TDataSet> colorSchemas;
};

} // namespace

void ChangeCaptionSchema(TDm &dm, bool colorSchemaChanged) {
  // A correlated update: the project is one SQLite file, and the objects of every schema are set.
  QString sql = QStringLiteral("UPDATE Controls SET Caption = (SELECT s.Caption FROM CaptionSchema s WHERE "
                               "s.ID = Controls.CaptionSchemaID)");
  // A schema without a colour schema sets the objects' ColorSchema to NULL here. When the flag is
  // false, the colours the objects have are left alone.
  if (colorSchemaChanged)
    sql += QStringLiteral(", ColorSchema = (SELECT s.ColorSchemaID FROM CaptionSchema s WHERE s.ID = "
                          "Controls.CaptionSchemaID)");
  // Without this condition, objects that name no existing schema would lose their Caption, since
  // the subquery gives NULL for them.
  sql += QStringLiteral(" WHERE CaptionSchemaID IN (SELECT ID FROM CaptionSchema)");
  dm.Connection.Exec(sql);
  // The statement bypasses the dataset, so an open ControlsT would go on showing the old rows.
  if (dm.HasDataSet(QStringLiteral("ControlsT"))) {
    TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
    if (controls.Active())
      controls.Refresh();
  }
}

TCaptionSchemaPage::TCaptionSchemaPage(TDm &dm, ILibraryPagesHost &host, QWidget *parent)
    : QWidget(parent), dm(dm), host(host), schemas(&dm.DataSet(QStringLiteral("CaptionSchemaT"))) {
  setObjectName(QStringLiteral("CaptionsTab"));
  // Assigning replaces any handler already there, so two such pages must not live at the same time
  // on one data module.
  schemas->BeforeInsert = [this](TDataSet &) { CaptionSchemaTBeforeInsert(); };
  schemas->BeforeEdit = [this](TDataSet &) { CaptionSchemaTBeforeEdit(); };
  schemas->AfterPost = [this](TDataSet &d) { CaptionSchemaTAfterPost(d); };

  model = new TCaptionsModel(schemas, this);
  model->SetColumns(
      {QStringLiteral("CaptionName"), QStringLiteral("Caption"), QStringLiteral("ColorSchemaID")});
  // The colour schema table is optional; without it the grid gets neither the name lookup nor the
  // combo box.
  TDataSet *colorSchemas =
      dm.HasDataSet(QStringLiteral("ColorSchemaT")) ? &dm.DataSet(QStringLiteral("ColorSchemaT")) : nullptr;
  if (colorSchemas)
    model->SetDisplayLookup(QStringLiteral("ColorSchemaID"), colorSchemas, QStringLiteral("ID"),
                            QStringLiteral("SchemaName"));
  CaptionsView = new QTableView(this);
  CaptionsView->setObjectName(QStringLiteral("CaptionsView"));
  CaptionsView->setModel(model);
  CaptionsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  CaptionsView->setSelectionMode(QAbstractItemView::SingleSelection);
  CaptionsView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
  CaptionsView->horizontalHeader()->setStretchLastSection(true);
  if (colorSchemas)
    CaptionsView->setItemDelegateForColumn(kColorColumn,
                                           new TColorSchemaDelegate(*colorSchemas, CaptionsView));
  CaptionsView->installEventFilter(this);
  connect(model, &TDataSetModel::EditFailed, this, [](const QString &message) { ShowMessageBox(message); });
  // Moves the dataset along with the grid, because the buttons hand over only the dataset and so
  // act on its current record.
  connect(CaptionsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  auto button = [this](const char *name, const QString &caption, void (TCaptionSchemaPage::*click)()) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // The grid is brought back to the dataset's current record after each click, since the record
    // editor may have moved it.
    connect(b, &QPushButton::clicked, this, [this, click] {
      Guarded([&] { (this->*click)(); });
      ShowCurrent();
    });
    return b;
  };
  NewCaptionsBtn =
      button("NewCaptionsBtn", QStringLiteral("Új szöveg séma"), &TCaptionSchemaPage::NewCaptionsBtnClick);
  EditCaptionsBtn =
      button("EditCaptionsBtn", QStringLiteral("Módosít"), &TCaptionSchemaPage::EditCaptionsBtnClick);
  DelCaptionsBtn =
      button("DelCaptionsBtn", QStringLiteral("Töröl"), &TCaptionSchemaPage::DelCaptionsBtnClick);
  auto *row = new QHBoxLayout;
  for (QPushButton *b : {NewCaptionsBtn, EditCaptionsBtn, DelCaptionsBtn})
    row->addWidget(b);
  row->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(CaptionsView);
}

TCaptionSchemaPage::~TCaptionSchemaPage() {
  // The hooks capture this page, so they must not outlive it. The dataset may already be gone,
  // hence the test.
  if (schemas) {
    schemas->BeforeInsert = nullptr;
    schemas->BeforeEdit = nullptr;
    schemas->AfterPost = nullptr;
  }
}

bool TCaptionSchemaPage::eventFilter(QObject *watched, QEvent *event) {
  // Delete on the colour schema cell clears it.
  if (watched == CaptionsView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && CaptionsView->currentIndex().isValid() &&
      CaptionsView->currentIndex().column() == kColorColumn) {
    // Goes through the same model call as a choice in the combo box; returning true keeps the key
    // from the grid.
    model->setData(CaptionsView->currentIndex(), QVariant());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TCaptionSchemaPage::NewCaptionsBtnClick() {
  host.RecordEditor().TorzsNewRecord(*schemas);
}

void TCaptionSchemaPage::EditCaptionsBtnClick() {
  if (schemas->Active() && !schemas->IsEmpty())
    host.RecordEditor().TorzsModRecord(*schemas);
}

void TCaptionSchemaPage::DelCaptionsBtnClick() {
  if (schemas->Active() && !schemas->IsEmpty())
    host.RecordEditor().TorzsDelRecord(*schemas);
}

// A new schema counts as having no colour schema, so posting it with one is a change and posting
// it without one is not.
void TCaptionSchemaPage::CaptionSchemaTBeforeInsert() {
  oldColorSchemaID.clear();
}

void TCaptionSchemaPage::CaptionSchemaTBeforeEdit() {
  oldColorSchemaID = schemas->FieldByName("ColorSchemaID").AsString();
}

// Runs after the record is stored, so a failed update of the objects is reported while the schema
// stays posted. The IDs are compared as text: "3" to "5" also rewrites the colours, "3" to "3"
// only the captions.
void TCaptionSchemaPage::CaptionSchemaTAfterPost(TDataSet &posted) {
  try {
    ChangeCaptionSchema(dm, posted.FieldByName("ColorSchemaID").AsString() != oldColorSchemaID);
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(e.Message());
  }
}

void TCaptionSchemaPage::ShowCurrent() {
  if (!schemas->Active() || schemas->IsEmpty())
    return;
  // RecNo is used as a row index counted from 0; one outside the model's rows leaves the selection
  // as it is.
  const int row = schemas->RecNo();
  if (row >= 0 && row < model->rowCount())
    CaptionsView->selectRow(row);
}

} // namespace tarvindo
