/*
 * Runs one dialog over the project's variables in three modes, fixed when the form is constructed.
 * In the chart-line and monitor modes the grid reads a query and a double click or OK picks a row;
 * in the list mode it edits an in-memory copy whose posted rows go back to the data module. The
 * grid's current row moves the dataset's cursor, and the methods that ask about the chosen
 * variable read that cursor. Chart-line mode adds a panel bound to one unposted row of line
 * settings. The chooser methods at the end build the form, run it and return the selected IDs.
 */
#include "VarFindForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "DmGrafikon.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FilterGrid.h"
#include "FormPlacement.h"
#include "GrafikonPictures.h"
#include "MemTable.h"
#include "RowBinder.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "ValuesSetsLocate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace tarvindo {

// Both switches are read during construction and not afterwards, so a caller may clear them as
// soon as the form exists.
bool VarFindChartMode = false;
bool VarFindMonitorMode = false;

namespace {

// The default colours of a new line as the chooser gives them (orange is 42495 here).
const int kVarFindColors[10] = {255, 16711680, 32768, 65535, 128, 42495, 8388736, 8421504, 16776960, 8388608};

// The grid's columns with their captions.
const std::pair<const char *, const char *> kVarColumns[] = {
    {"PlcID", "Plc"},       {"Block", "Blokk"},         {"ValueName", "Név"}, {"TypeI", "Típus"},
    {"FCode", "Címtér"},    {"WordNo", "Cím"},          {"BitNo", "Bit"},     {"Scale", "Skála"},
    {"SaveFlag", "Mentés"}, {"LongName", "Hosszú név"}, {"ID", "ID"}};

// Adds the captions and the long-name substitute to the dataset model. It addresses columns by
// their position in kVarColumns, which is also the order handed to SetColumns.
class TVarModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;
  // Sections past the end of the caption table, vertical headers and the other roles get the base
  // model's answer.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(std::size(kVarColumns)))
      return QString::fromUtf8(kVarColumns[section].second);
    return TDataSetModel::headerData(section, o, role);
  }
  // Columns 9, 1 and 2 are LongName, Block and ValueName in kVarColumns, so reordering that table
  // means changing these numbers. Just the display role gets the substitute: block "Pump" and name
  // "Speed" show "Pump.Speed", an empty block shows "Speed", while the edit role still yields the
  // stored empty text.
  QVariant data(const QModelIndex &index, int role) const override {
    // An empty long name shows the block and the name.
    if (role == Qt::DisplayRole && index.column() == 9) {
      const QVariant v = TDataSetModel::data(index, role);
      if (v.toString().isEmpty()) {
        const QString block = TDataSetModel::data(index.siblingAtColumn(1), role).toString();
        const QString name = TDataSetModel::data(index.siblingAtColumn(2), role).toString();
        return block.isEmpty() ? name : block + QLatin1Char('.') + name;
      }
      return v;
    }
    return TDataSetModel::data(index, role);
  }
};

// A typed comma becomes a decimal point in the grid's cell editors.
class TCommaToPoint : public QObject {
 public:
  using QObject::QObject;
  // Compares the typed text rather than the key code, so a comma from the numeric keypad counts
  // too. insert() replaces any selected text as normal typing would, and returning true stops the
  // original comma from arriving as well. Editors that are not line edits receive their comma
  // unchanged.
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::KeyPress) {
      auto *k = static_cast<QKeyEvent *>(e);
      if (k->text() == QLatin1String(",")) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
          edit->insert(QStringLiteral("."));
          return true;
        }
      }
    }
    return QObject::eventFilter(watched, e);
  }
};

class TPointDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The filter is a child of the editor it watches, so it is destroyed together with it. The
  // column is not checked, so a comma is also replaced in the line editors of text columns.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    if (w)
      w->installEventFilter(new TCommaToPoint(w));
    return w;
  }
};

// Turns a lookup dataset of the data module into combo items: 'text' becomes the label and 'value'
// what the row stores. A dataset that is missing or closed gives an empty list. The walk moves the
// shared dataset's cursor and leaves it at the end.
std::vector<TChoice> ChoicesOf(TDm &dm, const char *component, const char *value, const char *text) {
  std::vector<TChoice> out;
  const QString name = QString::fromLatin1(component);
  if (!dm.HasDataSet(name))
    return out;
  TDataSet &t = dm.DataSet(name);
  if (!t.Active())
    return out;
  for (t.First(); !t.Eof(); t.Next())
    out.push_back({t.FieldByName(text).AsString(), t.FieldByName(value).AsVariant()});
  return out;
}

} // namespace

