/*
 * Builds and runs the settings dialog of a chart or table object, whose record is ControlsT. Most
 * editors are bound to columns through Binder(), while the first variable and the column and row
 * definitions of a table live in memory tables. FormShow fills those tables from the record, and
 * WriteUnboundColumns puts them back. The kind in DisplayContent decides which settings page
 * shows, which defaults are written and which editors are enabled. Charts and tables share the
 * columns Caption, CaptionValueMax and CaptionValueMin with different meanings, so code that
 * touches these has to mind the kind.
 */
#include "ChartForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "MemTable.h"
#include "MessageBoxes.h"
#include "ObjectRowHelpers.h"
#include "RecordEditing.h"
#include "RowBinder.h"
#include "Vars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The display formats of a table object's cells (VarType).
const std::pair<int, const char *> kTableFormats[] = {
    {-1, "Decimális szám"},
    {-2, "Decimális szám 1 tizedessel"},
    {-3, "Decimális szám 2 tizedessel"},
    {-4, "Decimális szám 3 tizedessel"},
    {-5, "Decimális szám 4 tizedessel"},
    {0, "óra*60+ perc 23:59 = 1439"},
    {1, "óra*100+perc 23:59 = 2359"},
    {2, "BCD óra+perc 23:59 = 0x2359"},
    {3, "hó*60+nap    12.31 = 751"},
    {4, "hó*100+nap   12.31 = 1231"},
    {5, "BCD hó+nap   12.31 = 0x1231"},
    {6, "nap*60+hó    31.12 = 1872"},
    {7, "nap*100+hó   31.12 = 3112"},
    {8, "BCD nap+hó   31.12 = 0x3112"},
    {9, "kijelzés hexában 1a"},
    {10, "kijelzés hexában 1A"},
    {11, "kijelzés hexában 12ab"},
    {12, "kijelzés hexában 12AB"},
    {13, "kijelzés hexában 12ab34cd"},
    {14, "kijelzés hexában 12AB34CD"},
    {15, "LED kerek"},
    {16, "LED négyszög"},
    {17, "LED lekerektett négyszög"},
    {18, "LED háromszög fel"},
    {19, "LED háromszög jobbra"},
    {20, "LED háromszög le"},
    {21, "LED háromszög balra"},
    {22, "pipa"},
    {23, "változó szöveg"},
};

// The first part is the key stored in a definition's Relacio field, the second the text shown for
// it.
const std::pair<const char *, const char *> kRelations[] = {
    {"-", "- A változóhoz tartozó értékek"},
    {"<", "< A táblázat oszlopa/ sora növekvő sorrendben van."},
    {">", "> A táblázat oszlopa/ sora csökkenő sorrendben van."},
};

// Used twice: as rows of the list table 'layouts' and as the choices of LayoutCombo. LayoutChange
// tests for the values 1 and 2, so they must keep their meaning.
const std::pair<int, const char *> kLayouts[] = {
    {0, "A változókhoz tartozó beállításokkal."},
    {1, "Az oszlopokhoz tartozó beállításokkal."},
    {2, "A sorokhoz tartozó beállításokkal."},
};

// The interval items store days: the run time reads Intervall as days.
const std::vector<TChoice> &IntervalChoices() {
  // Built once on the first call, so the returned reference stays valid. As fractions of a day, 6
  // hours is 0.25 and 48 hours is 2.
  static const std::vector<TChoice> items{
      {QStringLiteral("1 óra"), 1.0 / 24},   {QStringLiteral("2 óra"), 2.0 / 24},
      {QStringLiteral("3 óra"), 3.0 / 24},   {QStringLiteral("6 óra"), 6.0 / 24},
      {QStringLiteral("12 óra"), 12.0 / 24}, {QStringLiteral("24 óra"), 1.0},
      {QStringLiteral("48 óra"), 2.0}};
  return items;
}

// The fields of a column (Width) or row (Height) definition, in the order of a stored line. Every
// field is kept as the text of its line, so that the definitions go back as they came.
std::unique_ptr<TMemTable> DefinitionTable(const QString &name, const QString &size) {
  // The field order is a storage format: ReadDefinitions and DefinitionText go by index, and
  // LayoutChange hides grid columns by number. Inserting or moving a field would shift the values
  // of stored objects.
  TTableDef def;
  def.name = name;
  const std::pair<QString, QString> fields[] = {
      {QStringLiteral("Fejlec"), QStringLiteral("Fejléc")},
      {QStringLiteral("Dimenzio"), QStringLiteral("Dimenzió")},
      {QStringLiteral("VarType"), QStringLiteral("Formátum")},
      {QStringLiteral("Sgszveg"), QStringLiteral("Súgó szöveg")},
      {QStringLiteral("Relacio"), QStringLiteral("Reláció")},
      {QStringLiteral("CaptionSchemaID"), QStringLiteral("Szöveg séma")},
      {size, size == QLatin1String("Width") ? QStringLiteral("Szélesség") : QStringLiteral("Magasság")},
      {QStringLiteral("ReadOnly"), QStringLiteral("Csak olvasható")}};
  for (const auto &[field, label] : fields) {
    TFieldDef f = TFieldDef::Make(field, TFieldType::String);
    f.label = label;
    def.fields.append(f);
  }
  // Set by position: 0 is Fejlec and 3 is Sgszveg.
  def.fields[0].size = 100;
  def.fields[3].size = 254;
  auto table = std::make_unique<TMemTable>(def);
  table->Open();
  return table;
}

