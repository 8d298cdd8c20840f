// The picture object: the timer rule of its animation period, flow, slot stepping, rotation and
// blinking ticks; slots and loading (tiles, auto size, the "File not found!" picture); the colour
// key; mirror and the turned pictures with their corner table; and a golden picture.
#include "BlinkImage.h"
#include "ObjectHarness.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

Q_DECLARE_METATYPE(tarvindo::TFlowType)

namespace {

const QColor Magenta(255, 0, 255);

// The picture object with its tick open to the tests.
class TTestImage : public TBlinkImage {
 public:
  using TBlinkImage::TBlinkImage;
  using TBlinkImage::TimerEvent;
  using TBlinkImage::TimerProc;
};

QImage Solid(int w, int h, const QColor &c) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return image;
}

// Every pixel its own colour: red from x, green from y.
QImage Ramp(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixelColor(x, y, QColor(20 * x, 30 * y, 100));
  return image;
}

// A picture object of 'w' x 'h' at (0, 0) whose origin is its bounds.
void Place(TBlinkImage &o, int w, int h) {
  o.SetBounds(0, 0, w, h);
  o.NewOrigin();
}

} // namespace

class TestBlinkImage : public QObject {
  Q_OBJECT

 private slots:
  void period_data();
  void period();
  void flowOnBlinkingPicture();
  void hiddenShownAgain();
  void flow_data();
  void flow();
  void flowSteps();
  void flowOffShowsThePictureUnshifted();
  void imageIndex();
  void rotating();
  void blinking();
  void mirror_data();
  void mirror();
  void colourKey_data();
  void colourKey();
  void imageSlots();
  void mozaik();
  void autoSize();
  void loading();
  void notFound();
  void rotateBitmapCorners_data();
  void rotateBitmapCorners();
  void rotateBitmap90Stretches();
  void rotationKeepsBounds();
  void turnedOnceMoreAtAnotherSize();
  void golden_data();
  void golden();
};

void TestBlinkImage::period_data() {
  QTest::addColumn<TFlowType>("flow");
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("blinking");
  QTest::addColumn<bool>("rotating");
  QTest::addColumn<bool>("move");
  QTest::addColumn<int>("storedSpeed");
  QTest::addColumn<int>("period");
  QTest::newRow("Speed 3, blinking") << ft_FlowNone << 3 << 1 << false << false << 3 << 300;
  QTest::newRow("Speed 3, rotating") << ft_FlowNone << 3 << 0 << true << false << 3 << 300;
  QTest::newRow("Speed 3, moving") << ft_FlowNone << 3 << 0 << false << true << 3 << 300;
  QTest::newRow("Speed 0: 50 ms") << ft_FlowNone << 0 << 2 << false << false << 0 << 50;
  QTest::newRow("Speed 150 stored as 100") << ft_FlowNone << 150 << 1 << false << false << 100 << 10000;
  QTest::newRow("Speed -150 stored as -100") << ft_FlowNone << -150 << 0 << true << false << -100 << 10000;
  QTest::newRow("negative Speed by its magnitude") << ft_FlowNone << -3 << 0 << false << true << -3 << 300;
  QTest::newRow("a negative Blinking runs the timer") << ft_FlowNone << 4 << -1 << false << false << 4 << 400;
  QTest::newRow("flow alone: 50 ms") << ft_FlowRight << 7 << 0 << false << false << 7 << 50;
  QTest::newRow("flow and rotating: the period") << ft_FlowRight << 7 << 0 << true << false << 7 << 700;
  QTest::newRow("nothing: no timer") << ft_FlowNone << 7 << 0 << false << false << 7 << 0;
}

