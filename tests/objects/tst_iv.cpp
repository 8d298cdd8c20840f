// The arc pipe: the desktop's clockwise arcs in QPainter's terms, the point helpers, the geometry
// of the eight directions (the division by zero of directions 4 and 5 included), the square rule
// of the elbow, bends, straight part and chevrons probed in the picture, and golden pictures.
#include "AbrakDraw.h"
#include "ErrorLog.h"
#include "Iv.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"
#include "Rounding.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

using namespace tarvindo;
using namespace objtest;

Q_DECLARE_METATYPE(tarvindo::TIvIrany)

namespace {

const QColor Magenta(255, 0, 255);

// The pixels where 'a' and 'b' differ by more than a rounding.
std::vector<QPoint> Differing(const QImage &a, const QImage &b) {
  std::vector<QPoint> found;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 6)
        found.emplace_back(x, y);
    }
  return found;
}

// The mean place of an object's ink.
QPointF InkCentre(const TRendered &r) {
  QPointF sum;
  int n = 0;
  for (int y = 0; y < r.Image.height(); ++y)
    for (int x = 0; x < r.Image.width(); ++x)
      if (r.IsInk(x, y)) {
        sum += QPointF(x + 0.5, y + 0.5);
        ++n;
      }
  return n == 0 ? QPointF() : sum / n;
}

} // namespace

class TestIv : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void clockwiseArc_data();
  void clockwiseArc();
  void arcDrawnInItsQuarter();
  void rotate2D_data();
  void rotate2D();
  void geometry_data();
  void geometry();
  void limitAtTwiceTheWidth_data();
  void limitAtTwiceTheWidth();
  void widthAtMostTheSmallerSide();
  void squareRule();
  void bendsAndStraightPart();
  void chevronsLieOnThePipe_data();
  void chevronsLieOnThePipe();
  void chevronsMoveAlongThePipe();
  void narrowPipeFlows();
  void elbow_data();
  void elbow();
  void pageShowsThroughTheCorners();
  void absurdWidthIsLogged();
  void golden_data();
  void golden();

 private:
  QTemporaryDir dir_;
};

void TestIv::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestIv::clockwiseArc_data() {
  QTest::addColumn<QPointF>("centre");
  QTest::addColumn<QPointF>("start");
  QTest::addColumn<QPointF>("end");
  QTest::addColumn<int>("qtStart");
  QTest::addColumn<int>("qtSpan");
  // The bends' quarters: clockwise on the screen is QPainter's negative span.
  QTest::newRow("quarter 0: up to right")
      << QPointF(0, 0) << QPointF(0, -10) << QPointF(10, 0) << 90 * 16 << -90 * 16;
  QTest::newRow("quarter 90: right to down")
      << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 10) << 0 << -90 * 16;
  QTest::newRow("quarter 180: down to left")
      << QPointF(0, 0) << QPointF(0, 10) << QPointF(-10, 0) << 270 * 16 << -90 * 16;
  QTest::newRow("quarter 270: left to up")
      << QPointF(0, 0) << QPointF(-10, 0) << QPointF(0, -10) << 180 * 16 << -90 * 16;
  QTest::newRow("up to left is three quarters")
      << QPointF(0, 0) << QPointF(0, -10) << QPointF(-10, 0) << 90 * 16 << -270 * 16;
  QTest::newRow("equal rays: the whole circle")
      << QPointF(5, 5) << QPointF(9, 5) << QPointF(20, 5) << 0 << -360 * 16;
  QTest::newRow("rays off the axes, off the origin")
      << QPointF(5, 5) << QPointF(10, 0) << QPointF(10, 10) << 45 * 16 << -90 * 16;
}

void TestIv::clockwiseArc() {
  QFETCH(QPointF, centre);
  QFETCH(QPointF, start);
  QFETCH(QPointF, end);
  QFETCH(int, qtStart);
  QFETCH(int, qtSpan);
  QCOMPARE(ClockwiseArc(centre, start, end), (TArcAngles{qtStart, qtSpan}));
}

