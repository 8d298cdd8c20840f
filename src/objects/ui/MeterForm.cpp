/*
 * Edits the properties of one gauge, held in the current row of ControlsT, beside a live preview
 * named TesztGauge. The editors are tied to fields through the shared Binder(), and their change
 * handlers pass the new values on to the preview; expression texts are first evaluated by the
 * host. The constructor builds both tabs, then the preview, and only then loads the row. FormShow
 * brings angles, ticks, pointer, sectors and colours of the preview in line with the row by
 * calling the same handlers, and starts the timer that moves the pointer.
 */
#include "MeterForm.h"

#include "BlinkGauge.h"
#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "JumpLine.h"
#include "ObjectRowHelpers.h"
#include "RowBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The number beside each caption is the value bound to PointerType. It must equal the item's place
// in the list, because ClockClick casts the combo's index, not this number, to TPointerType. A new
// kind therefore goes at the end, or both have to move together.
const std::vector<TChoice> &PointerTypeChoices() {
  static const std::vector<TChoice> items{
      {QStringLiteral("Nyílhegy"), 0},     {QStringLiteral("Vonal"), 1},
      {QStringLiteral("Keskeny nyíl"), 2}, {QStringLiteral("Nyíl"), 3},
      {QStringLiteral("Vastag nyíl"), 4},  {QStringLiteral("Szélirány"), 5},
      {QStringLiteral("Kard"), 6},         {QStringLiteral("Forgató gomb"), 7}};
  return items;
}

// The same rule holds here: position and value must agree, as ClockClick casts the index to
// TPointerLength.
const std::vector<TChoice> &PointerEndChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs"), 0},    {QStringLiteral("Rövid"), 1},
                                          {QStringLiteral("Közepes"), 2},  {QStringLiteral("Hosszú"), 3},
                                          {QStringLiteral("Hosszabb"), 4}, {QStringLiteral("Végigérő"), 5}};
  return items;
}

const char *const kNote[] = {"Hogyan rajzolj órát: ",
                             "A startszög 360°-nál kisebb legyen. ",
                             "A 0° 3 óránál van. A 90° 6 óránál. A ",
                             "180° 9 óránál, a 270° 12 óránál. ",
                             "A záró szögnek nagyobbnak kell lenne ",
                             "a Start szögnél. Az óra max egy kör ",
                             "lehet. ",
                             "Ha a start szög 90, a zárószög max ",
                             "450 lehet. ",
                             "Ha a start szög 270, a zárószög max ",
                             "630 lehet.",
                             "Ha azt akarod hogy a skála a ",
                             "zárószögnél kezdődjön, kattintsd be az ",
                             "óramutató járásával ellenkező pipát.",
                             "Ha csak két szektor kell, akkor a ",
                             "második szektor maximum értéke ",
                             "nagyobb legyen mint a skála maximum ",
                             "értéke."};

// A click on a gauge, which draws and keeps its own press handling.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject *parent, std::function<void()> click) : QObject(parent), click(std::move(click)) {}

 protected:
  // Acts on the release of the left button only. Returning false lets the event travel on to the
  // gauge, so its own mouse handling still runs, after the click function.
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
      click();
    return false;
  }

 private:
  std::function<void()> click;
};