void TestBlinkImage::period() {
  QFETCH(TFlowType, flow);
  QFETCH(int, speed);
  QFETCH(int, blinking);
  QFETCH(bool, rotating);
  QFETCH(bool, move);
  QFETCH(int, storedSpeed);
  QFETCH(int, period);
  TTestImage o;
  QCOMPARE(o.Speed(), 1);
  o.SetFlow(flow);
  o.SetSpeed(speed);
  o.SetBlinking(blinking);
  o.SetRotating(rotating);
  o.SetMove(move);
  QCOMPARE(o.Speed(), storedSpeed);
  QCOMPARE(o.TimerPeriod(), period);
  // A first delay of the same period.
  if (period != 0) {
    o.TimerProc();
    QCOMPARE(o.TimerPeriod(), period);
  }
}

void TestBlinkImage::flowOnBlinkingPicture() {
  TTestImage o;
  o.SetSpeed(3);
  o.SetBlinking(1);
  QCOMPARE(o.TimerPeriod(), 300);
  // A flow restarts the timer at 50 ms whatever else is set: the blinking follows it.
  o.SetFlow(ft_FlowLeft);
  QCOMPARE(o.TimerPeriod(), 50);
  o.TimerProc();
  QVERIFY(o.BlinkState);
  QCOMPARE(o.TimerPeriod(), 50);
  // Until the next change of Blinking, Rotating, Move or Speed.
  o.SetSpeed(4);
  QCOMPARE(o.TimerPeriod(), 400);
  // Flow set back to none still starts the 50 ms timer.
  o.SetBlinking(0);
  o.SetFlow(ft_FlowNone);
  QCOMPARE(o.TimerPeriod(), 50);
}

void TestBlinkImage::hiddenShownAgain() {
  QWidget page;
  TTestImage o(&page);
  o.setVisible(false);
  // No timer ran: it stays hidden.
  o.SetBlinking(1);
  QVERIFY(o.isHidden());
  // The running timer is stopped by the change, and the control shown again.
  o.SetRotating(true);
  QVERIFY(!o.isHidden());
  o.setVisible(false);
  o.SetSpeed(5);
  QVERIFY(o.isHidden());
}

void TestBlinkImage::flow_data() {
  QTest::addColumn<TFlowType>("flow");
  QTest::addColumn<int>("poz");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QPoint>("shows");
  // A 10 x 6 picture at its own size: each flow shifts it by FlowPos and wraps it around.
  QTest::newRow("left by 3: column 3 at 0") << ft_FlowLeft << 3 << QPoint(0, 2) << QPoint(3, 2);
  QTest::newRow("left by 3: column 0 at 7") << ft_FlowLeft << 3 << QPoint(7, 2) << QPoint(0, 2);
  QTest::newRow("right by 3: column 0 at 3") << ft_FlowRight << 3 << QPoint(3, 2) << QPoint(0, 2);
  QTest::newRow("right by 3: column 7 at 0") << ft_FlowRight << 3 << QPoint(0, 2) << QPoint(7, 2);
  QTest::newRow("top by 2: row 2 at 0") << ft_FlowTop << 2 << QPoint(4, 0) << QPoint(4, 2);
  QTest::newRow("top by 2: row 0 at 4") << ft_FlowTop << 2 << QPoint(4, 4) << QPoint(4, 0);
  QTest::newRow("bottom by 2: row 0 at 2") << ft_FlowBottom << 2 << QPoint(4, 2) << QPoint(4, 0);
  QTest::newRow("bottom by 2: row 4 at 0") << ft_FlowBottom << 2 << QPoint(4, 0) << QPoint(4, 4);
  QTest::newRow("at the width: unshifted") << ft_FlowRight << 10 << QPoint(4, 2) << QPoint(4, 2);
}

void TestBlinkImage::flow() {
  QFETCH(TFlowType, flow);
  QFETCH(int, poz);
  QFETCH(QPoint, at);
  QFETCH(QPoint, shows);
  TTestImage o;
  Place(o, 10, 6);
  const QImage picture = Ramp(10, 6);
  o.Load(picture, 0, clNone);
  o.SetFlow(flow);
  o.FlowPos = poz;
  QCOMPARE(Rendered(o, Magenta).PixelAt(at.x(), at.y()), picture.pixelColor(shows));
}

