#include "BarGraphForm.h"

#include "BarGraph.h"
#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "JumpLine.h"
#include "ObjectRowHelpers.h"
#include "RowBinder.h"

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
#include <QVBoxLayout>

namespace tarvindo {

namespace {

constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kNavy = 0x800000;
constexpr TColor kSilver = 0xC0C0C0;

const std::vector<TChoice> &DirectionChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Függőleges"), 0},
                                          {QStringLiteral("Vízszintes"), 1}};
  return items;
}

const std::vector<TChoice> &AlignmentChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Skála balra/fel"), 0},
                                          {QStringLiteral("Skála középre"), 1},
                                          {QStringLiteral("Skála jobbra/le"), 2}};
  return items;
}

} // namespace

TBarGraphForm::TBarGraphForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("BarGraphForm"),
                      QStringLiteral("bárgráfobjektumtulajdinságok"), false, parent) {
  setObjectName(QStringLiteral("BarGraphForm"));
  setWindowTitle(QStringLiteral("Szint jelző"));

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildGeneralTab(), QStringLiteral("Általános"));
  Pages->addTab(BuildColorsTab(), QStringLiteral("Színek"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addWidget(ButtonRow());

  // The previews follow the row whenever the editors show it.
  connect(&Binder(), &TRowBinder::Loaded, this, [this] {
    ApplyChecks();
    HorizontalChange();
  });

  // FormCreate: the placement with the tab last used, then the jump or the rights.
  RestorePlacement(Pages);
  Binder().Load();
  Jump->ReadOnlyClick();
}

TBarGraphForm::~TBarGraphForm() = default;

QCheckBox *TBarGraphForm::Check(QWidget *parent, const QString &caption, const QString &field) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(field + QStringLiteral("Check"));
  Binder().BindCheck(box, field);
  return box;
}

TExpressionEdit *TBarGraphForm::Expr(QWidget *parent, const QString &field) {
  TExpressionEdit *e = MakeExpressionEdit(field, parent);
  expressions.insert(field, e);
  return e;
}

