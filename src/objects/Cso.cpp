#include "Cso.h"

#include "AbrakDraw.h"

#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

#include <algorithm>

namespace tarvindo {

namespace {

// The chevrons of a pipe: a filled triangle 'points', moved by 'offset' for each of 'offsets'.
void DrawChevrons(QImage &layer, TColor fill, const QPolygon &points, const std::vector<QPoint> &offsets) {
  QPainter p(&layer);
  p.setPen(QPen(QColor(Qt::black), 1));
  p.setBrush(QColorOf(fill));
  for (const QPoint &offset : offsets)
    p.drawPolygon(points.translated(offset));
}

} // namespace

TCso::TCso(QWidget *parent) : TAbra(parent) {
  Guard(" proc: TCso.Create name: ", [&] {
    // The pipe paints its whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetSebesseg(10);
    SetFolyik(false);
    BitmapsOk = false;
  });
}

TCso::~TCso() {
  Guard(" proc: TCso.Destroy name: ", [&] { flowTimer_.stop(); });
}

TCso::TFlowSpeed TCso::FlowSpeed(int code) {
  if (code < 0)
    return {10, 1};
  switch (code) {
  case 0:
    return {0, 1};
  case 1:
    return {2000, 1};
  case 2:
    return {1000, 1};
  case 3:
    return {640, 1};
  case 4:
    return {320, 1};
  case 5:
    return {160, 1};
  case 6:
    return {80, 1};
  case 7:
    return {40, 1};
  case 8:
    return {10, 1};
  case 9:
    return {10, 2};
  default:
    return {10, 3};
  }
}

void TCso::FlowTimerStop() {
  flowTimer_.stop();
}

void TCso::FlowTimerRestart() {
  flowTimer_.stop();
  if (!FFolyik)
    return;
  flowPeriod_ = FlowSpeed(FSebesseg).Interval;
  if (flowPeriod_ > 0)
    flowTimer_.start(flowPeriod_, this);
}

void TCso::SetFolyik(bool v) {
  Guard(" proc: TCso.SetFolyik name: ", [&] {
    if (v == FFolyik)
      return;
    FFolyik = v;
    FlowTimerRestart();
    BitmapsOk = false;
    update();
  });
}

void TCso::SetVissza(bool v) {
  Guard(" proc: TCso.SetVissza name: ", [&] {
    if (v == FVissza)
      return;
    BitmapsOk = false;
    FVissza = v;
    FlowTimerRestart();
    // A standing flow (speed 0) has no tick to show the turned chevrons.
    update();
  });
}

void TCso::SetSebesseg(int v) {
  Guard(" proc: TCso.SetSebesseg name: ", [&] {
    if (v == FSebesseg)
      return;
    FSebesseg = v;
    FlowTimerRestart();
  });
}

void TCso::SetSzeles(bool v) {
  Guard(" proc: TCso.SetSzeles name: ", [&] {
    if (v == FSzeles)
      return;
    FSzeles = v;
    BitmapsOk = false;
    update();
  });
}

void TCso::FlowEvent() {
  Guard(" proc: TCso.TimerEvent   name: ", [&] {
    if (!FFolyik)
      return;
    FolyasPoz += FlowSpeed(FSebesseg).Step;
    if (FolyasPoz > 2 * FFolyasWidth)
      FolyasPoz = -FFolyasWidth;
    update();
  });
}

void TCso::timerEvent(QTimerEvent *event) {
  if (flowTimer_.isActive() && event->timerId() == flowTimer_.timerId())
    FlowEvent();
  else
    TAbra::timerEvent(event);
}

void TCso::SizeEvent() {
  Guard(" proc: TCso.SizeEvent   name: ", [&] {
    FFolyasWidth = std::max(std::min(width(), height()) / 3, 3);
    TAbra::SizeEvent();
  });
}

TColor TCso::BaseColor() const {
  return AbraColor() == clWhite ? clGray : AbraColor();
}

QImage TCso::NewFolyam(int w, int h) {
  QImage layer(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
  layer.fill(Qt::white);
  return layer;
}

void TCso::BuildBackGround() {
  const int w = width();
  const int h = height();
  BackGround = QImage(w, h, QImage::Format_RGB32);
  BackGroundTransparent = false;
  BackGroundKey.reset();
  Folyam = QImage();
  const TColor c0 = BaseColor();
  TColor fill = c0;
  Lighting(fill, 5, 10);
  QPainter p(&BackGround);

  if (Upright()) {
    // Lit toward the middle column, back to c0 at the right edge.
    const int half = w / 2;
    const int halfUp = (w + 1) / 2;
    for (int x = 0; x <= w; ++x) {
      TColor c = c0;
      if (x < half)
        Lighting(c, x, half);
      else
        Darking(c, x - half, halfUp);
      p.fillRect(x, 0, 1, h, QColorOf(c));
    }
    if (!FFolyik)
      return;
    const int f = FFolyasWidth = std::max(std::min(w, h) / 3, 3);
    Folyam = NewFolyam(w, h + 3 * f);
    AramWidth = h;
    const int n = h / (3 * f);
    std::vector<QPoint> offsets;
    QPolygon points;
    if (!FVissza) {
      points << QPoint(w / 2 - f / 2, 0) << QPoint(w / 2 + f / 2, 0) << QPoint(w / 2, f);
      for (int i = 0; i <= n; ++i)
        offsets.emplace_back(0, 3 * f * i);
    } else {
      points << QPoint(w / 2 - f / 2, f) << QPoint(w / 2 + f / 2, f) << QPoint(w / 2, 0);
      for (int i = n; i >= -1; --i)
        offsets.emplace_back(0, f * (3 * i + 2));
    }
    DrawChevrons(Folyam, fill, points, offsets);
    return;
  }

  const int half = h / 2;
  for (int y = 0; y <= h; ++y) {
    TColor c = c0;
    if (y < half)
      Lighting(c, y, half);
    else
      Darking(c, y - half, half);
    p.fillRect(0, y, w, 1, QColorOf(c));
  }
  if (!FFolyik)
    return;
  const int f = FFolyasWidth = std::max(std::min(w, h) / 3, 3);
  Folyam = NewFolyam(w + 3 * f, h);
  AramWidth = w;
  const int n = w / (3 * f);
  std::vector<QPoint> offsets;
  QPolygon points;
  if (!FVissza) {
    points << QPoint(0, h / 2 + f / 2) << QPoint(0, h / 2 - f / 2) << QPoint(f, h / 2);
    for (int i = 0; i <= n; ++i)
      offsets.emplace_back(3 * f * i, 0);
  } else {
    points << QPoint(0, h / 2) << QPoint(f, h / 2 - f / 2) << QPoint(f, h / 2 + f / 2);
    for (int i = n; i >= -1; --i)
      offsets.emplace_back(f * (3 * i + 2), 0);
  }
  DrawChevrons(Folyam, fill, points, offsets);
}

void TCso::DrawFolyam(QPainter &p, int x, int y) {
  if (Folyam.isNull())
    return;
  if (folyamKeyed_.isNull() || folyamKeyedFrom_ != Folyam.cacheKey()) {
    folyamKeyed_ = Folyam;
    KeyToAlpha(folyamKeyed_, qRgb(255, 255, 255), qRgb(255, 255, 255));
    folyamKeyedFrom_ = Folyam.cacheKey();
  }
  p.drawImage(x, y, folyamKeyed_);
}

void TCso::DrawLayers(QPainter &p) {
  const int f = FFolyasWidth;
  if (Upright()) {
    p.drawImage(0, 0, BackGround);
    if (FFolyik)
      DrawFolyam(p, 0, FVissza ? -FolyasPoz - f : FolyasPoz + 10);
  } else {
    // One row up: the top row shows the second row of the shading, the bottom row stays.
    p.drawImage(0, -1, BackGround);
    if (FFolyik)
      DrawFolyam(p, FVissza ? -FolyasPoz - f : FolyasPoz, 0);
  }
}

void TCso::Render(QPainter &p) {
  Guard(" proc: TCso.Paint name: ", [&] {
    if (width() <= 0 || height() <= 0)
      return;
    RenderCached(p);
  });
}

} // namespace tarvindo
