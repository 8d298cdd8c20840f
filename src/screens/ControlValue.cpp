// The per-cycle evaluation of one map object: its visibility and blinking, the expression columns
// of its kind, the colour schema's colours, and the error flag and hint. Every column comes from
// the row's record by a field index found once, every expression through the handle the row keeps;
// the setters compare before they repaint, so a cycle without changes paints nothing.
#include "Screens.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkGauge.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "BlinkShape.h"
#include "BlinkText.h"
#include "Builders.h"
#include "CalcValue.h"
#include "ChartControl.h"
#include "Cso.h"
#include "ErrorLog.h"
#include "Iv.h"
#include "Led.h"
#include "ProgramDir.h"
#include "RaScrollBox.h"
#include "Rounding.h"
#include "RunState.h"
#include "SqlDataSet.h"
#include "ValueFormat.h"
#include "VarTable.h"
#include "VlcPlayer.h"

#include <QDateTime>

#include <QDateTimeAxis>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvindo {

namespace {

// The Controls columns the evaluation reads besides the expressions, as field indexes of
// ControlsTableDef().
struct TColumns {
  int ClickOperation, Caption, Files, Hint, EventViewID, VarPoz, VarSize, ColorSchema, Alignment, EloTag,
      UtoTag, ValueFormat, Fejlec, ReadOnly, VarsInBlock, FixToresPont;
  std::array<int, 8> Gradient;

  TColumns() {
    const TTableDef &d = ControlsTableDef();
    auto at = [&d](const char *name) { return d.IndexOf(QString::fromLatin1(name)); };
    ClickOperation = at("ClickOperation");
    Caption = at("Caption");
    Files = at("Files");
    Hint = at("Hint");
    EventViewID = at("EventViewID");
    VarPoz = at("VarPoz");
    VarSize = at("VarSize");
    ColorSchema = at("ColorSchema");
    Alignment = at("Alignment");
    EloTag = at("EloTag");
    UtoTag = at("UtoTag");
    ValueFormat = at("ValueFormat");
    Fejlec = at("Fejlec");
    ReadOnly = at("ReadOnly");
    VarsInBlock = at("VarsInBlock");
    FixToresPont = at("FixToresPont");
    const char *gradients[8] = {"Gradient0",   "Gradient45",  "Gradient90",  "Gradient135",
                                "Gradient180", "Gradient225", "Gradient270", "Gradient315"};
    for (std::size_t i = 0; i < 8; ++i)
      Gradient[i] = at(gradients[i]);
  }
};

const TColumns &Columns() {
  static const TColumns columns;
  return columns;
}

// The expression columns as indexes of the row's handles (TMapTable::ExpressionColumns()).
struct TExprs {
  int Visible, Blink, ColorValue, ColorValueMin, ColorValueMax, CaptionValue, CaptionValueMin,
      CaptionValueMax, VarXPoz, VarYPoz, VarWidth, VarHeight, Sebesseg, Reverse, Rotating, Rotation, Maximum,
      YMinimum, YMaximum;
  std::array<int, 4> Sectors;

