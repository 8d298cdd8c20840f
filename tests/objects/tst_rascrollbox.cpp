// The map page container: its flat frame, the parent's background under the objects and in place
// while the page scrolls, the scroll events of real scroll bar actions (clicks, drags, the wheel,
// keys, positions set by the program), the repaint when an object is inserted, the page growing
// with its objects, objects kept in page coordinates, and the focused object scrolled into view.
//
// What the screen shows is read back from the window's backing store, as the last repaints left
// it, not rendered anew. The whole case runs offscreen and once more on a private X server
// (Xvfb under openbox), where it reads the X server's pixels.
#include "ObjectHarness.h"
#include "RaScrollBox.h"
#include "WindowWait.h"

#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QtTest>

// Xlib after Qt: it defines None and Bool as macros.
#include "XServer.h"

using namespace tarvindo;
using namespace objtest;

namespace {

constexpr TColor SheetColor = 0x808000;  // teal
constexpr TColor StripeColor = 0x203040; // dark brown
constexpr TColor FrameColor = 0x0000FF;  // red, which no style draws a frame in

// The tab sheet under the box: its colour with a narrow stripe every 16 pixels, so that a
// background moved along with the page shows. Its colour is the page colour while it paints.
class TSheet : public QWidget {
 public:
  TSheet() { setFixedSize(360, 260); }

  // The sheet's colour at (x, y) of the sheet.
  static QColor ColorAt(int x, int) { return QColorOf(x % 16 < 3 ? StripeColor : SheetColor); }

 protected:
  void paintEvent(QPaintEvent *) override {
    SetMapPageColor(SheetColor);
    QPainter p(this);
    p.fillRect(rect(), QColorOf(SheetColor));
    for (int x = 0; x < width(); x += 16)
      p.fillRect(QRect(x, 0, 3, height()), QColorOf(StripeColor));
  }
};

// A sheet shown on the screen with a box on it at (20, 20), 300 x 200.
struct TPageFixture {
  TSheet Sheet;
  TRaScrollBox *Box = new TRaScrollBox(&Sheet);

  TPageFixture() { Box->setGeometry(20, 20, 300, 200); }

  // Shown and active: the repaints of its first showing and of its activation are done.
  bool Show() {
    Sheet.show();
    Sheet.activateWindow();
    const bool shown = QTest::qWaitForWindowExposed(&Sheet) &&
                       QTest::qWaitForWindowActive(&Sheet, tarvindo::test::kWindowActiveMs);
    Settle();
    return shown;
  }

  // What the window shows now, as its last repaints left it.
  QImage Screen() {
    Settle();
    return Sheet.screen()->grabWindow(Sheet.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The sheet's point of the page's point 'p'.
  QPoint OnSheet(const QPoint &p) const { return Box->Page()->mapTo(&Sheet, p); }

  // Repaints waiting are done.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
};

// An object of 'color' filling its bounds but a 4-pixel margin, which stays transparent.
TTestKind *Object(QWidget *page, const QRect &bounds, const QColor &color) {
  auto *o = new TTestKind(page);
  o->Draw = [color](QPainter &p) { p.fillRect(p.viewport().adjusted(4, 4, -4, -4), color); };
  o->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  o->show();
  return o;
}

// Where a part of a scroll bar lies, as the style draws it.
QPoint PartOf(QScrollBar *bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  if (opt.orientation == Qt::Horizontal)
    opt.state |= QStyle::State_Horizontal;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

void Wheel(QWidget *w, int angle) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// Every pixel of 'r' lies in 'region' (QRegion::contains only asks for an overlap).
bool Covers(const QRegion &region, const QRect &r) {
  return (QRegion(r) - region).isEmpty();
}

// The repaints a widget receives, joined.
class TPaintLog : public QObject {
 public:
  explicit TPaintLog(QWidget *w) { w->installEventFilter(this); }
  QRegion Painted;
  int Paints = 0;

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) {
      Painted += static_cast<QPaintEvent *>(e)->region();
      ++Paints;
    }
    return false;
  }
};

// The user's gestures on the scroll bars and the program's position, for the scroll event table.
enum TGesture {
  StepClickDown,
  StepClickRight,
  PageClick,
  ThumbDrag,
  StepClickAtTheEnd,
  WheelOnPage,
  WheelOnBar,
  SetByProgram,
  TriggeredAction,
  PageDownKey,
};

} // namespace

Q_DECLARE_METATYPE(TGesture)

class TestRaScrollBox : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void frame_data();
  void frame();
  void borderColorRepaint();
  void backgroundUnderObjects();
  void scrollEvents_data();
  void scrollEvents();
  void backgroundStaysInPlace_data();
  void backgroundStaysInPlace();
  void insertRepaintsPage();
  void pageCoordinates();
  void pageFollowsObjects();
  void autoScrollOff();
  void focusScrolledIntoView();
  void onXServer();
};

