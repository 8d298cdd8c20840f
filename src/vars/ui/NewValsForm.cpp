/*
 * Collects the settings for a whole table of variables and hands them to GenerateValueTable as one
 * TValueTable. Two in-memory tables hold the state: the single row of NewValsT, tied to the
 * editors by the binder, and OszlopT with one row per column, edited in the grid. Changes to some
 * fields suggest a new start address or refresh the register total. Accepting runs through done
 * into Generate, which brings in half-typed text, checks, and only then generates; a failed check
 * leaves the dialog open.
 */
#include "NewValsForm.h"

#include "AddressNames.h"
#include "DataEditors.h"
#include "DataSetModel.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "NewValues.h"
#include "RowBinder.h"
#include "ValuesGrid.h"
#include "VarChoices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>

namespace tarvindo {

namespace {

TTableDef NewValsTDef() {
  TTableDef def;
  def.name = QStringLiteral("NewValsT");
  def.fields.append(TFieldDef::Make(QStringLiteral("PLCID"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("Block"), TFieldType::String, 20));
  def.fields.append(TFieldDef::Make(QStringLiteral("FCode"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("StartAddress"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("SaveFlag"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("Names"), TFieldType::String, 250));
  def.fields.append(TFieldDef::Make(QStringLiteral("RowCount"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("VarTypeI"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("Size"), TFieldType::Integer));
  return def;
}

// The field order counts here, not just the names: the grid assigns its cell delegates by column
// number (1 TypeI, 2 SaveFlag, 3 Scale, 4 VarType) and UpdateTotal reads the name as value 0. A
// field inserted in the middle shifts all of these.
TTableDef OszlopTDef() {
  TTableDef def;
  def.name = QStringLiteral("OszlopT");
  const auto add = [&](const char *name, TFieldType type, int size, const char *label) {
    TFieldDef f = TFieldDef::Make(QString::fromLatin1(name), type, size);
    f.label = QString::fromUtf8(label);
    def.fields.append(f);
  };
  add("Oszlop", TFieldType::String, 40, "Változó/Oszlop név");
  add("TypeI", TFieldType::Integer, 0, "Adattípus");
  add("SaveFlag", TFieldType::Integer, 0, "Mentés");
  add("Scale", TFieldType::Float, 0, "Skála");
  add("VarType", TFieldType::Integer, 0, "Kijelzés formátum");
  add("Prefix", TFieldType::String, 20, "Előtag");
  add("Suffix", TFieldType::String, 20, "Dimenzió");
  return def;
}

QLineEdit *Line(QWidget *parent, const char *name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

const QString kBlockStart = QStringLiteral("A blokk neveknek betűvel kell kezdődnie.");

} // namespace

TNewValsForm::TNewValsForm(TDm &dm, QWidget *parent)
    : QDialog(parent), NewValsT(NewValsTDef()), OszlopT(OszlopTDef()), ShowMessage(ShowMessageBox), dm(dm),
      binder(new TRowBinder(NewValsT, this)) {
  // The object name is also the key under which placement and column widths are restored below and
  // saved in done, so it has to be set before them.
  setObjectName(QStringLiteral("NewValsForm"));
  setWindowTitle(QStringLiteral("Új változó táblázat"));
  NewValsT.Open();
  OszlopT.Open();
  NewValsT.Append();
  if (dm.HasDataSet(QStringLiteral("PlcT"))) {
    TDataSet &plcs = dm.DataSet(QStringLiteral("PlcT"));
    if (plcs.Active() && !plcs.IsEmpty())
      NewValsT.FieldByName("PLCID").SetValue(plcs.FieldByName("ID").AsVariant());
  }
  NewValsT.FieldByName("FCode").SetAsInteger(3);
  NewValsT.FieldByName("VarTypeI").SetAsInteger(3);
  NewValsT.FieldByName("SaveFlag").SetAsInteger(-1);
  AppendEmptyColumns();

  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  PlcCombo = new TLookupCombo(this);
  PlcCombo->setObjectName(QStringLiteral("PlcCombo"));
  if (dm.HasDataSet(QStringLiteral("PlcT")))
    PlcCombo->SetSource(&dm.DataSet(QStringLiteral("PlcT")), {QStringLiteral("Name")});
  binder->BindLookup(PlcCombo, QStringLiteral("PLCID"), [this] { AddressPlaceChanged(); });
  form->addRow(QStringLiteral("PLC"), PlcCombo);
  BlockEdit = Line(this, "BlockEdit");
  binder->BindText(BlockEdit, QStringLiteral("Block"));
  form->addRow(QStringLiteral("Block"), BlockEdit);
  FCodeCombo = new QComboBox(this);
  FCodeCombo->setObjectName(QStringLiteral("FCodeCombo"));
  binder->BindChoice(FCodeCombo, QStringLiteral("FCode"), FCodeChoices(dm),
                     [this] { AddressPlaceChanged(); });
  form->addRow(QStringLiteral("Címtér"), FCodeCombo);
  StartAddressEdit = Line(this, "StartAddressEdit");
  // The lower limit lets a negative number in here; Generate is what turns it down, and likewise a
  // RowCount below 1.
  binder->BindInteger(StartAddressEdit, QStringLiteral("StartAddress"), INT_MIN, 65535);
  form->addRow(QStringLiteral("Kezdő cím"), StartAddressEdit);
  RowCountEdit = Line(this, "RowCountEdit");
  binder->BindInteger(RowCountEdit, QStringLiteral("RowCount"), INT_MIN, INT_MAX, [this] { UpdateTotal(); });
  form->addRow(QStringLiteral("Töréspontok/ Sorok száma"), RowCountEdit);
  // The registers of each String variable of a String column: it advances the address by this.
  SizeEdit = Line(this, "SizeEdit");
  binder->BindInteger(SizeEdit, QStringLiteral("Size"), 0, 65535);
  form->addRow(QStringLiteral("Méret"), SizeEdit);
  form->addRow(new QLabel(
      QStringLiteral("grafikon táblázatoknál a grafikonok számának megfelelően kell megadni"), this));
  form->addRow(
      new QLabel(QStringLiteral("paraméter grafikonoknál +1-et elé kell tenni, az időtengelynek."), this));

  layout->addWidget(new QLabel(QStringLiteral("Oszlop nevek"), this));
  columns = new TDataSetModel(&OszlopT, this);
  ColumnGrid = new QTableView(this);
  ColumnGrid->setObjectName(QStringLiteral("ColumnGrid"));
  ColumnGrid->setModel(columns);
  ColumnGrid->setItemDelegate(new TValueCellDelegate({}, false, ColumnGrid));
  ColumnGrid->setItemDelegateForColumn(1, new TValueCellDelegate(ValueTypeChoices(dm), false, ColumnGrid));
  ColumnGrid->setItemDelegateForColumn(2, new TValueCellDelegate(SaveFlagChoices(dm), false, ColumnGrid));
  std::vector<TChoice> scales;
  for (const char *s : {"1", "0.1", "0.001", "0.0001", "10", "100", "1000"})
    scales.push_back({QString::fromLatin1(s), QString::fromLatin1(s)});
  ColumnGrid->setItemDelegateForColumn(3, new TValueCellDelegate(scales, true, ColumnGrid));
  ColumnGrid->setItemDelegateForColumn(4, new TValueCellDelegate(VarTypeChoices(dm), false, ColumnGrid));
  ColumnGrid->horizontalHeader()->setStretchLastSection(true);
  connect(columns, &QAbstractItemModel::dataChanged, this, [this] { UpdateTotal(); });
  layout->addWidget(ColumnGrid, 1);
  TotalLabel = new QLabel(QStringLiteral("0 regiszter"), this);
  TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
  layout->addWidget(TotalLabel);

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  layout->addLayout(OkCancelRow(okCancel));
  binder->Load();
  TFormPlacement(objectName()).Restore(this);
  RestoreColumnWidths(ColumnGrid, objectName());
}

// A destructor's body runs before the members are destroyed, so the binder goes while NewValsT,
// which it was given, still exists.
TNewValsForm::~TNewValsForm() {
  delete binder;
}

// Adds 12 blank rows with TypeI 1 and leaves the cursor on the first. Runs at the start and again
// when Generate has deleted every row; rows left without a name are dropped by Generate.
void TNewValsForm::AppendEmptyColumns() {
  for (int i = 0; i < 12; ++i) {
    OszlopT.Append();
    OszlopT.FieldByName("TypeI").SetAsInteger(1);
    OszlopT.Post();
  }
  OszlopT.First();
}

// Overwrites StartAddress with what GetNewAddress offers for the chosen PLC and address space,
// even when an address was typed by hand. A field not set yet goes in as 0.
void TNewValsForm::AddressPlaceChanged() {
  Guarded(
      [this] {
        TField &plc = NewValsT.FieldByName("PLCID");
        TField &fCode = NewValsT.FieldByName("FCode");
        NewValsT.FieldByName("StartAddress")
            .SetAsInteger(GetNewAddress(dm, plc.IsNull() ? 0 : plc.AsInteger(),
                                        fCode.IsNull() ? 0 : fCode.AsInteger()));
      },
      ShowMessage);
}

// Counts the columns that have a name and multiplies by RowCount: 3 named columns and 10 rows show
// "30 regiszter". An unset RowCount counts as 0, and a name of blanks only is no name, the same
// rule by which Generate drops rows.
void TNewValsForm::UpdateTotal() {
  int named = 0;
  const int n = OszlopT.VisibleRowCount();
  for (int i = 0; i < n; ++i) {
    TRecord rec;
    if (OszlopT.VisibleRow(i, rec) && !rec.value(0).toString().trimmed().isEmpty())
      ++named;
  }
  TField &rows = NewValsT.FieldByName("RowCount");
  TotalLabel->setText(QString::number(named * (rows.IsNull() ? 0 : rows.AsInteger())) +
                      QStringLiteral(" regiszter"));
}

// Nothing is generated before the last check has passed, but unnamed rows are deleted ahead of the
// checks and stay deleted after a refusal.
bool TNewValsForm::Generate() {
  // Moving the focus away makes an editor hand over text still being typed, which the checks would
  // otherwise miss. The QPointer turns null if the editor is destroyed on the way, so the focus
  // goes back only to a widget that still exists.
  if (QPointer<QWidget> focused = focusWidget()) {
    OkBtn->setFocus();
    // A cell editor closes when it loses the focus.
    if (focused)
      focused->setFocus();
  }
  ColumnGrid->setCurrentIndex(QModelIndex());
  OszlopT.CheckBrowseMode();
  OszlopT.First();
  while (!OszlopT.Eof()) {
    // Delete leaves the cursor on the row that moves up, so Next is called only for a kept row.
    // With the names A, blank, B the loop keeps A, deletes the blank and is already on B; a Next
    // after Delete would skip it.
    if (OszlopT.FieldByName("Oszlop").AsString().trimmed().isEmpty())
      OszlopT.Delete();
    else
      OszlopT.Next();
  }
  TDataSet &v = NewValsT;
  const QString block = v.FieldByName("Block").AsString();
  if (auto refusal = DialogNameRefusal(
          block, kBlockStart,
          QStringLiteral(
              "A blokk nevek nem tartalmazhatnak speciális karaktereket vagy szóközt. A _ megengedett."))) {
    ShowMessage(*refusal);
    return false;
  }
  // Keeps an unset field apart from a stored 0, which is a valid start address. The values taken
  // with * further down rely on the checks in between.
  const auto intOf = [&](const char *field) {
    TField &f = v.FieldByName(field);
    return f.IsNull() ? std::optional<int>() : std::optional<int>(f.AsInteger());
  };
  if (!intOf("PLCID")) {
    ShowMessage(QStringLiteral("Nincs megadva a PLC!"));
    return false;
  }
  if (!intOf("StartAddress") || *intOf("StartAddress") < 0) {
    ShowMessage(QStringLiteral("Nincs megadva az első változó címe!"));
    return false;
  }
  if (OszlopT.IsEmpty()) {
    ShowMessage(QStringLiteral("Nincsenek megadva oszlopok!"));
    // The loop above has emptied the grid, so blank rows are put back to type into.
    AppendEmptyColumns();
    return false;
  }
  if (!intOf("RowCount") || *intOf("RowCount") <= 0) {
    ShowMessage(QStringLiteral("Nincs megadva a sorok száma!"));
    return false;
  }
  if (!intOf("FCode") || *intOf("FCode") <= 0) {
    ShowMessage(QStringLiteral("Nincs megadva a címtér!"));
    return false;
  }
  TValueTable table;
  table.PlcID = *intOf("PLCID");
  table.FCode = *intOf("FCode");
  table.StartAddress = *intOf("StartAddress");
  table.RowCount = *intOf("RowCount");
  // Size is the one number here that may be left unset; it then counts as 0.
  table.Size = intOf("Size").value_or(0);
  OszlopT.First();
  // An empty Block falls back to the first column's name: columns Temp and Level give the block
  // Temp. The cursor has to be on the first row for this, and the loop below starts from there
  // too.
  table.Block = block.isEmpty() ? OszlopT.FieldByName("Oszlop").AsString().trimmed() : block;
  for (; !OszlopT.Eof(); OszlopT.Next()) {
    TValueTableColumn c;
    c.Name = OszlopT.FieldByName("Oszlop").AsString().trimmed();
    if (auto refusal = DialogNameRefusal(
            c.Name, QStringLiteral("A változó neveknek betűvel kell kezdődnie."),
            QStringLiteral("A változó nevek nem tartalmazhatnak speciális karaktereket vagy szóközt. Csak _ "
                           "megengedett."))) {
      ShowMessage(*refusal);
      return false;
    }
    TField &typeI = OszlopT.FieldByName("TypeI");
    c.TypeI = typeI.IsNull() ? 0 : typeI.AsInteger();
    c.SaveFlag = OszlopT.FieldByName("SaveFlag").AsVariant();
    c.Scale = OszlopT.FieldByName("Scale").AsVariant();
    c.VarType = OszlopT.FieldByName("VarType").AsVariant();
    c.Prefix = OszlopT.FieldByName("Prefix").AsVariant();
    c.Suffix = OszlopT.FieldByName("Suffix").AsVariant();
    table.Columns << c;
  }
  v.FieldByName("Block").SetAsString(table.Block);
  // Messages are shown as they come but do not keep the dialog open: the result is true once the
  // generation returns. Empty texts are skipped.
  GenerateValueTable(dm, table, [this](const QString &text) {
    if (!text.isEmpty())
      ShowMessage(text);
  });
  return true;
}

// Qt sends OK, Cancel and closing the window through here. Returning without QDialog::done keeps
// the dialog open; ok stays false if Generate throws, so an error counts as a refusal.
void TNewValsForm::done(int r) {
  if (r == QDialog::Accepted) {
    bool ok = false;
    Guarded([&] { ok = Generate(); }, ShowMessage);
    if (!ok)
      return;
  }
  TFormPlacement(objectName()).Save(this);
  SaveColumnWidths(ColumnGrid, objectName());
  QDialog::done(r);
}

void TNewValsForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("változótáblázathozzáadása"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
