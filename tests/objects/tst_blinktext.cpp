// The blinking text: its header band and margins, alignment both ways, the colour of both lines,
// the unturned box with turned text, its own transparency on the page colour, wrapping, and the
// caption that costs nothing when it does not change. Text is checked by ink in regions.
#include "BlinkText.h"
#include "InkBounds.h"
#include "ObjectHarness.h"

#include <QFontMetricsF>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

TFont Face(int size, TColor color = clWhite) {
  TFont font;
  font.Name = QStringLiteral("Liberation Sans");
  font.Size = size;
  font.Color = color;
  return font;
}

// A text of 'size' without a box, white on the (black) page: its ink is all that is drawn.
std::unique_ptr<TBlinkText> BareText(QSize size, const QString &caption) {
  auto t = std::make_unique<TBlinkText>();
  t->setObjectName(QStringLiteral("Szoveg_1_4"));
  t->SetBounds(0, 0, size.width(), size.height());
  t->SetTransparent(true);
  t->SetFont(Face(16));
  t->SetFejlecFont(Face(8));
  t->SetCaption(caption);
  return t;
}

double MiddleY(const QRect &r) {
  return (r.top() + r.bottom() + 1) / 2.0;
}

double MiddleX(const QRect &r) {
  return (r.left() + r.right() + 1) / 2.0;
}

} // namespace

class TestBlinkText : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void defaults();
  void setters_data();
  void setters();
  void headerBand();
  void margins_data();
  void margins();
  void pointsArePixelsAt96Dpi();
  void bothLinesInFontColor();
  void turnedTextUnturnedBox();
  void transparentOnPageColor_data();
  void transparentOnPageColor();
  void wrapsInItsRectangle();
  void sameCaptionPaintsNothing();
};

void TestBlinkText::init() {
  SetMapPageColor(clBlack);
}

void TestBlinkText::defaults() {
  TBlinkText t;
  QCOMPARE(t.AbraColor(), TColor(0xFF0000));
  QCOMPARE(t.ToColor(), TColor(0x800000));
  QCOMPARE(t.Font().Color, clWhite);
  QCOMPARE(t.Shape(), tst_Rectangle);
  QCOMPARE(t.FejlecAlignment(), taCenter);
  QCOMPARE(t.CaptionAlignment(), taCenter);
  QVERIFY(t.Fejlec().isEmpty());
  QVERIFY(t.Caption().isEmpty());
  QVERIFY(!t.Transparent());
  // The shape's defaults stay: vertical gradient, frame width 1, full, unzoomed.
  QCOMPARE(t.GradientMode(), 1);
  QCOMPARE(t.FrameWidth(), 1);
  QCOMPARE(t.FillRatio(), 100);
  QCOMPARE(t.Zoom(), 1.0);
  // Its own Transparent leaves the shape's flag alone.
  t.SetTransparent(true);
  QVERIFY(!static_cast<TBlinkShape &>(t).Transparent());
}

void TestBlinkText::setters_data() {
  QTest::addColumn<int>("which");
  QTest::newRow("Fejlec") << 0;
  QTest::newRow("FejlecAlignment") << 1;
  QTest::newRow("Caption") << 2;
  QTest::newRow("CaptionAlignment") << 3;
  QTest::newRow("FejlecFont") << 4;
  QTest::newRow("Transparent") << 5;
  QTest::newRow("ToColor") << 6;
  QTest::newRow("Font") << 7;
}

void TestBlinkText::setters() {
  QFETCH(int, which);
  auto t = BareText(QSize(60, 30), QStringLiteral("12"));
  int changes = 0;
  t->OnChange = [&changes](TAbra *) { ++changes; };
  const auto set = [&] {
    switch (which) {
    case 0:
      return t->SetFejlec(QStringLiteral("Szint"));
    case 1:
      return t->SetFejlecAlignment(taLeftJustify);
    case 2:
      return t->SetCaption(QStringLiteral("13"));
    case 3:
      return t->SetCaptionAlignment(taRightJustify);
    case 4:
      return t->SetFejlecFont(Face(9));
    case 5:
      return t->SetTransparent(false);
    case 6:
      return t->SetToColor(0x123456);
    default:
      return t->SetFont(Face(17));
    }
  };
  t->RenderToImage(Magenta);
  set();
  QVERIFY(!t->BitmapsOk);
  t->RenderToImage(Magenta);
  set();
  QVERIFY(t->BitmapsOk);
  QCOMPARE(changes, 0);
}

