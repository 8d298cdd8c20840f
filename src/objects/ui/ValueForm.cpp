/*
 * Builds the property dialog of a value display and keeps two rows in step: the object's own in
 * ControlsT, edited through Binder(), and that of the variable it shows in ValuesSetsT, edited
 * through varBinder. The constructor builds the tabs with no variable linked; FormShow then
 * resolves the expression, links the variable's row and picks the format page. Typing another
 * expression repeats that linking. On OK, done() lets TakeVariableValues post the variable's row
 * and copy it into the object's before the base class closes the dialog. FormClosed cancels a
 * variable edit that is still open.
 */
#include "ValueForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "MessageBoxes.h"
#include "ObjectRowHelpers.h"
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
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The stored number is not the list position: the fourth item (index 3) stores 4 and the fifth
// (index 4) stores 3. ButtonModeComboChange works with the position, so reordering the items here
// means changing its cases too.
const std::vector<TChoice> &JumpChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs ugrás"), 0},
                                          {QStringLiteral("Térkép oldalra"), 1},
                                          {QStringLiteral("Grafikon lapra"), 2},
                                          {QStringLiteral("Felugró grafikon"), 4},
                                          {QStringLiteral("URL megnyitása"), 3}};
  return items;
}

// Gives nullptr for a name the data module does not have, so a missing table leads to a list
// without a source instead of a lookup of an unknown name.
TDataSet *DataSetOf(TDm &dm, const QString &name) {
  return dm.HasDataSet(name) ? &dm.DataSet(name) : nullptr;
}

// Insert counts as well as Edit, because both states hold a row that is not posted yet and can
// still be cancelled.
bool InEdit(const TDataSet &d) {
  return d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert;
}

// The object's columns and the variable's that the variable tab stands for, in the order they are
// compared and copied.
struct TPair {
  const char *own;
  const char *var;
};
// The table is used twice and must suit both uses: FormShow compares the pairs as text to choose
// the opening page, and TakeVariableValues copies var to own. Decimals is not listed because it is
// derived from ValueFormat after the copy.
const TPair kPairs[] = {{"Minimum", "Minimum"}, {"Maximum", "Maximum"}, {"ValueFormat", "VarType"},
                        {"EloTag", "Prefix"},   {"UtoTag", "Suffix"},   {"ReadOnly", "ReadOnly"},
                        {"Rights", "Rights"}};

} // namespace