// The dataset is prepared first, then the model and grid over it, then the line panel and the
// buttons. With neither switch set the form is in list mode.
TVarFindForm::TVarFindForm(TDm &dm, QWidget *parent)
    : QDialog(parent), dm(dm), chartMode(VarFindChartMode),
      listMode(!VarFindChartMode && !VarFindMonitorMode) {
  setObjectName(QStringLiteral("VarFindForm"));
  // The program's F1 filter opens the topic its window carries in this property.
  setProperty("helpKeyword", QStringLiteral("változóhozzáadásaagrafikonhoz"));
  // Created in every mode but opened outside list mode only, which is why ChosenID and IsBitVar
  // test Active first.
  savedFieldsQ = std::make_unique<TSqlQuery>(&dm.Connection);
  savedFieldsQ->SetSql(QStringLiteral("select * from valuessets \nwhere saveflag>=0"));
  if (listMode) {
    TTableDef def;
    def.name = QStringLiteral("ValuesSetsT");
    // Field definitions come from the data module's table, so types and sizes match when rows are
    // written back. A listed field that the table lacks is skipped.
    const TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
    for (const char *name : {"ID", "PlcID", "Block", "ValueName", "LongName", "TypeI", "FCode", "WordNo",
                             "BitNo", "Scale", "SaveFlag", "Expression", "WriteToPlc", "LifeSign", "VSize"})
      if (const TFieldDef *f = vars.TableDef().Find(QString::fromLatin1(name)))
        def.fields << *f;
    valuesSetsT = std::make_unique<TMemTable>(def);
    // Reads ExistLst at each evaluation, so a new list takes effect when the rows are filtered
    // again. "Speed" matches that name in any block, "Pump.Speed" in block Pump only. An empty
    // list matches nothing.
    valuesSetsT->SetFilterPredicate([this](TDataSet &d) {
      const QString name = d.FieldByName("ValueName").AsString();
      const QString block = d.FieldByName("Block").AsString();
      return ExistLst.contains(name, Qt::CaseInsensitive) ||
             ExistLst.contains(block + QLatin1Char('.') + name, Qt::CaseInsensitive);
    });
    // The name list is still empty here, so the grid starts without rows until SetExistLst or
    // SetAllVariables is called.
    valuesSetsT->SetFiltered(true);
    FillValuesSets();
  } else {
    savedFieldsQ->Open();
  }

  auto *model =
      new TVarModel(listMode ? static_cast<TDataSet *>(valuesSetsT.get()) : savedFieldsQ.get(), this);
  QStringList columns;
  for (const auto &c : kVarColumns)
    columns << QString::fromLatin1(c.first);
  model->SetColumns(columns);
  model->SetReadOnly(!listMode);
  const struct {
    const char *field, *component, *key, *result;
  } lookups[] = {{"PlcID", "PlcT", "ID", "Name"},
                 {"TypeI", "ValueTypeT", "ID", "ValueType"},
                 {"FCode", "FCodeT", "FCode", "Name"},
                 {"SaveFlag", "SaveFlagT", "SaveFlag", "SaveFlagStr"}};
  // These columns hold codes; the lookup displays the matching text instead. A lookup whose
  // dataset the data module does not have is left out.
  for (const auto &l : lookups)
    if (dm.HasDataSet(QString::fromLatin1(l.component)))
      model->SetDisplayLookup(QString::fromLatin1(l.field), &dm.DataSet(QString::fromLatin1(l.component)),
                              QString::fromLatin1(l.key), QString::fromLatin1(l.result));
  VarView = new TFilterGrid(model, QStringLiteral("Írj be egy szűrőt"), this);
  VarView->setObjectName(QStringLiteral("VarView"));
  QTableView *view = VarView->View;
  view->setObjectName(QStringLiteral("VarViewGrid"));
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setItemDelegate(new TPointDelegate(view));
  view->setSortingEnabled(false);
  // Keeps the dataset's cursor on the grid's current row. The view's row has to be mapped through
  // the filter: if the filter hides the first five records, view row 0 is source row 5.
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, model](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(VarView->Filter->mapToSource(current).row());
          });
  connect(view, &QTableView::clicked, this, [this](const QModelIndex &i) { VarViewCellClick(i); });
  // In list mode a double click opens the cell editor instead, so it must not close the dialog.
  connect(view, &QTableView::doubleClicked, this, [this] {
    if (!listMode)
      accept();
  });

  LinePanel = new QWidget(this);
  LinePanel->setObjectName(QStringLiteral("LinePanel"));
  // Set to null before the panel is built, because the header gives these pointers no initial
  // value. They stay null outside chart-line mode.
  StairCheck = nullptr;
  InvertCheck = nullptr;
  if (chartMode)
    BuildLinePanel(dm);
  LinePanel->setVisible(chartMode);
  if (listMode)
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);

  auto *buttonPanel = new QWidget(this);
  ButtonPanel = buttonPanel;
  buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  auto *buttons = new QHBoxLayout(buttonPanel);
  buttons->addStretch(1);
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), buttonPanel);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Mégse"), buttonPanel);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *layout = new QHBoxLayout;
  layout->addWidget(VarView, 1);
  layout->addWidget(LinePanel);
  auto *outer = new QVBoxLayout(this);
  outer->addLayout(layout, 1);
  outer->addWidget(buttonPanel);
  // List mode starts without buttons; a caller that needs an answer shows the panel itself, as
  // ChooseRecipeVars does.
  buttonPanel->setVisible(!listMode);

  setWindowTitle(chartMode            ? QStringLiteral("Válozó hozzáadása")
                 : VarFindMonitorMode ? QStringLiteral("Monitorozott változó hozzáadása")
                                      : QStringLiteral("Változó adatok"));
  // The default size comes before the restore, so that a stored placement can override it.
  resize(900, 500);
  TFormPlacement(QStringLiteral("VarFindForm")).Restore(this);
  RestoreColumnWidths(view, QStringLiteral("VarFindForm"));
  FreeOnClose = false;
}

