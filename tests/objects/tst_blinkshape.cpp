// The shape: its setters' clamps, fill level, frame and page colour, rotation and zoom, the path
// builders, the linear gradient modes and the octagon's path gradient, pixel by pixel and against
// golden pictures.
#include "BlinkShape.h"
#include "ErrorLog.h"
#include "InkBounds.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);
const QColor Red(255, 0, 0);

// c1 and c2 of the gradient tests: red 200 and blue 200, so a share t of the way is (200 (1 - t), 0,
// 200 t).
constexpr TColor C1 = 0x0000C8;
constexpr TColor C2 = 0xC80000;

QColor Between(double t) {
  return QColor(qRound(200 * (1 - t)), 0, qRound(200 * t));
}

// A shape at (0, 0) of 'size', filled in plain red (both gradient colours red), without a frame.
std::unique_ptr<TBlinkShape> RedShape(QSize size, TShapeType kind = tst_Rectangle) {
  auto s = std::make_unique<TBlinkShape>();
  s->setObjectName(QStringLiteral("Alakzat_1_7"));
  s->SetBounds(0, 0, size.width(), size.height());
  s->SetShape(kind);
  s->SetAbraColor(0x0000FF);
  s->SetToColor(0x0000FF);
  s->SetNoFrame(true);
  return s;
}

} // namespace

class TestBlinkShape : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void defaults();
  void clamps_data();
  void clamps();
  void setters_data();
  void setters();
  void fillRatio_data();
  void fillRatio();
  void rotationUpright();
  void zoom();
  void frameOnPage_data();
  void frameOnPage();
  void transparentKeepsFrame();
  void polygonPoints_data();
  void polygonPoints();
  void turnedPolygonWithinItsSquare();
  void triangleApex_data();
  void triangleApex();
  void pieIsEmpty();
  void linearModes_data();
  void linearModes();
  void linearBeyondRectangle_data();
  void linearBeyondRectangle();
  void octagon();
  void systemColors();
  void failingBuilderIsLogged();
  void golden_data();
  void golden();

 private:
  QTemporaryDir dir_;
};

void TestBlinkShape::initTestCase() {
  // Before any page was activated the page colour is black.
  QCOMPARE(MapPageColor(), clBlack);
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestBlinkShape::init() {
  SetMapPageColor(clBlack);
  QFile::remove(AbrakLogFileName(ErrorChannel().Now()));
}

void TestBlinkShape::defaults() {
  TBlinkShape s;
  QCOMPARE(s.Shape(), tst_Rectangle);
  QCOMPARE(s.ToColor(), TColor(0x00FFFF));
  QCOMPARE(s.GradientMode(), 1);
  QCOMPARE(s.Radius(), 20);
  QCOMPARE(s.Zoom(), 1.0);
  QVERIFY(!s.Transparent());
  QVERIFY(s.Stretch());
  QCOMPARE(s.FillRatio(), 100);
  for (const TColor c : s.Gradients)
    QCOMPARE(c, TColor(0x008000));
  QCOMPARE(s.AbraColor(), TColor(0x008000));
  QCOMPARE(s.FrameColor(), clBlack);
  QCOMPARE(s.FrameWidth(), 1);
  QVERIFY(!s.NoFrame());
  QVERIFY(s.PolygonPoints().isEmpty());
}

void TestBlinkShape::clamps_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<double>("value");
  QTest::addColumn<double>("stored");
  QTest::newRow("Zoom 0.05 is 1") << 0 << 0.05 << 1.0;
  QTest::newRow("Zoom 2 is 1") << 0 << 2.0 << 1.0;
  QTest::newRow("Zoom 0.1 kept") << 0 << 0.1 << 0.1;
  QTest::newRow("Zoom 0.5 kept") << 0 << 0.5 << 0.5;
  QTest::newRow("GradientMode 9 is 4") << 1 << 9.0 << 4.0;
  QTest::newRow("GradientMode 8 kept") << 1 << 8.0 << 8.0;
  QTest::newRow("GradientMode -1 is 0") << 1 << -1.0 << 0.0;
  QTest::newRow("FillRatio 101 is 100") << 2 << 101.0 << 100.0;
  QTest::newRow("FillRatio -5 is 0") << 2 << -5.0 << 0.0;
  QTest::newRow("FillRatio 0 kept") << 2 << 0.0 << 0.0;
}

