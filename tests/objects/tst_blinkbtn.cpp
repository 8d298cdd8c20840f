// The map page's button offscreen: the header and caption in their rectangles and in the header's
// face, the glyph scaled into the face and its transparent colour, the blink highlight and its
// timer, the speed button's groups, and golden pictures of text-free faces. Text is checked by ink
// in regions.
#include "BlinkBtn.h"
#include "ControlHarness.h"

#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

class TTestBtn : public TBlinkBtn {
 public:
  using TBlinkBtn::TBlinkBtn;
  using TBlinkBtn::TimerEvent;
  using TBlinkBtn::TimerProc;
};

TFont Face(const QString &name, int size, TColor color = clBlack) {
  TFont font;
  font.Name = name;
  font.Size = size;
  font.Color = color;
  return font;
}

// A button of 'size' with a flat white face, both lines in Liberation Sans 12, black.
std::unique_ptr<TTestBtn> Button(QSize size, const QString &caption = QString(), QWidget *parent = nullptr) {
  auto b = std::make_unique<TTestBtn>(parent);
  b->setObjectName(QStringLiteral("Button_1_3"));
  b->resize(size);
  b->SetDegrade({clWhite, clWhite});
  b->SetFont(Face(QStringLiteral("Liberation Sans"), 12));
  b->SetFontFejlec(Face(QStringLiteral("Liberation Sans"), 12));
  b->SetCaption(caption);
  return b;
}

// The ink on the white face inside the frame and bevel.
QRect FaceInk(TBlinkBtn &b) {
  const TRendered r = RenderedControl(b, Magenta);
  const TRendered face{r.Image, Qt::white};
  return InkBounds(face, b.rect().adjusted(3, 3, -3, -3));
}

double MiddleX(const QRect &r) {
  return (r.left() + r.right() + 1) / 2.0;
}

double MiddleY(const QRect &r) {
  return (r.top() + r.bottom() + 1) / 2.0;
}

