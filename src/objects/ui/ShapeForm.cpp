/*
 * Builds and runs the property dialog of a shape, where the chosen kind decides which editors
 * show. The kind combo, AlakzatValues and the pages of PC are tied by position and must keep one
 * order. Editors are made from captions through SpecOf and MakeEditor, bound to a column and
 * entered in the editors map, where the later steps find them. A tool button writes a preset into
 * the row and reloads the editors, while PressToolButton works back from the row to the button.
 * Polygon points go from Files into PolyT on showing and back on OK.
 */
#include "ShapeForm.h"

#include "JumpLine.h"
#include "ObjectRowHelpers.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "PolygonForm.h"
#include "RowBinder.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const std::vector<TChoice> &GradientChoices() {
  static const std::vector<TChoice> items{
      {QStringLiteral("Vízszintes"), 0},           {QStringLiteral("Függőleges"), 1},
      {QStringLiteral("Átlós Előre"), 2},          {QStringLiteral("Átlós vissza"), 3},
      {QStringLiteral("Vízszintes tükrözve"), 4},  {QStringLiteral("Függőleges tükrözve"), 5},
      {QStringLiteral("Átlós Előre tükrözve"), 6}, {QStringLiteral("Átlós vissza tükrözve"), 7}};
  return items;
}

const std::vector<TChoice> &IranyChoices() {
  static const std::vector<TChoice> items{
      {QStringLiteral("Balról le"), 0},         {QStringLiteral("Balról fel"), 1},
      {QStringLiteral("Fentről jobbra"), 2},    {QStringLiteral("Lentről jobbra"), 3},
      {QStringLiteral("Balról le jobbra"), 4},  {QStringLiteral("Balról fel jobbra"), 5},
      {QStringLiteral("Fentről jobbra le"), 6}, {QStringLiteral("Fentről balra le"), 7}};
  return items;
}

// Listed in the order of tool buttons 13 to 16 and not by value: the first item stores 1, the
// second 0.
const std::vector<TChoice> &FormaChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Kör"), 1},
                                          {QStringLiteral("Téglalap"), 0},
                                          {QStringLiteral("Kerekített"), 2},
                                          {QStringLiteral("Háromszög"), 3}};
  return items;
}

// The jump of a click: the items of the jump list with their stored values.
const std::vector<TChoice> &JumpChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs ugrás"), 0},
                                          {QStringLiteral("Térkép oldalra"), 1},
                                          {QStringLiteral("Grafikon lapra"), 2},
                                          {QStringLiteral("Felugró grafikon"), 4},
                                          {QStringLiteral("URL megnyitása"), 3}};
  return items;
}

enum class TEditorKind { Expression, Frame, Shrink, Check, Gradient, Irany, Forma, Memo, Grid };

// The recipe of one editor, found by its caption. Captions must be unique in the table, as SpecOf
// takes the first match; where two editors would show the same words, one has a caption of its own
// that ShownCaption turns into the shown one. Several captions may write the same field, as those
// on Sebesseg do, provided they sit on different pages.
struct TEditorSpec {
  const char *caption;
  const char *field;
  TEditorKind kind;
  // A hidden editor is still made, bound and entered in the map; it only gets no row in the form.
  bool hidden = false;
};

// The editors of a page of PC by caption.
const TEditorSpec kSpecs[] = {
    {"Gradiens irány", "Alignment", TEditorKind::Gradient},
    {"Keret", "YIncrement", TEditorKind::Frame},
    {"Átlátszó háttér", "Transparent", TEditorKind::Check},
    {"Keret nélkül", "NoFrame", TEditorKind::Check},
    {"Kicsinyítés", "XIncrement", TEditorKind::Shrink},
    {"Forgatás", "Rotating", TEditorKind::Expression},
    {"Rejtett forgatás", "Rotating", TEditorKind::Expression, true},
    {"Kitöltés (0..100)", "CaptionValue", TEditorKind::Expression},
    {"Lekerekítés", "Sebesseg", TEditorKind::Expression},
    {"Csúcs elhúzás", "Sebesseg", TEditorKind::Expression},
    {"Vonal szélesség", "Sebesseg", TEditorKind::Expression},
    {"Áramlás", "CaptionValue", TEditorKind::Expression},
    {"Visszafelé", "Reverse", TEditorKind::Expression},
    {"Sebesség", "Sebesseg", TEditorKind::Expression},
    {"Cső szélesség", "Sebesseg", TEditorKind::Expression},
    {"Ívek nélkül, csak cső", "Karima", TEditorKind::Check},
    {"Irány", "ControlType2", TEditorKind::Irany},
    {"Csősebesség", "Maximum", TEditorKind::Expression},
    {"Aktív", "CaptionValue", TEditorKind::Expression},
    {"Felirat", "Fejlec", TEditorKind::Memo},
    {"Forma", "ControlType2", TEditorKind::Forma},
    {"Pontok", "", TEditorKind::Grid},
};