void TestBlinkShape::clamps() {
  QFETCH(int, which);
  QFETCH(double, value);
  QFETCH(double, stored);
  TBlinkShape s;
  s.SetFillRatio(50);
  s.SetZoom(0.3);
  s.SetGradientMode(2);
  switch (which) {
  case 0:
    s.SetZoom(value);
    QCOMPARE(s.Zoom(), stored);
    break;
  case 1:
    s.SetGradientMode(int(value));
    QCOMPARE(s.GradientMode(), int(stored));
    break;
  default:
    s.SetFillRatio(int(value));
    QCOMPARE(s.FillRatio(), int(stored));
    break;
  }
}

void TestBlinkShape::setters_data() {
  QTest::addColumn<int>("which");
  QTest::newRow("Shape") << 0;
  QTest::newRow("ToColor") << 1;
  QTest::newRow("GradientMode") << 2;
  QTest::newRow("Radius") << 3;
  QTest::newRow("Zoom") << 4;
  QTest::newRow("Transparent") << 5;
  QTest::newRow("Stretch") << 6;
  QTest::newRow("FillRatio") << 7;
}

void TestBlinkShape::setters() {
  QFETCH(int, which);
  TBlinkShape s;
  s.SetBounds(0, 0, 30, 20);
  int changes = 0;
  s.OnChange = [&changes](TAbra *) { ++changes; };
  const auto set = [&] {
    switch (which) {
    case 0:
      return s.SetShape(tst_Circle);
    case 1:
      return s.SetToColor(0x123456);
    case 2:
      return s.SetGradientMode(5);
    case 3:
      return s.SetRadius(7);
    case 4:
      return s.SetZoom(0.5);
    case 5:
      return s.SetTransparent(true);
    case 6:
      return s.SetStretch(false);
    default:
      return s.SetFillRatio(40);
    }
  };
  s.RenderToImage(Magenta);
  set();
  QVERIFY(!s.BitmapsOk);
  s.RenderToImage(Magenta);
  set();
  QVERIFY(s.BitmapsOk);
  // The shape's own setters fire no OnChange.
  QCOMPARE(changes, 0);
}

void TestBlinkShape::fillRatio_data() {
  QTest::addColumn<int>("ratio");
  QTest::addColumn<QList<QPoint>>("filled");
  QTest::addColumn<QList<QPoint>>("empty");
  QTest::newRow("0: only the frame") << 0 << QList<QPoint>{} << QList<QPoint>{{50, 50}, {50, 98}, {1, 1}};
  QTest::newRow("100: the whole shape")
      << 100 << QList<QPoint>{{50, 50}, {1, 1}, {98, 98}, {50, 1}} << QList<QPoint>{};
  QTest::newRow("30: from y = 70 down")
      << 30 << QList<QPoint>{{50, 80}, {50, 70}, {1, 98}} << QList<QPoint>{{50, 60}, {50, 69}, {1, 1}};
}

void TestBlinkShape::fillRatio() {
  QFETCH(int, ratio);
  QFETCH(QList<QPoint>, filled);
  QFETCH(QList<QPoint>, empty);
  auto s = RedShape(QSize(100, 100));
  s->SetNoFrame(false);
  s->SetFrameColor(clWhite);
  s->SetFillRatio(ratio);
  const TRendered r = Rendered(*s, Magenta);
  for (const QPoint &at : filled)
    QVERIFY2(r.PixelAt(at.x(), at.y()) == Red, qPrintable(Describe(r.PixelAt(at.x(), at.y()))));
  for (const QPoint &at : empty)
    QCOMPARE(r.PixelAt(at.x(), at.y()), Magenta);
  // The frame is drawn whole, whatever the level.
  for (const QPoint &at : {QPoint(0, 50), QPoint(99, 50), QPoint(50, 0), QPoint(50, 99), QPoint(0, 0)})
    QCOMPARE(r.PixelAt(at.x(), at.y()), QColor(Qt::white));
}

void TestBlinkShape::rotationUpright() {
  QWidget page;
  auto s = RedShape(QSize(100, 40));
  s->setParent(&page);
  s->SetRotation(90);
  QCOMPARE(s->size(), QSize(108, 108));
  const TRendered r = Rendered(*s, Magenta);
  QCOMPARE(r.PixelAt(54, 10), Red);
  QCOMPARE(r.PixelAt(20, 54), Magenta);
  // The upright rectangle R (39 x 99 of the origin's 40 x 100), about the centre.
  QCOMPARE(InkBounds(r), QRect(35, 4, 39, 99));
}