QString Text(const QRect &r) {
  return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QImage Solid(QSize size, const QColor &color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

// Red pixels of 'r'.
QRect RedInk(const TRendered &r) {
  return InkBounds(r, r.Image.rect(), [&r](int x, int y) { return r.PixelAt(x, y) == QColor(Qt::red); });
}

} // namespace

class TestBlinkBtn : public QObject {
  Q_OBJECT

 private slots:
  void defaults();
  void captionCentredWithoutHeader();
  void hoverLightsTheDefaultFace();
  void headerTakesItsShare_data();
  void headerTakesItsShare();
  void headerFaceForBothLines();
  void glyphScaled_data();
  void glyphScaled();
  void glyphTransparentColor();
  void glyphBesideCaption();
  void blinking();
  void sameBlinkingKeepsPhase();
  void negativeBlinking();
  void highlightFadesToTheEdge();
  void groupDown();
  void clickOnDownButton_data();
  void clickOnDownButton();
  void groupIndexZero();
  void disabledIsGreyed();
  void captionOrientation_data();
  void captionOrientation();
  void golden_data();
  void golden();
};

void TestBlinkBtn::defaults() {
  TBlinkBtn b;
  QCOMPARE(b.ImageID(), -1);
  QCOMPARE(b.Blinking(), 0);
  QVERIFY(!b.BlinkState);
  QVERIFY(b.Fejlec().isEmpty());
  QCOMPARE(b.Layout(), blGlyphLeft);
  QCOMPARE(b.Spacing(), 4);
  QCOMPARE(b.Margin(), -1);
  QCOMPARE(b.GroupIndex(), 0);
  QVERIFY(!b.AllowAllUp());
  QVERIFY(!b.Down());
  // A speed button never takes the focus.
  QCOMPARE(b.focusPolicy(), Qt::NoFocus);
}

// Under the pointer the default face (white to the system's button face) is lit, not turned
// black: its caption stays readable.
void TestBlinkBtn::hoverLightsTheDefaultFace() {
  TBlinkBtn b;
  b.resize(120, 40);
  const auto bottom = [&b] {
    const TRendered r = RenderedControl(b, Magenta);
    return r.PixelAt(60, 34);
  };
  const QColor plain = bottom();
  QEnterEvent enter(QPointF(60, 20), QPointF(60, 20), QPointF(60, 20));
  QCoreApplication::sendEvent(&b, &enter);
  const QColor lit = bottom();
  QVERIFY2(lit.lightness() >= plain.lightness() && lit.lightness() > 200,
           qPrintable(QStringLiteral("%1 under the pointer, %2 without").arg(lit.name(), plain.name())));
}

void TestBlinkBtn::captionCentredWithoutHeader() {
  auto b = Button(QSize(160, 60), QStringLiteral("Hg"));
  b->SetMargin(4);
  b->SetSpacing(0);
  const QRect ink = FaceInk(*b);
  QVERIFY(!ink.isEmpty());
  QVERIFY2(qAbs(MiddleX(ink) - 80) <= 2 && qAbs(MiddleY(ink) - 30) <= 3, qPrintable(Text(ink)));
  // The text rectangle is the whole face less the margins.
  QCOMPARE(b->FaceLayout(b->rect(), QSize(0, 0)).TextRect, QRect(4, 0, 152, 60));
}

void TestBlinkBtn::headerTakesItsShare_data() {
  QTest::addColumn<int>("headerSize");
  QTest::addColumn<int>("band");
  // The header's share of the height is its size over both sizes: MulDiv(60, 12, 24) = 30 and
  // MulDiv(60, 8, 20) = 24.
  QTest::newRow("the caption's size: the upper half") << 12 << 30;
  QTest::newRow("8 over 12: 24 of 60") << 8 << 24;
}

void TestBlinkBtn::headerTakesItsShare() {
  QFETCH(int, headerSize);
  QFETCH(int, band);
  auto b = Button(QSize(160, 60), QStringLiteral("Hg"));
  b->SetFontFejlec(Face(QStringLiteral("Liberation Sans"), headerSize));
  b->SetFejlec(QStringLiteral("Hg"));
  const QRect both = FaceInk(*b);
  b->SetCaption(QString());
  const QRect header = FaceInk(*b);
  b->SetFejlec(QStringLiteral(" "));
  b->SetCaption(QStringLiteral("Hg"));
  const QRect caption = FaceInk(*b);
  QVERIFY2(header.bottom() < band, qPrintable(Text(header)));
  QVERIFY2(caption.top() >= band, qPrintable(Text(caption)));
  // Each centred in its band.
  QVERIFY2(qAbs(MiddleY(header) - band / 2.0) <= 3, qPrintable(Text(header)));
  QVERIFY2(qAbs(MiddleY(caption) - (band + 60) / 2.0) <= 3, qPrintable(Text(caption)));
  QCOMPARE(both, header | caption);
}

void TestBlinkBtn::headerFaceForBothLines() {
  // The caption is drawn in the header font's face at its own size: a monospaced header face
  // makes the narrow caption as wide as monospaced letters.
  const QString caption = QStringLiteral("iiiiii");
  auto b = Button(QSize(200, 40), caption);
  b->SetFontFejlec(Face(QStringLiteral("Liberation Mono"), 8));
  const QRect ink = FaceInk(*b);
  TFont mono = b->Font();
  mono.Name = QStringLiteral("Liberation Mono");
  const int monoWidth = QFontMetrics(QFontOf(mono)).tightBoundingRect(caption).width();
  const int sansWidth = QFontMetrics(QFontOf(b->Font())).tightBoundingRect(caption).width();
  QVERIFY(monoWidth > sansWidth + 10);
  QVERIFY2(qAbs(ink.width() - monoWidth) <= 2, qPrintable(QStringLiteral("%1, monospaced %2, proportional %3")
                                                              .arg(ink.width())
                                                              .arg(monoWidth)
                                                              .arg(sansWidth)));
}

void TestBlinkBtn::glyphScaled_data() {
  QTest::addColumn<QSize>("button");
  QTest::addColumn<QSize>("glyph");
  QTest::addColumn<QSize>("drawn");
  // To the height first (MulDiv(200, 40, 100) = 80 wide), then to the width (MulDiv(40, 60, 80)).
  QTest::newRow("wide glyph: height, then width") << QSize(60, 40) << QSize(200, 100) << QSize(60, 30);
  QTest::newRow("tall glyph: height only") << QSize(100, 40) << QSize(30, 200) << QSize(6, 40);
  QTest::newRow("square glyph on a wide button") << QSize(80, 40) << QSize(300, 300) << QSize(40, 40);
  QTest::newRow("wider only: width") << QSize(50, 40) << QSize(100, 20) << QSize(50, 10);
  QTest::newRow("smaller glyph: its own size") << QSize(80, 40) << QSize(20, 10) << QSize(20, 10);
  // Scaled to the width first it would be MulDiv(43, 50, 51) = 42 high, then MulDiv(50, 40, 42) =
  // 48 wide.
  QTest::newRow("the height first: MulDiv(51, 40, 43)") << QSize(50, 40) << QSize(51, 43) << QSize(47, 40);
}

void TestBlinkBtn::glyphScaled() {
  QFETCH(QSize, button);
  QFETCH(QSize, glyph);
  QFETCH(QSize, drawn);
  auto b = Button(button);
  b->SetGlyph(Solid(glyph, Qt::red));
  QCOMPARE(b->GlyphSizeOn(button), drawn);
  // Without a caption the glyph is centred on the face.
  const QRect red = RedInk(RenderedControl(*b, Magenta));
  QCOMPARE(red, QRect(QPoint((button.width() - drawn.width()) / 2, (button.height() - drawn.height()) / 2),
                      drawn));
}

void TestBlinkBtn::glyphTransparentColor() {
  // A picture without alpha takes its bottom-left pixel's colour as transparent: the white around
  // the red square shows the blue face.
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x)
      picture.setPixelColor(x, y, Qt::red);
  auto b = Button(QSize(40, 40));
  b->SetDegrade({0xFF0000, 0xFF0000});
  b->SetGlyph(picture);
  const TRendered r = RenderedControl(*b, Magenta);
  QCOMPARE(RedInk(r), QRect(15, 15, 10, 10));
  QCOMPARE(r.PixelAt(12, 12), QColor(Qt::blue));
  // A picture with alpha keeps its own transparency: white stays.
  b->SetGlyph(picture.convertToFormat(QImage::Format_ARGB32));
  QCOMPARE(RenderedControl(*b, Magenta).PixelAt(12, 12), QColor(Qt::white));
}