// A sector point of the preview from a column's text: a whole number, else nothing.
std::optional<int> WholeNumber(const QString &text) {
  // "60" and " 60 " give 60, while "60.5", "a+1" and an empty text give nullopt. That keeps a real
  // 0 apart from no number at all.
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

// Start and end angle of each sample gauge, in degrees. An end beyond 360 means that the scale
// passes the 0 point: 120 to 420 sweeps 300 degrees and ends at 60. The end stays above the start
// by no more than 360, the range EndAnglePropertiesChange also allows.
const std::array<std::pair<int, int>, 6> &TMeterForm::Presets() {
  static const std::array<std::pair<int, int>, 6> presets{
      {{120, 420}, {300, 600}, {180, 360}, {0, 180}, {90, 270}, {270, 450}}};
  return presets;
}

// The order matters. The change handlers of both tabs write to TesztGauge, which exists only after
// BuildPreviewPanel, and Jump is filled while the general tab is built. So the row is loaded and
// Jump is used only when all of these are in place. The timer is made here but left stopped until
// FormShow.
TMeterForm::TMeterForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("MeterForm"), QStringLiteral("mérőóraobjektumtulajdonságok"),
                      false, parent) {
  setObjectName(QStringLiteral("MeterForm"));
  setWindowTitle(QStringLiteral("Mérő óra"));

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildGeneralTab(), QStringLiteral("General"));
  Pages->addTab(BuildColorsTab(), QStringLiteral("Színek"));

  auto *row = new QHBoxLayout;
  row->addWidget(Pages, 1);
  row->addWidget(BuildPreviewPanel());
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addWidget(ButtonRow());

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // FormCreate: the placement with the tab last used, then the jump or the rights.
  RestorePlacement(Pages);
  Binder().Load();
  Jump->ReadOnlyClick();
}

TMeterForm::~TMeterForm() = default;

// Makes a box bound to the field and named after it, as Karima gives KarimaCheck. No change
// function is bound, so a box that affects the preview must be connected to ClockClick by the
// caller.
QCheckBox *TMeterForm::Check(QWidget *parent, const QString &caption, const QString &field) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(field + QStringLiteral("Check"));
  Binder().BindCheck(box, field);
  return box;
}

// Enters the editor in expressions under its field name. FormShow runs its check over that
// collection, so an expression editor made without this method would be left out.
TExpressionEdit *TMeterForm::Expr(QWidget *parent, const QString &field) {
  TExpressionEdit *e = MakeExpressionEdit(field, parent);
  expressions.insert(field, e);
  return e;
}

// Unlike Check and the colour combos, this does not bind the editor. The caller has to call
// BindNumber, because the angles need handlers of their own while the other numbers share
// ClockClick.
TNumberEdit *TMeterForm::Spin(QWidget *parent, const QString &field) {
  auto *e = new TNumberEdit(parent);
  e->setObjectName(field + QStringLiteral("Edit"));
  e->SetSpinButtons(true);
  return e;
}