void TestBlinkShape::zoom() {
  auto s = RedShape(QSize(100, 60));
  s->SetZoom(0.5);
  // Half the size about the centre.
  QCOMPARE(InkBounds(Rendered(*s, Magenta)), QRect(25, 15, 50, 30));
}

void TestBlinkShape::frameOnPage_data() {
  QTest::addColumn<uint>("page");
  QTest::addColumn<uint>("frame");
  QTest::addColumn<QColor>("seen");
  // The page colour is the picture's key colour: a black frame (drawn without smoothing) on a
  // black page is keyed out with the page.
  QTest::newRow("black frame, black page") << uint(clBlack) << uint(clBlack) << Magenta;
  QTest::newRow("0x010101 frame, black page") << uint(clBlack) << 0x010101u << QColor(1, 1, 1);
  QTest::newRow("black frame, grey page") << 0x808080u << uint(clBlack) << QColor(Qt::black);
  QTest::newRow("grey frame, grey page") << 0x808080u << 0x808080u << Magenta;
}

void TestBlinkShape::frameOnPage() {
  QFETCH(uint, page);
  QFETCH(uint, frame);
  QFETCH(QColor, seen);
  SetMapPageColor(page);
  auto s = RedShape(QSize(60, 40));
  s->SetNoFrame(false);
  s->SetFrameColor(frame);
  const TRendered r = Rendered(*s, Magenta);
  for (const QPoint &at : {QPoint(0, 20), QPoint(59, 20), QPoint(30, 0), QPoint(30, 39)})
    QCOMPARE(r.PixelAt(at.x(), at.y()), seen);
  QCOMPARE(r.PixelAt(30, 20), Red);
}

void TestBlinkShape::transparentKeepsFrame() {
  for (const TShapeType kind : {tst_Rectangle, tst_Circle, tst_RoundRectangle, tst_Triangle}) {
    auto s = RedShape(QSize(60, 40), kind);
    s->SetNoFrame(false);
    s->SetFrameColor(clWhite);
    s->SetTransparent(true);
    const TRendered r = Rendered(*s, Magenta);
    const auto in = [&r](const QColor &c) {
      return InkBounds(r, r.Image.rect(), [&r, &c](int x, int y) { return r.PixelAt(x, y) == c; });
    };
    QVERIFY2(in(Red).isEmpty(), qPrintable(QString::number(kind)));
    // The frame of a one-pixel pen reaches R's right and bottom edge (x + w, y + h) too.
    QVERIFY2(in(Qt::white) == QRect(0, 0, 60, 40), qPrintable(QString::number(kind)));
  }
  // Without a frame of their own, the line kinds draw nothing at all.
  auto line = RedShape(QSize(60, 40), tst_LineLeft);
  line->SetNoFrame(false);
  line->SetTransparent(true);
  QVERIFY(!Rendered(*line, Magenta).InkIn(QRect(0, 0, 60, 40)));
}

void TestBlinkShape::polygonPoints_data() {
  QTest::addColumn<bool>("originFirst");
  QTest::addColumn<bool>("stretch");
  QTest::addColumn<int>("originWidth");
  QTest::newRow("origin recorded, stretched") << true << true << 150;
  QTest::newRow("no origin yet, stretched") << false << true << 0;
  QTest::newRow("origin recorded, not stretched") << true << false << 150;
}

void TestBlinkShape::polygonPoints() {
  QFETCH(bool, originFirst);
  QFETCH(bool, stretch);
  QFETCH(int, originWidth);
  auto s = RedShape(QSize(100, 100), tst_Polygon);
  s->SetStretch(stretch);
  if (originFirst)
    s->RenderToImage(Magenta); // records the origin
  s->SetPolygonPoints({QPoint(0, 0), QPoint(150, 20), QPoint(30, 60)});
  QVERIFY(!s->BitmapsOk);
  QCOMPARE(s->size(), QSize(150, 100));
  QCOMPARE(s->OriginWidth, originWidth);
  QCOMPARE(s->OriginHeight, originFirst ? 100 : 0);
  // Points never shrink the shape.
  s->SetPolygonPoints({QPoint(0, 0), QPoint(10, 10), QPoint(0, 10)});
  QCOMPARE(s->size(), QSize(150, 100));
  s->SetPolygonPoints({QPoint(0, 0), QPoint(150, 20), QPoint(30, 60)});

  const TRendered r = Rendered(*s, Magenta);
  // Stretched, x is scaled by 149 / 150 and y by 99 / 60: the tip (150, 20) lands on (149, 33), the
  // third point on the last row.
  const QRect ink = InkBounds(r);
  if (stretch) {
    QVERIFY(r.InkIn(QRect(146, 30, 4, 7)));
    QCOMPARE(ink.bottom(), 98);
    QVERIFY2(qAbs(ink.right() - 148) <= 1, qPrintable(QString::number(ink.right())));
  } else {
    QVERIFY2(qAbs(ink.bottom() - 59) <= 1, qPrintable(QString::number(ink.bottom())));
  }
}

