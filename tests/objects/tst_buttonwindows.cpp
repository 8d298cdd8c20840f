// The check box, the button and the radio group on a real X screen under a window manager, where
// the offscreen platform only imitates: a click takes the keyboard focus and the focus rectangle
// shows round the caption on the screen; the pointer makes the box hot, the held button presses
// it and the control keeps the mouse while it is held; the space key presses and clicks; the
// radio group hears the pointer come and go; the button lights up under the pointer. Input goes
// through the window, as the window system delivers it.
#include "BlinkBtn.h"
#include "BlinkRadioGroup.h"
#include "CheckBoxEx.h"
#include "WindowWait.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

// After Qt's headers: Xlib's macros (None, KeyPress, Status...) would break them.
#include "XServer.h"

using namespace tarvindo;

namespace {

TFont Face(int size) {
  TFont font;
  font.Name = QStringLiteral("Liberation Sans");
  font.Size = size;
  font.Color = clBlack;
  return font;
}

// A window with a line edit (which has the focus first) and the controls under test below it.
class TWindow : public QWidget {
 public:
  TWindow() {
    resize(320, 260);
    edit = new QLineEdit(this);
    edit->setGeometry(10, 10, 150, 24);
    box = new TCheckboxEx(this);
    box->setObjectName(QStringLiteral("Button_1_7"));
    box->setGeometry(10, 50, 200, 30);
    box->SetColor(0xC0C0C0);
    box->SetFont(Face(12));
    box->SetCaption(QStringLiteral("Szivattyú"));
    button = new TBlinkBtn(this);
    button->setGeometry(220, 50, 90, 40);
    button->SetCaption(QStringLiteral("Indít"));
    group = new TBlinkRadioGroup(this);
    group->setGeometry(10, 100, 200, 140);
    group->SetCaption(QStringLiteral("Üzemmód"));
    group->SetItems({QStringLiteral("Kézi"), QStringLiteral("Automata")});
  }

  QLineEdit *edit;
  TCheckboxEx *box;
  TBlinkBtn *button;
  TBlinkRadioGroup *group;
};

// 'w's point 'at' in its window's coordinates.
QPoint InWindow(QWidget *w, QPoint at) {
  return w->mapTo(w->window(), at);
}

// How long a step waits for what it caused to come through the X server.
constexpr int kWait = tarvindo::test::kWindowEventMs;

// The mouse events that reach a widget, by type and position there: what shows that an event was
// delivered before the test reads what the event must not have changed.
class TMouseSeen : public QObject {
 public:
  explicit TMouseSeen(QWidget *watched) { watched->installEventFilter(this); }
  bool Saw(QEvent::Type type, QPoint at) const { return seen_.contains({type, at}); }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (auto *mouse = dynamic_cast<QMouseEvent *>(event))
      seen_.append({event->type(), mouse->position().toPoint()});
    return false;
  }

 private:
  QList<QPair<QEvent::Type, QPoint>> seen_;
};

} // namespace

class TestButtonWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void clickTakesFocus();
  void disabledClickKeepsFocus();
  void focusRectangleOnScreen();
  void hoverAndPress();
  void mouseHeldAwayIsNoClick();
  void spaceKey();
  void radioGroupEnterLeave();
  void buttonLightsUnderPointer();

 private:
  // Moves the real pointer to 'at' of 'w': the X server reports the motion, and the enter and
  // leave of windows, as for a user's mouse.
  void MoveTo(QWidget *w, QPoint at) { QTest::mouseMove(w, at); }
  // A move while the button is held, through the window (the X server knows of no held button).
  void MoveHeld(QWidget *w, QPoint at) { QTest::mouseMove(window_->windowHandle(), InWindow(w, at)); }
  void Press(QWidget *w, QPoint at) {
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(w, at));
  }
  void Release(QWidget *w, QPoint at) {
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(w, at));
  }

  std::unique_ptr<TWindow> window_;
};

void TestButtonWindows::initTestCase() {
  TARVINDO_REQUIRE_X_SCREEN();
}

void TestButtonWindows::init() {
  // The real pointer away from where the window will be, so it brings no enter of its own.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCursor::setPos(screen.bottomRight() - QPoint(2, 2));
  window_ = std::make_unique<TWindow>();
  window_->move(screen.topLeft() + QPoint(20, 20));
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get(), tarvindo::test::kWindowActiveMs));
  window_->edit->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(window_->edit->hasFocus(), kWait);
}

