// The round gauge: defaults and setters, the square bounds, the pointer's angle and its shapes,
// the reversed scale, the value from the mouse's angle, the dial's key colour, the ticks, the centre
// cap, the blink highlight at the dial's own size, the box-average reduction, the clockwise arcs,
// and golden pictures of the dials.
#include "BlinkGauge.h"
#include "ErrorLog.h"
#include "InkBounds.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);
constexpr double Radian = std::numbers::pi / 180.0;

std::unique_ptr<TBlinkGauge> Gauge(int side = 200, QWidget *parent = nullptr) {
  auto g = std::make_unique<TBlinkGauge>(parent);
  g->setObjectName(QStringLiteral("Gauge_1_7"));
  g->SetBounds(0, 0, side, side);
  return g;
}

// A gauge that draws its pointer alone: no face, rim, sectors, ticks or cap.
std::unique_ptr<TBlinkGauge> BarePointer(TPointerType type, TPointerLength length, double position) {
  auto g = Gauge();
  g->SetKarima(k_None);
  g->SetTransparent(true);
  g->SetSectors(false);
  g->SetScaleLines(false);
  g->SetCenterVisible(false);
  g->SetPointerType(type);
  g->SetPointerLength(length);
  g->SetPosition(position);
  return g;
}

// The point at 'radius' from the centre of a 200 x 200 gauge in the direction 'angle' (degrees,
// clockwise on the screen), rounded.
QPoint AtAngle(double radius, double angle) {
  return QPoint(qRound(100 + radius * std::cos(angle * Radian)),
                qRound(100 + radius * std::sin(angle * Radian)));
}

void Send(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Pixels of the pointer's grey (green above half of 128) over the magenta backdrop in row 'y'.
int InkWidth(const TRendered &r, int y) {
  int n = 0;
  for (int x = 0; x < r.Image.width(); ++x)
    if (r.PixelAt(x, y).green() > 64)
      ++n;
  return n;
}

// The darkest pixel within 'radius' of 'at'.
int Darkest(const TRendered &r, QPoint at, int radius) {
  int darkest = 255;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
      const QColor c = r.PixelAt(x, y);
      darkest = std::min(darkest, std::max({c.red(), c.green(), c.blue()}));
    }
  return darkest;
}

} // namespace

class TestBlinkGauge : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void defaults();
  void setters_data();
  void setters();
  void staysSquare_data();
  void staysSquare();
  void pointerAngle_data();
  void pointerAngle();
  void reverseMirrorsSectors_data();
  void reverseMirrorsSectors();
  void valueFromMouseAngle_data();
  void valueFromMouseAngle();
  void faceInPageColorIsTransparent_data();
  void faceInPageColorIsTransparent();
  void pointerTail_data();
  void pointerTail();
  void pointerCaps_data();
  void pointerCaps();
  void potMeterKnob();
  void minorTicks_data();
  void minorTicks();
  void noTickSpacing_data();
  void noTickSpacing();
  void centreCapOverPivot();
  void highlightAtDialSize();
  void failedDialKeepsTheOld();
  void fastAntiAliasPicture();
  void clockwiseArcs_data();
  void clockwiseArcs();
  void golden_data();
  void golden();

 private:
  QTemporaryDir dir_;
};

void TestBlinkGauge::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestBlinkGauge::init() {
  SetMapPageColor(clBlack);
  QFile::remove(AbrakLogFileName(ErrorChannel().Now()));
}

