// The owner-drawn check box offscreen: its click and what a handler sees, setters that repaint
// only when the mark shows, the layout of the box and the caption, the check font's face, the
// pixels of the box and of both marks, the double click and the held space key, and golden
// pictures of the text-free box. Focus and the mouse's hover and capture are tested on a real
// screen (tst_buttonwindows).
#include "CheckBoxEx.h"
#include "ControlHarness.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QStyle>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);
const TColor Silver = 0xC0C0C0;

TFont Face(int size) {
  TFont font;
  font.Name = QStringLiteral("Liberation Sans");
  font.Size = size;
  font.Color = clBlack;
  return font;
}

// A check box of 'size' on a silver face, its caption in Liberation Sans.
std::unique_ptr<TCheckboxEx> Box(QSize size, const QString &caption = QString()) {
  auto b = std::make_unique<TCheckboxEx>();
  b->setObjectName(QStringLiteral("Button_1_7"));
  b->resize(size);
  b->SetColor(Silver);
  b->SetFont(Face(12));
  b->SetCaption(caption);
  return b;
}

bool IsBlack(const TRendered &r, int x, int y) {
  return r.PixelAt(x, y) == QColor(Qt::black);
}

} // namespace

class TestCheckboxEx : public QObject {
  Q_OBJECT

 private slots:
  void defaults();
  void clickDisabled();
  void onClickSeesOldValue();
  void markSettersPaintOnlyWhenChecked_data();
  void markSettersPaintOnlyWhenChecked();
  void fullSizeCheck();
  void fullSizeCheckLater();
  void centredBox();
  void checkFontFace_data();
  void checkFontFace();
  void checkedFill();
  void gdiCross();
  void charMark();
  void doubleClickTogglesOnce();
  void heldSpaceClicksOnce();
  void disabledMarkIsGrey();
  void golden_data();
  void golden();
};

void TestCheckboxEx::defaults() {
  TCheckboxEx b;
  QVERIFY(!b.Checked());
  QVERIFY(b.Caption().isEmpty());
  QCOMPARE(b.Padding(), 3);
  QCOMPARE(b.CheckChar(), u'\u2718');
  QCOMPARE(b.CrossType(), ctGDI);
  QCOMPARE(b.CheckColor(), TColor(0x00FF00));
  QVERIFY(!b.FullSizeCheck());
  QCOMPARE(b.HoverState(), 1);
  // Reached by the tab key; the mouse gives the focus only through a click.
  QCOMPARE(b.focusPolicy(), Qt::TabFocus);
}

void TestCheckboxEx::clickDisabled() {
  // A disabled control gets no mouse events (a click reaches its parent); Click called on it
  // still fires OnClick and changes nothing.
  auto b = Box(QSize(100, 20));
  int clicks = 0;
  b->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  b->setEnabled(false);
  b->Click();
  QCOMPARE(clicks, 1);
  QVERIFY(!b->Checked());
  b->setEnabled(true);
  b->Click();
  QCOMPARE(clicks, 2);
  QVERIFY(b->Checked());
}

void TestCheckboxEx::onClickSeesOldValue() {
  auto b = Box(QSize(100, 20));
  QList<bool> seen;
  b->OnClick = [&seen](TCheckboxEx *sender) { seen << sender->Checked(); };
  b->Click();
  b->Click();
  QCOMPARE(seen, QList<bool>({false, true}));
  QVERIFY(!b->Checked());
  // Setting Checked fires nothing.
  b->SetChecked(true);
  QCOMPARE(seen.size(), 2);
}

void TestCheckboxEx::markSettersPaintOnlyWhenChecked_data() {
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("crossType");
  QTest::newRow("CheckChar, unchecked: no paint") << false << false;
  QTest::newRow("CrossType, unchecked: no paint") << false << true;
  QTest::newRow("CheckChar, checked: a paint") << true << false;
  QTest::newRow("CrossType, checked: a paint") << true << true;
}

void TestCheckboxEx::markSettersPaintOnlyWhenChecked() {
  QFETCH(bool, checked);
  QFETCH(bool, crossType);
  QWidget page;
  page.resize(200, 60);
  auto *b = new TCheckboxEx(&page);
  b->setGeometry(10, 10, 120, 24);
  b->SetChecked(checked);
  TPaintCounter counter;
  b->installEventFilter(&counter);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QTRY_VERIFY(counter.Paints > 0);
  QCoreApplication::processEvents();
  const int before = counter.Paints;

  if (crossType)
    b->SetCrossType(ctChar);
  else
    b->SetCheckChar(u'X');
  if (checked) {
    QTRY_COMPARE(counter.Paints, before + 1);
  } else {
    QCoreApplication::processEvents();
    QCOMPARE(counter.Paints, before);
  }
}