// Gives null for a caption that is not in the table. KindPage tests for that and skips the
// caption, so a misspelt one leaves its editor out without a message; MakeEditor relies on that
// test and does not repeat it.
const TEditorSpec *SpecOf(const QString &caption) {
  for (const TEditorSpec &s : kSpecs)
    if (caption == QString::fromUtf8(s.caption))
      return &s;
  return nullptr;
}

// The shown caption of a spec (the hidden rotation and the arc pipe's speed share captions).
QString ShownCaption(const TEditorSpec &s) {
  const QString c = QString::fromUtf8(s.caption);
  if (c == QStringLiteral("Rejtett forgatás"))
    return QStringLiteral("Forgatás");
  if (c == QStringLiteral("Csősebesség"))
    return QStringLiteral("Sebesség");
  return c;
}

// One row for each corner. The order of the rows is the order of the corners, since SavePolyPoints
// writes them from first to last.
TTableDef PolyTDef() {
  TTableDef def;
  def.name = QStringLiteral("PolyT");
  def.fields = {TFieldDef::Make(QStringLiteral("X"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("Y"), TFieldType::Integer)};
  return def;
}

} // namespace

// The stored DisplayContent of each item of the kind combo, by position. The position also picks
// the page: 105 stands at position 6, so item 6 shows the seventh page, the arc pipe's. A new kind
// needs its place here, in the names of BuildGeneralTab and in the KindPage calls alike.
const std::array<int, 11> &TShapeForm::AlakzatValues() {
  static const std::array<int, 11> values{0, 1, 2, 3, 101, 102, 105, 4, 5, 103, 6};
  return values;
}

TShapeForm::TShapeForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("ShapeForm"), QStringLiteral("alakzatobjektumtulajdonságok"),
                      true, parent),
      PolyT(PolyTDef()) {
  setObjectName(QStringLiteral("ShapeForm"));
  setWindowTitle(QStringLiteral("Alakzat tulajdonságok"));
  // Cancel moves the focus too, so the editor being typed in writes its value on either way of
  // closing.
  focusOnEveryClose = true;
  // Opened before the tabs are built, because the point grid made with them takes PolyT as its
  // data.
  PolyT.Open();

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildGeneralTab(), QStringLiteral("Általános"));
  Pages->addTab(BuildColorsTab(), QStringLiteral("Színek"));
  Pages->addTab(BuildInterpolationTab(), QStringLiteral("Interpoláció"));
  Pages->widget(0)->setObjectName(QStringLiteral("AltalanosTab"));
  Pages->widget(1)->setObjectName(QStringLiteral("SzinekTab"));
  Pages->widget(2)->setObjectName(QStringLiteral("InterpolacioTab"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addWidget(ButtonRow());

  // FormCreate: the placement with the tab last used, the jump of the row, the polygon point
  // editor.
  RestorePlacement(Pages);
  Binder().Load();
  // Called by hand, so that the jump target is set up even if the Load left the combo on the item
  // it already had.
  ButtonModeComboChange();
  // Made after the first Load, so that a change of kind set off by that Load does not yet reach
  // the point editor. As a child of this dialog it stays usable while the dialog is modal.
  PolygonForm = new TPolygonForm(host, ControlsT, this);
  PolygonForm->ShapeForm = this;
}

TShapeForm::~TShapeForm() = default;

QWidget *TShapeForm::BuildGeneralTab() {
  auto *tab = new QWidget;
  auto *layout = new QVBoxLayout(tab);

  auto *top = new QFormLayout;
  Alakzat = new QComboBox(tab);
  Alakzat->setObjectName(QStringLiteral("Alakzat"));
  {
    // Runs parallel to AlakzatValues: the name at position i is stored as the value at position i,
    // so "Polygon", the last one, is stored as 6.
    static const char *const names[] = {"Téglalap",  "Ellipszis", "Kerek téglalap", "Háromszög",
                                        "Cső",       "Ív",        "Ív csővel",      "Vonal le",
                                        "Vonal fel", "LED",       "Polygon"};
    std::vector<TChoice> items;
    for (std::size_t i = 0; i < AlakzatValues().size(); ++i)
      items.push_back({QString::fromUtf8(names[i]), AlakzatValues()[i]});
    Binder().BindChoice(Alakzat, QStringLiteral("DisplayContent"), items);
  }
  // Connected only after the combo is bound, since AlakzatChange uses PC, which is built further
  // down.
  connect(Alakzat, &QComboBox::currentIndexChanged, this, [this] { AlakzatChange(); });
  top->addRow(QStringLiteral("Típus"), Alakzat);
  layout->addLayout(top);

  // Two rows, so that every button shows in the dialog's width.
  auto *tools = new QWidget(tab);
  tools->setObjectName(QStringLiteral("ToolBar1"));
  auto *toolGrid = new QGridLayout(tools);
  toolGrid->setContentsMargins(0, 0, 0, 0);
  toolGrid->setSpacing(2);
  ToolGroup = new QButtonGroup(this);
  // Grouped, but a row may press none of them.
  ToolGroup->setExclusive(false);
  // The number is the button's id in the group, and ToolButtonClick and PressToolButton both go by
  // it; the array slot is one less.
  for (int n = 1; n <= 25; ++n) {
    auto *b = new QToolButton(tools);
    b->setObjectName(QStringLiteral("ToolButton%1").arg(n));
    b->setText(QString::number(n));
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Thirteen to a row: button 13 gets row 0, column 12, and button 14 starts row 1 at column 0.
    toolGrid->addWidget(b, (n - 1) / 13, (n - 1) % 13);
    ToolGroup->addButton(b, n);
    ToolButtons[std::size_t(n - 1)] = b;
    connect(b, &QToolButton::clicked, this, [this, n] { ToolButtonClick(n); });
  }
  layout->addWidget(tools);

  PC = new QStackedWidget(tab);
  PC->setObjectName(QStringLiteral("PC"));
  layout->addWidget(PC, 1);
  BuildKindPages();

  auto *jump = new QFormLayout;
  ButtonModeCombo = new QComboBox(tab);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), JumpChoices(),
                      [this] { ButtonModeComboChange(); });
  jump->addRow(QStringLiteral("Ugrás"), ButtonModeCombo);
  TargetLabel = new QLabel(tab);
  TargetLabel->setObjectName(QStringLiteral("TargetLabel"));
  TerkepSelectCombo = new TLookupCombo(tab);
  TerkepSelectCombo->setObjectName(QStringLiteral("TerkepSelectCombo"));
  jump->addRow(TargetLabel, TerkepSelectCombo);
  Url = new QPlainTextEdit(tab);
  Url->setObjectName(QStringLiteral("Url"));
  Url->setMaximumHeight(48);
  Binder().BindMemo(Url, QStringLiteral("URL"));
  jump->addRow(QString(), Url);
  SugoHint = HintMemo(*this, tab, 60);
  jump->addRow(QStringLiteral("Súgó"), SugoHint);
  AllPagesCheck = new QCheckBox(QStringLiteral("Minden oldalra"), tab);
  AllPagesCheck->setObjectName(QStringLiteral("AllPagesCheck"));
  Binder().BindCheck(AllPagesCheck, QStringLiteral("AllPage"));
  jump->addRow(QString(), AllPagesCheck);
  layout->addLayout(jump);
  return tab;
}