void TestBlinkGauge::defaults() {
  TBlinkGauge g;
  QCOMPARE(g.StartAngle(), 120);
  QCOMPARE(g.EndAngle(), 420);
  QCOMPARE(g.Karima(), k_Full);
  QVERIFY(g.CenterVisible());
  QCOMPARE(g.CenterPointPosition(), LeftTop);
  QCOMPARE(g.PointerType(), ptrArrowHead);
  QCOMPARE(g.PointerLength(), plNone);
  // The bar graph's defaults, with the sectors on.
  QVERIFY(g.Sectors());
  QCOMPARE(g.Minimum(), 0.0);
  QCOMPARE(g.Maximum(), 100.0);
  QCOMPARE(g.Position(), 33.33);
  QCOMPARE(g.Margin(), 4);
  QCOMPARE(g.ScaleWidth(), 15);
  QCOMPARE(g.MajorTicks(), 10);
  QCOMPARE(g.MinorTicks(), 5);
  QCOMPARE(g.BackColor(), clBtnFace);
  QCOMPARE(g.AbraColor(), clGray);
  QCOMPARE(g.Font().Color, clBlack);
  QVERIFY(!g.BitmapsOk);
}

void TestBlinkGauge::setters_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("rebuilds");
  QTest::newRow("StartAngle") << 0 << true;
  QTest::newRow("EndAngle") << 1 << true;
  QTest::newRow("Karima") << 2 << true;
  QTest::newRow("CenterVisible") << 3 << true;
  QTest::newRow("CenterPointPosition") << 4 << true;
  QTest::newRow("PointerType") << 5 << true;
  QTest::newRow("PointerLength") << 6 << true;
  QTest::newRow("Position") << 7 << false;
}

void TestBlinkGauge::setters() {
  QFETCH(int, which);
  QFETCH(bool, rebuilds);
  auto g = Gauge(100);
  const auto set = [&] {
    switch (which) {
    case 0:
      return g->SetStartAngle(90);
    case 1:
      return g->SetEndAngle(450);
    case 2:
      return g->SetKarima(k_Half);
    case 3:
      return g->SetCenterVisible(false);
    case 4:
      return g->SetCenterPointPosition(RightBottom);
    case 5:
      return g->SetPointerType(ptrSword);
    case 6:
      return g->SetPointerLength(plLong);
    default:
      return g->SetPosition(70);
    }
  };
  g->RenderToImage(Magenta);
  set();
  QCOMPARE(g->BitmapsOk, !rebuilds);
  g->RenderToImage(Magenta);
  set();
  QVERIFY(g->BitmapsOk);
}

void TestBlinkGauge::staysSquare_data() {
  QTest::addColumn<QRect>("set");
  QTest::addColumn<QSize>("size");
  QTest::newRow("width 120") << QRect(0, 0, 120, 200) << QSize(120, 120);
  QTest::newRow("height 90") << QRect(0, 0, 200, 90) << QSize(90, 90);
  QTest::newRow("both, the width wins") << QRect(5, 5, 50, 70) << QSize(50, 50);
  QTest::newRow("below the minimum") << QRect(0, 0, 1, 200) << QSize(2, 2);
}

void TestBlinkGauge::staysSquare() {
  QFETCH(QRect, set);
  QFETCH(QSize, size);
  auto g = Gauge();
  g->SetBounds(set.x(), set.y(), set.width(), set.height());
  QCOMPARE(g->size(), size);
  // Through the single setters too.
  auto h = Gauge();
  h->SetWidth(120);
  QCOMPARE(h->size(), QSize(120, 120));
  h->SetHeight(90);
  QCOMPARE(h->size(), QSize(90, 90));
}

void TestBlinkGauge::pointerAngle_data() {
  QTest::addColumn<double>("position");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<bool>("noRange");
  QTest::addColumn<double>("angle");
  QTest::newRow("above Maximum: 5 past EndAngle") << 150.0 << false << false << 425.0;
  QTest::newRow("below Minimum: 5 before StartAngle") << -20.0 << false << false << 115.0;
  QTest::newRow("Maximum equal to Minimum: StartAngle") << 5e19 << false << true << 120.0;
  QTest::newRow("in range") << 50.0 << false << false << 270.0;
  QTest::newRow("reversed, at Minimum: EndAngle") << 0.0 << true << false << 420.0;
  QTest::newRow("reversed, above Maximum") << 150.0 << true << false << 115.0;
}

