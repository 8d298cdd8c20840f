#include "Iv.h"

#include "AbrakDraw.h"
#include "Rounding.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace tarvindo {

namespace {

constexpr double Pi = std::numbers::pi;

// ArcTan(num / den); a quotient of ±infinity gives ±π/2.
double ArcTanOf(double num, double den) {
  if (den == 0)
    return num > 0 ? Pi / 2 : num < 0 ? -Pi / 2 : 0.0;
  return std::atan(num / den);
}

// The quarter of a bend about its centre, drawn clockwise: 0 from straight up to the right, 90
// from the right to straight down, 180 from straight down to the left, 270 from the left up.
struct TBends {
  int First;
  int Second;
};
constexpr TBends Bends[8] = {{0, 0},   {90, 90},  {270, 270}, {180, 180},
                             {0, 180}, {90, 270}, {270, 90},  {0, 180}};

// The directions whose chevrons run along the bottom of the control and whose forward flow moves
// the layer back by FolyasPoz + F.
bool FromBelow(TIvIrany irany) {
  return irany == BalrolFel || irany == JobbrolLe || irany == BalrolFelJobbra || irany == LentrolJobbraFel;
}

// Ring 'i' of a bend about 'c' in the quarter 'quarter'; the rays run through the points at
// distance 'd' from the centre.
void DrawBend(QPainter &p, QPoint c, int i, int d, int quarter) {
  const QPoint up(c.x(), c.y() - d);
  const QPoint right(c.x() + d, c.y());
  const QPoint down(c.x(), c.y() + d);
  const QPoint left(c.x() - d, c.y());
  QPoint from = up;
  QPoint to = right;
  if (quarter == 90) {
    from = right;
    to = down;
  } else if (quarter == 180) {
    from = down;
    to = left;
  } else if (quarter == 270) {
    from = left;
    to = up;
  }
  const TArcAngles a = ClockwiseArc(c, from, to);
  p.drawArc(QRectF(c.x() - i, c.y() - i, 2 * i, 2 * i), a.Start, a.Span);
}

// 'pt' turned about 'c' by 'theta' radians as Rotate2D2 turns it, without rounding.
QPointF TurnedAbout(QPointF c, QPointF pt, double theta) {
  const double co = std::cos(theta);
  const double si = std::sin(theta);
  const QPointF rel = pt - c;
  return c + QPointF(rel.x() * co + rel.y() * si, -rel.x() * si + rel.y() * co);
}

} // namespace

TIvGeometry IvGeometry(TIvIrany irany, int w, int h, int csoSzelesseg) {
  TIvGeometry g;
  int d = csoSzelesseg;
  if (d > h)
    d = h;
  if (d > w)
    d = w;
  g.Width = d;
  // A negative width is not reduced: the points are worked out wide and must fit an int.
  const qint64 W = w;
  const qint64 H = h;
  const qint64 D = d;
  const auto point = [](qint64 x, qint64 y) {
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
      throw std::range_error("A(z) " + std::to_string(x) + ", " + std::to_string(y) +
                             " pont nem fér el egész számokban");
    return QPoint(int(x), int(y));
  };
  switch (irany) {
  case BalrolLe:
    g.CsoP1 = point(0, D);
    g.CsoP2 = point(W - D, H);
    break;
  case BalrolFel:
    g.CsoP1 = point(0, H - D);
    g.CsoP2 = point(W - D, 0);
    break;
  case JobbrolLe:
    g.CsoP1 = point(W, D);
    g.CsoP2 = point(D, H);
    break;
  case JobbrolFel:
    g.CsoP1 = point(W, H - D);
    g.CsoP2 = point(D, 0);
    break;
  case BalrolLeJobbra:
    g.CsoP1 = point(0, D);
    g.CsoP2 = point(W, H - D);
    break;
  case BalrolFelJobbra:
    g.CsoP1 = point(0, H - D);
    g.CsoP2 = point(W, D);
    break;
  case LentrolJobbraFel:
    g.CsoP1 = point(D, H);
    g.CsoP2 = point(W - D, 0);
    break;
  case LentrolBalraFel:
    g.CsoP1 = point(W - D, H);
    g.CsoP2 = point(D, 0);
    break;
  }
  const double dx = double(g.CsoP2.x()) - g.CsoP1.x();
  const double dy = double(g.CsoP2.y()) - g.CsoP1.y();
  const double big = std::sqrt(dx * dx + dy * dy);
  g.Distance = big;
  // From the fourth direction on the pipe crosses between bends facing opposite ways: the
  // straight part is the tangent between the two circles of radius d.
  g.Length = irany <= JobbrolFel ? big : std::sqrt(std::max(big * big - double(d) * d, 0.0));
  const double dd = d;
  switch (irany) {
  case BalrolLe:
  case JobbrolFel:
    g.Alfa = h == d ? 0.0 : std::atan(double(W - D) / double(H - D));
    break;
  case BalrolFel:
  case JobbrolLe:
    g.Alfa = h == d ? 0.0 : std::atan(double(D - W) / double(H - D));
    break;
  case BalrolLeJobbra: {
    const double e = H - 2 * D;
    g.Alfa =
        e < 0 ? Pi - ArcTanOf(w, 2.0 * d - h) - std::asin(dd / big) : ArcTanOf(w, e) - std::asin(dd / big);
    break;
  }
  case BalrolFelJobbra: {
    const double e = H - 2 * D;
    g.Alfa = e < 0 ? Pi - ArcTanOf(-w, 2.0 * d - h) - std::asin(-dd / big)
                   : ArcTanOf(-w, e) - std::asin(-dd / big);
    break;
  }
  case LentrolJobbraFel: {
    const double e = W - 2 * D;
    g.Alfa =
        e < 0 ? std::asin(-dd / big) - std::atan(-std::abs(e) / h) : std::atan(-e / h) + std::asin(-dd / big);
    break;
  }
  case LentrolBalraFel: {
    const double e = W - 2 * D;
    g.Alfa =
        e < 0 ? std::asin(dd / big) - std::atan(std::abs(e) / h) : std::atan(e / h) + std::asin(dd / big);
    break;
  }
  }
  return g;
}

