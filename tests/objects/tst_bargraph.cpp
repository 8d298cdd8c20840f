// The bar graph: defaults, setters and their clamps, the tick layer with its key colour, the bar,
// the sector bands, the label and its pointer for every alignment and direction, colour-bar mode,
// values far outside the range, and value entry with the mouse. Text is checked by its box and ink.
#include "AbrakBitmaps.h"
#include "BarGraph.h"
#include "ErrorLog.h"
#include "InkBounds.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);
// The default look: a button-face background, a grey bar and label, a lighter grey pointer, and
// a black font raised to 0x000001 on the black page.
const QColor Face(240, 240, 240);
const QColor Grey(128, 128, 128);
const QColor PointerGrey(178, 178, 178);
const QColor Ink(1, 0, 0);

std::unique_ptr<TBarGraph> Bar(QSize size, QWidget *parent = nullptr) {
  auto bar = std::make_unique<TBarGraph>(parent);
  bar->setObjectName(QStringLiteral("BarGraph_1_5"));
  bar->SetBounds(0, 0, size.width(), size.height());
  return bar;
}

// The rows of column 'x' in exactly 'color'.
QList<int> RowsOf(const TRendered &r, int x, const QColor &color) {
  QList<int> rows;
  for (int y = 0; y < r.Image.height(); ++y)
    if (r.PixelAt(x, y) == color)
      rows << y;
  return rows;
}

void Send(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}
void Press(QWidget &w, QPoint at) {
  Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
}
void Move(QWidget &w, QPoint at) {
  Send(w, QEvent::MouseMove, at, Qt::LeftButton);
}
void Release(QWidget &w, QPoint at) {
  Send(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}
void DoubleClick(QWidget &w, QPoint at) {
  Send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
}

// A page holding one bar graph, shown, with the events it reported counted.
struct TMousePage {
  QWidget Page;
  std::unique_ptr<TBarGraph> Object;
  int Changes = 0;
  int Clicks = 0;
  double ChangedTo = std::numeric_limits<double>::quiet_NaN();

  explicit TMousePage(QSize size, bool readOnly = false) {
    Page.resize(400, 300);
    Object = Bar(size, &Page);
    Object->SetReadOnly(readOnly);
    Object->OnChange = [this](TAbra *) {
      ++Changes;
      ChangedTo = Object->Position();
    };
    Object->OnClick = [this](TAbra *) { ++Clicks; };
    Page.show();
  }
};

} // namespace

class TestBarGraph : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void defaults();
  void setters_data();
  void setters();
  void repaintsWithoutRebuild();
  void clamps_data();
  void clamps();
  void sectorLimitsConverge();
  void defaultVerticalBar();
  void labelReadable_data();
  void labelReadable();
  void positionAtMinimum();
  void fontRaisedOffThePageColor_data();
  void fontRaisedOffThePageColor();
  void decimals_data();
  void decimals();
  void majorTicksZero();
  void scaleBmpSizes_data();
  void scaleBmpSizes();
  void sectorBands_data();
  void sectorBands();
  void labelAndPointer_data();
  void labelAndPointer();
  void colorBarRedMatchesBothEnds();
  void colorBarMeasuredFromMinimum();
  void colorBarStripReadInside_data();
  void colorBarStripReadInside();
  void farOutsideTheRange_data();
  void farOutsideTheRange();
  void pressAndDrag_data();
  void pressAndDrag();
  void valueFromScreenIgnoredDuringPress_data();
  void valueFromScreenIgnoredDuringPress();
  void releaseReports_data();
  void releaseReports();
  void doubleClickReportsOnce();
  void hidingEndsTheDrag();
  void readOnlyMoveOutsideEndsPress();
  void trackOfNoLength_data();
  void trackOfNoLength();

 private:
  QTemporaryDir dir_;
};

void TestBarGraph::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
}

void TestBarGraph::init() {
  SetMapPageColor(clBlack);
  QFile::remove(AbrakLogFileName(ErrorChannel().Now()));
}

void TestBarGraph::defaults() {
  TBarGraph b;
  QCOMPARE(b.Minimum(), 0.0);
  QCOMPARE(b.Maximum(), 100.0);
  QCOMPARE(b.Position(), 33.33);
  QCOMPARE(b.Sector1(), 0.0);
  QCOMPARE(b.Sector2(), 60.0);
  QCOMPARE(b.Sector3(), 80.0);
  QCOMPARE(b.Sector4(), 100.0);
  QCOMPARE(b.Sector1Color(), TColor(0x008000));
  QCOMPARE(b.Sector2Color(), TColor(0x00FF00));
  QCOMPARE(b.Sector3Color(), TColor(0x00FFFF));
  QCOMPARE(b.Sector4Color(), TColor(0x0000FF));
  QCOMPARE(b.Sector5Color(), TColor(0x000080));
  QCOMPARE(b.BackColor(), clBtnFace);
  QVERIFY(!b.Horizontal());
  QVERIFY(!b.Transparent());
  QCOMPARE(b.Margin(), 4);
  QCOMPARE(b.Decimals(), 0);
  QCOMPARE(b.ScaleWidth(), 15);
  QVERIFY(b.ScaleLines());
  QCOMPARE(b.Alignment(), 0);
  QCOMPARE(b.MajorTicks(), 10);
  QCOMPARE(b.MinorTicks(), 5);
  QVERIFY(!b.Sectors());
  QVERIFY(!b.Reverse());
  QVERIFY(b.SectorsIsValue());
  QVERIFY(!b.ColorBar());
  QCOMPARE(b.BarColor(), TColor(0));
  QVERIFY(b.ReadOnly());
  QCOMPARE(b.Font().Color, clBlack);
  QCOMPARE(b.AbraColor(), clGray);
  QVERIFY(!b.MouseDown);
}