// The order of the KindPage calls is the order of the pages in the stack, and AlakzatChange shows
// a page by the combo's position. The calls therefore follow AlakzatValues, and the empty page
// comes last, at the index pgNone. ListedEditor also uses the stack's index as a page number, so a
// call moved here would make it look up the editors of another kind.
void TShapeForm::BuildKindPages() {
  const QStringList basic{QStringLiteral("Gradiens irány"),   QStringLiteral("Keret"),
                          QStringLiteral("Átlátszó háttér"),  QStringLiteral("Keret nélkül"),
                          QStringLiteral("Kicsinyítés"),      QStringLiteral("Forgatás"),
                          QStringLiteral("Kitöltés (0..100)")};
  const QStringList line{QStringLiteral("Gradiens irány"),  QStringLiteral("Keret"),
                         QStringLiteral("Átlátszó háttér"), QStringLiteral("Keret nélkül"),
                         QStringLiteral("Forgatás"),        QStringLiteral("Kicsinyítés"),
                         QStringLiteral("Vonal szélesség")};
  KindPage(pgRectangle, basic);
  KindPage(pgEllipse, basic);
  KindPage(pgRoundRectangle, basic + QStringList{QStringLiteral("Lekerekítés")});
  KindPage(pgTriangle, basic + QStringList{QStringLiteral("Csúcs elhúzás")});
  KindPage(pgPipe, {QStringLiteral("Áramlás"), QStringLiteral("Visszafelé"), QStringLiteral("Sebesség")});
  KindPage(pgArc, {QStringLiteral("Rejtett forgatás")});
  KindPage(pgArcPipe,
           {QStringLiteral("Rejtett forgatás"), QStringLiteral("Cső szélesség"),
            QStringLiteral("Ívek nélkül, csak cső"), QStringLiteral("Irány"), QStringLiteral("Áramlás"),
            QStringLiteral("Visszafelé"), QStringLiteral("Csősebesség")});
  KindPage(pgLineDown, line);
  KindPage(pgLineUp, line);
  KindPage(pgLed, {QStringLiteral("Aktív"), QStringLiteral("Forgatás"), QStringLiteral("Átlátszó háttér"),
                   QStringLiteral("Felirat"), QStringLiteral("Forma")});
  KindPage(pgPolygon,
           {QStringLiteral("Kitöltés (0..100)"), QStringLiteral("Gradiens irány"), QStringLiteral("Keret"),
            QStringLiteral("Átlátszó háttér"), QStringLiteral("Keret nélkül"), QStringLiteral("Forgatás"),
            QStringLiteral("Kicsinyítés"), QStringLiteral("Pontok")});
  // The page of no item: empty.
  auto *none = new QWidget(PC);
  none->setObjectName(QStringLiteral("PageNone"));
  PC->addWidget(none);
}

