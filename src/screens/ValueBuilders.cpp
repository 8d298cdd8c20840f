// Kinds '4', '5' and '7': the value display, the bar graph and the round gauge, the columns of
// each in the order they are applied.
#include "Builders.h"

#include "BarGraph.h"
#include "BlinkGauge.h"
#include "BlinkText.h"
#include "DataSet.h"
#include "PolygonPoints.h"
#include "Rounding.h"
#include "Screens.h"

#include <QPointer>

namespace tarvindo {

namespace {

// A text column read as a Boolean: true when it begins with "T", "t", "Y" or "y".
bool TextAsBoolean(const QString &text) {
  if (text.isEmpty())
    return false;
  const QChar first = text.at(0);
  return first == u'T' || first == u't' || first == u'Y' || first == u'y';
}

// The value's alignment from the high bits of TextAlignment; centred unless they say else.
TAlignment ValueAlignmentOf(int textAlignment) {
  switch (textAlignment & 240) {
  case 16:
    return taLeftJustify;
  case 48:
    return taRightJustify;
  default:
    return taCenter;
  }
}

// The header's alignment from the low bits of TextAlignment; centred unless they say else.
TAlignment HeaderAlignmentOf(int textAlignment) {
  switch (textAlignment & 15) {
  case 1:
    return taLeftJustify;
  case 3:
    return taRightJustify;
  default:
    return taCenter;
  }
}

// The range, the maximum first, so that a minimum above the old maximum is kept. The values
// unrounded.
void SetRange(TConstruction &c, TBarGraph *bar) {
  bar->SetMaximum(CalcColumnAs(c, bar, "CaptionValueMax", "maximum"));
  bar->SetMinimum(CalcColumnAs(c, bar, "CaptionValueMin", "maximum"));
}

// The four sector limits from the first, each kept between its neighbours; unrounded.
void SetSectorLimits(TConstruction &c, TBarGraph *bar) {
  bar->SetSector1(CalcColumnAs(c, bar, "SectorLoLo", "Szektor 1"));
  bar->SetSector2(CalcColumnAs(c, bar, "SectorLow", "Szektor 1"));
  bar->SetSector3(CalcColumnAs(c, bar, "SectorHi", "Szektor 1"));
  bar->SetSector4(CalcColumnAs(c, bar, "SectorHiHi", "Szektor 1"));
}

// The sector colour columns in the order of the sectors.
constexpr const char *kSectorColors[] = {"SectorColorLoLo", "SectorColorLow", "SectorColorMed",
                                         "SectorColorHi", "SectorColorHiHi"};

void SetSectorColor(TBarGraph *bar, int sector, TColor color) {
  switch (sector) {
  case 0:
    bar->SetSector1Color(color);
    break;
  case 1:
    bar->SetSector2Color(color);
    break;
  case 2:
    bar->SetSector3Color(color);
    break;
  case 3:
    bar->SetSector4Color(color);
    break;
  default:
    bar->SetSector5Color(color);
    break;
  }
}

// A read-only bar navigates on a click, with the hand cursor where the row asks for it; a
// writable one writes the value the operator dragged to, at once: a refresh must not take it
// first.
void SetBarHandlers(TConstruction &c, TBarGraph *bar) {
  QPointer<TScreens> screens(&c.Screens);
  if (c.ControlsT.FieldByName("ReadOnly").AsBoolean()) {
    bar->OnClick = [screens](TAbra *sender) {
      if (screens)
        PostHandler(*screens, sender, &TScreens::JumpClick);
    };
    SetHandCursor(c, bar);
  } else {
    bar->OnChange = [screens](TAbra *sender) {
      if (screens)
        screens->BarGraphChange(sender);
    };
  }
}

} // namespace

void PlaceValueDisplay(TConstruction &c, QWidget *value) {
  if (c.ControlsT.FieldByName("Width").IsNull()) {
    auto *abra = static_cast<TAbra *>(value);
    if (abra->width() < 50)
      abra->SetWidth(64);
    if (abra->height() < 23)
      abra->SetHeight(23);
  }
  PlaceControl(c, value);
}

QWidget *BuildValueKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *value = CreateControl<TBlinkText>(c);
  // An integer or nothing: any other text fails the row.
  const QString radius = row.FieldByName("Sebesseg").AsString();
  value->SetRadius(radius.isEmpty() ? 30 : StrToInt(radius));
  value->SetGradientMode(row.FieldByName("Alignment").AsInteger());
  value->SetFont(RowFont(c, value->Font()));
  // An empty size keeps the header's own, as the main text's does.
  if (const TField &headerSize = row.FieldByName("Font2Size"); !headerSize.IsNull()) {
    TFont header = value->FejlecFont();
    header.Size = RoundToInt(headerSize.AsInteger() * c.Screens.Zoom());
    value->SetFejlecFont(header);
  }
  value->SetNoFrame(row.FieldByName("NoFrame").AsBoolean());
  const int textAlignment = row.FieldByName("TextAlignment").AsInteger();
  value->SetCaptionAlignment(ValueAlignmentOf(textAlignment));
  value->SetFejlecAlignment(HeaderAlignmentOf(textAlignment));
  // A frame shape the shapes do not have keeps the rectangle.
  if (const int shape = row.FieldByName("DisplayContent").AsInteger();
      shape >= tst_Rectangle && shape <= tst_Pie)
    value->SetShape(TShapeType(shape));
  value->SetTransparent(row.FieldByName("Transparent").AsBoolean());
  value->SetCaption(row.FieldByName("Caption").AsString());
  PlaceValueDisplay(c, value);

  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    value->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    value->SetToColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    TFont font = value->Font();
    font.Color = *color;
    value->SetFont(font);
  }
  SetClick(c, value, &TScreens::ValueClick);
  SetDblClick(c, value, &TScreens::ValueDblClickDblClick);
  SetHandCursor(c, value);
  SetInfoAndVar(c);
  return value;
}

