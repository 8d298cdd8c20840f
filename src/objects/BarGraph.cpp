#include "BarGraph.h"

#include "AbrakBitmaps.h"
#include "Rounding.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

// A pixel offset on the scale from a value: rounded, a half to even. Values far outside the
// range (1e300, infinities) are kept this far off the scale, where everything drawn from them
// lies off the control as it would unclamped; NaN counts as the scale's start.
constexpr double FarOff = 1 << 20;

int PixelOffset(double v) {
  if (std::isnan(v))
    return 0;
  return RoundToInt(std::clamp(v, -FarOff, FarOff));
}

// The desktop's line from 'from' toward 'to', without its last pixel; the bar graph draws only
// upright and level lines. One pixel wide, in 'color'.
void LineTo(QPainter &p, QPoint from, QPoint to, const QColor &color) {
  if (from == to)
    return;
  QRect r;
  if (from.y() == to.y()) {
    const int y = from.y();
    r = from.x() < to.x() ? QRect(QPoint(from.x(), y), QPoint(to.x() - 1, y))
                          : QRect(QPoint(to.x() + 1, y), QPoint(from.x(), y));
  } else {
    const int x = from.x();
    r = from.y() < to.y() ? QRect(QPoint(x, from.y()), QPoint(x, to.y() - 1))
                          : QRect(QPoint(x, to.y() + 1), QPoint(x, from.y()));
  }
  p.fillRect(r, color);
}

// The desktop's rectangle from (left, top) to (right, bottom), the right and bottom edges left
// out, whichever way round the corners are given.
QRect GdiRect(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// The top three bits of each channel kept, the low five set; the high byte dropped.
TColor Quantised(TColor c) {
  return (c & 0xE0E0E0) | 0x1F1F1F;
}

TColor ColorOfPixel(QRgb px) {
  return TColor(qRed(px)) | TColor(qGreen(px)) << 8 | TColor(qBlue(px)) << 16;
}

} // namespace

TBarGraph::TBarGraph(QWidget *parent) : TAbra(parent) {
  Guard(" proc: TBarGraph.Create   name: ", [&] {
    ScaleBmp = QImage();
    FMinimum = 0;
    FMaximum = 100;
    FPosition = 33.33;
    FSector1 = 0;
    FSector2 = 60;
    FSector3 = 80;
    FSector4 = 100;
    SetSector1Color(0x008000);
    SetSector2Color(0x00FF00);
    SetSector3Color(0x00FFFF);
    SetSector4Color(0x0000FF);
    SetSector5Color(0x000080);
    FBackColor = clBtnFace;
    FHorizontal = false;
    FTransparent = false;
    FMargin = 4;
    FDecimals = 0;
    FScaleWidth = 15;
    FScaleLines = true;
    FAlignment = 0;
    SetSectorsIsValue(true);
    SetMajorTicks(10);
    SetMinorTicks(5);
    FSectors = false;
    FReverse = false;
    FColorBar = false;
    FBarColor = 0;
    SetReadOnly(true);
    FFont.Color = clBlack;
    MouseDown = false;
  });
}

TBarGraph::~TBarGraph() {
  Guard(" proc: TBarGraph.Destroy   name: ", [&] {
    if (mouseGrabber() == this)
      releaseMouse();
  });
}

template <class T> void TBarGraph::Change(T &field, T value) {
  if (value == field)
    return;
  field = value;
  BitmapsOk = false;
  update();
}

void TBarGraph::SetMinimum(double value) {
  Guard(" proc: TBarGraph.SetMinimum   name: ", [&] {
    if (value == FMinimum)
      return;
    Change(FMinimum, value >= FMaximum ? FMaximum - 1 : value);
  });
}

void TBarGraph::SetMaximum(double value) {
  Guard(" proc: TBarGraph.SetMaximum name: ", [&] {
    if (value == FMaximum)
      return;
    Change(FMaximum, value <= FMinimum ? FMinimum + 1 : value);
  });
}

void TBarGraph::SetPosition(double value) {
  Guard(" proc: TBarGraph.SetPosition   name: ", [&] {
    // A press in progress owns the value: the screen's refresh must not fight a drag.
    if (value == FPosition || MouseDown)
      return;
    FPosition = value;
    // The cache stays: the paint re-shades the bar when the position has moved.
    update();
  });
}

