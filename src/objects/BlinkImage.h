// TBlinkImage: the picture object of a map page. It shows one of its slots of pictures and can
// animate it: step through the slots (Move), turn it by a fixed angle (Rotation) or keep it
// rotating in 45-degree steps (Rotating), mirror it, let it flow continuously in one of four
// directions, tile it over the control (Mozaik), blink it, and key out each slot's transparent
// colour. Every animation tick rebuilds the transformed picture into BackGround.
#pragma once

#include "Abra.h"

#include <QIODevice>
#include <QImage>
#include <QPixmap>

#include <array>
#include <vector>

namespace tarvindo {

enum TFlowType : int { ft_FlowNone, ft_FlowLeft, ft_FlowRight, ft_FlowTop, ft_FlowBottom };

// The images of a w x h picture's upper-left, upper-right and lower-left corners when it is turned
// counter-clockwise on the screen by 'angle' degrees about its centre at its own size: a table for
// the multiples of 45 (90 and 270 stretch a picture that is not square across its box), Rotate2D
// about (w div 2, h div 2) for any other angle.
std::array<QPoint, 3> RotateBitmapCorners(int w, int h, int angle);
// Fills 'target' with 'colour' (clNone: transparent) and draws 'source' turned by 'angle' into
// the parallelogram of RotateBitmapCorners; what leaves the target is cut off. 'target' keeps its
// size (the source's when it is null).
void RotateBitmap(const QImage &source, QImage &target, int angle, TColor colour);
// RotateBitmap for the multiples of 90; turned by any other angle, 'source' is also made smaller
// about its centre until all of it fits its own box, so that no corner is cut off.
void TurnBitmapToFit(const QImage &source, QImage &target, int angle, TColor colour);
// Fills 'target' as RotateBitmap and draws 'source' mirrored: mode 1 left-right, 2 top-bottom.
void MirrorBitmap(const QImage &source, QImage &target, int mode, TColor colour);

class TBlinkImage : public TAbra {
  Q_OBJECT

 public:
  explicit TBlinkImage(QWidget *parent = nullptr);
  ~TBlinkImage() override;

  // The picture's own blinking: its period is the animation period.
  void SetBlinking(int n) override;
  // The picture keeps rotating in 45-degree steps, one per animation period.
  bool Rotating() const { return FRotating; }
  void SetRotating(bool b);
  // Loading a picture (without Mozaik) sizes the control to it.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool b) { FAutoSize = b; }
  TFlowType Flow() const { return FFlow; }
  void SetFlow(TFlowType f);
  // A picture loaded from now on is tiled over the control; pictures loaded already stay.
  bool Mozaik() const { return FMozaik; }
  void SetMozaik(bool b);
  // -100 .. 100: the animation period in tenths of a second (0: 50 ms), and the flow's step in
  // pixels of the picture every 50 ms.
  int Speed() const { return FSpeed; }
  void SetSpeed(int n);
  // 0 none, 1 left-right, 2 top-bottom.
  int Mirror() const { return FMirror; }
  void SetMirror(int n);
  // The slot shown; outside the slots, none chosen yet.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int n);
  int ImageCount() const { return FImageCount; }
  // The slot advances at every tick.
  bool Move() const { return FMove; }
  void SetMove(bool b);
  // Turns the drawing by 'angle' degrees; unlike the other kinds, the control keeps its bounds.
  void SetRotation(int angle) override;

  // The animation period P in ms: |Speed| x 100, or 50 at Speed 0.
  int AnimationPeriod() const;

  // Stores 'picture' in slot 'index' (slots are added up to it) with its transparent colour
  // (clNone: none). A null picture, or one that cannot be tiled, becomes the "File not found!"
  // picture. A negative index stores nothing.
  void Load(const QImage &picture, int index, TColor transparentColor);
  // Reads the file (or the stream) as a picture and loads it; false when it could not be read, and
  // the slot then holds the "File not found!" picture and 'error' (when given) the reader's message.
  bool LoadFromFile(const QString &fileName, int index, TColor transparentColor, QString *error = nullptr);
  bool LoadFromStream(QIODevice &stream, int index, TColor transparentColor);
  void LoadFromBitmap(const QPixmap &bitmap, int index, TColor transparentColor);
  // The picture of slot 0.
  QImage GetBitmap() const;
  // The picture and transparent colour of a slot (a null picture for an empty slot).
  QImage SlotImage(int index) const;
  TColor SlotTransparentColor(int index) const;

  void Render(QPainter &p) override;

  // The flow offset in the picture's pixels.
  int FlowPos = 0;
  // The rotation step 0 .. 7: turned by RState x 45 degrees while Rotating.
  int RState = 0;

 protected:
  void TimerEvent() override;

 private:
  // The colour key of the slot being drawn: the pixels within Low .. High become transparent.
  struct TAttributes {
    bool HasKey = false;
    QRgb Low = 0;
    QRgb High = 0;
  };

  // Stops the timer when it runs (showing a hidden control again when 'show' is set) and starts
  // it by the rule: at the animation period while blinking, rotating or moving, else at 50 ms
  // while flowing.
  void RestartTimer(bool show);
  void StartByRule();
  // Steps 2 to 8 of the paint: the slot's picture, keyed, mirrored, turned and flowed into
  // BackGround. False when the slot is empty.
  bool Rebuild();
  void DrawFlow(QPainter &p, const QImage &picture);
  QImage Tiled(const QImage &picture) const;
  QImage NotFoundPicture() const;

  bool FRotating = false;
  std::vector<TColor> FTransparentColors;
  bool FAutoSize = false;
  TAttributes Attributes;
  TFlowType FFlow = ft_FlowNone;
  bool FMozaik = false;
  int FSpeed = 0;
  int FMirror = 0;
  int FImageIndex = -1;
  bool FMove = false;
  std::vector<QImage> ImageList;
  int FImageCount = 1;
};

} // namespace tarvindo