void TestButtonWindows::cleanup() {
  window_.reset();
}

void TestButtonWindows::clickTakesFocus() {
  TCheckboxEx *box = window_->box;
  QList<bool> seen;
  box->OnClick = [&seen](TCheckboxEx *sender) { seen << sender->Checked(); };
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(box, QPoint(5, 15)));
  QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), kWait);
  QVERIFY(box->Checked());
  QCOMPARE(seen, QList<bool>{false});
}

void TestButtonWindows::disabledClickKeepsFocus() {
  // The click goes to the window behind the disabled control: no click, no focus.
  TCheckboxEx *box = window_->box;
  int clicks = 0;
  box->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  box->setEnabled(false);
  const TMouseSeen behind(window_.get());
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(box, QPoint(5, 15)));
  QTRY_VERIFY_WITH_TIMEOUT(behind.Saw(QEvent::MouseButtonRelease, InWindow(box, QPoint(5, 15))), kWait);
  QCOMPARE(clicks, 0);
  QVERIFY(!box->Checked());
  QVERIFY(window_->edit->hasFocus());
}

void TestButtonWindows::focusRectangleOnScreen() {
  // Taken from the screen: with the focus a dotted frame, inverting what is under it, lies round
  // the caption's extent, from the text rectangle's left, text height high, centred.
  TCheckboxEx *box = window_->box;
  const auto shot = [box] {
    QCoreApplication::processEvents();
    const QPoint at = box->mapToGlobal(QPoint(0, 0));
    return box->screen()
        ->grabWindow(0, at.x(), at.y(), box->width(), box->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // The caption's ink on the screen: the box has been painted there.
  const auto inked = [](const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 32)
          return true;
    return false;
  };
  QTRY_VERIFY_WITH_TIMEOUT(inked(shot()), kWait);
  const QImage before = shot();
  box->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), kWait);
  QImage after;
  QTRY_VERIFY_WITH_TIMEOUT((after = shot()) != before, kWait);

  const QFontMetrics metrics(QFontOf(box->Font()));
  const int left = box->TextRect().left();
  const int right = left + metrics.horizontalAdvance(box->Caption());
  const int top = (box->height() - metrics.height()) / 2;
  const int bottom = (box->height() + metrics.height()) / 2;
  const QRect frame(left, top, right - left, bottom - top);
  int inverted = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const QRgb a = before.pixel(x, y);
      const QRgb b = after.pixel(x, y);
      if (a == b)
        continue;
      const bool onFrame = frame.contains(x, y) && (x == frame.left() || x == frame.right() ||
                                                    y == frame.top() || y == frame.bottom());
      QVERIFY2(onFrame, qPrintable(QStringLiteral("(%1, %2) changed, frame %3, %4 .. %5, %6")
                                       .arg(x)
                                       .arg(y)
                                       .arg(frame.left())
                                       .arg(frame.top())
                                       .arg(frame.right())
                                       .arg(frame.bottom())));
      QCOMPARE(b & 0xFFFFFF, ~a & 0xFFFFFF);
      ++inverted;
    }
  // Every other pixel of the frame.
  const int perimeter = 2 * (frame.width() + frame.height()) - 4;
  QVERIFY2(qAbs(inverted - perimeter / 2) <= 4,
           qPrintable(QStringLiteral("%1 of %2").arg(inverted).arg(perimeter)));

  // Losing the focus takes it away.
  window_->edit->setFocus();
  QTRY_COMPARE_WITH_TIMEOUT(shot(), before, kWait);
}

void TestButtonWindows::hoverAndPress() {
  TCheckboxEx *box = window_->box;
  QCOMPARE(box->HoverState(), 1);
  MoveTo(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 2, kWait);
  Press(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 3, kWait);
  Release(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 2, kWait);
  QVERIFY(box->Checked());
  MoveTo(window_->edit, QPoint(5, 5));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 1, kWait);
}