  TExprs() {
    auto at = [](const char *name) { return TMapTable::ExpressionIndex(QString::fromLatin1(name)); };
    Visible = at("Visible");
    Blink = at("Blink");
    ColorValue = at("ColorValue");
    ColorValueMin = at("ColorValueMin");
    ColorValueMax = at("ColorValueMax");
    CaptionValue = at("CaptionValue");
    CaptionValueMin = at("CaptionValueMin");
    CaptionValueMax = at("CaptionValueMax");
    VarXPoz = at("VarXPoz");
    VarYPoz = at("VarYPoz");
    VarWidth = at("VarWidth");
    VarHeight = at("VarHeight");
    Sebesseg = at("Sebesseg");
    Reverse = at("Reverse");
    Rotating = at("Rotating");
    Rotation = at("Rotation");
    Maximum = at("Maximum");
    YMinimum = at("YMinimum");
    YMaximum = at("YMaximum");
    Sectors = {at("SectorLoLo"), at("SectorLow"), at("SectorHi"), at("SectorHiHi")};
  }
};

const TExprs &Exprs() {
  static const TExprs exprs;
  return exprs;
}

// A double as a single-precision number; beyond the float range it becomes an infinity (the plain
// conversion of such a value is undefined).
float ToSingle(double x) {
  constexpr double limit = std::numeric_limits<float>::max();
  if (x > limit)
    return std::numeric_limits<float>::infinity();
  if (x < -limit)
    return -std::numeric_limits<float>::infinity();
  return float(x);
}

// The arc's direction for a turn of 'r' degrees; nothing outside 0 to 360.
std::optional<TIvIrany> IranyOf(int r) {
  if ((r >= 0 && r <= 45) || (r >= 316 && r <= 360))
    return BalrolLe;
  if (r >= 46 && r <= 135)
    return BalrolFel;
  if (r >= 136 && r <= 225)
    return JobbrolFel;
  if (r >= 226 && r <= 315)
    return JobbrolLe;
  return std::nullopt;
}

// Restores a check box's or radio group's click handler when the state has been set, also after a
// failure, unless the row is read-only.
template <class Restore> class TRestoreOnExit {
 public:
  explicit TRestoreOnExit(Restore restore) : restore_(std::move(restore)) {}
  ~TRestoreOnExit() { restore_(); }
  TRestoreOnExit(const TRestoreOnExit &) = delete;
  TRestoreOnExit &operator=(const TRestoreOnExit &) = delete;

 private:
  Restore restore_;
};

// One call of SetMapControlValue.
class TEvaluation {
 public:
  TEvaluation(TScreens &screens, const TRecord &record, TMapTable::TRow &row, QWidget *control)
      : screens(screens), context(screens.Context()), record(record), row(row), control(control),
        name(control->objectName()), designer(context.Runtime.Run.DesignerMode) {}

  void Run();

 private:
  // The column's raw value, its text, its integer (0 when empty) and its flag.
  const QVariant &Value(int field) const {
    static const QVariant none;
    return field >= 0 && field < record.size() ? record[field] : none;
  }
  QString Text(int field) const { return Value(field).toString(); }
  int Int(int field) const { return Value(field).toInt(); }
  bool Bool(int field) const { return Value(field).toBool(); }
  bool Empty(int expr) const { return row.Handles[std::size_t(expr)].Text().isEmpty(); }

  // The labels are literals: no text is made per evaluation.
  double Calc(int expr, const QString &label) {
    return context.Runtime.CalcValue.CalcValueOf(row.Handles[std::size_t(expr)], name, label, errors);
  }
  // The result rounded; a result no int holds ends the call.
  int Round(int expr, const QString &label) { return RoundToInt(Calc(expr, label)); }
  // A result counts as true unless it is exactly 0 (a NaN is true).
  bool Truth(int expr, const QString &label) { return Calc(expr, label) != 0; }

  void SetKindBlinking(int blink);
  void EvaluateKind();
  void EvaluateText();
  void EvaluateShape();
  void EvaluateButton();
  void EvaluateStepButton(TBlinkBtn *button);
  void EvaluateSelector(TBlinkBtn *button);
  void EvaluateCheckBox(TBlinkCheckBox *box);
  void EvaluateRadioGroup(TBlinkRadioGroup *group);
  void EvaluateValue();
  void EvaluateBarGraph(TBarGraph *bar);
  void EvaluateColorBar(TBarGraph *bar);
  void EvaluatePicture(TBlinkImage *image);
  void EvaluateChart(TChartControl *chart);
  void EvaluateCurves(TChartControl *chart, TVar *v);
  void ApplyColorSchema();
  void FillGradients(TBlinkShape *value, const TMyColorArray &colors, int schema, float min, float max,
                     double colorValue);
  void ShowErrors();
  // Loads line 'index' of Files into the button's glyph; a failure leaves it without one.
  void LoadGlyph(TBlinkBtn *button, const QStringList &files, int index);