void TestBarGraph::setters_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("rebuilds");
  const char *names[] = {"Minimum",      "Maximum",      "Sector1",        "Sector2",      "Sector3",
                         "Sector4",      "Sector1Color", "Sector2Color",   "Sector3Color", "Sector4Color",
                         "Sector5Color", "BackColor",    "Horizontal",     "Transparent",  "Margin",
                         "ScaleWidth",   "ScaleLines",   "Alignment",      "MajorTicks",   "MinorTicks",
                         "Sectors",      "Reverse",      "SectorsIsValue", "ColorBar",     "Font",
                         "Decimals",     "ReadOnly",     "Position"};
  for (int i = 0; i < int(std::size(names)); ++i)
    QTest::newRow(names[i]) << i << (i < 25);
}

void TestBarGraph::setters() {
  QFETCH(int, which);
  QFETCH(bool, rebuilds);
  auto b = Bar(QSize(40, 200));
  int changes = 0;
  b->OnChange = [&changes](TAbra *) { ++changes; };
  const auto set = [&] {
    TFont font = b->Font();
    font.Size = 11;
    switch (which) {
    case 0:
      return b->SetMinimum(-10);
    case 1:
      return b->SetMaximum(150);
    case 2:
      return b->SetSector1(10);
    case 3:
      return b->SetSector2(50);
    case 4:
      return b->SetSector3(70);
    case 5:
      return b->SetSector4(90);
    case 6:
      return b->SetSector1Color(1);
    case 7:
      return b->SetSector2Color(2);
    case 8:
      return b->SetSector3Color(3);
    case 9:
      return b->SetSector4Color(4);
    case 10:
      return b->SetSector5Color(5);
    case 11:
      return b->SetBackColor(0x123456);
    case 12:
      return b->SetHorizontal(true);
    case 13:
      return b->SetTransparent(true);
    case 14:
      return b->SetMargin(6);
    case 15:
      return b->SetScaleWidth(12);
    case 16:
      return b->SetScaleLines(false);
    case 17:
      return b->SetAlignment(2);
    case 18:
      return b->SetMajorTicks(4);
    case 19:
      return b->SetMinorTicks(2);
    case 20:
      return b->SetSectors(true);
    case 21:
      return b->SetReverse(true);
    case 22:
      return b->SetSectorsIsValue(false);
    case 23:
      return b->SetColorBar(true);
    case 24:
      return b->SetFont(font);
    case 25:
      return b->SetDecimals(2);
    case 26:
      return b->SetReadOnly(false);
    default:
      return b->SetPosition(50);
    }
  };
  b->RenderToImage(Magenta);
  QVERIFY(b->BitmapsOk);
  set();
  QCOMPARE(b->BitmapsOk, !rebuilds);
  // The same value again changes nothing.
  b->RenderToImage(Magenta);
  set();
  QVERIFY(b->BitmapsOk);
  QCOMPARE(changes, 0);
}

void TestBarGraph::repaintsWithoutRebuild() {
  QWidget page;
  page.resize(100, 240);
  auto b = Bar(QSize(40, 200), &page);
  TPaintCounter counter;
  b->installEventFilter(&counter);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QTRY_VERIFY(counter.Paints > 0);
  QCoreApplication::processEvents();
  int before = counter.Paints;

  // ReadOnly is stored and nothing else.
  b->SetReadOnly(false);
  QCoreApplication::processEvents();
  QCOMPARE(counter.Paints, before);

  // Decimals and Position repaint over the cached layers.
  b->SetDecimals(1);
  QTRY_COMPARE(counter.Paints, before + 1);
  QVERIFY(b->BitmapsOk);
  before = counter.Paints;
  b->SetPosition(70);
  QTRY_COMPARE(counter.Paints, before + 1);
  QVERIFY(b->BitmapsOk);
  // The bar was shaded again for the new position.
  QCOMPARE(b->OldPos, 70.0);
}

void TestBarGraph::clamps_data() {
  QTest::addColumn<QString>("property");
  QTest::addColumn<double>("set");
  QTest::addColumn<double>("expected");
  QTest::newRow("Minimum reaching Maximum") << "Minimum" << 100.0 << 99.0;
  QTest::newRow("Minimum past Maximum") << "Minimum" << 250.0 << 99.0;
  QTest::newRow("Maximum reaching Minimum") << "Maximum" << 0.0 << 1.0;
  QTest::newRow("Maximum below Minimum") << "Maximum" << -5.0 << 1.0;
  QTest::newRow("Alignment above 2") << "Alignment" << 5.0 << 2.0;
  QTest::newRow("Alignment below 0") << "Alignment" << -1.0 << 0.0;
  QTest::newRow("MajorTicks above 100") << "MajorTicks" << 101.0 << 100.0;
  QTest::newRow("MajorTicks below 0") << "MajorTicks" << -3.0 << 0.0;
  QTest::newRow("MinorTicks above 10") << "MinorTicks" << 11.0 << 10.0;
  QTest::newRow("MinorTicks below 0") << "MinorTicks" << -1.0 << 0.0;
  QTest::newRow("Sector1 below Minimum") << "Sector1" << -20.0 << 0.0;
  QTest::newRow("Sector4 above Maximum") << "Sector4" << 120.0 << 100.0;
}