// Makes the page of one kind with its editors in the order of the captions. Editors that carry
// their own label, and the grid, take the full width; the others get the caption in front.
QWidget *TShapeForm::KindPage(TPage page, const QStringList &captions) {
  auto *w = new QWidget(PC);
  w->setObjectName(QStringLiteral("Page%1").arg(int(page)));
  auto *form = new QFormLayout(w);
  for (const QString &caption : captions) {
    const TEditorSpec *spec = SpecOf(caption);
    if (!spec)
      continue;
    bool wide = false;
    QWidget *editor = MakeEditor(page, caption, w, wide);
    if (spec->hidden) {
      // Needed because the editor is already a child of the page: without a place in the layout it
      // would show over the other editors in the corner.
      editor->hide();
      continue;
    }
    if (wide)
      form->addRow(editor);
    else
      form->addRow(ShownCaption(*spec), editor);
  }
  PC->addWidget(w);
  return w;
}

// Makes the editor for a caption, binds it to its column and enters it in the map under page and
// field. The same column gets a separate widget on each page that lists it, so the object name
// carries the page number to keep the names apart. 'wide' is set only for editors that need no
// label and is otherwise left as the caller gave it.
QWidget *TShapeForm::MakeEditor(TPage page, const QString &caption, QWidget *parent, bool &wide) {
  const TEditorSpec &spec = *SpecOf(caption);
  const QString field = QString::fromUtf8(spec.field);
  QWidget *editor = nullptr;
  const auto onAlakzat = [this] { AlakzatChange(); };
  switch (spec.kind) {
  case TEditorKind::Expression:
    editor = MakeExpressionEdit(field, parent);
    break;
  case TEditorKind::Frame: {
    auto *e = new TNumberEdit(parent);
    e->SetLimits(0, 100);
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetSpinButtons(true);
    Binder().BindNumber(e, field);
    editor = e;
    break;
  }
  case TEditorKind::Shrink: {
    auto *e = new TNumberEdit(parent);
    // Kept from falling to zero: the smallest factor is 0.1, the largest 1.0, which is full size.
    e->SetLimits(0.1, 1.0);
    e->SetStep(0.1);
    e->SetDisplayFormat(QStringLiteral("#0.0"));
    e->SetSpinButtons(true);
    Binder().BindNumber(e, field);
    editor = e;
    break;
  }
  case TEditorKind::Check: {
    auto *box = new QCheckBox(caption, parent);
    Binder().BindCheck(box, field);
    editor = box;
    wide = true;
    break;
  }
  case TEditorKind::Gradient:
  case TEditorKind::Irany:
  case TEditorKind::Forma: {
    auto *combo = new QComboBox(parent);
    const auto &items = spec.kind == TEditorKind::Gradient ? GradientChoices()
                        : spec.kind == TEditorKind::Irany  ? IranyChoices()
                                                           : FormaChoices();
    // These combos do not alter the kind, so AlakzatChange stays on the same page. On the polygon
    // page it also shows the point editor again if its window had been closed.
    Binder().BindChoice(combo, field, items, onAlakzat);
    editor = combo;
    break;
  }
  case TEditorKind::Memo: {
    auto *memo = new QPlainTextEdit(parent);
    memo->setMaximumHeight(48);
    Binder().BindMemo(memo, field);
    editor = memo;
    break;
  }
  case TEditorKind::Grid: {
    // The grid leaves the function early, without a binding or an entry in the map: its cells
    // belong to PolyT and reach the row only through SavePolyPoints.
    PolyGrid = new QTableView(parent);
    PolyGrid->setObjectName(QStringLiteral("PolyGrid"));
    auto *model = new TDataSetModel(&PolyT, PolyGrid);
    model->SetColumns({QStringLiteral("X"), QStringLiteral("Y")});
    PolyGrid->setModel(model);
    PolyGrid->verticalHeader()->hide();
    editor = PolyGrid;
    wide = true;
    return editor; // no column of the row
  }
  }
  editor->setObjectName(QStringLiteral("%1_%2").arg(field).arg(int(page)));
  // One entry for each field of a page: a second caption with the same field on the same page
  // would replace the first, and Editor could no longer find that one.
  editors[int(page)].insert(field, editor);
  return editor;
}

