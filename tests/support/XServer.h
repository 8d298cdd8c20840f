// A private X server for the tests of what a user sees: Xvfb on a display number it chooses
// itself, optionally with the openbox window manager on it. The offscreen platform cannot show
// faults of real windows and real repaints, nor what it only imitates (window activation by a
// window manager, keyboard focus, the pointer's enter and leave); such tests look at what the X
// server holds, or run on it as a whole (TARVINDO_X_TEST_MAIN). Include it after Qt's headers:
// Xlib defines None and Bool as macros.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tarvindo::test {

// Xvfb on a display number it chooses itself, and optionally openbox on it.
class TXServer {
 public:
  ~TXServer() {
    if (dpy_)
      XCloseDisplay(dpy_);
    for (QProcess *p : {&wm_, &x_}) {
      if (p->state() == QProcess::NotRunning)
        continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  // Empty on success, otherwise why the server or the window manager did not come up. It may be
  // called before the application object exists.
  QString Start(bool windowManager) {
    x_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd: the server takes a free display number and writes it on its output.
    x_.start(QStringLiteral("Xvfb"),
             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
              QStringLiteral("0"), QStringLiteral("1280x1000x24"), QStringLiteral("-nolisten"),
              QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 20000 && x_.state() != QProcess::NotRunning) {
      x_.waitForReadyRead(200);
      number += x_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
      // Without a word from the server, why it could not run (not installed, for one).
      const QString said = QString::fromLocal8Bit(x_.readAllStandardError());
      return QStringLiteral("Xvfb did not start: ") + (said.isEmpty() ? x_.errorString() : said);
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    dpy_ = XOpenDisplay(display_.toLatin1().constData());
    if (!dpy_)
      return QStringLiteral("cannot open ") + display_;
    if (!windowManager)
      return QString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("HOME"), home_.path());
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!wm_.waitForStarted())
      return QStringLiteral("openbox did not start: ") + wm_.errorString();
    // The window manager is up once it has announced itself on the root window.
    const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
    waited.restart();
    while (waited.elapsed() < 20000) {
      Atom type;
      int format;
      unsigned long n = 0, left = 0;
      unsigned char *data = nullptr;
      const bool announced = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW,
                                                &type, &format, &n, &left, &data) == Success &&
                             n == 1;
      if (data)
        XFree(data);
      if (announced)
        return Managing() ? QString() : QStringLiteral("openbox does not manage windows");
      QTest::qWait(50);
    }
    return QStringLiteral("openbox did not start");
  }

  QString Name() const { return display_; }
  Display *Dpy() const { return dpy_; }
  QRect Screen() const {
    return QRect(0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_)));
  }

 private:
  // The window manager announces itself before it has read its configuration and theme, and the
  // map request of a window mapped meanwhile is lost: the window never shows (a test's first
  // window then never became active). A probe window, mapped again until the manager frames it
  // (it sets WM_STATE on it), shows that it handles map requests.
  bool Managing() {
    const Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
    const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    bool framed = false;
    QElapsedTimer waited;
    waited.start();
    for (int tries = 0; !framed && waited.elapsed() < 60000; ++tries) {
      if (tries % 5 == 0) {
        XMapWindow(dpy_, probe);
        XFlush(dpy_);
      }
      QTest::qWait(50);
      Atom type;
      int format;
      unsigned long n = 0, left = 0;
      unsigned char *data = nullptr;
      framed = XGetWindowProperty(dpy_, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format, &n,
                                  &left, &data) == Success &&
               n > 0;
      if (data)
        XFree(data);
    }
    XDestroyWindow(dpy_, probe);
    XSync(dpy_, False);
    return framed;
  }

  QProcess x_;
  QProcess wm_;
  QTemporaryDir home_;
  QString display_;
  Display *dpy_ = nullptr;
};

// Why the test's X screen did not come up; empty when it did.
inline QString &XScreenFailure() {
  static QString why;
  return why;
}

} // namespace tarvindo::test

// For the initTestCase of a test run by TARVINDO_X_TEST_MAIN: without its X screen the test fails
// under CI and is skipped elsewhere (a machine without Xvfb or openbox).
#define TARVINDO_REQUIRE_X_SCREEN()                                                                          \
  do {                                                                                                       \
    if (!tarvindo::test::XScreenFailure().isEmpty()) {                                                       \
      if (qEnvironmentVariableIsSet("CI"))                                                                   \
        QFAIL(qPrintable(tarvindo::test::XScreenFailure()));                                                 \
      QSKIP(qPrintable(tarvindo::test::XScreenFailure()));                                                   \
    }                                                                                                        \
  } while (false)

// The main of a widget test that runs on a real X screen as a whole (it includes QApplication):
// the server with a window manager first, then the application on it. When the screen does not
// come up the application runs offscreen and TARVINDO_REQUIRE_X_SCREEN says why.
#define TARVINDO_X_TEST_MAIN(TestObject)                                                                     \
  int main(int argc, char *argv[]) {                                                                         \
    tarvindo::test::TXServer screen;                                                                         \
    tarvindo::test::XScreenFailure() = screen.Start(true);                                                   \
    if (tarvindo::test::XScreenFailure().isEmpty()) {                                                        \
      qputenv("DISPLAY", screen.Name().toLatin1());                                                          \
      qputenv("QT_QPA_PLATFORM", "xcb");                                                                     \
    } else {                                                                                                 \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                                               \
    }                                                                                                        \
    QApplication app(argc, argv);                                                                            \
    TestObject test;                                                                                         \
    return QTest::qExec(&test, argc, argv);                                                                  \
  }
