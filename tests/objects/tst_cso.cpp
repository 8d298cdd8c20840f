// The straight pipe: its cylinder shading upright and lying, the chevron layer and where it is
// drawn for the four flow directions, the speed table and the flow's wrap, its flow timer beside
// the blink timer, and golden pictures.
#include "Cso.h"
#include "ObjectHarness.h"

#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

// The pipe with its flow step open to the tests, counting its renders.
class TTestCso : public TCso {
 public:
  using TCso::FlowEvent;
  using TCso::TCso;
  using TCso::TimerProc;
  int Renders = 0;
  void Render(QPainter &p) override {
    ++Renders;
    TCso::Render(p);
  }
};

} // namespace

class TestCso : public QObject {
  Q_OBJECT

 private slots:
  void uprightChevrons();
  void shading_data();
  void shading();
  void flowDirections_data();
  void flowDirections();
  void tinyPipeFlows();
  void speedTable_data();
  void speedTable();
  void speedZeroStandsVisible();
  void wrap();
  void flowAndBlinkKeepTheirPeriods();
  void reverseRepaintsStandingFlow();
  void golden_data();
  void golden();
};

void TestCso::uprightChevrons() {
  TTestCso o;
  o.SetBounds(0, 0, 20, 100);
  o.SetAbraColor(0x404040);
  QVERIFY(o.testAttribute(Qt::WA_OpaquePaintEvent));
  o.SetFolyik(true);
  const TRendered r = Rendered(o, Magenta);
  QCOMPARE(o.FolyasWidth(), 6);
  QCOMPARE(o.Folyam.size(), QSize(20, 118));
  QCOMPARE(o.AramWidth, 100);
  // The fill: 0x40 lit by 4 tenths of the way to white (Round(3.5) = 4), 0x40 + 76 = 0x8C.
  const QColor fill(140, 140, 140);
  // Chevrons at 0, 18, ... 90 in the layer, pointing down, white between them.
  for (int i = 0; i <= 5; ++i) {
    QCOMPARE(o.Folyam.pixelColor(10, 18 * i + 2), fill);
    QCOMPARE(o.Folyam.pixelColor(10, 18 * i + 10), QColor(Qt::white));
  }
  // Drawn 10 pixels down: the first chevron's inside at y 12, the shading above it.
  for (int i = 0; i <= 4; ++i)
    QCOMPARE(r.PixelAt(10, 10 + 18 * i + 2), fill);
  QVERIFY(r.PixelAt(10, 5) != fill);
  QCOMPARE(r.PixelAt(10, 5), r.PixelAt(10, 20));
  // The pipe covers its whole rectangle.
  for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 99), QPoint(19, 99)})
    QVERIFY(r.PixelAt(corner.x(), corner.y()) != Magenta);
}

void TestCso::shading_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("szeles");
  QTest::addColumn<uint>("color");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QColor>("expected");
  // Red 0x80: c0 at the left edge; the left half lit by Round(0.7 x) / 10 of the way to white,
  // the right half by Round(0.7 (10 - x)) / 10, so the middle column is the lightest and the
  // right edge comes back to a tenth.
  const QSize upright(20, 100);
  QTest::newRow("upright, left edge c0") << upright << false << 0x80u << QPoint(0, 50) << QColor(128, 0, 0);
  QTest::newRow("upright, column 9") << upright << false << 0x80u << QPoint(9, 50) << QColor(204, 153, 153);
  QTest::newRow("upright, middle lightest")
      << upright << false << 0x80u << QPoint(10, 0) << QColor(216, 178, 178);
  QTest::newRow("upright, right edge") << upright << false << 0x80u << QPoint(19, 99) << QColor(140, 25, 25);
  QTest::newRow("white drawn grey") << upright << false << uint(clWhite) << QPoint(0, 0)
                                    << QColor(128, 128, 128);
  // Szeles: a lying pipe shaded across its width (steps 50).
  QTest::newRow("Szeles, left edge") << QSize(100, 20) << true << 0x80u << QPoint(0, 10) << QColor(128, 0, 0);
  QTest::newRow("Szeles, middle") << QSize(100, 20) << true << 0x80u << QPoint(50, 19)
                                  << QColor(216, 178, 178);
  // Lying: drawn once more one row up, so row 0 shows row 1 of the shading and the last row its
  // own.
  QTest::newRow("lying, top row shows row 1")
      << QSize(100, 20) << false << 0x80u << QPoint(30, 0) << QColor(140, 25, 25);
  QTest::newRow("lying, row 9 shows the middle")
      << QSize(100, 20) << false << 0x80u << QPoint(30, 9) << QColor(216, 178, 178);
  QTest::newRow("lying, bottom row") << QSize(100, 20) << false << 0x80u << QPoint(30, 19)
                                     << QColor(140, 25, 25);
}