// The tabs come first because the later steps use their widgets: SetVariableLink walks varEditors,
// which BuildFormatPages fills, and the gradient handler needs InterPolacioTab to be a page of
// Pages already.
TValueForm::TValueForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("ValueForm"),
                      QStringLiteral("értékkijelzőobjektumtulajdonságok"), true, parent),
      ValuesSetsT(dm.DataSet(QStringLiteral("ValuesSetsT"))), varBinder(new TRowBinder(ValuesSetsT, this)) {
  setObjectName(QStringLiteral("ValueForm"));
  setWindowTitle(QStringLiteral("Érték kijelző"));
  focusOnEveryClose = true;

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildWorkTab(), QStringLiteral("Működés"));
  Pages->addTab(BuildColorsTab(), QStringLiteral("Színek"));
  InterPolacioTab = BuildInterpolationTab();
  Pages->addTab(InterPolacioTab, QStringLiteral("Interpoláció"));
  Pages->widget(0)->setObjectName(QStringLiteral("MukodesTab"));
  Pages->widget(1)->setObjectName(QStringLiteral("SzinekTab"));
  InterPolacioTab->setObjectName(QStringLiteral("InterPolacioTab"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addWidget(ButtonRow());

  // FormCreate: the placement with the tab last used, then the interpolation tab by the gradient.
  RestorePlacement(Pages);
  Binder().Load();
  // No variable's row is known to be the right one yet, so the variable editors start empty and
  // disabled. The link is made in FormShow, through ExpressionPropertiesEditValueChanged.
  SetVariableLink(false);
  GradiensPropertiesEditValueChanged();
}

TValueForm::~TValueForm() = default;

// Lays out the object's fields on the left, and on the right the jump or rights area above the
// format pages. Each bound editor also goes into 'editors' under its column name, which is how
// other methods find it again.
QWidget *TValueForm::BuildWorkTab() {
  auto *tab = new QWidget;
  auto *grid = new QGridLayout(tab);

  auto *left = new QFormLayout;
  Expression = MakeExpressionEdit(QStringLiteral("CaptionValue"), tab);
  Expression->setObjectName(QStringLiteral("Expression"));
  editors.insert(QStringLiteral("CaptionValue"), Expression);
  ErrLine = new QLabel(QStringLiteral("..."), tab);
  ErrLine->setObjectName(QStringLiteral("ErrLine"));
  ErrLine->setWordWrap(true);
  // textChanged also fires for text set by the program, so the check line follows more than
  // typing. The variable handling below hangs on textEdited, which fires for the user's typing
  // only; the builder's result therefore needs its own connection.
  connect(Expression, &QLineEdit::textChanged, this,
          [this] { ShowExpressionCheck(this->host.ExpressionCheck(), Expression, ErrLine); });
  // After the binder wrote the text, and after the builder did.
  connect(Expression, &QLineEdit::textEdited, this, [this] { ExpressionPropertiesEditValueChanged(); });
  connect(Expression, &TExpressionEdit::BuilderRequested, this,
          [this] { ExpressionPropertiesEditValueChanged(); });
  left->addRow(QStringLiteral("Kijelzendő érték"), Expression);
  left->addRow(QString(), ErrLine);

  auto *fejlec = new QLineEdit(tab);
  fejlec->setObjectName(QStringLiteral("FejlecEdit"));
  Binder().BindText(fejlec, QStringLiteral("Fejlec"));
  editors.insert(QStringLiteral("Fejlec"), fejlec);
  left->addRow(QStringLiteral("Fejléc"), fejlec);
  auto *font2 = new TNumberEdit(tab);
  font2->setObjectName(QStringLiteral("Font2SizeEdit"));
  font2->SetDisplayFormat(QStringLiteral("#0"));
  font2->SetLimits(1, 1000);
  font2->SetSpinButtons(true);
  Binder().BindNumber(font2, QStringLiteral("Font2Size"));
  editors.insert(QStringLiteral("Font2Size"), font2);
  left->addRow(QStringLiteral("Betűméret"), font2);

  auto *alak = new TLookupCombo(tab);
  alak->setObjectName(QStringLiteral("AlakCombo"));
  alak->SetSource(DataSetOf(dm, QStringLiteral("AlakzatT")), {QStringLiteral("Alakzat")});
  Binder().BindLookup(alak, QStringLiteral("DisplayContent"));
  editors.insert(QStringLiteral("DisplayContent"), alak);
  left->addRow(QStringLiteral("Alak"), alak);
  Gradiens = new TLookupCombo(tab);
  Gradiens->setObjectName(QStringLiteral("Gradiens"));
  Gradiens->SetSource(DataSetOf(dm, QStringLiteral("GradientT")), {QStringLiteral("Gradient")});
  // The callback shows or hides the interpolation tab as soon as another gradient is chosen.
  Binder().BindLookup(Gradiens, QStringLiteral("Alignment"),
                      [this] { GradiensPropertiesEditValueChanged(); });
  editors.insert(QStringLiteral("Alignment"), Gradiens);
  left->addRow(QStringLiteral("Gradiens"), Gradiens);

  // A QButtonGroup is exclusive by default, so two groups allow one pressed button for the header
  // and, independently, one for the value.
  headerGroup = new QButtonGroup(this);
  valueGroup = new QButtonGroup(this);
  static const char *const sides[] = {"Balra", "Középre", "Jobbra"};
  for (int group = 0; group < 2; ++group) {
    auto *row = new QWidget(tab);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      // Tags run from 1 to 6: the header's buttons get 1 to 3, the value's 4 to 6. For example
      // group 1 with i = 2 gives 1 * 3 + 2 + 1 = 6, the value's right alignment, kept at
      // AlignButtons[5]. SpeedButton1Click and PressAlignButtons depend on this numbering.
      const int tag = group * 3 + i + 1;
      auto *b = new QToolButton(row);
      b->setObjectName(QStringLiteral("SpeedButton%1").arg(tag));
      b->setText(QString::fromUtf8(sides[i]));
      b->setCheckable(true);
      b->setFocusPolicy(Qt::NoFocus);
      (group == 0 ? headerGroup : valueGroup)->addButton(b, tag);
      rowLayout->addWidget(b);
      AlignButtons[std::size_t(tag - 1)] = b;
      connect(b, &QToolButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
    }
    rowLayout->addStretch(1);
    left->addRow(group == 0 ? QStringLiteral("Igazítás fej") : QStringLiteral("Igazítás érték"), row);
  }

  QPlainTextEdit *sugo = HintMemo(*this, tab, 60);
  editors.insert(QStringLiteral("Hint"), sugo);
  left->addRow(QStringLiteral("Súgó"), sugo);

  // The column name serves three times: as the base of the object name, as the bound column and as
  // the key in 'editors'.
  const auto check = [this, tab](const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, tab);
    box->setObjectName(field + QStringLiteral("Check"));
    Binder().BindCheck(box, field);
    editors.insert(field, box);
    return box;
  };
  left->addRow(QString(), check(QStringLiteral("Minden oldalra"), QStringLiteral("AllPage")));
  CaptionToColorCheck =
      check(QStringLiteral("Szín animációba másolja a változót"), QStringLiteral("CaptionToColor"));
  CaptionToPopupCheck =
      check(QStringLiteral("Felugró grafikonba másolja a változót"), QStringLiteral("CaptionToPopup"));
  left->addRow(QString(), CaptionToColorCheck);
  left->addRow(QString(), CaptionToPopupCheck);
  grid->addLayout(left, 0, 0, 2, 1);

  // The jump of a read-only display; in its place the rights of a value entry.
  auto *jump = new QGridLayout;
  UgrasLabel = new QLabel(QStringLiteral("Ugrás"), tab);
  UgrasLabel->setObjectName(QStringLiteral("UgrasLabel"));
  ButtonModeCombo = new QComboBox(tab);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  // Each change of the jump rebuilds the target area, since the one target list serves several
  // columns in turn.
  Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), JumpChoices(),
                      [this] { ButtonModeComboChange(); });
  editors.insert(QStringLiteral("ClickOperation"), ButtonModeCombo);
  jump->addWidget(UgrasLabel, 0, 0);
  jump->addWidget(ButtonModeCombo, 0, 1);
  cxLabel13 = new QLabel(tab);
  cxLabel13->setObjectName(QStringLiteral("cxLabel13"));
  TerkepSelectCombo = new TLookupCombo(tab);
  TerkepSelectCombo->setObjectName(QStringLiteral("TerkepSelectCombo"));
  RightsEdit = new TNumberEdit(tab);
  RightsEdit->setObjectName(QStringLiteral("RightsEdit"));
  RightsEdit->SetDisplayFormat(QStringLiteral("#0"));
  RightsEdit->SetLimits(0, 100);
  RightsEdit->SetSpinButtons(true);
  Binder().BindNumber(RightsEdit, QStringLiteral("Rights"));
  editors.insert(QStringLiteral("Rights"), RightsEdit);
  jump->addWidget(cxLabel13, 1, 0);
  jump->addWidget(TerkepSelectCombo, 1, 1);
  // Shares the grid cell with TerkepSelectCombo. ReadOnlyClick hides one of the two whenever it
  // runs, so they do not lie on top of each other.
  jump->addWidget(RightsEdit, 1, 1);
  Url = new QPlainTextEdit(tab);
  Url->setObjectName(QStringLiteral("Url"));
  Url->setMaximumHeight(48);
  Binder().BindMemo(Url, QStringLiteral("URL"));
  editors.insert(QStringLiteral("URL"), Url);
  jump->addWidget(Url, 2, 1);
  grid->addLayout(jump, 0, 1);
  grid->addWidget(BuildFormatPages(tab), 1, 1);
  grid->setRowStretch(2, 1);
  return tab;
}

