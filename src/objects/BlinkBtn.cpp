#include "BlinkBtn.h"

#include "AbrakDraw.h"
#include "PathGradient.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace tarvindo {

namespace {

// 'c' lit by 'step' of 10 (Lighting). A system colour (the default face's clBtnFace) is lit by
// its RGB value: lit as it is stored, its index would turn into no colour at all (black).
QColor Lit(TColor c, int step) {
  c = ColorToRGB(c);
  Lighting(c, step, 10);
  return QColorOf(c);
}

// The fonts the face draws its two lines with: the header font's face for both, each line's own
// size and bold, italic and underline styles.
TFont LineFont(const TFont &sizeAndStyle, const QString &face) {
  TFont f = sizeAndStyle;
  f.Name = face;
  f.StrikeOut = false;
  return f;
}

} // namespace

TBlinkBtn::TBlinkBtn(QWidget *parent) : QAbstractButton(parent) {
  ControlGuard(this, " proc: TBlinkBtn.Create   name: ", [&] {
    // A speed button: clicked, never focused.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::clicked, this, [this] { ButtonClicked(); });
    SetFontFejlec(TFont());
    FImageID = -1;
  });
}

TBlinkBtn::~TBlinkBtn() = default;

void TBlinkBtn::SetFejlec(const QString &value) {
  ControlGuard(this, " proc: TBlinkBtn.SetFejlec   name: ", [&] {
    if (value == FFejlec)
      return;
    FFejlec = value;
    update();
  });
}

void TBlinkBtn::SetFontFejlec(const TFont &value) {
  ControlGuard(this, " proc: TBlinkBtn.SetFontFejlec   name: ", [&] {
    if (value == FFontFejlec)
      return;
    FFontFejlec = value;
    update();
  });
}

void TBlinkBtn::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  update();
}

void TBlinkBtn::SetCaption(const QString &value) {
  if (value != text())
    setText(value);
}

void TBlinkBtn::SetDegrade(const TDegrade &value) {
  if (value == FDegrade)
    return;
  FDegrade = value;
  update();
}

void TBlinkBtn::SetGlyph(const QImage &value) {
  FGlyph = value;
  transparentGlyph_ = value;
  if (!value.isNull() && !value.hasAlphaChannel()) {
    const QRgb key = value.pixel(0, value.height() - 1);
    KeyToAlpha(transparentGlyph_, key, key);
  }
  update();
}

void TBlinkBtn::SetLayout(TButtonLayout value) {
  if (value == FLayout)
    return;
  FLayout = value;
  update();
}

void TBlinkBtn::SetSpacing(int value) {
  if (value == FSpacing)
    return;
  FSpacing = value;
  update();
}

void TBlinkBtn::SetMargin(int value) {
  if (value == FMargin)
    return;
  FMargin = value;
  update();
}

void TBlinkBtn::SetCaptionOrientation(TCaptionOrientation value) {
  if (value == FCaptionOrientation)
    return;
  FCaptionOrientation = value;
  update();
}

void TBlinkBtn::SetGroupIndex(int value) {
  if (value == FGroupIndex)
    return;
  FGroupIndex = value;
  if (!FDown)
    return;
  if (FGroupIndex == 0) {
    FDown = false;
    update();
  } else {
    UpdateExclusive();
  }
}

void TBlinkBtn::SetDown(bool value) {
  if (FGroupIndex == 0)
    value = false;
  if (value == FDown)
    return;
  // The down button of a group goes up by another going down, or by itself only with AllowAllUp.
  if (FDown && !FAllowAllUp)
    return;
  FDown = value;
  if (FDown)
    UpdateExclusive();
  update();
}

void TBlinkBtn::UpdateExclusive() {
  if (FGroupIndex == 0 || !parentWidget())
    return;
  const auto siblings = parentWidget()->findChildren<TBlinkBtn *>(Qt::FindDirectChildrenOnly);
  for (TBlinkBtn *b : siblings)
    if (b != this && b->FGroupIndex == FGroupIndex && b->FDown) {
      b->FDown = false;
      b->update();
    }
}

void TBlinkBtn::ButtonClicked() {
  if (FGroupIndex != 0)
    SetDown(!FDown);
  if (OnClick)
    OnClick(this);
}

bool TBlinkBtn::GetTimerRunning() {
  bool running = false;
  ControlGuard(this, " proc: TBlinkBtn.GetTimerRunning  name: ", [&] { running = timer_.Running(); });
  return running;
}

void TBlinkBtn::TimerStart(int firstDelay, int interval) {
  ControlGuard(this, " proc: TBlinkBtn.TimerStart   name: ", [&] { timer_.Start(firstDelay, interval); });
}

void TBlinkBtn::TimerStop() {
  ControlGuard(this, " proc: TBlinkBtn.TimerStop   name: ", [&] { timer_.Stop(); });
}

void TBlinkBtn::TimerProc() {
  ControlGuard(this, " proc: TBlinkBtn.TimerProc   name: ", [&] {
    timer_.Rearm();
    TimerEvent();
  });
}

