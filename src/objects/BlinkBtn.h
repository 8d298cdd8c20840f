// TBlinkBtn: the push button of a map page. A speed button (it never takes the focus) that paints
// its face itself: a gradient, a picture (the glyph), a header line over the caption, both in the
// header font's face, and in the blink phase a highlight of the font colour. Buttons of one parent
// with the same GroupIndex above 0 act as a group in which at most one is down.
#pragma once

#include "AbrakFont.h"
#include "ControlTimer.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <functional>

namespace tarvindo {

// Where the glyph sits beside the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The caption's direction. Kept with the button; the face draws its lines horizontally.
enum TCaptionOrientation { coHorizontal, coVertical, coHorizontalReversed, coVerticalReversed };

// The face's gradient, from the top to the bottom.
struct TDegrade {
  TColor FromColor = clWhite;
  TColor ToColor = clBtnFace;
  bool operator==(const TDegrade &) const = default;
};

class TBlinkBtn : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TBlinkBtn(QWidget *parent = nullptr);
  ~TBlinkBtn() override;

  // The header line drawn above the caption; empty: the caption alone.
  QString Fejlec() const { return FFejlec; }
  void SetFejlec(const QString &value);
  // The header's size and styles, and the face of both lines.
  const TFont &FontFejlec() const { return FFontFejlec; }
  void SetFontFejlec(const TFont &value);
  // The caption's size and styles, and the colour of both lines and of the highlight.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);
  QString Caption() const { return text(); }
  void SetCaption(const QString &value);
  const TDegrade &Degrade() const { return FDegrade; }
  void SetDegrade(const TDegrade &value);
  // The picture; a null image for none. A picture without an alpha channel takes the colour of
  // its bottom-left pixel as transparent, as the desktop's bitmaps do.
  const QImage &Glyph() const { return FGlyph; }
  void SetGlyph(const QImage &value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout value);
  // Pixels between the glyph and the caption (a negative value counts as 0).
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  // Pixels between the edge and the glyph, and between the caption and the far edge; negative:
  // the glyph and the caption centred together.
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  TCaptionOrientation CaptionOrientation() const { return FCaptionOrientation; }
  void SetCaptionOrientation(TCaptionOrientation value);
  // The picture index the screens keep with the button; -1 after construction. Painting does not
  // use it.
  int ImageID() const { return FImageID; }
  void SetImageID(int value) { FImageID = value; }

  // Buttons of one parent with the same GroupIndex above 0 form a group: one going down puts the
  // others up. With GroupIndex 0 a button never stays down.
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  // A click on the down button of a group puts it up, so that none may be down.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value) { FAllowAllUp = value; }
  // The button stays down (not the pressed look while the mouse holds it, which is isDown()).
  bool Down() const { return FDown; }
  void SetDown(bool value);

  // A click, after the group's rule has set Down.
  std::function<void(TBlinkBtn *sender)> OnClick;

  // 0 steady; 1, 2 and any other value show the highlight every other period of 500, 1000 and
  // 1500 ms. A negative value runs the timer but shows nothing.
  int Blinking() const { return FBlinking; }
  void SetBlinking(int n);
  // The blink phase: set while the highlight shows.
  bool BlinkState = false;

  // The button's one timer (as the object base's).
  virtual bool GetTimerRunning();
  virtual void TimerStart(int firstDelay, int interval);
  virtual void TimerStop();
  int TimerInterval() const { return timer_.Interval(); }
  int TimerPeriod() const { return timer_.Period(); }

  // The glyph's size on the face: a glyph higher than the client area is scaled to its height,
  // keeping the aspect; then one wider than it to its width.
  QSize GlyphSizeOn(const QSize &client) const;
  // Where the glyph of 'glyphSize' sits and the rectangle the text is drawn into, on a face of
  // 'client' (the button's own layout of the face).
  struct TFaceLayout {
    QPoint GlyphPos;
    QRect TextRect;
  };
  TFaceLayout FaceLayout(const QRect &client, const QSize &glyphSize) const;

  // The button's renderer, in its own coordinates.
  void Render(QPainter &p);

 protected:
  // Paints the face: background, glyph, header and caption, and the highlight in its phase.
  void DrawButton(QPainter &p);
  // The blink highlight: the font colour over the whole button, fading toward the edge.
  void DrawLight(QPainter &p);
  // The rounded rectangle over 'r' with corner boxes of 'radius' div 2 (RoundRectanglePath).
  // The glyph as a disabled button shows it: grey and faint.
  static QImage DisabledGlyph(const QImage &glyph);
  QPainterPath CreateRoundRectangle(const QRectF &r, int radius);

  // One tick: the blink phase inverted.
  virtual void TimerEvent();
  // A tick as it arrives: re-arms the timer after a first delay, then TimerEvent.
  void TimerProc();
  void timerEvent(QTimerEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  void ButtonClicked();
  // Puts up the other buttons of this one's group.
  void UpdateExclusive();
  void DrawFace(QPainter &p, bool sunken);

  QString FFejlec;
  TFont FFontFejlec;
  TControlTimer timer_{this};
  int FBlinking = 0;
  int FImageID = -1;

  TFont FFont;
  TDegrade FDegrade;
  QImage FGlyph;
  QImage transparentGlyph_;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
  TCaptionOrientation FCaptionOrientation = coHorizontal;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FDown = false;
  // The mouse is over the button.
  bool hot_ = false;
};

} // namespace tarvindo
