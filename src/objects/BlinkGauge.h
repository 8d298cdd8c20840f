// TBlinkGauge: a value as a pointer on a round dial with a shaded rim, five coloured sectors on
// the scale arc, radial ticks and one of eight pointer shapes. A square bar graph: it keeps the
// bar graph's range, value, sectors, ticks and mouse handling, and shows no label.
//
// Angles are degrees from three o'clock, growing clockwise on the screen (90 is straight down);
// the default scale runs from 120 clockwise over the top to 420.
#pragma once

#include "AbrakDraw.h"
#include "BarGraph.h"

#include <QImage>
#include <QPen>

class QPainter;

namespace tarvindo {

enum TKarima { k_None, k_Full, k_Half };
enum TCenterPointPosition {
  LeftTop,
  CenterTop,
  RightTop,
  LeftCenter,
  CenterCenter,
  RightCenter,
  LeftBottom,
  CenterBottom,
  RightBottom
};
enum TPointerType { ptrArrowHead, ptrLine, ptrNArrow, ptrArrow, ptrWArrow, ptrWind, ptrSword, ptrPotMeter };
enum TPointerLength { plNone, plShort, plMedium, plLong, plLongLong, plToOtherSide };

// The dial is drawn at this many times the control's size and reduced by averaging.
constexpr int GaugeReduction = 4;

// The arc from the clockwise angle 'a1' to 'a2' (degrees) about 'centre', as QPainter takes it.
// The rays run from 'centre' through the whole-pixel points at distance 100 in the two
// directions, as the desktop's arc takes them; equal rays give the whole ellipse.
TArcAngles ClockwiseArcOf(QPoint centre, double a1, double a2);

// A pen with flat ends and round joins, 'width' wide, in 'color'.
void SetPenStyles(QPen &pen, int width, TColor color);
// The arc of the ellipse inscribed in the desktop's rectangle (x1, y1) .. (x2, y2) from the ray at
// angle 'a1' clockwise to the ray at 'a2', with the painter's pen; the rays run from the
// rectangle's centre (x1 + (x2 - x1) div 2, y1 + (y2 - y1) div 2).
void XArc(QPainter &p, int x1, int y1, int x2, int y2, double a1, double a2);
// A radial line on the ellipse inscribed in (x1, y1) .. (x2, y2): from its point at angle 'a'
// inwards by 'len', both ends rounded to whole pixels, with the painter's pen.
void XLine(QPainter &p, int x1, int y1, int x2, int y2, double len, double a);

class TBlinkGauge : public TBarGraph {
  Q_OBJECT

 public:
  explicit TBlinkGauge(QWidget *parent = nullptr);
  ~TBlinkGauge() override;

  // The angle of the scale's start (Minimum) and end (Maximum); larger than the start for a
  // clockwise scale. Equal angles draw no ticks and give no value from the mouse.
  int StartAngle() const { return FStartAngle; }
  void SetStartAngle(int value);
  int EndAngle() const { return FEndAngle; }
  void SetEndAngle(int value);
  TKarima Karima() const { return FKarima; }
  void SetKarima(TKarima value);
  // The centre cap over the pointer's pivot.
  bool CenterVisible() const { return FCenterVisible; }
  void SetCenterVisible(bool value);
  // Stored with the object; the dial stays centred in the control whatever it is.
  TCenterPointPosition CenterPointPosition() const { return FCenterPointPosition; }
  void SetCenterPointPosition(TCenterPointPosition value);
  TPointerType PointerType() const { return FPointerType; }
  void SetPointerType(TPointerType value);
  TPointerLength PointerLength() const { return FPointerLength; }
  void SetPointerLength(TPointerLength value);

  void SetPosition(double value) override;

  // The angle in degrees the pointer stands at for the current value.
  double PointerAngle() const;

  // Each pixel of 'destination' the average, channel by channel, of the GaugeReduction squared
  // pixels of 'source' from (GaugeReduction x, GaugeReduction y); the destination's size decides
  // how much of the source is read. Both 32-bit pictures.
  static void FastAntiAliasPicture(const QImage &source, QImage &destination);

  void Render(QPainter &p) override;

  // The centre cap at GaugeReduction times its size, and reduced.
  QImage CenterPoint;
  QImage CenterPointAA;

 protected:
  using TBarGraph::DrawBackGround;
  // The dial at GaugeReduction times the size, reduced into ScaleBmp; BackGround holds the
  // reduced dial too, which the blink highlight draws.
  void DrawBackGround();
  void DrawPtrBmp(QPainter &p);
  void DrawCenterPoint();
  void NewMouseValue() override;
  void BeforeResize(int &aLeft, int &aTop, int &aWidth, int &aHeight) override;

 private:
  int FStartAngle = 0;
  int FEndAngle = 0;
  TKarima FKarima = k_None;
  bool FCenterVisible = false;
  TCenterPointPosition FCenterPointPosition = LeftTop;
  TPointerType FPointerType = ptrArrowHead;
  TPointerLength FPointerLength = plNone;
  // The colour CenterPointAA leaves out, and the cap with that colour made transparent.
  TColor centerKey_ = 0;
  QImage centerCap_;
  // The pot-meter's knob, which the pointer's dot turns over.
  QImage knob_;

  void DrawKnob();

  template <class T> void Change(T &field, T value);
};

} // namespace tarvindo
