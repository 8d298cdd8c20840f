#include "BlinkText.h"

#include <QPainter>

namespace tarvindo {

namespace {

TStringAlignment StringAlignmentOf(TAlignment alignment) {
  switch (alignment) {
  case taLeftJustify:
    return TStringAlignment::Near;
  case taRightJustify:
    return TStringAlignment::Far;
  default:
    return TStringAlignment::Center;
  }
}

// Left- and right-justified lines keep 4 pixels from both edges; centred ones none.
int MarginOf(TAlignment alignment) {
  return alignment == taLeftJustify || alignment == taRightJustify ? 4 : 0;
}

} // namespace

TBlinkText::TBlinkText(QWidget *parent) : TBlinkShape(parent) {
  Guard(" proc: TBlinkText.Create   name: ", [&] {
    FFEjlecAlignment = taCenter;
    FCaptionAlignment = taCenter;
    SetAbraColor(0xFF0000);
    SetToColor(0x800000);
    FFont.Color = clWhite;
    SetShape(tst_Rectangle);
  });
}

TBlinkText::~TBlinkText() = default;

void TBlinkText::SetFejlec(const QString &value) {
  Guard(" proc: TBlinkText.SetFejlec   name: ", [&] {
    if (value == FFejlec)
      return;
    FFejlec = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetFejlecAlignment(TAlignment value) {
  Guard(" proc: TBlinkText.SetFejlecAlignment   name: ", [&] {
    if (value == FFEjlecAlignment)
      return;
    FFEjlecAlignment = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetCaption(const QString &value) {
  Guard(" proc: TBlinkText.SetCaption  name: ", [&] {
    if (value == FCaption)
      return;
    FCaption = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetCaptionAlignment(TAlignment value) {
  Guard(" proc: TBlinkText.SetCaptionAlignment  name: ", [&] {
    if (value == FCaptionAlignment)
      return;
    FCaptionAlignment = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetFejlecFont(const TFont &value) {
  Guard(" proc: TBlinkText.SetFejlecFont  name: ", [&] {
    if (value == FFejlecFont)
      return;
    FFejlecFont = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetTransparent(bool value) {
  Guard(" proc: TBlinkText.SetTransparent   name: ", [&] {
    if (value == FTransparent)
      return;
    FTransparent = value;
    update();
    BitmapsOk = false;
  });
}

void TBlinkText::SetToColor(TColor value) {
  Guard(" proc: TBlinkText.SetToColor  name: ", [&] {
    if (value == ToColor())
      return;
    TBlinkShape::SetToColor(value);
  });
}

void TBlinkText::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  BitmapsOk = false;
  update();
}

void TBlinkText::Render(QPainter &p) {
  Guard(" proc: BlinkText.Paint   name: ", [&] { RenderCached(p); });
}

void TBlinkText::BuildBackGround() {
  int w = width();
  int h = height();
  if (FTransparent)
    PrepareKeyedBackGround(MapPageColor());
  else
    BuildShape(0); // the box never turns

  QPainter p(&BackGround);
  if (Rotation() != 0) {
    // The two lines turn together about the middle of the box, laid out in the unturned box, so
    // that the header and the value stay apart and the block stays within the square that holds
    // the box turned. Turned one by one, each about its own line, the two would fall onto each
    // other.
    if (!OriginOk)
      SetOrigin();
    const int bw = OriginWidth;
    const int bh = OriginHeight;
    p.translate(w / 2.0, h / 2.0);
    p.rotate(Rotation());
    p.translate(-bw / 2.0, -bh / 2.0);
    w = bw;
    h = bh;
  }
  int top = 0;
  if (!FFejlec.isEmpty()) {
    const int band = MulDiv(h, FFejlecFont.Size, FFejlecFont.Size + FFont.Size);
    const int margin = MarginOf(FFEjlecAlignment);
    DrawText(p, margin, 0, w - margin, band, FFejlec, FFejlecFont, FFEjlecAlignment);
    top = band + 1;
  }
  const int margin = MarginOf(FCaptionAlignment);
  DrawText(p, margin, top, w - margin, h, FCaption, FFont, FCaptionAlignment);
}

void TBlinkText::DrawText(QPainter &p, int left, int top, int right, int bottom, const QString &text,
                          const TFont &font, TAlignment alignment) {
  // Both lines in the colour of Font: the header font's colour is not used.
  const QColor color = QColorOf(FFont.Color);
  const TStringAlignment along = StringAlignmentOf(alignment);
  DrawString(p, text, QFontOf(font), color, QRectF(left, top, right - left, bottom - top), along, along);
}

} // namespace tarvindo
