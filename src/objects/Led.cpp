#include "Led.h"

#include "AbrakDraw.h"
#include "PathGradient.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace tarvindo {

namespace {

QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// Each of red, green and blue raised by 200, at most 255: the highlight in the lit body's centre.
QColor Raised(const QColor &c) {
  return QColor(std::min(c.red() + 200, 255), std::min(c.green() + 200, 255), std::min(c.blue() + 200, 255));
}

// The family 'name' when the font database has it, else Arial. Asking the database costs more than
// drawing the number, and a lamp whose colour follows a value redraws every cycle.
QString FamilyOrArial(const QString &name) {
  static bool asked = false;
  static QString known;
  static bool present = false;
  if (!asked || name != known) {
    asked = true;
    known = name;
    present = QFontDatabase::hasFamily(name);
  }
  return present ? name : QStringLiteral("Arial");
}

} // namespace

TLed::TLed(QWidget *parent) : TAbra(parent) {
  Guard(" proc: TLed.Create name: ", [&] {
    FColor_Light = 0x00FF00;
    FError_Light = 0x2828FF;
    FError_FontColor = 0x00FFFF;
    FError = false;
    FShape = tst_Circle;
    FTransparent = false;
    SetAbraColor(0x004000);
    FColor = 0x004000;
    SetRotation(0);
    BitmapsOk = false;
  });
}

void TLed::SetError(bool value) {
  Guard(" proc: TLed.SetError   name: ", [&] {
    if (value == FError)
      return;
    FError = value;
    DoChange();
  });
}

void TLed::SetTransparent(bool value) {
  Guard(" proc: TLed.SetTransparent name: ", [&] {
    if (value == FTransparent)
      return;
    FTransparent = value;
    DoChange();
  });
}

void TLed::SetShape(TShapeType value) {
  Guard(" proc: TLed.SetShape   name: ", [&] {
    if (value == FShape)
      return;
    FShape = value;
    DoChange();
  });
}

void TLed::SetColorLight(TColor value) {
  Guard(" proc: TLed.SetColorLight   name: ", [&] {
    if (value == FColor_Light)
      return;
    FColor_Light = value;
    DoChange();
  });
}

void TLed::SetError_FontColor(TColor value) {
  Guard(" proc: TLed.SetError_FontColor   name: ", [&] {
    if (value == FError_FontColor)
      return;
    FError_FontColor = value;
    DoChange();
  });
}

void TLed::SetErrorLight(TColor value) {
  Guard(" proc: TLed.SetErrorLight   name: ", [&] {
    if (value == FError_Light)
      return;
    FError_Light = value;
    DoChange();
  });
}

void TLed::SetColor(TColor value) {
  if (value == FColor)
    return;
  FColor = value;
  BitmapsOk = false;
  update();
}

void TLed::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  BitmapsOk = false;
  update();
}

void TLed::TimerEvent() {
  Guard(" proc: TLed.TimerEvent   name: ", [&] {
    if (Blinking() <= 0)
      return;
    BlinkState = !BlinkState;
    DoChange();
  });
}

void TLed::Render(QPainter &p) {
  Guard(" proc: Led.Paint   name: ", [&] { RenderCached(p); });
}