void TestBarGraph::clamps() {
  QFETCH(QString, property);
  QFETCH(double, set);
  QFETCH(double, expected);
  TBarGraph b;
  const int n = int(set);
  if (property == QLatin1String("Minimum")) {
    b.SetMinimum(set);
    QCOMPARE(b.Minimum(), expected);
  } else if (property == QLatin1String("Maximum")) {
    b.SetMaximum(set);
    QCOMPARE(b.Maximum(), expected);
  } else if (property == QLatin1String("Alignment")) {
    b.SetAlignment(n);
    QCOMPARE(b.Alignment(), int(expected));
  } else if (property == QLatin1String("MajorTicks")) {
    b.SetMajorTicks(n);
    QCOMPARE(b.MajorTicks(), int(expected));
  } else if (property == QLatin1String("MinorTicks")) {
    b.SetMinorTicks(n);
    QCOMPARE(b.MinorTicks(), int(expected));
  } else if (property == QLatin1String("Sector1")) {
    b.SetSector1(set);
    QCOMPARE(b.Sector1(), expected);
  } else {
    b.SetSector4(set);
    QCOMPARE(b.Sector4(), expected);
  }
}

void TestBarGraph::sectorLimitsConverge() {
  // Each limit is raised to the one below and lowered to the one above as it stands: assigned in
  // order, 110 .. 140 over 0, 60, 80, 100 need four passes.
  TBarGraph b;
  b.SetMaximum(200);
  const QList<QList<double>> passes = {
      {60, 80, 100, 140}, {80, 100, 130, 140}, {100, 120, 130, 140}, {110, 120, 130, 140}};
  for (const QList<double> &expected : passes) {
    b.SetSector1(110);
    b.SetSector2(120);
    b.SetSector3(130);
    b.SetSector4(140);
    QCOMPARE((QList<double>{b.Sector1(), b.Sector2(), b.Sector3(), b.Sector4()}), expected);
  }
  // In percent mode the first limit is raised to 0, not to Minimum.
  b.SetMinimum(50);
  b.SetSectorsIsValue(false);
  b.SetSector1(10);
  QCOMPARE(b.Sector1(), 10.0);
  b.SetSector1(-5);
  QCOMPARE(b.Sector1(), 0.0);
}

void TestBarGraph::defaultVerticalBar() {
  auto b = Bar(QSize(40, 200));
  const TRendered r = Rendered(*b, Magenta);

  // Major ticks 19.2 pixels apart, rounded per tick, across the band (x 4 .. 18); the frame's
  // bottom edge is row 195.
  const QList<int> majors = {4, 23, 42, 62, 81, 100, 119, 138, 158, 177, 196};
  QList<int> expected = majors;
  expected << 195;
  std::sort(expected.begin(), expected.end());
  QCOMPARE(RowsOf(r, 10, Ink), expected);
  // Four minor ticks after each major tick but the last, from the axis (x 19) 5 pixels into the
  // band: column 16 has them too.
  for (int i = 0; i < 10; ++i)
    for (const int offset : {4, 8, 12, 15})
      expected << majors[i] + offset;
  std::sort(expected.begin(), expected.end());
  QCOMPARE(RowsOf(r, 16, Ink), expected);
  // The axis along the band's inner edge, from M to H - M without its last pixel.
  QCOMPARE(RowsOf(r, 19, Ink).size(), 192);
  QCOMPARE(RowsOf(r, 19, Ink).front(), 4);

  // The bar up to y = 200 - 4 - Round(33.33 * 192 / 100) = 132, inside the frame (x 5 .. 17).
  QCOMPARE(r.PixelAt(10, 131), Face);
  for (const int y : {132, 150, 194}) {
    const QColor c = r.PixelAt(10, y);
    QVERIFY2(c != Face && c != Ink, qPrintable(Describe(c)));
  }
  QCOMPARE(r.PixelAt(4, 150), Face);
  QCOMPARE(r.PixelAt(5, 150), Ink);

  // The label "33" in its box centred on the bar's end. From x = SW + 3M = 27 it would pass the
  // object's edge and lose its last digit, so it moves in toward the scale, its box no nearer than
  // x = 21: the pointer's tip stays a pixel outside the band at (20, 132), and the axis is whole.
  QCOMPARE(b->LabelText(), QStringLiteral("33"));
  const QFontMetrics metrics(QFontOf(b->Font()));
  const int top = 132 - metrics.height() / 2;
  const int tw = metrics.horizontalAdvance(QStringLiteral("33")) + 8;
  const int left = std::max(40 - tw, 21);
  QCOMPARE(r.PixelAt(left + 1, top), Grey);
  QCOMPARE(r.PixelAt(left + 1, top - 1), Face);
  QCOMPARE(r.PixelAt(20, 132), PointerGrey);
  const QRect text = InkBounds(r, QRect(left, top, 40 - left, metrics.height()),
                               [&r](int x, int y) { return r.PixelAt(x, y).red() < 60; });
  const int inkWidth = metrics.tightBoundingRect(QStringLiteral("33")).width();
  QVERIFY2(text.left() >= left + 3 && text.right() <= 39 && text.width() >= inkWidth - 2,
           qPrintable(QStringLiteral("%1 .. %2 of %3").arg(text.left()).arg(text.right()).arg(inkWidth)));
  QVERIFY(ReadLog().isEmpty());
}

void TestBarGraph::labelReadable_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("white");
  // "51.50" beside a scale of 56 pixels once lost its last digit at the object's edge.
  QTest::newRow("two decimals, vertical") << false << false;
  QTest::newRow("two decimals, horizontal") << true << false;
  // White text on the white tag of a white bar: the value is drawn black.
  QTest::newRow("white on white") << false << true;
}