void TestBlinkText::headerBand() {
  // Without a header the main text is centred in the whole height.
  auto t = BareText(QSize(120, 60), QStringLiteral("Hg"));
  const QRect whole = InkBounds(Rendered(*t, Magenta));
  QVERIFY(!whole.isEmpty());
  QVERIFY2(qAbs(MiddleY(whole) - 30) <= 3, qPrintable(QString::number(MiddleY(whole))));

  // A header of 8 points over a font of 16 on 60 pixels: a band of MulDiv(60, 8, 24) = 20, the
  // main text in (0, 21) .. (120, 60). A blank header draws no ink of its own.
  t->SetFejlec(QStringLiteral(" "));
  const QRect below = InkBounds(Rendered(*t, Magenta));
  QVERIFY2(below.top() >= 21, qPrintable(QString::number(below.top())));
  QVERIFY2(qAbs(MiddleY(below) - MiddleY(whole) - 10.5) <= 1, qPrintable(QString::number(MiddleY(below))));

  // The header's own ink stays in its band.
  t->SetFejlec(QStringLiteral("Hg"));
  t->SetCaption(QString());
  const QRect header = InkBounds(Rendered(*t, Magenta));
  QVERIFY(!header.isEmpty());
  QVERIFY2(header.bottom() <= 19, qPrintable(QString::number(header.bottom())));
}

void TestBlinkText::margins_data() {
  QTest::addColumn<int>("alignment");
  QTest::newRow("left: near both ways") << int(taLeftJustify);
  QTest::newRow("right: far both ways") << int(taRightJustify);
  QTest::newRow("centre: no margin") << int(taCenter);
}

void TestBlinkText::margins() {
  QFETCH(int, alignment);
  const QString caption = QStringLiteral("Hk");
  auto t = BareText(QSize(140, 60), caption);
  t->SetCaptionAlignment(TAlignment(alignment));
  const QRect ink = InkBounds(Rendered(*t, Magenta));
  const QFontMetricsF metrics(QFontOf(t->Font()));
  switch (alignment) {
  case taLeftJustify: {
    // 4 pixels in, then the first glyph's left bearing (more than a pixel for some faces).
    const double left = 4 + metrics.leftBearing(caption.front());
    QVERIFY2(qAbs(ink.left() - left) <= 1,
             qPrintable(QStringLiteral("%1, expected %2").arg(ink.left()).arg(left)));
    QVERIFY2(ink.top() < 20, qPrintable(QString::number(ink.top())));
    break;
  }
  case taRightJustify: {
    const double right = 140 - 4 - metrics.rightBearing(caption.back());
    QVERIFY2(qAbs(ink.right() + 1 - right) <= 1,
             qPrintable(QStringLiteral("%1, expected %2").arg(ink.right() + 1).arg(right)));
    QVERIFY2(ink.bottom() > 40, qPrintable(QString::number(ink.bottom())));
    break;
  }
  default:
    QVERIFY2(qAbs(MiddleX(ink) - 70) <= 2, qPrintable(QString::number(MiddleX(ink))));
    QVERIFY2(qAbs(MiddleY(ink) - 30) <= 3, qPrintable(QString::number(MiddleY(ink))));
    break;
  }
}

void TestBlinkText::pointsArePixelsAt96Dpi() {
  // 16 points are drawn as the desktop draws them on a 96 dots-per-inch screen: 21 pixels.
  auto t = BareText(QSize(80, 60), QStringLiteral("H"));
  QCOMPARE(QFontOf(t->Font()).pixelSize(), 21);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(21);
  const int cap = QFontMetrics(font).tightBoundingRect(QStringLiteral("H")).height();
  QVERIFY2(qAbs(InkBounds(Rendered(*t, Magenta)).height() - cap) <= 1, qPrintable(QString::number(cap)));
}

void TestBlinkText::bothLinesInFontColor() {
  // The header is drawn in Font's colour; its own font's colour (red here) is not used.
  auto t = BareText(QSize(120, 60), QString());
  TFont header = Face(12, 0x0000FF);
  header.Bold = true;
  t->SetFejlecFont(header);
  t->SetFejlec(QStringLiteral("HHH"));
  const TRendered r = Rendered(*t, Magenta);
  const QRect white =
      InkBounds(r, r.Image.rect(), [&r](int x, int y) { return r.PixelAt(x, y) == Qt::white; });
  QVERIFY(!white.isEmpty());
  const QRect reddish = InkBounds(r, r.Image.rect(), [&r](int x, int y) {
    const QColor c = r.PixelAt(x, y);
    return c != Magenta && c.red() > c.green() + 8;
  });
  QVERIFY2(reddish.isEmpty(), qPrintable(Describe(r.PixelAt(reddish.x(), reddish.y()))));
}