void TestBlinkGauge::pointerAngle() {
  QFETCH(double, position);
  QFETCH(bool, reverse);
  QFETCH(bool, noRange);
  QFETCH(double, angle);
  auto g = BarePointer(ptrLine, plNone, position);
  g->SetReverse(reverse);
  if (noRange) {
    // 1e20 - 1 is 1e20 again: Minimum stays equal to Maximum.
    g->SetMaximum(1e20);
    g->SetMinimum(1e20);
    QCOMPARE(g->Minimum(), g->Maximum());
  }
  QCOMPARE(g->PointerAngle(), angle);
  // The tip lies at the middle of the sector band, radius 100 - (4 + 1.5 * 15) = 73.5, in that
  // direction: the line (7.5 wide) is inked just inside it, not 6 degrees to either side (7.5
  // pixels off its axis), and not beyond it.
  const TRendered r = Rendered(*g, Magenta);
  const auto inked = [&r](QPoint at) { return r.PixelAt(at.x(), at.y()).green() > 64; };
  QVERIFY(inked(AtAngle(72, angle)));
  QVERIFY(!inked(AtAngle(72, angle - 6)));
  QVERIFY(!inked(AtAngle(72, angle + 6)));
  QVERIFY(!inked(AtAngle(76, angle)));
}

void TestBlinkGauge::reverseMirrorsSectors_data() {
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<QColor>("atStart");
  QTest::addColumn<QColor>("atEnd");
  QTest::newRow("forward: Sector1Color at StartAngle") << false << QColor(0, 128, 0) << QColor(128, 0, 0);
  QTest::newRow("reversed: Sector5Color at StartAngle") << true << QColor(128, 0, 0) << QColor(0, 128, 0);
}

void TestBlinkGauge::reverseMirrorsSectors() {
  QFETCH(bool, reverse);
  QFETCH(QColor, atStart);
  QFETCH(QColor, atEnd);
  auto g = Gauge();
  g->SetScaleLines(false);
  g->SetSector4(90);
  g->SetSector3(70);
  g->SetSector2(40);
  g->SetSector1(10);
  g->SetReverse(reverse);
  g->SetPosition(50);
  const TRendered r = Rendered(*g, Magenta);
  // The middle of the sector band, a few degrees inside either end of the scale.
  QCOMPARE(r.PixelAt(AtAngle(73.5, 126).x(), AtAngle(73.5, 126).y()), atStart);
  QCOMPARE(r.PixelAt(AtAngle(73.5, 414).x(), AtAngle(73.5, 414).y()), atEnd);
  // The yellow third sector lies at 40 % .. 70 % of the way from StartAngle, or 30 % .. 60 %
  // reversed.
  const double yellow = reverse ? 120 + 0.55 * 300 : 120 + 0.45 * 300;
  QCOMPARE(r.PixelAt(AtAngle(73.5, yellow).x(), AtAngle(73.5, yellow).y()), QColor(255, 255, 0));
  // Minimum lies at EndAngle when reversed.
  g->SetPosition(0);
  QCOMPARE(g->PointerAngle(), reverse ? 420.0 : 120.0);
}

void TestBlinkGauge::valueFromMouseAngle_data() {
  QTest::addColumn<double>("angle");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<double>("value");
  QTest::newRow("straight up") << 270.0 << false << 50.0;
  QTest::newRow("just left of straight down") << 100.0 << false << -6.67;
  QTest::newRow("just right of straight down: past the end") << 80.0 << false << 106.67;
  QTest::newRow("reversed, just left of straight down") << 100.0 << true << 106.67;
  QTest::newRow("at the start") << 120.0 << false << 0.0;
}

