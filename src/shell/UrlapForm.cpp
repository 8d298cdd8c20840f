/*
 * Shows the rows of one form's table in a grid and lets the user filter, add, change, delete,
 * acknowledge, print and export them. Two datasets work side by side: 'query' is what the grid
 * shows, 'tableT' is what gets edited, and the ID field ties them together. A change therefore
 * runs LocateCurrent, then the editor, then AfterChange, which runs the query again. The
 * one-window filter lives in 'filterT', from whose row FilterQuery builds the SQL. Tables are set
 * up at the first show, not in the constructor, and the window closes itself when another window
 * of the program becomes active.
 */
#include "UrlapForm.h"

#include "DataSetModel.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FormPlacement.h"
#include "GridXlsx.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace tarvindo {

namespace {

const QString kPlacement = QStringLiteral("UrlapForm");

// The grid of the query with the data table's titles: a query's fields carry none.
class TUrlapModel : public TDataSetModel {
 public:
  TUrlapModel(TDataSet *query, const TTableDef &titles, QObject *parent)
      : TDataSetModel(query, parent), titles(titles) {}
  // Goes from the column to the query's field and from its name to the table definition. A field
  // that is unknown there, or has an empty label, keeps the base class's heading.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && DataSet()) {
      const int f = FieldOfColumn(section);
      if (f >= 0 && f < DataSet()->FieldCount())
        if (const TFieldDef *d = titles.Find(DataSet()->Fields(f).FieldName()); d && !d->label.isEmpty())
          return d->label;
    }
    return TDataSetModel::headerData(section, orientation, role);
  }

 private:
  // A reference to the form's gridDef, which is still empty when the model is made; the titles
  // FirstActivation puts there later are seen without a new model.
  const TTableDef &titles;
};

QString DefaultExcelDialog(QWidget *parent, const QString &start) {
  return QFileDialog::getSaveFileName(parent, QString(), start,
                                      QStringLiteral("Excel fájlok (*.xlsx);;Minden fájl (*.*)"));
}

} // namespace

TUrlapForm::TUrlapForm(TDm &dm, IRecordEditor &editor, TUrlapFormHooks hooks, QWidget *parent)
    : QDialog(parent), dm(dm), editor(editor), hooks(std::move(hooks)) {
  // Closing deletes the object, so it has to be created with new, and a pointer to it is no longer
  // valid after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setProperty("helpKeyword", QStringLiteral("űrlapadatok"));
  // The window opens table objects of its own from the shared definitions, so moving through them
  // does not move the data module's datasets.
  urlapT = std::make_unique<TSqlTable>(dm.DataSet(QStringLiteral("UrLapT")).TableDef(), &dm.Connection);
  urlapT->SetName(QStringLiteral("UrLapT"));
  urlapListT = std::make_unique<TSqlTable>(dm.DataSet(QStringLiteral("UrLapListT")).TableDef(), &dm.Connection);
  urlapListT->SetName(QStringLiteral("UrLapListT"));
  query = std::make_unique<TSqlQuery>(&dm.ConnectData);
  query->SetName(QStringLiteral("UrlapTableTQ"));

  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  const auto button = [&](const QString &text, void (TUrlapForm::*slot)()) {
    auto *b = new QPushButton(text, this);
    bar->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  SzuresBtn = button(QStringLiteral("Adatszűrés"), &TUrlapForm::SzuresBtnClick);
  UjBtn = button(QStringLiteral("Új rögzítendő adatsor"), &TUrlapForm::UjBtnClick);
  ModBtn = button(QStringLiteral("Módosít"), &TUrlapForm::ModBtnClick);
  TorolBtn = button(QStringLiteral("Töröl"), &TUrlapForm::TorolBtnClick);
  Nyomtatvany1Btn = new QPushButton(QStringLiteral("Nyomtatvány 1."), this);
  Nyomtatvany2Btn = new QPushButton(QStringLiteral("Nyomtatvány 2."), this);
  // The second capture is spelled out because C++17 lambdas cannot capture a structured binding by
  // its plain name.
  for (auto [b, which] : {std::pair{Nyomtatvany1Btn, 1}, std::pair{Nyomtatvany2Btn, 2}}) {
    bar->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, which = which] { NyomtatvanyClick(which); });
  }
  ExcelBtn = button(QStringLiteral("Excel"), &TUrlapForm::ExcelBtnClick);
  bar->addStretch();
  RendbenBtn = new QPushButton(QStringLiteral("Rendben"), this);
  bar->addWidget(RendbenBtn);
  connect(RendbenBtn, &QPushButton::clicked, this, &QDialog::close);
  layout->addLayout(bar);

  urlapTableView = new QTableView(this);
  urlapTableView->setObjectName(QStringLiteral("urlapTableView"));
  urlapTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  urlapTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  model = new TUrlapModel(query.get(), gridDef, this);
  // Cells are not typed into: changes go through the record editor, or through the click handler
  // below for the acknowledgement.
  model->SetReadOnly(true);
  urlapTableView->setModel(model);
  layout->addWidget(urlapTableView);
  connect(urlapTableView, &QTableView::clicked, this, [this](const QModelIndex &index) {
    // The row is selected first, because the field values read below are those of the query's
    // current row.
    model->SelectRow(index.row());
    const int f = model->FieldOfColumn(index.column());
    if (acknowledge && f >= 0 &&
        query->Fields(f).FieldName().compare(QLatin1String("Acknowledge"), Qt::CaseInsensitive) == 0)
      SetAcknowledge(!query->Fields(f).AsBoolean());
  });
  resize(800, 500);
  TFormPlacement(kPlacement).Restore(this);
}

