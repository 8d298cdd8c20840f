// TIv: the bent pipe of a map page. With a pipe width it enters the control at one edge, turns
// through a quarter bend, runs straight and diagonally across, and turns again to leave at another
// edge, in one of eight directions; the straight part can be drawn alone (IvNelkul). Without a
// width it is a quarter-round elbow about a corner of a square control. The flow (Folyik, Vissza,
// Sebesseg) works as the straight pipe's, with chevrons of a third of the pipe width.
#pragma once

#include "Cso.h"

#include <QPainterPath>
#include <QPoint>

namespace tarvindo {

// The directions: where the pipe enters and where it leaves.
enum TIvIrany : int {
  BalrolLe,
  BalrolFel,
  JobbrolLe,
  JobbrolFel,
  BalrolLeJobbra,
  BalrolFelJobbra,
  LentrolJobbraFel,
  LentrolBalraFel
};

// Where the parts of an arc pipe lie in a control of w x h.
struct TIvGeometry {
  int Width = 0;       // d: the pipe width, at most the smaller side
  QPoint CsoP1;        // centre of the first bend
  QPoint CsoP2;        // centre of the second bend
  double Distance = 0; // D: from CsoP1 to CsoP2
  double Length = 0;   // L: of the straight part
  double Alfa = 0;     // the straight part's angle, radians
};
// The geometry of direction 'irany' with pipe width 'csoSzelesseg' (not 0). Where the angle's
// arc tangent divides by 0 (directions 4 and 5 at a height of twice the width) the quotient is
// ±infinity and its arc tangent ±π/2, the limit either side of it.
TIvGeometry IvGeometry(TIvIrany irany, int w, int h, int csoSzelesseg);

class TIv : public TCso {
  Q_OBJECT

 public:
  explicit TIv(QWidget *parent = nullptr);

  TIvIrany Irany() const { return FIrany; }
  void SetIrany(TIvIrany value);
  // The pipe width in pixels; 0 draws the elbow on a square control. Every call, the same value
  // included, marks the pipe initialised: from then on a pipe without width stays square.
  int CsoSzelesseg() const { return FCsoSzelesseg; }
  void SetCsoSzelesseg(int value);
  // Draw the straight part only, no bends.
  bool IvNelkul() const { return FIvNelkul; }
  void SetIvNelkul(bool value);

  // Once initialised, a pipe without width stays square: a change of height alone (the width
  // given is the current one) makes the width follow it; otherwise the height follows the width.
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;

  void Render(QPainter &p) override;

  bool CsoInitialized = false;
  // Computed at each rebuild of a pipe with width.
  QPoint CsoP1;
  QPoint CsoP2;
  double Alfa = 0;

 protected:
  void BeforeResize(int &aLeft, int &aTop, int &aWidth, int &aHeight) override;
  void BuildBackGround() override;
  void DrawLayers(QPainter &p) override;

 private:
  void KeepSquare(int &aWidth, int &aHeight) const;
  // The pen of ring i of 0 .. n: lighter toward the middle of the pipe, 1 pixel at the edges.
  QPen RingPen(int i, int n) const;
  void BuildPipe(QPainter &p, const TIvGeometry &g);
  void BuildElbow(QPainter &p);

  // The straight part's outline, which the moving chevrons are clipped to; empty for an elbow.
  QPainterPath StraightBand;
  TIvIrany FIrany = BalrolLe;
  int FCsoSzelesseg = 0;
  bool FIvNelkul = false;
};

} // namespace tarvindo