// The editors of this tab serve every kind of shape, so they are entered under pgNone, where the
// position switches and ListedEditor look for them. The small factories below each make one sort
// of editor, bind it and enter it, so that no step is forgotten.
QWidget *TShapeForm::BuildColorsTab() {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);

  const auto calc = [this](QWidget *parent, const QString &field, const QString &format) {
    auto *e = new TNumberEdit(parent);
    e->setObjectName(field + QStringLiteral("Edit"));
    if (!format.isEmpty())
      e->SetDisplayFormat(format);
    Binder().BindNumber(e, field);
    editors[pgNone].insert(field, e);
    return e;
  };
  const auto expression = [this](QWidget *parent, const QString &field) {
    TExpressionEdit *e = MakeExpressionEdit(field, parent);
    editors[pgNone].insert(field, e);
    return e;
  };
  // The shared box makes its expression editors through the factory passed in, so they are bound
  // and entered like the ones made here.
  const TColourAnimationBox anim = BuildColourAnimationBox(*this, dm, tab, expression);
  SzinsemaBtn = anim.schemaButton;
  ColorSchemaCombo = anim.schema;
  editors[pgNone].insert(QStringLiteral("ColorValueMin"), anim.min);
  editors[pgNone].insert(QStringLiteral("ColorValueMax"), anim.max);
  layout->addWidget(anim.box, 0, 0);

  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
  const auto colour = [this](QWidget *parent, const QString &field) {
    auto *c = new TColorCombo(parent);
    c->setObjectName(field + QStringLiteral("Combo"));
    Binder().BindColor(c, field);
    editors[pgNone].insert(field, c);
    return c;
  };
  basicForm->addRow(QStringLiteral("Háttérszín"), colour(basic, QStringLiteral("Color1")));
  basicForm->addRow(QStringLiteral("A második háttérszín (LED sötét)"),
                    colour(basic, QStringLiteral("Color2")));
  basicForm->addRow(QStringLiteral("A keret színe (LED világos)"), colour(basic, QStringLiteral("Color3")));
  layout->addWidget(basic, 0, 1);

  auto *visibility = new QGroupBox(QStringLiteral("Láthatóság"), tab);
  auto *visForm = new QFormLayout(visibility);
  visForm->addRow(QStringLiteral("Látható"), expression(visibility, QStringLiteral("Visible")));
  visForm->addRow(QStringLiteral("Villog"), expression(visibility, QStringLiteral("Blink")));
  layout->addWidget(visibility, 1, 0);

  const TFontBox font = BuildFontBox(*this, tab);
  editors[pgNone].insert(QStringLiteral("FontName"), font.name);
  editors[pgNone].insert(QStringLiteral("Bold"), font.bold);
  editors[pgNone].insert(QStringLiteral("Italic"), font.italic);
  editors[pgNone].insert(QStringLiteral("FontSize"), font.size);
  FuggolegesCheck = new QCheckBox(QStringLiteral("Függőleges"), font.box);
  FuggolegesCheck->setObjectName(QStringLiteral("FuggolegesCheck"));
  // The column holds an angle and not a yes or no: checked writes 90, unchecked 0.
  Binder().BindCheck(FuggolegesCheck, QStringLiteral("Rotation"), QStringLiteral("90"), QStringLiteral("0"));
  FuggolegesCheck->hide();
  layout->addWidget(font.box, 1, 1);

  const auto check = [this](QWidget *parent, const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(field + QStringLiteral("Check"));
    Binder().BindCheck(box, field);
    editors[pgNone].insert(field, box);
    return box;
  };
  positionGroup = new QGroupBox(QStringLiteral("Pozíció és méret"), tab);
  auto *pos = new QGridLayout(positionGroup);
  const QStringList captions{QStringLiteral("X koordináta"), QStringLiteral("Y koordináta"),
                             QStringLiteral("Szélesség"), QStringLiteral("Magasság")};
  const QStringList fixed{QStringLiteral("Xpoz"), QStringLiteral("YPoz"), QStringLiteral("Width"),
                          QStringLiteral("Height")};
  const QStringList variable{QStringLiteral("VarXPoz"), QStringLiteral("VarYPoz"), QStringLiteral("VarWidth"),
                             QStringLiteral("VarHeight")};
  for (int i = 0; i < 4; ++i) {
    pos->addWidget(new QLabel(captions[i], positionGroup), i, 0);
    TNumberEdit *e = calc(positionGroup, fixed[i], QStringLiteral("#0"));
    e->SetLimits(-100000, 100000);
    pos->addWidget(e, i, 1);
    pos->addWidget(expression(positionGroup, variable[i]), i, 1);
  }
  VarPozCheck = check(positionGroup, QStringLiteral("Változó koordináták"), QStringLiteral("VarPoz"));
  VarSizeCheck = check(positionGroup, QStringLiteral("Változó méret"), QStringLiteral("VarSize"));
  pos->addWidget(VarPozCheck, 4, 0, 1, 2);
  pos->addWidget(VarSizeCheck, 5, 0, 1, 2);
  // The switches write their field at once, like every bound editor; the editors follow them.
  connect(VarPozCheck, &QCheckBox::toggled, this, [this] { cxDBCheckBox19PropertiesEditValueChanged(); });
  connect(VarSizeCheck, &QCheckBox::toggled, this, [this] { cxDBCheckBox20PropertiesEditValueChanged(); });
  layout->addWidget(positionGroup, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
  return tab;
}