void TestBlinkText::turnedTextUnturnedBox() {
  QWidget page;
  auto t = BareText(QSize(120, 40), QString());
  t->setParent(&page);
  t->SetTransparent(false);
  t->SetAbraColor(0xC00000);
  t->SetToColor(0xC00000);
  t->SetRotation(90);
  QCOMPARE(t->size(), QSize(126, 126));
  // The box stays 120 x 40, across the middle; its black frame is keyed out with the black page.
  TRendered r = Rendered(*t, Magenta);
  QCOMPARE(InkBounds(r), QRect(4, 44, 118, 38));

  // The text turns: taller than wide.
  t->SetTransparent(true);
  t->SetCaption(QStringLiteral("Szivattyú"));
  const QRect ink = InkBounds(Rendered(*t, Magenta));
  QVERIFY2(ink.height() > 2 * ink.width(),
           qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));
  QVERIFY2(qAbs(MiddleY(ink) - 63) <= 2 && qAbs(MiddleX(ink) - 63) <= 3,
           qPrintable(QStringLiteral("%1, %2").arg(MiddleX(ink)).arg(MiddleY(ink))));

  // Header and value turn together about the box's middle, laid out in the unturned box: the
  // header band (MulDiv(40, 8, 24) = 13) becomes a column right of the value, both whole within
  // the square and apart (once both lines turned about the same point and were drawn on top of
  // each other, partly cut off by the square's edge).
  t->SetFejlec(QStringLiteral("Szint"));
  t->SetCaption(QString());
  const QRect header = InkBounds(Rendered(*t, Magenta));
  t->SetFejlec(QStringLiteral(" "));
  t->SetCaption(QStringLiteral("Szivattyú"));
  const QRect under = InkBounds(Rendered(*t, Magenta));
  QVERIFY2(header.isValid() && under.isValid(), "both lines drawn");
  QVERIFY2(header.left() > under.right(),
           qPrintable(QStringLiteral("header from %1, value to %2").arg(header.left()).arg(under.right())));
  for (const QRect &ink : {header, under})
    QVERIFY2(QRect(1, 1, 124, 124).contains(ink) && qAbs(MiddleY(ink) - 63) <= 3,
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
}

void TestBlinkText::transparentOnPageColor_data() {
  QTest::addColumn<uint>("page");
  QTest::addColumn<bool>("inked");
  // Pixels in exactly the page colour are keyed out: black text vanishes on a black page.
  QTest::newRow("black text, black page") << uint(clBlack) << false;
  QTest::newRow("black text, grey page") << 0x808080u << true;
}

void TestBlinkText::transparentOnPageColor() {
  QFETCH(uint, page);
  QFETCH(bool, inked);
  SetMapPageColor(page);
  auto t = BareText(QSize(120, 40), QStringLiteral("Szivattyú"));
  t->SetFont(Face(16, clBlack));
  const TRendered r = Rendered(*t, Magenta);
  QCOMPARE(r.InkIn(r.Image.rect()), inked);
  // Transparent: no box around the text.
  QCOMPARE(r.PixelAt(1, 1), Magenta);
}

void TestBlinkText::wrapsInItsRectangle() {
  // As the desktop's default string format: a line too long for the rectangle wraps at a word
  // boundary, and nothing passes the rectangle's edges.
  auto t = BareText(QSize(90, 70), QStringLiteral("Szivattyú állapota"));
  const QRect ink = InkBounds(Rendered(*t, Magenta));
  const QFontMetrics metrics(QFontOf(t->Font()));
  QVERIFY2(ink.height() > metrics.height() + metrics.ascent() / 2, qPrintable(QString::number(ink.height())));
  QVERIFY(ink.left() >= 0 && ink.right() <= 89);

  auto one = BareText(QSize(90, 70), QStringLiteral("Szivattyúk"));
  one->SetFont(Face(22));
  const QRect clipped = InkBounds(Rendered(*one, Magenta));
  QVERIFY(clipped.right() <= 89 && clipped.left() >= 0);
}

void TestBlinkText::sameCaptionPaintsNothing() {
  QWidget page;
  page.resize(200, 100);
  TBlinkText t(&page);
  t.SetBounds(10, 10, 120, 40);
  t.SetCaption(QStringLiteral("12,5"));
  TPaintCounter counter;
  t.installEventFilter(&counter);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QTRY_VERIFY(counter.Paints > 0);
  QCoreApplication::processEvents();
  const int before = counter.Paints;
  QVERIFY(t.BitmapsOk);

  t.SetCaption(QStringLiteral("12,5"));
  QCoreApplication::processEvents();
  QCOMPARE(counter.Paints, before);
  QVERIFY(t.BitmapsOk);

  t.SetCaption(QStringLiteral("12,6"));
  QTRY_COMPARE(counter.Paints, before + 1);
}

QTEST_MAIN(TestBlinkText)
#include "tst_blinktext.moc"