void TBarGraph::SetSector1(double value) {
  Guard(" proc: TBarGraph.SetSector1   name: ", [&] {
    if (value == FSector1)
      return;
    value = std::max(value, FSectorsIsValue ? FMinimum : 0.0);
    Change(FSector1, std::min(value, FSector2));
  });
}

void TBarGraph::SetSector2(double value) {
  Guard(" proc: TBarGraph.SetSector2   name: ", [&] {
    if (value == FSector2)
      return;
    Change(FSector2, std::min(std::max(value, FSector1), FSector3));
  });
}

void TBarGraph::SetSector3(double value) {
  Guard(" proc: TBarGraph.SetSector3 name: ", [&] {
    if (value == FSector3)
      return;
    Change(FSector3, std::min(std::max(value, FSector2), FSector4));
  });
}

void TBarGraph::SetSector4(double value) {
  Guard(" proc: TBarGraph.SetSector4   name: ", [&] {
    if (value == FSector4)
      return;
    Change(FSector4, std::max(std::min(value, FMaximum), FSector3));
  });
}

void TBarGraph::SetSector1Color(TColor value) {
  Guard(" proc: TBarGraph.SetSector1Color  name: ", [&] { Change(FSector1Color, value); });
}

void TBarGraph::SetSector2Color(TColor value) {
  Guard(" proc: TBarGraph.SetSector2Color   name: ", [&] { Change(FSector2Color, value); });
}

void TBarGraph::SetSector3Color(TColor value) {
  Guard(" proc: TBarGraph.SetSector3Color   name: ", [&] { Change(FSector3Color, value); });
}

void TBarGraph::SetSector4Color(TColor value) {
  Guard(" proc: TBarGraph.SetSector4Color   name: ", [&] { Change(FSector4Color, value); });
}

void TBarGraph::SetSector5Color(TColor value) {
  Guard(" proc: TBarGraph.SetSector5Color name: ", [&] { Change(FSector5Color, value); });
}

void TBarGraph::SetBackColor(TColor value) {
  Guard(" proc: TBarGraph.SetBackColor   name: ", [&] { Change(FBackColor, value); });
}

void TBarGraph::SetHorizontal(bool value) {
  Guard(" proc: TBarGraph.SetHorizontal  name: ", [&] { Change(FHorizontal, value); });
}

void TBarGraph::SetTransparent(bool value) {
  Guard(" proc: TBarGraph.SetTransparent   name: ", [&] { Change(FTransparent, value); });
}

void TBarGraph::SetMargin(int value) {
  Guard(" proc: TBarGraph.SetMargin   name: ", [&] { Change(FMargin, value); });
}

void TBarGraph::SetAlignment(int value) {
  Guard(" proc: TBarGraph.SetAlignment   name: ", [&] {
    if (value == FAlignment)
      return;
    Change(FAlignment, std::clamp(value, 0, 2));
  });
}

void TBarGraph::SetMinorTicks(int value) {
  Guard(" proc: TBarGraph.SetMinorTicks   name: ", [&] {
    if (value == FMinorTicks)
      return;
    Change(FMinorTicks, std::clamp(value, 0, 10));
  });
}

void TBarGraph::SetMajorTicks(int value) {
  Guard(" proc: TBarGraph.SetMajorTicks name: ", [&] {
    if (value == FMajorTicks)
      return;
    Change(FMajorTicks, std::clamp(value, 0, 100));
  });
}

void TBarGraph::SetDecimals(int value) {
  Guard(" proc: TBarGraph.SetDecimals   name: ", [&] {
    if (value == FDecimals)
      return;
    FDecimals = value;
    // Only the label changes, which is drawn at every paint.
    update();
  });
}

void TBarGraph::SetScaleWidth(int value) {
  Guard(" proc: TBarGraph.SetScaleWidth   name: ", [&] { Change(FScaleWidth, value); });
}

void TBarGraph::SetScaleLines(bool value) {
  Guard(" proc: TBarGraph.SetScaleLines   name: ", [&] { Change(FScaleLines, value); });
}

void TBarGraph::SetSectors(bool value) {
  Guard(" proc: TBarGraph.SetSectors   name: ", [&] { Change(FSectors, value); });
}

