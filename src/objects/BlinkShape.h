// TBlinkShape: the general shape of a map page (rectangle, ellipse, rounded rectangle, triangle,
// diagonal lines, polygon, quarter arc), filled with a two-colour linear gradient or a nine-colour
// path gradient, optionally only up to a level (a tank's content), framed, zoomed and turned by
// any angle. The text object draws its box with it.
#pragma once

#include "Abra.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>

#include <array>

namespace tarvindo {

// The shape kinds of the shape, the text and the lamp.
enum TShapeType {
  tst_Rectangle,
  tst_Circle,
  tst_RoundRectangle,
  tst_Triangle,
  tst_LineLeft,
  tst_LineRight,
  tst_Polygon,
  tst_Cso,
  tst_Pie
};

class TBlinkShape : public TAbra {
  Q_OBJECT

 public:
  explicit TBlinkShape(QWidget *parent = nullptr);
  ~TBlinkShape() override;

  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType value);
  // The second colour of the linear gradient (AbraColor is the first).
  TColor ToColor() const { return FToColor; }
  void SetToColor(TColor value);
  // 0 to 7 linear gradients (horizontal, vertical, forward and backward diagonal, then the same
  // mirrored at the centre), 8 the path gradient of Gradients. Above 8 becomes 4, below 0 becomes 0.
  int GradientMode() const { return FGradientMode; }
  void SetGradientMode(int value);
  // Rounded rectangle: the corner arcs' box is Radius div 2 (at least 1); triangle: the apex's
  // offset from the centre; lines and arc: the pen width.
  int Radius() const { return FRadius; }
  void SetRadius(int value);
  // The drawing's scale about the centre; above 1 or below 0.1 becomes 1.
  double Zoom() const { return FZoom; }
  void SetZoom(double value);
  // Leaves out fill, lines and arc; the frame of the framed kinds stays.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // The polygon's points are scaled to fill the control.
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  // Percent of the height filled from the bottom (in the turned drawing), kept within 0 .. 100.
  int FillRatio() const { return FFillRatio; }
  void SetFillRatio(int value);
  // Gradients0 .. Gradients8 of the path gradient: the centre colour, then the colours of the
  // octagon's points clockwise from the top centre. Plain fields: they take effect at the next
  // rebuild.
  std::array<TColor, 9> Gradients;

  // The polygon's corners in pixels of the unturned object, from its top left.
  const QList<QPoint> &PolygonPoints() const { return FPolygonPoints; }
  // Takes the points; the shape grows to hold them (the origin too where it had the control's
  // size) and never shrinks here.
  void SetPolygonPoints(const QList<QPoint> &value);

  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void Render(QPainter &p) override;

 protected:
  void BuildBackGround() override { BuildShape(Rotation()); }
  // Draws the shape into BackGround on the page colour, turned by 'rotation' degrees (the text
  // draws its box unturned).
  void BuildShape(int rotation);

  // The path builders, each a closed figure in the even-odd fill mode; R is the shape rectangle.
  QPainterPath CreateRoundRectangle(const QRectF &r, int radius);
  QPainterPath CreateTriangle(const QRectF &r, int apex);
  QPainterPath CreatePolygon(const QRectF &r);
  QPainterPath CreateCso(const QRectF &r);

 private:
  TColor FToColor = 0;
  TShapeType FShape = tst_Rectangle;
  int FGradientMode = 0;
  int FRadius = 0;
  double FZoom = 0;
  bool FTransparent = false;
  int FFillRatio = 0;
  QList<QPoint> FPolygonPoints;
  bool FStretch = false;
};

} // namespace tarvindo
