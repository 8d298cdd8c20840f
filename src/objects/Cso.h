// TCso: the straight pipe of a map page. A bar shaded like a cylinder in AbraColor, over which a
// row of chevrons moves along the pipe while the medium flows. Taller than wide (or with Szeles)
// it stands upright and flows down, or up with Vissza; otherwise it lies and flows right, or left.
//
// Blinking and flow have a timer each: the base's timer paces the blink phase at the blink
// period, the flow timer moves the chevrons at the speed code's interval. Both periods hold
// whatever the other does.
#pragma once

#include "Abra.h"

#include <QBasicTimer>
#include <QImage>

namespace tarvindo {

class TCso : public TAbra {
  Q_OBJECT

 public:
  explicit TCso(QWidget *parent = nullptr);
  ~TCso() override;

  // The medium flows: the chevron layer is drawn and moves.
  bool Folyik() const { return FFolyik; }
  void SetFolyik(bool v);
  // Reverse flow: up instead of down, left instead of right.
  bool Vissza() const { return FVissza; }
  void SetVissza(bool v);
  // The flow speed code (FlowSpeed).
  int Sebesseg() const { return FSebesseg; }
  void SetSebesseg(int v);
  // Draw as an upright pipe whatever the proportions.
  bool Szeles() const { return FSzeles; }
  void SetSzeles(bool v);

  // The flow timer's interval (ms, 0 = no timer) and the chevrons' step per tick (pixels) of a
  // speed code: 1 .. 7 from 2000 ms halving down to 40 ms, one pixel a step; 8 and above every
  // 10 ms by 1, 2 (code 9) or 3 pixels (10 and more); a negative code every 10 ms by 1.
  struct TFlowSpeed {
    int Interval = 0;
    int Step = 1;
  };
  static TFlowSpeed FlowSpeed(int code);

  // F, the chevron width.
  int FolyasWidth() const { return FFolyasWidth; }
  // The period the flow timer now runs at; 0 while it stands.
  int FlowTimerPeriod() const { return flowTimer_.isActive() ? flowPeriod_ : 0; }

  void Render(QPainter &p) override;

  // The offset of the moving chevron layer: from -F up to a little over 2F, then it wraps.
  int FolyasPoz = 0;
  // The chevron layer; white is its transparent colour.
  QImage Folyam;
  // The length along the flow used for the last chevron layer.
  int AramWidth = 0;

 protected:
  // One step of the flow: the chevrons move by the speed's step and wrap.
  void FlowEvent();
  // The flow timer at the speed's interval while the pipe flows (none for code 0), stopped first.
  void FlowTimerRestart();
  void FlowTimerStop();

  // F is one third of the smaller side, at least 3.
  void SizeEvent() override;
  void BuildBackGround() override;
  void DrawLayers(QPainter &p) override;
  void timerEvent(QTimerEvent *event) override;

  // The colour the pipe is drawn in: AbraColor, white drawn as grey.
  TColor BaseColor() const;
  // Folyam with its white left out, at (x, y).
  void DrawFolyam(QPainter &p, int x, int y);
  // A new chevron layer of w x h (at least 1 x 1), all white.
  static QImage NewFolyam(int w, int h);

  int FFolyasWidth = 0;

 private:
  bool Upright() const { return height() >= width() || FSzeles; }

  bool FSzeles = false;
  bool FFolyik = false;
  bool FVissza = false;
  int FSebesseg = 0;

  QBasicTimer flowTimer_;
  int flowPeriod_ = 0;
  QImage folyamKeyed_;
  qint64 folyamKeyedFrom_ = 0;
};

} // namespace tarvindo