void TestRaScrollBox::init() {
  SetMapPageColor(SheetColor);
}

void TestRaScrollBox::frame_data() {
  QTest::addColumn<TBorderStyle>("style");
  QTest::addColumn<bool>("ctl3D");
  QTest::addColumn<bool>("flat");
  QTest::newRow("single: flat frame") << bsSingle << false << true;
  QTest::newRow("none: no frame") << bsNone << false << false;
  QTest::newRow("single with Ctl3D: the style's frame") << bsSingle << true << false;
  QTest::newRow("none with Ctl3D: no frame") << bsNone << true << false;
}

void TestRaScrollBox::frame() {
  QFETCH(TBorderStyle, style);
  QFETCH(bool, ctl3D);
  QFETCH(bool, flat);
  TPageFixture f;
  QCOMPARE(f.Box->BorderColor(), TColor(0xC0C0C0));
  QCOMPARE(f.Box->BorderStyle(), bsSingle);
  QVERIFY(!f.Box->Ctl3D());
  f.Box->SetBorderStyle(style);
  f.Box->SetCtl3D(ctl3D);
  QVERIFY(f.Show());

  // Once drawn in its colour, then after a change of colour.
  for (const TColor color : {TColor(0xC0C0C0), FrameColor}) {
    f.Box->SetBorderColor(color);
    const QImage screen = f.Screen();
    const QRect box = f.Box->geometry();
    const QList<QPoint> edges = {box.topLeft(),
                                 box.topRight(),
                                 box.bottomLeft(),
                                 box.bottomRight(),
                                 QPoint(box.center().x(), box.top()),
                                 QPoint(box.left(), box.center().y()),
                                 QPoint(box.center().x(), box.bottom()),
                                 QPoint(box.right(), box.center().y())};
    for (const QPoint &p : edges) {
      const QColor seen = screen.pixelColor(p);
      if (flat)
        QCOMPARE(seen, QColorOf(color));
      else if (style == bsNone)
        QCOMPARE(seen, TSheet::ColorAt(p.x(), p.y())); // the page reaches the edge
      else
        QVERIFY2(seen != QColorOf(color), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }
    // Inside the frame, the sheet.
    const QPoint inside = box.topLeft() + QPoint(2, 2);
    QCOMPARE(screen.pixelColor(inside), TSheet::ColorAt(inside.x(), inside.y()));
  }
}

void TestRaScrollBox::borderColorRepaint() {
  TPageFixture f;
  QVERIFY(f.Show());
  TPaintLog box(f.Box);
  TPaintLog page(f.Box->Page());
  f.Box->SetBorderColor(0xC0C0C0);
  f.Settle();
  QCOMPARE(box.Paints + page.Paints, 0);
  QVERIFY(!f.Box->testAttribute(Qt::WA_NativeWindow));

  f.Box->SetBorderColor(FrameColor);
  QTRY_VERIFY_WITH_TIMEOUT(box.Paints > 0, tarvindo::test::kWindowEventMs);
  f.Box->SetBorderColor(FrameColor);
  const int paints = box.Paints;
  f.Settle();
  QCOMPARE(box.Paints, paints);
}

void TestRaScrollBox::backgroundUnderObjects() {
  TPageFixture f;
  TTestKind *o = Object(f.Box->Page(), QRect(40, 30, 60, 50), Qt::green);
  QVERIFY(f.Show());
  const QImage screen = f.Screen();
  const QPoint body = f.OnSheet(o->geometry().center());
  QCOMPARE(screen.pixelColor(body), QColor(Qt::green));
  // The object's transparent margin, over a stripe and beside it, and the page around it.
  for (const QPoint &pageAt : {QPoint(41, 31), QPoint(42, 60), QPoint(45, 78), QPoint(150, 150)}) {
    const QPoint p = f.OnSheet(pageAt);
    QCOMPARE(screen.pixelColor(p), TSheet::ColorAt(p.x(), p.y()));
  }
}

void TestRaScrollBox::scrollEvents_data() {
  QTest::addColumn<TGesture>("gesture");
  QTest::addColumn<QStringList>("whilePressed");
  QTest::addColumn<QStringList>("events");
  const QStringList none;
  QTest::newRow("step click down") << StepClickDown << QStringList{"V"} << QStringList{"V", "VEnd"};
  QTest::newRow("step click right") << StepClickRight << QStringList{"H"} << QStringList{"H", "HEnd"};
  QTest::newRow("page click") << PageClick << QStringList{"V"} << QStringList{"V", "VEnd"};
  QTest::newRow("thumb drag") << ThumbDrag << QStringList{"V", "V"} << QStringList{"V", "V", "VEnd"};
  QTest::newRow("step click at the end") << StepClickAtTheEnd << QStringList{"V"} << QStringList{"V", "VEnd"};
  QTest::newRow("wheel on the page") << WheelOnPage << none << none;
  QTest::newRow("wheel on the scroll bar") << WheelOnBar << none << none;
  QTest::newRow("position set by the program") << SetByProgram << none << none;
  QTest::newRow("action triggered") << TriggeredAction << QStringList{"V", "VEnd"}
                                    << QStringList{"V", "VEnd"};
  QTest::newRow("page down key") << PageDownKey << QStringList{"V", "VEnd"} << QStringList{"V", "VEnd"};
}

void TestRaScrollBox::scrollEvents() {
  QFETCH(TGesture, gesture);
  QFETCH(QStringList, whilePressed);
  QFETCH(QStringList, events);
  TPageFixture f;
  Object(f.Box->Page(), QRect(700, 500, 40, 40), Qt::blue);
  QVERIFY(f.Show());
  f.Box->setFocus();
  QScrollBar *h = f.Box->horizontalScrollBar();
  QScrollBar *v = f.Box->verticalScrollBar();
  QVERIFY(h->maximum() > 0 && v->maximum() > 0);
  if (gesture == StepClickAtTheEnd)
    v->setValue(v->maximum());

  // Each event, and whether the bars had taken their new positions and the page had moved to
  // them whenever one came.
  QStringList log;
  bool pageFollowed = true;
  const auto logged = [&](const char *name) {
    return [&, name](TRaScrollBox *sender) {
      QCOMPARE(sender, f.Box);
      log << QString::fromLatin1(name);
      pageFollowed = pageFollowed && h->value() == h->sliderPosition() && v->value() == v->sliderPosition() &&
                     f.Box->Page()->pos() == QPoint(-h->value(), -v->value());
    };
  };
  f.Box->OnVScroll = logged("V");
  f.Box->OnVScrollEnd = logged("VEnd");
  f.Box->OnHScroll = logged("H");
  f.Box->OnHScrollEnd = logged("HEnd");
  const int before = v->value();

  QScrollBar *bar = gesture == StepClickRight ? h : v;
  QPoint at;
  switch (gesture) {
  case StepClickDown:
  case StepClickRight:
  case StepClickAtTheEnd:
    at = PartOf(bar, QStyle::SC_ScrollBarAddLine);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    break;
  case PageClick:
    at = PartOf(bar, QStyle::SC_ScrollBarAddPage);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    break;
  case ThumbDrag:
    at = PartOf(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, at + QPoint(0, 10));
    at += QPoint(0, 25);
    QTest::mouseMove(bar, at);
    break;
  case WheelOnPage:
    Wheel(f.Box->viewport(), -120);
    break;
  case WheelOnBar:
    Wheel(v, -120);
    break;
  case SetByProgram:
    v->setValue(55);
    h->setValue(33);
    break;
  case TriggeredAction:
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    break;
  case PageDownKey:
    QTest::keyClick(f.Box, Qt::Key_PageDown);
    break;
  }
  QCOMPARE(log, whilePressed);
  if (!at.isNull())
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
  QCOMPARE(log, events);
  QVERIFY(pageFollowed);

  // Every gesture but the one at the end scrolled, events or not.
  if (gesture == StepClickAtTheEnd)
    QCOMPARE(v->value(), v->maximum());
  else
    QVERIFY(v->value() != before || h->value() != 0);
  QCOMPARE(f.Box->Page()->pos(), QPoint(-h->value(), -v->value()));
}

void TestRaScrollBox::backgroundStaysInPlace_data() {
  QTest::addColumn<TGesture>("gesture");
  QTest::newRow("step click") << StepClickDown;
  QTest::newRow("wheel") << WheelOnPage;
  QTest::newRow("position set by the program") << SetByProgram;
}

// After a scroll the sheet's stripes stand where they stood, the objects moved with the page, and
// the whole visible page was painted again.
void TestRaScrollBox::backgroundStaysInPlace() {
  QFETCH(TGesture, gesture);
  TPageFixture f;
  TTestKind *o = Object(f.Box->Page(), QRect(120, 100, 60, 50), Qt::green);
  Object(f.Box->Page(), QRect(700, 500, 40, 40), Qt::blue);
  QVERIFY(f.Show());
  f.Screen();
  TPaintLog page(f.Box->Page());
  QScrollBar *v = f.Box->verticalScrollBar();
  switch (gesture) {
  case StepClickDown: {
    const QPoint at = PartOf(v, QStyle::SC_ScrollBarAddLine);
    QTest::mousePress(v, Qt::LeftButton, {}, at);
    QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    break;
  }
  case WheelOnPage:
    Wheel(f.Box->viewport(), -120);
    break;
  default:
    f.Box->horizontalScrollBar()->setValue(37);
    v->setValue(29);
    break;
  }
  QVERIFY(v->value() > 0);
  const QImage screen = f.Screen();

  const QRect visible(f.Box->viewport()->mapTo(&f.Sheet, QPoint(0, 0)), f.Box->viewport()->size());
  const QRect object(f.OnSheet(o->pos()), o->size());
  int checked = 0;
  for (int y = visible.top(); y <= visible.bottom(); y += 3)
    for (int x = visible.left(); x <= visible.right(); ++x) {
      if (object.contains(x, y))
        continue;
      QCOMPARE(screen.pixelColor(x, y), TSheet::ColorAt(x, y));
      ++checked;
    }
  QVERIFY(checked > 10000);
  QCOMPARE(screen.pixelColor(object.center()), QColor(Qt::green));
  const QRect visibleOnPage(f.Box->Page()->mapFrom(f.Box->viewport(), QPoint(0, 0)),
                            f.Box->viewport()->size());
  QVERIFY(Covers(page.Painted, visibleOnPage));
}

// Inserting an object repaints the whole visible page; removing one repaints only where it was.
void TestRaScrollBox::insertRepaintsPage() {
  TPageFixture f;
  Object(f.Box->Page(), QRect(700, 500, 40, 40), Qt::blue);
  QVERIFY(f.Show());
  f.Box->horizontalScrollBar()->setValue(40);
  f.Box->verticalScrollBar()->setValue(30);
  f.Settle();
  const QRect visibleOnPage(QPoint(40, 30), f.Box->viewport()->size());

  TPaintLog page(f.Box->Page());
  TTestKind *o = Object(f.Box->Page(), QRect(100, 80, 30, 20), Qt::green);
  QTRY_VERIFY_WITH_TIMEOUT(Covers(page.Painted, o->geometry()), tarvindo::test::kWindowEventMs);
  QVERIFY(Covers(page.Painted, visibleOnPage));

  page.Painted = QRegion();
  const QRect was = o->geometry();
  delete o;
  QTRY_VERIFY_WITH_TIMEOUT(Covers(page.Painted, was), tarvindo::test::kWindowEventMs);
  QVERIFY(!page.Painted.contains(visibleOnPage.center() + QPoint(60, 40)));
  QVERIFY(!page.Painted.contains(visibleOnPage.topLeft()));
}

// On a scrolled page an object placed at its page position shows there, and the page's rule for
// restoring it (offsets 0) keeps it there.
void TestRaScrollBox::pageCoordinates() {
  TPageFixture f;
  Object(f.Box->Page(), QRect(700, 500, 40, 40), Qt::blue);
  QVERIFY(f.Show());
  f.Box->horizontalScrollBar()->setValue(100);
  f.Box->verticalScrollBar()->setValue(60);
  TTestKind *o = Object(f.Box->Page(), QRect(250, 150, 40, 30), Qt::green);
  o->SetOrigin();
  const QPoint shown = f.Box->viewport()->mapTo(&f.Sheet, QPoint(250 - 100 + 20, 150 - 60 + 15));
  QCOMPARE(f.Screen().pixelColor(shown), QColor(Qt::green));

  o->RestoreOrigin(0, 0);
  QCOMPARE(o->geometry(), QRect(250, 150, 40, 30));
  QCOMPARE(f.Screen().pixelColor(shown), QColor(Qt::green));
  // The page moves under the object, the object stays where it is on the page.
  f.Box->verticalScrollBar()->setValue(0);
  QCOMPARE(o->geometry(), QRect(250, 150, 40, 30));
  QCOMPARE(f.Screen().pixelColor(shown + QPoint(0, 60)), QColor(Qt::green));
}

// The page is as large as its visible objects reach, at least the visible area: the scroll bars
// follow objects placed, moved, hidden and removed at once, as the designer reads them.
void TestRaScrollBox::pageFollowsObjects() {
  TPageFixture f;
  QVERIFY(f.Show());
  QScrollBar *h = f.Box->horizontalScrollBar();
  QScrollBar *v = f.Box->verticalScrollBar();
  QCOMPARE(h->maximum(), 0);
  QCOMPARE(v->maximum(), 0);
  QCOMPARE(f.Box->Page()->size(), f.Box->viewport()->size());

  TTestKind *far = Object(f.Box->Page(), QRect(500, 400, 50, 50), Qt::blue);
  QCOMPARE(h->maximum(), 550 - f.Box->viewport()->width());
  QCOMPARE(v->maximum(), 450 - f.Box->viewport()->height());

  far->SetBounds(600, 300, 50, 50);
  QCOMPARE(h->maximum(), 650 - f.Box->viewport()->width());
  QCOMPARE(v->maximum(), 350 - f.Box->viewport()->height());

  far->hide();
  QCOMPARE(h->maximum(), 0);
  QCOMPARE(v->maximum(), 0);
  far->show();
  QVERIFY(h->maximum() > 0);

  far->SetBounds(10, 10, 50, 50);
  QCOMPARE(h->maximum(), 0);
  QCOMPARE(v->maximum(), 0);
  QCOMPARE(f.Box->Page()->size(), f.Box->viewport()->size());

  far->SetBounds(600, 10, 50, 50);
  QVERIFY(h->maximum() > 0);
  delete far;
  QCOMPARE(h->maximum(), 0);
}

void TestRaScrollBox::autoScrollOff() {
  TPageFixture f;
  Object(f.Box->Page(), QRect(500, 400, 50, 50), Qt::blue);
  QVERIFY(f.Show());
  f.Box->verticalScrollBar()->setValue(70);
  QVERIFY(f.Box->AutoScroll());
  f.Box->SetAutoScroll(false);
  f.Settle();
  QVERIFY(!f.Box->horizontalScrollBar()->isVisible());
  QVERIFY(!f.Box->verticalScrollBar()->isVisible());
  QCOMPARE(f.Box->Page()->geometry(), QRect(QPoint(0, 0), f.Box->viewport()->size()));

  f.Box->SetAutoScroll(true);
  f.Settle();
  QVERIFY(f.Box->verticalScrollBar()->isVisible());
  QCOMPARE(f.Box->verticalScrollBar()->maximum(), 450 - f.Box->viewport()->height());
}

// A box that reports the objects it is asked to scroll into view.
class TWatchedBox : public TRaScrollBox {
 public:
  using TRaScrollBox::TRaScrollBox;
  QList<QWidget *> Asked;

 protected:
  void AutoScrollInView(QWidget *control) override {
    Asked << control;
    TRaScrollBox::AutoScrollInView(control);
  }
};

void TestRaScrollBox::focusScrolledIntoView() {
  TSheet sheet;
  auto *box = new TWatchedBox(&sheet);
  box->setGeometry(20, 20, 300, 200);
  auto *near = new QLineEdit(box->Page());
  near->setGeometry(10, 10, 80, 24);
  auto *far = new QLineEdit(box->Page());
  far->setGeometry(600, 450, 80, 24);
  sheet.show();
  sheet.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&sheet, tarvindo::test::kWindowActiveMs));
  near->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(near->hasFocus(), tarvindo::test::kWindowEventMs);

  // The tab key and a focus given by the program both scroll the new focus into view.
  QTest::keyClick(near, Qt::Key_Tab);
  QTRY_VERIFY_WITH_TIMEOUT(far->hasFocus(), tarvindo::test::kWindowEventMs);
  QCOMPARE(box->Asked.last(), far);
  const QRect visible(QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()),
                      box->viewport()->size());
  QVERIFY(visible.contains(far->geometry()));

  near->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(near->hasFocus(), tarvindo::test::kWindowEventMs);
  QCOMPARE(box->Asked.last(), near);
  QCOMPARE(box->horizontalScrollBar()->value(), near->x());
  QCOMPARE(box->verticalScrollBar()->value(), near->y());
}

// The whole case once more on a private X server under openbox.
void TestRaScrollBox::onXServer() {
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    QSKIP("this run is the one on the X server");
  for (const char *tool : {"Xvfb", "openbox"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb or openbox is not installed");
  }
  test::TXServer x;
  const QString failure = x.Start(true);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(run.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(run.readAll());
  QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
  QVERIFY2(output.contains(QStringLiteral("this run is the one on the X server")), qPrintable(output));
}

QTEST_MAIN(TestRaScrollBox)
#include "tst_rascrollbox.moc"