QWidget *TBarGraphForm::BuildGeneralTab() {
  auto *tab = new QWidget;
  auto *layout = new QVBoxLayout(tab);

  auto *previews = new QHBoxLayout;
  for (int n = 0; n < 6; ++n) {
    auto *bar = new TBarGraph(tab);
    bar->setObjectName(QStringLiteral("BarGraph%1").arg(n));
    bar->SetReadOnly(true);
    bar->SetMinimum(0);
    bar->SetMaximum(100);
    bar->SetSectorsIsValue(true);
    bar->SetSector1(60);
    bar->SetSector2(80);
    bar->SetSector3(90);
    bar->SetSector4(100);
    bar->SetPosition(33.33);
    bar->SetHorizontal(n % 2 == 1);
    bar->SetAlignment(n / 2);
    bar->SetMajorTicks(5);
    bar->SetMinorTicks(2);
    bar->SetScaleWidth(8);
    bar->setFixedSize(n % 2 == 1 ? QSize(90, 50) : QSize(50, 90));
    bar->OnClick = [this, n](TAbra *) { BarGraph1Click(n); };
    BarGraphs[std::size_t(n)] = bar;
    previews->addWidget(bar);
  }
  previews->addStretch(1);
  layout->addLayout(previews);

  auto *columns = new QHBoxLayout;
  auto *left = new QFormLayout;
  left->addRow(QStringLiteral("Skála érték"), Expr(tab, QStringLiteral("CaptionValue")));
  ResultLabel = new QLabel(tab);
  ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
  ResultLabel->setWordWrap(true);
  left->addRow(ResultLabel);
  TExpressionEdit *value = Expression(QStringLiteral("CaptionValue"));
  connect(value, &QLineEdit::textChanged, this,
          [this, value] { ShowExpressionCheck(this->host.ExpressionCheck(), value, ResultLabel); });
  connect(value, &QLineEdit::textEdited, this, [this] { ExpressionPropertiesEditValueChanged(); });
  left->addRow(QStringLiteral("Skála minimum értéke"), Expr(tab, QStringLiteral("CaptionValueMin")));
  left->addRow(QStringLiteral("Skála maximum értéke"), Expr(tab, QStringLiteral("CaptionValueMax")));
  Horizontal = new QComboBox(tab);
  Horizontal->setObjectName(QStringLiteral("Horizontal"));
  Binder().BindChoice(Horizontal, QStringLiteral("DisplayContent"), DirectionChoices(),
                      [this] { HorizontalChange(); });
  left->addRow(QStringLiteral("Irány"), Horizontal);
  AlignmentCombo = new QComboBox(tab);
  AlignmentCombo->setObjectName(QStringLiteral("AlignmentCombo"));
  Binder().BindChoice(AlignmentCombo, QStringLiteral("Alignment"), AlignmentChoices(),
                      [this] { HorizontalChange(); });
  left->addRow(QStringLiteral("Igazítás"), AlignmentCombo);
  const auto spin = [this, tab](const QString &field) {
    auto *e = new TNumberEdit(tab);
    e->setObjectName(field + QStringLiteral("Edit"));
    e->SetSpinButtons(true);
    Binder().BindNumber(e, field);
    return e;
  };
  left->addRow(QStringLiteral("Tizedesek száma az értékben"), spin(QStringLiteral("Decimals")));
  left->addRow(QStringLiteral("Skála és szektor szélesség"), spin(QStringLiteral("XIncrement")));
  left->addRow(QStringLiteral("Hosszabb skála vonalak"), spin(QStringLiteral("MajorTicks")));
  left->addRow(QStringLiteral("Rövid skála vonalak "), spin(QStringLiteral("MinorTicks")));
  columns->addLayout(left, 1);

  auto *right = new QVBoxLayout;
  ReverseCheck = Check(tab, QStringLiteral("Fordított skála"), QStringLiteral("Reverse"));
  SectorsCheck = Check(tab, QStringLiteral("Szektorok"), QStringLiteral("Sectors"));
  ScaleLinesCheck = Check(tab, QStringLiteral("Skála vonalak"), QStringLiteral("ScaleTicks"));
  TransparentCheck = Check(tab, QStringLiteral("Átlátszó háttér"), QStringLiteral("Transparent"));
  NoFrameCheck = Check(tab, QStringLiteral("Keret nélkül"), QStringLiteral("NoFrame"));
  ColorBarCheck = Check(tab, QStringLiteral("Színválasztó"), QStringLiteral("Mozaik"));
  for (QCheckBox *box :
       {ReverseCheck, SectorsCheck, ScaleLinesCheck, TransparentCheck, NoFrameCheck, ColorBarCheck}) {
    connect(box, &QCheckBox::toggled, this, [this] { ApplyChecks(); });
    right->addWidget(box);
  }
  ReadOnlyCheck = Check(tab, QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
  right->addWidget(ReadOnlyCheck);
  right->addWidget(Check(tab, QStringLiteral("Minden oldalra"), QStringLiteral("AllPage")));
  ToColorCheck =
      Check(tab, QStringLiteral("Szín animációba másolja a változót"), QStringLiteral("CaptionToColor"));
  ToPopupCheck =
      Check(tab, QStringLiteral("Felugró grafikonba másolja a változót"), QStringLiteral("CaptionToPopup"));
  right->addWidget(ToColorCheck);
  right->addWidget(ToPopupCheck);

  right->addWidget(BuildFontBox(*this, tab).box);
  right->addStretch(1);
  columns->addLayout(right);
  layout->addLayout(columns);

  layout->addLayout(HintAndJumpRows(*this, dm, host.Vars(), ReadOnlyCheck, tab, Jump));
  return tab;
}

QWidget *TBarGraphForm::BuildColorsTab() {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);

  const auto expression = [this](QWidget *parent, const QString &field) { return Expr(parent, field); };
  layout->addWidget(BuildColourAnimationBox(*this, dm, tab, expression).box, 0, 0);

  const auto colour = [this](QWidget *parent, const QString &field) {
    auto *c = new TColorCombo(parent);
    c->setObjectName(field + QStringLiteral("Combo"));
    Binder().BindColor(c, field);
    return c;
  };
  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
  basicForm->addRow(QStringLiteral("Háttérszín"), colour(basic, QStringLiteral("Color1")));
  basicForm->addRow(QStringLiteral("A mutató színe és a kijelzett érték háttere"),
                    colour(basic, QStringLiteral("Color3")));
  basicForm->addRow(QStringLiteral("Skála vonalak és a kijelzett érték színe"),
                    colour(basic, QStringLiteral("Color2")));
  layout->addWidget(basic, 0, 1);

  // Each switch point sits between the two colours it separates.
  auto *sectors = new QGroupBox(QStringLiteral("Szektorok"), tab);
  auto *grid = new QGridLayout(sectors);
  grid->addWidget(new QLabel(QStringLiteral("Váltó pontok"), sectors), 0, 2);
  const char *const captions[] = {"Legfelső", "Felső", "Középső", "Alsó", "Legalsó"};
  const char *const colours[] = {"SectorColorHiHi", "SectorColorHi", "SectorColorMed", "SectorColorLow",
                                 "SectorColorLoLo"};
  const char *const points[] = {"SectorHiHi", "SectorHi", "SectorLow", "SectorLoLo"};
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), sectors), 1 + 2 * i, 0);
    grid->addWidget(colour(sectors, QString::fromLatin1(colours[i])), 1 + 2 * i, 1);
    if (i < 4)
      grid->addWidget(Expr(sectors, QString::fromLatin1(points[i])), 2 + 2 * i, 2);
  }
  layout->addWidget(sectors, 1, 0);

  auto *visibility = new QGroupBox(QStringLiteral("Láthatóság"), tab);
  auto *visForm = new QFormLayout(visibility);
  visForm->addRow(QStringLiteral("Látható"), Expr(visibility, QStringLiteral("Visible")));
  visForm->addRow(QStringLiteral("Villog"), Expr(visibility, QStringLiteral("Blink")));
  layout->addWidget(visibility, 1, 1);

  auto *position = new QGroupBox(QStringLiteral("Pozíció és méret"), tab);
  auto *posForm = new QFormLayout(position);
  const char *const posCaptions[] = {"X koordináta", "Y koordináta", "Szélesség", "Magasság"};
  const char *const posFields[] = {"Xpoz", "YPoz", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    auto *e = new TNumberEdit(position);
    e->setObjectName(QString::fromLatin1(posFields[i]) + QStringLiteral("Edit"));
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetLimits(-100000, 100000);
    Binder().BindNumber(e, QString::fromLatin1(posFields[i]));
    posForm->addRow(QString::fromUtf8(posCaptions[i]), e);
  }
  layout->addWidget(position, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
  return tab;
}