// Column widths are saved while the grid still exists. The explicit delete matters because the
// dataset members are destroyed right after this body, whereas child widgets would go later, in
// the base class destructor.
TVarFindForm::~TVarFindForm() {
  TFormPlacement(QStringLiteral("VarFindForm")).Save(this);
  SaveColumnWidths(VarView->View, QStringLiteral("VarFindForm"));
  // The grid goes before the datasets it shows.
  delete VarView;
  VarView = nullptr;
}

// Builds a one-row table of line settings, fills in defaults and binds each control to a field.
// The row is appended but not posted here. Binding comes before the single Load near the end,
// which brings the values into the controls.
void TVarFindForm::BuildLinePanel(TDm &dm) {
  TDataSet &lines = dm.DataSet(QStringLiteral("GrafikonLinesT"));
  // The settings of a line only: what a line copies from here leaves its page, number and
  // visibility alone.
  TTableDef def;
  def.name = QStringLiteral("GrafikonLinesT");
  def.fields << TFieldDef::Make(QStringLiteral("ID"), TFieldType::AutoInc);
  for (const char *name : {"Color", "LineStyle", "LineWidth", "LeftAxis", "Offset", "Smooth", "Average",
                           "TimeOffset", "Emphasized", "Stair", "Invert", "GStyle"})
    if (const TFieldDef *f = lines.TableDef().Find(QString::fromLatin1(name)))
      def.fields << *f;
  lineRow = std::make_unique<TMemTable>(def);
  lineRow->Open();
  lineRow->Append();
  TDataSet &r = *lineRow;
  r.FieldByName("LeftAxis").SetAsBoolean(false);
  r.FieldByName("LineWidth").SetAsInteger(2);
  r.FieldByName("Offset").SetAsFloat(0);
  r.FieldByName("Smooth").SetAsBoolean(false);
  // The number of existing lines selects the defaults, so successive lines look different. With 12
  // lines the colour is entry 12 % 10 = 2 (32768) and the style (12 % 30) / 10 = 1. The
  // combination repeats after 30 lines. A closed dataset counts as 0 lines.
  const int n = lines.Active() ? lines.RecordCount() : 0;
  r.FieldByName("Color").SetAsInteger(kVarFindColors[n % 10]);
  r.FieldByName("LineStyle").SetAsInteger((n % 30) / 10);
  r.FieldByName("LineWidth").SetAsInteger(2);
  r.FieldByName("LeftAxis").SetAsBoolean(false);
  r.FieldByName("Offset").SetAsFloat(0);
  r.FieldByName("Smooth").SetAsBoolean(true);
  r.FieldByName("Average").SetAsInteger(0);

  auto *form = new QFormLayout(LinePanel);
  lineBinder = new TRowBinder(r, LinePanel);
  auto *color = new TColorCombo(LinePanel);
  color->setObjectName(QStringLiteral("ColorCombo"));
  lineBinder->BindColor(color, QStringLiteral("Color"));
  form->addRow(QStringLiteral("Szín"), color);
  // Creates a combo, binds it to the field and adds it to the form. It returns the combo so that
  // pictures can be put on the already filled items.
  auto choice = [&](const char *name, const QString &caption, const QString &field,
                    std::vector<TChoice> items) {
    auto *combo = new QComboBox(LinePanel);
    combo->setObjectName(QString::fromLatin1(name));
    lineBinder->BindChoice(combo, field, items);
    form->addRow(caption, combo);
    return combo;
  };
  // Pictures in place of the texts, which stay as their tool tips.
  const auto pictures = [](QComboBox *combo, TLinePicture kind) {
    // Expects a combo whose items already carry their values, since each picture is drawn from the
    // item's value. The text is copied to the tool tip before it is blanked; the other order would
    // lose it.
    const QSize size = kind == TLinePicture::ChartKind ? QSize(20, 20) : QSize(48, 12);
    combo->setIconSize(size);
    const QColor colour = combo->palette().color(QPalette::Text);
    for (int i = 0; i < combo->count(); ++i) {
      combo->setItemIcon(i, QIcon(LinePicture(kind, combo->itemData(i).toInt(), size, colour)));
      combo->setItemData(i, combo->itemText(i), Qt::ToolTipRole);
      combo->setItemText(i, QString());
    }
  };
  pictures(choice("LineStyleCombo", QStringLiteral("Vonal stílus"), QStringLiteral("LineStyle"),
                  ChoicesOf(dm, "LineStyleT", "ID", "Style")),
           TLinePicture::Style);
  pictures(choice("LineWidthCombo", QStringLiteral("Vonal szélesség"), QStringLiteral("LineWidth"),
                  {{QStringLiteral("1"), 1},
                   {QStringLiteral("2"), 2},
                   {QStringLiteral("3"), 3},
                   {QStringLiteral("4"), 4}}),
           TLinePicture::Width);
  auto check = [&](const char *name, const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, LinePanel);
    box->setObjectName(QString::fromLatin1(name));
    lineBinder->BindCheck(box, field);
    form->addRow(box);
    return box;
  };
  check("LeftAxisCheck", QStringLiteral("Bal oldali léptéket használja"), QStringLiteral("LeftAxis"));
  auto *offset = new TNumberEdit(LinePanel);
  offset->setObjectName(QStringLiteral("OffsetEdit"));
  lineBinder->BindNumber(offset, QStringLiteral("Offset"));
  form->addRow(QStringLiteral("Érték eltolás"), offset);
  choice("TimeOffsetCombo", QStringLiteral("Idő eltolás"), QStringLiteral("TimeOffset"),
         ChoicesOf(dm, "Intervall2T", "IdoValue", "IdoStr"));
  choice("AverageCombo", QStringLiteral("Átlagérték"), QStringLiteral("Average"),
         ChoicesOf(dm, "AvgT", "ID", "Style"));
  StairCheck = check("StairCheck", QStringLiteral("Lépcsős"), QStringLiteral("Stair"));
  InvertCheck = check("InvertCheck", QStringLiteral("Inverz"), QStringLiteral("Invert"));
  pictures(choice("GStyleCombo", QStringLiteral("Grafikon stílus"), QStringLiteral("GStyle"),
                  {{QStringLiteral("Vonal"), 0},
                   {QStringLiteral("Terület"), 1},
                   {QStringLiteral("Oszlop"), 2},
                   {QStringLiteral("Torta"), 3}}),
           TLinePicture::ChartKind);
  // Bound but hidden, so the user cannot change Smooth here and the row's own value stands.
  check("SmoothCheck", QStringLiteral("Kerekített töréspontokkal rajzoljon"), QStringLiteral("Smooth"))
      ->hide();
  // Inverting is offered only for a stepped line.
  connect(StairCheck, &QCheckBox::toggled, InvertCheck, &QCheckBox::setEnabled);
  lineBinder->Load();
  // toggled fires only when the state changes. If Load leaves the box unchecked as it was, no
  // signal comes, so the enabled state has to be set by hand.
  InvertCheck->setEnabled(StairCheck->isChecked());
}