TUrlapForm::~TUrlapForm() {
  // Another window may have bound them since: only this window's own datasets are let go.
  if (TUrlapReportLinks *links = hooks.ReportLinks)
    for (TReportDataLink *l : {&links->form, &links->table, &links->filter})
      if (l->dataSet == urlapT.get() || l->dataSet == query.get() || (filterT && l->dataSet == filterT.get()) ||
          (tableT && l->dataSet == tableT.get()))
        l->Detach();
  // filterT and tableT are null when the window was never shown or no table could be made.
  for (TDataSet *d : std::initializer_list<TDataSet *>{urlapT.get(), query.get(), urlapListT.get(), filterT.get(),
                                                       tableT.get()})
    if (d) {
      // An exception leaving a destructor would end the program, so each close is caught on its
      // own.
      try {
        d->Close();
      } catch (const std::exception &) {
        // closing goes on with the next table
      }
    }
}

// Counts the dialogs this window has opened, so that changeEvent does not take losing the focus to
// one of them for a reason to close. The guard lowers the count after the dialog's result is made,
// and also when it throws; a counter rather than a flag lets calls nest. The deduced return type
// needs this definition ahead of its first use.
template <typename F> auto TUrlapForm::OwnDialog(F dialog) {
  ++ownDialogs;
  struct TLeave {
    int &n;
    ~TLeave() { --n; }
  } leave{ownDialogs};
  return dialog();
}

void TUrlapForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (Elso) {
    Elso = false;
    FirstActivation();
  }
}

void TUrlapForm::changeEvent(QEvent *e) {
  QDialog::changeEvent(e);
  // activeWindow() is null when the focus went to another program, and then the window stays open.
  // It closes only for another window of this program, after the first show and with no dialog of
  // its own running.
  if (e->type() == QEvent::ActivationChange && !Elso && !isActiveWindow() && ownDialogs == 0 &&
      QApplication::activeWindow() && QApplication::activeWindow() != this)
    close();
}

void TUrlapForm::closeEvent(QCloseEvent *e) {
  TFormPlacement(kPlacement).Save(this);
  QDialog::closeEvent(e);
}