void TestButtonWindows::mouseHeldAwayIsNoClick() {
  // The control keeps the mouse while the button is held: moved away it still looks pressed, and a
  // release away from it is no click.
  TCheckboxEx *box = window_->box;
  int clicks = 0;
  box->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  // The real pointer's move comes from the X server in its own time: the box under it first, so
  // that no late move of it lands among the held ones.
  MoveTo(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 2, kWait);
  Press(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 3, kWait);
  const TMouseSeen held(box);
  MoveHeld(window_->edit, QPoint(5, 5));
  QTRY_VERIFY_WITH_TIMEOUT(
      held.Saw(QEvent::MouseMove, box->mapFrom(window_.get(), InWindow(window_->edit, QPoint(5, 5)))), kWait);
  QCOMPARE(box->HoverState(), 3);
  Release(window_->edit, QPoint(5, 5));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 1, kWait);
  QCOMPARE(clicks, 0);
  QVERIFY(!box->Checked());
}

void TestButtonWindows::spaceKey() {
  TCheckboxEx *box = window_->box;
  int clicks = 0;
  box->OnClick = [&clicks](TCheckboxEx *) { ++clicks; };
  // Without the focus the space key goes elsewhere: into the line edit.
  QTest::keyClick(window_->windowHandle(), Qt::Key_Space);
  QTRY_COMPARE_WITH_TIMEOUT(window_->edit->text(), QStringLiteral(" "), kWait);
  QCOMPARE(clicks, 0);
  box->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), kWait);
  QTest::keyPress(window_->windowHandle(), Qt::Key_Space);
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 3, kWait);
  QCOMPARE(clicks, 0);
  QTest::keyRelease(window_->windowHandle(), Qt::Key_Space);
  QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, kWait);
  QVERIFY(box->Checked());
  QCOMPARE(box->HoverState(), 1);
  // The focus leaving while the key is down takes the pressed look with it at the next change.
  QTest::keyPress(window_->windowHandle(), Qt::Key_Space);
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 3, kWait);
  window_->edit->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(window_->edit->hasFocus(), kWait);
  QTest::keyRelease(window_->windowHandle(), Qt::Key_Space);
  MoveTo(box, QPoint(20, 15));
  QTRY_COMPARE_WITH_TIMEOUT(box->HoverState(), 2, kWait);
  QCOMPARE(clicks, 1);
}

void TestButtonWindows::radioGroupEnterLeave() {
  TBlinkRadioGroup *group = window_->group;
  QStringList heard;
  group->OnMouseEnter = [&heard](TBlinkRadioGroup *) { heard << QStringLiteral("enter"); };
  group->OnMouseLeave = [&heard](TBlinkRadioGroup *) { heard << QStringLiteral("leave"); };
  MoveTo(group, QPoint(190, 130));
  QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{QStringLiteral("enter")}, kWait);
  // Onto one of its items: still over the group.
  QRadioButton *item = group->Button(1);
  MoveTo(item, QPoint(5, item->height() / 2));
  QTRY_VERIFY_WITH_TIMEOUT(item->underMouse(), kWait);
  QCOMPARE(heard, QStringList{QStringLiteral("enter")});
  MoveTo(window_->edit, QPoint(5, 5));
  QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList({QStringLiteral("enter"), QStringLiteral("leave")}), kWait);
}

void TestButtonWindows::buttonLightsUnderPointer() {
  TBlinkBtn *button = window_->button;
  const QImage away = button->grab().toImage();
  MoveTo(button, QPoint(45, 20));
  QImage over;
  QTRY_VERIFY_WITH_TIMEOUT((over = button->grab().toImage()) != away, kWait);
  // Held down it looks pressed; released it is a click and lit again.
  int clicks = 0;
  button->OnClick = [&clicks](TBlinkBtn *) { ++clicks; };
  Press(button, QPoint(45, 20));
  QTRY_VERIFY_WITH_TIMEOUT(button->isDown(), kWait);
  const QImage pressed = button->grab().toImage();
  QVERIFY(pressed != over && pressed != away);
  Release(button, QPoint(45, 20));
  QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, kWait);
  QCOMPARE(button->grab().toImage(), over);
  MoveTo(window_->edit, QPoint(5, 5));
  QTRY_COMPARE_WITH_TIMEOUT(button->grab().toImage(), away, kWait);
}

TARVINDO_X_TEST_MAIN(TestButtonWindows)
#include "tst_buttonwindows.moc"