void TestIv::arcDrawnInItsQuarter() {
  // Quarter 0 about (20, 20): QPainter draws it in the upper right quarter only.
  QImage image(41, 41, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    const TArcAngles a = ClockwiseArc(QPointF(20, 20), QPointF(20, 0), QPointF(40, 20));
    p.drawArc(QRect(5, 5, 30, 30), a.Start, a.Span);
  }
  const TRendered r{image, Qt::white};
  QVERIFY(r.InkIn(QRect(22, 3, 16, 16)));
  QVERIFY(r.NoInkOutside(QRect(18, 3, 20, 20)));
}

void TestIv::rotate2D_data() {
  QTest::addColumn<QPoint>("p");
  QTest::addColumn<double>("theta");
  QTest::addColumn<QPoint>("expected");
  constexpr double pi = std::numbers::pi;
  QTest::newRow("0") << QPoint(3, 4) << 0.0 << QPoint(3, 4);
  // A positive angle turns counter-clockwise on the screen: right becomes up.
  QTest::newRow("90: right to up") << QPoint(10, 0) << pi / 2 << QPoint(0, -10);
  QTest::newRow("-90: right to down") << QPoint(10, 0) << -pi / 2 << QPoint(0, 10);
  QTest::newRow("180") << QPoint(3, -4) << pi << QPoint(-3, 4);
  // (10, 0) by 30 degrees: (8.66, -5.0), each to the nearest.
  QTest::newRow("30 degrees") << QPoint(10, 0) << pi / 6 << QPoint(9, -5);
  QTest::newRow("(2, 6) by -45 degrees") << QPoint(2, 6) << -pi / 4 << QPoint(-3, 6);
}

void TestIv::rotate2D() {
  QFETCH(QPoint, p);
  QFETCH(double, theta);
  QFETCH(QPoint, expected);
  QCOMPARE(Rotate2D(p, theta), expected);
  // About a centre: the same turn moved there.
  QCOMPARE(Rotate2D2(QPoint(100, 50), p + QPoint(100, 50), theta), expected + QPoint(100, 50));
  QCOMPARE(Translate2D(p, QPoint(7, -7)), p + QPoint(7, -7));
}

void TestIv::geometry_data() {
  QTest::addColumn<TIvIrany>("irany");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("cso");
  QTest::addColumn<int>("d");
  QTest::addColumn<QPoint>("p1");
  QTest::addColumn<QPoint>("p2");
  QTest::addColumn<double>("length");
  QTest::addColumn<double>("alfa");
  QTest::newRow("BalrolLe 100 x 60, width 10")
      << BalrolLe << QSize(100, 60) << 10 << 10 << QPoint(0, 10) << QPoint(90, 60)
      << std::sqrt(90.0 * 90 + 50 * 50) << std::atan(90.0 / 50);
  QTest::newRow("BalrolLe, height equal to the width: Alfa 0")
      << BalrolLe << QSize(30, 10) << 10 << 10 << QPoint(0, 10) << QPoint(20, 10) << 20.0 << 0.0;
  QTest::newRow("JobbrolFel") << JobbrolFel << QSize(100, 60) << 10 << 10 << QPoint(100, 50) << QPoint(10, 0)
                              << std::sqrt(90.0 * 90 + 50 * 50) << std::atan(90.0 / 50);
  QTest::newRow("BalrolFel") << BalrolFel << QSize(100, 60) << 10 << 10 << QPoint(0, 50) << QPoint(90, 0)
                             << std::sqrt(90.0 * 90 + 50 * 50) << std::atan(-90.0 / 50);
  QTest::newRow("width over the smaller side")
      << BalrolLe << QSize(100, 60) << 500 << 60 << QPoint(0, 60) << QPoint(40, 60) << 40.0 << 0.0;
  // The tangent between two bends facing opposite ways: L = sqrt(D² - d²).
  const double d4 = std::sqrt(100.0 * 100 + 40 * 40);
  QTest::newRow("BalrolLeJobbra 100 x 60")
      << BalrolLeJobbra << QSize(100, 60) << 10 << 10 << QPoint(0, 10) << QPoint(100, 50)
      << std::sqrt(d4 * d4 - 100) << std::atan(100.0 / 40) - std::asin(10 / d4);
  const double d4low = std::sqrt(100.0 * 100 + 10 * 10);
  QTest::newRow("BalrolLeJobbra, lower than twice the width")
      << BalrolLeJobbra << QSize(100, 30) << 20 << 20 << QPoint(0, 20) << QPoint(100, 10)
      << std::sqrt(d4low * d4low - 400) << std::numbers::pi - std::atan(100.0 / 10) - std::asin(20 / d4low);
  QTest::newRow("LentrolBalraFel, narrower than twice the width")
      << LentrolBalraFel << QSize(40, 100) << 30 << 30 << QPoint(10, 100) << QPoint(30, 0)
      << std::sqrt(std::pow(std::hypot(20.0, 100.0), 2) - 900)
      << std::asin(30 / std::hypot(20.0, 100.0)) - std::atan(20.0 / 100);
  QTest::newRow("LentrolJobbraFel") << LentrolJobbraFel << QSize(100, 40) << 10 << 10 << QPoint(10, 40)
                                    << QPoint(90, 0) << std::sqrt(80.0 * 80 + 40 * 40 - 100)
                                    << std::atan(-80.0 / 40) + std::asin(-10 / std::hypot(80.0, 40.0));
}

