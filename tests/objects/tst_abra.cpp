// The graphic object base: its timer and blinking, bounds, origin and rotation, setters, the right
// button, the exception guard, and its pixels rendered through the one renderer (cached picture
// with its key colour, blink highlight, error flag), also against golden pictures.
#include "AbrakBitmaps.h"
#include "ErrorLog.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

// Fills the whole picture but a 2-pixel margin with 'color'.
std::function<void(QPainter &)> Block(const QColor &color) {
  return [color](QPainter &p) {
    const QRect r = p.viewport();
    p.fillRect(r.adjusted(2, 2, -2, -2), color);
  };
}

// Counts the mouse releases that reach it.
class TPage : public QWidget {
 public:
  int Releases = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent *) override { ++Releases; }
};

void Release(QWidget &w, const QPointF &at, Qt::MouseButton button) {
  QMouseEvent e(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

} // namespace

class TestAbra : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void blinking();
  void timerStart_data();
  void timerStart();
  void timerStartWhileRunning();
  void bounds_data();
  void bounds();
  void rotation();
  void origin();
  void setters_data();
  void setters();
  void rightButton();
  void guardKeepsWhatChanged();
  void flagOverHighlight();
  void highlightMatrix_data();
  void highlightMatrix();
  void highlightKey_data();
  void highlightKey();
  void pageColourVanishes();
  void keyStaysUntilRedrawn();
  void golden_data();
  void golden();
  void arialIsLiberationSans();

 private:
  QTemporaryDir dir_;
};

void TestAbra::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestAbra::init() {
  SetMapPageColor(clBlack);
  QFile::remove(AbrakLogFileName(ErrorChannel().Now()));
}

void TestAbra::blinking() {
  TTestKind o;
  o.SetBounds(0, 0, 20, 20);
  o.Draw = Block(Qt::green);
  const QImage normal = o.RenderToImage(Magenta);

  o.SetBlinking(1);
  QCOMPARE(o.TimerPeriod(), 500);
  o.TimerProc();
  QVERIFY(o.BlinkState);
  QVERIFY(o.RenderToImage(Magenta) != normal);
  o.SetBlinking(1); // its own value: nothing changes
  QVERIFY(o.BlinkState);
  QCOMPARE(o.TimerPeriod(), 500);

  // From 1 to 2: restarted at 1000 ms, from the normal picture.
  o.SetBlinking(2);
  QVERIFY(!o.BlinkState);
  QCOMPARE(o.TimerPeriod(), 1000);
  QCOMPARE(o.RenderToImage(Magenta), normal);
  o.TimerEvent();
  QVERIFY(o.BlinkState);
  o.TimerEvent();
  QVERIFY(!o.BlinkState);
  o.TimerEvent();

  o.SetBlinking(0);
  QVERIFY(!o.GetTimerRunning());
  QCOMPARE(o.TimerPeriod(), 0);
  QVERIFY(!o.BlinkState);
  QCOMPARE(o.RenderToImage(Magenta), normal);

  // A negative value runs a 1500 ms timer whose ticks change nothing visible.
  o.SetBlinking(-1);
  QCOMPARE(o.TimerPeriod(), 1500);
  o.TimerProc();
  o.TimerEvent();
  QVERIFY(!o.BlinkState);
  QCOMPARE(o.RenderToImage(Magenta), normal);

  // Blinking never rebuilt the picture.
  QVERIFY(o.BitmapsOk);
  QCOMPARE(o.Builds, 1);
}

void TestAbra::timerStart_data() {
  QTest::addColumn<int>("firstDelay");
  QTest::addColumn<int>("interval");
  QTest::addColumn<int>("firstPeriod");
  QTest::addColumn<int>("thenPeriod");
  QTest::newRow("first delay, then the interval") << 300 << 700 << 300 << 700;
  QTest::newRow("the interval from the start") << 0 << 700 << 700 << 700;
  QTest::newRow("(0, 0) starts nothing") << 0 << 0 << 0 << 0;
  QTest::newRow("no interval after the first delay: 10 ms") << 300 << 0 << 300 << 10;
  QTest::newRow("below 10 ms runs at 10 ms") << 0 << 3 << 10 << 10;
  QTest::newRow("negative runs at the longest period") << -1 << 0 << INT_MAX << 10;
}