// Builds two pages with the same kinds of values: the variable's, bound through varBinder, and the
// object's own, bound through Binder(). They keep separate maps, varEditors and editors, because
// names such as Minimum and ReadOnly occur on both pages.
QWidget *TValueForm::BuildFormatPages(QWidget *parent) {
  FormatPages = new QTabWidget(parent);
  FormatPages->setObjectName(QStringLiteral("FormatPages"));
  TDataSet *formats = DataSetOf(dm, QStringLiteral("TableFormatT"));
  // Both format lists are made here from the same source and columns, so a format taken over from
  // the variable's VarType into the object's ValueFormat means the same entry in either list.
  const auto formatCombo = [formats](QWidget *p, const QString &name) {
    auto *c = new TLookupCombo(p);
    c->setObjectName(name);
    c->SetSource(formats, {QStringLiteral("FormatStr")}, QStringLiteral("FormatFlag"));
    return c;
  };
  const auto rights = [](QWidget *p, const QString &name) {
    auto *e = new TNumberEdit(p);
    e->setObjectName(name);
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetLimits(0, 100);
    e->SetSpinButtons(true);
    return e;
  };

  // The variable's row, edited in place: a change by the user puts it into edit state.
  ToVarTab = new QWidget;
  ToVarTab->setObjectName(QStringLiteral("ToVarTab"));
  varBinder->SetAutoEdit(true);
  auto *varForm = new QFormLayout(ToVarTab);
  for (const char *f : {"Minimum", "Maximum"}) {
    const QString field = QString::fromLatin1(f);
    auto *e = new TExpressionEdit(ToVarTab);
    e->setObjectName(QStringLiteral("Var") + field + QStringLiteral("Edit"));
    varBinder->BindText(e, field);
    connect(e, &QLineEdit::textChanged, this,
            [this, e] { ShowExpressionCheck(this->host.ExpressionCheck(), e, nullptr); });
    // The builder edits the column this editor shows: the variable's.
    connect(e, &TExpressionEdit::BuilderRequested, this, [this, field] {
      // Without a link ValuesSetsT may stand on some other variable's row, and the builder would
      // edit that one.
      if (!varLinked)
        return;
      this->host.EditFieldExpression(ValuesSetsT, field);
      // The builder works on the dataset's column, not on this editor, so the page has to be
      // loaded again to show the result.
      varBinder->Load();
    });
    varEditors.insert(field, e);
    varForm->addRow(field == QLatin1String("Minimum") ? QStringLiteral("Minimum érték")
                                                      : QStringLiteral("Maximum érték"),
                    e);
  }
  TLookupCombo *varFormat = formatCombo(ToVarTab, QStringLiteral("VarFormatCombo"));
  varBinder->BindLookup(varFormat, QStringLiteral("VarType"));
  varEditors.insert(QStringLiteral("VarType"), varFormat);
  varForm->addRow(QStringLiteral("Kijelzés formátum"), varFormat);
  for (const char *f : {"Prefix", "Suffix"}) {
    const QString field = QString::fromLatin1(f);
    auto *e = new QLineEdit(ToVarTab);
    e->setObjectName(QStringLiteral("Var") + field + QStringLiteral("Edit"));
    varBinder->BindText(e, field);
    varEditors.insert(field, e);
    varForm->addRow(field == QLatin1String("Prefix") ? QStringLiteral("Előtag") : QStringLiteral("Utótag"),
                    e);
  }
  VarReadOnlyCheck = new QCheckBox(QStringLiteral("Csak olvasható"), ToVarTab);
  VarReadOnlyCheck->setObjectName(QStringLiteral("VarReadOnlyCheck"));
  varBinder->BindCheck(VarReadOnlyCheck, QStringLiteral("ReadOnly"));
  varEditors.insert(QStringLiteral("ReadOnly"), VarReadOnlyCheck);
  connect(VarReadOnlyCheck, &QCheckBox::clicked, this, [this] { ReadOnlyClick(); });
  varForm->addRow(QString(), VarReadOnlyCheck);
  TNumberEdit *varRights = rights(ToVarTab, QStringLiteral("VarRightsEdit"));
  varBinder->BindNumber(varRights, QStringLiteral("Rights"));
  varEditors.insert(QStringLiteral("Rights"), varRights);
  varForm->addRow(QStringLiteral("Jogok"), varRights);

  // The object's own values ("Jogok" stands in the jump's place).
  ToCtrlTab = new QWidget;
  ToCtrlTab->setObjectName(QStringLiteral("ToCtrlTab"));
  auto *ctrlForm = new QFormLayout(ToCtrlTab);
  for (const char *f : {"Minimum", "Maximum"}) {
    const QString field = QString::fromLatin1(f);
    TExpressionEdit *e = MakeExpressionEdit(field, ToCtrlTab);
    editors.insert(field, e);
    ctrlForm->addRow(field == QLatin1String("Minimum") ? QStringLiteral("Minimum érték")
                                                       : QStringLiteral("Maximum érték"),
                     e);
  }
  ReadOnlyCheck = new QCheckBox(QStringLiteral("Csak olvasható"), ToCtrlTab);
  ReadOnlyCheck->setObjectName(QStringLiteral("ReadOnlyCheck"));
  Binder().BindCheck(ReadOnlyCheck, QStringLiteral("ReadOnly"));
  editors.insert(QStringLiteral("ReadOnly"), ReadOnlyCheck);
  // clicked fires for the user only, not when the program sets the box. FormShow therefore calls
  // ReadOnlyClick itself for the state the dialog opens with.
  connect(ReadOnlyCheck, &QCheckBox::clicked, this, [this] { ReadOnlyClick(); });
  ctrlForm->addRow(QString(), ReadOnlyCheck);
  for (const char *f : {"EloTag", "UtoTag"}) {
    const QString field = QString::fromLatin1(f);
    auto *e = new QLineEdit(ToCtrlTab);
    e->setObjectName(field + QStringLiteral("Edit"));
    Binder().BindText(e, field);
    editors.insert(field, e);
    ctrlForm->addRow(field == QLatin1String("EloTag") ? QStringLiteral("Előtag") : QStringLiteral("Utótag"),
                     e);
  }
  TLookupCombo *ownFormat = formatCombo(ToCtrlTab, QStringLiteral("ValueFormatCombo"));
  Binder().BindLookup(ownFormat, QStringLiteral("ValueFormat"));
  editors.insert(QStringLiteral("ValueFormat"), ownFormat);
  ctrlForm->addRow(QStringLiteral("Kijelzés formátum"), ownFormat);

  FormatPages->addTab(ToVarTab, QStringLiteral("Változóhoz tartozó értékek"));
  FormatPages->addTab(ToCtrlTab, QStringLiteral("Egyedi értékek"));
  return FormatPages;
}

