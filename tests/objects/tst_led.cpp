// The indicator lamp: its colours by lit, error and blink state, the background rectangle, the
// outlines without a body, the shadow that fades into the page, the text colour and its font's
// fallback, the rebuild at every blink tick, and golden pictures of lamps without text.
#include "ErrorLog.h"
#include "InkBounds.h"
#include "Led.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

class TTestLed : public TLed {
 public:
  using TLed::TimerEvent;
  using TLed::TLed;
};

std::unique_ptr<TTestLed> Lamp(int side = 60) {
  auto led = std::make_unique<TTestLed>();
  led->setObjectName(QStringLiteral("LED_1_3"));
  led->SetBounds(0, 0, side, side);
  return led;
}

void SetFont(TLed &led, const QString &name, int size) {
  TFont font = led.Font();
  font.Name = name;
  font.Size = size;
  led.SetFont(font);
}

// Whether some pixel of 'image' is exactly 'color'.
bool HasPixel(const QImage &image, const QColor &color) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color)
        return true;
  return false;
}

} // namespace

class TestLed : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void defaults();
  void setters_data();
  void setters();
  void lampColors_data();
  void lampColors();
  void transparent();
  void emptyBody_data();
  void emptyBody();
  void shadowFadesIntoThePage();
  void blinkRebuilds();
  void unknownFontIsArial();
  void turnedWithinItsSquare_data();
  void turnedWithinItsSquare();
  void golden_data();
  void golden();

 private:
  QTemporaryDir dir_;
};

void TestLed::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestLed::init() {
  SetMapPageColor(clBlack);
  QFile::remove(AbrakLogFileName(ErrorChannel().Now()));
}

void TestLed::defaults() {
  TLed led;
  QCOMPARE(led.Color_Light(), TColor(0x00FF00));
  QCOMPARE(led.Error_Light(), TColor(0x2828FF));
  QCOMPARE(led.Error_FontColor(), TColor(0x00FFFF));
  QVERIFY(!led.Error());
  QCOMPARE(led.Shape(), tst_Circle);
  QVERIFY(!led.Transparent());
  QCOMPARE(led.AbraColor(), TColor(0x004000));
  QCOMPARE(led.Color(), TColor(0x004000));
  QCOMPARE(led.Rotation(), 0);
  QVERIFY(!led.BitmapsOk);
}

void TestLed::setters_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("callsOnChange");
  QTest::newRow("Color_Light") << 0 << true;
  QTest::newRow("Error_Light") << 1 << true;
  QTest::newRow("Error_FontColor") << 2 << true;
  QTest::newRow("Error") << 3 << true;
  QTest::newRow("Shape") << 4 << true;
  QTest::newRow("Transparent") << 5 << true;
  QTest::newRow("Color") << 6 << false;
  QTest::newRow("Font") << 7 << false;
}

void TestLed::setters() {
  QFETCH(int, which);
  QFETCH(bool, callsOnChange);
  auto led = Lamp(20);
  int changes = 0;
  led->OnChange = [&changes](TAbra *) { ++changes; };
  const auto set = [&] {
    switch (which) {
    case 0:
      return led->SetColorLight(0x123456);
    case 1:
      return led->SetErrorLight(0x123456);
    case 2:
      return led->SetError_FontColor(0x123456);
    case 3:
      return led->SetError(true);
    case 4:
      return led->SetShape(tst_Triangle);
    case 5:
      return led->SetTransparent(true);
    case 6:
      return led->SetColor(0x123456);
    default:
      return SetFont(*led, QStringLiteral("Liberation Serif"), 12);
    }
  };
  led->RenderToImage(Magenta);
  set();
  QVERIFY(!led->BitmapsOk);
  QCOMPARE(changes, callsOnChange ? 1 : 0);
  led->RenderToImage(Magenta);
  set();
  QVERIFY(led->BitmapsOk);
  QCOMPARE(changes, callsOnChange ? 1 : 0);
}

void TestLed::lampColors_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<bool>("active");
  QTest::addColumn<QColor>("lamp");
  QTest::addColumn<QColor>("text");
  // Error wins over Active; the text of a lamp not in error is the channel-wise mean (each half
  // truncated) of AbraColor and Color_Light: 0x004000 and 0x00FF00 give 0x009F00.
  QTest::newRow("error and active") << true << true << QColor(255, 40, 40) << QColor(255, 255, 0);
  QTest::newRow("error") << true << false << QColor(255, 40, 40) << QColor(255, 255, 0);
  QTest::newRow("active") << false << true << QColor(0, 255, 0) << QColor(0, 0x9F, 0);
  QTest::newRow("off, the defaults") << false << false << QColor(0, 64, 0) << QColor(0, 0x9F, 0);
}