void TestAbra::timerStart() {
  QFETCH(int, firstDelay);
  QFETCH(int, interval);
  QFETCH(int, firstPeriod);
  QFETCH(int, thenPeriod);
  TTestKind o;
  o.TimerStart(500, 500);
  o.TimerStop();
  QCOMPARE(o.TimerInterval(), 500);

  o.TimerStart(firstDelay, interval);
  QCOMPARE(o.TimerInterval(), interval);
  QCOMPARE(o.GetTimerRunning(), firstPeriod != 0);
  QCOMPARE(o.TimerPeriod(), firstPeriod);
  if (firstPeriod == 0)
    return;
  o.TimerProc();
  QCOMPARE(o.TimerPeriod(), thenPeriod);
  o.TimerProc();
  QCOMPARE(o.TimerPeriod(), thenPeriod);
}

void TestAbra::timerStartWhileRunning() {
  TTestKind o;
  o.TimerStart(500, 500);
  o.TimerStart(200, 300);
  QCOMPARE(o.TimerPeriod(), 500);
  QCOMPARE(o.TimerInterval(), 500);
  o.TimerProc();
  QCOMPARE(o.TimerPeriod(), 500);
}

void TestAbra::bounds_data() {
  QTest::addColumn<QRect>("asked");
  QTest::addColumn<QRect>("expected");
  QTest::newRow("width and height 0") << QRect(5, 6, 0, 0) << QRect(5, 6, 2, 2);
  QTest::newRow("width and height 1") << QRect(5, 6, 1, 1) << QRect(5, 6, 2, 2);
  QTest::newRow("width 1") << QRect(5, 6, 1, 40) << QRect(5, 6, 2, 40);
  QTest::newRow("negative height") << QRect(5, 6, 30, -7) << QRect(5, 6, 30, 2);
  QTest::newRow("2 x 2 kept") << QRect(-3, -4, 2, 2) << QRect(-3, -4, 2, 2);
}

void TestAbra::bounds() {
  QFETCH(QRect, asked);
  QFETCH(QRect, expected);
  QWidget page;
  TTestKind o(&page);
  o.SetBounds(asked.x(), asked.y(), asked.width(), asked.height());
  QCOMPARE(o.geometry(), expected);
  // QWidget's setters on the object go the same way.
  o.SetBounds(0, 0, 50, 50);
  o.setGeometry(asked);
  QCOMPARE(o.geometry(), expected);
  o.SetBounds(asked.x(), asked.y(), 50, 50);
  o.resize(asked.size());
  QCOMPARE(o.geometry(), expected);

  // A pure move rebuilds the picture too; BeforeResize may change the bounds.
  o.RenderToImage(Magenta);
  QVERIFY(o.BitmapsOk);
  o.move(70, 80);
  QVERIFY(!o.BitmapsOk);
  o.OnBeforeResize = [](int &, int &t, int &w, int &) {
    t += 1;
    w = 33;
  };
  o.SetBounds(1, 2, 3, 4);
  QCOMPARE(o.geometry(), QRect(1, 3, 33, 4));
}