// A list of two columns, key and text, filled with 'rows'.
template <class Rows>
std::unique_ptr<TMemTable> ListTable(const QString &name, const QString &key, const Rows &rows) {
  // Serves integer and text keys alike, because both pass through QVariant to a string. The key -1
  // becomes "-1", the same text a definition row holds in VarType, so the grids can match the two.
  TTableDef def;
  def.name = name;
  def.fields.append(TFieldDef::Make(key, TFieldType::String, 10));
  def.fields.append(TFieldDef::Make(QStringLiteral("Text"), TFieldType::String, 100));
  auto table = std::make_unique<TMemTable>(def);
  table->Open();
  for (const auto &[value, text] : rows) {
    table->Append();
    table->FieldByName(key).SetAsString(QVariant(value).toString());
    table->FieldByName("Text").SetAsString(QString::fromUtf8(text));
    table->Post();
  }
  return table;
}

// Both ends are included. The entries are plain numbers as text, which is what the text bindings
// of the count columns store.
QComboBox *CountCombo(QWidget *parent, const QString &name, int from, int to) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (int i = from; i <= to; ++i)
    combo->addItem(QString::number(i));
  return combo;
}

} // namespace

// Cuts the first field off 'line' and returns it, so repeated calls walk through the line.
// "A<tab>B" gives "A" and leaves "B"; the next call gives "B" and leaves an empty line, and
// further calls give empty fields.
QString TChartForm::TabField(QString &line) {
  const qsizetype tab = line.indexOf(QLatin1Char('\t'));
  // The last field has no tab after it; clearing the line keeps it from being returned twice.
  if (tab < 0) {
    QString field = line;
    line.clear();
    return field;
  }
  const QString field = line.left(tab);
  line.remove(0, tab + 1);
  return field;
}

TChartForm::TChartForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("ChartForm"), QStringLiteral("grafikonobjektumatérképre"),
                      true, parent) {
  setObjectName(QStringLiteral("ChartForm"));
  setWindowTitle(QStringLiteral("Grafikon beállításai"));
  // The memory tables must exist before the pages are built, because the grids' models and their
  // display lookups take pointers to them.
  colData = DefinitionTable(QStringLiteral("ColDataT"), QStringLiteral("Width"));
  rowData = DefinitionTable(QStringLiteral("RowDataT"), QStringLiteral("Height"));
  TTableDef first;
  first.name = QStringLiteral("FirstValueT");
  first.fields.append(TFieldDef::Make(QStringLiteral("FirstValue"), TFieldType::String, 200));
  firstValue = std::make_unique<TMemTable>(first);
  firstValue->Open();
  // This table holds exactly one row, made here, so that FormShow and the expression builder have
  // a record to edit.
  firstValue->Append();
  firstValue->Post();
  // FormCreate: the display formats, then the relations and the layouts.
  tableFormats = ListTable(QStringLiteral("TableFormatT"), QStringLiteral("Number"), kTableFormats);
  relations = ListTable(QStringLiteral("RelacioT"), QStringLiteral("Relacio"), kRelations);
  layouts = ListTable(QStringLiteral("RowSettingsT"), QStringLiteral("Number"), kLayouts);

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildFunctionTab(), QStringLiteral("Működés"));
  Pages->addTab(BuildLookTab(), QStringLiteral("Látvány"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addWidget(ButtonRow());

  RestorePlacement(Pages);
  // Loaded last, when the builders above have registered their editors with the binder.
  Binder().Load();
}

TChartForm::~TChartForm() = default;

// Besides binding the box, files it in 'editors' under its column name, which is how
// GraphTypeChange finds the editors to enable or disable.
QCheckBox *TChartForm::Check(QWidget *parent, const QString &caption, const QString &field) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(field + QStringLiteral("Check"));
  Binder().BindCheck(box, field);
  editors.insert(field, box);
  return box;
}

// The counterpart of Check for numeric columns: bound, and filed in 'editors' under the column
// name.
TNumberEdit *TChartForm::Number(QWidget *parent, const QString &field) {
  auto *edit = new TNumberEdit(parent);
  edit->setObjectName(field + QStringLiteral("Edit"));
  edit->SetLimits(-1e12, 1e12);
  Binder().BindNumber(edit, field);
  editors.insert(field, edit);
  return edit;
}

