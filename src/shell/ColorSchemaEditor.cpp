/*
 * Edits the colour schema in the current row of a data set and previews it on sample widgets. The
 * constructor binds one editor to each field through Binder. In Tab mode a change is posted at
 * once by PostNow; in the other mode nothing here posts it. SetTestPosition keeps the test spin
 * box and the two bars on one position, and CalcColors then reads the posted row through the
 * schema list and paints the samples.
 */
#include "ColorSchemaEditor.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkGauge.h"
#include "BlinkShape.h"
#include "BlinkText.h"
#include "ColorSchema.h"
#include "Cso.h"
#include "DataEditors.h"
#include "DataSet.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Led.h"
#include "RowBinder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// Prefixes of the field names: with a stop number they give "Back0" to "ForeTwo11". The order
// matches kFamilyCaptions and the first index of Colors.
const char *const kFamilies[4] = {"Back", "BackTwo", "Font", "ForeTwo"};
const char16_t *const kFamilyCaptions[4] = {u"Háttér", u"Második háttér", u"Betű / keret", u"Negyedik szín"};
constexpr TColor clSilver = 0xC0C0C0;

// Stops 0 and 11 are the colours outside the range; 1 to 10 are the base colours.
QString StopCaption(int stop) {
  if (stop == 0)
    return QStringLiteral("A minimumnál kisebb");
  if (stop == 11)
    return QStringLiteral("A maximumnál nagyobb");
  return QStringLiteral("Alapszín %1.").arg(stop);
}

// The font is taken by value, so the caller's own font keeps its colour and only the returned copy
// differs.
TFont WithColor(TFont font, TColor color) {
  font.Color = color;
  return font;
}

} // namespace

QString ColorSchemaHelpText() {
  return QStringLiteral(
      "A színsémák kezeléséről.\n\n"
      "A színséma egy értéktartományt színekre képez le. Az objektum a színértékét a saját minimuma és "
      "maximuma közé helyezi el, és a séma adja hozzá a színeit.\n"
      "Az \"Alapszínek száma a sémában\" (2-10) adja meg, hány alapszínt használ a séma. Két szomszédos "
      "alapszín között a szín fokozatosan változik.\n"
      "A váltási pontok (0-100 %) adják meg, a tartomány mely részén következik a következő alapszín; "
      "az utolsó használt pont mindig 100 %.\n"
      "\"A minimumnál kisebb\" és \"A maximumnál nagyobb\" a tartományon kívüli értékek színei.\n"
      "Minden ponthoz négy szín tartozik: első háttér, második háttér, betű- vagy keretszín és egy "
      "negyedik szín.\n"
      "A minták a tesztpozíciónál mutatják a séma színeit.");
}