void TestAbra::rotation() {
  QWidget page;
  TTestKind o(&page);
  int changes = 0;
  o.OnChange = [&changes](TAbra *) { ++changes; };
  o.SetBounds(100, 100, 40, 30);
  o.RenderToImage(Magenta);

  o.SetRotation(45);
  QCOMPARE(o.geometry(), QRect(95, 90, 50, 50));
  QVERIFY(o.OriginOk);
  QCOMPARE(QRect(o.OriginLeft, o.OriginTop, o.OriginWidth, o.OriginHeight), QRect(100, 100, 40, 30));
  QCOMPARE(changes, 1);
  QVERIFY(!o.BitmapsOk);

  // Back to 0 the control stays square over the origin.
  o.SetRotation(0);
  QCOMPARE(o.geometry(), QRect(95, 90, 50, 50));
  QCOMPARE(changes, 2);
  o.SetRotation(0);
  QCOMPARE(changes, 2);

  // In design mode the bounds are the designer's: a rotation only turns the drawing.
  DesignMode = true;
  TTestKind designed(&page);
  designed.SetBounds(100, 100, 40, 30);
  designed.SetRotation(45);
  DesignMode = false;
  QCOMPARE(designed.geometry(), QRect(100, 100, 40, 30));
  QCOMPARE(designed.Rotation(), 45);

  // The rounded diagonal, and a centring that truncates: 100 x 40 gives 108 x 108.
  TTestKind wide(&page);
  wide.SetBounds(10, 10, 100, 40);
  wide.SetRotation(90);
  QCOMPARE(wide.geometry(), QRect(6, -24, 108, 108));
}

void TestAbra::origin() {
  QWidget page;
  TTestKind o(&page);
  o.SetBounds(10, 10, 30, 30);
  o.RestoreOrigin(5, 5);
  QCOMPARE(o.geometry(), QRect(10, 10, 30, 30));

  // Origin overwrites the rectangle but records nothing.
  o.Origin(1, 2, 3, 4);
  QVERIFY(!o.OriginOk);
  QCOMPARE(QRect(o.OriginLeft, o.OriginTop, o.OriginWidth, o.OriginHeight), QRect(1, 2, 3, 4));
  o.RestoreOrigin(0, 0);
  QCOMPARE(o.geometry(), QRect(10, 10, 30, 30));

  o.RenderToImage(Magenta);
  o.SetOrigin();
  QVERIFY(o.OriginOk);
  QVERIFY(!o.BitmapsOk);
  QCOMPARE(QRect(o.OriginLeft, o.OriginTop, o.OriginWidth, o.OriginHeight), QRect(10, 10, 30, 30));

  o.SetBounds(50, 60, 70, 80);
  o.SetOrigin(); // recorded already
  QCOMPARE(o.OriginLeft, 10);
  o.RestoreOrigin(5, 7);
  QCOMPARE(o.geometry(), QRect(5, 3, 30, 30));

  o.SetBounds(50, 60, 70, 80);
  o.NewOrigin();
  QCOMPARE(QRect(o.OriginLeft, o.OriginTop, o.OriginWidth, o.OriginHeight), QRect(50, 60, 70, 80));
}

void TestAbra::setters_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("clearsPicture");
  QTest::addColumn<bool>("callsOnChange");
  QTest::newRow("Active") << 0 << true << true;
  QTest::newRow("AbraColor") << 1 << true << false;
  QTest::newRow("Szam") << 2 << true << true;
  QTest::newRow("ErrorFlag") << 3 << true << false;
  QTest::newRow("FrameColor") << 4 << true << false;
  QTest::newRow("NoFrame") << 5 << true << false;
  QTest::newRow("FrameWidth") << 6 << true << false;
  QTest::newRow("Rotation") << 7 << true << true;
  QTest::newRow("Blinking keeps the picture") << 8 << false << false;
}

void TestAbra::setters() {
  QFETCH(int, which);
  QFETCH(bool, clearsPicture);
  QFETCH(bool, callsOnChange);
  QWidget page;
  TTestKind o(&page);
  o.SetBounds(10, 10, 20, 20);
  int changes = 0;
  o.OnChange = [&changes](TAbra *sender) {
    QVERIFY(sender);
    ++changes;
  };
  const auto set = [&] {
    switch (which) {
    case 0:
      return o.SetActive(true);
    case 1:
      return o.SetAbraColor(0x0000FF);
    case 2:
      return o.SetSzam(QStringLiteral("Szivattyú"));
    case 3:
      return o.SetErrorFlag(true);
    case 4:
      return o.SetFrameColor(0x010101);
    case 5:
      return o.SetNoFrame(true);
    case 6:
      return o.SetFrameWidth(3);
    case 7:
      return o.SetRotation(30);
    default:
      return o.SetBlinking(2);
    }
  };
  o.RenderToImage(Magenta);
  set();
  QCOMPARE(!o.BitmapsOk, clearsPicture);
  QCOMPARE(changes, callsOnChange ? 1 : 0);
  // The same value again changes nothing.
  o.RenderToImage(Magenta);
  const QRect bounds = o.geometry();
  set();
  QVERIFY(o.BitmapsOk);
  QCOMPARE(changes, callsOnChange ? 1 : 0);
  QCOMPARE(o.geometry(), bounds);
}

