// The path gradient of our own: the blend along the ray from the centre point, a centre outside the
// boundary, the boundary's colours between its points, alpha and gamma, the painter's
// transformation and the boundary as the brush's limit.
#include "InkBounds.h"
#include "PathGradient.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

QPainterPath Square(double x, double y, double side) {
  QPainterPath path;
  path.moveTo(x, y);
  path.lineTo(x + side, y);
  path.lineTo(x + side, y + side);
  path.lineTo(x, y + side);
  path.closeSubpath();
  return path;
}

// 'brush' filling its own boundary on a white 100 x 100 picture, through 'transform'.
QImage Filled(const TPathGradient &brush, const QTransform &transform = QTransform(),
              const QPainterPath *area = nullptr) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setTransform(transform);
  FillPathGradient(p, area ? *area : brush.Path, brush);
  return image;
}

} // namespace

class TestPathGradient : public QObject {
  Q_OBJECT

 private slots:
  void blendAlongTheRay_data();
  void blendAlongTheRay();
  void centreOutside();
  void surroundColorsBetweenPoints();
  void alphaNotPremultiplied();
  void gamma();
  void followsTheTransformation();
  void nothingOutsideTheBoundary();
  void centroid_data();
  void centroid();
};

void TestPathGradient::blendAlongTheRay_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QColor>("expected");
  // A square of 100 centred on (50, 50), black in the centre and blue at the border: a pixel (its
  // middle at + 0.5) at distance d of the half side 50 along its ray is d / 50 of the way to blue.
  QTest::newRow("centre") << QPoint(49, 49) << QColor(0, 0, 3);
  QTest::newRow("half way right") << QPoint(74, 49) << QColor(0, 0, 125);
  QTest::newRow("half way to the corner") << QPoint(74, 74) << QColor(0, 0, 125);
  QTest::newRow("at the border") << QPoint(99, 20) << QColor(0, 0, 252);
}

void TestPathGradient::blendAlongTheRay() {
  QFETCH(QPoint, at);
  QFETCH(QColor, expected);
  TPathGradient brush = TPathGradient::FromPath(Square(0, 0, 100));
  QCOMPARE(brush.CenterPoint, QPointF(50, 50));
  brush.CenterColor = Qt::black;
  brush.SurroundColors = {Qt::blue};
  const QColor got = Filled(brush).pixelColor(at);
  QVERIFY2(Near(got, expected, 2), qPrintable(Describe(got)));
}

void TestPathGradient::centreOutside() {
  // The lamp's shadow: the centre on a corner; the outline point of a pixel is where its ray leaves
  // the square for the last time, at the far side.
  TPathGradient brush;
  brush.Path = Square(0, 0, 100);
  brush.CenterPoint = QPointF(100, 100);
  brush.CenterColor = Qt::black;
  brush.SurroundColors = {Qt::white};
  const QImage image = Filled(brush);
  QVERIFY(Near(image.pixelColor(99, 99), Qt::black, 4));
  QVERIFY(Near(image.pixelColor(0, 0), Qt::white, 4));
  // (50.5, 50.5) is half way from the corner to (0, 0).
  QVERIFY2(Near(image.pixelColor(50, 50), QColor(126, 126, 126), 2),
           qPrintable(Describe(image.pixelColor(50, 50))));
  // (99.5, 0.5) lies on the far edge's ray ... and its own edge: the far crossing counts.
  QVERIFY2(Near(image.pixelColor(99, 0), Qt::white, 4), qPrintable(Describe(image.pixelColor(99, 0))));

  // A centre that is a point of the outline (the lamp's triangle): its ray along the base meets
  // the base's own end.
  QPainterPath triangle;
  triangle.moveTo(0, 99);
  triangle.lineTo(99, 99);
  triangle.lineTo(50, 0);
  triangle.closeSubpath();
  brush.Path = triangle;
  brush.CenterPoint = QPointF(99, 99);
  const QImage t = Filled(brush);
  QVERIFY(Near(t.pixelColor(95, 98), Qt::black, 30));
  QVERIFY(Near(t.pixelColor(2, 98), Qt::white, 8));
}

void TestPathGradient::surroundColorsBetweenPoints() {
  TPathGradient brush = TPathGradient::FromPath(Square(0, 0, 100));
  brush.CenterColor = Qt::black;
  // One colour per point: top left red, top right green, bottom right blue, bottom left white;
  // the closing side runs from white back to red.
  brush.SurroundColors = {Qt::red, Qt::green, Qt::blue, Qt::white};
  const QImage image = Filled(brush);
  QVERIFY(Near(image.pixelColor(1, 0), Qt::red, 12));
  QVERIFY(Near(image.pixelColor(98, 0), Qt::green, 12));
  QVERIFY(Near(image.pixelColor(99, 98), Qt::blue, 12));
  QVERIFY(Near(image.pixelColor(1, 99), Qt::white, 12));
  QVERIFY2(Near(image.pixelColor(50, 0), QColor(126, 126, 0), 6),
           qPrintable(Describe(image.pixelColor(50, 0))));
  QVERIFY2(Near(image.pixelColor(0, 50), QColor(252, 126, 126), 6),
           qPrintable(Describe(image.pixelColor(0, 50))));

  // Fewer colours than points: the rest take the last one.
  brush.SurroundColors = {Qt::red, Qt::green};
  const QImage fewer = Filled(brush);
  QVERIFY(Near(fewer.pixelColor(99, 98), Qt::green, 12));
  QVERIFY(Near(fewer.pixelColor(1, 99), Qt::green, 12));
}

