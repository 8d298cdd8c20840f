// What the tests of the graphic objects share: an object rendered through its renderer over a
// backdrop of known colour, probes of its pixels, golden pictures, a small object kind whose
// picture the test draws, the object log as written, and a count of paint events.
//
// Golden pictures are for objects without text only; text is tested by ink in regions. They hold
// while Debian's Qt 6.4.2 draws as it does; scripts/golden.sh writes them anew for review.
#pragma once

#include "Abra.h"
#include "ErrorLog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRect>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace objtest {

using namespace tarvindo;

// An object rendered over a backdrop.
struct TRendered {
  QImage Image;
  QColor Backdrop;

  QColor PixelAt(int x, int y) const { return Image.pixelColor(x, y); }

  // A pixel whose red, green or blue differs from the backdrop's by more than 'tolerance'.
  bool IsInk(int x, int y, int tolerance = 0) const {
    const QColor c = Image.pixelColor(x, y);
    return qAbs(c.red() - Backdrop.red()) > tolerance || qAbs(c.green() - Backdrop.green()) > tolerance ||
           qAbs(c.blue() - Backdrop.blue()) > tolerance;
  }

  // Some ink inside 'r'.
  bool InkIn(const QRect &r, int tolerance = 0) const {
    const QRect in = r.intersected(Image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x)
        if (IsInk(x, y, tolerance))
          return true;
    return false;
  }

  // No ink anywhere outside 'r'.
  bool NoInkOutside(const QRect &r, int tolerance = 0) const {
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (!r.contains(x, y) && IsInk(x, y, tolerance))
          return false;
    return true;
  }
};

inline TRendered Rendered(TAbra &object, const QColor &backdrop) {
  return TRendered{object.RenderToImage(backdrop), backdrop};
}

// Empty when 'image' matches the golden picture 'name' (tests/objects/golden/<name>.png): every
// channel within 2, or at most 0.5 % of the pixels outside that. Otherwise why not; the picture
// drawn is then left in golden-actual/ of the working folder for a look. With
// TARVINDO_GOLDEN_UPDATE set the golden picture is written instead.
inline QString CompareGolden(const QImage &image, const QString &name) {
  const QString golden = QStringLiteral(GOLDEN_DIR "/") + name + QStringLiteral(".png");
  const QImage actual = image.convertToFormat(QImage::Format_RGB32);
  if (!qEnvironmentVariableIsEmpty("TARVINDO_GOLDEN_UPDATE"))
    return actual.save(golden) ? QString() : QStringLiteral("cannot write ") + golden;
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
  QString why;
  if (expected.isNull())
    why = QStringLiteral("no golden picture ") + golden + QStringLiteral(" (scripts/golden.sh makes it)");
  else if (expected.size() != actual.size())
    why = QStringLiteral("size %1x%2, golden %3x%4")
              .arg(actual.width())
              .arg(actual.height())
              .arg(expected.width())
              .arg(expected.height());
  else {
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x) {
        const QRgb a = actual.pixel(x, y);
        const QRgb e = expected.pixel(x, y);
        if (qAbs(qRed(a) - qRed(e)) > 2 || qAbs(qGreen(a) - qGreen(e)) > 2 || qAbs(qBlue(a) - qBlue(e)) > 2) {
          if (differing++ == 0)
            first = QPoint(x, y);
        }
      }
    if (differing * 200 > actual.width() * actual.height())
      why = QStringLiteral("%1 of %2 pixels differ from %3, the first at (%4, %5)")
                .arg(differing)
                .arg(actual.width() * actual.height())
                .arg(golden)
                .arg(first.x())
                .arg(first.y());
  }
  if (!why.isEmpty()) {
    QDir().mkpath(QStringLiteral("golden-actual"));
    actual.save(QStringLiteral("golden-actual/") + name + QStringLiteral(".png"));
  }
  return why;
}

// The current month's object log as written so far; empty when there is none.
inline QString ReadLog() {
  QFile f(AbrakLogFileName(ErrorChannel().Now()));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts the paint events that reach a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++Paints;
    return false;
  }
};

// An object kind for the tests: its picture is BackGround prepared on the page colour
// (MapPageColor), over which Draw paints. Its protected operations are open to the tests.
class TTestKind : public TAbra {
 public:
  using TAbra::DoChange;
  using TAbra::TAbra;
  using TAbra::TimerEvent;
  using TAbra::TimerProc;

  // Paints the picture over the prepared BackGround.
  std::function<void(QPainter &)> Draw;
  // Called at the start of BeforeResize and SizeEvent (a test throws from them).
  std::function<void(int &, int &, int &, int &)> OnBeforeResize;
  std::function<void()> OnSizeEvent;
  // Pictures built, and renders that returned.
  int Builds = 0;
  int Renders = 0;

  void Render(QPainter &p) override {
    Guard(" proc: TTestKind.Paint  name: ", [&] { RenderCached(p); });
    ++Renders;
  }

 protected:
  void BuildBackGround() override {
    ++Builds;
    PrepareKeyedBackGround(MapPageColor());
    if (Draw) {
      QPainter p(&BackGround);
      Draw(p);
    }
  }
  void BeforeResize(int &l, int &t, int &w, int &h) override {
    if (OnBeforeResize)
      OnBeforeResize(l, t, w, h);
  }
  void SizeEvent() override {
    if (OnSizeEvent)
      OnSizeEvent();
    TAbra::SizeEvent();
  }
};

} // namespace objtest