void TestAbra::rightButton() {
  TPage page;
  page.resize(200, 200);
  TTestKind o(&page);
  o.SetBounds(20, 20, 40, 40);
  QList<QPoint> got;
  o.OnRButtonUp = [&got](TAbra *, int x, int y) { got.append(QPoint(x, y)); };

  // Outside the control's left edge (the button held since a press inside): the position comes
  // as unsigned 16-bit numbers.
  Release(o, QPointF(-1, 5), Qt::RightButton);
  Release(o, QPointF(12, 70000), Qt::RightButton);
  QCOMPARE(got, (QList<QPoint>{QPoint(65535, 5), QPoint(12, 70000 - 65536)}));
  // A right release is no ordinary mouse release: it goes no further; a left one reaches the page.
  QCOMPARE(page.Releases, 0);
  Release(o, QPointF(3, 3), Qt::LeftButton);
  QCOMPARE(page.Releases, 1);
  QCOMPARE(got.size(), 2);
}

void TestAbra::guardKeepsWhatChanged() {
  QWidget page;
  TTestKind o(&page);
  o.setObjectName(QStringLiteral("Tartaly_1_7"));
  o.SetBounds(10, 10, 20, 20);

  // A failure before the bounds are applied skips the rest of SetBounds.
  o.OnBeforeResize = [](int &, int &, int &, int &) { throw std::runtime_error("méret elutasítva"); };
  o.SetBounds(50, 50, 60, 60);
  QCOMPARE(o.geometry(), QRect(10, 10, 20, 20));
  o.OnBeforeResize = nullptr;
  // A failure after: the applied bounds stay.
  o.OnSizeEvent = [] { throw std::runtime_error("átméretezés hiba"); };
  o.SetBounds(50, 50, 60, 60);
  QCOMPARE(o.geometry(), QRect(50, 50, 60, 60));
  o.OnSizeEvent = nullptr;

  // No int holds the diagonal: the rotation is stored, the bounds stay.
  o.SetOrigin();
  o.Origin(0, 0, 2000000000, 2000000000);
  o.SetRotation(10);
  QCOMPARE(o.Rotation(), 10);
  QCOMPARE(o.geometry(), QRect(50, 50, 60, 60));

  // A failing picture: the paint returns, and the next one tries again.
  o.Draw = [](QPainter &) { throw std::runtime_error("rajz hiba"); };
  o.RenderToImage(Magenta);
  QCOMPARE(o.Renders, 1);
  QVERIFY(!o.BitmapsOk);
  o.Draw = nullptr;
  o.RenderToImage(Magenta);
  QVERIFY(o.BitmapsOk);

  const QStringList lines = ReadLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 4);
  const QString stamp = QStringLiteral("abrak ERROR 2024.03.05 14:07:09:042");
  QCOMPARE(lines[0],
           stamp + QStringLiteral(" proc: TAbra.SetBounds   name: Tartaly_1_7  msg: méret elutasítva"));
  QCOMPARE(lines[1],
           stamp + QStringLiteral(" proc: TAbra.SetBounds   name: Tartaly_1_7  msg: átméretezés hiba"));
  QVERIFY2(
      lines[2].startsWith(stamp + QStringLiteral(" proc: TAbra.SetRotation   name: Tartaly_1_7  msg: A(z) ")),
      qPrintable(lines[2]));
  QCOMPARE(lines[3], stamp + QStringLiteral(" proc: TTestKind.Paint  name: Tartaly_1_7  msg: rajz hiba"));
}

