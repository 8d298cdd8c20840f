// TAbra: the base of the self-painting objects of a map page (lamp, pipe, arc pipe, shape, text,
// bar graph, gauge, picture). A plain widget without a native window: wherever it draws nothing,
// its parent shows through.
//
// Every object kind paints through one renderer, Render(QPainter&): the widget's paint event, the
// designer's preview, printing and the tests (RenderToImage) all call it. The kinds follow the
// cached-picture protocol: the static picture BackGround is redrawn only while BitmapsOk is
// clear; blinking and animation only invalidate.
#pragma once

#include "AbrakColors.h"
#include "ControlTimer.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvindo {

// The program is in design mode: the designer places and sizes the graphic objects.
extern bool DesignMode;

class TAbra;

// The repaints the objects of one page ask for while the page takes its values, handed to Qt
// together when the batch ends: when more than three quarters of the page's children asked, the
// whole page is asked for first. Qt joins each asking object's rectangle into the window's dirty
// region one by one, at a cost that grows with the rectangles already there; over a page of
// thousands of objects that costs more than painting them. Inside a region of the whole page
// every join is immediate. The objects that did not change then repaint too, drawing what they
// showed. Only the objects directly on 'page' wait; one batch is current at a time, an inner one
// for its time.
class TUpdateBatch {
 public:
  explicit TUpdateBatch(QWidget *page);
  ~TUpdateBatch();
  TUpdateBatch(const TUpdateBatch &) = delete;
  TUpdateBatch &operator=(const TUpdateBatch &) = delete;

 private:
  friend class TAbra;
  QPointer<QWidget> page_;
  std::vector<QPointer<TAbra>> waiting_;
  TUpdateBatch *outer_ = nullptr;
};

class TAbra : public QWidget {
  Q_OBJECT

 public:
  explicit TAbra(QWidget *parent = nullptr);
  ~TAbra() override;

  // The lit or on state of the object.
  bool Active() const { return FActive; }
  void SetActive(bool value);
  TColor AbraColor() const { return FAbraColor; }
  void SetAbraColor(TColor value);
  // A text an object kind may draw.
  QString Szam() const { return ASzam; }
  void SetSzam(const QString &value);
  // 0 steady; 1, 2 and any other value blink with a phase of 500, 1000 and 1500 ms. A negative
  // value runs the timer but shows nothing.
  int Blinking() const { return FBlinking; }
  virtual void SetBlinking(int n);
  bool ErrorFlag() const { return FErrorFlag; }
  void SetErrorFlag(bool value);
  // Degrees the object kinds turn their drawing by. A change squares the control over the
  // diagonal of its origin rectangle, centred on it, except in design mode, where the designer
  // owns the bounds.
  int Rotation() const { return FRotation; }
  virtual void SetRotation(int value);
  TColor FrameColor() const { return FFRameColor; }
  void SetFrameColor(TColor value);
  bool NoFrame() const { return FNoFrame; }
  void SetNoFrame(bool value);
  int FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(int value);

  // Called by DoChange with the object.
  std::function<void(TAbra *sender)> OnChange;
  // A right-button release, X and Y taken as unsigned 16-bit numbers. Such a release is not
  // passed on as an ordinary mouse release.
  std::function<void(TAbra *sender, int x, int y)> OnRButtonUp;

  // The object's one timer: 'firstDelay' ms to the first tick, then every 'interval' ms (without
  // a first delay, 'interval' from the start). Ignored while the timer runs; (0, 0) starts
  // nothing. A period below 10 ms runs at 10 ms, a negative one at the longest period.
  virtual bool GetTimerRunning();
  virtual void TimerStart(int firstDelay, int interval);
  virtual void TimerStop();
  // The steady interval given at the last start (0 before any).
  int TimerInterval() const { return timer_.Interval(); }
  // The period the timer now runs at; 0 while it is stopped.
  int TimerPeriod() const { return timer_.Period(); }

  // Every change of position or size comes here: BeforeResize may change the bounds, a width or
  // height below 2 becomes 2, and SizeEvent follows.
  virtual void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  void SetLeft(int value) { SetBounds(value, y(), width(), height()); }
  void SetTop(int value) { SetBounds(x(), value, width(), height()); }
  void SetWidth(int value) { SetBounds(x(), y(), value, height()); }
  void SetHeight(int value) { SetBounds(x(), y(), width(), value); }
  // QWidget's own setters, routed through SetBounds when called on an object.
  void move(int aLeft, int aTop) { SetBounds(aLeft, aTop, width(), height()); }
  void move(const QPoint &p) { move(p.x(), p.y()); }
  void resize(int aWidth, int aHeight) { SetBounds(x(), y(), aWidth, aHeight); }
  void resize(const QSize &s) { resize(s.width(), s.height()); }
  void setGeometry(int aLeft, int aTop, int aWidth, int aHeight) { SetBounds(aLeft, aTop, aWidth, aHeight); }
  void setGeometry(const QRect &r) { SetBounds(r.x(), r.y(), r.width(), r.height()); }