void TestBarGraph::labelReadable() {
  QFETCH(bool, horizontal);
  QFETCH(bool, white);
  auto b = Bar(horizontal ? QSize(200, 34) : QSize(56, 200));
  b->SetHorizontal(horizontal);
  b->SetDecimals(2);
  b->SetPosition(51.5);
  TFont font = b->Font();
  font.Name = QStringLiteral("Liberation Sans");
  font.Size = 9;
  if (white) {
    b->SetTransparent(true);
    b->SetNoFrame(true);
    b->SetAbraColor(clWhite);
    font.Color = clWhite;
  }
  b->SetFont(font);
  const TRendered r = Rendered(*b, Magenta);
  // The label's text: dark pixels beside the scale (the band ends at 19, the ticks are black).
  const QRect beside = horizontal ? QRect(0, 20, 200, 14) : QRect(20, 0, 36, 200);
  const QRect text = InkBounds(r, beside, [&r](int x, int y) { return r.PixelAt(x, y).lightness() < 80; });
  const QFontMetrics metrics(QFontOf(b->Font()));
  const QRect whole = metrics.tightBoundingRect(QStringLiteral("51.50"));
  QVERIFY2(text.isValid() && text.width() >= whole.width() - 4 && text.height() >= whole.height() - 2,
           qPrintable(QStringLiteral("%1 x %2, the text %3 x %4")
                          .arg(text.width())
                          .arg(text.height())
                          .arg(whole.width())
                          .arg(whole.height())));
  QVERIFY(r.Image.rect().adjusted(0, 0, -1, -1).contains(text));
}

void TestBarGraph::positionAtMinimum() {
  auto b = Bar(QSize(40, 200));
  b->SetPosition(0);
  const TRendered r = Rendered(*b, Magenta);
  // No bar; the frame and the ticks stay.
  for (const int y : {132, 150, 194})
    QCOMPARE(r.PixelAt(10, y), Face);
  QCOMPARE(r.PixelAt(5, 150), Ink);
  QCOMPARE(r.PixelAt(10, 177), Ink);
  // The label at the scale's start: it would pass the end, so it ends at H - M.
  const int th = QFontMetrics(QFontOf(b->Font())).height();
  QCOMPARE(b->LabelText(), QStringLiteral("0"));
  QCOMPARE(r.PixelAt(28, 196 - th), Grey);
  QCOMPARE(r.PixelAt(28, 196 - th - 1), Face);
  QCOMPARE(r.PixelAt(20, 196), PointerGrey);
}

void TestBarGraph::fontRaisedOffThePageColor_data() {
  QTest::addColumn<TColor>("page");
  QTest::addColumn<TColor>("font");
  QTest::addColumn<TColor>("drawn");
  QTest::newRow("black on black") << clBlack << clBlack << TColor(0x000001);
  QTest::newRow("black on teal") << TColor(0x808000) << clBlack << clBlack;
  QTest::newRow("teal on teal") << TColor(0x808000) << TColor(0x808000) << TColor(0x808001);
}

void TestBarGraph::fontRaisedOffThePageColor() {
  QFETCH(TColor, page);
  QFETCH(TColor, font);
  QFETCH(TColor, drawn);
  SetMapPageColor(page);
  auto b = Bar(QSize(40, 200));
  TFont f = b->Font();
  f.Color = font;
  b->SetFont(f);
  const TRendered r = Rendered(*b, Magenta);
  // The control's font itself changes, so the ticks and the label never vanish into the key.
  QCOMPARE(b->Font().Color, drawn);
  QCOMPARE(r.PixelAt(10, 23), QColorOf(drawn));
}

void TestBarGraph::decimals_data() {
  QTest::addColumn<double>("position");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<QString>("text");
  QTest::newRow("2") << 33.33 << 2 << "33.33";
  QTest::newRow("0") << 33.33 << 0 << "33";
  QTest::newRow("3") << 33.33 << 3 << "33.330";
  QTest::newRow("negative as none") << 33.33 << -1 << "33";
  // As the desktop formats numbers: an exact half goes away from zero.
  QTest::newRow("half, no decimals") << 12.5 << 0 << "13";
  QTest::newRow("half, 2 decimals") << 40.125 << 2 << "40.13";
}

void TestBarGraph::decimals() {
  QFETCH(double, position);
  QFETCH(int, decimals);
  QFETCH(QString, text);
  auto b = Bar(QSize(120, 200));
  b->SetPosition(position);
  b->SetDecimals(decimals);
  QCOMPARE(b->LabelText(), text);
  // The text drawn is that text: its ink as wide as the font draws it, 4 pixels into the box.
  const TRendered r = Rendered(*b, Magenta);
  const QFontMetrics metrics(QFontOf(b->Font()));
  const int p = 196 - qRound(std::nearbyint(position * 192 / 100));
  const QRect box(27, p - metrics.height() / 2, metrics.horizontalAdvance(text) + 8, metrics.height() + 1);
  QCOMPARE(r.PixelAt(box.right(), box.top()), Grey);
  const QRect ink = InkBounds(r, box, [&r](int x, int y) { return r.PixelAt(x, y).red() < 120; });
  const QRect expected = metrics.tightBoundingRect(text);
  QVERIFY2(qAbs(ink.width() - expected.width()) <= 2,
           qPrintable(QStringLiteral("%1, expected %2").arg(ink.width()).arg(expected.width())));
  QVERIFY(ink.left() >= box.left() + 4);
}

void TestBarGraph::majorTicksZero() {
  // Without major divisions the scale is its axis: no tick, no minor tick, nothing logged.
  auto b = Bar(QSize(40, 200));
  b->SetMajorTicks(0);
  b->SetNoFrame(true);
  const TRendered r = Rendered(*b, Magenta);
  QVERIFY(RowsOf(r, 10, Ink).isEmpty());
  QVERIFY(RowsOf(r, 16, Ink).isEmpty());
  QCOMPARE(RowsOf(r, 19, Ink).size(), 192);
  QVERIFY(ReadLog().isEmpty());
}