// One variable for each of eight directions, 45 degrees apart. The angle is part of the column's
// name: the fourth combo, for 135, is bound to Gradient135.
QWidget *TShapeForm::BuildInterpolationTab() {
  auto *tab = new QWidget;
  auto *form = new QFormLayout(tab);
  static const int angles[] = {0, 45, 90, 135, 180, 225, 270, 315};
  // The data set is asked for only when it exists; without it the combos are given a null source.
  TDataSet *vars =
      dm.HasDataSet(QStringLiteral("ValuesSetsT")) ? &dm.DataSet(QStringLiteral("ValuesSetsT")) : nullptr;
  for (int i = 0; i < 8; ++i) {
    const QString field = QStringLiteral("Gradient%1").arg(angles[i]);
    auto *combo = new TLookupCombo(tab);
    combo->setObjectName(field + QStringLiteral("Combo"));
    combo->SetSource(vars, {QStringLiteral("LongName")});
    Binder().BindLookup(combo, field);
    editors[pgNone].insert(field, combo);
    GradientCombos[std::size_t(i)] = combo;
    form->addRow(QStringLiteral("%1°").arg(angles[i]), combo);
  }
  return tab;
}

// Null when the page has no editor of the field. The lookups by value add no empty entries to the
// map. The position switches use the result untested, so the eight position and size editors must
// be entered under pgNone.
QWidget *TShapeForm::Editor(TPage page, const QString &field) const {
  return editors.value(int(page)).value(field, nullptr);
}

// Finds one editor to stand for a column: first on the shown page, then among those common to all
// kinds, then on the first page that has one. For an arc, whose page has no Sebesseg editor, the
// search ends at the rounded rectangle's.
QWidget *TShapeForm::ListedEditor(const QString &field) const {
  const int shown = PC->currentIndex();
  if (QWidget *w = editors.value(shown).value(field, nullptr))
    return w;
  if (QWidget *w = editors.value(pgNone).value(field, nullptr))
    return w;
  // Every editor of a column shows the same text: the first of them speaks for all.
  for (int page = 0; page < pgNone; ++page)
    if (QWidget *w = editors.value(page).value(field, nullptr))
      return w;
  return nullptr;
}

// Shows the page of the chosen kind and opens or hides the point editor with it. With no item
// chosen the index is -1 and the empty page shows. After FormClosed there is no point editor, and
// only the page changes.
void TShapeForm::AlakzatChange() {
  const int index = Alakzat->currentIndex();
  PC->setCurrentIndex(index < 0 ? int(pgNone) : index);
  if (!PolygonForm)
    return;
  PolygonForm->ShapeForm = this;
  // The point editor must not appear before the dialog does. Qt already counts a widget as visible
  // while its show event is handled, so the call from FormShow opens it for a polygon row.
  const bool polygon = index == pgPolygon && isVisible();
  if (polygon && !PolygonForm->isVisible())
    PolygonForm->show();
  else if (!polygon && PolygonForm->isVisible())
    PolygonForm->hide();
}

// Passes the position in the list and not the stored value; the two differ at the end of the list,
// where the pop-up chart is position 3 but stored as 4.
void TShapeForm::ButtonModeComboChange() {
  ShowJumpTarget(ButtonModeCombo->currentIndex(), Binder(), dm, host.Vars(), TargetLabel, TerkepSelectCombo,
                 Url, savedVars);
}