void TestBlinkShape::triangleApex_data() {
  QTest::addColumn<int>("radius");
  QTest::newRow("radius 0: isosceles") << 0;
  QTest::newRow("radius 20: 20 right of the centre") << 20;
  QTest::newRow("radius -20: 20 left of the centre") << -20;
}

void TestBlinkShape::triangleApex() {
  QFETCH(int, radius);
  auto s = RedShape(QSize(100, 60), tst_Triangle);
  s->SetRadius(radius);
  const TRendered r = Rendered(*s, Magenta);
  const QRect ink = InkBounds(r);
  // The base along the bottom of R.
  QCOMPARE(ink.bottom(), 58);
  QVERIFY(InkBounds(r, QRect(0, 58, 100, 1)).width() >= 97);
  // The apex: the middle of the topmost row of ink.
  const QRect top = InkBounds(r, QRect(0, ink.top(), 100, 1));
  QVERIFY2(ink.top() <= 1, qPrintable(QString::number(ink.top())));
  QVERIFY2(qAbs((top.left() + top.right()) / 2.0 - (50 + radius)) <= 1.5,
           qPrintable(QStringLiteral("apex row %1 .. %2").arg(top.left()).arg(top.right())));
}

void TestBlinkShape::pieIsEmpty() {
  auto s = RedShape(QSize(40, 40), tst_Pie);
  s->SetNoFrame(false);
  s->SetFrameColor(clWhite);
  QVERIFY(!Rendered(*s, Magenta).InkIn(QRect(0, 0, 40, 40)));
  s->SetErrorFlag(true);
  QVERIFY(Rendered(*s, Magenta).NoInkOutside(QRect(1, 1, 14, 14)));
}

void TestBlinkShape::linearModes_data() {
  QTest::addColumn<int>("mode");
  // Probes of a 101 x 61 rectangle (R: 100 x 60 from (-50, -30)) and the share of the way from c1
  // to c2 each should show; the pixel (x, y) samples the gradient at (x - 50, y - 30).
  QTest::addColumn<QList<QPoint>>("at");
  QTest::addColumn<QList<double>>("share");
  QTest::newRow("0 horizontal") << 0 << QList<QPoint>{{0, 30}, {50, 30}, {99, 30}, {50, 0}}
                                << QList<double>{0, 0.5, 0.99, 0.5};
  QTest::newRow("1 vertical") << 1 << QList<QPoint>{{50, 0}, {50, 30}, {50, 59}, {0, 30}}
                              << QList<double>{0, 0.5, 0.983, 0.5};
  // The diagonal runs corner to corner; its lines of equal colour are parallel to the other
  // diagonal, so the other two corners show the middle colour.
  QTest::newRow("2 forward diagonal") << 2 << QList<QPoint>{{0, 0}, {50, 30}, {99, 59}, {99, 0}, {0, 59}}
                                      << QList<double>{0, 0.5, 0.987, 0.495, 0.492};
  QTest::newRow("3 backward diagonal") << 3 << QList<QPoint>{{99, 0}, {50, 30}, {0, 59}, {0, 0}, {99, 59}}
                                       << QList<double>{0.005, 0.5, 0.992, 0.5, 0.497};
  // Mirrored at the centre line: c1 there, c2 at both edges.
  QTest::newRow("4 horizontal mirrored")
      << 4 << QList<QPoint>{{50, 30}, {0, 30}, {99, 30}, {25, 30}, {75, 30}}
      << QList<double>{0, 1, 0.98, 0.5, 0.5};
  QTest::newRow("5 vertical mirrored")
      << 5 << QList<QPoint>{{50, 30}, {50, 0}, {50, 59}, {50, 15}} << QList<double>{0, 1, 0.967, 0.5};
  QTest::newRow("6 forward diagonal mirrored")
      << 6 << QList<QPoint>{{50, 30}, {0, 0}, {99, 59}, {99, 0}, {0, 59}}
      << QList<double>{0, 1, 0.973, 0.01, 0.017};
  // From the centre cell's top-right corner to its bottom-left one: the centre is half way.
  QTest::newRow("7 backward diagonal mirrored")
      << 7 << QList<QPoint>{{99, 30}, {50, 59}, {50, 30}} << QList<double>{0.01, 0.983, 0.5};
}