void TestBarGraph::scaleBmpSizes_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<int>("alignment");
  QTest::addColumn<QSize>("size");
  QTest::newRow("vertical, alignment 0") << false << 0 << QSize(15, 200);
  QTest::newRow("vertical, alignment 2") << false << 2 << QSize(15, 200);
  QTest::newRow("vertical, alignment 1") << false << 1 << QSize(52, 192);
  QTest::newRow("horizontal, alignment 0") << true << 0 << QSize(60, 15);
  QTest::newRow("horizontal, alignment 1") << true << 1 << QSize(52, 192);
}

void TestBarGraph::scaleBmpSizes() {
  QFETCH(bool, horizontal);
  QFETCH(int, alignment);
  QFETCH(QSize, size);
  auto b = Bar(QSize(60, 200));
  b->SetHorizontal(horizontal);
  b->SetAlignment(alignment);
  b->RenderToImage(Magenta);
  QCOMPARE(b->ScaleBmp.size(), size);
  // Lightest along its middle, the base colour (the grey) at the edge.
  const bool across = !horizontal;
  const QColor edge = b->ScaleBmp.pixelColor(0, 0);
  const QColor middle =
      across ? b->ScaleBmp.pixelColor(size.width() / 2, 0) : b->ScaleBmp.pixelColor(0, size.height() / 2);
  QCOMPARE(edge, Grey);
  QVERIFY2(middle.red() > edge.red() + 40, qPrintable(Describe(middle)));
}

void TestBarGraph::sectorBands_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<QList<int>>("edges");
  QTest::addColumn<QList<QRgb>>("colors");
  // Limits 0, 60, 80, 100 of 0 .. 100 over 192 pixels: offsets 0, 0, 115, 154, 192. Band 1 and
  // band 5 have no extent; between them lime, yellow and red. Each row of 'edges' and 'colors' is
  // a place along the scale and the colour there (the face where no band lies).
  const QRgb face = qRgb(240, 240, 240);
  const QRgb lime = qRgb(0, 255, 0);
  const QRgb yellow = qRgb(255, 255, 0);
  const QRgb red = qRgb(255, 0, 0);
  QTest::newRow("upward") << false << false << QList<int>{3, 4, 41, 42, 80, 81, 195, 196}
                          << QList<QRgb>{face, red, red, yellow, yellow, lime, lime, face};
  QTest::newRow("downward") << false << true << QList<int>{3, 4, 118, 119, 157, 158, 195, 196}
                            << QList<QRgb>{face, lime, lime, yellow, yellow, red, red, face};
  // Left to right each band but the first starts a pixel after its lower limit: with the first
  // band empty the scale's first pixel stays bare, and a bare pixel parts every two bands.
  QTest::newRow("left to right") << true << false << QList<int>{4, 5, 118, 119, 120, 157, 158, 159, 195, 196}
                                 << QList<QRgb>{face, lime, lime, face, yellow, yellow, face, red, red, face};
  QTest::newRow("right to left") << true << true << QList<int>{3, 4, 41, 42, 80, 81, 195, 196}
                                 << QList<QRgb>{face, red, red, yellow, yellow, lime, lime, face};
}

void TestBarGraph::sectorBands() {
  QFETCH(bool, horizontal);
  QFETCH(bool, reverse);
  QFETCH(QList<int>, edges);
  QFETCH(QList<QRgb>, colors);
  auto b = Bar(horizontal ? QSize(200, 40) : QSize(40, 200));
  b->SetHorizontal(horizontal);
  b->SetReverse(reverse);
  b->SetSectors(true);
  b->SetPosition(0);
  b->SetScaleLines(false);
  b->SetNoFrame(true);
  const TRendered r = Rendered(*b, Magenta);
  for (int i = 0; i < edges.size(); ++i) {
    // Across: the band from M to M + SW (4 .. 18).
    const QPoint at = horizontal ? QPoint(edges[i], 10) : QPoint(10, edges[i]);
    QCOMPARE(r.PixelAt(at.x(), at.y()), QColor(colors[i]));
    const QPoint outside = horizontal ? QPoint(edges[i], 19) : QPoint(19, edges[i]);
    QCOMPARE(r.PixelAt(outside.x(), outside.y()), Face);
  }
}

void TestBarGraph::labelAndPointer_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<int>("alignment");
  QTest::addColumn<double>("position");
  QTest::newRow("upward, alignment 0") << false << false << 0 << 33.33;
  QTest::newRow("upward, alignment 2") << false << false << 2 << 33.33;
  QTest::newRow("upward, alignment 1") << false << false << 1 << 33.33;
  QTest::newRow("downward, alignment 0") << false << true << 0 << 33.33;
  QTest::newRow("upward, near the end") << false << false << 0 << 99.0;
  QTest::newRow("upward, near the start") << false << false << 2 << 5.0;
  QTest::newRow("upward, alignment 1, near the start") << false << false << 1 << 2.0;
  QTest::newRow("left to right, alignment 0") << true << false << 0 << 33.33;
  QTest::newRow("left to right, alignment 2") << true << false << 2 << 33.33;
  QTest::newRow("left to right, alignment 1") << true << false << 1 << 33.33;
  QTest::newRow("left to right, alignment 1, near the start") << true << false << 1 << 5.0;
  QTest::newRow("left to right, alignment 1, near the end") << true << false << 1 << 95.0;
  QTest::newRow("right to left, alignment 1") << true << true << 1 << 33.33;
  QTest::newRow("right to left, alignment 0") << true << true << 0 << 80.0;
}