void TestAbra::flagOverHighlight() {
  SetMapPageColor(0x808080);
  TTestKind o;
  o.SetBounds(0, 0, 30, 30);
  o.Draw = Block(QColor(0, 128, 0));
  o.SetErrorFlag(true);
  o.SetBlinking(1);
  o.TimerEvent();
  QVERIFY(o.BlinkState);
  const TRendered r = Rendered(o, Magenta);
  const QImage &flag = ErrorFlagBitmap();
  QCOMPARE(flag.size(), QSize(14, 14));
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x)
      QCOMPARE(r.PixelAt(1 + x, 1 + y), flag.pixelColor(x, y));
  // Around the flag the highlight: green (0, 128, 0) through the matrix.
  QCOMPARE(r.PixelAt(20, 20), QColor(0, 64, 64));
  QCOMPARE(r.PixelAt(15, 3), QColor(0, 64, 64));
}

void TestAbra::highlightMatrix_data() {
  QTest::addColumn<QColor>("in");
  QTest::addColumn<QColor>("out");
  // Pure red gives (127.5, 220.8, 127.5): each channel rounded to the nearest, a half to even.
  QTest::newRow("red") << QColor(255, 0, 0) << QColor(128, 221, 128);
  QTest::newRow("green, below 0 kept at 0") << QColor(0, 255, 0) << QColor(0, 128, 128);
  QTest::newRow("blue") << QColor(0, 0, 255) << QColor(128, 0, 221);
  QTest::newRow("white, above 255 kept at 255") << QColor(255, 255, 255) << QColor(34, 128, 255);
  QTest::newRow("halves to even: 2.5 gives 2") << QColor(5, 0, 0) << QColor(2, 4, 2);
  QTest::newRow("black stays black") << QColor(0, 0, 0) << QColor(0, 0, 0);
}

void TestAbra::highlightMatrix() {
  QFETCH(QColor, in);
  QFETCH(QColor, out);
  SetMapPageColor(0x808080);
  TTestKind o;
  o.SetBounds(0, 0, 12, 12);
  o.Draw = Block(in);
  o.SetBlinking(1);
  QCOMPARE(Rendered(o, Magenta).PixelAt(6, 6), in);
  o.TimerEvent();
  QCOMPARE(Rendered(o, Magenta).PixelAt(6, 6), out);
}

void TestAbra::highlightKey_data() {
  QTest::addColumn<uint>("page");
  QTest::addColumn<QColor>("cornerInHighlight");
  // The empty corners stay empty in the highlight on every page (on a grey page they were once
  // drawn through the matrix, a blue box around the object).
  QTest::newRow("black page") << uint(clBlack) << Magenta;
  QTest::newRow("grey page") << uint(0x808080) << Magenta;
  QTest::newRow("white page") << uint(clWhite) << Magenta;
}

void TestAbra::highlightKey() {
  QFETCH(uint, page);
  QFETCH(QColor, cornerInHighlight);
  SetMapPageColor(page);
  TTestKind o;
  o.SetBounds(0, 0, 12, 12);
  o.Draw = Block(QColor(255, 0, 0));
  o.SetBlinking(1);
  const TRendered normal = Rendered(o, Magenta);
  QCOMPARE(normal.PixelAt(1, 1), Magenta);
  QVERIFY(normal.NoInkOutside(QRect(2, 2, 8, 8)));
  o.TimerEvent();
  const TRendered lit = Rendered(o, Magenta);
  QCOMPARE(lit.PixelAt(1, 1), cornerInHighlight);
  QCOMPARE(lit.PixelAt(11, 11), cornerInHighlight);
  // Pixel (0, 0) carried the probe: the highlight leaves it out.
  QCOMPARE(lit.PixelAt(0, 0), Magenta);
  QCOMPARE(lit.PixelAt(5, 5), QColor(128, 221, 128));
}