void TBarGraph::SetReverse(bool value) {
  Guard(" proc: TBarGraph.SetReverse   name: ", [&] { Change(FReverse, value); });
}

void TBarGraph::SetColorBar(bool value) {
  Guard(" proc: TBarGraph.SetColorBar   name: ", [&] { Change(FColorBar, value); });
}

void TBarGraph::SetReadOnly(bool value) {
  Guard(" proc: TBarGraph.SetReadOnly   name: ", [&] { FReadOnly = value; });
}

void TBarGraph::SetSectorsIsValue(bool value) {
  Guard(" proc: TBarGraph.SetSectorsIsValue   name: ", [&] { Change(FSectorsIsValue, value); });
}

void TBarGraph::SetFont(const TFont &value) {
  if (value == FFont)
    return;
  FFont = value;
  BitmapsOk = false;
  update();
}

void TBarGraph::SetBarColor(TColor value) {
  Guard(" proc: TBarGraph.SetBarColor   name: ", [&] {
    const TColor q = Quantised(value);
    if (q == FBarColor)
      return;
    FBarColor = q;
    // Where the colour lies on the strip, measured from Minimum as the bar is; the last match wins.
    const QImage &strip = ColorBarHBitmap();
    const int w = strip.width();
    if (strip.height() > 2)
      for (int x = 0; x < w; ++x)
        if (Quantised(ColorOfPixel(strip.pixel(x, 2))) == q)
          SetPosition(FMinimum + (FMaximum - FMinimum) * x / w);
    BitmapsOk = false;
    update();
  });
}

TColor TBarGraph::CalcBarColor() {
  TColor color = 0;
  Guard(" proc: TBarGraph.CalcBarColor   name: ", [&] {
    const QImage &strip = ColorBarHBitmap();
    const int w = strip.width();
    if (w == 0 || strip.height() < 2)
      return;
    // From Minimum, as the bar's end is drawn; a position outside the range (a drag into the
    // margin, NaN) reads the strip's nearer end.
    double x = (FPosition - FMinimum) * (w - 1) / (FMaximum - FMinimum);
    if (x > w - 1)
      x = w - 1;
    if (!(x > 0))
      x = 0;
    color = ColorOfPixel(strip.pixel(RoundToInt(x), 1));
    SetBarColor(color);
  });
  return color;
}

QString TBarGraph::LabelText() const {
  // A negative count of decimals formats as none.
  return QString::number(FPosition, 'f', std::max(FDecimals, 0));
}

void TBarGraph::DrawScale() {
  Guard(" proc: DrawScale  name: ", [&] {
    OldPos = FPosition;
    TColor base = FColorBar ? CalcBarColor() : AbraColor();
    if (base == clWhite)
      base = clGray;
    if (ScaleBmp.isNull())
      return;
    QPainter p(&ScaleBmp);
    const int w = ScaleBmp.width();
    const int h = ScaleBmp.height();
    // One line per column (row), each shade starting again from the base colour; the line one
    // past the last column (row) lies outside the picture.
    if (!FHorizontal) {
      for (int i = 0; i < w; ++i) {
        TColor c = base;
        if (i < w / 2)
          Lighting(c, i, w / 2);
        else
          Darking(c, i - w / 2, (w + 1) / 2);
        p.fillRect(QRect(i, 0, 1, h), QColorOf(c));
      }
    } else {
      for (int i = 0; i < h; ++i) {
        TColor c = base;
        if (i < h / 2)
          Lighting(c, i, h / 2);
        else
          Darking(c, i - h / 2, h / 2);
        p.fillRect(QRect(0, i, w, 1), QColorOf(c));
      }
    }
  });
}