void TestBlinkGauge::valueFromMouseAngle() {
  QFETCH(double, angle);
  QFETCH(bool, reverse);
  QFETCH(double, value);
  QWidget page;
  page.resize(300, 300);
  auto g = Gauge(200, &page);
  g->SetReadOnly(false);
  g->SetReverse(reverse);
  page.show();
  const QPoint at = AtAngle(90, angle);
  Send(*g, QEvent::MouseButtonPress, at, Qt::LeftButton);
  // 90 pixels out, the angle is right within a third of a degree: a tenth of a value.
  QVERIFY2(qAbs(g->Position() - value) < 0.15, qPrintable(QString::number(g->Position())));
  Send(*g, QEvent::MouseButtonRelease, at, Qt::NoButton);
  QVERIFY(!g->MouseDown);
}

void TestBlinkGauge::faceInPageColorIsTransparent_data() {
  QTest::addColumn<TColor>("page");
  QTest::addColumn<TColor>("face");
  QTest::addColumn<bool>("shows");
  QTest::newRow("face of the page colour") << TColor(0x808000) << TColor(0x808000) << false;
  QTest::newRow("face of another colour") << TColor(0x808000) << TColor(0x00C0C0) << true;
  QTest::newRow("black face on a black page") << clBlack << clBlack << false;
}

void TestBlinkGauge::faceInPageColorIsTransparent() {
  QFETCH(TColor, page);
  QFETCH(TColor, face);
  QFETCH(bool, shows);
  SetMapPageColor(page);
  auto g = Gauge();
  g->SetBackColor(face);
  g->SetPosition(0);
  const TRendered r = Rendered(*g, Magenta);
  // Inside the dial, clear of the sectors, the ticks, the pointer and the cap.
  for (const QPoint at : {QPoint(100, 60), QPoint(130, 120), QPoint(70, 130)})
    QCOMPARE(r.PixelAt(at.x(), at.y()) == QColorOf(face), shows);
  if (!shows)
    QCOMPARE(r.PixelAt(100, 60), Magenta);
  // The corners outside the dial show the page through in any case.
  QCOMPARE(r.PixelAt(2, 2), Magenta);
}

void TestBlinkGauge::pointerTail_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("inkTo");
  QTest::addColumn<int>("bareFrom");
  // Pointing straight up: the tail runs straight down from the centre (100, 100).
  QTest::newRow("ptrLine, plNone: to the centre") << int(ptrLine) << int(plNone) << 97 << 103;
  QTest::newRow("ptrArrowHead, plNone: tail rx / 5") << int(ptrArrowHead) << int(plNone) << 112 << 118;
  QTest::newRow("ptrLine, plShort: rx / 3") << int(ptrLine) << int(plShort) << 122 << 128;
  QTest::newRow("ptrLine, plToOtherSide: rx") << int(ptrLine) << int(plToOtherSide) << 171 << 177;
}

void TestBlinkGauge::pointerTail() {
  QFETCH(int, type);
  QFETCH(int, length);
  QFETCH(int, inkTo);
  QFETCH(int, bareFrom);
  auto g = BarePointer(TPointerType(type), TPointerLength(length), 50);
  const TRendered r = Rendered(*g, Magenta);
  QVERIFY2(r.PixelAt(100, inkTo) != Magenta, qPrintable(Describe(r.PixelAt(100, inkTo))));
  for (int y = bareFrom; y < 200; ++y)
    QCOMPARE(r.PixelAt(100, y), Magenta);
}