void TestBlinkBtn::glyphBesideCaption() {
  // The glyph at the margin, the caption in the rest of the face beyond the spacing.
  auto b = Button(QSize(160, 40), QStringLiteral("Hg"));
  b->SetMargin(4);
  b->SetSpacing(2);
  b->SetGlyph(Solid(QSize(24, 24), Qt::red));
  const TBlinkBtn::TFaceLayout left = b->FaceLayout(b->rect(), QSize(24, 24));
  QCOMPARE(left.GlyphPos, QPoint(4, 8));
  QCOMPARE(left.TextRect, QRect(30, 0, 126, 40));
  b->SetLayout(blGlyphRight);
  const TBlinkBtn::TFaceLayout right = b->FaceLayout(b->rect(), QSize(24, 24));
  QCOMPARE(right.GlyphPos, QPoint(132, 8));
  QCOMPARE(right.TextRect, QRect(4, 0, 126, 40));
  b->SetLayout(blGlyphTop);
  const TBlinkBtn::TFaceLayout top = b->FaceLayout(b->rect(), QSize(24, 24));
  QCOMPARE(top.GlyphPos, QPoint(68, 4));
  QCOMPARE(top.TextRect, QRect(0, 30, 160, 6));
  // Left of the caption's ink on the face.
  b->SetLayout(blGlyphLeft);
  const TRendered r = RenderedControl(*b, Magenta);
  QCOMPARE(RedInk(r), QRect(4, 8, 24, 24));
  const QRect text = InkBounds(TRendered{r.Image, Qt::white}, QRect(29, 3, 128, 34));
  QVERIFY2(qAbs(MiddleX(text) - 93) <= 2, qPrintable(Text(text)));
}