void TestBarGraph::labelAndPointer() {
  QFETCH(bool, horizontal);
  QFETCH(bool, reverse);
  QFETCH(int, alignment);
  QFETCH(double, position);
  const int w = horizontal ? 200 : 120;
  const int h = horizontal ? 80 : 200;
  const int m = 4;
  const int sw = 15;
  auto b = Bar(QSize(w, h));
  b->SetHorizontal(horizontal);
  b->SetReverse(reverse);
  b->SetAlignment(alignment);
  b->SetPosition(position);
  // The frame would cross the text of alignment 1 at the scale's ends.
  b->SetNoFrame(true);
  const TRendered r = Rendered(*b, Magenta);
  const QFontMetrics metrics(QFontOf(b->Font()));
  const int th = metrics.height();
  const int tw = metrics.horizontalAdvance(b->LabelText()) + 8;

  // The bar's end p, and the label's place by the rules: centred on p along the scale and kept
  // within it (alignments 0 and 2); with alignment 1 started at p, or ended M before it.
  const int v = qRound(std::nearbyint(position * 192 / 100));
  const int p = horizontal ? (reverse ? w - m - v : m + v) : (reverse ? m + v : h - m - v);
  const int size = horizontal ? tw : th;
  const int far = (horizontal ? w : h) - m;
  int along = 0;
  if (alignment != 1) {
    along = p < size / 2 ? m : p - size / 2;
    if (p + size > far)
      along = far - size;
  } else if (!horizontal || reverse) {
    along = std::min(std::max(p, m), far - size);
  } else {
    along = p < m + tw ? std::max(p, m) : p - m - tw;
    if (far - p < tw)
      along = far - tw;
  }
  int across = 0;
  if (alignment == 0)
    across = sw + 3 * m;
  else if (alignment == 2)
    across = horizontal ? h - sw - 3 * m - th : w - sw - 3 * m - tw;
  else
    across = horizontal ? (h - th) / 2 : (w - tw) / 2;
  const int left = horizontal ? along : across;
  const int top = horizontal ? across : along;

  if (alignment == 1) {
    // No box and no pointer: the text alone, 4 pixels right of the computed left.
    const QRect text = InkBounds(r, QRect(left, top, tw, th), [&r](int x, int y) {
      const QColor c = r.PixelAt(x, y);
      return c.red() < 60 && c.green() < 60;
    });
    QVERIFY2(!text.isEmpty(), "no text");
    QVERIFY2(text.left() >= left + 4 && text.left() <= left + 6,
             qPrintable(QStringLiteral("%1, left %2").arg(text.left()).arg(left)));
    const QRect label(left, top, tw, th);
    QVERIFY(!InkBounds(r, r.Image.rect(), [&](int x, int y) {
               return !label.contains(x, y) && r.PixelAt(x, y) == PointerGrey;
             }).isValid());
    return;
  }
  // The box, TW by TH + 1 upright and TW + 1 by TH lying, filled in AbraColor; with alignment 2
  // the pointer's base covers its edge that faces the scale.
  QRect box = horizontal ? QRect(left, top, tw + 1, th) : QRect(left, top, tw, th + 1);
  if (alignment == 2)
    box = horizontal ? box.adjusted(0, 0, 0, -1) : box.adjusted(0, 0, -1, 0);
  const QRect grey =
      InkBounds(r, box.adjusted(-3, -3, 3, 3), [&r](int x, int y) { return r.PixelAt(x, y) == Grey; });
  QCOMPARE(grey, box.intersected(r.Image.rect()));
  // The pointer's tip on p a pixel outside the band, its base along the box's edge facing the
  // scale.
  QPoint tip;
  QPoint base;
  if (horizontal) {
    tip = QPoint(p, alignment == 0 ? sw + m + 1 : h - sw - m - 1);
    base = QPoint(left + tw / 2, alignment == 0 ? top - 1 : top + th - 1);
  } else {
    tip = QPoint(alignment == 0 ? sw + m + 1 : w - sw - m - 1, p);
    base = QPoint(alignment == 0 ? left - 1 : left + tw - 1, top + th / 2);
  }
  QCOMPARE(r.PixelAt(tip.x(), tip.y()), PointerGrey);
  QCOMPARE(r.PixelAt(base.x(), base.y()), PointerGrey);
}

void TestBarGraph::colorBarRedMatchesBothEnds() {
  auto b = Bar(QSize(40, 200));
  b->SetColorBar(true);
  b->SetBarColor(0x0000FF);
  // Stored quantised; red lies at both ends of the strip and the right end wins.
  QCOMPARE(b->BarColor(), TColor(0x1F1FFF));
  QCOMPARE(b->Position(), 100.0 * 335 / 336);
  // The same colour again moves nothing.
  b->SetPosition(10);
  b->SetBarColor(0x0000F0);
  QCOMPARE(b->Position(), 10.0);
}

void TestBarGraph::colorBarMeasuredFromMinimum() {
  // The position a colour gives, and the colour read back at it, are measured from Minimum as
  // the bar's end is: a bar over 20 .. 120 ends where one over 0 .. 100 does.
  const auto barEnd = [](double minimum) {
    auto b = Bar(QSize(40, 200));
    b->SetMaximum(minimum + 100);
    b->SetMinimum(minimum);
    b->SetColorBar(true);
    b->SetBarColor(0x00FF00);
    // The paint reads the colour back at the position and shades the bar in it.
    const TRendered r = Rendered(*b, Magenta);
    int top = 0;
    while (top < 200 && r.PixelAt(10, top) != r.PixelAt(10, 194))
      ++top;
    return std::make_pair(b->Position() - minimum, top);
  };
  const auto [fromZero, endFromZero] = barEnd(0);
  const auto [fromTwenty, endFromTwenty] = barEnd(20);
  QVERIFY(fromZero > 20 && fromZero < 50);
  QCOMPARE(fromTwenty, fromZero);
  QCOMPARE(endFromTwenty, endFromZero);
}

