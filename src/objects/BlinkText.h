// TBlinkText: the text and value display of a map page. A shape-styled box (gradient, frame, fill
// level), never turned, with an optional header line (Fejlec) in its own face and size above the
// main text (Caption), each aligned on its own.
#pragma once

#include "AbrakFont.h"
#include "BlinkShape.h"

#include <QString>

namespace tarvindo {

// The alignment of a text line.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TBlinkText : public TBlinkShape {
  Q_OBJECT

 public:
  explicit TBlinkText(QWidget *parent = nullptr);
  ~TBlinkText() override;

  // The header line; empty: no header band.
  QString Fejlec() const { return FFejlec; }
  void SetFejlec(const QString &value);
  TAlignment FejlecAlignment() const { return FFEjlecAlignment; }
  void SetFejlecAlignment(TAlignment value);
  // The main text. Setting the text it shows costs nothing.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &value);
  TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(TAlignment value);
  // The header's face and size; its colour is not used (both lines are drawn in Font's colour).
  // The setter copies the font; changed in place (as the page builder sets its size), it takes
  // effect at the next rebuild.
  const TFont &FejlecFont() const { return FFejlecFont; }
  TFont &FejlecFont() { return FFejlecFont; }
  void SetFejlecFont(const TFont &value);
  // The text object's own flag, apart from the shape's (which stays false): no box, the text alone
  // on the page.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  void SetToColor(TColor value);

  // The main text's font, whose colour both lines are drawn in.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);

  void Render(QPainter &p) override;

 protected:
  void BuildBackGround() override;

 private:
  // 'text' into the rectangle from (left, top) to (right, bottom) with 'alignment', in the
  // painter's frame (turned by BuildBackGround for a turned text).
  void DrawText(QPainter &p, int left, int top, int right, int bottom, const QString &text, const TFont &font,
                TAlignment alignment);

  QString FFejlec;
  TAlignment FFEjlecAlignment = taCenter;
  QString FCaption;
  TAlignment FCaptionAlignment = taCenter;
  TFont FFejlecFont;
  bool FTransparent = false;
  TFont FFont;
};

} // namespace tarvindo