// Writes the preset of a button into the row: the kind always, and for arcs, lamps and arc pipes
// the columns that tell their variants apart. The other buttons change the kind alone and leave
// size and rotation as they were.
void TShapeForm::ToolButtonClick(int number) {
  static const std::array<int, 25> kinds{0,   1,   2,   3,   4,   5,   101, 101, 102, 102, 102, 102, 103,
                                         103, 103, 103, 105, 105, 105, 105, 105, 105, 105, 105, 6};
  const int kind = kinds[std::size_t(number - 1)];
  // The group is not exclusive, so the other buttons are released here. The clicked one is set as
  // well, since a second click on it would have toggled it off.
  for (QAbstractButton *b : ToolGroup->buttons())
    b->setChecked(ToolGroup->id(b) == number);
  // A row that is not being edited takes no values, so the buttons go back to what the row holds.
  if (!Binder().Editing()) {
    PressToolButton();
    return;
  }
  const auto set = [this](const char *field, const QVariant &v) { ControlsT.FieldByName(field).SetValue(v); };
  set("DisplayContent", kind);
  if (number >= 9 && number <= 12) {
    // Buttons 9 to 12 are the four quarter turns of the arc: button 11 has index 2 and writes
    // "180".
    static const char *const rotating[] = {"0", "90", "180", "270"};
    set("Rotating", QString::fromLatin1(rotating[number - 9]));
    set("Sebesseg", QStringLiteral("0"));
    // The size of the newest arc, or 16 x 16 for the first one.
    if (!host.GetLastSizeValues(ControlsT.FieldByName("ControlType").AsString(), QStringLiteral("102"))) {
      set("Width", 16);
      set("Height", 16);
    }
  } else if (number >= 13 && number <= 16) {
    // The first two are crossed over, like the items of FormaChoices: button 13 writes 1 and
    // button 14 writes 0. The rotation is cleared to null, so none is left over from the kind
    // before.
    static const int lamp[] = {1, 0, 2, 3};
    set("ControlType2", lamp[number - 13]);
    set("Rotating", QVariant());
  } else if (number >= 17 && number <= 24) {
    // Both tables are read with the button number less 17. Button 19 has index 2 and so writes
    // rotation "180" and direction 3. PressToolButton recognises the button by the direction
    // alone, so each direction may occur only once here.
    static const char *const rotating[] = {"0", "90", "180", "270", "90", "0", "180", "270"};
    static const int direction[] = {0, 1, 3, 2, 4, 5, 6, 7};
    set("Sebesseg", QStringLiteral("16"));
    set("Rotating", QString::fromLatin1(rotating[number - 17]));
    set("ControlType2", direction[number - 17]);
  }
  // Load must come first: it brings the written kind into the Alakzat combo, and AlakzatChange
  // takes the page from that combo.
  Binder().Load();
  AlakzatChange();
}

// The reverse of ToolButtonClick: finds the button that matches the row and presses it alone. The
// number 0 belongs to no button, so a row without a match releases them all.
void TShapeForm::PressToolButton() {
  int pressed = 0;
  const int kind = ControlsT.FieldByName("DisplayContent").AsInteger();
  // Null is tested apart from the number because 0 is itself a kind, the rectangle; the same holds
  // for ControlType2, where 0 is a lamp shape and a direction.
  const bool noKind = ControlsT.FieldByName("DisplayContent").IsNull();
  const int type2 = ControlsT.FieldByName("ControlType2").AsInteger();
  const bool noType2 = ControlsT.FieldByName("ControlType2").IsNull();
  if (noKind) {
    pressed = 0;
  } else if (kind >= 0 && kind <= 5) {
    pressed = kind + 1;
  } else if (kind == 6) {
    pressed = 25;
  } else if (kind == 101) {
    // Both pipe buttons stand for kind 101, so the size decides: 100 wide and 20 high presses 7,
    // while 20 by 100, or a square, presses 8.
    pressed =
        ControlsT.FieldByName("Height").AsInteger() < ControlsT.FieldByName("Width").AsInteger() ? 7 : 8;
  } else if (kind == 102) {
    // Compared as text, because the column can hold an expression. An arc turned by "45" or by a
    // variable presses no button.
    const QString r = ControlsT.FieldByName("Rotating").AsString();
    pressed = r == QStringLiteral("0")     ? 9
              : r == QStringLiteral("90")  ? 10
              : r == QStringLiteral("180") ? 11
              : r == QStringLiteral("270") ? 12
                                           : 0;
  } else if (kind == 103 && !noType2) {
    // The inverse of the lamp table in ToolButtonClick, indexed by the stored shape: 0 gives 14, 1
    // gives 13. The two tables must be changed together.
    static const int lamp[] = {14, 13, 15, 16};
    pressed = type2 >= 0 && type2 <= 3 ? lamp[type2] : 0;
  } else if (kind == 105 && !noType2) {
    // The inverse of the direction table in ToolButtonClick: direction 2 belongs to button 20 and
    // direction 3 to button 19. A value outside 0 to 7 presses nothing instead of reading past the
    // table.
    static const int arcPipe[] = {17, 18, 20, 19, 21, 22, 23, 24};
    pressed = type2 >= 0 && type2 <= 7 ? arcPipe[type2] : 0;
  }
  for (QAbstractButton *b : ToolGroup->buttons())
    b->setChecked(ToolGroup->id(b) == pressed);
}