void TestCso::shading() {
  QFETCH(QSize, size);
  QFETCH(bool, szeles);
  QFETCH(uint, color);
  QFETCH(QPoint, at);
  QFETCH(QColor, expected);
  TTestCso o;
  o.SetBounds(0, 0, size.width(), size.height());
  o.SetSzeles(szeles);
  o.SetAbraColor(color);
  QCOMPARE(Rendered(o, Magenta).PixelAt(at.x(), at.y()), expected);
}

void TestCso::flowDirections_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("vissza");
  QTest::addColumn<int>("poz");
  QTest::addColumn<QPoint>("inside");
  QTest::addColumn<QPoint>("outside");
  // F = 6 for each. Down: at FolyasPoz + 10. Up: at -FolyasPoz - F, the chevrons at F(3i + 2),
  // their tips up. Right: at FolyasPoz. Left: at -FolyasPoz - F.
  QTest::newRow("down") << QSize(20, 100) << false << 0 << QPoint(10, 12) << QPoint(10, 20);
  QTest::newRow("down, moved 4") << QSize(20, 100) << false << 4 << QPoint(10, 16) << QPoint(10, 12);
  QTest::newRow("up") << QSize(20, 100) << true << 0 << QPoint(10, 10) << QPoint(10, 14);
  QTest::newRow("up, moved 4") << QSize(20, 100) << true << 4 << QPoint(10, 6) << QPoint(10, 10);
  QTest::newRow("right") << QSize(100, 20) << false << 0 << QPoint(2, 9) << QPoint(10, 9);
  QTest::newRow("left") << QSize(100, 20) << true << 0 << QPoint(10, 9) << QPoint(2, 9);
}

void TestCso::flowDirections() {
  QFETCH(QSize, size);
  QFETCH(bool, vissza);
  QFETCH(int, poz);
  QFETCH(QPoint, inside);
  QFETCH(QPoint, outside);
  TTestCso o;
  o.SetBounds(0, 0, size.width(), size.height());
  o.SetAbraColor(0x404040);
  o.SetFolyik(true);
  o.SetVissza(vissza);
  o.FolyasPoz = poz;
  const TRendered r = Rendered(o, Magenta);
  const QColor fill(140, 140, 140);
  QCOMPARE(r.PixelAt(inside.x(), inside.y()), fill);
  QVERIFY(r.PixelAt(outside.x(), outside.y()) != fill);
}

void TestCso::tinyPipeFlows() {
  TTestCso o;
  o.SetBounds(0, 0, 2, 2);
  o.SetFolyik(true);
  const TRendered r = Rendered(o, Magenta);
  QCOMPARE(o.FolyasWidth(), 3);
  QCOMPARE(o.Folyam.size(), QSize(2, 11));
  QVERIFY(o.BitmapsOk);
  QVERIFY(r.InkIn(QRect(0, 0, 2, 2)));
}

void TestCso::speedTable_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("interval");
  QTest::addColumn<int>("step");
  QTest::newRow("0 stands") << 0 << 0 << 1;
  QTest::newRow("1") << 1 << 2000 << 1;
  QTest::newRow("2") << 2 << 1000 << 1;
  QTest::newRow("3") << 3 << 640 << 1;
  QTest::newRow("4") << 4 << 320 << 1;
  QTest::newRow("5") << 5 << 160 << 1;
  QTest::newRow("6") << 6 << 80 << 1;
  QTest::newRow("7") << 7 << 40 << 1;
  QTest::newRow("8") << 8 << 10 << 1;
  QTest::newRow("9 steps 2") << 9 << 10 << 2;
  QTest::newRow("10 steps 3") << 10 << 10 << 3;
  QTest::newRow("11 as 10") << 11 << 10 << 3;
  QTest::newRow("1000 as 10") << 1000 << 10 << 3;
  QTest::newRow("-1") << -1 << 10 << 1;
  QTest::newRow("-50") << -50 << 10 << 1;
}

void TestCso::speedTable() {
  QFETCH(int, code);
  QFETCH(int, interval);
  QFETCH(int, step);
  QCOMPARE(TCso::FlowSpeed(code).Interval, interval);
  QCOMPARE(TCso::FlowSpeed(code).Step, step);
  TTestCso o;
  o.SetBounds(0, 0, 20, 100);
  o.SetFolyik(true);
  o.SetSebesseg(code);
  QCOMPARE(o.FlowTimerPeriod(), interval);
  o.FlowEvent();
  QCOMPARE(o.FolyasPoz, step);
}