void TBarGraph::BuildBackGround() {
  const int w = width();
  const int h = height();
  const int m = FMargin;
  const int sw = FScaleWidth;
  // The ticks are drawn on the page colour, which keys them out; a font in exactly that colour
  // would vanish with it.
  const TColor page = MapPageColor();
  if (FFont.Color == page)
    FFont.Color = page + 1;
  PrepareKeyedBackGround(page);

  if (FMaximum != FMinimum) {
    QPainter p(&BackGround);
    const QColor ink = QColorOf(FFont.Color);
    const int l = (FHorizontal ? w : h) - 2 * m;
    // A line across the scale at 'at' along it, from 'from' to 'to' across.
    const auto across = [&](int at, int from, int to) {
      if (FHorizontal)
        LineTo(p, QPoint(at, from), QPoint(at, to), ink);
      else
        LineTo(p, QPoint(from, at), QPoint(to, at), ink);
    };
    // The axis at 'at' across, from M to the far end less M.
    const int cross = FHorizontal ? h : w;
    const int length = FHorizontal ? w : h;
    const auto axis = [&](int at) {
      if (FHorizontal)
        LineTo(p, QPoint(m, at), QPoint(length - m, at), ink);
      else
        LineTo(p, QPoint(at, m), QPoint(at, length - m), ink);
    };
    if (FAlignment == 0) {
      axis(sw + m);
    } else if (FAlignment == 2) {
      axis(cross - sw - m);
    } else {
      axis(m);
      axis(cross - m);
    }
    // Without major divisions the scale is its axis alone: there is no spacing to draw ticks by.
    if (FMajorTicks > 0) {
      for (int i = 0; i <= FMajorTicks; ++i) {
        const int at = m + RoundToInt(double(i) * l / FMajorTicks);
        if (FAlignment != 2)
          across(at, m, m + sw);
        if (FAlignment != 0)
          across(at, cross - m, cross - m - sw);
        if (i == FMajorTicks)
          continue;
        for (int j = 1; j < FMinorTicks; ++j) {
          const int minor = at + RoundToInt(double(j) * l / (FMinorTicks * FMajorTicks));
          if (FAlignment == 0) {
            across(minor, m + sw, m + sw - sw / 3);
          } else if (FAlignment == 2) {
            across(minor, cross - sw - m, cross - sw - m + sw / 3);
          } else {
            across(minor, m, m + sw / 2);
            across(minor, cross - m, cross - m - sw / 2);
          }
        }
      }
    }
  }

  QSize size;
  if (FAlignment == 1)
    size = QSize(w - 2 * m, h - 2 * m);
  else
    size = FHorizontal ? QSize(w, sw) : QSize(sw, h);
  ScaleBmp = size.width() > 0 && size.height() > 0 ? QImage(size, QImage::Format_RGB32) : QImage();
  DrawScale();
}

void TBarGraph::Render(QPainter &p) {
  Guard(" proc: BarGraph.Paint   name: ", [&] { PaintBar(p); });
}