void TestBlinkBtn::blinking() {
  auto b = Button(QSize(60, 30));
  b->SetFont(Face(QStringLiteral("Liberation Sans"), 12, 0x0000C0));
  const QImage normal = RenderedControl(*b, Magenta).Image;

  b->SetBlinking(1);
  QCOMPARE(b->TimerPeriod(), 500);
  QCOMPARE(RenderedControl(*b, Magenta).Image, normal);
  // 500 ms with the highlight, 500 ms without.
  b->TimerProc();
  QVERIFY(b->BlinkState);
  QCOMPARE(b->TimerPeriod(), 500);
  QVERIFY(RenderedControl(*b, Magenta).Image != normal);
  b->TimerProc();
  QVERIFY(!b->BlinkState);
  QCOMPARE(RenderedControl(*b, Magenta).Image, normal);

  // 0 in the highlighted phase: the timer stops and the highlight goes at once.
  b->TimerProc();
  QVERIFY(b->BlinkState);
  b->SetBlinking(0);
  QVERIFY(!b->GetTimerRunning());
  QCOMPARE(b->TimerPeriod(), 0);
  QVERIFY(!b->BlinkState);
  QCOMPARE(RenderedControl(*b, Magenta).Image, normal);

  // 2: 1000 ms, from the normal picture.
  b->SetBlinking(2);
  QCOMPARE(b->TimerPeriod(), 1000);
  QVERIFY(!b->BlinkState);
}

void TestBlinkBtn::sameBlinkingKeepsPhase() {
  auto b = Button(QSize(60, 30));
  b->SetBlinking(1);
  b->TimerProc();
  QVERIFY(b->BlinkState);
  b->SetBlinking(1);
  QVERIFY(b->BlinkState);
  QVERIFY(b->GetTimerRunning());
  QCOMPARE(b->TimerPeriod(), 500);
  // From 1 to 2 the phase starts again.
  b->SetBlinking(2);
  QVERIFY(!b->BlinkState);
}

void TestBlinkBtn::negativeBlinking() {
  auto b = Button(QSize(60, 30));
  const QImage normal = RenderedControl(*b, Magenta).Image;
  b->SetBlinking(-1);
  QVERIFY(b->GetTimerRunning());
  QCOMPARE(b->TimerPeriod(), 1500);
  QCOMPARE(b->TimerInterval(), 1500);
  b->TimerProc();
  b->TimerProc();
  QVERIFY(!b->BlinkState);
  QCOMPARE(RenderedControl(*b, Magenta).Image, normal);
}

void TestBlinkBtn::highlightFadesToTheEdge() {
  // The font colour, opaque at the centre of the button and with alpha 90 at its outline, over
  // everything on the face.
  auto b = Button(QSize(80, 40), QStringLiteral("Hg"));
  b->SetFont(Face(QStringLiteral("Liberation Sans"), 12, 0x0000C0)); // red 192
  b->SetBlinking(1);
  b->TimerProc();
  const TRendered r = RenderedControl(*b, Magenta);
  QVERIFY2(Near(r.PixelAt(40, 20), QColor(192, 0, 0), 2), qPrintable(Describe(r.PixelAt(40, 20))));
  // Half way out the alpha is about (255 + 90) / 2: the face shows a little.
  const QColor half = r.PixelAt(20, 20);
  QVERIFY2(half.green() > 20 && half.green() < 90, qPrintable(Describe(half)));
  // At the outline alpha 90 over the frame: mostly the frame's colour.
  const QColor edge = r.PixelAt(0, 20);
  const QColor frame = QColorOf(DarkenColor(clWhite, 110));
  const QColor expected((192 * 90 + frame.red() * 165) / 255, frame.green() * 165 / 255,
                        frame.blue() * 165 / 255);
  QVERIFY2(Near(edge, expected, 8),
           qPrintable(Describe(edge) + QStringLiteral(" expected ") + Describe(expected)));
}