  TScreens &screens;
  TScreensContext &context;
  const TRecord &record;
  TMapTable::TRow &row;
  QWidget *control;
  const QString name;
  const bool designer;
  QString errors;
  QChar kind;
};

void TEvaluation::Run() {
  const TControlKey &key = row.Key;
  kind = key.ControlType.isEmpty() ? QChar() : key.ControlType.front();
  auto *abra = qobject_cast<TAbra *>(control);
  bool visible = true;
  int blink = 0;
  if (designer) {
    if (abra) {
      abra->SetErrorFlag(false);
      // The page keeps its objects in page coordinates: scrolling moves none of them.
      abra->RestoreOrigin(0, 0);
    }
  } else {
    if (!Empty(Exprs().Visible))
      visible = Truth(Exprs().Visible, QStringLiteral("Látható"));
    if (visible && !Empty(Exprs().Blink))
      blink = Round(Exprs().Blink, QStringLiteral("Villog"));
  }
  if (visible) {
    if (blink != 0) {
      // A button blinks by its highlight, not by hiding: one hidden by its visibility before
      // shows again, as the self-painting objects do.
      if (abra || qobject_cast<TBlinkBtn *>(control))
        control->setVisible(true);
      SetKindBlinking(blink);
    } else {
      screens.SetControlTovisible(control);
    }
    EvaluateKind();
    ApplyColorSchema();
  } else {
    SetKindBlinking(0);
    control->setVisible(false);
  }
  ShowErrors();
}

void TEvaluation::SetKindBlinking(int blink) {
  // Only plain texts and event views of the texts blink; page controls, charts and tables do not.
  if (kind == QLatin1Char('1') && row.Key.ControlType2 != 0 && row.Key.ControlType2 != 1)
    return;
  if (kind == QLatin1Char('8'))
    return;
  if (auto *abra = qobject_cast<TAbra *>(control))
    abra->SetBlinking(blink);
  else if (auto *button = qobject_cast<TBlinkBtn *>(control))
    button->SetBlinking(blink);
  else if (auto *box = qobject_cast<TBlinkCheckBox *>(control))
    box->SetBlinking(blink);
  else if (auto *group = qobject_cast<TBlinkRadioGroup *>(control))
    group->SetBlinking(blink);
}

void TEvaluation::EvaluateKind() {
  switch (kind.toLatin1()) {
  case '1':
    EvaluateText();
    break;
  case '2':
    EvaluateShape();
    break;
  case '3':
    EvaluateButton();
    break;
  case '4':
    EvaluateValue();
    break;
  case '5':
  case '7':
    if (auto *bar = qobject_cast<TBarGraph *>(control))
      EvaluateBarGraph(bar);
    break;
  case '6':
    if (auto *image = qobject_cast<TBlinkImage *>(control))
      EvaluatePicture(image);
    break;
  case '8':
    if (auto *chart = qobject_cast<TChartControl *>(control))
      EvaluateChart(chart);
    else if (auto *grid = qobject_cast<TMyStringGrid *>(control))
      UpdateVarTable(*grid, context.Runtime.Vars);
    break;
  default:
    // Variable tables and video players are updated by their own objects' branches.
    break;
  }
}

void TEvaluation::EvaluateText() {
  if (auto *player = qobject_cast<TVlcPlayer *>(control)) {
    ApplyPlayerCode(*player, Round(Exprs().CaptionValue, QStringLiteral("VarText")), Text(Columns().Caption),
                    ProgramPath(QStringLiteral("SnapShots")), QDateTime::currentDateTime());
    return;
  }
  auto *text = qobject_cast<TBlinkText *>(control);
  if (!text)
    return;
  if (row.Key.ControlType2 == 1) {
    const QString lines =
        screens.Host().GetEventText(Int(Columns().EventViewID)).join(QStringLiteral("\r\n"));
    text->SetCaption(lines);
  } else if (row.Key.ControlType2 == 6) {
    const int i = Round(Exprs().CaptionValue, QStringLiteral("VarText"));
    const QStringList lines = MemoLines(Text(Columns().Caption));
    if (i >= 0 && i < lines.size())
      text->SetCaption(lines[i]);
  }
}

void TEvaluation::EvaluateShape() {
  auto *abra = qobject_cast<TAbra *>(control);
  if (!abra)
    return;
  // Positions and sizes in pixels of the page, without the zoom.
  if (Bool(Columns().VarPoz)) {
    if (!Empty(Exprs().VarXPoz))
      if (const int left = Round(Exprs().VarXPoz, QStringLiteral("VarXpoz")); left != abra->x())
        abra->SetLeft(left);
    if (!Empty(Exprs().VarYPoz))
      if (const int top = Round(Exprs().VarYPoz, QStringLiteral("VarYpoz")); top != abra->y())
        abra->SetTop(top);
  }
  if (Bool(Columns().VarSize)) {
    const int w =
        Empty(Exprs().VarWidth) ? abra->width() : Round(Exprs().VarWidth, QStringLiteral("VarWidth"));
    const int h =
        Empty(Exprs().VarHeight) ? abra->height() : Round(Exprs().VarHeight, QStringLiteral("VarHeight"));
    if (w != abra->width() || h != abra->height()) {
      abra->SetBounds(abra->x(), abra->y(), w, h);
      abra->NewOrigin();
    }
  }
  switch (row.Key.DisplayContent) {
  case 101:
  case 105:
    if (auto *pipe = qobject_cast<TCso *>(control)) {
      pipe->SetFolyik(Truth(Exprs().CaptionValue, QStringLiteral("Folyik")));
      // The arc with flow keeps its pipe width in Sebesseg and its speed in Maximum.
      if (pipe->Folyik())
        pipe->SetSebesseg(row.Key.DisplayContent == 101 ? Round(Exprs().Sebesseg, QStringLiteral("Sebesség"))
                                                        : Round(Exprs().Maximum, QStringLiteral("Sebesség")));
      pipe->SetVissza(Truth(Exprs().Reverse, QStringLiteral("Visszafelé")));
    }
    break;
  case 102:
    if (auto *arc = qobject_cast<TIv *>(control))
      if (const std::optional<TIvIrany> irany = IranyOf(Round(Exprs().Rotating, QStringLiteral("Rotating"))))
        arc->SetIrany(*irany);
    break;
  case 103:
    if (auto *lamp = qobject_cast<TLed *>(control)) {
      lamp->SetActive(Truth(Exprs().CaptionValue, QStringLiteral("Aktív LED ")));
      lamp->SetRotation(Round(Exprs().Rotating, QStringLiteral("Rotating")));
    }
    break;
  default:
    if (auto *shape = qobject_cast<TBlinkShape *>(control)) {
      shape->SetRotation(Round(Exprs().Rotating, QStringLiteral("Rotating")));
      if (!Empty(Exprs().CaptionValue))
        shape->SetFillRatio(Round(Exprs().CaptionValue, QStringLiteral("FillRatio")));
    }
    break;
  }
}

void TEvaluation::EvaluateButton() {
  if (auto *button = qobject_cast<TBlinkBtn *>(control)) {
    const int operation = Int(Columns().ClickOperation);
    if (operation == 0 || operation == 2)
      EvaluateStepButton(button);
    else if (operation == 5)
      EvaluateSelector(button);
  } else if (auto *box = qobject_cast<TBlinkCheckBox *>(control)) {
    EvaluateCheckBox(box);
  } else if (auto *group = qobject_cast<TBlinkRadioGroup *>(control)) {
    EvaluateRadioGroup(group);
  }
}

void TEvaluation::LoadGlyph(TBlinkBtn *button, const QStringList &files, int index) {
  try {
    button->SetGlyph(LoadControlPicture(screens.PictureSources(), files[index]));
  } catch (...) {
    button->SetGlyph(QImage());
  }
}

void TEvaluation::EvaluateStepButton(TBlinkBtn *button) {
  const int i = Round(Exprs().CaptionValue, QStringLiteral("CaptionValue"));
  const QStringList lines = MemoLines(Text(Columns().Caption));
  const QString caption = i >= lines.size() ? QStringLiteral("^^^^")
                          : i < 0           ? QStringLiteral("....")
                                            : lines[i];
  const QStringList files = MemoLines(Text(Columns().Files));
  // The picture is read only when the step changes.
  if (i >= 0 && i < files.size() && button->ImageID() != i) {
    button->SetImageID(i);
    LoadGlyph(button, files, i);
  }
  button->SetCaption(caption);
}

void TEvaluation::EvaluateSelector(TBlinkBtn *button) {
  const int i = Round(Exprs().CaptionValue, QStringLiteral("CaptionValue"));
  const int k = Round(Exprs().CaptionValueMax, QStringLiteral("Rádió gomb érték"));
  button->SetDown(k == i);
  const QStringList files = MemoLines(Text(Columns().Files));
  if (files.size() > 1) {
    const int p = k == i ? 1 : 0;
    if (button->ImageID() != p) {
      button->SetImageID(p);
      LoadGlyph(button, files, p);
    }
  }
}

void TEvaluation::EvaluateCheckBox(TBlinkCheckBox *box) {
  const bool checked = Truth(Exprs().CaptionValue, QStringLiteral("CaptionValue"));
  // Setting the state must not reach the write handler.
  box->OnClick = nullptr;
  const bool readOnly = Bool(Columns().ReadOnly);
  TRestoreOnExit restore([&] {
    if (!readOnly)
      SetCheckBoxClick(screens, box);
  });
  box->SetChecked(checked);
}

void TEvaluation::EvaluateRadioGroup(TBlinkRadioGroup *group) {
  const int i = Round(Exprs().CaptionValue, QStringLiteral("CaptionValue"));
  group->OnClick = nullptr;
  const bool readOnly = Bool(Columns().ReadOnly);
  TRestoreOnExit restore([&] {
    if (!readOnly)
      SetRadioGroupClick(screens, group);
  });
  group->SetItemIndex(i >= 0 && i < group->Items().size() ? i : -1);
}

void TEvaluation::EvaluateValue() {
  auto *value = qobject_cast<TBlinkText *>(control);
  if (!value)
    return;
  const double v = Calc(Exprs().CaptionValue, QStringLiteral("Érték"));
  value->SetCaption(Text(Columns().EloTag) + VarTypeStr(v, Int(Columns().ValueFormat)) +
                    Text(Columns().UtoTag));
  if (const QString header = Text(Columns().Fejlec); !header.isEmpty())
    value->SetFejlec(header);
}

void TEvaluation::EvaluateBarGraph(TBarGraph *bar) {
  bar->SetMaximum(Calc(Exprs().CaptionValueMax, QStringLiteral("Maximum")));
  bar->SetMinimum(Calc(Exprs().CaptionValueMin, QStringLiteral("Minimum")));
  if (bar->ColorBar())
    EvaluateColorBar(bar);
  else
    bar->SetPosition(Calc(Exprs().CaptionValue, QStringLiteral("Érték")));
  bar->SetSector1(Calc(Exprs().Sectors[0], QStringLiteral("Legalsó Szektor")));
  bar->SetSector2(Calc(Exprs().Sectors[1], QStringLiteral("Alsó szektor")));
  bar->SetSector3(Calc(Exprs().Sectors[2], QStringLiteral("Felső szektor")));
  bar->SetSector4(Calc(Exprs().Sectors[3], QStringLiteral("Legfelső szektor")));
}

void TEvaluation::EvaluateColorBar(TBarGraph *bar) {
  const TVars &vars = context.Runtime.Vars;
  TColorBarVars &cache = row.ColorBar;
  // The variables are looked up again only after the variables changed.
  if (!cache.Known || cache.Generation != vars.Generation()) {
    cache.Vars = {};
    if (TVar *first = vars.GetVarByExp(row.Handles[std::size_t(Exprs().CaptionValue)].Text())) {
      TVar *second = vars.Next(first, true);
      TVar *third = second ? vars.Next(second, true) : nullptr;
      cache.Vars = {first, second, third};
    }
    cache.Generation = vars.Generation();
    cache.Known = true;
  }
  if (!cache.Vars[0] || !cache.Vars[1] || !cache.Vars[2])
    return;
  TColor color = 0;
  for (int i = 0; i < 3; ++i)
    color |= TColor(cache.Vars[std::size_t(i)]->AsInteger() & 0xFF) << (8 * i);
  bar->SetBarColor(color);
}

void TEvaluation::EvaluatePicture(TBlinkImage *image) {
  const int i = Round(Exprs().CaptionValue, QStringLiteral("Képváltás"));
  if ((i >= 0 && i != image->ImageIndex()) || (i < 0 && !image->Move()) || (i >= 0 && image->Move())) {
    if (i >= 0 && image->Move())
      image->SetMove(false);
    if (i < 0 && !image->Move())
      image->SetMove(true);
    if (!image->Move())
      image->SetImageIndex(i);
  }
  if (!Empty(Exprs().Reverse))
    image->SetMirror(Round(Exprs().Reverse, QStringLiteral("Tükrözés")));
  if (!Empty(Exprs().Rotation))
    image->SetRotation(Round(Exprs().Rotation, QStringLiteral("Elforgatás")));
  if (!Empty(Exprs().Rotating))
    image->SetRotating(Truth(Exprs().Rotating, QStringLiteral("Forgás")));
  if (Empty(Exprs().Sebesseg)) {
    if (image->Speed() != 5)
      image->SetSpeed(5);
  } else {
    image->SetSpeed(Round(Exprs().Sebesseg, QStringLiteral("Kép sebesség")));
  }
}

// A variable's value for a chart: 0 for a text that reads as no number.
double ChartValue(const TVar *v) {
  if (!v)
    return 0;
  try {
    return v->AsDouble();
  } catch (...) {
    return 0;
  }
}

// The chart's line 'index' (in the order the lines were added); a missing one ends the cycle's
// update of the chart with an error.
TMyLineSeries *ChartLine(TChartControl *chart, const QList<TMyLineSeries *> &lines, int index) {
  if (index < 0 || index >= lines.size())
    throw std::runtime_error(QStringLiteral("A(z) %1 grafikonnak nincs %2. vonala")
                                 .arg(chart->objectName())
                                 .arg(index + 1)
                                 .toStdString());
  return lines[index];
}

void TEvaluation::EvaluateChart(TChartControl *chart) {
  const TVars &vars = context.Runtime.Vars;
  TVar *v = vars.GetVarByID(Int(Columns().Alignment));
  if (!v)
    return;
  const bool yMinSet = !Empty(Exprs().YMinimum);
  const bool yMaxSet = !Empty(Exprs().YMaximum);
  const double ymin = yMinSet ? Calc(Exprs().YMinimum, QStringLiteral("YMinimum")) : 0;
  const double ymax = yMaxSet ? Calc(Exprs().YMaximum, QStringLiteral("YMaximum")) : 0;
  if (yMinSet && yMaxSet && ymax > ymin)
    chart->SetValueRange(ymin, ymax);
  const int content = row.Key.DisplayContent;
  if (content == 0 || content == 1) {
    EvaluateCurves(chart, v);
  } else if (content == 2) {
    const int n = Round(Exprs().CaptionValueMax, QStringLiteral("Grafikonszám"));
    const QDateTime now = screens.Now();
    const double x = double(now.toMSecsSinceEpoch());
    const QList<TMyLineSeries *> lines = chart->Lines();
    const bool inBlock = Bool(Columns().VarsInBlock);
    for (int i = 0; i < n && v; ++i) {
      ChartLine(chart, lines, i)->AddXY(x, ChartValue(v));
      v = vars.Next(v, inBlock);
    }
    // The time window follows the clock: otherwise the new points leave the axis two minutes after
    // the building.
    if (chart->XDateTime)
      chart->SetTimeAxis(now.addMSecs(-qint64(chart->IntervalDaysValue * 86400000.0)), now.addSecs(120));
    chart->FitValueRange();
  }
}

void TEvaluation::EvaluateCurves(TChartControl *chart, TVar *v) {
  const TVars &vars = context.Runtime.Vars;
  const bool inBlock = Bool(Columns().VarsInBlock);
  const int content = row.Key.DisplayContent;
  int nC = Round(Exprs().CaptionValueMax, QStringLiteral("Grafikonok száma"));
  int nP = Round(Exprs().CaptionValueMin, QStringLiteral("Törés pontok száma"));
  // At most 12 curves of 12 break points; more is told once per chart.
  if ((nC > kMaxCurves || nP > kMaxBreakPoints) && !chart->CountReported) {
    chart->CountReported = true;
    context.Runtime.Errors.WErrorInfo(
        QStringLiteral("%1: legfeljebb %2 grafikon és %3 töréspont jeleníthető meg.")
            .arg(name)
            .arg(kMaxCurves)
            .arg(kMaxBreakPoints));
  }
  nC = std::clamp(nC, 0, kMaxCurves);
  nP = std::clamp(nP, 0, kMaxBreakPoints);
  const bool timeAxis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis()) != nullptr;
  // X as the bottom axis reads it: a time of day (minutes) for content 0, a date-time on a time
  // axis, the number itself otherwise.
  auto axisX = [&](double x) {
    if (content == 0)
      return DayFractionToMSecs(x);
    return timeAxis ? DateTimeToMSecs(x) : x;
  };
  std::array<double, kMaxBreakPoints + 1> X{};
  for (int i = 1; i <= nP; ++i) {
    X[std::size_t(i)] = v ? ChartValue(v) : 0;
    if (content == 0)
      X[std::size_t(i)] /= 1440.0;
    if (v)
      v = vars.Next(v, inBlock);
  }
  const QList<TMyLineSeries *> lines = chart->Lines();
  for (int c = 1; c <= nC; ++c) {
    std::array<double, kMaxBreakPoints + 1> Y{};
    for (int i = 1; i <= nP; ++i) {
      Y[std::size_t(i)] = v ? ChartValue(v) : 0;
      if (v)
        v = vars.Next(v, inBlock);
    }
    TMyLineSeries *line = ChartLine(chart, lines, c - 1);
    QList<QPointF> points;
    for (int i = 1; i <= nP; ++i)
      points.append({axisX(X[std::size_t(i)]), Y[std::size_t(i)]});
    // The day closes at 24:00 with its first value.
    if (content == 0 && nP > 0)
      points.append({axisX(1.0), Y[1]});
    line->replace(points);
  }
  if (const QString fix = Text(Columns().FixToresPont); !fix.isEmpty()) {
    QStringList reports;
    const QStringList L = ParseFixBreakPoints(fix, reports);
    for (const QString &r : reports)
      context.Runtime.Errors.WErrorInfo(r);
    for (int j = 0; j < L.size(); ++j) {
      bool ok = false;
      const int k = L[j].toInt(&ok);
      // A number naming no break point draws nothing.
      if (!ok || k < 1 || k > kMaxBreakPoints || lines.size() <= nC + j)
        continue;
      TMyLineSeries *mark = lines[nC + j];
      const double x = axisX(X[std::size_t(k)]);
      if (mark->count() > 0 && mark->at(0).x() == x)
        continue;
      mark->replace(QList<QPointF>{{x, chart->LeftAxis()->min()}, {x, chart->LeftAxis()->max()}});
    }
  }
  if (auto *time = qobject_cast<QDateTimeAxis *>(chart->BottomAxis()))
    time->setFormat(QStringLiteral("hh:mm"));
}

