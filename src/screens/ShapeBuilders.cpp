// Kind '2': the pipe, the arc pipe, the lamp and the shape, the columns of each in the order they
// are applied.
#include "Builders.h"

#include "BlinkShape.h"
#include "Cso.h"
#include "DataSet.h"
#include "Iv.h"
#include "Led.h"
#include "PolygonPoints.h"
#include "Rounding.h"
#include "Screens.h"

namespace tarvindo {

namespace {

// The row's position alone; the size follows later in some kinds.
void PlacePosition(TConstruction &c, QWidget *control) {
  TDataSet &row = c.ControlsT;
  const double zoom = c.Screens.Zoom();
  auto *abra = static_cast<TAbra *>(control);
  abra->SetBounds(RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX,
                  RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY, abra->width(),
                  abra->height());
}

// The direction of an arc pipe turned by 'angle' degrees (a whole turn left out, the sign kept);
// nothing for a negative remainder.
std::optional<TIvIrany> IranyOfAngle(int angle) {
  const int a = angle % 360;
  if (a < 0)
    return std::nullopt;
  if (a <= 45)
    return BalrolLe;
  if (a <= 135)
    return BalrolFel;
  if (a <= 225)
    return JobbrolFel;
  if (a <= 315)
    return JobbrolLe;
  return BalrolLe;
}

QWidget *BuildPipe(TConstruction &c) {
  auto *pipe = CreateControl<TCso>(c);
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    pipe->SetAbraColor(*color);
  PlaceControlIgnoringSize(c, pipe, true);
  return pipe;
}

QWidget *BuildArcPipe(TConstruction &c, bool withWidth) {
  TDataSet &row = c.ControlsT;
  auto *arc = CreateControl<TIv>(c);
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    arc->SetAbraColor(*color);
  PlacePosition(c, arc);
  if (withWidth) {
    arc->SetCsoSzelesseg(RoundToInt(RoundedColumn(c, arc, "Sebesseg") * c.Screens.Zoom()));
    arc->SetIvNelkul(row.FieldByName("Karima").AsBoolean());
    // A direction the arc pipe does not have keeps its own.
    if (const int irany = row.FieldByName("ControlType2").AsInteger();
        irany >= BalrolLe && irany <= LentrolBalraFel)
      arc->SetIrany(TIvIrany(irany));
  } else {
    arc->SetCsoSzelesseg(0);
    if (const std::optional<TIvIrany> irany = IranyOfAngle(RoundedColumn(c, arc, "Rotating")))
      arc->SetIrany(*irany);
  }
  PlaceControlIgnoringSize(c, arc, true);
  return arc;
}

QWidget *BuildLamp(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *lamp = CreateControl<TLed>(c);
  TFont font = RowFont(c, lamp->Font());
  if (row.FieldByName("FontSize").IsNull())
    font.Size = RoundToInt(row.FieldByName("Height").AsInteger() * c.Screens.Zoom() / 3);
  lamp->SetFont(font);
  lamp->SetSzam(row.FieldByName("Fejlec").AsString());
  // A shape the lamp does not have keeps its own.
  if (const int shape = row.FieldByName("ControlType2").AsInteger();
      shape >= tst_Rectangle && shape <= tst_Pie)
    lamp->SetShape(TShapeType(shape));
  lamp->SetRotation(RoundedColumn(c, lamp, "Rotation"));
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    lamp->SetColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    lamp->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2"))
    lamp->SetColorLight(*color);
  lamp->SetTransparent(row.FieldByName("Transparent").AsBoolean());
  PlaceControlIgnoringSize(c, lamp, true);
  // A rotation recorded the bounds the lamp had before it was placed.
  lamp->NewOrigin();
  return lamp;
}

QWidget *BuildShape(TConstruction &c, int displayContent) {
  TDataSet &row = c.ControlsT;
  auto *shape = CreateControl<TBlinkShape>(c);
  // A kind the shapes do not have keeps the rectangle.
  if (displayContent >= tst_Rectangle && displayContent <= tst_Pie)
    shape->SetShape(TShapeType(displayContent));
  if (shape->Shape() == tst_Polygon)
    shape->SetPolygonPoints(ParsePolygonPoints(row.FieldByName("Files").AsString()));
  PlaceControlIgnoringSize(c, shape, true);

  // Rows of old keep a shape's rotation in Rotation; shapes read it from Rotating.
  const QString rotation = row.FieldByName("Rotation").AsString();
  if (row.FieldByName("Rotating").AsString().isEmpty() && !rotation.isEmpty()) {
    row.Edit();
    row.FieldByName("Rotating").SetAsString(rotation);
    row.FieldByName("Rotation").Clear();
    row.Post();
  }

  shape->SetTransparent(row.FieldByName("Transparent").AsBoolean());
  shape->SetNoFrame(row.FieldByName("NoFrame").AsBoolean());
  if (const TField &frameWidth = row.FieldByName("YIncrement"); !frameWidth.IsNull())
    shape->SetFrameWidth(RoundToInt(frameWidth.AsFloat()));
  shape->SetRotation(RoundedColumn(c, shape, "Rotating"));
  if (!row.FieldByName("CaptionValue").AsString().isEmpty())
    shape->SetFillRatio(RoundedColumn(c, shape, "CaptionValue"));
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    shape->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2"))
    shape->SetFrameColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    shape->SetToColor(*color);
  // An expression that reports a failure, or a value no int holds, gives the default radius too.
  int radius = 30;
  if (!row.FieldByName("Sebesseg").AsString().isEmpty()) {
    QString messages;
    const std::optional<int> value = TryRoundToInt(CalcColumn(c, shape, "Sebesseg", &messages));
    if (value && messages.isEmpty())
      radius = *value;
  }
  shape->SetRadius(radius);
  shape->SetZoom(row.FieldByName("XIncrement").AsFloat());
  const TField &gradient = row.FieldByName("Alignment");
  shape->SetGradientMode(gradient.IsNull() ? 4 : gradient.AsInteger());
  return shape;
}

} // namespace

QWidget *BuildShapeKind(TConstruction &c) {
  const int displayContent = c.ControlsT.FieldByName("DisplayContent").AsInteger();
  QWidget *control = nullptr;
  switch (displayContent) {
  case 101:
    control = BuildPipe(c);
    break;
  case 102:
    control = BuildArcPipe(c, false);
    break;
  case 105:
    control = BuildArcPipe(c, true);
    break;
  case 103:
    control = BuildLamp(c);
    break;
  default:
    control = BuildShape(c, displayContent);
    break;
  }
  SetJumpClick(c, control);
  SetInfoAndVar(c);
  return control;
}

} // namespace tarvindo