TColorSchemaEditor::TColorSchemaEditor(TDataSet &schemas, TColorSchemaList &list, TMode mode, QWidget *parent)
    : QWidget(parent), schemas(schemas), list(list), mode(mode) {
  setObjectName(QStringLiteral("ColorSchemaEditor"));
  Binder = new TRowBinder(schemas, this);
  Binder->SetAutoEdit(true);
  const bool tab = mode == TMode::Tab;

  auto *grid = new QGridLayout;
  for (int f = 0; f < 4; ++f)
    grid->addWidget(new QLabel(QString::fromUtf16(kFamilyCaptions[f]), this), 0, f + 1);
  grid->addWidget(new QLabel(QStringLiteral("Váltás %"), this), 0, 5);
  for (int stop = 0; stop < 12; ++stop) {
    // Grid row 0 holds the captions, so stop n sits in row n + 1.
    grid->addWidget(new QLabel(StopCaption(stop), this), stop + 1, 0);
    for (int f = 0; f < 4; ++f) {
      auto *combo = new TColorCombo(this);
      const QString field = QString::fromLatin1(kFamilies[f]) + QString::number(stop);
      combo->setObjectName(field);
      combo->setMaxVisibleItems(25);
      Colors[std::size_t(f)][std::size_t(stop)] = combo;
      // Left empty outside Tab mode, so an edit triggers no post there.
      TRowBinder::TChanged changed;
      if (tab)
        changed = field == QLatin1String("ForeTwo0") ? TRowBinder::TChanged([this] {
          // Posted first, because CalcColors works from the row of the data set.
          PostNow();
          CalcColors();
        })
                                                     : TRowBinder::TChanged([this] { PostNow(); });
      Binder->BindColor(combo, field, changed);
      grid->addWidget(combo, stop + 1, f + 1);
    }
  }
  // Exchange j is the point of base colour j + 1.
  for (int j = 1; j <= 8; ++j) {
    auto *edit = new TNumberEdit(this);
    const QString field = QStringLiteral("Exchange%1").arg(j);
    edit->setObjectName(field);
    edit->SetLimits(0, 100);
    edit->SetDisplayFormat(QStringLiteral("#0.0"));
    edit->SetSpinButtons(true);
    Exchanges[std::size_t(j - 1)] = edit;
    TRowBinder::TChanged changed;
    if (tab)
      changed = j == 1 ? TRowBinder::TChanged([this] {
        PostNow();
        CalcColors();
      })
                       : TRowBinder::TChanged([this] { PostNow(); });
    Binder->BindNumber(edit, field, changed);
    // Exchange1 belongs to base colour 2, which is stop 2 in row 3, hence j + 2.
    grid->addWidget(edit, j + 2, 5);
  }

  MaxColorsEdit = new TNumberEdit(this);
  MaxColorsEdit->setObjectName(QStringLiteral("MaxColors"));
  MaxColorsEdit->SetLimits(2, 10);
  MaxColorsEdit->SetDisplayFormat(QStringLiteral("#0"));
  MaxColorsEdit->SetSpinButtons(true);
  Binder->BindNumber(MaxColorsEdit, QStringLiteral("MaxColors"),
                     tab ? TRowBinder::TChanged([this] {
                       PostNow();
                       // A new number of colours changes which stops and points are in use.
                       EnableEditors();
                     })
                         : TRowBinder::TChanged());
  auto *maxRow = new QHBoxLayout;
  maxRow->addWidget(new QLabel(QStringLiteral("Alapszínek száma a sémában"), this));
  maxRow->addWidget(MaxColorsEdit);
  maxRow->addStretch(1);

  SampleShape = new TBlinkShape(this);
  SampleShape->setObjectName(QStringLiteral("SampleShape"));
  SampleButton = new TBlinkBtn(this);
  SampleButton->setObjectName(QStringLiteral("SampleButton"));
  SampleButton->SetCaption(QStringLiteral("Gomb"));
  SampleText = new TBlinkText(this);
  SampleText->setObjectName(QStringLiteral("SampleText"));
  SampleText->SetCaption(QStringLiteral("Szöveg"));
  SampleGauge = new TBlinkGauge(this);
  SampleGauge->setObjectName(QStringLiteral("SampleGauge"));
  SampleBar = new TBarGraph(this);
  SampleBar->setObjectName(QStringLiteral("SampleBar"));
  SampleLamp = new TLed(this);
  SampleLamp->setObjectName(QStringLiteral("SampleLamp"));
  SamplePipe = new TCso(this);
  SamplePipe->setObjectName(QStringLiteral("SamplePipe"));
  for (TBarGraph *bar : {static_cast<TBarGraph *>(SampleGauge), SampleBar}) {
    // Ten beyond each end of the 0 to 100 that CalcColors uses, so the colours below the minimum
    // and above the maximum can be tried too.
    bar->SetMinimum(-10);
    bar->SetMaximum(110);
    bar->OnClick = [this](TAbra *sender) {
      SetTestPosition(static_cast<TBarGraph *>(sender)->Position(), sender);
    };
  }
  TestSpin = new TNumberEdit(this);
  TestSpin->setObjectName(QStringLiteral("TestSpin"));
  TestSpin->SetLimits(-10, 110);
  TestSpin->SetDisplayFormat(QStringLiteral("#0"));
  TestSpin->SetSpinButtons(true);
  connect(TestSpin, &TNumberEdit::ValueEdited, this, [this] {
    // An emptied field has no position to pass on; the samples keep their last one.
    if (!TestSpin->Value().isNull())
      SetTestPosition(TestSpin->Value().toDouble(), TestSpin);
  });
  auto *samples = new QGridLayout;
  const QList<QWidget *> sampleWidgets = {SampleShape, SampleButton, SampleText, SampleLamp,
                                          SamplePipe,  SampleBar,    SampleGauge};
  for (int i = 0; i < sampleWidgets.size(); ++i) {
    // The last two, the bar and the gauge, need the height. With four widgets in a row, index 4
    // (the pipe) starts the second one.
    sampleWidgets[i]->setFixedSize(i < 5 ? QSize(90, 40) : QSize(90, 90));
    samples->addWidget(sampleWidgets[i], i / 4, i % 4);
  }
  auto *testRow = new QHBoxLayout;
  testRow->addWidget(new QLabel(QStringLiteral("Teszt pozíció"), this));
  testRow->addWidget(TestSpin);
  testRow->addStretch(1);

  HelpText = new QPlainTextEdit(this);
  HelpText->setObjectName(QStringLiteral("HelpText"));
  HelpText->setReadOnly(true);
  HelpText->setPlainText(ColorSchemaHelpText());

  auto *right = new QVBoxLayout;
  right->addLayout(samples);
  right->addLayout(testRow);
  right->addWidget(HelpText, 1);
  auto *left = new QVBoxLayout;
  left->addLayout(maxRow);
  left->addLayout(grid);
  left->addStretch(1);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(left);
  layout->addLayout(right, 1);
  // Comes last: in Tab mode Load goes through all of Colors and Exchanges, which must be filled by
  // then.
  Load();
}