void TUrlapForm::FirstActivation() {
  urlapListT->SetMasterSource(urlapT.get(), QStringLiteral("ID"), QStringLiteral("UrlapID"));
  // Without the hook the window's own links stand in, so MakeUrlapTable has a set to work on
  // either way.
  TUrlapReportLinks &links = hooks.ReportLinks ? *hooks.ReportLinks : ownLinks;
  MakeUrlapTable(dm, UrlapID, *urlapT, *urlapListT, tableT, filterT, links);
  // Without a table the window stays empty, and the new, change and delete buttons return at once.
  if (!tableT)
    return;
  // Copied before the acknowledgement pair is hidden below, so the grid still shows those columns.
  gridDef = tableT->TableDef();
  acknowledge = urlapT->FieldByName("Acknowledge").AsBoolean();
  readOnly = urlapT->FieldByName("TableReadOnly").AsBoolean();

  if (filterT && filterT->Active()) {
    try {
      // The filter is kept in a row of its own: made on first use, changed from then on.
      if (filterT->IsEmpty())
        filterT->Append();
      else
        filterT->Edit();
      const QDate today = QDate::currentDate();
      // With 7 days on 15 May the filter runs from 8 May 0:00 to 15 May 23:59:59.999, both days
      // included; 0 gives today alone.
      const int days = urlapT->FieldByName("DefIntervall").AsInteger();
      filterT->FieldByName("Idopont_StarT_").SetAsDateTime(QDateTime(today.addDays(-days), QTime(0, 0)));
      filterT->FieldByName("Idopont_EnD_").SetAsDateTime(QDateTime(today, QTime(23, 59, 59, 999)));
      PostOrCancel(*filterT);
    } catch (const std::exception &) {
      // the window shows the rows of the filter as it was
    }
  }
  // The acknowledgement is edited in the grid only: the record editor leaves the pair out.
  TTableDef editDef = gridDef;
  for (TFieldDef &f : editDef.fields)
    if (f.name == QLatin1String("Acknowledge") || f.name == QLatin1String("AckTime"))
      f.visible = false;
  // The definition and both handlers are in place before the table is opened, so no edit can come
  // ahead of them.
  tableT->SetTableDef(editDef);
  tableT->AfterInsert = [this](TDataSet &d) { NewRowValues(d); };
  // Stamps the user and the time on what is posted through tableT, acknowledgements included.
  // Without the UserId hook the user is stored as null.
  tableT->BeforePost = [this](TDataSet &d) {
    d.FieldByName("UserID").SetValue(hooks.UserId ? hooks.UserId() : QVariant());
    d.FieldByName("Modified").SetAsDateTime(QDateTime::currentDateTime());
  };
  OpenTable(*tableT);

  FilterQuery();
  setWindowTitle(urlapT->FieldByName("UrlapName").AsString());
  ModBtn->setEnabled(!readOnly);
  TorolBtn->setEnabled(!readOnly);
  BindReports();
}

// Called again before each print, since another window may have bound the shared links in the
// meantime.
void TUrlapForm::BindReports() {
  if (!hooks.ReportLinks)
    return;
  hooks.ReportLinks->form.dataSet = urlapT.get();
  hooks.ReportLinks->table.dataSet = query.get();
  hooks.ReportLinks->filter.dataSet = filterT.get();
}

void TUrlapForm::FilterQuery() {
  if (!tableT)
    return;
  query->Close();
  const TUrlapQuery q = UrlapFilterQuery(tableT->TableName(), *filterT, urlapT->FieldByName("LastUp").AsBoolean(),
                                         dm.ConnectData.Dialect());
  // The query was made on ConnectData; here it follows whichever connection the table uses.
  query->SetConnection(tableT->Connection());
  query->SetSql(q.sql);
  // Values left from the previous filter must not reach the new SQL, which may have other
  // parameters.
  query->ClearParams();
  for (const auto &[name, value] : q.params)
    query->SetParam(name, value);
  try {
    query->Open();
  } catch (const std::exception &e) {
    // The SQL is shown with the error. LocateCurrent tests whether the query is active, so change
    // and delete do nothing while it is closed.
    WErrorInfo(QStringLiteral("Hiba az űrlaptáblázat lekérdezésekor: ") + MessageOf(e) + QStringLiteral("\r\n") +
               q.sql);
    return;
  }
  // The same flag went to the query builder above; it also picks the row to start on, the first
  // when set and the last otherwise.
  if (urlapT->FieldByName("LastUp").AsBoolean())
    query->First();
  else
    query->Last();
  QStringList columns;
  for (const TFieldDef &f : gridDef.fields)
    if (f.visible)
      columns << f.name;
  model->SetColumns(columns);
}