// Swaps the fixed position editors for the variable ones in their shared cells. Only the
// visibility changes; the columns of the hidden pair keep their values.
void TShapeForm::cxDBCheckBox19PropertiesEditValueChanged() {
  const bool on = VarPozCheck->isChecked();
  for (const char *f : {"Xpoz", "YPoz"})
    Editor(pgNone, QString::fromLatin1(f))->setVisible(!on);
  for (const char *f : {"VarXPoz", "VarYPoz"})
    Editor(pgNone, QString::fromLatin1(f))->setVisible(on);
}

// The same swap for width and height, independent of the position, so a shape can have a variable
// size at a fixed place.
void TShapeForm::cxDBCheckBox20PropertiesEditValueChanged() {
  const bool on = VarSizeCheck->isChecked();
  for (const char *f : {"Width", "Height"})
    Editor(pgNone, QString::fromLatin1(f))->setVisible(!on);
  for (const char *f : {"VarWidth", "VarHeight"})
    Editor(pgNone, QString::fromLatin1(f))->setVisible(on);
}

// Refills the point table from the row's text. It is emptied first, so a repeated call does not
// add the points twice, and the cursor ends on the first point. When the text cannot be read, the
// grid shows the default points.
void TShapeForm::GetPolyPoints() {
  PolyT.EmptyTable();
  const QList<QPoint> points = ReadPolygonPoints(ControlsT.FieldByName("Files").AsString());
  for (const QPoint &pt : points) {
    PolyT.Append();
    PolyT.FieldByName("X").SetAsInteger(pt.x());
    PolyT.FieldByName("Y").SetAsInteger(pt.y());
    PolyT.Post();
  }
  PolyT.First();
}

// Writes the point table back as text, each pair closed by a semicolon: the points (0,0) and
// (100,50) become "0,0;100,50;". An empty table gives an empty text.
void TShapeForm::SavePolyPoints() {
  // A cell edit still open in the grid is posted first, so that its numbers are in the text.
  if (PolyT.State() == TDataSetState::Edit || PolyT.State() == TDataSetState::Insert)
    PolyT.Post();
  QString text;
  PolyT.First();
  while (!PolyT.Eof()) {
    text += QStringLiteral("%1,%2;")
                .arg(PolyT.FieldByName("X").AsInteger())
                .arg(PolyT.FieldByName("Y").AsInteger());
    PolyT.Next();
  }
  ControlsT.FieldByName("Files").SetAsString(text);
}

// Runs on every showing, after the editors have loaded the row, and brings up to date what the
// binder does not handle: the pressed button, the point table, the page and the visibility of the
// position editors.
void TShapeForm::FormShow() {
  PressToolButton();
  GetPolyPoints();
  AlakzatChange();
  // The live check hangs on textChanged, which stays silent when a Load puts in the text already
  // there. Each expression editor is therefore checked once here, those of the pages not shown
  // included.
  for (auto page = editors.cbegin(); page != editors.cend(); ++page)
    for (QWidget *w : page.value())
      if (auto *e = qobject_cast<TExpressionEdit *>(w))
        ShowExpressionCheck(host.ExpressionCheck(), e, nullptr);
  // Called by hand for a like reason: the boxes signal only a toggle, so a row that matches their
  // present state would leave both editors of a cell visible.
  cxDBCheckBox19PropertiesEditValueChanged();
  cxDBCheckBox20PropertiesEditValueChanged();
}

// Lists one editor for each column, so a column with editors on several pages is not offered more
// than once. The variable position and size editors join only while their switch is set in the
// row, as their expressions are out of use otherwise.
QList<QWidget *> TShapeForm::NewVariableList() {
  QList<QWidget *> list;
  for (const char *f : {"CaptionValue", "Reverse", "Sebesseg", "Visible", "Blink", "ColorValue"})
    if (QWidget *w = ListedEditor(QString::fromLatin1(f)))
      list.append(w);
  if (ControlsT.FieldByName("VarPoz").AsBoolean())
    list << Editor(pgNone, QStringLiteral("VarXPoz")) << Editor(pgNone, QStringLiteral("VarYPoz"));
  if (ControlsT.FieldByName("VarSize").AsBoolean())
    list << Editor(pgNone, QStringLiteral("VarWidth")) << Editor(pgNone, QStringLiteral("VarHeight"));
  return list;
}

// The point table is filled for every kind of shape, so it is written back for a polygon only; for
// other kinds Files stays as it was. Null is ruled out separately, and a row that is not being
// edited is not touched.
void TShapeForm::WriteUnboundColumns() {
  if (Binder().Editing() && ControlsT.FieldByName("DisplayContent").AsInteger() == 6 &&
      !ControlsT.FieldByName("DisplayContent").IsNull())
    SavePolyPoints();
}

// The point editor goes at each close that is not refused, and the null pointer keeps
// AlakzatChange from using it afterwards. Only the constructor makes one, so the same dialog
// object shown again would have no point editor.
void TShapeForm::FormClosed() {
  delete PolygonForm;
  PolygonForm = nullptr;
}

} // namespace tarvindo