// Builds the colour, visibility, font and position groups. The local lambdas create an editor,
// bind it to a column and register it in 'editors' in one step, so an editor added through them
// cannot be forgotten in the map.
QWidget *TValueForm::BuildColorsTab() {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);
  const auto expression = [this](QWidget *parent, const QString &field) {
    TExpressionEdit *e = MakeExpressionEdit(field, parent);
    editors.insert(field, e);
    return e;
  };
  const auto calc = [this](QWidget *parent, const QString &field, const QString &format) {
    auto *e = new TNumberEdit(parent);
    e->setObjectName(field + QStringLiteral("Edit"));
    // An empty format leaves the editor's own default display format in place.
    if (!format.isEmpty())
      e->SetDisplayFormat(format);
    Binder().BindNumber(e, field);
    editors.insert(field, e);
    return e;
  };
  const auto check = [this](QWidget *parent, const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(field + QStringLiteral("Check"));
    Binder().BindCheck(box, field);
    editors.insert(field, box);
    return box;
  };

  // The helper gets the 'expression' lambda, so the expression editors it makes are registered
  // under their columns too. The schema, minimum and maximum editors come back in the result and
  // are registered here.
  const TColourAnimationBox anim = BuildColourAnimationBox(*this, dm, tab, expression);
  editors.insert(QStringLiteral("ColorSchema"), anim.schema);
  editors.insert(QStringLiteral("ColorValueMin"), anim.min);
  editors.insert(QStringLiteral("ColorValueMax"), anim.max);
  layout->addWidget(anim.box, 0, 0);

  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
  const auto colour = [this](QWidget *parent, const QString &field) {
    auto *c = new TColorCombo(parent);
    c->setObjectName(field + QStringLiteral("Combo"));
    Binder().BindColor(c, field);
    editors.insert(field, c);
    return c;
  };
  basicForm->addRow(QStringLiteral("Háttérszín"), colour(basic, QStringLiteral("Color1")));
  basicForm->addRow(QStringLiteral("Szövegek színe"), colour(basic, QStringLiteral("Color2")));
  basicForm->addRow(QStringLiteral("Háttérszín 2."), colour(basic, QStringLiteral("Color3")));
  layout->addWidget(basic, 0, 1);

  auto *visibility = new QGroupBox(QStringLiteral("Láthatóság"), tab);
  auto *visForm = new QFormLayout(visibility);
  visForm->addRow(QStringLiteral("Látható"), expression(visibility, QStringLiteral("Visible")));
  visForm->addRow(QStringLiteral("Villog"), expression(visibility, QStringLiteral("Blink")));
  visForm->addRow(check(visibility, QStringLiteral("Átlátszó háttér"), QStringLiteral("Transparent")));
  visForm->addRow(check(visibility, QStringLiteral("Keret nélkül"), QStringLiteral("NoFrame")));
  layout->addWidget(visibility, 1, 0);

  const TFontBox font = BuildFontBox(*this, tab);
  editors.insert(QStringLiteral("FontName"), font.name);
  editors.insert(QStringLiteral("Bold"), font.bold);
  editors.insert(QStringLiteral("Italic"), font.italic);
  editors.insert(QStringLiteral("FontSize"), font.size);
  auto *vertical = new QCheckBox(QStringLiteral("Függőleges"), font.box);
  vertical->setObjectName(QStringLiteral("FuggolegesCheck"));
  // Rotation is stored as text, not as a flag: ticked writes "90", unticked writes "0".
  Binder().BindCheck(vertical, QStringLiteral("Rotation"), QStringLiteral("90"), QStringLiteral("0"));
  editors.insert(QStringLiteral("Rotation"), vertical);
  font.form->addRow(vertical);
  layout->addWidget(font.box, 1, 1);

  auto *position = new QGroupBox(QStringLiteral("Pozíció és méret"), tab);
  auto *pos = new QFormLayout(position);
  // This list and 'fields' belong together by index; a new entry needs a place in both and a
  // higher loop limit.
  const QStringList captions{QStringLiteral("X koordináta"), QStringLiteral("Y koordináta"),
                             QStringLiteral("Szélesség"), QStringLiteral("Magasság")};
  const QStringList fields{QStringLiteral("Xpoz"), QStringLiteral("YPoz"), QStringLiteral("Width"),
                           QStringLiteral("Height")};
  for (int i = 0; i < 4; ++i) {
    TNumberEdit *e = calc(position, fields[i], QStringLiteral("#0"));
    // Negative values are allowed, so an object can start left of or above the origin.
    e->SetLimits(-100000, 100000);
    pos->addRow(captions[i], e);
  }
  layout->addWidget(position, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
  return tab;
}