void TestLed::lampColors() {
  QFETCH(bool, error);
  QFETCH(bool, active);
  QFETCH(QColor, lamp);
  QFETCH(QColor, text);
  auto led = Lamp();
  led->SetError(error);
  led->SetActive(active);
  led->RenderToImage(Magenta);
  const bool lit = error || active;
  // In the first blink phase a lit body is highlighted towards its centre: each of red, green and
  // blue raised by 200, at most 255.
  const QColor centre =
      lit ? QColor(qMin(lamp.red() + 200, 255), qMin(lamp.green() + 200, 255), qMin(lamp.blue() + 200, 255))
          : lamp;
  QVERIFY2(Near(led->BackGround.pixelColor(29, 29), centre, 5),
           qPrintable(Describe(led->BackGround.pixelColor(29, 29))));
  // Towards the body's edge the lamp's own colour (blended in linear light, the highlight reaches
  // far out).
  QVERIFY2(Near(led->BackGround.pixelColor(29, 50), lamp, lit ? 80 : 0),
           qPrintable(Describe(led->BackGround.pixelColor(29, 50))));
  // In the other phase the body is flat in the lamp's colour.
  led->SetBlinking(1);
  led->TimerEvent();
  QVERIFY(led->BlinkState);
  led->RenderToImage(Magenta);
  QCOMPARE(led->BackGround.pixelColor(29, 29), lamp);
  QCOMPARE(led->BackGround.pixelColor(29, 48), lamp);

  // The text, large enough for the glyphs to have pixels of their full colour.
  led->SetSzam(QStringLiteral("88"));
  SetFont(*led, QStringLiteral("Liberation Sans"), 40);
  led->RenderToImage(Magenta);
  QVERIFY(HasPixel(led->BackGround, text));
}

void TestLed::transparent() {
  auto led = Lamp();
  // The background rectangle is R: one pixel short of the control on the right and the bottom.
  TRendered r = Rendered(*led, Magenta);
  QCOMPARE(r.PixelAt(1, 1), QColor(0, 64, 0));
  QCOMPARE(r.PixelAt(58, 58), QColor(0, 64, 0));
  QCOMPARE(r.PixelAt(59, 30), Magenta);
  led->SetTransparent(true);
  r = Rendered(*led, Magenta);
  QCOMPARE(r.PixelAt(1, 1), Magenta);
  QCOMPARE(r.PixelAt(58, 58), Magenta);
  // The lamp and its shadow stay.
  QCOMPARE(r.PixelAt(29, 29), QColor(0, 64, 0));
}

void TestLed::emptyBody_data() {
  QTest::addColumn<int>("shape");
  QTest::newRow("tst_LineLeft") << int(tst_LineLeft);
  QTest::newRow("tst_LineRight") << int(tst_LineRight);
  QTest::newRow("tst_Cso") << int(tst_Cso);
}

void TestLed::emptyBody() {
  QFETCH(int, shape);
  SetMapPageColor(0x808080);
  auto led = Lamp();
  led->SetShape(TShapeType(shape));
  led->SetActive(true);
  led->SetColor(0x603020);
  // The background alone: R in the control's colour, the rest the page.
  TRendered r = Rendered(*led, Magenta);
  QCOMPARE(InkBounds(r), QRect(0, 0, 59, 59));
  const QRect other = InkBounds(r, r.Image.rect(), [&r](int x, int y) {
    return r.PixelAt(x, y) != QColor(0x20, 0x30, 0x60) && r.PixelAt(x, y) != Magenta;
  });
  QVERIFY(other.isEmpty());
  // And the text over it.
  led->SetSzam(QStringLiteral("A1"));
  SetFont(*led, QStringLiteral("Liberation Sans"), 20);
  r = Rendered(*led, Magenta);
  const QRect text = InkBounds(r, r.Image.rect(), [&r](int x, int y) {
    return r.PixelAt(x, y) != QColor(0x20, 0x30, 0x60) && r.PixelAt(x, y) != Magenta;
  });
  QVERIFY(!text.isEmpty());
  QVERIFY(QRect(15, 15, 30, 30).contains(text));
}