void TestCheckboxEx::fullSizeCheck() {
  // On a 30-pixel-high control the box is 29 x 29 at the top left and counts 30 wide: the caption
  // starts at 30 + Padding = 33, its ink a left bearing further.
  const QString caption = QStringLiteral("Hk");
  auto b = Box(QSize(120, 30), caption);
  b->SetFullSizeCheck(true);
  QCOMPARE(b->CheckRect(), QRect(0, 0, 29, 29));
  QCOMPARE(b->TextRect(), QRect(33, 0, 87, 30));

  const TRendered r = RenderedControl(*b, Magenta);
  for (int i = 0; i < 29; ++i) {
    QVERIFY2(IsBlack(r, i, 0) && IsBlack(r, i, 28) && IsBlack(r, 0, i) && IsBlack(r, 28, i),
             qPrintable(QString::number(i)));
  }
  QCOMPARE(r.PixelAt(14, 14), QColor(Qt::white));
  QCOMPARE(r.PixelAt(29, 14), QColorOf(Silver));
  QCOMPARE(r.PixelAt(14, 29), QColorOf(Silver));

  const TRendered face{r.Image, QColorOf(Silver)};
  const QRect ink = InkBounds(face, QRect(29, 0, 91, 30));
  const double left = 33 + QFontMetrics(QFontOf(b->Font())).leftBearing(caption.front());
  QVERIFY2(qAbs(ink.left() - left) <= 1,
           qPrintable(QStringLiteral("%1, expected %2").arg(ink.left()).arg(left)));
}

void TestCheckboxEx::fullSizeCheckLater() {
  // FullSizeCheck set on a control already laid out and painted takes effect at once, not only
  // at its next resize.
  auto b = Box(QSize(120, 30), QStringLiteral("Hk"));
  RenderedControl(*b, Magenta);
  b->SetFullSizeCheck(true);
  QCOMPARE(b->CheckRect(), QRect(0, 0, 29, 29));
  QCOMPARE(b->TextRect().left(), 33);
  b->SetFullSizeCheck(false);
  QCOMPARE(b->CheckRect().height(), b->style()->pixelMetric(QStyle::PM_IndicatorHeight));
}

void TestCheckboxEx::centredBox() {
  // The style's indicator size, at the left, centred vertically; the caption Padding beyond it.
  auto b = Box(QSize(120, 31));
  const int w = b->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const int h = b->style()->pixelMetric(QStyle::PM_IndicatorHeight);
  QCOMPARE(b->CheckRect(), QRect(0, (31 - h) / 2, w, (31 + h) / 2 - (31 - h) / 2));
  QCOMPARE(b->TextRect(), QRect(w + 3, 0, 120 - w - 3, 31));
  b->SetPadding(10);
  QCOMPARE(b->TextRect().left(), w + 10);
  b->resize(120, 50);
  QCOMPARE(b->CheckRect().top(), (50 - h) / 2);
}

void TestCheckboxEx::checkFontFace_data() {
  QTest::addColumn<QStringList>("families");
  QTest::addColumn<bool>("found");
  QTest::newRow("the exact face") << QStringList{QStringLiteral("DejaVu Sans"), ArialUnicodeMS} << true;
  QTest::newRow("another case") << QStringList{QStringLiteral("arial unicode ms")} << false;
  QTest::newRow("a shorter name") << QStringList{QStringLiteral("Arial Unicode")} << false;
  QTest::newRow("none") << QStringList{} << false;
}

void TestCheckboxEx::checkFontFace() {
  QFETCH(QStringList, families);
  QFETCH(bool, found);
  QCOMPARE(HasExactFamily(families, ArialUnicodeMS), found);
  // This screen has no such face (the font configuration would only substitute one): the check
  // font keeps the control's.
  QVERIFY(!QFontDatabase::families().contains(ArialUnicodeMS));
  TCheckboxEx b;
  QCOMPARE(b.CheckFont(), b.Font());
  QCOMPARE(b.CheckFont().Name, QStringLiteral("Tahoma"));
}

void TestCheckboxEx::checkedFill() {
  auto b = Box(QSize(60, 30));
  b->SetFullSizeCheck(true);
  b->SetCheckColor(0x0080FF); // orange
  b->SetChecked(true);
  b->SetCrossType(ctChar);
  b->SetCheckChar(u' ');
  const TRendered r = RenderedControl(*b, Magenta);
  QVERIFY(IsBlack(r, 0, 0) && IsBlack(r, 28, 28) && IsBlack(r, 28, 0) && IsBlack(r, 0, 28));
  for (const QPoint at : {QPoint(1, 1), QPoint(27, 27), QPoint(14, 14), QPoint(1, 27)})
    QCOMPARE(r.PixelAt(at.x(), at.y()), QColor(255, 128, 0));
}