void TestBlinkImage::flowSteps() {
  TTestImage o;
  Place(o, 10, 6);
  o.Load(Ramp(10, 6), 0, clNone);
  o.SetFlow(ft_FlowRight);
  o.SetSpeed(3);
  QCOMPARE(o.TimerPeriod(), 50);
  o.RenderToImage(Magenta);
  o.TimerEvent();
  QCOMPARE(o.FlowPos, 3);
  QVERIFY(!o.BitmapsOk);
  o.TimerEvent();
  o.TimerEvent();
  o.TimerEvent();
  QCOMPARE(o.FlowPos, 12);
  // Past the width: from 0 again, at the paint.
  o.RenderToImage(Magenta);
  QCOMPARE(o.FlowPos, 0);
  // -5 flows the other way; below 0 it starts again at the width.
  o.SetSpeed(-5);
  o.TimerEvent();
  QCOMPARE(o.FlowPos, -5);
  o.RenderToImage(Magenta);
  QCOMPARE(o.FlowPos, 10);
  o.TimerEvent();
  o.RenderToImage(Magenta);
  QCOMPARE(o.FlowPos, 5);
}

void TestBlinkImage::flowOffShowsThePictureUnshifted() {
  TTestImage o;
  Place(o, 10, 6);
  const QImage picture = Ramp(10, 6);
  o.Load(picture, 0, clNone);
  o.SetFlow(ft_FlowRight);
  o.FlowPos = 3;
  QCOMPARE(Rendered(o, Magenta).PixelAt(3, 2), picture.pixelColor(0, 2));
  // No tick rebuilds a picture without flow: the flow's end must.
  o.SetFlow(ft_FlowNone);
  QCOMPARE(Rendered(o, Magenta).PixelAt(3, 2), picture.pixelColor(3, 2));
}

void TestBlinkImage::imageIndex() {
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  TTestImage o;
  Place(o, 8, 8);
  for (int i = 0; i < 3; ++i)
    o.Load(Solid(8, 8, colours[i]), i, clNone);
  QCOMPARE(o.ImageCount(), 3);
  // Without Move, an index outside the slots shows slot 0 and becomes 0.
  QCOMPARE(o.ImageIndex(), -1);
  QCOMPARE(Rendered(o, Magenta).PixelAt(4, 4), QColor(Qt::red));
  QCOMPARE(o.ImageIndex(), 0);

  // With Move: the last slot until the first tick, which makes it 0.
  TTestImage m;
  Place(m, 8, 8);
  for (int i = 0; i < 3; ++i)
    m.Load(Solid(8, 8, colours[i]), i, clNone);
  m.SetMove(true);
  QCOMPARE(Rendered(m, Magenta).PixelAt(4, 4), QColor(Qt::blue));
  QCOMPARE(m.ImageIndex(), -1);
  m.TimerEvent();
  QCOMPARE(m.ImageIndex(), 0);
  QCOMPARE(Rendered(m, Magenta).PixelAt(4, 4), QColor(Qt::red));
  m.TimerEvent();
  m.TimerEvent();
  QCOMPARE(Rendered(m, Magenta).PixelAt(4, 4), QColor(Qt::blue));
  m.TimerEvent();
  QCOMPARE(m.ImageIndex(), 0);
}