// Makes one variable list per direction in steps of 45 degrees. The angle forms the column name,
// so 135 binds Gradient135 and gets the caption "135°".
QWidget *TValueForm::BuildInterpolationTab() {
  auto *tab = new QWidget;
  auto *form = new QFormLayout(tab);
  static const int angles[] = {0, 45, 90, 135, 180, 225, 270, 315};
  for (int angle : angles) {
    const QString field = QStringLiteral("Gradient%1").arg(angle);
    auto *combo = new TLookupCombo(tab);
    combo->setObjectName(field + QStringLiteral("Combo"));
    // The lists read the same dataset whose current row the variable page edits, so ValuesSetsT is
    // shared between the two tabs.
    combo->SetSource(&ValuesSetsT, {QStringLiteral("LongName")});
    Binder().BindLookup(combo, field);
    editors.insert(field, combo);
    form->addRow(QStringLiteral("%1°").arg(angle), combo);
  }
  return tab;
}

// Asks whether the page is offered at all, not whether it is the one in front. It is hidden while
// the expression names no variable.
bool TValueForm::VariableTabShown() const {
  return FormatPages->isTabVisible(FormatPages->indexOf(ToVarTab));
}

// Shows the interpolation tab exactly when Alignment is 8. A closed ControlsT, a missing column or
// a null value counts as not interpolated and hides it.
void TValueForm::GradiensPropertiesEditValueChanged() {
  const TField *alignment = ControlsT.Active() ? ControlsT.FindField(QStringLiteral("Alignment")) : nullptr;
  const bool interpolated = alignment && !alignment->IsNull() && alignment->AsInteger() == 8;
  Pages->setTabVisible(Pages->indexOf(InterPolacioTab), interpolated);
}