void TestAbra::pageColourVanishes() {
  // Drawn on a page colour, exact page-colour pixels show the backdrop, the rest is drawn; a
  // system colour works through its red-green-blue value.
  for (const TColor page : {TColor(0x808080), clBtnFace, clWindow}) {
    SetMapPageColor(page);
    TTestKind o;
    o.SetBounds(0, 0, 20, 20);
    const QColor pageColor = QColorOf(page);
    o.Draw = [pageColor](QPainter &p) {
      p.fillRect(QRect(4, 4, 12, 12), QColor(0, 0, 200));
      p.fillRect(QRect(8, 8, 4, 4), pageColor); // a hole in exactly the page colour
    };
    const TRendered r = Rendered(o, Magenta);
    QVERIFY(r.NoInkOutside(QRect(4, 4, 12, 12)));
    QCOMPARE(r.PixelAt(9, 9), Magenta);
    QCOMPARE(r.PixelAt(5, 5), QColor(0, 0, 200));
  }
}

void TestAbra::keyStaysUntilRedrawn() {
  SetMapPageColor(0x808080);
  TTestKind o;
  o.SetBounds(0, 0, 20, 20);
  o.Draw = Block(Qt::white);
  QCOMPARE(Rendered(o, Magenta).PixelAt(10, 10), QColor(Qt::white));

  // Another page activated: the cached picture keeps the key it was drawn with.
  SetMapPageColor(clWhite);
  TRendered r = Rendered(o, Magenta);
  QCOMPARE(r.PixelAt(10, 10), QColor(Qt::white));
  QCOMPARE(r.PixelAt(0, 0), Magenta);

  // Redrawn on the white page, the white block is page colour now.
  o.SetAbraColor(0x123456);
  r = Rendered(o, Magenta);
  QCOMPARE(r.PixelAt(10, 10), Magenta);
  QVERIFY(!r.InkIn(QRect(0, 0, 20, 20)));
}

void TestAbra::golden_data() {
  QTest::addColumn<int>("state");
  QTest::newRow("probe") << 0;
  QTest::newRow("probe-highlight") << 1;
  QTest::newRow("probe-flag-highlight") << 2;
  QTest::newRow("ErrorFlag") << 3;
  QTest::newRow("ColorBarV") << 4;
  QTest::newRow("ColorBarH") << 5;
}

void TestAbra::golden() {
  QFETCH(int, state);
  QImage image;
  if (state >= 3) {
    image = state == 3 ? ErrorFlagBitmap() : state == 4 ? ColorBarVBitmap() : ColorBarHBitmap();
  } else {
    // Anti-aliased edges against the page colour, a gradient, and a frame.
    SetMapPageColor(0x808080);
    TTestKind o;
    o.SetBounds(0, 0, 48, 36);
    o.Draw = [](QPainter &p) {
      p.setRenderHint(QPainter::Antialiasing);
      QLinearGradient g(0, 0, 48, 0);
      g.setColorAt(0, QColor(220, 30, 30));
      g.setColorAt(1, QColor(250, 220, 40));
      p.setBrush(g);
      p.setPen(QPen(QColor(20, 20, 120), 2));
      p.drawEllipse(QRectF(3.5, 3.5, 41, 29));
    };
    o.SetErrorFlag(state == 2);
    if (state > 0) {
      o.SetBlinking(1);
      o.TimerEvent();
    }
    image = o.RenderToImage(Magenta);
  }
  const QString why = CompareGolden(image, QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestAbra::arialIsLiberationSans() {
  const QFontInfo info(QFont(QStringLiteral("Arial"), 10));
  QVERIFY2(info.family() == QStringLiteral("Liberation Sans"),
           qPrintable(QStringLiteral("\"Arial\" resolves to \"%1\": install the package fonts-liberation2 "
                                     "(scripts/install.sh), whose Liberation Sans has Arial's metrics")
                          .arg(info.family())));
}

QTEST_MAIN(TestAbra)
#include "tst_abra.moc"