void TBarGraph::PaintBar(QPainter &p) {
  if (!BitmapsOk) {
    BuildBackGround();
    BitmapsOk = true;
  }
  const int w = width();
  const int h = height();
  const int m = FMargin;
  const int sw = FScaleWidth;
  const bool vertical = !FHorizontal;
  if (!FTransparent)
    p.fillRect(rect(), QColorOf(FBackColor));

  const QFont font = QFontOf(FFont);
  const QFontMetrics metrics(font);
  const QString text = LabelText();
  const int th = metrics.height();
  const int tw = metrics.horizontalAdvance(text) + 8;

  // Along the scale: the place of a pixel offset from the scale's start.
  const int l = (vertical ? h : w) - 2 * m;
  const auto along = [&](int offset) {
    if (vertical)
      return FReverse ? m + offset : h - m - offset;
    return FReverse ? w - m - offset : m + offset;
  };
  const double range = FMaximum - FMinimum;
  const int v = PixelOffset((FPosition - FMinimum) * l / std::fabs(range));
  const int pos = along(v);
  const int start = along(0);
  const int end = along(l);
  const double limits[4] = {FSector1, FSector2, FSector3, FSector4};
  int s[6] = {0, 0, 0, 0, 0, l};
  for (int k = 0; k < 4; ++k)
    s[k + 1] = PixelOffset(FSectorsIsValue ? l * (limits[k] - FMinimum) / range : l * limits[k] / 100.0);

  // Across the scale: the band's extent and the bar's thickness T.
  const int t = vertical ? ScaleBmp.width() : ScaleBmp.height();
  int bandFrom = m;
  int bandTo = m + t;
  if (FAlignment == 2) {
    bandFrom = vertical ? w - sw - m : h - m - t;
    bandTo = vertical ? w - m : h - m;
  }
  // A rectangle from 'a' to 'b' along the scale and from 'c' to 'd' across it.
  const auto box = [&](int a, int b, int c, int d) {
    return vertical ? GdiRect(c, a, d, b) : GdiRect(a, c, b, d);
  };

  if (FSectors) {
    const TColor colors[5] = {FSector1Color, FSector2Color, FSector3Color, FSector4Color, FSector5Color};
    for (int k = 1; k <= 5; ++k) {
      if (s[k - 1] == s[k])
        continue;
      int from = along(s[k - 1]);
      // Left to right, each band but the first starts a pixel after its lower limit.
      if (FHorizontal && !FReverse && k > 1)
        ++from;
      p.fillRect(box(from, along(s[k]), bandFrom, bandTo), QColorOf(colors[k - 1]));
    }
  }

  if (FColorBar)
    p.drawImage(rect(), vertical ? ColorBarVBitmap() : ColorBarHBitmap());

  const int inset = t / 8;
  if (FPosition > FMinimum) {
    if (FPosition != OldPos)
      DrawScale();
    if (!ScaleBmp.isNull())
      p.drawImage(box(start, pos, bandFrom + inset, bandTo - inset), ScaleBmp);
  }

  const QColor ink = QColorOf(FFont.Color);
  if (!NoFrame()) {
    const QRect track = box(start, end, bandFrom + inset, bandTo - inset);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(track.adjusted(0, 0, -1, -1));
  }

  if (FScaleLines)
    DrawBackGround(p);

  // The label, placed from the bar's end and kept inside the scale.
  const int size = vertical ? th : tw;
  const int far = (vertical ? h : w) - m;
  int labelAlong = 0;
  if (FAlignment != 1) {
    labelAlong = pos - size / 2;
    if (pos < size / 2)
      labelAlong = m;
    if (pos + size > far)
      labelAlong = far - size;
  } else if (vertical || FReverse) {
    labelAlong = std::max(pos, m);
    if (labelAlong + size > far)
      labelAlong = far - size;
  } else {
    labelAlong = pos < m + tw ? std::max(pos, m) : pos - m - tw;
    if (far - pos < tw)
      labelAlong = far - tw;
  }
  int labelAcross = 0;
  if (FAlignment == 0)
    labelAcross = sw + 3 * m;
  else if (FAlignment == 2)
    labelAcross = vertical ? w - sw - 3 * m - tw : h - sw - 3 * m - th;
  else
    labelAcross = vertical ? (w - tw) / 2 : (h - th) / 2;
  // A tag wider than the room beside the scale would lose the value's last digits at the edge:
  // it moves in toward the scale, no further than its pointer's tip beside the band.
  const int across = vertical ? tw : th;
  if (FAlignment == 0)
    labelAcross = std::max(std::min(labelAcross, (vertical ? w : h) - across), bandTo + 2);
  else if (FAlignment == 2)
    labelAcross = std::min(std::max(labelAcross, 0), bandFrom - 2 - across);
  const int left = vertical ? labelAcross : labelAlong;
  const int top = vertical ? labelAlong : labelAcross;

  QColor labelInk = ink;
  if (FAlignment != 1) {
    const QColor tag = QColorOf(AbraColor());
    p.fillRect(vertical ? QRect(left, top, tw, th + 1) : QRect(left, top, tw + 1, th), tag);
    // The value in the font's colour on a tag of about the same lightness (white on white) cannot
    // be read: then it is black or white, whichever stands out.
    if (std::abs(qGray(ink.rgb()) - qGray(tag.rgb())) < 64)
      labelInk = qGray(tag.rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
  }
  p.setFont(font);
  p.setPen(labelInk);
  p.drawText(left + 4, top + metrics.ascent(), text);

  if (FAlignment != 1) {
    // The pointer: its tip on the bar's end a pixel outside the band, its base on the label's
    // edge that faces the scale.
    QPolygon pointer;
    if (vertical) {
      const int tipX = FAlignment == 0 ? sw + m + 1 : w - sw - m - 1;
      const int baseX = FAlignment == 0 ? left - 1 : left + tw - 1;
      pointer << QPoint(tipX, pos) << QPoint(baseX, top) << QPoint(baseX, top + th);
    } else {
      const int tipY = FAlignment == 0 ? sw + m + 1 : h - sw - m - 1;
      const int baseY = FAlignment == 0 ? top - 1 : top + th - 1;
      pointer << QPoint(pos, tipY) << QPoint(left, baseY) << QPoint(left + tw, baseY);
    }
    TColor light = AbraColor();
    Lighting(light, 5, 10);
    p.setPen(QPen(QColorOf(light), 1));
    p.setBrush(QColorOf(light));
    p.drawPolygon(pointer);
  }

  if (BlinkState)
    DrawLight(p);
  if (ErrorFlag())
    DrawErrorFlag(p);
}

QPoint TBarGraph::ConfinedPosition(const QMouseEvent *event) const {
  const QPoint at = event->position().toPoint();
  // Neither qBound nor std::clamp: on a track of no length the bounds cross, which both refuse.
  const auto keep = [this](int v, int length) { return std::max(FMargin, std::min(length - FMargin, v)); };
  return QPoint(keep(at.x(), width()), keep(at.y(), height()));
}

void TBarGraph::EndPress() {
  if (mouseGrabber() == this)
    releaseMouse();
  MouseDown = false;
}

void TBarGraph::NewMouseValue() {
  Guard(" proc: TBarGraph.NewMouseValue name: ", [&] {
    const int track = (FHorizontal ? width() : height()) - 2 * FMargin;
    // A track of no length gives no value (the division would give infinity).
    if (track <= 0)
      return;
    const double range = FMaximum - FMinimum;
    double a =
        FHorizontal ? range * (MouseX - FMargin) / track : range * (height() - FMargin - MouseY) / track;
    if (FReverse)
      a = range - a;
    FPosition = FMinimum + a;
    update();
  });
}

void TBarGraph::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    TAbra::mousePressEvent(event);
    return;
  }
  event->accept();
  Guard(" proc: TBarGraph.WMLButtonDown   name: ", [&] {
    if (MouseDown)
      return;
    MouseDown = true;
    if (FReadOnly)
      return;
    // The press itself may lie in the margin; only what follows is kept in the track.
    const QPoint at = event->position().toPoint();
    MouseX = at.x();
    MouseY = at.y();
    MouseClipRect = QRect(QPoint(FMargin, FMargin), QPoint(width() - FMargin, height() - FMargin));
    // The cursor cannot be confined here: the object grabs the mouse and keeps each position
    // where the confinement would have kept the cursor.
    grabMouse();
    NewMouseValue();
  });
}