// Connects the variable page to the current row of ValuesSetsT or empties it. Before passing true
// the caller must have placed the dataset on the wanted row, because the row is taken as it
// stands.
void TValueForm::SetVariableLink(bool linked) {
  varLinked = linked;
  for (QWidget *w : std::as_const(varEditors))
    w->setEnabled(linked);
  if (linked) {
    varBinder->Load();
    return;
  }
  // Bound to nothing: the editors show no row and write none.
  varBinder->Quietly([this] {
    // The casts rely on BuildFormatPages having put line edits under these four names, a lookup
    // list under VarType and a number editor under Rights. Changing an editor's class there means
    // changing it here.
    for (const char *f : {"Minimum", "Maximum", "Prefix", "Suffix"})
      static_cast<QLineEdit *>(varEditors.value(QString::fromLatin1(f)))->clear();
    static_cast<TLookupCombo *>(varEditors.value(QStringLiteral("VarType")))->SetKeyValue(QVariant());
    VarReadOnlyCheck->setChecked(false);
    static_cast<TNumberEdit *>(varEditors.value(QStringLiteral("Rights")))->SetValue(QVariant());
  });
}

// Does nothing unless an edit or insert is open, so it can be called at any time, also with the
// table closed.
void TValueForm::CancelVariableEdit() {
  if (ValuesSetsT.Active() && InEdit(ValuesSetsT))
    ValuesSetsT.Cancel();
}

// Brings everything that depends on the expression up to date: the copied columns, the variable
// page and its link. It runs after typing, after the builder and once from FormShow.
void TValueForm::ExpressionPropertiesEditValueChanged() {
  // The steps below write into the object's row, which is possible only while that row is being
  // edited.
  if (!Binder().Editing())
    return;
  const QString caption = ControlsT.FieldByName("CaptionValue").AsString();
  if (ControlsT.FieldByName("CaptionToColor").AsBoolean())
    ControlsT.FieldByName("ColorValue").SetAsString(caption);
  // The result is null when the expression does not stand for a variable. The popup chart's column
  // then keeps its value and the variable page is hidden.
  const TVar *var = host.Vars().GetVarByExp(caption);
  if (ControlsT.FieldByName("CaptionToPopup").AsBoolean() && var)
    ControlsT.FieldByName("PopupGrafikonID").SetAsInteger(var->ID);
  // With no variable only the page is hidden; an earlier link stays as it was. TakeVariableValues
  // therefore asks VariableTabShown and does not rely on varLinked alone.
  FormatPages->setTabVisible(FormatPages->indexOf(ToVarTab), var != nullptr);
  if (var && ValuesSetsT.Active()) {
    // True when the page already shows this variable's row. Without the test each keystroke would
    // cancel the edit and drop what was typed on the variable page. With the row of ID 12 linked,
    // an expression for 12 changes nothing, while one for 15 cancels, locates 15 and links it. If
    // 15 is not found, the page is emptied.
    const bool onIt =
        varLinked && !ValuesSetsT.IsEmpty() && ValuesSetsT.FieldByName("ID").AsInteger() == var->ID;
    if (!onIt) {
      // What was typed for another variable goes: only OK on the variable tab posts it.
      CancelVariableEdit();
      SetVariableLink(ValuesSetsT.Locate(QStringLiteral("ID"), var->ID));
    }
  } else if (var) {
    // The variable is known but its table is closed, so there is no row to show.
    SetVariableLink(false);
  }
  Binder().Load(Expression);
}