void TestBlinkShape::linearModes() {
  QFETCH(int, mode);
  QFETCH(QList<QPoint>, at);
  QFETCH(QList<double>, share);
  TBlinkShape s;
  s.SetBounds(0, 0, 101, 61);
  s.SetNoFrame(true);
  s.SetAbraColor(C1);
  s.SetToColor(C2);
  s.SetGradientMode(mode);
  const TRendered r = Rendered(s, Magenta);
  for (qsizetype i = 0; i < at.size(); ++i) {
    const QColor got = r.PixelAt(at[i].x(), at[i].y());
    QVERIFY2(Near(got, Between(share[i]), 4),
             qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                            .arg(at[i].x())
                            .arg(at[i].y())
                            .arg(Describe(got), Describe(Between(share[i])))));
  }
  // Outside R nothing: its last column and row belong to the frame.
  QCOMPARE(r.PixelAt(100, 30), Magenta);
  QCOMPARE(r.PixelAt(50, 60), Magenta);
}

void TestBlinkShape::linearBeyondRectangle_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<double>("share");
  // Pixel (31, 71) of a 100 x 20 line turned 90 degrees lies at (20, 20) of the turned space, 1.58
  // of R's height (19, from y = -10) into the vertical gradient: the plain modes repeat there, the
  // mirrored ones (from y = 0 over 9.5) turn back.
  QTest::newRow("1 repeats") << 1 << 0.5789;
  QTest::newRow("5 mirrors") << 5 << 0.1053;
}

void TestBlinkShape::linearBeyondRectangle() {
  QFETCH(int, mode);
  QFETCH(double, share);
  TBlinkShape s;
  s.SetBounds(0, 0, 100, 20);
  s.SetShape(tst_LineLeft);
  s.SetAbraColor(C1);
  s.SetToColor(C2);
  s.SetGradientMode(mode);
  s.SetRotation(90);
  QCOMPARE(s.size(), QSize(102, 102));
  const QColor got = Rendered(s, Magenta).PixelAt(31, 71);
  QVERIFY2(Near(got, Between(share), 4), qPrintable(Describe(got)));
}

void TestBlinkShape::octagon() {
  TBlinkShape s;
  s.SetBounds(0, 0, 101, 101);
  s.SetNoFrame(true);
  s.SetGradientMode(8);
  s.Gradients = {0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0x0080FF};
  const TRendered r = Rendered(s, Magenta);
  QVERIFY2(Near(r.PixelAt(50, 50), QColor(32, 32, 32), 2), qPrintable(Describe(r.PixelAt(50, 50))));
  // Beside each point of the octagon, clockwise from the top centre, its colour.
  const QList<QPoint> near = {{50, 2}, {98, 2}, {98, 50}, {98, 98}, {50, 98}, {2, 98}, {2, 50}, {2, 2}};
  for (int i = 0; i < 8; ++i) {
    const QColor expected = QColorOf(s.Gradients[size_t(i + 1)]);
    const QColor got = r.PixelAt(near[i].x(), near[i].y());
    QVERIFY2(Near(got, expected, 20), qPrintable(QStringLiteral("Gradients%1 at (%2, %3): %4")
                                                     .arg(i + 1)
                                                     .arg(near[i].x())
                                                     .arg(near[i].y())
                                                     .arg(Describe(got))));
  }
  // Half way between the top centre (red) and the top right (yellow) point: orange.
  QVERIFY2(Near(r.PixelAt(75, 1), QColor(255, 128, 0), 20), qPrintable(Describe(r.PixelAt(75, 1))));
}