QWidget *TMeterForm::BuildPreviewPanel() {
  PreviewPanel = new QWidget(this);
  PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
  // Lets the panel paint its Window colour, which FormShow sets to the colour of the map page; the
  // preview is then seen on its real background.
  PreviewPanel->setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(PreviewPanel);
  TesztGauge = new TBlinkGauge(PreviewPanel);
  TesztGauge->setObjectName(QStringLiteral("TesztGauge"));
  TesztGauge->SetReadOnly(true);
  // Starting values for the preview. The scale of 0 to 100 holds until a minimum or maximum is
  // typed, and a sector limit holds until its field contains a whole number.
  TesztGauge->SetMinimum(0);
  TesztGauge->SetMaximum(100);
  TesztGauge->SetSectorsIsValue(true);
  TesztGauge->SetSector1(60);
  TesztGauge->SetSector2(80);
  TesztGauge->SetSector3(90);
  TesztGauge->SetSector4(100);
  TesztGauge->SetMajorTicks(6);
  TesztGauge->SetMinorTicks(2);
  TesztGauge->setFixedSize(150, 150);
  // A click on the preview copies its own angles to the row, through the same method that the
  // sample gauges use.
  TesztGauge->installEventFilter(new TClickFilter(this, [this] { TesztGaugeClick(TesztGauge); }));
  layout->addWidget(TesztGauge, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  QStringList lines;
  for (const char *line : kNote)
    lines << QString::fromUtf8(line);
  auto *note = new QLabel(lines.join(QLatin1Char('\n')), PreviewPanel);
  note->setObjectName(QStringLiteral("Note"));
  layout->addWidget(note);
  return PreviewPanel;
}

QWidget *TMeterForm::BuildGeneralTab() {
  auto *tab = new QWidget;
  auto *layout = new QVBoxLayout(tab);

  auto *presets = new QHBoxLayout;
  for (std::size_t i = 0; i < Presets().size(); ++i) {
    auto *g = new TBlinkGauge(tab);
    g->setObjectName(QStringLiteral("Gauge%1").arg(i + 1));
    g->SetReadOnly(true);
    g->SetMinimum(0);
    g->SetMaximum(100);
    g->SetPosition(33);
    g->SetStartAngle(Presets()[i].first);
    g->SetEndAngle(Presets()[i].second);
    g->setFixedSize(60, 60);
    // The lambda takes g by value, so each sample keeps its own gauge after the loop has moved on.
    g->installEventFilter(new TClickFilter(this, [this, g] { TesztGaugeClick(g); }));
    PresetGauges[i] = g;
    presets->addWidget(g);
  }
  presets->addStretch(1);
  layout->addLayout(presets);

  auto *columns = new QHBoxLayout;
  auto *left = new QFormLayout;
  TExpressionEdit *value = Expr(tab, QStringLiteral("CaptionValue"));
  left->addRow(QStringLiteral("Kijelzett érték"), value);
  ResultLabel = new QLabel(tab);
  ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
  ResultLabel->setWordWrap(true);
  left->addRow(ResultLabel);
  // Two signals for two jobs: textChanged also fires when the program sets the text, so the result
  // label follows a load too, while textEdited fires only on typing, so loading a row does not
  // copy the variable's data over it.
  connect(value, &QLineEdit::textChanged, this,
          [this, value] { ShowExpressionCheck(this->host.ExpressionCheck(), value, ResultLabel); });
  connect(value, &QLineEdit::textEdited, this, [this] { ExpressionPropertiesEditValueChanged(); });
  TExpressionEdit *min = Expr(tab, QStringLiteral("CaptionValueMin"));
  connect(min, &QLineEdit::textEdited, this, [this] { MinimumPropertiesChange(); });
  left->addRow(QStringLiteral("Skála minimum értéke"), min);
  TExpressionEdit *max = Expr(tab, QStringLiteral("CaptionValueMax"));
  connect(max, &QLineEdit::textEdited, this, [this] { MaximumPropertiesChange(); });
  left->addRow(QStringLiteral("Skála maximum értéke"), max);
  StartAngleEdit = Spin(tab, QStringLiteral("StartAngle"));
  StartAngleEdit->SetDisplayFormat(QStringLiteral("#0"));
  StartAngleEdit->SetLimits(-100000, 100000);
  StartAngleEdit->SetStep(10);
  Binder().BindNumber(StartAngleEdit, QStringLiteral("StartAngle"), [this] { StartAnglePropertiesChange(); });
  left->addRow(QStringLiteral("Start szög"), StartAngleEdit);
  EndAngleEdit = Spin(tab, QStringLiteral("EndAngle"));
  EndAngleEdit->SetDisplayFormat(QStringLiteral("#0"));
  EndAngleEdit->SetLimits(-100000, 100000);
  EndAngleEdit->SetStep(10);
  Binder().BindNumber(EndAngleEdit, QStringLiteral("EndAngle"), [this] { EndAnglePropertiesChange(); });
  left->addRow(QStringLiteral("Záró szög"), EndAngleEdit);
  for (const auto &[caption, field] : {std::pair{"Skála és szektor szélesség", "XIncrement"},
                                       std::pair{"Hosszabb skála vonalak száma", "MajorTicks"},
                                       std::pair{"Rövid skála vonalak száma", "MinorTicks"}}) {
    TNumberEdit *e = Spin(tab, QString::fromLatin1(field));
    // One handler serves these three numbers, since ClockClick reads all of them from the row.
    Binder().BindNumber(e, QString::fromLatin1(field), [this] { ClockClick(); });
    left->addRow(QString::fromUtf8(caption), e);
  }
  PointerTypeCombo = new QComboBox(tab);
  PointerTypeCombo->setObjectName(QStringLiteral("PointerTypeCombo"));
  Binder().BindChoice(PointerTypeCombo, QStringLiteral("PointerType"), PointerTypeChoices(),
                      [this] { ClockClick(); });
  left->addRow(QStringLiteral("Mutató típus"), PointerTypeCombo);
  PointerEndCombo = new QComboBox(tab);
  PointerEndCombo->setObjectName(QStringLiteral("PointerEndCombo"));
  Binder().BindChoice(PointerEndCombo, QStringLiteral("PointerLength"), PointerEndChoices(),
                      [this] { ClockClick(); });
  left->addRow(QStringLiteral("Mutató másik vége"), PointerEndCombo);
  columns->addLayout(left, 1);

  auto *right = new QVBoxLayout;
  ReverseCheck =
      Check(tab, QStringLiteral("Óramutató járásával ellenkező irányba forog"), QStringLiteral("Reverse"));
  KarimaCheck = Check(tab, QStringLiteral("Karima"), QStringLiteral("Karima"));
  SectorsCheck = Check(tab, QStringLiteral("Szektorok"), QStringLiteral("Sectors"));
  ScaleLinesCheck = Check(tab, QStringLiteral("Skála vonalak"), QStringLiteral("ScaleTicks"));
  CenterCheck = Check(tab, QStringLiteral("Mutató középpont"), QStringLiteral("CenterVisible"));
  TransparentCheck = Check(tab, QStringLiteral("Átlátszó háttér"), QStringLiteral("Transparent"));
  for (QCheckBox *box :
       {ReverseCheck, KarimaCheck, SectorsCheck, ScaleLinesCheck, CenterCheck, TransparentCheck}) {
    // The clicked signal comes from the user's action and not from setChecked, so filling the
    // boxes from the row does not redraw the preview once per box; FormShow calls ClockClick once
    // instead.
    connect(box, &QCheckBox::clicked, this, [this] { ClockClick(); });
    right->addWidget(box);
  }
  ReadOnlyCheck = Check(tab, QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
  right->addWidget(ReadOnlyCheck);
  right->addWidget(Check(tab, QStringLiteral("Minden oldalra"), QStringLiteral("AllPage")));
  right->addWidget(
      Check(tab, QStringLiteral("Szín animációba másolja a változót"), QStringLiteral("CaptionToColor")));
  right->addWidget(
      Check(tab, QStringLiteral("Felugró grafikonba másolja a változót"), QStringLiteral("CaptionToPopup")));
  right->addStretch(1);
  columns->addLayout(right);
  layout->addLayout(columns);

  // ReadOnlyCheck is passed in as a pointer, so it must have been made above. The call also sets
  // Jump, which the constructor and FormShow use.
  layout->addLayout(HintAndJumpRows(*this, dm, host.Vars(), ReadOnlyCheck, tab, Jump));
  return tab;
}

QWidget *TMeterForm::BuildColorsTab() {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);

  // Hands Expr to the shared colour box, so that the expression editors it makes this way are
  // registered like those made here.
  const auto expression = [this](QWidget *parent, const QString &field) { return Expr(parent, field); };
  layout->addWidget(
      BuildColourAnimationBox(*this, dm, tab, expression, [this] { cxDBColorComboBox4PropertiesChange(); })
          .box,
      0, 0);

  const auto colour = [this](QWidget *parent, const QString &field, TRowBinder::TChanged changed) {
    auto *c = new TColorCombo(parent);
    c->setObjectName(field + QStringLiteral("Combo"));
    Binder().BindColor(c, field, std::move(changed));
    return c;
  };
  const auto colours = [this] { cxDBColorComboBox4PropertiesChange(); };
  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
  basicForm->addRow(QStringLiteral("Háttérszín"), colour(basic, QStringLiteral("Color1"), colours));
  basicForm->addRow(QStringLiteral("A mutató és a karima színe"),
                    colour(basic, QStringLiteral("Color3"), colours));
  basicForm->addRow(QStringLiteral("Skála vonalak és a középpont színe"),
                    colour(basic, QStringLiteral("Color2"), colours));
  layout->addWidget(basic, 0, 1);

  // Each sector's maximum in its row; the topmost sector has none.
  auto *sectors = new QGroupBox(QStringLiteral("Szektorok"), tab);
  auto *grid = new QGridLayout(sectors);
  grid->addWidget(new QLabel(QStringLiteral("Szektor maximum értékek"), sectors), 0, 2);
  const char *const captions[] = {"Legfelső", "Felső", "Középső", "Alsó", "Legalsó"};
  const char *const colourFields[] = {"SectorColorHiHi", "SectorColorHi", "SectorColorMed", "SectorColorLow",
                                      "SectorColorLoLo"};
  const char *const points[] = {"SectorHiHi", "SectorHi", "SectorLow", "SectorLoLo"};
  const auto sectorsChanged = [this] { cxDBColorComboBox7PropertiesChange(); };
  // Five colours but four limits, listed from the top down, so row i takes the limit at i - 1. For
  // i = 1 the colour SectorColorHi stands beside SectorHiHi, the value at which that sector ends
  // and the topmost begins; for i = 4 SectorColorLoLo stands beside SectorLoLo.
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), sectors), 1 + i, 0);
    grid->addWidget(colour(sectors, QString::fromLatin1(colourFields[i]), sectorsChanged), 1 + i, 1);
    if (i > 0) {
      TExpressionEdit *e = Expr(sectors, QString::fromLatin1(points[i - 1]));
      connect(e, &QLineEdit::textEdited, this, sectorsChanged);
      grid->addWidget(e, 1 + i, 2);
    }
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
  // These editors have no change function: a new width or height alters the row, and the preview
  // takes its size from there in FormShow.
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