void TestBlinkImage::rotating() {
  // A mark in the upper left corner of a square picture; turned counter-clockwise by 90 degrees
  // it lies in the lower left.
  QImage picture = Solid(20, 20, Qt::white);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      picture.setPixelColor(x, y, Qt::black);
  TTestImage o;
  Place(o, 20, 20);
  o.Load(picture, 0, clNone);
  o.SetRotating(true);
  QCOMPARE(o.RState, 0);
  QCOMPARE(Rendered(o, Magenta).PixelAt(2, 2), QColor(Qt::black));
  o.TimerEvent();
  o.TimerEvent();
  QCOMPARE(o.RState, 2);
  const TRendered turned = Rendered(o, Magenta);
  QCOMPARE(turned.PixelAt(2, 17), QColor(Qt::black));
  QCOMPARE(turned.PixelAt(2, 2), QColor(Qt::white));
  // 0, 45, ... 315, then 0 again.
  for (int i = 0; i < 5; ++i)
    o.TimerEvent();
  QCOMPARE(o.RState, 7);
  o.TimerEvent();
  QCOMPARE(o.RState, 0);
  o.TimerEvent();
  o.TimerEvent();
  // Off: unturned at the next paint; on again: from the step reached.
  o.SetRotating(false);
  QCOMPARE(Rendered(o, Magenta).PixelAt(2, 2), QColor(Qt::black));
  o.SetRotating(true);
  QCOMPARE(o.RState, 2);
  QCOMPARE(Rendered(o, Magenta).PixelAt(2, 17), QColor(Qt::black));
}

void TestBlinkImage::blinking() {
  TTestImage o;
  Place(o, 8, 8);
  o.Load(Solid(8, 8, Qt::red), 0, clNone);
  o.SetBlinking(1);
  QCOMPARE(o.TimerPeriod(), 100);
  const QImage normal = o.RenderToImage(Magenta);
  o.TimerEvent();
  QVERIFY(o.BlinkState);
  QVERIFY(!o.BitmapsOk);
  QVERIFY(o.RenderToImage(Magenta) != normal);
  o.SetBlinking(0);
  QVERIFY(!o.BlinkState);
  QVERIFY(!o.GetTimerRunning());
  QCOMPARE(o.RenderToImage(Magenta), normal);
  // Set through the base, as the screens may: still the picture's own period.
  TAbra &object = o;
  object.SetBlinking(2);
  QCOMPARE(o.TimerPeriod(), 100);
}

void TestBlinkImage::mirror_data() {
  QTest::addColumn<int>("asked");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QPoint>("shows");
  QTest::newRow("-1 stored as 0") << -1 << 0 << QPoint(0, 0) << QPoint(0, 0);
  QTest::newRow("left-right") << 1 << 1 << QPoint(0, 1) << QPoint(9, 1);
  QTest::newRow("top-bottom") << 2 << 2 << QPoint(2, 0) << QPoint(2, 5);
  QTest::newRow("3 stored as 2") << 3 << 2 << QPoint(2, 5) << QPoint(2, 0);
}

void TestBlinkImage::mirror() {
  QFETCH(int, asked);
  QFETCH(int, stored);
  QFETCH(QPoint, at);
  QFETCH(QPoint, shows);
  TTestImage o;
  Place(o, 10, 6);
  const QImage picture = Ramp(10, 6);
  o.Load(picture, 0, clNone);
  o.SetMirror(asked);
  QCOMPARE(o.Mirror(), stored);
  QCOMPARE(Rendered(o, Magenta).PixelAt(at.x(), at.y()), picture.pixelColor(shows));
}

void TestBlinkImage::colourKey_data() {
  QTest::addColumn<uint>("transparent");
  QTest::addColumn<QColor>("pixel");
  QTest::addColumn<bool>("keyed");
  QTest::newRow("white keys white") << uint(clWhite) << QColor(0xFF, 0xFF, 0xFF) << true;
  QTest::newRow("white keys 0xEBEBEB") << uint(clWhite) << QColor(0xEB, 0xEB, 0xEB) << true;
  QTest::newRow("white keeps 0xEAEAEA") << uint(clWhite) << QColor(0xEA, 0xEA, 0xEA) << false;
  QTest::newRow("white keeps one channel out") << uint(clWhite) << QColor(0xFF, 0xEA, 0xFF) << false;
  QTest::newRow("black keys 0x141414") << uint(clBlack) << QColor(20, 20, 20) << true;
  QTest::newRow("black keeps 0x151515") << uint(clBlack) << QColor(21, 21, 21) << false;
  // Red 0x0000FF of the project is (255, 0, 0); within 20 per channel.
  QTest::newRow("red keys (235, 20, 0)") << 0x0000FFu << QColor(235, 20, 0) << true;
  QTest::newRow("red keeps (234, 0, 0)") << 0x0000FFu << QColor(234, 0, 0) << false;
  // A system colour by its red-green-blue value: the button face (240, 240, 240).
  QTest::newRow("system colour keys (220, 220, 220)") << uint(clBtnFace) << QColor(220, 220, 220) << true;
  QTest::newRow("system colour keeps (219, 220, 220)") << uint(clBtnFace) << QColor(219, 220, 220) << false;
  QTest::newRow("no colour keeps white") << uint(clNone) << QColor(Qt::white) << false;
  QTest::newRow("no colour keeps black") << uint(clNone) << QColor(Qt::black) << false;
}