void TestIv::geometry() {
  QFETCH(TIvIrany, irany);
  QFETCH(QSize, size);
  QFETCH(int, cso);
  QFETCH(int, d);
  QFETCH(QPoint, p1);
  QFETCH(QPoint, p2);
  QFETCH(double, length);
  QFETCH(double, alfa);
  const TIvGeometry g = IvGeometry(irany, size.width(), size.height(), cso);
  QCOMPARE(g.Width, d);
  QCOMPARE(g.CsoP1, p1);
  QCOMPARE(g.CsoP2, p2);
  QVERIFY2(std::abs(g.Length - length) < 1e-9, qPrintable(QString::number(g.Length, 'g', 17)));
  QVERIFY2(std::abs(g.Alfa - alfa) < 1e-9, qPrintable(QString::number(g.Alfa, 'g', 17)));

  // The control's fields follow at the rebuild.
  TIv o;
  o.SetBounds(0, 0, size.width(), size.height());
  o.SetIrany(irany);
  o.SetCsoSzelesseg(cso);
  o.RenderToImage(Magenta);
  QCOMPARE(o.CsoP1, p1);
  QCOMPARE(o.CsoP2, p2);
  QCOMPARE(o.Alfa, g.Alfa);
}

void TestIv::limitAtTwiceTheWidth_data() {
  QTest::addColumn<TIvIrany>("irany");
  QTest::addColumn<double>("atTwice");
  // H = 2d: the arc tangent of W / 0 is π/2 (of -W / 0, -π/2), D = W.
  QTest::newRow("BalrolLeJobbra") << BalrolLeJobbra << std::numbers::pi / 2 - std::asin(0.1);
  QTest::newRow("BalrolFelJobbra") << BalrolFelJobbra << -std::numbers::pi / 2 + std::asin(0.1);
}

void TestIv::limitAtTwiceTheWidth() {
  QFETCH(TIvIrany, irany);
  QFETCH(double, atTwice);
  const TIvGeometry g = IvGeometry(irany, 100, 20, 10);
  QCOMPARE(g.Distance, 100.0);
  QVERIFY2(std::abs(g.Alfa - atTwice) < 1e-12, qPrintable(QString::number(g.Alfa, 'g', 17)));
  // The limit of either side: one pixel higher or lower turns the pipe by less than a degree (a
  // whole turn apart counts as the same direction).
  for (const int h : {19, 21}) {
    const double a = IvGeometry(irany, 100, h, 10).Alfa;
    const double apart = std::remainder(a - g.Alfa, 2 * std::numbers::pi);
    QVERIFY2(std::abs(apart) < 0.02, qPrintable(QStringLiteral("height %1: %2").arg(h).arg(a)));
  }
  // And it paints.
  TIv o;
  o.SetBounds(0, 0, 100, 20);
  o.SetIrany(irany);
  o.SetCsoSzelesseg(10);
  o.SetFolyik(true);
  const TRendered r = Rendered(o, Magenta);
  QVERIFY(o.BitmapsOk);
  QVERIFY(r.InkIn(QRect(40, 0, 20, 20)));
}

void TestIv::widthAtMostTheSmallerSide() {
  TIv wide;
  wide.SetBounds(0, 0, 100, 60);
  wide.SetCsoSzelesseg(500);
  TIv exact;
  exact.SetBounds(0, 0, 100, 60);
  exact.SetCsoSzelesseg(60);
  const QImage a = wide.RenderToImage(Magenta);
  QCOMPARE(a, exact.RenderToImage(Magenta));
  QVERIFY(TRendered({a, Magenta}).InkIn(QRect(0, 0, 100, 60)));
}