void TEvaluation::ApplyColorSchema() {
  if (Value(Columns().ColorSchema).isNull() || Empty(Exprs().ColorValueMin) || Empty(Exprs().ColorValueMax))
    return;
  const double colorValue = Calc(Exprs().ColorValue, QStringLiteral("Színérték"));
  const float min = ToSingle(Calc(Exprs().ColorValueMin, QStringLiteral("Színértékmin.")));
  const float max = ToSingle(Calc(Exprs().ColorValueMax, QStringLiteral("Színértékmax")));
  const int schema = Int(Columns().ColorSchema);
  const TMyColorArray colors = context.ColorSchemaList.GetColorArray(schema, min, max, ToSingle(colorValue));
  auto withFontColor = [](TFont font, TColor color) {
    font.Color = color;
    return font;
  };
  const int type2 = row.Key.ControlType2;
  if ((kind == QLatin1Char('1') && (type2 == 0 || type2 == 1 || type2 == 4 || type2 == 6)) ||
      kind == QLatin1Char('4')) {
    auto *text = qobject_cast<TBlinkText *>(control);
    if (!text)
      return;
    if (kind == QLatin1Char('4') && Int(Columns().Alignment) == 8)
      FillGradients(text, colors, schema, min, max, colorValue);
    text->SetAbraColor(colors[0]);
    text->SetToColor(colors[1]);
    text->SetFont(withFontColor(text->Font(), colors[2]));
  } else if (kind == QLatin1Char('2')) {
    const int content = row.Key.DisplayContent;
    if (auto *lamp = qobject_cast<TLed *>(control)) {
      lamp->SetAbraColor(colors[0]);
      lamp->SetColorLight(colors[2]);
      lamp->SetFont(withFontColor(lamp->Font(), colors[3]));
    } else if (content == 101 || content == 102 || content == 105) {
      // The pipes have no background of their own: white is drawn grey by the pipe itself.
      if (auto *abra = qobject_cast<TAbra *>(control))
        abra->SetAbraColor(colors[0]);
    } else if (auto *shape = qobject_cast<TBlinkShape *>(control)) {
      shape->SetAbraColor(colors[0]);
      shape->SetToColor(colors[1]);
    }
  } else if (kind == QLatin1Char('3')) {
    if (auto *button = qobject_cast<TBlinkBtn *>(control)) {
      button->SetDegrade({colors[0], colors[1]});
      button->SetFont(withFontColor(button->Font(), colors[2]));
    } else if (auto *box = qobject_cast<TBlinkCheckBox *>(control)) {
      box->SetColor(colors[0]);
      box->SetFont(withFontColor(box->Font(), colors[2]));
    } else if (auto *group = qobject_cast<TBlinkRadioGroup *>(control)) {
      group->SetColor(colors[0]);
      group->SetFont(withFontColor(group->Font(), colors[2]));
    }
  } else if (kind == QLatin1Char('5') || kind == QLatin1Char('7')) {
    if (auto *bar = qobject_cast<TBarGraph *>(control)) {
      bar->SetAbraColor(colors[0]);
      bar->SetBackColor(colors[1]);
      bar->SetFont(withFontColor(bar->Font(), colors[2]));
    }
  }
}