TDataSet &TVarFindForm::SavedFieldsQ() {
  return *savedFieldsQ;
}

// The row exists in chart-line mode only; calling this in another mode dereferences a null
// pointer.
TDataSet &TVarFindForm::GrafikonLinesT() {
  return *lineRow;
}

// Works on the query, so it serves the chart-line and monitor modes. It returns true even when the
// typed filter hides the row; the grid's current row then stays where it was.
bool TVarFindForm::LocateVar(int id) {
  if (!savedFieldsQ->Locate(QStringLiteral("ID"), id))
    return false;
  ShowCurrent(*savedFieldsQ);
  return true;
}

// Goes the opposite way to the currentRowChanged handler: from the dataset's record to its source
// row, then through the filter to the view. The index is invalid when the filter hides that row,
// and the grid is then left alone.
void TVarFindForm::ShowCurrent(TDataSet &d) {
  const int row = d.VisibleRowOfCurrent();
  const QModelIndex shown = VarView->Filter->mapFromSource(VarView->Filter->sourceModel()->index(row, 0));
  if (shown.isValid())
    VarView->View->setCurrentIndex(shown);
}

QVariant TVarFindForm::ChosenID() {
  return savedFieldsQ->Active() && !savedFieldsQ->IsEmpty() ? savedFieldsQ->FieldByName("ID").AsVariant()
                                                            : QVariant();
}