void TestBlinkImage::colourKey() {
  QFETCH(uint, transparent);
  QFETCH(QColor, pixel);
  QFETCH(bool, keyed);
  QImage picture = Solid(12, 12, QColor(0, 0, 160));
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x)
      picture.setPixelColor(x, y, pixel);
  TTestImage o;
  Place(o, 12, 12);
  o.Load(picture, 0, transparent);
  const TRendered r = Rendered(o, Magenta);
  QCOMPARE(r.PixelAt(5, 5), keyed ? Magenta : pixel);
  QCOMPARE(r.PixelAt(1, 1), QColor(0, 0, 160));
}

void TestBlinkImage::imageSlots() {
  TTestImage o;
  Place(o, 8, 8);
  QCOMPARE(o.ImageCount(), 1);
  QVERIFY(o.GetBitmap().isNull());
  o.Load(Solid(8, 8, Qt::red), 3, 0x00FF00);
  QCOMPARE(o.ImageCount(), 4);
  for (const int empty : {0, 1, 2}) {
    QVERIFY(o.SlotImage(empty).isNull());
    QCOMPARE(o.SlotTransparentColor(empty), TColor(0));
  }
  QCOMPARE(o.SlotTransparentColor(3), TColor(0x00FF00));
  // An empty slot shows nothing and is tried again at the next paint.
  o.SetImageIndex(1);
  const TRendered r = Rendered(o, Magenta);
  QVERIFY(!r.InkIn(QRect(0, 0, 8, 8)));
  QVERIFY(!o.BitmapsOk);
  o.SetImageIndex(3);
  QCOMPARE(Rendered(o, Magenta).PixelAt(4, 4), QColor(Qt::red));
  // A negative slot stores nothing.
  o.Load(Solid(8, 8, Qt::blue), -1, clNone);
  QCOMPARE(o.ImageCount(), 4);
}