// Copies the angles of the clicked gauge to the row, a sample or the preview itself. Both fields
// are written before Load, so the editors never show a new start with an old end. The second
// sample, for example, stores 300 and 600. Outside editing nothing happens, not even in the
// preview.
void TMeterForm::TesztGaugeClick(TBlinkGauge *gauge) {
  if (!Binder().Editing())
    return;
  ControlsT.FieldByName("StartAngle").SetAsInteger(gauge->StartAngle());
  ControlsT.FieldByName("EndAngle").SetAsInteger(gauge->EndAngle());
  Binder().Load();
  TesztGauge->SetStartAngle(gauge->StartAngle());
  TesztGauge->SetEndAngle(gauge->EndAngle());
}

// The second, 0 to 59, serves as the position, so the pointer moves once a second though the timer
// fires every 100 ms. It shows movement only and is not the object's value.
void TMeterForm::Timer1Timer() {
  TesztGauge->SetPosition(Clock().second());
}

// Takes off whole turns until the angle is at most 360, then gives it to the preview and, while
// editing, back to the row and editor. So 800 becomes 80, but 360 stays 360 and a negative angle
// is left as it is. Running it again on the result changes nothing. An empty editor is ignored.
void TMeterForm::StartAnglePropertiesChange() {
  const QVariant v = StartAngleEdit->Value();
  if (v.isNull())
    return;
  int angle = int(v.toDouble());
  while (angle > 360)
    angle -= 360;
  TesztGauge->SetStartAngle(angle);
  if (Binder().Editing()) {
    ControlsT.FieldByName("StartAngle").SetAsInteger(angle);
    Binder().Load();
  }
}