void TestCheckboxEx::gdiCross() {
  auto b = Box(QSize(60, 30));
  b->SetFullSizeCheck(true);
  b->SetChecked(true);
  const TRendered r = RenderedControl(*b, Magenta);
  // The box runs from 0 to 29 (its right and bottom edges outside): the diagonals from (4, 4) to
  // (25, 25) and from (25, 4) to (4, 25).
  for (int k = 1; k < 21; ++k) {
    QVERIFY2(IsBlack(r, 4 + k, 4 + k), qPrintable(QString::number(k)));
    QVERIFY2(IsBlack(r, 25 - k, 4 + k), qPrintable(QString::number(k)));
  }
  // Lime beside the lines and short of their ends.
  const QColor lime(0, 255, 0);
  for (const QPoint at :
       {QPoint(2, 2), QPoint(26, 26), QPoint(26, 2), QPoint(2, 26), QPoint(14, 6), QPoint(6, 14)})
    QVERIFY2(r.PixelAt(at.x(), at.y()) == lime, qPrintable(Describe(r.PixelAt(at.x(), at.y()))));
}

void TestCheckboxEx::charMark() {
  auto b = Box(QSize(60, 30));
  b->SetFullSizeCheck(true);
  b->SetCrossType(ctChar);
  TFont font = Face(16);
  font.Color = 0x800000; // navy
  b->SetCheckFont(font);
  const QRect inside(1, 1, 27, 27);
  const auto marked = [&] {
    const TRendered r = RenderedControl(*b, Magenta);
    const TRendered fill{r.Image, QColorOf(b->CheckColor())};
    return InkBounds(fill, inside);
  };
  b->SetChecked(true);
  const QRect ink = marked();
  QVERIFY(!ink.isEmpty());
  // Centred in the box.
  QVERIFY2(
      qAbs((ink.left() + ink.right() + 1) / 2.0 - 14.5) <= 2 &&
          qAbs((ink.top() + ink.bottom() + 1) / 2.0 - 14.5) <= 3,
      qPrintable(
          QStringLiteral("%1, %2 %3 x %4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
}

void TestCheckboxEx::doubleClickTogglesOnce() {
  // As on the desktop: the second press of a double click fires OnDblClick, not a click.
  // Through the window, so the platform makes the double click of two clicks as from a mouse.
  auto b = Box(QSize(100, 20));
  int clicks = 0;
  int doubles = 0;
  b->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  b->OnDblClick = [&doubles](TCheckboxEx *) { ++doubles; };
  b->show();
  QVERIFY(QTest::qWaitForWindowExposed(b.get()));
  QTest::mouseDClick(b->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
  QCOMPARE(clicks, 1);
  QCOMPARE(doubles, 1);
  QVERIFY(b->Checked());
  // Released, the mouse still over it.
  QCOMPARE(b->HoverState(), 2);
}

void TestCheckboxEx::heldSpaceClicksOnce() {
  // A held key repeats here as release and press pairs marked as repeats: only the real release
  // of the space key clicks.
  auto b = Box(QSize(100, 20));
  int clicks = 0;
  b->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  const auto send = [&](QEvent::Type type, bool repeat) {
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
    QApplication::sendEvent(b.get(), &e);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
  }
  QCOMPARE(clicks, 0);
  send(QEvent::KeyRelease, false);
  QCOMPARE(clicks, 1);
  QVERIFY(b->Checked());
}

void TestCheckboxEx::disabledMarkIsGrey() {
  // A disabled box keeps its size and its mark turns grey (it was black, as on a box that works).
  for (const TCrossType cross : {ctGDI, ctChar}) {
    auto b = Box(QSize(100, 20));
    b->SetCrossType(cross);
    b->SetChecked(true);
    const QRect box = b->CheckRect();
    const auto blackIn = [&b, &box] {
      const TRendered r = RenderedControl(*b, Magenta);
      int n = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left() + 2; x <= box.right() - 2; ++x)
          n += r.PixelAt(x, y).lightness() < 40 && y > box.top() + 1 && y < box.bottom() - 1 ? 1 : 0;
      return n;
    };
    QVERIFY(blackIn() > 4);
    b->setEnabled(false);
    QCOMPARE(b->CheckRect(), box);
    QCOMPARE(blackIn(), 0);
  }
}

void TestCheckboxEx::golden_data() {
  QTest::addColumn<bool>("fullSize");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<int>("crossType");
  QTest::newRow("checkbox_unchecked") << false << false << true << int(ctGDI);
  QTest::newRow("checkbox_checked") << false << true << true << int(ctGDI);
  QTest::newRow("checkbox_fullsize_cross") << true << true << true << int(ctGDI);
  QTest::newRow("checkbox_disabled") << true << false << false << int(ctGDI);
  QTest::newRow("checkbox_disabled_checked") << true << true << false << int(ctGDI);
}

void TestCheckboxEx::golden() {
  QFETCH(bool, fullSize);
  QFETCH(bool, checked);
  QFETCH(bool, enabled);
  QFETCH(int, crossType);
  auto b = Box(QSize(48, 30));
  b->SetFullSizeCheck(fullSize);
  b->SetChecked(checked);
  b->setEnabled(enabled);
  b->SetCrossType(TCrossType(crossType));
  const QString why =
      CompareGolden(RenderedControl(*b, Magenta).Image, QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(TestCheckboxEx)
#include "tst_checkboxex.moc"