QWidget *BuildBarGraphKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *bar = CreateControl<TBarGraph>(c);
  bar->SetPosition(0);
  bar->SetScaleWidth(RoundToInt(row.FieldByName("XIncrement").AsFloat()));
  bar->SetDecimals(row.FieldByName("Decimals").AsInteger());
  TFont font = bar->Font();
  font.Color = clBlack;
  bar->SetFont(font);
  bar->SetScaleLines(row.FieldByName("ScaleTicks").AsBoolean());
  bar->SetNoFrame(row.FieldByName("NoFrame").AsBoolean());
  bar->SetFrameWidth(RoundToInt(row.FieldByName("YIncrement").AsFloat()));
  bar->SetColorBar(row.FieldByName("Mozaik").AsBoolean());
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    bar->SetBackColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    bar->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    font.Color = *color;
    bar->SetFont(font);
  }
  SetRange(c, bar);
  bar->SetHorizontal(row.FieldByName("DisplayContent").AsInteger() == 1);
  bar->SetAlignment(row.FieldByName("Alignment").AsInteger());
  bar->SetReverse(TextAsBoolean(row.FieldByName("Reverse").AsString()));
  bar->SetSectors(row.FieldByName("Sectors").AsBoolean());
  SetSectorLimits(c, bar);
  // Every sector takes its colour, an empty one black.
  for (int sector = 0; sector < 5; ++sector)
    SetSectorColor(bar, sector, TColor(row.FieldByName(kSectorColors[sector]).AsInteger()));
  bar->SetMajorTicks(row.FieldByName("MajorTicks").AsInteger());
  bar->SetMinorTicks(row.FieldByName("MinorTicks").AsInteger());
  bar->SetFont(RowFont(c, bar->Font()));
  PlaceControl(c, bar);
  bar->SetTransparent(row.FieldByName("Transparent").AsBoolean());
  bar->SetReadOnly(row.FieldByName("ReadOnly").AsBoolean());
  SetBarHandlers(c, bar);
  SetInfoAndVar(c);
  bar->SetOrigin();
  return bar;
}

QWidget *BuildGaugeKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *gauge = CreateControl<TBlinkGauge>(c);
  gauge->SetStartAngle(RoundToInt(row.FieldByName("StartAngle").AsFloat()));
  gauge->SetEndAngle(RoundToInt(row.FieldByName("EndAngle").AsFloat()));
  SetRange(c, gauge);
  gauge->SetTransparent(row.FieldByName("Transparent").AsBoolean());
  gauge->SetScaleWidth(RoundToInt(row.FieldByName("XIncrement").AsFloat()));
  gauge->SetReverse(TextAsBoolean(row.FieldByName("Reverse").AsString()));
  gauge->SetKarima(row.FieldByName("Karima").AsBoolean() ? k_Full : k_None);
  gauge->SetScaleLines(row.FieldByName("ScaleTicks").AsBoolean());
  gauge->SetSectors(row.FieldByName("Sectors").AsBoolean());
  SetSectorLimits(c, gauge);
  // An empty sector colour keeps the gauge's own.
  for (int sector = 0; sector < 5; ++sector)
    if (const std::optional<TColor> color = ColorColumn(c, kSectorColors[sector]))
      SetSectorColor(gauge, sector, *color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    gauge->SetBackColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    gauge->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    TFont font = gauge->Font();
    font.Color = *color;
    gauge->SetFont(font);
  }
  // A length or a pointer the gauge does not have keeps its own.
  if (const int length = row.FieldByName("PointerLength").AsInteger();
      length >= plNone && length <= plToOtherSide)
    gauge->SetPointerLength(TPointerLength(length));
  if (const int type = row.FieldByName("PointerType").AsInteger();
      type >= ptrArrowHead && type <= ptrPotMeter)
    gauge->SetPointerType(TPointerType(type));
  gauge->SetCenterVisible(row.FieldByName("CenterVisible").AsBoolean());
  gauge->SetMajorTicks(row.FieldByName("MajorTicks").AsInteger());
  gauge->SetMinorTicks(row.FieldByName("MinorTicks").AsInteger());
  PlaceControl(c, gauge);
  gauge->SetReadOnly(row.FieldByName("ReadOnly").AsBoolean());
  SetBarHandlers(c, gauge);
  SetInfoAndVar(c);
  return gauge;
}

} // namespace tarvindo