// The ID is the last entry of kVarColumns, hence size - 1; a column added after it would break
// this. The edit role gives the raw number. Qt does not promise an order for selected rows, so
// they are sorted by view row.
QList<int> TVarFindForm::SelectedIDs() const {
  QModelIndexList rows = VarView->View->selectionModel()->selectedRows(int(std::size(kVarColumns)) - 1);
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
  QList<int> ids;
  for (const QModelIndex &row : rows)
    ids << row.data(Qt::EditRole).toInt();
  return ids;
}

// The index is not needed, because the press has already made the row current and moved the
// cursor. Clicking a variable that is not a bit leaves Stair as it was, and moving by keyboard
// does not set it.
void TVarFindForm::VarViewCellClick(const QModelIndex &) {
  if (chartMode && IsBitVar())
    SetStair(true);
}

bool TVarFindForm::IsBitVar() {
  if (!savedFieldsQ->Active() || savedFieldsQ->IsEmpty())
    return false;
  const int type = savedFieldsQ->FieldByName("TypeI").AsInteger();
  return type == 1 || type == 11;
}

// The row is changed first and the panel reloaded from it, so both agree. Without a line row,
// outside chart-line mode, nothing happens.
void TVarFindForm::SetStair(bool on) {
  if (!lineRow)
    return;
  lineRow->FieldByName("Stair").SetAsBoolean(on);
  lineBinder->Load();
  InvertCheck->setEnabled(StairCheck->isChecked());
}

void TVarFindForm::LoadLine() {
  if (!lineRow)
    return;
  // Load may not change StairCheck and then gives no signal, so the next line refreshes
  // InvertCheck itself.
  lineBinder->Load();
  InvertCheck->setEnabled(StairCheck->isChecked());
}

// Valid in list mode only; the copy is not created in the other modes.
TDataSet &TVarFindForm::ValuesSetsT() {
  return *valuesSetsT;
}