TIv::TIv(QWidget *parent) : TCso(parent) {
  Guard(" proc: TIv.Create name: ", [&] {
    // Unlike the straight pipe, the arc pipe leaves its corners to the page.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    SetIrany(BalrolLe);
    SetCsoSzelesseg(0);
    CsoInitialized = false;
    BitmapsOk = false;
  });
}

void TIv::SetIrany(TIvIrany value) {
  Guard(" proc: TIv.SetIrany name: ", [&] {
    if (value == FIrany)
      return;
    FIrany = value;
    BitmapsOk = false;
    update();
  });
}

void TIv::SetCsoSzelesseg(int value) {
  Guard(" proc: TIv.SetCsoSzelesseg name: ", [&] {
    CsoInitialized = true;
    if (value == FCsoSzelesseg)
      return;
    FCsoSzelesseg = value;
    BitmapsOk = false;
    update();
  });
}

void TIv::SetIvNelkul(bool value) {
  Guard(" proc: TIv.SetIvNelkul name: ", [&] {
    if (value == FIvNelkul)
      return;
    FIvNelkul = value;
    BitmapsOk = false;
    update();
  });
}

void TIv::KeepSquare(int &aWidth, int &aHeight) const {
  if (!CsoInitialized || FCsoSzelesseg != 0)
    return;
  if (aWidth == width())
    aWidth = aHeight;
  else
    aHeight = aWidth;
}

void TIv::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  Guard(" proc: TIv.SetBounds name: ", [&] {
    KeepSquare(aWidth, aHeight);
    TCso::SetBounds(aLeft, aTop, aWidth, aHeight);
  });
}

void TIv::BeforeResize(int &, int &, int &aWidth, int &aHeight) {
  Guard(" proc: TIv.BeforeResize name: ", [&] { KeepSquare(aWidth, aHeight); });
}