void TestBlinkGauge::pointerCaps_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("minWidth");
  QTest::addColumn<int>("maxWidth");
  // Pointing straight up, the tip 73.5 above the centre at row 26. A line of width w with an
  // arrow anchor ends in a triangle of sides 2w whose base lies w * sqrt(3) behind the tip; a
  // square anchor is a square of side w * sqrt(2) on the end; a triangle cap ends the line in a
  // point w / 2 beyond it.
  QTest::newRow("ptrLine: 7.5 wide") << int(ptrLine) << 50 << 7 << 9;
  QTest::newRow("ptrNArrow: shaft 8") << int(ptrNArrow) << 60 << 7 << 10;
  QTest::newRow("ptrNArrow: head 12 below the tip") << int(ptrNArrow) << 38 << 12 << 16;
  QTest::newRow("ptrArrow: shaft 15") << int(ptrArrow) << 70 << 14 << 17;
  QTest::newRow("ptrArrow: head 22 below the tip") << int(ptrArrow) << 48 << 23 << 28;
  QTest::newRow("ptrWArrow: shaft 22") << int(ptrWArrow) << 80 << 21 << 24;
  QTest::newRow("ptrWArrow: head 34 below the tip") << int(ptrWArrow) << 60 << 37 << 42;
  // The wind arrow runs from 43.5 above the centre to the full radius below it, pointing down.
  QTest::newRow("ptrWind: square at the top end") << int(ptrWind) << 50 << 30 << 34;
  QTest::newRow("ptrWind: shaft 22.5") << int(ptrWind) << 100 << 21 << 25;
  QTest::newRow("ptrWind: arrow at the bottom end") << int(ptrWind) << 150 << 25 << 30;
  QTest::newRow("ptrWind: nothing above the square") << int(ptrWind) << 36 << 0 << 0;
  // The sword's line ends 66 above the centre, its point 7.5 further.
  QTest::newRow("ptrSword: blade 15") << int(ptrSword) << 50 << 14 << 17;
  QTest::newRow("ptrSword: point") << int(ptrSword) << 30 << 5 << 9;
  QTest::newRow("ptrSword: beyond the point") << int(ptrSword) << 25 << 0 << 0;
}

void TestBlinkGauge::pointerCaps() {
  QFETCH(int, type);
  QFETCH(int, row);
  QFETCH(int, minWidth);
  QFETCH(int, maxWidth);
  auto g = BarePointer(TPointerType(type), plNone, 50);
  const TRendered r = Rendered(*g, Magenta);
  const int width = InkWidth(r, row);
  QVERIFY2(width >= minWidth && width <= maxWidth, qPrintable(QString::number(width)));
}

void TestBlinkGauge::potMeterKnob() {
  auto g = BarePointer(ptrPotMeter, plNone, 50);
  const TRendered r = Rendered(*g, Magenta);
  // The knob inset by M + 2 SW = 34: lighter towards the control's top left, where the gradient
  // is centred, the grey itself at its far edge.
  const QColor nearLight = r.PixelAt(60, 60);
  const QColor far = r.PixelAt(140, 140);
  QVERIFY2(nearLight.red() > far.red() + 30, qPrintable(Describe(nearLight) + Describe(far)));
  QVERIFY(qAbs(far.red() - 128) <= 8);
  QCOMPARE(r.PixelAt(100, 32), Magenta);
  QVERIFY(r.PixelAt(100, 36) != Magenta);
  // The dot in the font colour, 2 SW across, at 73.5 - 30 = 43.5 above the centre.
  QCOMPARE(r.PixelAt(100, 57), QColor(0, 0, 0));
  QVERIFY(r.PixelAt(100, 57 - 16) != QColor(0, 0, 0));
}

void TestBlinkGauge::minorTicks_data() {
  QTest::addColumn<int>("minor");
  QTest::addColumn<bool>("drawn");
  QTest::newRow("0") << 0 << false;
  QTest::newRow("1") << 1 << false;
  QTest::newRow("2") << 2 << true;
}

void TestBlinkGauge::minorTicks() {
  QFETCH(int, minor);
  QFETCH(bool, drawn);
  // Black ticks on a black page would be keyed out where they are pure: a coloured page.
  SetMapPageColor(0x808000);
  auto g = Gauge();
  g->SetSectors(false);
  g->SetCenterVisible(false);
  g->SetMinorTicks(minor);
  g->SetPosition(50);
  const TRendered r = Rendered(*g, Magenta);
  // From the rim's inner edge (radius 81) inwards: majors 15 long every 30 degrees, minors 7.5.
  QVERIFY(Darkest(r, AtAngle(78, 150), 1) < 170);
  QCOMPARE(Darkest(r, AtAngle(78, 135), 1) < 170, drawn);
  QVERIFY(Darkest(r, AtAngle(70, 135), 1) > 200);
}