void TBlinkBtn::timerEvent(QTimerEvent *event) {
  if (timer_.IsTick(event))
    TimerProc();
  else
    QAbstractButton::timerEvent(event);
}

void TBlinkBtn::TimerEvent() {
  ControlGuard(this, " proc: TBlinkBtn.TimerEvent   name: ", [&] {
    if (FBlinking <= 0)
      return;
    BlinkState = !BlinkState;
    update();
  });
}

void TBlinkBtn::SetBlinking(int n) {
  ControlGuard(this, " proc: TBlinkBtn.SetBlinking   name: ", [&] {
    if (!ChangeBlinking(*this, FBlinking, n, [this] { BlinkState = false; }))
      return;
    if (FBlinking == 0)
      BlinkState = false;
    update();
  });
}

QSize TBlinkBtn::GlyphSizeOn(const QSize &client) const {
  int gw = FGlyph.width();
  int gh = FGlyph.height();
  if (gh > client.height()) {
    gw = MulDiv(gw, client.height(), gh);
    gh = client.height();
  }
  if (gw > client.width()) {
    gh = MulDiv(gh, client.width(), gw);
    gw = client.width();
  }
  return QSize(gw, gh);
}

TBlinkBtn::TFaceLayout TBlinkBtn::FaceLayout(const QRect &client, const QSize &glyphSize) const {
  const QString face = FFontFejlec.Name;
  const QFontMetrics caption(QFontOf(LineFont(FFont, face)));
  const QFontMetrics header(QFontOf(LineFont(FFontFejlec, face)));
  const bool hasGlyph = glyphSize.width() > 0 && glyphSize.height() > 0;
  const bool hasText = !text().isEmpty() || !FFejlec.isEmpty();
  int textW = caption.horizontalAdvance(text());
  int textH = caption.height();
  if (!FFejlec.isEmpty()) {
    textW = std::max(textW, header.horizontalAdvance(FFejlec));
    textH += header.height();
  }
  const int gw = hasGlyph ? glyphSize.width() : 0;
  const int gh = hasGlyph ? glyphSize.height() : 0;
  const int spacing = hasGlyph && hasText ? std::max(FSpacing, 0) : 0;
  const int cl = client.left();
  const int ct = client.top();
  const int cr = client.left() + client.width();
  const int cb = client.top() + client.height();

  TFaceLayout layout;
  if (FLayout == blGlyphLeft || FLayout == blGlyphRight) {
    const int margin = FMargin >= 0 ? FMargin : std::max((client.width() - gw - spacing - textW) / 2, 0);
    const int gy = ct + (client.height() - gh) / 2;
    if (FLayout == blGlyphLeft) {
      layout.GlyphPos = QPoint(cl + margin, gy);
      const int left = cl + margin + gw + spacing;
      layout.TextRect = QRect(left, ct, std::max(cr - margin - left, 0), client.height());
    } else {
      layout.GlyphPos = QPoint(cr - margin - gw, gy);
      const int right = cr - margin - gw - spacing;
      layout.TextRect = QRect(cl + margin, ct, std::max(right - cl - margin, 0), client.height());
    }
  } else {
    const int margin = FMargin >= 0 ? FMargin : std::max((client.height() - gh - spacing - textH) / 2, 0);
    const int gx = cl + (client.width() - gw) / 2;
    if (FLayout == blGlyphTop) {
      layout.GlyphPos = QPoint(gx, ct + margin);
      const int top = ct + margin + gh + spacing;
      layout.TextRect = QRect(cl, top, client.width(), std::max(cb - margin - top, 0));
    } else {
      layout.GlyphPos = QPoint(gx, cb - margin - gh);
      const int bottom = cb - margin - gh - spacing;
      layout.TextRect = QRect(cl, ct + margin, client.width(), std::max(bottom - ct - margin, 0));
    }
  }
  return layout;
}

void TBlinkBtn::DrawFace(QPainter &p, bool sunken) {
  const QRect r = rect();
  QColor from = QColorOf(FDegrade.FromColor);
  QColor to = QColorOf(FDegrade.ToColor);
  if (!isEnabled()) {
    // Washed toward the button face colour.
    const QColor face = QColorOf(clBtnFace);
    const auto wash = [&face](const QColor &c) {
      return QColor((c.red() + face.red()) / 2, (c.green() + face.green()) / 2, (c.blue() + face.blue()) / 2);
    };
    from = wash(from);
    to = wash(to);
  } else if (hot_ && !sunken) {
    from = Lit(FDegrade.FromColor, 5);
    to = Lit(FDegrade.ToColor, 4);
  }
  if (sunken)
    std::swap(from, to);
  QLinearGradient g(0, 0, 0, r.height());
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  p.fillRect(r, g);

  // A dark frame, and inside it a bevel: light above and left when up, below and right when down.
  const QColor frame = QColorOf(DarkenColor(FDegrade.ToColor, 110));
  const QColor light = Lit(FDegrade.FromColor, 8);
  const QColor shade = QColorOf(DarkenColor(FDegrade.ToColor, 50));
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect in = r.adjusted(1, 1, -2, -2);
  if (in.width() <= 0 || in.height() <= 0)
    return;
  p.setPen(sunken ? shade : light);
  p.drawLine(in.topLeft(), in.topRight());
  p.drawLine(in.topLeft(), in.bottomLeft());
  p.setPen(sunken ? light : shade);
  p.drawLine(in.bottomLeft(), in.bottomRight());
  p.drawLine(in.topRight(), in.bottomRight());
}

