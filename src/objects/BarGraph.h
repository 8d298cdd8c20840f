// TBarGraph: one numeric value as a bar along a scale with major and minor ticks, five coloured
// sector bands, and a label with a pointer at the bar's end. Vertical or horizontal, either way
// round, the scale on either side or on both. An editable bar takes a new value from a drag; in
// colour-bar mode it shows a colour as the place on a rainbow strip where that colour lies.
//
// The round gauge (TBlinkGauge) derives from it and keeps its range, value, sectors and mouse
// handling.
#pragma once

#include "Abra.h"
#include "AbrakFont.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

namespace tarvindo {

class TBarGraph : public TAbra {
  Q_OBJECT

 public:
  explicit TBarGraph(QWidget *parent = nullptr);
  ~TBarGraph() override;

  // The range of the scale. Minimum is kept below Maximum and Maximum above Minimum, by 1 where
  // a new value would reach the other.
  double Minimum() const { return FMinimum; }
  void SetMinimum(double value);
  double Maximum() const { return FMaximum; }
  void SetMaximum(double value);
  // The shown value. Values from outside are ignored while a press on the object lasts.
  double Position() const { return FPosition; }
  virtual void SetPosition(double value);
  // The four sector limits, kept non-decreasing: values of the scale (SectorsIsValue) or
  // percentages of its length.
  double Sector1() const { return FSector1; }
  void SetSector1(double value);
  double Sector2() const { return FSector2; }
  void SetSector2(double value);
  double Sector3() const { return FSector3; }
  void SetSector3(double value);
  double Sector4() const { return FSector4; }
  void SetSector4(double value);
  TColor Sector1Color() const { return FSector1Color; }
  void SetSector1Color(TColor value);
  TColor Sector2Color() const { return FSector2Color; }
  void SetSector2Color(TColor value);
  TColor Sector3Color() const { return FSector3Color; }
  void SetSector3Color(TColor value);
  TColor Sector4Color() const { return FSector4Color; }
  void SetSector4Color(TColor value);
  TColor Sector5Color() const { return FSector5Color; }
  void SetSector5Color(TColor value);
  // The fill behind everything unless Transparent.
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor value);
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // Pixels between the control's edge and the scale.
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  // Decimals of the label; a change only repaints.
  int Decimals() const { return FDecimals; }
  void SetDecimals(int value);
  // The thickness of the scale band in pixels.
  int ScaleWidth() const { return FScaleWidth; }
  void SetScaleWidth(int value);
  // The tick layer is drawn.
  bool ScaleLines() const { return FScaleLines; }
  void SetScaleLines(bool value);
  // 0 the scale on the left (top), 1 on both sides, 2 on the right (bottom); kept within 0 .. 2.
  int Alignment() const { return FAlignment; }
  void SetAlignment(int value);
  // Major divisions, kept within 0 .. 100. With 0 the scale is its axis alone.
  int MajorTicks() const { return FMajorTicks; }
  void SetMajorTicks(int value);
  // Minor divisions per major one, kept within 0 .. 10.
  int MinorTicks() const { return FMinorTicks; }
  void SetMinorTicks(int value);
  bool Sectors() const { return FSectors; }
  void SetSectors(bool value);
  // The scale runs top to bottom, or right to left.
  bool Reverse() const { return FReverse; }
  void SetReverse(bool value);
  bool SectorsIsValue() const { return FSectorsIsValue; }
  void SetSectorsIsValue(bool value);
  bool ColorBar() const { return FColorBar; }
  void SetColorBar(bool value);
  // The colour shown in colour-bar mode, stored quantised (the top three bits of each channel);
  // a new colour moves Position to where it lies on the strip.
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor value);
  // No value entry with the mouse. Stores the flag only.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // The font of the label, whose colour the ticks, the frame and the label's text are drawn in.
  // A font colour equal to the page colour is raised by 1 when the ticks are drawn, so nothing
  // vanishes into the key colour.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);

  // The colour of the strip at Position, given to SetBarColor and returned.
  TColor CalcBarColor();

  // The label's text: Position with Decimals decimals and "." as the separator.
  QString LabelText() const;

  // Called at every release of the left button that ends a press on the object, read-only or not.
  std::function<void(TAbra *sender)> OnClick;

  void Render(QPainter &p) override;

  // The shaded bar, stretched into the bar's rectangle (the gauge: its reduced dial).
  QImage ScaleBmp;
  // The position ScaleBmp was last shaded for.
  double OldPos = 0;
  // A left-button press on the object is in progress.
  bool MouseDown = false;
  // The last mouse position of a press, in the object's coordinates.
  int MouseX = 0;
  int MouseY = 0;
  // The rectangle of the object the mouse is kept in during a drag: from (M, M) to
  // (W - M + 1, H - M + 1), its right and bottom edges excluded.
  QRect MouseClipRect;

 protected:
  // Shades ScaleBmp in the bar's colour: lightest along the middle, the base colour at both edges.
  void DrawScale();
  // The new Position from MouseX and MouseY, set directly, unrounded and unclamped.
  virtual void NewMouseValue();
  // The tick layer into BackGround, and ScaleBmp sized and shaded.
  void BuildBackGround() override;

  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  // Ends a press without a value or an event, releasing the mouse.
  void EndPress();

  double FMinimum = 0;
  double FMaximum = 0;
  double FPosition = 0;
  int FScaleWidth = 0;
  bool FScaleLines = false;
  double FSector1 = 0;
  double FSector2 = 0;
  double FSector3 = 0;
  double FSector4 = 0;
  TColor FSector1Color = 0;
  TColor FSector2Color = 0;
  TColor FSector3Color = 0;
  TColor FSector4Color = 0;
  TColor FSector5Color = 0;
  bool FHorizontal = false;
  int FMargin = 0;
  int FDecimals = 0;
  TColor FBackColor = 0;
  bool FTransparent = false;
  int FAlignment = 0;
  int FMajorTicks = 0;
  int FMinorTicks = 0;
  bool FSectors = false;
  bool FReverse = false;
  bool FSectorsIsValue = false;
  bool FReadOnly = false;
  bool FColorBar = false;
  TColor FBarColor = 0;
  TFont FFont;

 private:
  void PaintBar(QPainter &p);
  // The mouse position of 'event', kept where the cursor would be kept during a drag.
  QPoint ConfinedPosition(const QMouseEvent *event) const;
  // Stores 'value' in 'field' and clears the cache, unless it is already there.
  template <class T> void Change(T &field, T value);
};

} // namespace tarvindo