void TColorSchemaEditor::Load() {
  Binder->Load();
  // In the other mode the editors are never disabled, whatever MaxColors says.
  if (mode == TMode::Tab)
    EnableEditors();
}

void TColorSchemaEditor::EnableEditors() {
  const bool row = schemas.Active() && !schemas.IsEmpty();
  // Without a row 10 is assumed, which enables every editor.
  const int n = row ? schemas.FieldByName("MaxColors").AsInteger() : 10;
  // With MaxColors 4, stops 0 to 4 and 11 stay enabled. The first three are always on, since a
  // schema has at least two base colours, and 11 is the colour above the maximum.
  for (int stop = 0; stop < 12; ++stop)
    for (int f = 0; f < 4; ++f)
      Colors[std::size_t(f)][std::size_t(stop)]->setEnabled(stop < 3 || stop == 11 || stop <= n);
  // The first base colour has no point and the last one used is fixed at 100 %, so n colours leave
  // n - 2 points to set: Exchange1 and Exchange2 for 4, none for 2.
  for (int j = 1; j <= 8; ++j)
    Exchanges[std::size_t(j - 1)]->setEnabled(j <= n - 2);
}

void TColorSchemaEditor::PostNow() {
  // Post is meant for a row being changed; in any other state there is nothing to save.
  if (schemas.State() != TDataSetState::Edit && schemas.State() != TDataSetState::Insert)
    return;
  try {
    schemas.Post();
  } catch (...) {
    // Drops the refused change, so the row does not stay in edit state. The exception ends here
    // and the caller carries on, with CalcColors for instance, on the row as it was.
    schemas.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("A színséma nem menthető: ") + CurrentExceptionText());
  }
}

void TColorSchemaEditor::SetTestPosition(double position, const QObject *from) {
  // Setting one widget may report its change back to this method; such nested calls are ignored.
  if (syncing)
    return;
  syncing = true;
  // The widget the position came from already shows it and is left alone, so a number being typed
  // is not rewritten. A click on the gauge at 40 sets only the spin box and the bar to 40.
  if (from != TestSpin)
    TestSpin->SetValue(position);
  if (from != SampleBar)
    SampleBar->SetPosition(position);
  if (from != SampleGauge)
    SampleGauge->SetPosition(position);
  syncing = false;
  // Runs after the gauge has been set, because CalcColors takes the position from there.
  CalcColors();
}

void TColorSchemaEditor::CalcColors() {
  if (!schemas.Active() || schemas.IsEmpty())
    return;
  // Brings the list up to date with the current row before the colours are asked for by its ID.
  list.Update(schemas);
  const TMyColorArray c =
      list.GetColorArray(schemas.FieldByName("ID").AsInteger(), 0, 100, float(SampleGauge->Position()));
  SampleText->SetAbraColor(c[0]);
  SampleText->SetToColor(c[1]);
  SampleText->SetFont(WithColor(SampleText->Font(), c[2]));
  SampleShape->SetAbraColor(c[0]);
  SampleShape->SetToColor(c[1]);
  SampleLamp->SetAbraColor(c[0]);
  // The lamp is the one sample that shows the fourth colour: the third becomes its light and the
  // fourth its font.
  SampleLamp->SetColorLight(c[2]);
  SampleLamp->SetFont(WithColor(SampleLamp->Font(), c[3]));
  SampleButton->SetDegrade({c[0], c[1]});
  SampleButton->SetFont(WithColor(SampleButton->Font(), c[2]));
  for (TBarGraph *bar : {static_cast<TBarGraph *>(SampleGauge), SampleBar}) {
    bar->SetAbraColor(c[0]);
    bar->SetBackColor(c[1]);
    bar->SetFont(WithColor(bar->Font(), c[2]));
  }
  SamplePipe->SetAbraColor(c[0]);
  // The pipe draws no white background: it shows silver instead.
  QPalette pal = SamplePipe->palette();
  // Checked after SetAbraColor, so that it judges the colour just given. The palette is a copy and
  // has to be set back.
  if (pal.color(QPalette::Window) == QColor(Qt::white)) {
    pal.setColor(QPalette::Window, QColorOf(clSilver));
    SamplePipe->setPalette(pal);
  }
}

} // namespace tarvindo