void TBarGraphForm::BarGraph1Click(int number) {
  if (Binder().Editing()) {
    ControlsT.FieldByName("DisplayContent").SetAsInteger(number % 2);
    ControlsT.FieldByName("Alignment").SetAsInteger(number / 2);
    Binder().Load();
  }
  HorizontalChange();
}

void TBarGraphForm::HorizontalChange() {
  const int direction = Horizontal->currentIndex();
  const int alignment = AlignmentCombo->currentIndex();
  const int chosen = direction < 0 || alignment < 0 ? -1 : 2 * alignment + direction;
  for (int n = 0; n < 6; ++n) {
    TBarGraph *bar = BarGraphs[std::size_t(n)];
    TFont font = bar->Font();
    font.Color = n == chosen ? kYellow : kSilver;
    bar->SetFont(font);
    bar->SetAbraColor(n == chosen ? kNavy : clGray);
  }
}

void TBarGraphForm::ApplyChecks() {
  for (TBarGraph *bar : BarGraphs) {
    bar->SetNoFrame(NoFrameCheck->isChecked());
    bar->SetScaleLines(ScaleLinesCheck->isChecked());
    bar->SetTransparent(TransparentCheck->isChecked());
    bar->SetColorBar(ColorBarCheck->isChecked());
    bar->SetSectors(SectorsCheck->isChecked());
    bar->SetReverse(ReverseCheck->isChecked());
  }
}

void TBarGraphForm::ExpressionPropertiesEditValueChanged() {
  if (!Binder().Editing())
    return;
  CopyVariable(ControlsT, host.Vars(), true);
  Binder().Load(Expression(QStringLiteral("CaptionValue")));
}

void TBarGraphForm::FormShow() {
  ShowExpressionCheck(host.ExpressionCheck(), Expression(QStringLiteral("CaptionValue")), ResultLabel);
  for (TExpressionEdit *e : expressions)
    if (e != Expression(QStringLiteral("CaptionValue")))
      ShowExpressionCheck(host.ExpressionCheck(), e, nullptr);
}

QList<QWidget *> TBarGraphForm::NewVariableList() {
  QList<QWidget *> list;
  for (const char *f : {"CaptionValue", "CaptionValueMin", "CaptionValueMax", "Visible", "Blink",
                        "ColorValue", "SectorHiHi", "SectorHi", "SectorLow", "SectorLoLo"})
    list.append(Expression(QString::fromLatin1(f)));
  return list;
}

bool TBarGraphForm::CloseRefused() {
  if (!AskExpressionCorrection(dm, ControlsT, this))
    return false;
  // The offers are made on every OK, also when the dialog stays open for the correction.
  for (QWidget *editor : NewVariableList())
    ControlUjValues(editor);
  return true;
}

} // namespace tarvindo