void TestCso::speedZeroStandsVisible() {
  TTestCso o;
  o.SetBounds(0, 0, 20, 100);
  o.SetAbraColor(0x404040);
  o.SetFolyik(true);
  QCOMPARE(o.FlowTimerPeriod(), 10);
  o.SetSebesseg(0);
  QCOMPARE(o.FlowTimerPeriod(), 0);
  QCOMPARE(Rendered(o, Magenta).PixelAt(10, 12), QColor(140, 140, 140));
  // Flowing again at a speed; switched off, the chevrons go at the rebuild.
  o.SetSebesseg(4);
  QCOMPARE(o.FlowTimerPeriod(), 320);
  o.SetFolyik(false);
  QCOMPARE(o.FlowTimerPeriod(), 0);
  const TRendered r = Rendered(o, Magenta);
  QVERIFY(r.PixelAt(10, 12) != QColor(140, 140, 140));
  QVERIFY(o.Folyam.isNull());
}

void TestCso::wrap() {
  TTestCso o;
  o.SetBounds(0, 0, 20, 100);
  o.SetFolyik(true);
  o.SetSebesseg(1);
  Rendered(o, Magenta);
  QCOMPARE(o.FolyasWidth(), 6);
  o.FolyasPoz = 11;
  o.FlowEvent();
  QCOMPARE(o.FolyasPoz, 12); // 2F is not yet over it
  o.FlowEvent();
  QCOMPARE(o.FolyasPoz, -6);
  // By 3 a step: from 10 to 13, over 2F, to -F.
  o.SetSebesseg(10);
  o.FolyasPoz = 10;
  o.FlowEvent();
  QCOMPARE(o.FolyasPoz, -6);
  // A pipe that does not flow does not move.
  o.SetFolyik(false);
  o.FlowEvent();
  QCOMPARE(o.FolyasPoz, -6);
}

void TestCso::flowAndBlinkKeepTheirPeriods() {
  TTestCso o;
  o.SetBounds(0, 0, 20, 100);
  // Switched on, the pipe flows at once at its speed (10: every 10 ms by 3).
  o.SetFolyik(true);
  QCOMPARE(o.FlowTimerPeriod(), 10);
  QVERIFY(!o.GetTimerRunning());
  o.SetBlinking(1);
  QCOMPARE(o.TimerPeriod(), 500);
  QCOMPARE(o.FlowTimerPeriod(), 10);
  // A blink tick does not move the chevrons; a flow tick does not change the phase.
  o.TimerProc();
  QVERIFY(o.BlinkState);
  QCOMPARE(o.FolyasPoz, 0);
  o.FlowEvent();
  QVERIFY(o.BlinkState);
  QCOMPARE(o.FolyasPoz, 3);
  // Changes of the flow leave the blinking alone, and the other way round.
  o.SetSebesseg(2);
  o.SetVissza(true);
  QCOMPARE(o.TimerPeriod(), 500);
  QCOMPARE(o.FlowTimerPeriod(), 1000);
  o.SetBlinking(0);
  QCOMPARE(o.FlowTimerPeriod(), 1000);
  o.SetBlinking(2);
  o.SetFolyik(false);
  QCOMPARE(o.TimerPeriod(), 1000);
  QCOMPARE(o.FlowTimerPeriod(), 0);
}

void TestCso::reverseRepaintsStandingFlow() {
  QWidget page;
  page.resize(60, 120);
  TTestCso o(&page);
  o.SetBounds(10, 10, 20, 100);
  o.SetFolyik(true);
  o.SetSebesseg(0);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QTRY_VERIFY(o.Renders > 0);
  QCoreApplication::processEvents();
  const int before = o.Renders;
  // No tick runs: the turned chevrons show only because the reversal repaints.
  o.SetVissza(true);
  QTRY_VERIFY(o.Renders > before);
}

void TestCso::golden_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("vissza");
  QTest::addColumn<uint>("color");
  QTest::newRow("pipe-upright-down") << QSize(24, 80) << false << 0x00A000u;
  QTest::newRow("pipe-lying-left") << QSize(90, 21) << true << 0xC06020u;
}

void TestCso::golden() {
  QFETCH(QSize, size);
  QFETCH(bool, vissza);
  QFETCH(uint, color);
  TTestCso o;
  o.SetBounds(0, 0, size.width(), size.height());
  o.SetAbraColor(color);
  o.SetFolyik(true);
  o.SetVissza(vissza);
  o.FolyasPoz = 3;
  const QString why = CompareGolden(o.RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestCso)
#include "tst_cso.moc"