void TestIv::squareRule() {
  QWidget page;
  // Not initialised yet: any size.
  TIv o(&page);
  o.SetBounds(0, 0, 50, 30);
  QCOMPARE(o.size(), QSize(50, 30));
  QVERIFY(!o.CsoInitialized);
  o.SetBounds(0, 0, 50, 50);

  o.SetCsoSzelesseg(0); // its own value: initialised all the same
  QVERIFY(o.CsoInitialized);
  o.SetWidth(80);
  QCOMPARE(o.size(), QSize(80, 80));
  o.SetHeight(120);
  QCOMPARE(o.size(), QSize(120, 120));
  // The width given is the current one: it follows the height.
  o.SetBounds(5, 6, 120, 200);
  QCOMPARE(o.geometry(), QRect(5, 6, 200, 200));
  o.SetWidth(200);
  QCOMPARE(o.size(), QSize(200, 200));
  o.resize(90, 40);
  QCOMPARE(o.size(), QSize(90, 90));

  // With a width the pipe takes any size.
  o.SetCsoSzelesseg(10);
  o.SetBounds(0, 0, 100, 60);
  QCOMPARE(o.size(), QSize(100, 60));
}

void TestIv::bendsAndStraightPart() {
  // BalrolLe 100 x 60, width 10: (2, 1) lies in the first bend only, (98, 58) in the second only,
  // (47, 31) on the middle of the straight part, (95, 5) on nothing.
  for (const bool ivNelkul : {false, true}) {
    TIv o;
    o.SetBounds(0, 0, 100, 60);
    o.SetCsoSzelesseg(10);
    o.SetIvNelkul(ivNelkul);
    const TRendered r = Rendered(o, Magenta);
    QCOMPARE(r.IsInk(2, 1), !ivNelkul);
    QCOMPARE(r.IsInk(98, 58), !ivNelkul);
    QVERIFY(r.IsInk(47, 31));
    QVERIFY(!r.IsInk(95, 5));
    QVERIFY(!r.IsInk(5, 55));
  }
}

void TestIv::chevronsLieOnThePipe_data() {
  QTest::addColumn<TIvIrany>("irany");
  QTest::addColumn<bool>("vissza");
  QTest::addColumn<bool>("ivNelkul");
  const char *names[] = {"BalrolLe",       "BalrolFel",       "JobbrolLe",        "JobbrolFel",
                         "BalrolLeJobbra", "BalrolFelJobbra", "LentrolJobbraFel", "LentrolBalraFel"};
  for (int i = 0; i < 8; ++i)
    for (const bool vissza : {false, true})
      for (const bool ivNelkul : {false, true})
        QTest::addRow("%s%s%s", names[i], vissza ? ", Vissza" : "", ivNelkul ? ", ív nélkül" : "")
            << TIvIrany(i) << vissza << ivNelkul;
}

void TestIv::chevronsLieOnThePipe() {
  // The chevrons are what a flowing pipe draws over the still one. Every one of their pixels lies
  // on the pipe (none on the page beside it, as one did once), on the straight part's axis: the
  // ink of the straight part alone is symmetric about that axis.
  QFETCH(TIvIrany, irany);
  QFETCH(bool, vissza);
  QFETCH(bool, ivNelkul);
  TIv o;
  o.SetBounds(0, 0, 120, 80);
  o.SetAbraColor(0x404040);
  o.SetIrany(irany);
  o.SetCsoSzelesseg(15);
  o.SetIvNelkul(true);
  const TRendered straight = Rendered(o, Magenta);
  o.SetIvNelkul(ivNelkul);
  const TRendered pipe = Rendered(o, Magenta);
  o.SetFolyik(true);
  o.SetVissza(vissza);
  for (const int poz : {0, 2, 4}) {
    o.FolyasPoz = poz;
    const QImage flowing = o.RenderToImage(Magenta);
    QCOMPARE(o.FolyasWidth(), 5);
    const std::vector<QPoint> chevrons = Differing(pipe.Image, flowing);
    QVERIFY2(chevrons.size() >= 40, qPrintable(QString::number(chevrons.size())));
    for (const QPoint &pt : chevrons)
      QVERIFY2(pipe.IsInk(pt.x(), pt.y()),
               qPrintable(QStringLiteral("(%1, %2) off the pipe").arg(pt.x()).arg(pt.y())));
    const QPointF axis = InkCentre(straight);
    const QPointF across(std::cos(o.Alfa), -std::sin(o.Alfa));
    double worst = 0;
    for (const QPoint &pt : chevrons)
      worst = std::max(worst, std::abs(QPointF::dotProduct(QPointF(pt) + QPointF(0.5, 0.5) - axis, across)));
    // Half the chevron (2.5), its outline and a pixel of rounding; the pipe's edge is at 7.5.
    QVERIFY2(worst <= 4.5, qPrintable(QString::number(worst)));
  }
}