void TLed::BuildBackGround() {
  PrepareKeyedBackGround(MapPageColor());
  const int w = width();
  const int h = height();
  QPainter p(&BackGround);
  if (!OriginOk)
    SetOrigin();
  const QRectF r(-(OriginWidth / 2), -(OriginHeight / 2), OriginWidth - 1, OriginHeight - 1);

  QPainterPath outline;
  switch (FShape) {
  case tst_Rectangle:
    outline.addRect(r);
    break;
  case tst_Circle:
    outline.addEllipse(r);
    break;
  case tst_RoundRectangle:
    CreateRoundRectangle(outline, r, (w + h) / 4);
    break;
  case tst_Triangle:
    CreateTriangle(outline, r);
    break;
  case tst_Polygon:
    CreatePolygon(outline, r);
    break;
  case tst_Pie:
    CreatePie(outline, r);
    break;
  default:
    break;
  }

  p.translate(GdiPixelCentre, GdiPixelCentre);
  p.translate(w / 2, h / 2);
  if (!FTransparent)
    p.fillRect(r, QColorOf(FColor));

  p.rotate(Rotation());
  p.setRenderHint(QPainter::Antialiasing);
  // The pie's ellipse reaches below its box, where the picture's edge cuts it while upright;
  // turned, the box itself must cut it, or the lower half shows and outgrows the control.
  if (FShape == tst_Pie)
    p.setClipRect(r.adjusted(-1, -1, 1, 1));
  p.scale(0.95, 0.95);

  const bool lit = FError || Active();
  const QColor lamp = QColorOf(FError ? FError_Light : Active() ? FColor_Light : AbraColor());

  // The shadow: black at R's bottom-right corner, fading to nothing (the page colour, transparent)
  // at the far side of the outline.
  TPathGradient brush;
  brush.Path = outline;
  brush.CenterColor = Qt::black;
  brush.CenterPoint = QPointF(r.x() + r.width(), r.y() + r.height());
  brush.SurroundColors = {WithAlpha(QColorOf(MapPageColor()), 0)};
  FillPathGradient(p, outline, brush);

  const bool glowing = lit && !BlinkState;
  if (glowing) {
    brush = TPathGradient::FromPath(outline);
    brush.CenterColor = lamp;
    brush.SurroundColors = {WithAlpha(lamp, 50)};
    FillPathGradient(p, outline, brush);
  }

  // The body, with the brush of the pass before: lit in its first blink phase it is highlighted
  // towards the centre, otherwise flat.
  brush.SurroundColors = {lamp};
  if (glowing) {
    brush.CenterColor = Raised(lamp);
    brush.GammaCorrection = true;
  } else {
    brush.CenterColor = lamp;
  }
  p.scale(0.8, 0.8);
  FillPathGradient(p, outline, brush);

  p.resetTransform();
  p.translate(w / 2, h / 2);
  p.rotate(FFont.Orientation);
  QFont font(FamilyOrArial(FFont.Name));
  if (FFont.Size > 0)
    font.setPixelSize(FFont.Size);
  QColor text;
  if (FError) {
    text = QColorOf(FError_FontColor);
  } else {
    const TColor dull = ColorToRGB(AbraColor());
    const TColor light = ColorToRGB(FColor_Light);
    text = QColor(RedOf(dull) / 2 + RedOf(light) / 2, GreenOf(dull) / 2 + GreenOf(light) / 2,
                  BlueOf(dull) / 2 + BlueOf(light) / 2);
  }
  DrawString(p, Szam(), font, text, r, TStringAlignment::Center, TStringAlignment::Center);
}

void TLed::CreateRoundRectangle(QPainterPath &path, const QRectF &r, int a) {
  Guard(" proc: CreateRoundRectangle name: ", [&] { path.addPath(RoundRectanglePath(r, a / 2)); });
}

namespace {

// The upright triangle of the lamp: its base along the bottom of 'r', its apex in the middle of
// the top edge. The sides are added as three lines of one figure, so the figure runs base, right
// side, back down the right side and up again, left side; the doubled side encloses nothing more.
void AddUprightTriangle(QPainterPath &path, const QRectF &r) {
  const double x = r.x();
  const double y = r.y();
  const double w = r.width();
  const double h = r.height();
  const double apex = x + int(w) / 2;
  path.moveTo(x, y + h);
  path.lineTo(x + w, y + h);
  path.lineTo(apex, y);
  path.lineTo(x + w, y + h);
  path.lineTo(apex, y);
  path.lineTo(x, y + h);
  path.closeSubpath();
}

} // namespace

void TLed::CreateTriangle(QPainterPath &path, const QRectF &r) {
  Guard(" proc: CreateTriangle  name: ", [&] { AddUprightTriangle(path, r); });
}

void TLed::CreatePolygon(QPainterPath &path, const QRectF &r) {
  Guard(" proc: CreatePolygon   name: ", [&] { AddUprightTriangle(path, r); });
}

void TLed::CreatePie(QPainterPath &path, const QRectF &r) {
  Guard(" proc: CreatePie   name: ", [&] {
    // The whole ellipse of twice R's height from R's top, then its horizontal diameter along R's
    // bottom: the dome is its upper half, the lower half reaches below the picture.
    const QRectF ellipse(r.x(), r.y(), r.width(), 2 * r.height());
    path.arcMoveTo(ellipse, -180);
    path.arcTo(ellipse, -180, -360);
    path.lineTo(r.x(), r.y() + r.height());
    path.lineTo(r.x() + r.width(), r.y() + r.height());
    path.closeSubpath();
  });
}

} // namespace tarvindo