void TestBlinkImage::mozaik() {
  QImage picture = Solid(10, 10, Qt::red);
  for (int y = 0; y < 10; ++y)
    picture.setPixelColor(0, y, Qt::blue);
  TTestImage o;
  Place(o, 40, 30);
  o.Load(picture, 0, clNone);
  // Set after loading: the picture loaded stays as it was, stretched over the control.
  o.SetMozaik(true);
  QCOMPARE(o.SlotImage(0).size(), QSize(10, 10));
  // Loaded again: tiled at its own size from (0, 0), as far as the control reaches.
  o.Load(picture, 0, clNone);
  const QImage tiled = o.SlotImage(0);
  QCOMPARE(tiled.size(), QSize(40, 30));
  for (const int x : {0, 10, 20, 30})
    QCOMPARE(tiled.pixelColor(x, 25), QColor(Qt::blue));
  QCOMPARE(tiled.pixelColor(35, 25), QColor(Qt::red));

  // A horizontal flow tiles one row of tiles Round(w x H / h) wide, the full height: a 10 x 20
  // picture in 40 x 10 gives tiles 5 wide.
  TTestImage row;
  Place(row, 40, 10);
  row.SetFlow(ft_FlowLeft);
  row.SetMozaik(true);
  row.Load(Ramp(10, 20), 0, clNone);
  const QImage rowTiles = row.SlotImage(0);
  for (int x = 0; x < 35; ++x)
    QCOMPARE(rowTiles.pixel(x, 3), rowTiles.pixel(x + 5, 3));
  QVERIFY(rowTiles.pixel(0, 3) != rowTiles.pixel(4, 3));

  // A vertical flow: one column of tiles Round(h x W / w) high.
  TTestImage column;
  Place(column, 10, 40);
  column.SetFlow(ft_FlowBottom);
  column.SetMozaik(true);
  column.Load(Ramp(20, 10), 0, clNone);
  const QImage columnTiles = column.SlotImage(0);
  for (int y = 0; y < 35; ++y)
    QCOMPARE(columnTiles.pixel(3, y), columnTiles.pixel(3, y + 5));

  // A tile narrower than half a pixel is one pixel wide (it never moved on before).
  TTestImage thin;
  Place(thin, 40, 2);
  thin.SetFlow(ft_FlowRight);
  thin.SetMozaik(true);
  thin.Load(Solid(1, 100, Qt::red), 0, clNone);
  QCOMPARE(thin.SlotImage(0).size(), QSize(40, 2));
  QCOMPARE(thin.SlotImage(0).pixelColor(39, 1), QColor(Qt::red));
}

void TestBlinkImage::autoSize() {
  QWidget page;
  TTestImage o(&page);
  o.SetBounds(5, 6, 50, 50);
  o.SetAutoSize(true);
  o.Load(Solid(30, 20, Qt::red), 0, clNone);
  QCOMPARE(o.geometry(), QRect(5, 6, 30, 20));
  // Tiled, the picture takes the control's size instead.
  o.SetMozaik(true);
  o.Load(Solid(8, 8, Qt::red), 1, clNone);
  QCOMPARE(o.geometry(), QRect(5, 6, 30, 20));
  QCOMPARE(o.SlotImage(1).size(), QSize(30, 20));
}

void TestBlinkImage::loading() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QImage picture = Ramp(10, 6);
  const QString file = dir.filePath(QStringLiteral("kép.png"));
  QVERIFY(picture.save(file));
  TTestImage o;
  Place(o, 10, 6);
  QVERIFY(o.LoadFromFile(file, 0, clNone));
  QCOMPARE(o.GetBitmap(), picture);

  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QVERIFY(o.LoadFromStream(f, 1, clWhite));
  QCOMPARE(o.SlotImage(1), picture);
  QCOMPARE(o.SlotTransparentColor(1), clWhite);

  o.LoadFromBitmap(QPixmap::fromImage(picture), 2, clNone);
  QCOMPARE(o.SlotImage(2).convertToFormat(QImage::Format_RGB32),
           picture.convertToFormat(QImage::Format_RGB32));
}

void TestBlinkImage::notFound() {
  // A file that is missing, one that is no picture, and a stream of no picture.
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("nem-kép.png"));
  QFile f(bad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("ez nem kép");
  f.close();
  QByteArray garbage("\x89PNG but not");
  QBuffer stream(&garbage);
  QVERIFY(stream.open(QIODevice::ReadOnly));

  for (int how = 0; how < 3; ++how) {
    TTestImage o;
    Place(o, 160, 60);
    bool read = true;
    if (how == 0)
      read = o.LoadFromFile(dir.filePath(QStringLiteral("nincs.png")), 0, clNone);
    else if (how == 1)
      read = o.LoadFromFile(bad, 0, clNone);
    else
      read = o.LoadFromStream(stream, 0, clNone);
    QVERIFY(!read);
    // The control's size, the text in black from (0, 0), 16 pixels high.
    QCOMPARE(o.GetBitmap().size(), QSize(160, 60));
    const TRendered r = Rendered(o, Qt::white);
    QVERIFY(r.InkIn(QRect(0, 0, 20, 18), 128));
    QVERIFY(r.InkIn(QRect(80, 0, 40, 18), 128));
    QVERIFY(r.NoInkOutside(QRect(0, 0, 130, 22)));
    bool black = false;
    for (int x = 0; x < 130 && !black; ++x)
      for (int y = 0; y < 22 && !black; ++y)
        black = r.PixelAt(x, y) == QColor(Qt::black);
    QVERIFY(black);
  }
}