void TestBarGraph::colorBarStripReadInside_data() {
  QTest::addColumn<double>("minimum");
  QTest::addColumn<double>("position");
  QTest::addColumn<TColor>("color");
  // The strip's left end is red, its right end (column 335) red with a little blue.
  QTest::newRow("at Minimum 20") << 20.0 << 20.0 << TColor(0x0000FF);
  QTest::newRow("dragged below Minimum") << 0.0 << -10.0 << TColor(0x0000FF);
  QTest::newRow("far below Minimum") << 0.0 << -1e300 << TColor(0x0000FF);
  QTest::newRow("no number") << 0.0 << std::numeric_limits<double>::quiet_NaN() << TColor(0x0000FF);
  QTest::newRow("above Maximum") << 0.0 << 150.0 << TColor(0x0500FF);
}

void TestBarGraph::colorBarStripReadInside() {
  QFETCH(double, minimum);
  QFETCH(double, position);
  QFETCH(TColor, color);
  auto b = Bar(QSize(40, 200));
  b->SetMaximum(minimum + 100);
  b->SetMinimum(minimum);
  b->SetPosition(position);
  QCOMPARE(b->CalcBarColor(), color);
  QVERIFY(ReadLog().isEmpty());
}

void TestBarGraph::farOutsideTheRange_data() {
  QTest::addColumn<double>("position");
  QTest::addColumn<double>("minimum");
  QTest::addColumn<double>("maximum");
  QTest::addColumn<bool>("bar");
  const double inf = std::numeric_limits<double>::infinity();
  QTest::newRow("1e300") << 1e300 << 0.0 << 100.0 << true;
  QTest::newRow("-1e300") << -1e300 << 0.0 << 100.0 << false;
  QTest::newRow("infinity") << inf << 0.0 << 100.0 << true;
  QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 100.0 << false;
  QTest::newRow("range of 1e300") << 6e299 << 0.0 << 1e300 << true;
  // A Minimum of 1e20 is kept below Maximum as 1e20 - 1, which is 1e20 again: no range.
  QTest::newRow("no range") << 2e20 << 1e20 << 1e20 << true;
}

void TestBarGraph::farOutsideTheRange() {
  QFETCH(double, position);
  QFETCH(double, minimum);
  QFETCH(double, maximum);
  QFETCH(bool, bar);
  for (const bool horizontal : {false, true}) {
    auto b = Bar(horizontal ? QSize(200, 40) : QSize(40, 200));
    b->SetHorizontal(horizontal);
    b->SetSectors(true);
    b->SetMaximum(maximum);
    b->SetMinimum(minimum);
    b->SetPosition(position);
    const TRendered r = Rendered(*b, Magenta);
    QVERIFY(b->BitmapsOk);
    // Drawn to its end: the label's pointer is the last thing painted.
    QVERIFY(InkBounds(r, r.Image.rect(), [&r](int x, int y) {
              return r.PixelAt(x, y) == PointerGrey;
            }).isValid());
    // The grey bar, or a sector band where there is none.
    const QColor middle = horizontal ? r.PixelAt(110, 10) : r.PixelAt(10, 110);
    const bool grey = middle.red() == middle.green() && middle.green() == middle.blue() && middle != Face;
    QVERIFY2(grey == bar, qPrintable(Describe(middle)));
  }
  QCOMPARE(ReadLog(), QString());
}

void TestBarGraph::pressAndDrag_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<QPoint>("press");
  QTest::addColumn<double>("pressed");
  QTest::addColumn<QList<QPoint>>("moves");
  QTest::addColumn<QList<double>>("values");
  // A 200 x 40 (40 x 200) bar: the track from 4 to 196. The press in the margin lies outside the
  // range; the moves are kept between 4 and 196 both ways, as the confined cursor would be.
  QTest::newRow("left to right") << true << false << QPoint(1, 20) << -1.5625
                                 << QList<QPoint>{QPoint(-50, 20), QPoint(100, -30), QPoint(300, 90)}
                                 << QList<double>{0.0, 50.0, 100.0};
  QTest::newRow("right to left") << true << true << QPoint(199, 20) << -1.5625
                                 << QList<QPoint>{QPoint(500, 20), QPoint(52, 20), QPoint(-9, 20)}
                                 << QList<double>{0.0, 75.0, 100.0};
  QTest::newRow("upward") << false << false << QPoint(20, 198) << -1.0416666666666667
                          << QList<QPoint>{QPoint(20, 250), QPoint(-5, 52), QPoint(20, -1)}
                          << QList<double>{0.0, 75.0, 100.0};
}

void TestBarGraph::pressAndDrag() {
  QFETCH(bool, horizontal);
  QFETCH(bool, reverse);
  QFETCH(QPoint, press);
  QFETCH(double, pressed);
  QFETCH(QList<QPoint>, moves);
  QFETCH(QList<double>, values);
  TMousePage page(horizontal ? QSize(200, 40) : QSize(40, 200));
  TBarGraph &b = *page.Object;
  b.SetHorizontal(horizontal);
  b.SetReverse(reverse);
  Press(b, press);
  QVERIFY(b.MouseDown);
  QCOMPARE(b.Position(), pressed);
  QCOMPARE(QWidget::mouseGrabber(), &b);
  QCOMPARE(b.MouseClipRect, QRect(QPoint(4, 4), QPoint(horizontal ? 196 : 36, horizontal ? 36 : 196)));
  for (int i = 0; i < moves.size(); ++i) {
    Move(b, moves[i]);
    QCOMPARE(b.Position(), values[i]);
  }
  QCOMPARE(page.Changes, 0);
  Release(b, moves.back());
  QCOMPARE(page.Changes, 1);
  QCOMPARE(page.ChangedTo, values.back());
  QCOMPARE(page.Clicks, 1);
  QVERIFY(!b.MouseDown);
  QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestBarGraph::valueFromScreenIgnoredDuringPress_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::newRow("editable") << false;
  QTest::newRow("read-only") << true;
}