void TEvaluation::FillGradients(TBlinkShape *value, const TMyColorArray &colors, int schema, float min,
                                float max, double colorValue) {
  // Plain fields: the colour setters that follow repaint the object.
  value->Gradients[0] = colors[0];
  for (std::size_t k = 0; k < 8; ++k) {
    TColor color = colors[0];
    try {
      const double g = (context.Runtime.Vars.GetValueByID(Int(Columns().Gradient[k])) + colorValue) / 2;
      color = context.ColorSchemaList.GetColor(schema, min, max, ToSingle(g), 1);
    } catch (...) {
      color = colors[0];
    }
    value->Gradients[k + 1] = color;
  }
}

void TEvaluation::ShowErrors() {
  auto *abra = qobject_cast<TAbra *>(control);
  if (!abra)
    return;
  abra->SetErrorFlag(!errors.isEmpty() && !designer);
  QString hint = Text(Columns().Hint);
  if (!errors.isEmpty())
    hint += (hint.isEmpty() ? QString() : QStringLiteral("\r\n")) + errors;
  if (abra->toolTip() != hint)
    abra->setToolTip(hint);
}

} // namespace

void TScreens::EvaluateRow(const TRecord &record, TMapTable::TRow &row, TRaScrollBox *Box) {
  // The object found last time, while it still lies on the same page under the row's name (an
  // object on a page control or a chart is looked up every time).
  auto *control = static_cast<QWidget *>(row.Control.data());
  if (!control || row.ControlBox != Box || row.Key.ParentID || !Box ||
      control->parentWidget() != Box->Page() || control->objectName() != row.Key.Name) {
    control = FindControl(Box, row.Key);
    row.Control = control;
    row.ControlBox = Box;
  }
  if (!control)
    return;
  TEvaluation(*this, record, row, control).Run();
}