void TestLed::shadowFadesIntoThePage() {
  // The shadow is black at R's bottom-right corner and fades to the page colour at the far side
  // of the outline, so a transparent lamp's shadow ends where the page begins.
  SetMapPageColor(0x808080);
  auto led = Lamp();
  led->SetTransparent(true);
  const TRendered r = Rendered(*led, Magenta);
  // Between the body (0.76) and the outline (0.95): dark to the bottom right ...
  const QColor dark = r.PixelAt(48, 48);
  QVERIFY2(dark.red() < 90 && dark.red() == dark.green() && dark.green() == dark.blue(),
           qPrintable(Describe(dark)));
  // ... and all but the page at the top left.
  const QColor faint = r.PixelAt(11, 11);
  QVERIFY2(faint == Magenta || Near(faint, QColor(128, 128, 128), 12), qPrintable(Describe(faint)));
  // Beyond the outline the page.
  QCOMPARE(r.PixelAt(3, 3), Magenta);
  QCOMPARE(r.PixelAt(56, 56), Magenta);
}

void TestLed::blinkRebuilds() {
  auto led = Lamp(30);
  led->SetActive(true);
  int changes = 0;
  led->OnChange = [&changes](TAbra *) { ++changes; };
  led->RenderToImage(Magenta);
  const QImage glowing = led->BackGround;

  led->TimerEvent(); // not blinking: nothing
  QVERIFY(led->BitmapsOk);
  QCOMPARE(changes, 0);

  led->SetBlinking(1);
  QVERIFY(led->BitmapsOk);
  led->TimerEvent();
  QVERIFY(led->BlinkState);
  QVERIFY(!led->BitmapsOk);
  QCOMPARE(changes, 1);
  led->RenderToImage(Magenta);
  QVERIFY(led->BackGround != glowing);
  led->TimerEvent();
  QVERIFY(!led->BlinkState);
  QCOMPARE(changes, 2);
  led->RenderToImage(Magenta);
  QCOMPARE(led->BackGround, glowing);
}

void TestLed::unknownFontIsArial() {
  // A face that does not exist draws as "Arial", here Liberation Sans, and writes no log line;
  // Qt's own fallback would have been another face.
  const auto picture = [](const QString &face) {
    auto led = Lamp();
    led->SetSzam(QStringLiteral("Wg"));
    SetFont(*led, face, 30);
    led->RenderToImage(Magenta);
    return led->BackGround;
  };
  const QImage unknown = picture(QStringLiteral("Nincs Ilyen Betűtípus"));
  QCOMPARE(unknown, picture(QStringLiteral("Liberation Sans")));
  QVERIFY(unknown != picture(QStringLiteral("DejaVu Sans")));
  QVERIFY(ReadLog().isEmpty());
}

void TestLed::turnedWithinItsSquare_data() {
  QTest::addColumn<int>("shape");
  QTest::newRow("pie") << int(tst_Pie);
  QTest::newRow("triangle") << int(tst_Triangle);
  QTest::newRow("rectangle") << int(tst_Rectangle);
}

void TestLed::turnedWithinItsSquare() {
  // Turned by 45 the lamp of 48 x 48 lives in the square of its diagonal (68 x 68); all of it lies
  // within the circle of that diagonal about the centre, the pie too, whose ellipse reaches below
  // its box (its lower half once showed, cut by the square's edge).
  QFETCH(int, shape);
  QWidget page;
  TTestLed led(&page);
  led.SetBounds(10, 10, 48, 48);
  led.SetShape(TShapeType(shape));
  led.SetTransparent(true);
  led.SetActive(true);
  led.SetRotation(45);
  QCOMPARE(led.size(), QSize(68, 68));
  const TRendered r = Rendered(led, Magenta);
  QVERIFY(r.InkIn(QRect(24, 24, 20, 20)));
  for (int y = 0; y < 68; ++y)
    for (int x = 0; x < 68; ++x)
      if (std::hypot(x + 0.5 - 34, y + 0.5 - 34) > 34.5)
        QVERIFY2(!r.IsInk(x, y, 24), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
}

void TestLed::golden_data() {
  QTest::addColumn<int>("shape");
  QTest::addColumn<int>("state");
  QTest::newRow("led-circle-off") << int(tst_Circle) << 0;
  QTest::newRow("led-circle-lit") << int(tst_Circle) << 1;
  QTest::newRow("led-triangle-error") << int(tst_Triangle) << 2;
  QTest::newRow("led-roundrectangle-lit") << int(tst_RoundRectangle) << 1;
  QTest::newRow("led-pie-lit-transparent") << int(tst_Pie) << 3;
}

void TestLed::golden() {
  QFETCH(int, shape);
  QFETCH(int, state);
  SetMapPageColor(0x808080);
  auto led = Lamp(48);
  led->SetShape(TShapeType(shape));
  led->SetActive(state != 0);
  led->SetError(state == 2);
  led->SetTransparent(state == 3);
  const QString why =
      CompareGolden(led->RenderToImage(Magenta), QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestLed)
#include "tst_led.moc"