void TestBlinkGauge::noTickSpacing_data() {
  QTest::addColumn<int>("majors");
  QTest::addColumn<int>("end");
  QTest::addColumn<bool>("mouseValue");
  QTest::newRow("MajorTicks 0") << 0 << 420 << true;
  QTest::newRow("EndAngle equal to StartAngle") << 10 << 120 << false;
}

void TestBlinkGauge::noTickSpacing() {
  QFETCH(int, majors);
  QFETCH(int, end);
  QFETCH(bool, mouseValue);
  SetMapPageColor(0x808000);
  QWidget page;
  page.resize(300, 300);
  auto g = Gauge(200, &page);
  g->SetMajorTicks(majors);
  g->SetEndAngle(end);
  g->SetReadOnly(false);
  const TRendered r = Rendered(*g, Magenta);
  // No dark pixel anywhere: the ticks are the only black of the dial.
  QVERIFY(
      !InkBounds(r, r.Image.rect(), [&r](int x, int y) { return r.PixelAt(x, y).value() < 60; }).isValid());
  QCOMPARE(ReadLog(), QString());
  page.show();
  Send(*g, QEvent::MouseButtonPress, AtAngle(90, 270), Qt::LeftButton);
  QCOMPARE(qAbs(g->Position() - 50) < 0.15, mouseValue);
  QCOMPARE(g->Position() == 33.33, !mouseValue);
  QCOMPARE(ReadLog(), QString());
}

void TestBlinkGauge::centreCapOverPivot() {
  // The cap, lightest in its middle, lies over the pointer's pivot; without it the pointer shows.
  auto g = Gauge();
  g->SetPosition(50);
  const TRendered with = Rendered(*g, Magenta);
  QVERIFY2(with.PixelAt(100, 100).red() >= 200, qPrintable(Describe(with.PixelAt(100, 100))));
  // Its edge, SW out, is the grey of the pointer, and the face lies beyond it.
  QVERIFY(qAbs(with.PixelAt(100, 113).red() - 128) < 40);
  QCOMPARE(with.PixelAt(100, 118), QColor(240, 240, 240));
  g->SetCenterVisible(false);
  const TRendered without = Rendered(*g, Magenta);
  QVERIFY2(without.PixelAt(100, 100).red() < 170, qPrintable(Describe(without.PixelAt(100, 100))));
}

void TestBlinkGauge::highlightAtDialSize() {
  // The blink highlight draws the dial once more at the dial's own size: it changes the rim and
  // nothing outside the dial's circle. On the black page the highlight leaves the page's pixels out.
  auto g = Gauge();
  g->SetPosition(50);
  const TRendered normal = Rendered(*g, Magenta);
  g->BlinkState = true;
  const TRendered light = Rendered(*g, Magenta);
  QVERIFY(light.PixelAt(100, 9) != normal.PixelAt(100, 9));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (std::hypot(x + 0.5 - 100, y + 0.5 - 100) > 97)
        QCOMPARE(light.PixelAt(x, y), normal.PixelAt(x, y));
  QCOMPARE(g->BackGround.size(), QSize(200, 200));
}

void TestBlinkGauge::failedDialKeepsTheOld() {
  // Minimum equal to Maximum puts the sector limits at no angle: the dial's drawing fails, is
  // logged, and the dial drawn before stays.
  auto g = Gauge(100);
  g->RenderToImage(Magenta);
  const qint64 before = g->ScaleBmp.cacheKey();
  g->SetMaximum(1e20);
  g->SetMinimum(1e20);
  g->RenderToImage(Magenta);
  QVERIFY(g->BitmapsOk);
  QCOMPARE(g->ScaleBmp.cacheKey(), before);
  const QStringList lines = ReadLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 1);
  QVERIFY2(lines[0].contains(QStringLiteral(" proc: BlinkGauge.DrawBackGround  name: Gauge_1_7  msg: ")),
           qPrintable(lines[0]));
}