// Sets up the target area for the chosen jump by rebinding one list to PopupMap, GrafikonID or
// PopupGrafikonID. The cases are list positions, not stored numbers: 3 is the popup chart and 4
// the URL.
void TValueForm::ButtonModeComboChange() {
  const int index = ButtonModeCombo->currentIndex();
  // Unbinding comes before the list is emptied, so the column of the previous jump is no longer
  // tied to the list when its source goes away.
  Binder().Unbind(TerkepSelectCombo);
  TerkepSelectCombo->SetSource(nullptr, {});
  UgrasLabel->setVisible(true);
  // Position 0, no jump, and -1, nothing chosen, hide the label and the target list. Position 4
  // keeps the label, but shows the memo instead of the list.
  cxLabel13->setVisible(index >= 1 && index <= 4);
  TerkepSelectCombo->setVisible(index >= 1 && index <= 3);
  Url->setVisible(index == 4);
  const auto bind = [this](TDataSet *source, const QStringList &columns, const QString &field) {
    // The source is exchanged quietly and before the binding, so filling the list does not count
    // as a choice by the user.
    Binder().Quietly([&] { TerkepSelectCombo->SetSource(source, columns); });
    Binder().BindLookup(TerkepSelectCombo, field);
  };
  switch (index) {
  case 1:
    cxLabel13->setText(QStringLiteral("Térkép"));
    bind(DataSetOf(dm, QStringLiteral("MapsT")), {QStringLiteral("MapName")}, QStringLiteral("PopupMap"));
    break;
  case 2:
    cxLabel13->setText(QStringLiteral("Grafikon"));
    bind(DataSetOf(dm, QStringLiteral("GrafikonT")), {QStringLiteral("Grafikon")},
         QStringLiteral("GrafikonID"));
    break;
  case 3: {
    cxLabel13->setText(QStringLiteral("Változó"));
    bind(SavedVars(),
         {QStringLiteral("LongName"), QStringLiteral("Plc"), QStringLiteral("WordNo"),
          QStringLiteral("Block"), QStringLiteral("ValueName")},
         QStringLiteral("PopupGrafikonID"));
    // The corrections below write to the row, so they are skipped when it is not being edited. The
    // break leaves the switch only; the Load at the end still runs.
    if (!Binder().Editing())
      break;
    TField &id = ControlsT.FieldByName("PopupGrafikonID");
    // A variable that is not in the list of SavedVars cannot be kept as target. If the column
    // holds 7 and 7 is not listed, it is cleared; the next step then puts in the expression's
    // variable, say 12, provided 12 is listed. Otherwise the column stays null.
    if (!id.IsNull() && TerkepSelectCombo->RowOfKey(id.AsVariant()) < 0)
      id.Clear();
    if (id.IsNull()) {
      const TVar *var = host.Vars().GetVarByExp(ControlsT.FieldByName("CaptionValue").AsString());
      if (var && TerkepSelectCombo->RowOfKey(var->ID) >= 0)
        id.SetAsInteger(var->ID);
    }
    break;
  }
  case 4:
    cxLabel13->setText(QStringLiteral("URL"));
    break;
  default:
    break;
  }
  Binder().Load();
}

// Opens the query on first use and returns the same one afterwards, so the list is not refreshed
// while the dialog exists. The LEFT JOIN keeps variables without a matching Plc row; those with a
// negative or null SaveFlag are left out.
TSqlQuery *TValueForm::SavedVars() {
  if (!savedVars) {
    savedVars = std::make_unique<TSqlQuery>(&dm.Connection);
    savedVars->SetSql(
        QStringLiteral("SELECT v.ID, v.LongName, p.Name AS Plc, v.WordNo, v.Block, v.ValueName "
                       "FROM ValuesSets v LEFT JOIN Plc p ON p.ID = v.PlcID WHERE v.SaveFlag >= 0 "
                       "ORDER BY v.LongName"));
    savedVars->Open();
  }
  return savedVars.get();
}

// Switches the area between jump and rights according to the object's own check box: a read-only
// value can jump on a click, an enterable one needs a rights level.
void TValueForm::ReadOnlyClick() {
  if (ReadOnlyCheck->isChecked()) {
    // The value cannot be entered: a click jumps.
    UgrasLabel->show();
    cxLabel13->show();
    ButtonModeCombo->show();
    TerkepSelectCombo->show();
    // Has to follow the show calls, because it hides again what the chosen jump does not need. It
    // also replaces the "Jogok" text that the other branch leaves in the label whenever the label
    // stays visible.
    ButtonModeComboChange();
    RightsEdit->hide();
  } else {
    UgrasLabel->hide();
    ButtonModeCombo->hide();
    TerkepSelectCombo->hide();
    cxLabel13->setText(QStringLiteral("Jogok"));
    cxLabel13->show();
    RightsEdit->show();
  }
}

// Changes one half of TextAlignment and keeps the other. From 33 (header 1, value 2), tag 3 gives
// 33 / 16 * 16 + 3 = 35, header 3 and value still 2. Tag 4 gives 1 + 16 * 1 = 17, header still 1
// and value 1. A tag outside 1 to 6 leaves the byte as it was.
void TValueForm::SpeedButton1Click(int tag) {
  if (!ControlsT.Active())
    return;
  // A click on an alignment button may be the first change, and a field can be set only while the
  // row is in edit state.
  if (!Binder().Editing())
    ControlsT.Edit();
  TField &alignment = ControlsT.FieldByName("TextAlignment");
  // One byte: the header in the low four bits, the value in the next four.
  const unsigned value = unsigned(alignment.AsInteger()) & 0xFFu;
  unsigned result = value;
  if (tag >= 1 && tag <= 3)
    result = (value / 16) * 16 + unsigned(tag);
  else if (tag >= 4 && tag <= 6)
    result = (value & 0x0Fu) + 16 * unsigned(tag - 3);
  alignment.SetAsInteger(int(result & 0xFFu));
  PressAlignButtons();
}