QPen TIv::RingPen(int i, int n) const {
  const int m = n / 2 + 1;
  TColor c = AbraColor();
  if (i < m)
    Lighting(c, i, m);
  else
    Darking(c, i - m, m);
  // Wide pens of the desktop end and join round.
  return QPen(QColorOf(c), i == 0 || i == n ? 1 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void TIv::BuildBackGround() {
  // A transparent picture rather than one keyed on black: the anti-aliased edges blend with
  // whatever page lies under them instead of with black.
  const QSize size(std::max(width(), 1), std::max(height(), 1));
  if (BackGround.size() != size || BackGround.format() != QImage::Format_ARGB32)
    BackGround = QImage(size, QImage::Format_ARGB32);
  BackGround.fill(Qt::transparent);
  BackGroundTransparent = true;
  BackGroundKey = clBlack;
  // The elbow has no chevron layer: nothing of an earlier pipe's may show.
  Folyam = QImage();
  StraightBand = QPainterPath();
  QPainter p(&BackGround);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  if (FCsoSzelesseg != 0)
    BuildPipe(p, IvGeometry(FIrany, width(), height(), FCsoSzelesseg));
  else
    BuildElbow(p);
}

void TIv::BuildPipe(QPainter &p, const TIvGeometry &g) {
  const int w = width();
  const int h = height();
  const int d = g.Width;
  CsoP1 = g.CsoP1;
  CsoP2 = g.CsoP2;
  Alfa = g.Alfa;

  if (!FIvNelkul) {
    for (int i = 0; i <= d; ++i) {
      p.setPen(RingPen(i, d));
      DrawBend(p, CsoP1, i, d, Bends[FIrany].First);
      DrawBend(p, CsoP2, i, d, Bends[FIrany].Second);
    }
  }

  // The straight part, ring by ring: a line turned by Alfa about the bend it starts from.
  const int l = RoundToInt(g.Length);
  const int side = FIrany == JobbrolLe || FIrany == JobbrolFel || FIrany == LentrolJobbraFel ? -1 : 1;
  int sy = 0;
  int ey = l;
  if (FIrany == BalrolFel)
    ey = -l;
  else if (FIrany >= BalrolFelJobbra) {
    sy = -l;
    ey = 0;
  }
  const QPointF centre = FIrany == JobbrolFel ? CsoP2 : CsoP1;
  const auto onStraight = [&](double x, double y) {
    return TurnedAbout(centre, centre + QPointF(x, y), Alfa);
  };
  for (int i = 0; i <= d; ++i) {
    p.setPen(RingPen(i, d));
    p.drawLine(onStraight(side * i, sy), onStraight(side * i, ey));
  }
  StraightBand.addPolygon(
      QPolygonF({onStraight(0, sy), onStraight(side * d, sy), onStraight(side * d, ey), onStraight(0, ey)}));
  StraightBand.closeSubpath();

  if (!Folyik())
    return;
  const int f = FFolyasWidth = std::max(d / 3, 1);
  // Transparent, so that the chevrons' anti-aliased edges stay clean.
  Folyam = QImage(w + 3 * f, h + 3 * f, QImage::Format_ARGB32);
  Folyam.fill(Qt::transparent);
  TColor fill = BaseColor();
  Lighting(fill, 5, 10);
  AramWidth = l;
  const int n = AramWidth / (3 * f);
  const bool below = FromBelow(FIrany);
  // The chevron along the x axis at the pipe's middle, pointing with the flow.
  const double mid = below ? h - d / 2.0 : d / 2.0;
  QPolygonF points;
  if (!Vissza())
    points << QPointF(0, mid - f / 2.0) << QPointF(0, mid + f / 2.0) << QPointF(f, mid);
  else
    points << QPointF(f, mid - f / 2.0) << QPointF(f, mid + f / 2.0) << QPointF(0, mid);
  std::vector<int> offsets;
  if (!Vissza())
    for (int i = 0; i <= n; ++i)
      offsets.push_back(3 * f * i);
  else
    for (int i = n; i >= -1; --i)
      offsets.push_back(f * (3 * i + 2));
  // Then turned onto the straight part about its first or second bend.
  QPointF turnCentre = CsoP1;
  double angle = Alfa + Pi / 2;
  if (FIrany == BalrolLe || FIrany == BalrolLeJobbra)
    angle = Alfa - Pi / 2;
  else if (FIrany == JobbrolLe)
    turnCentre = CsoP2;
  else if (FIrany == JobbrolFel || FIrany == LentrolBalraFel) {
    turnCentre = CsoP2;
    angle = Alfa - Pi / 2;
  }
  // Each chevron is moved across onto the pipe's axis, keeping its place along it: the straight
  // part runs along (sin Alfa, cos Alfa) through the middle of its width.
  const QPointF along(std::sin(Alfa), std::cos(Alfa));
  const QPointF across(along.y(), -along.x());
  const QPointF axis = onStraight(side * d / 2.0, 0);
  QPainter lp(&Folyam);
  lp.setRenderHint(QPainter::Antialiasing);
  lp.setPen(QPen(QColor(Qt::black), 1));
  lp.setBrush(QColorOf(fill));
  for (const int offset : offsets) {
    QPolygonF chevron;
    QPointF middle;
    for (const QPointF &pt : points) {
      chevron << TurnedAbout(turnCentre, QPointF(pt.x() + offset, pt.y()), angle);
      middle += chevron.back() / 3.0;
    }
    const QPointF off = middle - axis;
    const double e = off.x() * across.x() + off.y() * across.y();
    lp.drawPolygon(chevron.translated(-e * across));
  }
}

void TIv::BuildElbow(QPainter &p) {
  const int w = width();
  const int h = height();
  QPoint c(1, h - 1);
  if (FIrany == BalrolFel)
    c = QPoint(1, 0);
  else if (FIrany == JobbrolLe)
    c = QPoint(w - 1, h - 1);
  else if (FIrany == JobbrolFel)
    c = QPoint(w - 1, 0);
  const int n = std::min(w, h);
  for (int i = 0; i <= n; ++i) {
    p.setPen(RingPen(i, n));
    p.drawEllipse(QRect(c.x() - i, c.y() - i, 2 * i, 2 * i));
  }
}

void TIv::DrawLayers(QPainter &p) {
  if (!Folyik())
    return;
  const bool byPoz = !FromBelow(FIrany) != Vissza();
  const double o = byPoz ? FolyasPoz : -FolyasPoz - FFolyasWidth;
  // Chevrons that move past the straight part's ends would lie on the bends or off the pipe.
  p.save();
  p.setClipPath(StraightBand, Qt::IntersectClip);
  DrawFolyam(p, RoundToInt(o * std::sin(Alfa)), RoundToInt(o * std::cos(Alfa)));
  p.restore();
}

void TIv::Render(QPainter &p) {
  Guard(" proc: Iv.Paint  name: ", [&] { RenderCached(p); });
}

} // namespace tarvindo