void TestBlinkGauge::fastAntiAliasPicture() {
  // Each pixel the average of its 4 x 4 block, channel by channel, truncated.
  QImage source(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      source.setPixel(x, y, qRgb(x < 4 ? 10 : 200, y * 10 + x, (x + y) % 2 == 0 ? 255 : 0));
  source.setPixel(0, 0, qRgb(25, 0, 255));
  QImage destination(2, 2, QImage::Format_RGB32);
  TBlinkGauge::FastAntiAliasPicture(source, destination);
  // Red: fifteen 10s and a 25 sum to 175, 175 / 16 = 10.
  QCOMPARE(destination.pixel(0, 0), qRgb(10, (0 + 10 + 20 + 30) / 4 + 1, 127));
  QCOMPARE(destination.pixel(1, 1), qRgb(200, (40 + 50 + 60 + 70) / 4 + 5, 127));
  // A smaller destination reads the top-left part of the source only.
  QImage one(1, 1, QImage::Format_RGB32);
  TBlinkGauge::FastAntiAliasPicture(source, one);
  QCOMPARE(one.pixel(0, 0), destination.pixel(0, 0));
  // A source too small for the destination is refused.
  QImage big(3, 3, QImage::Format_RGB32);
  QVERIFY_THROWS_EXCEPTION(std::range_error, TBlinkGauge::FastAntiAliasPicture(source, big));
}

void TestBlinkGauge::clockwiseArcs_data() {
  QTest::addColumn<double>("from");
  QTest::addColumn<double>("to");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("span");
  // Qt's angles in sixteenths of a degree, counter-clockwise on the screen: the clockwise quarter
  // from three o'clock to six o'clock starts at 0 and spans -90 degrees.
  QTest::newRow("quarter, three to six") << 0.0 << 90.0 << 0 << -1440;
  QTest::newRow("over the top, 120 to 420") << 120.0 << 420.0 << 240 * 16 << -300 * 16;
  QTest::newRow("equal rays: the whole ellipse") << 30.0 << 390.0 << 330 * 16 << -360 * 16;
  QTest::newRow("from six to three, the long way") << 90.0 << 0.0 << 270 * 16 << -270 * 16;
}

void TestBlinkGauge::clockwiseArcs() {
  QFETCH(double, from);
  QFETCH(double, to);
  QFETCH(int, start);
  QFETCH(int, span);
  const TArcAngles a = ClockwiseArcOf(QPoint(400, 400), from, to);
  // The rays run through whole pixels 100 out: within a degree of the exact angles.
  QVERIFY2(qAbs(a.Start - start) <= 16, qPrintable(QString::number(a.Start)));
  QVERIFY2(qAbs(a.Span - span) <= 16, qPrintable(QString::number(a.Span)));
}

void TestBlinkGauge::golden_data() {
  QTest::addColumn<int>("karima");
  QTest::addColumn<int>("pointer");
  QTest::newRow("gauge-full") << int(k_Full) << int(ptrArrowHead);
  QTest::newRow("gauge-half") << int(k_Half) << int(ptrNArrow);
  QTest::newRow("gauge-none") << int(k_None) << int(ptrSword);
  QTest::newRow("gauge-potmeter") << int(k_Full) << int(ptrPotMeter);
}

void TestBlinkGauge::golden() {
  QFETCH(int, karima);
  QFETCH(int, pointer);
  SetMapPageColor(0x808000);
  auto g = Gauge(120);
  g->SetScaleWidth(10);
  g->SetKarima(TKarima(karima));
  g->SetPointerType(TPointerType(pointer));
  g->SetPointerLength(plShort);
  g->SetSector1(20);
  g->SetPosition(70);
  const QString why = CompareGolden(g->RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestBlinkGauge)
#include "tst_blinkgauge.moc"