void TBlinkBtn::DrawButton(QPainter &p) {
  ControlGuard(this, " proc: BlinkButton.DrawButton   name: ", [&] {
    const bool sunken = FDown || isDown();
    const QRect client = rect();
    DrawFace(p, sunken);

    const QSize glyph = FGlyph.isNull() ? QSize(0, 0) : GlyphSizeOn(client.size());
    TFaceLayout layout = FaceLayout(client, glyph);
    if (sunken) {
      // A button held or left down shows its content a pixel further right and down.
      layout.GlyphPos += QPoint(1, 1);
      layout.TextRect.translate(1, 1);
    }
    if (!FGlyph.isNull())
      p.drawImage(QRect(layout.GlyphPos, glyph),
                  isEnabled() ? transparentGlyph_ : DisabledGlyph(transparentGlyph_));

    // The caption's turn: both lines turn together about the middle of the text rectangle.
    int turn = 0;
    if (FCaptionOrientation == coVertical)
      turn = -90;
    else if (FCaptionOrientation == coHorizontalReversed)
      turn = 180;
    else if (FCaptionOrientation == coVerticalReversed)
      turn = 90;
    const bool quarter = turn == 90 || turn == -90;
    QRect tr = layout.TextRect;
    int height = client.height();
    p.save();
    if (turn != 0) {
      // The layout centres a text block that runs across; turned a quarter without a glyph, the
      // block runs along the height and takes the whole face.
      if (quarter && FGlyph.isNull())
        tr = sunken ? client.translated(1, 1) : client;
      const QPointF middle = QRectF(tr).center();
      p.translate(middle);
      p.rotate(turn);
      const QSize size = quarter ? tr.size().transposed() : tr.size();
      tr = QRect(QPoint(-size.width() / 2, -size.height() / 2), size);
      if (quarter)
        height = client.width();
    }
    // The header takes its share of the height by the two sizes; both lines reach 6 pixels past
    // the text rectangle on either side.
    const int headerHeight =
        FFejlec.isEmpty() ? 0 : MulDiv(height, FFontFejlec.Size, FFontFejlec.Size + FFont.Size);
    const QRectF headerRect(tr.left() - 6, tr.top(), tr.width() + 12, headerHeight);
    const QRectF captionRect(tr.left() - 6, tr.top() + headerHeight, tr.width() + 12,
                             tr.height() - headerHeight);
    QColor ink = QColorOf(isEnabled() ? FFont.Color : clGrayText);
    ink.setAlpha(255);
    const QString face = FFontFejlec.Name;
    if (!FFejlec.isEmpty())
      DrawString(p, FFejlec, QFontOf(LineFont(FFontFejlec, face)), ink, headerRect, TStringAlignment::Center,
                 TStringAlignment::Center);
    DrawString(p, text(), QFontOf(LineFont(FFont, face)), ink, captionRect, TStringAlignment::Center,
               TStringAlignment::Center);
    p.restore();

    if (BlinkState)
      DrawLight(p);
  });
}

QImage TBlinkBtn::DisabledGlyph(const QImage &glyph) {
  // Grey by its lightness and washed halfway toward the face, the look of a disabled glyph.
  QImage grey = glyph.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int g = (qGray(line[x]) + 0xC0) / 2;
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  return grey;
}

QPainterPath TBlinkBtn::CreateRoundRectangle(const QRectF &r, int radius) {
  QPainterPath path;
  ControlGuard(this, " proc: CreateRoundRectangle name: ", [&] { path = RoundRectanglePath(r, radius / 2); });
  return path;
}

void TBlinkBtn::DrawLight(QPainter &p) {
  ControlGuard(this, " proc: TBlinkBtn.DrawLight  name: ", [&] {
    const QPainterPath outline = CreateRoundRectangle(QRectF(0, 0, width(), height()), 3);
    TPathGradient brush = TPathGradient::FromPath(outline);
    QColor ink = QColorOf(FFont.Color);
    ink.setAlpha(255);
    brush.CenterColor = ink;
    ink.setAlpha(90);
    brush.SurroundColors = {ink};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(GdiPixelCentre, GdiPixelCentre);
    FillPathGradient(p, outline, brush);
    p.restore();
  });
}

void TBlinkBtn::Render(QPainter &p) {
  DrawButton(p);
}

void TBlinkBtn::paintEvent(QPaintEvent *) {
  QPainter p(this);
  Render(p);
}

void TBlinkBtn::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  hot_ = true;
  update();
}

void TBlinkBtn::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  hot_ = false;
  update();
}

} // namespace tarvindo