void TestBlinkShape::systemColors() {
  // System colours are drawn in their red-green-blue value, opaque, in every gradient mode.
  for (const int mode : {1, 8}) {
    TBlinkShape s;
    s.SetBounds(0, 0, 40, 30);
    s.SetNoFrame(true);
    s.SetGradientMode(mode);
    s.SetAbraColor(clBtnFace);
    s.SetToColor(clBtnFace);
    s.Gradients.fill(clWindow);
    const QColor expected = mode == 8 ? QColor(255, 255, 255) : QColor(240, 240, 240);
    QCOMPARE(Rendered(s, Magenta).PixelAt(20, 15), expected);
  }
}

void TestBlinkShape::failingBuilderIsLogged() {
  // Points of negative x only: maxX is -1, the scale -(W - 1), and x = -2e9 scaled is no int.
  auto s = RedShape(QSize(100, 100), tst_Polygon);
  s->SetNoFrame(false);
  s->SetPolygonPoints({QPoint(-1, 1), QPoint(-2000000000, 1), QPoint(-1, 50)});
  const TRendered r = Rendered(*s, Magenta);
  // The paint goes on without the polygon.
  QVERIFY(s->BitmapsOk);
  QVERIFY(!r.InkIn(QRect(0, 0, 100, 100)));
  const QStringList lines = ReadLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 1);
  QVERIFY2(lines[0].startsWith(QStringLiteral(
               "abrak ERROR 2024.03.05 14:07:09:042 proc: CreatePolygon   name: Alakzat_1_7  msg: A(z) ")),
           qPrintable(lines[0]));
}

void TestBlinkShape::turnedPolygonWithinItsSquare() {
  // An arrow over 70 x 47 turned by 30 lives in the square of its diagonal (84 x 84); it is
  // stretched over its own box, so all of it lies within the circle of that diagonal and none of
  // it reaches the square's edges (once it was stretched over the square and lost its corners).
  QWidget page;
  auto s = RedShape(QSize(70, 47), tst_Polygon);
  s->setParent(&page);
  s->SetPolygonPoints({QPoint(0, 12), QPoint(45, 12), QPoint(45, 0), QPoint(69, 23), QPoint(45, 46),
                       QPoint(45, 34), QPoint(0, 34)});
  s->SetRotation(30);
  QCOMPARE(s->size(), QSize(84, 84));
  const TRendered r = Rendered(*s, Magenta);
  const QRect ink = InkBounds(r);
  QVERIFY2(
      ink.width() >= 60 && QRect(1, 1, 82, 82).contains(ink),
      qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
  for (int y = 0; y < 84; ++y)
    for (int x = 0; x < 84; ++x)
      if (std::hypot(x + 0.5 - 42, y + 0.5 - 42) > 43)
        QVERIFY2(!r.IsInk(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
}

void TestBlinkShape::golden_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("mode");
  for (int mode = 0; mode <= 8; ++mode) {
    QTest::addRow("shape-rectangle-%d", mode) << int(tst_Rectangle) << mode;
    QTest::addRow("shape-ellipse-%d", mode) << int(tst_Circle) << mode;
  }
  QTest::newRow("shape-polygon") << int(tst_Polygon) << 1;
  QTest::newRow("shape-roundrectangle") << int(tst_RoundRectangle) << 2;
  QTest::newRow("shape-triangle") << int(tst_Triangle) << 4;
  QTest::newRow("shape-lineleft") << int(tst_LineLeft) << 0;
  QTest::newRow("shape-lineright") << int(tst_LineRight) << 1;
  QTest::newRow("shape-lineleft-8") << int(tst_LineLeft) << 8;
}

void TestBlinkShape::golden() {
  QFETCH(int, kind);
  QFETCH(int, mode);
  SetMapPageColor(0x808080);
  TBlinkShape s;
  s.SetBounds(0, 0, 80, 50);
  s.SetShape(TShapeType(kind));
  s.SetGradientMode(mode);
  s.SetAbraColor(0x2040E0);
  s.SetToColor(0xE0A020);
  s.SetFrameColor(0x202020);
  s.Gradients = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x404040, 0x0080FF};
  if (kind == tst_LineLeft || kind == tst_LineRight)
    s.SetRadius(8);
  if (kind == tst_RoundRectangle)
    s.SetRadius(30);
  if (kind == tst_Polygon)
    s.SetPolygonPoints({QPoint(0, 12), QPoint(45, 12), QPoint(45, 0), QPoint(70, 23), QPoint(45, 46),
                        QPoint(45, 34), QPoint(0, 34)});
  const QString why = CompareGolden(s.RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestBlinkShape)
#include "tst_blinkshape.moc"