bool TUrlapForm::LocateCurrent() {
  // Moves tableT to the grid's current row. False means there is nothing to edit: a dataset is
  // closed, the query is empty, or the row's ID is not found in the table.
  if (!tableT || !tableT->Active() || !query->Active() || query->IsEmpty())
    return false;
  return tableT->Locate(QStringLiteral("ID"), query->FieldByName("ID").AsVariant());
}

void TUrlapForm::AfterChange(const QVariant &id) {
  FilterQuery();
  // Running the query again loses the position, so the row is looked up by its ID. A null ID, as
  // after a delete, leaves the first or last row chosen by FilterQuery.
  if (!id.isNull())
    query->Locate(QStringLiteral("ID"), id);
}

void TUrlapForm::NewRowValues(TDataSet &row) {
  const QDateTime now = QDateTime::currentDateTime();
  row.FieldByName("Idopont").SetAsDateTime(now);
  row.FieldByName("Created").SetAsDateTime(now);
  row.FieldByName("UserID").SetValue(hooks.UserId ? hooks.UserId() : QVariant());
  if (acknowledge)
    NyugtaraVar = row.FieldByName("Acknowledge").IsNull();
  // The current values are optional: without this dataset the items tied to a variable just stay
  // unfilled.
  TDataSet *values = dm.HasDataSet(QStringLiteral("ValuesNowT")) ? &dm.DataSet(QStringLiteral("ValuesNowT")) : nullptr;
  for (const TUrlapItem &item : UrlapItems(*urlapListT, UrlapID)) {
    // An item with ID 12 belongs to the field UrlapList12; an item whose field the table lacks is
    // passed over.
    TField *f = row.FindField(QStringLiteral("UrlapList") + QString::number(item.id));
    if (!f)
      continue;
    // An item without a variable has no value to fetch; only a date and time is filled, with the
    // moment of the insert.
    if (item.varId.isNull()) {
      if (item.fieldType == uftDateTime)
        f->SetAsDateTime(now);
      continue;
    }
    QVariant value;
    try {
      if (values && values->Active())
        value = values->Lookup(QStringLiteral("ID"), {item.varId}, QStringLiteral("Value"));
    } catch (const std::exception &) {
      // a failed look-up is no value
    }
    // No value leaves the field as it is, so a missing reading is not stored as 0.
    if (value.isNull())
      continue;
    // The value is converted to the item's type: 0.2 becomes true in a bit, 2.5 becomes 3 in an
    // integer and -2.5 becomes -3. A date and time takes the present moment, not the looked-up
    // value.
    switch (item.fieldType) {
    case uftBit:
      f->SetAsBoolean(value.toDouble() != 0);
      break;
    case uftInteger:
      f->SetAsInteger(int(std::lround(value.toDouble())));
      break;
    case uftFloat:
      f->SetAsFloat(value.toDouble());
      break;
    case uftDateTime:
      f->SetAsDateTime(now);
      break;
    default: // a text column is typed by the operator
      break;
    }
  }
}

void TUrlapForm::SzuresBtnClick() {
  // The query runs again only when the editor reports true; otherwise the grid is left alone.
  if (filterT && filterT->Active() && OwnDialog([&] { return editor.TorzsModRecord(*filterT); }))
    FilterQuery();
}