void TestBarGraph::valueFromScreenIgnoredDuringPress() {
  QFETCH(bool, readOnly);
  TMousePage page(QSize(40, 200), readOnly);
  TBarGraph &b = *page.Object;
  Press(b, QPoint(20, 100));
  const double held = b.Position();
  b.SetPosition(77);
  QCOMPARE(b.Position(), held);
  Release(b, QPoint(20, 100));
  b.SetPosition(77);
  QCOMPARE(b.Position(), 77.0);
}

void TestBarGraph::releaseReports_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<int>("changes");
  QTest::addColumn<double>("position");
  QTest::newRow("editable: value, OnChange and OnClick") << false << 1 << 50.0;
  QTest::newRow("read-only: OnClick alone") << true << 0 << 33.33;
}

void TestBarGraph::releaseReports() {
  QFETCH(bool, readOnly);
  QFETCH(int, changes);
  QFETCH(double, position);
  TMousePage page(QSize(40, 200), readOnly);
  TBarGraph &b = *page.Object;
  Press(b, QPoint(20, 100));
  QCOMPARE(QWidget::mouseGrabber() == &b, !readOnly);
  Release(b, QPoint(20, 100));
  QCOMPARE(page.Changes, changes);
  QCOMPARE(page.Clicks, 1);
  QCOMPARE(b.Position(), position);
  // A release without a press reports nothing.
  Release(b, QPoint(20, 60));
  QCOMPARE(page.Clicks, 1);
  QCOMPARE(page.Changes, changes);
}

void TestBarGraph::doubleClickReportsOnce() {
  // The desktop's order: press, release, double click, release. The double click starts no press,
  // and its release reports nothing.
  TMousePage page(QSize(40, 200));
  TBarGraph &b = *page.Object;
  Press(b, QPoint(20, 100));
  Release(b, QPoint(20, 100));
  DoubleClick(b, QPoint(20, 52));
  QVERIFY(!b.MouseDown);
  QCOMPARE(QWidget::mouseGrabber(), nullptr);
  Release(b, QPoint(20, 52));
  QCOMPARE(page.Changes, 1);
  QCOMPARE(page.Clicks, 1);
  QCOMPARE(b.Position(), 50.0);
}

void TestBarGraph::hidingEndsTheDrag() {
  TMousePage page(QSize(40, 200));
  TBarGraph &b = *page.Object;
  Press(b, QPoint(20, 100));
  QCOMPARE(QWidget::mouseGrabber(), &b);
  b.hide();
  QCOMPARE(QWidget::mouseGrabber(), nullptr);
  QVERIFY(!b.MouseDown);
  // The screen's values reach it again, and a late release reports nothing.
  b.SetPosition(12);
  QCOMPARE(b.Position(), 12.0);
  Release(b, QPoint(20, 100));
  QCOMPARE(page.Changes, 0);
  QCOMPARE(page.Clicks, 0);
  // Destroyed mid-drag, it lets the mouse go too.
  auto other = Bar(QSize(40, 200), &page.Page);
  other->SetReadOnly(false);
  other->show();
  Press(*other, QPoint(20, 100));
  QCOMPARE(QWidget::mouseGrabber(), other.get());
  other.reset();
  QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestBarGraph::readOnlyMoveOutsideEndsPress() {
  TMousePage page(QSize(40, 200), true);
  TBarGraph &b = *page.Object;
  Press(b, QPoint(20, 100));
  QCOMPARE(QWidget::mouseGrabber(), nullptr);
  Move(b, QPoint(39, 199));
  QVERIFY(b.MouseDown);
  // Not confined: a move off the object ends the press as leaving it would.
  Move(b, QPoint(40, 120));
  QVERIFY(!b.MouseDown);
  Release(b, QPoint(40, 120));
  QCOMPARE(page.Clicks, 0);
  QCOMPARE(page.Changes, 0);
  // A leave during a press ends it the same way.
  Press(b, QPoint(20, 100));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  QVERIFY(!b.MouseDown);
}

void TestBarGraph::trackOfNoLength_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("horizontal");
  QTest::newRow("width 2M") << QSize(8, 40) << true;
  QTest::newRow("width below 2M") << QSize(6, 40) << true;
  QTest::newRow("height 2M") << QSize(40, 8) << false;
}

void TestBarGraph::trackOfNoLength() {
  QFETCH(QSize, size);
  QFETCH(bool, horizontal);
  TMousePage page(size);
  TBarGraph &b = *page.Object;
  b.SetHorizontal(horizontal);
  Press(b, QPoint(3, 3));
  Move(b, QPoint(30, 30));
  Release(b, QPoint(1, 1));
  // No value, but the press ended as usual.
  QCOMPARE(b.Position(), 33.33);
  QCOMPARE(page.Changes, 1);
  QCOMPARE(page.Clicks, 1);
  QVERIFY(!std::isinf(b.Position()));
  b.RenderToImage(Magenta);
  QCOMPARE(ReadLog(), QString());
}

QTEST_MAIN(TestBarGraph)
#include "tst_bargraph.moc"