void TestBlinkImage::rotateBitmapCorners_data() {
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("angle");
  QTest::addColumn<QPoint>("ul");
  QTest::addColumn<QPoint>("ur");
  QTest::addColumn<QPoint>("ll");
  // 40 x 20: d = 44.72, (w - d) / 2 = -2.36, (h - d) / 2 = -12.36, (w + d) / 2 = 42.36.
  QTest::newRow("0") << 40 << 20 << 0 << QPoint(0, 0) << QPoint(40, 0) << QPoint(0, 20);
  QTest::newRow("45") << 40 << 20 << 45 << QPoint(-2, 10) << QPoint(20, -12) << QPoint(20, 32);
  QTest::newRow("90") << 40 << 20 << 90 << QPoint(0, 20) << QPoint(0, 0) << QPoint(40, 20);
  QTest::newRow("135") << 40 << 20 << 135 << QPoint(20, 32) << QPoint(-2, 10) << QPoint(42, 10);
  QTest::newRow("180") << 40 << 20 << 180 << QPoint(40, 20) << QPoint(0, 20) << QPoint(40, 0);
  QTest::newRow("225") << 40 << 20 << 225 << QPoint(42, 10) << QPoint(20, 32) << QPoint(20, -12);
  QTest::newRow("270") << 40 << 20 << 270 << QPoint(40, 0) << QPoint(40, 20) << QPoint(0, 0);
  QTest::newRow("315") << 40 << 20 << 315 << QPoint(20, -12) << QPoint(42, 10) << QPoint(-2, 10);
  // Any other angle: about (w div 2, h div 2) by Rotate2D.
  QTest::newRow("30") << 40 << 20 << 30 << QPoint(-2, 11) << QPoint(32, -9) << QPoint(8, 29);
  QTest::newRow("360 is another angle") << 40 << 20 << 360 << QPoint(0, 0) << QPoint(40, 0) << QPoint(0, 20);
  // 3 x 1 by 45: h / 2 = 0.5 and w / 2 = 1.5 round to even.
  QTest::newRow("halves to even") << 3 << 1 << 45 << QPoint(0, 0) << QPoint(2, -1) << QPoint(2, 2);
}

void TestBlinkImage::rotateBitmapCorners() {
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, angle);
  QFETCH(QPoint, ul);
  QFETCH(QPoint, ur);
  QFETCH(QPoint, ll);
  const std::array<QPoint, 3> corners = RotateBitmapCorners(w, h, angle);
  QCOMPARE(corners[0], ul);
  QCOMPARE(corners[1], ur);
  QCOMPARE(corners[2], ll);
}

void TestBlinkImage::rotateBitmap90Stretches() {
  // Left half red, right half blue; turned counter-clockwise by 90 degrees within its own 40 x 20
  // box: the top half blue and the bottom half red, each across the whole width.
  QImage source = Solid(40, 20, Qt::red);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x)
      source.setPixelColor(x, y, Qt::blue);
  QImage target;
  RotateBitmap(source, target, 90, clNone);
  QCOMPARE(target.size(), QSize(40, 20));
  for (const int x : {1, 20, 38}) {
    QCOMPARE(target.pixelColor(x, 3), QColor(Qt::blue));
    QCOMPARE(target.pixelColor(x, 16), QColor(Qt::red));
  }
  // Mirrored left-right through the same drawing.
  QImage mirrored;
  MirrorBitmap(source, mirrored, 1, clNone);
  QCOMPARE(mirrored.pixelColor(2, 10), QColor(Qt::blue));
  QCOMPARE(mirrored.pixelColor(37, 10), QColor(Qt::red));
}