void TestBlinkBtn::groupDown() {
  QWidget page;
  QWidget other;
  auto *a = new TBlinkBtn(&page);
  auto *b = new TBlinkBtn(&page);
  auto *c = new TBlinkBtn(&page);  // another group
  auto *d = new TBlinkBtn(&other); // the same index on another parent
  for (TBlinkBtn *x : {a, b, d})
    x->SetGroupIndex(1);
  c->SetGroupIndex(2);
  a->SetDown(true);
  c->SetDown(true);
  d->SetDown(true);
  QVERIFY(a->Down() && c->Down() && d->Down());
  b->SetDown(true);
  QVERIFY(b->Down());
  QVERIFY(!a->Down());
  QVERIFY(c->Down() && d->Down());
  // Without AllowAllUp the down button does not go up by itself.
  b->SetDown(false);
  QVERIFY(b->Down());
  b->SetAllowAllUp(true);
  b->SetDown(false);
  QVERIFY(!b->Down() && !a->Down());
  // A click on an up button puts it down and the others up; OnClick already sees that.
  QList<bool> seen;
  a->OnClick = [&seen](TBlinkBtn *sender) { seen << sender->Down(); };
  b->SetDown(true);
  a->click();
  QVERIFY(a->Down() && !b->Down());
  QCOMPARE(seen, QList<bool>{true});
}

void TestBlinkBtn::clickOnDownButton_data() {
  QTest::addColumn<bool>("allowAllUp");
  QTest::addColumn<bool>("stays");
  QTest::newRow("AllowAllUp: all up") << true << false;
  QTest::newRow("without AllowAllUp: stays down") << false << true;
}

void TestBlinkBtn::clickOnDownButton() {
  QFETCH(bool, allowAllUp);
  QFETCH(bool, stays);
  QWidget page;
  page.resize(200, 60);
  auto a = Button(QSize(60, 30), QStringLiteral("A"), &page);
  auto b = Button(QSize(60, 30), QStringLiteral("B"), &page);
  b->move(80, 0);
  int clicks = 0;
  b->OnClick = [&clicks](TBlinkBtn *) { ++clicks; };
  for (TBlinkBtn *x : {a.get(), b.get()}) {
    x->SetGroupIndex(1);
    x->SetAllowAllUp(allowAllUp);
  }
  QTest::mouseClick(b.get(), Qt::LeftButton);
  QVERIFY(b->Down() && !a->Down());
  QTest::mouseClick(b.get(), Qt::LeftButton);
  QCOMPARE(b->Down(), stays);
  QVERIFY(!a->Down());
  QCOMPARE(clicks, 2);
}

void TestBlinkBtn::groupIndexZero() {
  // With GroupIndex 0 a button does not stay down, by a click or by Down; a button that leaves
  // its group goes up.
  QWidget page;
  auto b = Button(QSize(60, 30), QStringLiteral("A"), &page);
  b->SetDown(true);
  QVERIFY(!b->Down());
  QTest::mouseClick(b.get(), Qt::LeftButton);
  QVERIFY(!b->Down());
  b->SetGroupIndex(3);
  b->SetDown(true);
  QVERIFY(b->Down());
  b->SetGroupIndex(0);
  QVERIFY(!b->Down());
}