void TestPathGradient::alphaNotPremultiplied() {
  // Opaque red in the centre, transparent blue at the border. Half way the colour is (127, 0, 127)
  // at alpha 127, drawn over white: (191, 127, 191). Blending premultiplied colours would give a
  // pale red (255, 127, 127) instead.
  TPathGradient brush = TPathGradient::FromPath(Square(0, 0, 100));
  brush.CenterColor = Qt::red;
  brush.SurroundColors = {QColor(0, 0, 255, 0)};
  const QColor got = Filled(brush).pixelColor(74, 49);
  QVERIFY2(Near(got, QColor(191, 127, 191), 3), qPrintable(Describe(got)));
}

void TestPathGradient::gamma() {
  // White to black half way: 128 as the colours' own values, 0.5 ^ (1 / 2.2) = 186 in linear light.
  TPathGradient brush = TPathGradient::FromPath(Square(0, 0, 100));
  brush.CenterColor = Qt::white;
  brush.SurroundColors = {Qt::black};
  QVERIFY2(Near(Filled(brush).pixelColor(74, 49), QColor(127, 127, 127), 3),
           qPrintable(Describe(Filled(brush).pixelColor(74, 49))));
  brush.GammaCorrection = true;
  QVERIFY2(Near(Filled(brush).pixelColor(74, 49), QColor(186, 186, 186), 3),
           qPrintable(Describe(Filled(brush).pixelColor(74, 49))));
}

void TestPathGradient::followsTheTransformation() {
  // Brush and area in logical coordinates: scaled by a half, the blend spans the smaller square.
  TPathGradient brush = TPathGradient::FromPath(Square(0, 0, 100));
  brush.CenterColor = Qt::black;
  brush.SurroundColors = {Qt::blue};
  const QImage image = Filled(brush, QTransform::fromScale(0.5, 0.5));
  QCOMPARE(image.pixelColor(60, 20), QColor(Qt::white));
  QVERIFY2(Near(image.pixelColor(37, 24), QColor(0, 0, 128), 4),
           qPrintable(Describe(image.pixelColor(37, 24))));
}

void TestPathGradient::nothingOutsideTheBoundary() {
  TPathGradient brush = TPathGradient::FromPath(Square(20, 20, 40));
  brush.CenterColor = Qt::black;
  brush.SurroundColors = {Qt::black};
  const QPainterPath area = Square(0, 0, 100);
  const QImage image = Filled(brush, QTransform(), &area);
  for (const QPoint &at : {QPoint(10, 10), QPoint(70, 40), QPoint(40, 70), QPoint(19, 40)})
    QCOMPARE(image.pixelColor(at), QColor(Qt::white));
  QCOMPARE(image.pixelColor(40, 40), QColor(Qt::black));
  QCOMPARE(image.pixelColor(20, 59), QColor(Qt::black));
}

void TestPathGradient::centroid_data() {
  QTest::addColumn<QPainterPath>("path");
  QTest::addColumn<QPointF>("centre");
  QPainterPath triangle;
  triangle.moveTo(0, 90);
  triangle.lineTo(60, 90);
  triangle.lineTo(30, 0);
  triangle.closeSubpath();
  QTest::newRow("triangle: two thirds down") << triangle << QPointF(30, 60);
  // The lamp's triangle runs its right side three times; the doubled run encloses nothing.
  QPainterPath doubled;
  doubled.moveTo(0, 90);
  doubled.lineTo(60, 90);
  doubled.lineTo(30, 0);
  doubled.lineTo(60, 90);
  doubled.lineTo(30, 0);
  doubled.lineTo(0, 90);
  doubled.closeSubpath();
  QTest::newRow("lamp triangle") << doubled << QPointF(30, 60);
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(-20, -10, 40, 20));
  QTest::newRow("ellipse") << ellipse << QPointF(0, 0);
  QPainterPath line;
  line.moveTo(0, 0);
  line.lineTo(10, 20);
  QTest::newRow("no area: the mean of the points") << line << QPointF(5, 10);
}

void TestPathGradient::centroid() {
  QFETCH(QPainterPath, path);
  QFETCH(QPointF, centre);
  const QPointF got = PathCentroid(path);
  QVERIFY2(qAbs(got.x() - centre.x()) < 0.01 && qAbs(got.y() - centre.y()) < 0.01,
           qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
}

QTEST_MAIN(TestPathGradient)
#include "tst_pathgradient.moc"