  // The origin rectangle: the bounds the object had when placed, in the parent's coordinates.
  // Origin overwrites it and leaves OriginOk; SetOrigin records the current bounds unless an
  // origin is recorded; NewOrigin records them again; RestoreOrigin puts the object back at its
  // origin less the page's scroll offsets (nothing without a recorded origin).
  void Origin(int aLeft, int aTop, int aWidth, int aHeight);
  void SetOrigin();
  void NewOrigin();
  void RestoreOrigin(int scrollX, int scrollY);

  // QWidget::update, held back while a batch of the object's page is current (TUpdateBatch).
  void update();
  using QWidget::update;

  // The object's renderer, in its own coordinates (0, 0, width, height).
  virtual void Render(QPainter &p) = 0;
  // The object rendered over a backdrop of 'backdrop', so what it leaves transparent shows.
  QImage RenderToImage(const QColor &backdrop);

  // The cached picture at the current size and look, drawn by the object kind.
  QImage BackGround;
  // Pixels of BackGround in its transparent colour are not drawn while this is set.
  bool BackGroundTransparent = false;
  // The transparent colour set for BackGround; without one, its bottom-left pixel's colour.
  std::optional<TColor> BackGroundKey;
  // BackGround and the kind's other caches are valid for the current size and look.
  bool BitmapsOk = false;
  // The blink phase: set while the highlighted half of the period shows.
  bool BlinkState = false;
  int OriginLeft = 0;
  int OriginTop = 0;
  int OriginWidth = 0;
  int OriginHeight = 0;
  bool OriginOk = false;

  // The colour BackGround treats as transparent.
  TColor BackGroundTransparentColor() const;

 protected:
  // One tick of the timer: the blink step.
  virtual void TimerEvent();
  // The bounds have changed: the picture is rebuilt at the next paint.
  virtual void SizeEvent();
  // May change the bounds before they are applied.
  virtual void BeforeResize(int &aLeft, int &aTop, int &aWidth, int &aHeight);
  // A tick of the timer as it arrives: re-arms it after a first delay, then TimerEvent.
  void TimerProc();

  // Calls OnChange, clears BitmapsOk and invalidates.
  void DoChange();
  // Store the value and nothing else: for the kinds whose own setters of Blinking and Rotation
  // follow other rules.
  void StoreBlinking(int value) { FBlinking = value; }
  void StoreRotation(int value) { FRotation = value; }
  // The blink highlight: BackGround drawn once more through the highlight colour matrix.
  void DrawLight(QPainter &p);
  // The error flag picture at (1, 1), opaque, at its own size.
  void DrawErrorFlag(QPainter &p);
  // BackGround at (0, 0), its transparent colour left out while BackGroundTransparent is set.
  void DrawBackGround(QPainter &p);
  // Sizes BackGround to the control, fills it with 'key' and makes that its transparent colour:
  // the first step of the kinds that draw on the page colour (MapPageColor).
  void PrepareKeyedBackGround(TColor key);

  // The cached-picture protocol: BuildBackGround when BitmapsOk is clear (then BitmapsOk is set),
  // BackGround, the moving layers, the blink highlight in its phase, the error flag on top. An
  // exception leaves BitmapsOk clear for the next paint to try again.
  void RenderCached(QPainter &p);
  // Draws the static picture into BackGround at the current size.
  virtual void BuildBackGround() {}
  // Draws what moves over BackGround (flow, value, pointer).
  virtual void DrawLayers(QPainter &) {}

  // Runs an operation's body in the object exception guard: a failure is logged as 'prefix'
  // (" proc: <class.operation> ... name: "), the object's name, "  msg: " and the message.
  template <class Body> bool Guard(const char *prefix, Body &&body) {
    return ControlGuard(this, prefix, std::forward<Body>(body));
  }

  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void timerEvent(QTimerEvent *event) override;

 private:
  friend class TUpdateBatch;

  TControlTimer timer_{this};
  // Waiting in the current batch.
  bool updateWaiting_ = false;
  int FBlinking = 0;
  TColor FAbraColor = 0;
  bool FErrorFlag = false;
  TColor FFRameColor = 0;
  bool FNoFrame = false;
  int FFrameWidth = 0;
  int FRotation = 0;
  bool FActive = false;
  QString ASzam;

  // BackGround with its transparent colour cleared, and the blink highlight, each kept while
  // BackGround (its cache key) and the colour stay.
  QImage keyed_;
  qint64 keyedFrom_ = 0;
  QRgb keyedColor_ = 0;
  QImage highlight_;
  qint64 highlightFrom_ = 0;
  TColor highlightColor_ = 0;
};

} // namespace tarvindo