// The limit here is one full turn past the start in the row, not 360. With a start of 90, 450
// stays as a full circle and 500 becomes 140. FormShow must therefore run the start handler first,
// as it may reduce the value that is read here.
void TMeterForm::EndAnglePropertiesChange() {
  const QVariant v = EndAngleEdit->Value();
  if (v.isNull())
    return;
  const double start = ControlsT.FieldByName("StartAngle").AsFloat();
  int angle = int(v.toDouble());
  while (angle > start + 360)
    angle -= 360;
  TesztGauge->SetEndAngle(angle);
  if (Binder().Editing()) {
    ControlsT.FieldByName("EndAngle").SetAsInteger(angle);
    Binder().Load();
  }
}

// Evaluates the expression text stored in the row's field, under the preview's name and the given
// property name.
double TMeterForm::Calc(const QString &field, const QString &property) {
  return host.CalcValueOf(QStringLiteral("TesztGauge"), property, ControlsT.FieldByName(field).AsString());
}

// Takes the text from the editor and not from the row, so the preview's scale follows each
// keystroke. No result label is passed with the check, as only CaptionValue has one.
void TMeterForm::MinimumPropertiesChange() {
  TExpressionEdit *e = Expression(QStringLiteral("CaptionValueMin"));
  ShowExpressionCheck(host.ExpressionCheck(), e, nullptr);
  TesztGauge->SetMinimum(
      host.CalcValueOf(QStringLiteral("TesztGauge"), QStringLiteral("Minimum"), e->text()));
}