void TestIv::chevronsMoveAlongThePipe() {
  // The layer moves by the flow offset along the pipe's direction (sin Alfa, cos Alfa): forward for
  // BalrolLe, backward for BalrolFel.
  for (const TIvIrany irany : {BalrolLe, BalrolFel}) {
    TIv o;
    o.SetBounds(0, 0, 120, 80);
    o.SetAbraColor(0x404040);
    o.SetIrany(irany);
    o.SetCsoSzelesseg(12);
    const QImage still = o.RenderToImage(Magenta);
    o.SetFolyik(true);
    o.FolyasPoz = 0;
    const QImage at0 = o.RenderToImage(Magenta);
    o.FolyasPoz = 5;
    const QImage at5 = o.RenderToImage(Magenta);
    const int f = o.FolyasWidth();
    const double o0 = irany == BalrolLe ? 0 : -f;
    const double o5 = irany == BalrolLe ? 5 : -5 - f;
    const QPoint shift(RoundToInt(o5 * std::sin(o.Alfa)) - RoundToInt(o0 * std::sin(o.Alfa)),
                       RoundToInt(o5 * std::cos(o.Alfa)) - RoundToInt(o0 * std::cos(o.Alfa)));
    QVERIFY(shift != QPoint(0, 0));
    int moved = 0;
    int total = 0;
    // The chevrons away from the straight part's clipped ends.
    const std::vector<QPoint> later = Differing(still, at5);
    for (const QPoint &pt : Differing(still, at0)) {
      const QPoint to = pt + shift;
      if (pt.x() < 20 || pt.x() > 100)
        continue;
      ++total;
      if (std::find(later.begin(), later.end(), to) != later.end())
        ++moved;
    }
    QVERIFY2(total >= 40, qPrintable(QString::number(total)));
    QVERIFY2(moved * 10 >= total * 9, qPrintable(QStringLiteral("%1 of %2").arg(moved).arg(total)));
  }
}

void TestIv::narrowPipeFlows() {
  TIv o;
  o.SetBounds(0, 0, 60, 40);
  o.SetCsoSzelesseg(2);
  o.SetFolyik(true);
  o.RenderToImage(Magenta);
  QVERIFY(o.BitmapsOk);
  QCOMPARE(o.FolyasWidth(), 1);
  QCOMPARE(o.Folyam.size(), QSize(63, 43));
}

void TestIv::elbow_data() {
  QTest::addColumn<TIvIrany>("irany");
  QTest::addColumn<QPoint>("drawn");
  QTest::addColumn<QPoint>("empty");
  QTest::newRow("BalrolLe: bottom left") << BalrolLe << QPoint(5, 54) << QPoint(55, 5);
  QTest::newRow("BalrolFel: top left") << BalrolFel << QPoint(5, 5) << QPoint(55, 55);
  QTest::newRow("JobbrolLe: bottom right") << JobbrolLe << QPoint(54, 54) << QPoint(5, 5);
  QTest::newRow("JobbrolFel: top right") << JobbrolFel << QPoint(54, 5) << QPoint(5, 54);
  QTest::newRow("LentrolBalraFel as BalrolLe") << LentrolBalraFel << QPoint(5, 54) << QPoint(55, 5);
}