void TUrlapForm::UjBtnClick() {
  if (!tableT || !tableT->Active())
    return;
  // readOnly is not asked here: that flag bars changing and deleting rows, not adding them.
  if (OwnDialog([&] { return editor.TorzsNewRecord(*tableT); }))
    AfterChange(tableT->FieldByName("ID").AsVariant());
}

void TUrlapForm::ModBtnClick() {
  if (readOnly || !LocateCurrent())
    return;
  if (OwnDialog([&] { return editor.TorzsModRecord(*tableT); }))
    AfterChange(tableT->FieldByName("ID").AsVariant());
}

void TUrlapForm::TorolBtnClick() {
  if (readOnly || !LocateCurrent())
    return;
  if (OwnDialog([&] { return editor.TorzsDelRecord(*tableT); }))
    AfterChange(QVariant());
}

void TUrlapForm::SetAcknowledge(bool on) {
  // The acknowledgement stays editable in a read-only table: it is no change of the row's data.
  if (!acknowledge || !LocateCurrent())
    return;
  // Read before the edit, so that AfterChange can return to this row after the query has run
  // again.
  const QVariant id = tableT->FieldByName("ID").AsVariant();
  TField &ack = tableT->FieldByName("Acknowledge");
  TField &ackTime = tableT->FieldByName("AckTime");
  // An acknowledgement cannot be taken back: an untick leaves the row as it is.
  if (!on && ack.AsBoolean())
    return;
  try {
    NyugtaraVar = !ack.AsBoolean();
    tableT->Edit();
    ack.SetAsBoolean(true);
    // A first tick sets the time. On a row already acknowledged the stored time is kept, and
    // filled in only if it is missing.
    if (NyugtaraVar || ackTime.IsNull()) {
      NyugtaraVar = false;
      ackTime.SetAsDateTime(QDateTime::currentDateTime());
    }
    PostOrCancel(*tableT);
  } catch (const std::exception &e) {
    ShowMessageBox(MessageOf(e));
  }
  // Reached after a failure as well, so the grid shows what is really stored.
  AfterChange(id);
}

QString TUrlapForm::TemplateFile(int which) const {
  // Form 5 with the second button gives Reports/Űrlap_5_2 under the program folder.
  return ProgramPath(QStringLiteral("Reports/Űrlap_%1_%2").arg(UrlapID).arg(which));
}

void TUrlapForm::NyomtatvanyClick(int which) {
  // The filter is offered before each print, and a refusal there prints nothing.
  if (!filterT || !filterT->Active() || !OwnDialog([&] { return editor.TorzsModRecord(*filterT); }))
    return;
  FilterQuery();
  BindReports();
  const QString file = TemplateFile(which);
  OwnDialog([&] {
    // A true result ends the matter. Otherwise the folder is made, so the designer has somewhere
    // to save the template, and the designer is called if there is one.
    if (hooks.FreeRep && hooks.FreeRep(file))
      return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (hooks.DesignReport)
      hooks.DesignReport(file);
  });
}

void TUrlapForm::ExcelBtnClick() {
  TIniFile ini(ProgramIniPath());
  const QString section = QStringLiteral("Űrlap");
  const QString start = ini.ReadString(section, QStringLiteral("ExcelFileName"), QString());
  const QString file =
      OwnDialog([&] { return hooks.AskExcelFile ? hooks.AskExcelFile(this, start) : DefaultExcelDialog(this, start); });
  if (file.isEmpty())
    return;
  // The name is stored before the export, so the next dialog starts from it even if the writing
  // fails.
  ini.WriteString(section, QStringLiteral("ExcelFileName"), file);
  QList<int> columns;
  for (int c = 0; c < model->columnCount(); ++c)
    columns << c;
  // Exports the model's columns in their own order; an empty result means success, anything else
  // is the message to show.
  const QString failure = WriteGridXlsx(file, *model, columns);
  if (!failure.isEmpty())
    ShowMessageBox(failure);
}

} // namespace tarvindo