QWidget *TChartForm::BuildFunctionTab() {
  auto *tab = new QWidget(this);
  auto *grid = new QGridLayout(tab);

  GraphType = new QComboBox(tab);
  GraphType->setObjectName(QStringLiteral("GraphType"));
  // The numbers are the stored kinds. GraphTypeChange branches on them: 0 and 1 are curves, 2 and
  // 3 show variables, and 4 switches to the table settings.
  Binder().BindChoice(GraphType, QStringLiteral("DisplayContent"),
                      {{QStringLiteral("Paraméter beállítás 1 nap függvényében"), 0},
                       {QStringLiteral("Paraméter beállítás egyéb"), 1},
                       {QStringLiteral("Változó kijelzés pillanatnyi értékekkel"), 2},
                       {QStringLiteral("Változó kijelzés mentett értékek szerint"), 3},
                       {QStringLiteral("Táblázat"), 4}},
                      [this] { GraphTypeChange(); });
  grid->addWidget(new QLabel(QStringLiteral("Grafikon típusa"), tab), 0, 0);
  grid->addWidget(GraphType, 0, 1, 1, 2);

  FirstValueEdit = new TExpressionEdit(tab);
  FirstValueEdit->setObjectName(QStringLiteral("FirstValueEdit"));
  // Read-only because the text must name one variable: it comes from the builder through the table
  // firstValue, and CheckFirstValue copies it here. It is not bound to ControlsT, which keeps the
  // variable's ID in Alignment instead.
  FirstValueEdit->setReadOnly(true);
  connect(FirstValueEdit, &TExpressionEdit::BuilderRequested, this, [this] { FirstValueBtnClick(); });
  FirstValueLabel = new QLabel(tab);
  FirstValueLabel->setObjectName(QStringLiteral("FirstValueLabel"));
  grid->addWidget(new QLabel(QStringLiteral("Első változó"), tab), 1, 0);
  grid->addWidget(FirstValueEdit, 1, 1);
  grid->addWidget(FirstValueLabel, 1, 2);
  grid->addWidget(Check(tab, QStringLiteral("Csak azonos blokkban levőket vesz figyelembe"),
                        QStringLiteral("VarsInBlock")),
                  2, 1, 1, 2);

  auto *fejlec = new QLineEdit(tab);
  fejlec->setObjectName(QStringLiteral("FejlecEdit"));
  Binder().BindText(fejlec, QStringLiteral("Fejlec"));
  grid->addWidget(new QLabel(QStringLiteral("Fejléc"), tab), 3, 0);
  grid->addWidget(fejlec, 3, 1, 1, 2);

  auto *rights = new TNumberEdit(tab);
  rights->setObjectName(QStringLiteral("RightsEdit"));
  rights->SetDisplayFormat(QStringLiteral("#0"));
  rights->SetLimits(0, 100);
  rights->SetSpinButtons(true);
  Binder().BindNumber(rights, QStringLiteral("Rights"));
  grid->addWidget(new QLabel(QStringLiteral("Jogosultság"), tab), 4, 0);
  grid->addWidget(rights, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Súgó"), tab), 5, 0);
  grid->addWidget(HintMemo(*this, tab, 48), 5, 1, 1, 2);
  grid->addWidget(Check(tab, QStringLiteral("Minden oldalra"), QStringLiteral("AllPage")), 6, 1);

  // The settings of the kind, on pages without tabs.
  SettingsPages = new QStackedWidget(tab);
  SettingsPages->setObjectName(QStringLiteral("SettingsPages"));
  // Both pages are built whatever the kind is, so switching the kind merely changes the visible
  // one. They are created without a parent, and the stacked widget takes ownership when they are
  // added.
  ChartSettings = BuildChartSettings();
  TableSettings = BuildTableSettings();
  SettingsPages->addWidget(ChartSettings);
  SettingsPages->addWidget(TableSettings);
  grid->addWidget(SettingsPages, 7, 0, 1, 3);
  grid->setRowStretch(7, 1);
  return tab;
}

// Lays out the chart page one line at a time with the counter r. The helper 'row' advances it;
// lines placed directly on the grid have to do so themselves. Editors that depend on the kind are
// filed in 'editors' or kept in a member.
QWidget *TChartForm::BuildChartSettings() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("ChartSettings"));
  auto *grid = new QGridLayout(page);
  int r = 0;
  const auto row = [&](const QString &caption, QWidget *editor, QWidget *extra = nullptr) {
    grid->addWidget(new QLabel(caption, page), r, 0);
    grid->addWidget(editor, r, 1);
    if (extra)
      grid->addWidget(extra, r, 2);
    ++r;
  };

  GraphCount = CountCombo(page, QStringLiteral("GraphCount"), 1, 12);
  // The same column holds the number of columns when the object is a table; ColCountCombo is bound
  // to it too.
  Binder().BindComboText(GraphCount, QStringLiteral("CaptionValueMax"));
  row(QStringLiteral("Grafikonok száma"), GraphCount);
  auto *names = new QPlainTextEdit(page);
  names->setObjectName(QStringLiteral("CaptionMemo"));
  names->setMaximumHeight(60);
  Binder().BindMemo(names, QStringLiteral("Caption"));
  row(QStringLiteral("Grafikonok neve"), names);
  auto *depth = new QCheckBox(QStringLiteral("3D"), page);
  depth->setObjectName(QStringLiteral("RotationCheck"));
  Binder().BindCheck(depth, QStringLiteral("Rotation"), QStringLiteral("1"), QStringLiteral("0"));
  // Shares its grid line with the read-only box on the next statement, so r is advanced there and
  // not here.
  grid->addWidget(depth, r, 1);
  grid->addWidget(Check(page, QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly")), r++, 2);

  BreakPointCount = CountCombo(page, QStringLiteral("BreakPointCount"), 2, 12);
  Binder().BindComboText(BreakPointCount, QStringLiteral("CaptionValueMin"));
  // Filed by hand, since this editor is not made by Check or Number. Without the entry
  // GraphTypeChange would look up a null pointer for this name.
  editors.insert(QStringLiteral("CaptionValueMin"), BreakPointCount);
  row(QStringLiteral("Töréspontok száma"), BreakPointCount);
  FixEdit = new QLineEdit(page);
  FixEdit->setObjectName(QStringLiteral("FixToresPontEdit"));
  Binder().BindText(FixEdit, QStringLiteral("FixToresPont"));
  editors.insert(QStringLiteral("FixToresPont"), FixEdit);
  row(QStringLiteral("Fixek"), FixEdit);
  XCanSameCheck = Check(page, QStringLiteral("X érték lehet azonos (függőleges a grafikonon)"),
                        QStringLiteral("XCanSame"));
  grid->addWidget(XCanSameCheck, r++, 1, 1, 2);

  auto *verticalDim = new QLineEdit(page);
  verticalDim->setObjectName(QStringLiteral("VerticalDimEdit"));
  Binder().BindText(verticalDim, QStringLiteral("VerticalDim"));
  row(QStringLiteral("Y tengely dimenzió"), verticalDim);
  YMinEdit = MakeExpressionEdit(QStringLiteral("YMinimum"), page);
  row(QStringLiteral("Y tengely minimum"), YMinEdit);
  YMaxEdit = MakeExpressionEdit(QStringLiteral("YMaximum"), page);
  row(QStringLiteral("Y tengely maximum"), YMaxEdit);
  YIncEdit = Number(page, QStringLiteral("YIncrement"));
  YDateTimeCheck = Check(page, QStringLiteral("Dátum, Idő"), QStringLiteral("YDateTime"));
  row(QStringLiteral("Y tengely increment"), YIncEdit, YDateTimeCheck);

  HorizontalDimEdit = new QLineEdit(page);
  HorizontalDimEdit->setObjectName(QStringLiteral("HorizontalDimEdit"));
  Binder().BindText(HorizontalDimEdit, QStringLiteral("HorizontalDim"));
  editors.insert(QStringLiteral("HorizontalDim"), HorizontalDimEdit);
  row(QStringLiteral("X tengely dimenzió"), HorizontalDimEdit);
  XMinEdit = Number(page, QStringLiteral("XMinimum"));
  row(QStringLiteral("X tengely minimum"), XMinEdit);
  XMaxEdit = Number(page, QStringLiteral("XMaximum"));
  row(QStringLiteral("X tengely maximum"), XMaxEdit);
  XIncEdit = Number(page, QStringLiteral("XIncrement"));
  XDateTimeCheck = Check(page, QStringLiteral("Dátum, Idő"), QStringLiteral("XDateTime"));
  row(QStringLiteral("X tengely increment"), XIncEdit, XDateTimeCheck);

  IntervallCombo = new QComboBox(page);
  IntervallCombo->setObjectName(QStringLiteral("IntervallCombo"));
  // A new interval runs GraphTypeChange as well, which applies the defaults of the current kind
  // again.
  Binder().BindChoice(IntervallCombo, QStringLiteral("Intervall"), IntervalChoices(),
                      [this] { GraphTypeChange(); });
  editors.insert(QStringLiteral("Intervall"), IntervallCombo);
  row(QStringLiteral("X idő intervallum"), IntervallCombo);
  grid->setRowStretch(r, 1);
  return page;
}

// Builds the table page: the reading order, the layout, the two counts and a grid for each
// definition table. The counts trigger FitDefinitions through their callbacks, so the grids follow
// them at once.
QWidget *TChartForm::BuildTableSettings() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TableSettings"));
  auto *grid = new QGridLayout(page);

  RowByRowCheck = new QCheckBox(QStringLiteral("Változók beolvasása sorról sorra"), page);
  RowByRowCheck->setObjectName(QStringLiteral("RowByRowCheck"));
  Binder().BindCheck(RowByRowCheck, QStringLiteral("RowByRow"));
  RowByRowBtn = new QPushButton(QStringLiteral("Sorról sorra"), page);
  RowByRowBtn->setObjectName(QStringLiteral("RowByRowBtn"));
  ColByColBtn = new QPushButton(QStringLiteral("Oszlopról oszlopra"), page);
  ColByColBtn->setObjectName(QStringLiteral("ColByColBtn"));
  for (QPushButton *b : {RowByRowBtn, ColByColBtn})
    b->setCheckable(true);
  // Connected to 'clicked', which only a user's click or a click() call emits. The setChecked
  // calls that keep the buttons in step therefore do not come back into SetRowByRow.
  connect(RowByRowBtn, &QPushButton::clicked, this, [this] { SetRowByRow(true); });
  connect(ColByColBtn, &QPushButton::clicked, this, [this] { SetRowByRow(false); });
  // The buttons show what the check box shows, whoever changed it.
  connect(RowByRowCheck, &QCheckBox::toggled, this, [this](bool on) {
    RowByRowBtn->setChecked(on);
    ColByColBtn->setChecked(!on);
  });
  grid->addWidget(RowByRowCheck, 0, 0, 1, 2);
  grid->addWidget(RowByRowBtn, 1, 0);
  grid->addWidget(ColByColBtn, 1, 1);

  LayoutCombo = new QComboBox(page);
  LayoutCombo->setObjectName(QStringLiteral("LayoutCombo"));
  std::vector<TChoice> layoutItems;
  for (const auto &[value, text] : kLayouts)
    layoutItems.push_back({QString::fromUtf8(text), value});
  Binder().BindChoice(LayoutCombo, QStringLiteral("RowSettings"), layoutItems, [this] { LayoutChange(); });
  grid->addWidget(new QLabel(QStringLiteral("Változók megjelentésének formátuma"), page), 2, 0);
  grid->addWidget(LayoutCombo, 2, 1);

  ColCountCombo = CountCombo(page, QStringLiteral("ColCountCombo"), 1, 32);
  Binder().BindComboText(ColCountCombo, QStringLiteral("CaptionValueMax"), [this] { ColCountChange(); });
  RowCountCombo = CountCombo(page, QStringLiteral("RowCountCombo"), 1, 32);
  // For a table this column holds the number of rows, while a chart keeps its number of
  // breakpoints in it.
  Binder().BindComboText(RowCountCombo, QStringLiteral("CaptionValueMin"), [this] { RowCountChange(); });
  grid->addWidget(new QLabel(QStringLiteral("Oszlopok száma"), page), 3, 0);
  grid->addWidget(ColCountCombo, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Sorok száma"), page), 4, 0);
  grid->addWidget(RowCountCombo, 4, 1);

  TablePages = new QTabWidget(page);
  TablePages->setObjectName(QStringLiteral("TablePages"));
  // Builds one grid over a definition table and hands its model back through the last parameter.
  // The view owns the model. The click handlers copy the model pointer but refer to the table
  // itself, which therefore has to live as long as the view.
  const auto gridOf = [this](TMemTable &table, const QString &name, TDataSetModel *&model) {
    auto *view = new QTableView;
    view->setObjectName(name);
    model = new TDataSetModel(&table, view);
    // The grid shows the text belonging to the key, for example "Decimális szám" for "-1", while
    // the row goes on holding the key.
    model->SetDisplayLookup(QStringLiteral("VarType"), tableFormats.get(), QStringLiteral("Number"),
                            QStringLiteral("Text"));
    model->SetDisplayLookup(QStringLiteral("Relacio"), relations.get(), QStringLiteral("Relacio"),
                            QStringLiteral("Text"));
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    connect(view, &QTableView::clicked, this, [model](const QModelIndex &i) { model->SelectRow(i.row()); });
    // The clicked row is selected first, because EditDefinition is given the table and no row
    // number.
    connect(view, &QTableView::doubleClicked, this, [this, model, &table](const QModelIndex &i) {
      model->SelectRow(i.row());
      EditDefinition(table);
    });
    return view;
  };
  ColGrid = gridOf(*colData, QStringLiteral("ColGrid"), colModel);
  RowGrid = gridOf(*rowData, QStringLiteral("RowGrid"), rowModel);
  TablePages->addTab(ColGrid, QStringLiteral("Oszlopok"));
  TablePages->addTab(RowGrid, QStringLiteral("Sorok"));
  grid->addWidget(TablePages, 5, 0, 1, 2);
  grid->setRowStretch(5, 1);
  return page;
}

QWidget *TChartForm::BuildLookTab() {
  auto *tab = new QWidget(this);
  auto *grid = new QGridLayout(tab);
  auto *colours = new QGroupBox(QStringLiteral("Színek"), tab);
  auto *form = new QFormLayout(colours);
  // Captions contain accented letters and are decoded as UTF-8; the column names are plain ASCII,
  // so Latin-1 is enough for them.
  const std::pair<const char *, const char *> colourFields[] = {{"Fix sor/oszlop szín", "Color1"},
                                                                {"Táblázat háttérszín", "Color2"},
                                                                {"Karakter és keret szín", "Color3"},
                                                                {"Kiválasztás szín", "Color4"}};
  for (const auto &[caption, field] : colourFields) {
    auto *combo = new TColorCombo(colours);
    combo->setObjectName(QString::fromLatin1(field) + QStringLiteral("Combo"));
    Binder().BindColor(combo, QString::fromLatin1(field));
    form->addRow(QString::fromUtf8(caption), combo);
  }
  form->addRow(Check(colours, QStringLiteral("Keret nélkül"), QStringLiteral("NoFrame")));
  grid->addWidget(colours, 0, 0);
  grid->addWidget(BuildFontBox(*this, tab).box, 0, 1);
  grid->setRowStretch(1, 1);
  return tab;
}

void TChartForm::FormShow() {
  // Opening: the kind's settings, the Y limits checked, the first variable's name.
  GraphTypeChange();
  ShowExpressionCheck(host.ExpressionCheck(), YMinEdit, nullptr);
  ShowExpressionCheck(host.ExpressionCheck(), YMaxEdit, nullptr);
  // Alignment holds the ID of the first variable. If no variable has that ID any more, the name
  // stays empty and CloseRefused asks for one.
  if (ControlsT.Active() && !ControlsT.FieldByName("Alignment").IsNull()) {
    if (const TVar *v = host.Vars().GetVarByID(ControlsT.FieldByName("Alignment").AsInteger())) {
      firstValue->Edit();
      firstValue->FieldByName("FirstValue").SetAsString(v->VarName());
      firstValue->Post();
    }
  }
  // Runs even when no variable was found, so that the field and its label match what firstValue
  // holds.
  CheckFirstValue();
  // The definitions of a table object, fitted to its counts.
  ReadDefinitions(QStringLiteral("Caption"), *colData);
  // Both texts are read for every kind. For a chart, Caption holds the graph names and not
  // definitions, which does no harm because WriteUnboundColumns writes the tables back for kind 4
  // alone.
  ReadDefinitions(QStringLiteral("CaptionValue"), *rowData);
  LayoutChange();
  // Comes after the reading, since the stored text may have more or fewer lines than the count
  // asks for.
  FitDefinitions(*colData, QStringLiteral("CaptionValueMax"));
  FitDefinitions(*rowData, QStringLiteral("CaptionValueMin"));
  const bool rowByRow = ControlsT.Active() && ControlsT.FieldByName("RowByRow").AsBoolean();
  // Set directly, because the check box emits 'toggled' only on a change: a box that was off and
  // stays off would leave both buttons unpressed.
  RowByRowBtn->setChecked(rowByRow);
  ColByColBtn->setChecked(!rowByRow);
}

// Shows the name held in firstValue and has it checked again, with the outcome in the label beside
// it.
void TChartForm::CheckFirstValue() {
  FirstValueEdit->setText(firstValue->FieldByName("FirstValue").AsString());
  ShowExpressionCheck(host.ExpressionCheck(), FirstValueEdit, FirstValueLabel);
}

// Turns each line of the column's text into one row, field by field in table order. A line
// "Temp<tab>C<tab>-1" fills Fejlec, Dimenzio and VarType and leaves the other five fields empty.
// The table is emptied first, so without an open record it ends up empty.
void TChartForm::ReadDefinitions(const QString &field, TMemTable &table) {
  table.EmptyTable();
  if (!ControlsT.Active())
    return;
  const int n = table.FieldCount();
  // The line is taken by value because TabField eats it up.
  for (QString line : PictureLines(ControlsT.FieldByName(field).AsString())) {
    table.Append();
    for (int i = 0; i < n; ++i)
      table.Fields(i).SetAsString(TabField(line));
    table.Post();
  }
  table.First();
}

// Makes the number of rows equal to the count in the given column. Surplus rows go from the end
// and their contents are lost: from 5 to 3 and back to 5, rows 4 and 5 come back blank.
void TChartForm::FitDefinitions(TMemTable &table, const QString &field) {
  if (!ControlsT.Active())
    return;
  bool ok = false;
  const int n = ControlsT.FieldByName(field).AsString().trimmed().toInt(&ok);
  // A count that is no number or lies outside 1 to 32, such as a field just emptied, leaves the
  // definitions untouched.
  if (!ok || n < 1 || n > 32)
    return;
  // An unfinished edit is posted first, so that its values are kept before the deleting and
  // appending below move the current row.
  if (table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
    table.Post();
  while (table.RecordCount() > n) {
    table.Last();
    table.Delete();
  }
  while (table.RecordCount() < n) {
    table.Append();
    table.FieldByName("Fejlec").SetAsString(QString());
    table.FieldByName("Dimenzio").SetAsString(QString());
    // "-1" is the key of the plain decimal format in kTableFormats, so a new row starts with a
    // format the grid can name.
    table.FieldByName("VarType").SetAsString(QStringLiteral("-1"));
    table.Post();
  }
  table.First();
}

// The inverse of ReadDefinitions: the fields joined by tabs, and CR LF after each row, the last
// one included. With eight fields a row always has seven tabs, even when most of them are empty.
// The table is left standing past its last row.
QString TChartForm::DefinitionText(TMemTable &table) {
  // The loop below moves the current row, so a row still being edited is posted before it starts.
  if (table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
    table.Post();
  QString text;
  for (table.First(); !table.Eof(); table.Next()) {
    QStringList fields;
    for (int i = 0; i < table.FieldCount(); ++i)
      fields << table.Fields(i).AsString();
    text += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  }
  return text;
}

// The new count is read from the record and not from the combo box, so the binding must have
// stored it before this callback runs.
void TChartForm::ColCountChange() {
  FitDefinitions(*colData, QStringLiteral("CaptionValueMax"));
}

void TChartForm::RowCountChange() {
  FitDefinitions(*rowData, QStringLiteral("CaptionValueMin"));
}

// Shows the format columns where the layout says the settings belong: on the columns for 1, on the
// rows for 2, on neither grid for 0. Hidden columns keep their contents, so switching the layout
// back and forth loses nothing.
void TChartForm::LayoutChange() {
  const int layout = ControlsT.Active() ? ControlsT.FieldByName("RowSettings").AsInteger() : 0;
  // Dimenzio, VarType and Sgszveg are the model's columns 1 to 3.
  ColGrid->setColumnHidden(1, layout != 1);
  ColGrid->setColumnHidden(2, layout != 1);
  // The help text of the columns stays visible for layout 0 as well, and is hidden only when the
  // settings belong to the rows.
  ColGrid->setColumnHidden(3, layout == 2);
  for (int c = 1; c <= 3; ++c)
    RowGrid->setColumnHidden(c, layout != 2);
  // Brings the grid that carries the settings to the front.
  TablePages->setCurrentIndex(layout == 2 ? 1 : 0);
}

// Writes the record when it is being edited and loads the editors again, so that the check box
// follows. A clicked button has already toggled itself, so both are set from the stored value at
// the end; when nothing could be written they spring back.
void TChartForm::SetRowByRow(bool rowByRow) {
  if (Binder().Editing()) {
    ControlsT.FieldByName("RowByRow").SetAsBoolean(rowByRow);
    Binder().Load();
  }
  const bool shown = ControlsT.Active() && ControlsT.FieldByName("RowByRow").AsBoolean();
  RowByRowBtn->setChecked(shown);
  ColByColBtn->setChecked(!shown);
}

// Called on showing the form and whenever the kind or the interval changes. It picks the settings
// page, writes the kind's defaults if the record is being edited, and then enables the editors
// that matter. The enabling also happens when the record is merely viewed.
void TChartForm::GraphTypeChange() {
  if (!ControlsT.Active())
    return;
  const int kind = ControlsT.FieldByName("DisplayContent").AsInteger();
  SettingsPages->setCurrentWidget(kind == 4 ? TableSettings : ChartSettings);
  // A table needs no axis defaults, and the count columns set below would overwrite nothing useful
  // for it, so the work ends here.
  if (kind == 4)
    return;
  const auto field = [this](const char *name) -> TField & { return ControlsT.FieldByName(name); };
  // A value "if empty" is set only when the column holds none.
  const auto empty = [&](const char *name) {
    return field(name).IsNull() || field(name).AsString().isEmpty();
  };
  const bool editing = Binder().Editing();
  if (editing) {
    switch (kind) {
    // The X axis is one day and counts in days: it runs from 0 to 1 in steps of 5/1440, which is 5
    // minutes. These values are forced, so X limits entered under kind 1 are replaced on switching
    // here.
    case 0:
      field("XDateTime").SetAsBoolean(true);
      field("XIncrement").SetAsFloat(5.0 / 1440);
      field("XMinimum").SetAsFloat(0);
      field("XMaximum").SetAsFloat(1);
      field("XCanSame").SetAsBoolean(false);
      if (empty("YIncrement"))
        field("YIncrement").SetAsFloat(0.1);
      field("YDateTime").SetAsBoolean(false);
      if (empty("CaptionValueMin"))
        field("CaptionValueMin").SetAsString(QStringLiteral("5"));
      if (empty("CaptionValueMax"))
        field("CaptionValueMax").SetAsString(QStringLiteral("5"));
      field("HorizontalDim").SetAsString(QStringLiteral("óra:perc"));
      break;
    // The X axis is free for this kind, so its limits and step are filled in only where they are
    // empty, and values the user entered survive.
    case 1:
      if (empty("XIncrement"))
        field("XIncrement").SetAsFloat(1);
      if (empty("XMinimum"))
        field("XMinimum").SetAsFloat(0);
      if (empty("XMaximum"))
        field("XMaximum").SetAsFloat(100);
      field("XCanSame").SetAsBoolean(true);
      if (empty("YIncrement"))
        field("YIncrement").SetAsFloat(0.1);
      if (empty("YMinimum"))
        field("YMinimum").SetAsString(QStringLiteral("0"));
      if (empty("YMaximum"))
        field("YMaximum").SetAsString(QStringLiteral("100"));
      if (empty("CaptionValueMin"))
        field("CaptionValueMin").SetAsString(QStringLiteral("1"));
      if (empty("CaptionValueMax"))
        field("CaptionValueMax").SetAsString(QStringLiteral("5"));
      field("XDateTime").SetAsBoolean(false);
      break;
    // Kinds 2 and 3 have a time axis whose length comes from Intervall.
    default:
      field("YDateTime").SetAsBoolean(false);
      if (kind == 2 && empty("YIncrement"))
        field("YIncrement").SetAsFloat(0.1);
      field("HorizontalDim").SetAsString(QStringLiteral("óra:perc"));
      field("XDateTime").SetAsBoolean(true);
      // Fixed X limits and breakpoints have no use here and are emptied, so going back to kind 1
      // finds them empty and fills in its defaults.
      for (const char *name : {"XMinimum", "XMaximum", "XIncrement", "CaptionValueMin"})
        field(name).Clear();
      break;
    }
    // The columns were set behind the editors' backs, so the editors are loaded again to show
    // them.
    Binder().Load();
  }
  const bool curves = kind == 0 || kind == 1;
  // Editable only for kind 1: kind 0 has fixed values, and 2 and 3 have none. Each name listed
  // here and below must have been put into 'editors' by BuildChartSettings, since the looked-up
  // pointer is used without a test.
  for (const char *name : {"HorizontalDim", "XMinimum", "XMaximum", "XIncrement", "XDateTime"})
    editors.value(QString::fromLatin1(name))->setEnabled(kind == 1);
  for (const char *name : {"CaptionValueMin", "FixToresPont"})
    editors.value(QString::fromLatin1(name))->setEnabled(curves);
  if (curves)
    XCanSameCheck->setEnabled(true);
  // The interval counts for the kinds showing variables, so it is the reverse of the curve
  // editors.
  IntervallCombo->setEnabled(!curves);
}

void TChartForm::FirstValueBtnClick() {
  // The first variable names one variable: the builder offers no operators or functions.
  host.EditFieldExpression(*firstValue, QStringLiteral("FirstValue"), true);
  // The row may still be in edit state after the builder, so it is posted before the name is read
  // back.
  if (firstValue->State() == TDataSetState::Edit || firstValue->State() == TDataSetState::Insert)
    firstValue->Post();
  CheckFirstValue();
}

// Opens the record editor on the table's current row. Without an editor set, or with no row to
// edit, a double click does nothing.
void TChartForm::EditDefinition(TMemTable &table) {
  if (!RecordEditor || table.IsEmpty())
    return;
  RecordEditor->TorzsModRecord(table);
}

bool TChartForm::CloseRefused() {
  // The offers come first, so that a first variable made here is found below.
  for (QWidget *editor : {static_cast<QWidget *>(YMinEdit), static_cast<QWidget *>(YMaxEdit),
                          static_cast<QWidget *>(FirstValueEdit)})
    ControlUjValues(editor);
  // A first variable is required for every kind, tables included. The test asks whether the name
  // belongs to a known variable, so text that names none is refused just like an empty field.
  if (!host.Vars().GetVarByName(firstValue->FieldByName("FirstValue").AsString())) {
    ShowMessageBox(QStringLiteral("Nem adta meg az első változót"));
    return true;
  }
  return false;
}

// Stores what the binder does not cover. The variable's name is turned back into its ID for
// Alignment, the reverse of the lookup in FormShow; if the name is unknown, the old ID stays.
void TChartForm::WriteUnboundColumns() {
  if (const TVar *v = host.Vars().GetVarByName(firstValue->FieldByName("FirstValue").AsString()))
    ControlsT.FieldByName("Alignment").SetAsInteger(v->ID);
  // For the other kinds Caption belongs to the memo with the graph names, and writing the
  // definitions would overwrite them.
  if (ControlsT.FieldByName("DisplayContent").AsInteger() != 4)
    return;
  ControlsT.FieldByName("Caption").SetAsString(DefinitionText(*colData));
  ControlsT.FieldByName("CaptionValue").SetAsString(DefinitionText(*rowData));
}

} // namespace tarvindo