void TScreens::SetMapControlValue(TMapTable &table, int row, TRaScrollBox *Box) {
  EvaluateRow(table.Record(row), table.Row(row), Box);
}

void TScreens::SetMapControlValue(TDataSet &ControlsT, TRaScrollBox *Box) {
  if (!Box)
    return;
  const TTableDef &def = ControlsTableDef();
  TRecord record(def.fields.size());
  for (int i = 0; i < ControlsT.FieldCount(); ++i) {
    const TField &f = ControlsT.Fields(i);
    if (f.FieldKind() != TFieldKind::Data)
      continue;
    if (const int to = def.IndexOf(f.FieldName()); to >= 0)
      record[to] = NormalizeValue(def.fields[to].type, f.AsVariant());
  }
  const TControlKey key = ControlKeyOf(def, record);
  TMapTable::TRow &row = datasetRows_[key.ID];
  row.Key = key;
  const QStringList &columns = TMapTable::ExpressionColumns();
  row.Handles.resize(std::size_t(columns.size()));
  for (int e = 0; e < columns.size(); ++e) {
    const int f = def.IndexOf(columns[e]);
    const QString text = f >= 0 ? record[f].toString() : QString();
    // A text changed since the last call gets a new handle, and the colour bar looks again.
    if (row.Handles[std::size_t(e)].Text() != text) {
      row.Handles[std::size_t(e)] = TCalcHandle(text);
      row.ColorBar = {};
    }
  }
  EvaluateRow(record, row, Box);
}

} // namespace tarvindo
