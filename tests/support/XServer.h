// A private X server for the tests of what a user sees: Xvfb on a display number it chooses
// itself, optionally with the openbox window manager on it. The offscreen platform cannot show
// faults of real windows and real repaints; such tests look at what the X server holds. Include
// it after Qt's headers: Xlib defines None and Bool as macros.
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

  // Empty on success, otherwise why the server or the window manager did not come up.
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
    if (!number.contains('\n'))
      return QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(x_.readAllStandardError());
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
        return QString();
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
  QProcess x_;
  QProcess wm_;
  QTemporaryDir home_;
  QString display_;
  Display *dpy_ = nullptr;
};

} // namespace tarvindo::test