void TMeterForm::MaximumPropertiesChange() {
  TExpressionEdit *e = Expression(QStringLiteral("CaptionValueMax"));
  ShowExpressionCheck(host.ExpressionCheck(), e, nullptr);
  TesztGauge->SetMaximum(
      host.CalcValueOf(QStringLiteral("TesztGauge"), QStringLiteral("Maximum"), e->text()));
}

// Applies the look of the gauge in one go, whichever editor changed: the switches come from the
// boxes, the numbers from the row.
void TMeterForm::ClockClick() {
  TesztGauge->SetReverse(ReverseCheck->isChecked());
  TesztGauge->SetKarima(KarimaCheck->isChecked() ? k_Full : k_None);
  TesztGauge->SetSectors(SectorsCheck->isChecked());
  TesztGauge->SetScaleLines(ScaleLinesCheck->isChecked());
  TesztGauge->SetCenterVisible(CenterCheck->isChecked());
  TesztGauge->SetTransparent(TransparentCheck->isChecked());
  TesztGauge->SetScaleWidth(ControlsT.FieldByName("XIncrement").AsInteger());
  TesztGauge->SetMajorTicks(ControlsT.FieldByName("MajorTicks").AsInteger());
  TesztGauge->SetMinorTicks(ControlsT.FieldByName("MinorTicks").AsInteger());
  // The index is -1 when no item is selected. The preview then keeps its pointer instead of
  // getting an invalid enum value.
  if (PointerTypeCombo->currentIndex() >= 0)
    TesztGauge->SetPointerType(TPointerType(PointerTypeCombo->currentIndex()));
  if (PointerEndCombo->currentIndex() >= 0)
    TesztGauge->SetPointerLength(TPointerLength(PointerEndCombo->currentIndex()));
  Pages->currentWidget()->update();
}

// Evaluates the colour value and its two limits, and asks the host for the colours that the row's
// schema gives at that value. The first three are used: gauge, background and font. In FormShow
// this runs after the page colour was set, so the background from here is the one that stays.
void TMeterForm::cxDBColorComboBox4PropertiesChange() {
  if (!ControlsT.Active())
    return;
  const float value = float(Calc(QStringLiteral("ColorValue"), QStringLiteral("Színérték")));
  const float min = float(host.CalcValueOf(QStringLiteral("TesztGauge"), QStringLiteral("Színértékmin."),
                                           ControlsT.FieldByName("ColorValueMin").AsString()));
  const float max = float(host.CalcValueOf(QStringLiteral("TesztGauge"), QStringLiteral("Színértékmax"),
                                           ControlsT.FieldByName("ColorValueMax").AsString()));
  const std::array<quint32, 4> colours =
      host.ColorArray(ControlsT.FieldByName("ColorSchema").AsInteger(), min, max, value);
  TesztGauge->SetAbraColor(colours[0]);
  TesztGauge->SetBackColor(colours[1]);
  TFont font = TesztGauge->Font();
  font.Color = colours[2];
  TesztGauge->SetFont(font);
}