// Reloads the copy from the database. AfterPost is unhooked during the fill and hooked again at
// the end; otherwise posting each loaded row would call WriteBack and save it straight back.
void TVarFindForm::FillValuesSets() {
  TMemTable &copy = *valuesSetsT;
  copy.AfterPost = nullptr;
  copy.Close();
  copy.EmptyTable();
  copy.Open();
  QStringList names;
  for (const TFieldDef &f : copy.TableDef().fields)
    names << f.name;
  // The column list is built from the copy's own fields, so result column i belongs to field i in
  // the loop below.
  QSqlQuery rows = dm.Connection.Exec(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                                      QStringLiteral(" FROM ValuesSets ORDER BY ID"));
  // Keeps the grid from following every appended row.
  copy.DisableControls();
  while (rows.next()) {
    copy.Append();
    for (int i = 0; i < names.size(); ++i)
      copy.Fields(i).SetValue(rows.value(i));
    copy.Post();
  }
  copy.EnableControls();
  copy.First();
  copy.AfterPost = [this](TDataSet &row) { WriteBack(row); };
}

// Runs after each post in the copy once it is filled. The variable is found by ID, and a row whose
// ID the data module does not find is dropped silently.
void TVarFindForm::WriteBack(TDataSet &row) {
  TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vars.Locate(QStringLiteral("ID"), row.FieldByName("ID").AsVariant()))
    return;
  vars.Edit();
  CopyRecordFields(vars, row);
  try {
    vars.Post();
  } catch (...) {
    // Takes the data module's table out of edit state before the error is passed on to whoever
    // posted the row.
    vars.Cancel();
    throw;
  }
}

// The list is stored before the refill because the filter predicate reads it. The filter is
// switched on again even if SetAllVariables had turned it off. An empty list leaves an empty grid.
void TVarFindForm::SetExistLst(const QStringList &names) {
  ExistLst = names;
  FillValuesSets();
  valuesSetsT->SetFiltered(true);
  if (ExistLst.isEmpty())
    return;
  // Going to the first name is a convenience, so a failure is reported and the filled list stays
  // usable.
  try {
    if (LocValuesSetsT(*valuesSetsT, ExistLst.first()))
      ShowCurrent(*valuesSetsT);
  } catch (...) {
    DmErrorInfo(QStringLiteral("Hiba változó kereséskor: ") + CurrentExceptionText());
  }
}

// Does nothing outside list mode, where there is no copy.
void TVarFindForm::SetAllVariables(bool all) {
  if (valuesSetsT)
    valuesSetsT->SetFiltered(!all);
}

// A cell edit that was not yet posted is saved here, and the post also runs WriteBack. If it
// fails, the error is reported and the close still goes on.
void TVarFindForm::closeEvent(QCloseEvent *e) {
  if (valuesSetsT && valuesSetsT->State() == TDataSetState::Edit) {
    try {
      valuesSetsT->Post();
    } catch (...) {
      DmErrorInfo(CurrentExceptionText());
    }
  }
  QDialog::closeEvent(e);
  // Deletion is deferred because the form is still handling its own close event.
  if (FreeOnClose)
    deleteLater();
}

// The switch is set just while the form is constructed and is cleared on an exception too, so that
// later forms do not open in monitor mode. Cancelling returns nullopt, while OK with nothing
// selected returns an empty list.
std::optional<QList<int>> TVarFindChooser::ChooseSavedVars(TDm &dm, QWidget *parent) {
  VarFindMonitorMode = true;
  std::unique_ptr<TVarFindForm> form;
  try {
    form = std::make_unique<TVarFindForm>(dm, parent);
  } catch (...) {
    VarFindMonitorMode = false;
    throw;
  }
  VarFindMonitorMode = false;
  form->VarView->View->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (form->exec() != QDialog::Accepted)
    return std::nullopt;
  return form->SelectedIDs();
}

// Relies on both switches being false, since it does not set them itself. As in ChooseSavedVars,
// nullopt means cancelled.
std::optional<QList<int>> TVarFindChooser::ChooseRecipeVars(TDm &dm, QWidget *parent) {
  // The variable-list mode: neither switch is set.
  TVarFindForm form(dm, parent);
  form.VarView->View->setSelectionMode(QAbstractItemView::ExtendedSelection);
  form.ButtonPanel->show();
  // Enter edits a cell here; only the buttons close the dialog.
  form.OkBtn->setDefault(false);
  // Push buttons in a QDialog are auto-default unless told otherwise, so clearing the default on
  // OK alone would still let Enter press a button.
  form.OkBtn->setAutoDefault(false);
  form.CancelBtn->setAutoDefault(false);
  // No name list is given here, so the filter would otherwise hide every variable.
  form.SetAllVariables(true);
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return form.SelectedIDs();
}

} // namespace tarvindo