void TestBlinkBtn::disabledIsGreyed() {
  // Disabled, the caption takes the disabled colour (grey 0x808080) instead of the font's, and the
  // glyph turns grey: no pixel of the red and green picture is left.
  QWidget page;
  auto b = Button(QSize(140, 48), QStringLiteral("Indítás"), &page);
  b->SetFont(Face(QStringLiteral("Liberation Sans"), 14, 0x0000FF));
  b->SetGlyph(Solid(QSize(24, 24), QColor(40, 200, 40)));
  const auto count = [&b](auto accept) {
    const TRendered r = RenderedControl(*b, Magenta);
    int n = 0;
    for (int y = 0; y < r.Image.height(); ++y)
      for (int x = 0; x < r.Image.width(); ++x)
        n += accept(r.PixelAt(x, y)) ? 1 : 0;
    return n;
  };
  const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  const auto green = [](const QColor &c) { return c.green() > c.red() + 80; };
  const auto grey = [](const QColor &c) {
    return c.red() == c.green() && c.green() == c.blue() && c.red() >= 0x70 && c.red() <= 0x90;
  };
  QVERIFY(count(red) > 20);
  QVERIFY(count(green) > 100);
  QCOMPARE(count(grey), 0);
  b->setEnabled(false);
  QCOMPARE(count(red), 0);
  QCOMPARE(count(green), 0);
  QVERIFY(count(grey) > 20);
}

void TestBlinkBtn::captionOrientation_data() {
  QTest::addColumn<int>("orientation");
  QTest::addColumn<bool>("upright");
  QTest::newRow("horizontal") << int(coHorizontal) << false;
  QTest::newRow("vertical") << int(coVertical) << true;
  QTest::newRow("horizontal reversed") << int(coHorizontalReversed) << false;
  QTest::newRow("vertical reversed") << int(coVerticalReversed) << true;
}

void TestBlinkBtn::captionOrientation() {
  // The caption turns with CaptionOrientation, about the middle of the face; the header turns
  // with it and stays on the caption's side that is its top.
  QFETCH(int, orientation);
  QFETCH(bool, upright);
  auto b = Button(QSize(120, 120), QStringLiteral("Szivattyú"));
  b->SetCaptionOrientation(TCaptionOrientation(orientation));
  const QRect ink = FaceInk(*b);
  QVERIFY2(upright ? ink.height() > 2 * ink.width() : ink.width() > 2 * ink.height(), qPrintable(Text(ink)));
  QVERIFY2(qAbs(MiddleX(ink) - 60) <= 4 && qAbs(MiddleY(ink) - 60) <= 4, qPrintable(Text(ink)));
  b->SetFejlec(QStringLiteral("Fej"));
  b->SetCaption(QString());
  const QRect header = FaceInk(*b);
  // The header's band is the first half of the turned face: above, right, below or left of it.
  const QPoint towards[] = {QPoint(0, -1), QPoint(-1, 0), QPoint(0, 1), QPoint(1, 0)};
  const QPointF off = QPointF(MiddleX(header) - 60, MiddleY(header) - 60);
  const QPoint dir = towards[orientation];
  QVERIFY2(off.x() * dir.x() + off.y() * dir.y() > 15, qPrintable(Text(header)));
}

void TestBlinkBtn::golden_data() {
  QTest::addColumn<int>("variant");
  QTest::newRow("button_up") << 0;
  QTest::newRow("button_down") << 1;
  QTest::newRow("button_glyph_top") << 2;
  QTest::newRow("button_highlight") << 3;
  QTest::newRow("button_disabled") << 4;
}

void TestBlinkBtn::golden() {
  QFETCH(int, variant);
  QWidget page;
  auto b = Button(QSize(72, 48), QString(), &page);
  b->SetDegrade({0xF0E0C0, 0x804020});
  b->SetFont(Face(QStringLiteral("Liberation Sans"), 12, 0x00A0FF));
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    p.fillRect(QRect(4, 4, 24, 12), QColor(200, 40, 40));
    p.fillRect(QRect(10, 16, 12, 12), QColor(40, 140, 40));
  }
  b->SetGlyph(picture);
  switch (variant) {
  case 1:
    b->SetGroupIndex(1);
    b->SetDown(true);
    break;
  case 2:
    b->SetLayout(blGlyphTop);
    b->SetMargin(4);
    break;
  case 3:
    b->SetBlinking(1);
    b->TimerProc();
    break;
  case 4:
    b->setEnabled(false);
    break;
  default:
    break;
  }
  const QString why =
      CompareGolden(RenderedControl(*b, Magenta).Image, QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestBlinkBtn)
#include "tst_blinkbtn.moc"