// Gives the limits and colours to the preview from the bottom up, the reverse of the rows in the
// dialog: SectorLoLo is the end of sector 1 and SectorHiHi that of sector 4. A null colour, like
// an unusable limit, leaves the preview's present one.
void TMeterForm::cxDBColorComboBox7PropertiesChange() {
  if (!ControlsT.Active())
    return;
  // A point that is no whole number (an expression, a fraction, nothing) keeps the preview's own.
  const auto point = [this](const char *field, void (TBarGraph::*set)(double)) {
    if (const std::optional<int> v = WholeNumber(ControlsT.FieldByName(field).AsString()))
      (TesztGauge->*set)(*v);
  };
  point("SectorLoLo", &TBarGraph::SetSector1);
  point("SectorLow", &TBarGraph::SetSector2);
  point("SectorHi", &TBarGraph::SetSector3);
  point("SectorHiHi", &TBarGraph::SetSector4);
  const auto colour = [this](const char *field, void (TBarGraph::*set)(TColor)) {
    const TField &f = ControlsT.FieldByName(field);
    if (!f.IsNull())
      (TesztGauge->*set)(TColor(f.AsInteger()));
  };
  colour("SectorColorLoLo", &TBarGraph::SetSector1Color);
  colour("SectorColorLow", &TBarGraph::SetSector2Color);
  colour("SectorColorMed", &TBarGraph::SetSector3Color);
  colour("SectorColorHi", &TBarGraph::SetSector4Color);
  colour("SectorColorHiHi", &TBarGraph::SetSector5Color);
}

void TMeterForm::ExpressionPropertiesEditValueChanged() {
  if (!Binder().Editing())
    return;
  CopyVariable(ControlsT, host.Vars(), true);
  // CopyVariable may have changed other fields of the row, so the editors are loaded again; the
  // one being typed in is handed to Load.
  Binder().Load(Expression(QStringLiteral("CaptionValue")));
}

void TMeterForm::FormShow() {
  if (dm.HasDataSet(QStringLiteral("MapsT"))) {
    TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
    // The order of the tests matters: the field is read only once the table is known to be open
    // and to have a row.
    if (maps.Active() && !maps.IsEmpty() && !maps.FieldByName("Color").IsNull()) {
      const TColor page = TColor(maps.FieldByName("Color").AsInteger());
      QPalette palette = PreviewPanel->palette();
      palette.setColor(QPalette::Window, QColorOf(page));
      PreviewPanel->setPalette(palette);
      TesztGauge->SetBackColor(page);
    }
  }
  for (TExpressionEdit *e : expressions)
    ShowExpressionCheck(host.ExpressionCheck(), e, nullptr);
  // CaptionValue is checked a second time, now with its label, since the loop above passes none.
  ShowExpressionCheck(host.ExpressionCheck(), Expression(QStringLiteral("CaptionValue")), ResultLabel);
  StartAnglePropertiesChange();
  EndAnglePropertiesChange();
  ClockClick();
  // The jump's target only where the jump shows: a settable gauge keeps its rights in that place.
  Jump->ReadOnlyClick();
  // At least one pixel each way, so an empty, zero or negative size in the row still gives the
  // preview a valid size.
  TesztGauge->setFixedSize(qMax(1, ControlsT.FieldByName("Width").AsInteger()),
                           qMax(1, ControlsT.FieldByName("Height").AsInteger()));
  cxDBColorComboBox7PropertiesChange();
  cxDBColorComboBox4PropertiesChange();
  Timer1->start();
}

// The fields named here need an editor registered under the same name, ColorValue from the colour
// box included. CloseRefused walks through this list as well.
QList<QWidget *> TMeterForm::NewVariableList() {
  QList<QWidget *> list;
  for (const char *f : {"CaptionValue", "CaptionValueMin", "CaptionValueMax", "Visible", "Blink",
                        "ColorValue", "SectorHiHi", "SectorHi", "SectorLow", "SectorLoLo"})
    list.append(Expression(QString::fromLatin1(f)));
  return list;
}

// Returns the answer of AskExpressionCorrection. On false it leaves at once; on true each editor
// of the variable list first goes through ControlUjValues.
bool TMeterForm::CloseRefused() {
  if (!AskExpressionCorrection(dm, ControlsT, this))
    return false;
  for (QWidget *editor : NewVariableList())
    ControlUjValues(editor);
  return true;
}

} // namespace tarvindo