void TestBlinkImage::rotationKeepsBounds() {
  for (const TColor transparent : {clNone, clWhite}) {
    QWidget page;
    TTestImage o(&page);
    o.SetBounds(10, 10, 40, 40);
    o.NewOrigin();
    o.Load(Solid(40, 40, Qt::red), 0, transparent);
    o.SetRotation(45);
    QCOMPARE(o.Rotation(), 45);
    QCOMPARE(o.geometry(), QRect(10, 10, 40, 40));
    // The turned picture is made smaller until all of it fits the box: its four corners lie at
    // the middles of the box's edges, the box's corners show the page, without a transparent
    // colour too. Once the box cut the picture's corners off: (8, 8) was red.
    const TRendered r = Rendered(o, Magenta);
    QCOMPARE(r.PixelAt(20, 20), QColor(Qt::red));
    for (const QPoint &corner : {QPoint(20, 3), QPoint(36, 20), QPoint(20, 36), QPoint(3, 20)})
      QCOMPARE(r.PixelAt(corner.x(), corner.y()), QColor(Qt::red));
    for (const QPoint &empty : {QPoint(1, 1), QPoint(8, 8), QPoint(31, 31), QPoint(38, 38), QPoint(31, 8)})
      QCOMPARE(r.PixelAt(empty.x(), empty.y()), Magenta);
  }
}

void TestBlinkImage::turnedOnceMoreAtAnotherSize() {
  // The control 60 x 60 over an origin of 40 x 40: the picture turned counter-clockwise by 45 in
  // its own box, made smaller to fit it, is turned clockwise by 45 about the centre into the
  // origin's size. Upright again, it is whole, about 28 pixels wide about the centre.
  QWidget page;
  TTestImage o(&page);
  o.SetBounds(0, 0, 40, 40);
  o.NewOrigin();
  o.SetBounds(0, 0, 60, 60);
  o.Load(Solid(40, 40, Qt::red), 0, clNone);
  o.SetRotation(45);
  const TRendered r = Rendered(o, Magenta);
  QCOMPARE(r.PixelAt(30, 30), QColor(Qt::red));
  QCOMPARE(r.PixelAt(30, 18), QColor(Qt::red));
  QCOMPARE(r.PixelAt(18, 30), QColor(Qt::red));
  QCOMPARE(r.PixelAt(18, 18), QColor(Qt::red));
  QCOMPARE(r.PixelAt(42, 42), QColor(Qt::red));
  QCOMPARE(r.PixelAt(30, 12), Magenta);
  QCOMPARE(r.PixelAt(47, 13), Magenta);
  QCOMPARE(r.PixelAt(2, 2), Magenta);
  QCOMPARE(r.PixelAt(30, 6), Magenta);
}

void TestBlinkImage::golden_data() {
  QTest::addColumn<int>("rotation");
  QTest::addColumn<int>("mirror");
  QTest::newRow("image-turned-45-mirrored") << 45 << 1;
}

void TestBlinkImage::golden() {
  QFETCH(int, rotation);
  QFETCH(int, mirror);
  // A picture on white (its transparent colour) that shows which way it is turned: a gradient
  // arrow pointing right with a block at its tail.
  QImage picture = Solid(48, 32, Qt::white);
  {
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 48, 0);
    g.setColorAt(0, QColor(30, 60, 200));
    g.setColorAt(1, QColor(230, 120, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(QPolygonF{QPointF(4, 12), QPointF(30, 12), QPointF(30, 4), QPointF(44, 16), QPointF(30, 28),
                            QPointF(30, 20), QPointF(4, 20)});
    p.fillRect(QRect(4, 4, 6, 6), QColor(20, 140, 40));
  }
  TTestImage o;
  Place(o, 48, 32);
  o.Load(picture, 0, clWhite);
  o.SetRotation(rotation);
  o.SetMirror(mirror);
  const QString why = CompareGolden(o.RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestBlinkImage)
#include "tst_blinkimage.moc"