// Presses the buttons from the stored byte. A half outside 1 to 3 has no button, so nothing is
// pressed for it and the group stays as it is.
void TValueForm::PressAlignButtons() {
  const int value = ControlsT.FieldByName("TextAlignment").AsInteger() & 0xFF;
  const int header = value & 0x0F;
  const int shown = value >> 4;
  if (header >= 1 && header <= 3)
    AlignButtons[std::size_t(header - 1)]->setChecked(true);
  // The value's buttons follow the header's three in the array, so 1 to 3 become index 3 to 5.
  if (shown >= 1 && shown <= 3)
    AlignButtons[std::size_t(shown + 2)]->setChecked(true);
}

// Brings the dialog into line with the loaded row. The expression is handled before the page is
// chosen, because that step makes the link which the comparison below needs.
void TValueForm::FormShow() {
  ButtonModeComboChange();
  ReadOnlyClick();
  ShowExpressionCheck(host.ExpressionCheck(), Expression, ErrLine);
  for (const char *f : {"Minimum", "Maximum", "Visible", "Blink", "ColorValue"})
    ShowExpressionCheck(host.ExpressionCheck(), Editor(QString::fromLatin1(f)), nullptr);
  ExpressionPropertiesEditValueChanged();
  PressAlignButtons();
  FormatPages->setCurrentWidget(ToCtrlTab);
  if (!varLinked || !ValuesSetsT.Active() || !ControlsT.Active())
    return;
  // The variable page opens in front only if all pairs are equal as text; one difference, such as
  // another suffix, leaves the object's own page there. This matters on OK, when the page in front
  // decides whether the variable's values overwrite the object's.
  for (const TPair &p : kPairs)
    if (ControlsT.FieldByName(p.own).AsString() != ValuesSetsT.FieldByName(p.var).AsString())
      return;
  FormatPages->setCurrentWidget(ToVarTab);
}

// Returns false only when the variable's row could not be posted, which keeps the dialog open.
// With nothing to take over it returns true, and the object's own values stay.
bool TValueForm::TakeVariableValues() {
  if (!VariableTabShown() || FormatPages->currentWidget() != ToVarTab || !varLinked ||
      !ValuesSetsT.Active() || !Binder().Editing())
    return true;
  // The post comes before the copy, so the object gets only values that the database has accepted.
  try {
    if (InEdit(ValuesSetsT))
      ValuesSetsT.Post();
  } catch (const EDatabaseError &e) {
    ShowMessageBox(QStringLiteral("A változó adatai nem menthetők.\r") + e.Message());
    return false;
  }
  for (const TPair &p : kPairs)
    ControlsT.FieldByName(p.own).SetValue(ValuesSetsT.FieldByName(p.var).AsVariant());
  const int format = ControlsT.FieldByName("ValueFormat").AsInteger();
  // Formats -2 to -5 mean 1 to 4 decimals: -3 gives 3 - 1 = 2. Any other format stores 0.
  ControlsT.FieldByName("Decimals").SetAsInteger(format >= -5 && format <= -2 ? -format - 1 : 0);
  Binder().Load();
  return true;
}

// Only acceptance takes the variable's values; every other result goes straight to the base class.
void TValueForm::done(int result) {
  if (result == QDialog::Accepted) {
    // The edit in progress is written before the variable's row is taken.
    focusNextChild();
    // Moving the focus on and back makes the current editor lose it once, which ends its edit, and
    // leaves the user in the same place if the dialog stays open.
    focusPreviousChild();
    if (!TakeVariableValues())
      return;
  }
  TPropertyDialog::done(result);
}

// Besides returning the expression editors it repeats the check of the main expression. Minimum
// and Maximum appear twice, once from the object's page and once from the variable's.
QList<QWidget *> TValueForm::NewVariableList() {
  ShowExpressionCheck(host.ExpressionCheck(), Expression, ErrLine);
  return {Expression,
          Editor(QStringLiteral("Minimum")),
          Editor(QStringLiteral("Maximum")),
          VarEditor(QStringLiteral("Minimum")),
          VarEditor(QStringLiteral("Maximum")),
          Editor(QStringLiteral("Visible")),
          Editor(QStringLiteral("Blink")),
          Editor(QStringLiteral("ColorValue"))};
}

// After an OK that posted the variable's row the dataset is no longer in edit state, so the cancel
// has no effect on it.
void TValueForm::FormClosed() {
  // The variable's row is posted only by OK on its tab; every other close drops what was typed.
  CancelVariableEdit();
}

} // namespace tarvindo