void TBarGraph::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  Guard(" proc: TBarGraph.WMMouseMove   name: ", [&] {
    if (!MouseDown)
      return;
    if (FReadOnly) {
      // A read-only press is not confined, and leaving the object ends it; while a button is
      // held the leave itself arrives only after the release, so the move out is what counts.
      if (!rect().contains(event->position().toPoint()))
        EndPress();
      return;
    }
    const QPoint at = ConfinedPosition(event);
    MouseX = at.x();
    MouseY = at.y();
    NewMouseValue();
  });
}

void TBarGraph::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    TAbra::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  Guard(" proc: TBarGraph.WMLButtonUp   name: ", [&] {
    if (!MouseDown)
      return;
    if (!FReadOnly) {
      if (mouseGrabber() == this)
        releaseMouse();
      const QPoint at = ConfinedPosition(event);
      MouseX = at.x();
      MouseY = at.y();
      NewMouseValue();
      if (OnChange)
        OnChange(this);
    }
    MouseDown = false;
    if (OnClick)
      OnClick(this);
  });
}

void TBarGraph::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    TAbra::mouseDoubleClickEvent(event);
    return;
  }
  // Not passed on: QWidget would take it for a second press, which a double click is not.
  event->accept();
  Guard(" proc: TBarGraph.WMLButtonDblClk   name: ", [&] {
    if (MouseDown)
      EndPress();
  });
}

void TBarGraph::leaveEvent(QEvent *event) {
  Guard(" proc: TBarGraph.WMMouseLeave   name: ", [&] {
    if (MouseDown)
      EndPress();
  });
  TAbra::leaveEvent(event);
}

void TBarGraph::hideEvent(QHideEvent *event) {
  // A hidden object gets no release: the press ends here, or the screen's values would stay
  // ignored.
  if (MouseDown)
    EndPress();
  TAbra::hideEvent(event);
}

} // namespace tarvindo