void TestIv::elbow() {
  QFETCH(TIvIrany, irany);
  QFETCH(QPoint, drawn);
  QFETCH(QPoint, empty);
  TIv o;
  o.SetBounds(0, 0, 60, 60);
  o.SetAbraColor(0x404040);
  o.SetIrany(irany);
  // A flowing pipe with width first: its chevrons must not stay on the elbow.
  o.SetCsoSzelesseg(14);
  o.SetFolyik(true);
  QVERIFY(!o.RenderToImage(Magenta).isNull());
  QVERIFY(!o.Folyam.isNull());
  o.SetCsoSzelesseg(0);
  const TRendered r = Rendered(o, Magenta);
  QVERIFY(r.IsInk(drawn.x(), drawn.y()));
  QCOMPARE(r.PixelAt(empty.x(), empty.y()), Magenta);
  // Anti-aliased: along the round edge the grey pipe blends with the magenta page.
  int blended = 0;
  for (int y = 0; y < r.Image.height(); ++y)
    for (int x = 0; x < r.Image.width(); ++x) {
      const QColor c = r.PixelAt(x, y);
      if (c.green() > 8 && c.red() > c.green() + 24 && qAbs(c.red() - c.blue()) <= 8)
        ++blended;
    }
  QVERIFY2(blended >= 20, qPrintable(QString::number(blended)));
  // No chevrons on an elbow: it looks as a still one.
  QVERIFY(o.Folyam.isNull());
  o.SetFolyik(false);
  QVERIFY(Differing(r.Image, o.RenderToImage(Magenta)).empty());
}

void TestIv::pageShowsThroughTheCorners() {
  TCso cso;
  QVERIFY(cso.testAttribute(Qt::WA_OpaquePaintEvent));
  QWidget page;
  page.setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, Magenta);
  page.setPalette(palette);
  page.resize(100, 100);
  TIv o(&page);
  o.SetBounds(20, 20, 60, 60);
  o.SetAbraColor(0x0000C0);
  // The window as painted on the screen, where the page does not paint under opaque children.
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QTRY_COMPARE(page.screen()->grabWindow(page.winId()).toImage().pixelColor(20 + 55, 20 + 5), Magenta);
  const QImage shot = page.screen()->grabWindow(page.winId()).toImage();
  QCOMPARE(shot.size(), QSize(100, 100));
  QCOMPARE(shot.pixelColor(20 + 55, 20 + 5), Magenta);
  QVERIFY(shot.pixelColor(20 + 5, 20 + 54) != Magenta);
}

void TestIv::absurdWidthIsLogged() {
  // No int holds the bend's centre: the paint is logged, draws nothing and tries again later.
  TIv o;
  o.setObjectName(QStringLiteral("Iv_3_9"));
  o.SetBounds(0, 0, 100, 60);
  o.SetCsoSzelesseg(INT_MIN);
  const TRendered r = Rendered(o, Magenta);
  QVERIFY(!o.BitmapsOk);
  QVERIFY(!r.InkIn(QRect(0, 0, 100, 60)));
  QFile log(AbrakLogFileName(ErrorChannel().Now()));
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  QVERIFY2(text.startsWith(QStringLiteral(
               "abrak ERROR 2024.03.05 14:07:09:042 proc: Iv.Paint  name: Iv_3_9  msg: A(z) ")),
           qPrintable(text));
}

void TestIv::golden_data() {
  QTest::addColumn<TIvIrany>("irany");
  QTest::addColumn<int>("cso");
  QTest::addColumn<bool>("vissza");
  const char *names[] = {"BalrolLe",       "BalrolFel",       "JobbrolLe",        "JobbrolFel",
                         "BalrolLeJobbra", "BalrolFelJobbra", "LentrolJobbraFel", "LentrolBalraFel"};
  for (int i = 0; i < 8; ++i)
    QTest::addRow("iv-%d-%s", i, names[i]) << TIvIrany(i) << 14 << (i % 2 == 1);
  QTest::newRow("iv-elbow") << BalrolLe << 0 << false;
}

void TestIv::golden() {
  QFETCH(TIvIrany, irany);
  QFETCH(int, cso);
  QFETCH(bool, vissza);
  TIv o;
  o.SetBounds(0, 0, 96, 64);
  o.SetAbraColor(0x20A0E0);
  o.SetIrany(irany);
  o.SetCsoSzelesseg(cso);
  o.SetFolyik(true);
  o.SetVissza(vissza);
  o.FolyasPoz = 2;
  const QString why = CompareGolden(o.RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestIv)
#include "tst_iv.moc"
