// TLed: the indicator lamp of a map page. Round, square, rounded, triangular or dome-shaped, drawn
// with a soft shadow; lit (Active) or in error (Error) it glows with a highlighted body, off it is
// dull in AbraColor. Its text (Szam) is written across it.
#pragma once

#include "Abra.h"
#include "AbrakFont.h"
#include "BlinkShape.h"

#include <QPainterPath>
#include <QRectF>

namespace tarvindo {

class TLed : public TAbra {
  Q_OBJECT

 public:
  explicit TLed(QWidget *parent = nullptr);

  // The colour of the lit lamp.
  TColor Color_Light() const { return FColor_Light; }
  void SetColorLight(TColor value);
  // The colour of the lamp in error.
  TColor Error_Light() const { return FError_Light; }
  void SetErrorLight(TColor value);
  // The text colour in error.
  TColor Error_FontColor() const { return FError_FontColor; }
  void SetError_FontColor(TColor value);
  // The error state; it wins over Active for the lamp's colour and its text colour.
  bool Error() const { return FError; }
  void SetError(bool value);
  // The lamp's outline; the line kinds and the arc have none (no lamp is drawn).
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType value);
  // Leaves out the background rectangle.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  // The control's own colour: the background rectangle behind the lamp.
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // The font of Szam: Name (an unknown face draws as "Arial"), Size taken as pixels, Orientation
  // the angle of the text in degrees; style and colour are not used.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);

  void Render(QPainter &p) override;

 protected:
  // A blinking lamp rebuilds its picture at every tick: its lit look differs between the phases.
  void TimerEvent() override;
  void BuildBackGround() override;

  // The outline builders, adding to 'path'; R is the lamp's rectangle.
  void CreateRoundRectangle(QPainterPath &path, const QRectF &r, int a);
  void CreateTriangle(QPainterPath &path, const QRectF &r);
  void CreatePolygon(QPainterPath &path, const QRectF &r);
  void CreatePie(QPainterPath &path, const QRectF &r);

 private:
  TColor FColor_Light = 0;
  TColor FError_Light = 0;
  TColor FError_FontColor = 0;
  TShapeType FShape = tst_Circle;
  bool FError = false;
  bool FTransparent = false;
  TColor FColor = 0;
  TFont FFont;
};

} // namespace tarvindo
