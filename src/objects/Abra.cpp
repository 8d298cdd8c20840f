#include "Abra.h"

#include "AbrakBitmaps.h"
#include "Rounding.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvindo {

bool DesignMode = false;

namespace {

// The blink highlight's colour matrix, a row per input component and a column per output
// component, in single precision: red feeds (cos 60°, sin 60°, cos 60°), green (-sin 60°, cos 60°,
// cos 60°), blue (cos 60°, -sin 60°, sin 60°). Alpha passes unchanged.
constexpr float Cos60 = 0.5f;
constexpr float Sin60 = 0.8660254f;

// A matrix output kept within 0 .. 255 and rounded half to even: a pure red pixel gives (127.5,
// 220.8, 127.5) before rounding and (128, 221, 128) after.
int Channel(float v) {
  return int(RoundHalfEven(std::clamp(v, 0.0f, 255.0f)));
}

QRgb ThroughMatrix(QRgb px) {
  const float r = float(qRed(px));
  const float g = float(qGreen(px));
  const float b = float(qBlue(px));
  return qRgba(Channel(r * Cos60 - g * Sin60 + b * Cos60), Channel(r * Sin60 + g * Cos60 - b * Sin60),
               Channel(r * Cos60 + g * Cos60 + b * Sin60), qAlpha(px));
}

QRgb RgbOf(TColor c) {
  return QColorOf(c).rgb() & 0xFFFFFF;
}

// The highlight picture of 'background', whose transparent colour is 'transparent'; 'keyed' when
// that colour marks empty pixels (an opaque picture has none).
QImage Highlighted(const QImage &background, TColor transparent, bool keyed) {
  QImage image = background.convertToFormat(QImage::Format_ARGB32);
  // The key probe. Pixel (0, 0) becomes the inverted transparent colour with alpha 0 and is drawn
  // through the matrix onto an empty 2 x 2 ARGB picture; what lands there becomes the colour key.
  // The matrix keeps alpha 0, and a pixel of alpha 0 drawn over the empty (transparent black)
  // picture changes nothing, so the key is transparent black whatever the colours. The key
  // compares red, green and blue of the pixels as they come, before the matrix: it leaves out
  // BackGround's black pixels, which the matrix would keep black anyway, and which show the page
  // through the highlight too when black is the transparent colour. Pixel (0, 0), now of alpha 0,
  // is not drawn in the highlight. Pixels in any other transparent colour are left out as well:
  // they are the object's empty corners, and through the matrix they would paint a box of an odd
  // colour around the object on any page that is not black.
  const TColor c = InvertColor(transparent);
  image.setPixel(0, 0, qRgba(RedOf(c), GreenOf(c), BlueOf(c), 0));
  QImage pixel = image.copy(0, 0, 1, 1);
  pixel.setPixel(0, 0, ThroughMatrix(pixel.pixel(0, 0)));
  QImage probe(2, 2, QImage::Format_ARGB32);
  probe.fill(Qt::transparent);
  {
    QPainter p(&probe);
    p.drawImage(QRect(0, 0, 1, 1), pixel);
  }
  const QRgb key = probe.pixel(0, 0) & 0xFFFFFF;
  const std::optional<QRgb> empty = keyed ? std::optional<QRgb>(RgbOf(transparent)) : std::nullopt;

  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb rgb = line[x] & 0xFFFFFF;
      line[x] = rgb == key || rgb == empty || qAlpha(line[x]) == 0 ? 0 : ThroughMatrix(line[x]);
    }
  }
  return image;
}

// 'source' with its pixels of colour 'key' (alpha ignored) cleared, into 'keyed'.
void KeyAny(const QImage &source, QRgb key, QImage &keyed) {
  keyed = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < keyed.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key)
        line[x] = 0;
  }
}

// KeyAny for an opaque picture, in one pass into the buffer of the last call. Every pixel comes
// out either opaque or fully transparent, which premultiplied alpha stores unchanged, so the
// premultiplied format draws the same pixels without the conversion drawing an ARGB32 picture
// costs at every paint.
void KeyOpaque(const QImage &source, QRgb key, QImage &keyed) {
  if (keyed.size() != source.size() || keyed.format() != QImage::Format_ARGB32_Premultiplied)
    keyed = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < source.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
    auto *out = reinterpret_cast<QRgb *>(keyed.scanLine(y));
    for (int x = 0; x < source.width(); ++x)
      out[x] = (in[x] & 0xFFFFFF) == key ? 0 : in[x] | 0xFF000000;
  }
}

// The batch the objects' repaints wait in, if any.
TUpdateBatch *currentBatch = nullptr;

} // namespace

TUpdateBatch::TUpdateBatch(QWidget *page) : page_(page), outer_(currentBatch) {
  currentBatch = this;
}

TUpdateBatch::~TUpdateBatch() {
  currentBatch = outer_;
  if (page_ && waiting_.size() * 4 > size_t(page_->children().size()) * 3)
    page_->update();
  for (const QPointer<TAbra> &object : waiting_)
    if (object) {
      object->updateWaiting_ = false;
      object->QWidget::update();
    }
}

void TAbra::update() {
  TUpdateBatch *batch = currentBatch;
  if (!batch || !batch->page_ || parentWidget() != batch->page_) {
    QWidget::update();
    return;
  }
  if (updateWaiting_)
    return;
  updateWaiting_ = true;
  batch->waiting_.emplace_back(this);
}

TAbra::TAbra(QWidget *parent) : QWidget(parent) {
  Guard(" proc: TAbra.Create   name: ", [&] { SetAbraColor(clGray); });
}

TAbra::~TAbra() = default;

void TAbra::SetActive(bool value) {
  Guard(" proc: TAbra.SetActive name: ", [&] {
    if (value == FActive)
      return;
    FActive = value;
    DoChange();
  });
}

void TAbra::SetAbraColor(TColor value) {
  Guard(" proc: TAbra.SetAbraColor   name: ", [&] {
    if (value == FAbraColor)
      return;
    FAbraColor = value;
    BitmapsOk = false;
    update();
  });
}

void TAbra::SetSzam(const QString &value) {
  Guard(" proc: TAbra.SetSzam name: ", [&] {
    if (value == ASzam)
      return;
    ASzam = value;
    DoChange();
  });
}

void TAbra::SetBlinking(int n) {
  Guard(" proc: TAbra.SetBlinking   name: ", [&] {
    if (!ChangeBlinking(*this, FBlinking, n, [this] { BlinkState = false; }))
      return;
    if (FBlinking == 0)
      BlinkState = false;
    // The picture stays valid: only the phase changed.
    update();
  });
}

void TAbra::SetErrorFlag(bool value) {
  Guard(" proc: TAbra.SetErrorFlag name: ", [&] {
    if (value == FErrorFlag)
      return;
    FErrorFlag = value;
    BitmapsOk = false;
    update();
  });
}

void TAbra::SetRotation(int value) {
  Guard(" proc: TAbra.SetRotation   name: ", [&] {
    if (value == FRotation)
      return;
    FRotation = value;
    if (!DesignMode) {
      if (!OriginOk)
        SetOrigin();
      // A square as large as the origin's diagonal, centred on the origin, holds the object
      // turned by any angle; a change back to 0 keeps the square.
      const double w = OriginWidth;
      const double h = OriginHeight;
      SetWidth(RoundToInt(std::sqrt(w * w + h * h)));
      SetHeight(width());
      SetLeft(OriginLeft - (width() - OriginWidth) / 2);
      SetTop(OriginTop - (height() - OriginHeight) / 2);
    } else {
      // The bounds stay the designer's; the drawing turns within them.
      BitmapsOk = false;
      update();
    }
    DoChange();
  });
}

void TAbra::SetFrameColor(TColor value) {
  Guard(" proc: TAbra.SetFrameColor   name: ", [&] {
    if (value == FFRameColor)
      return;
    FFRameColor = value;
    BitmapsOk = false;
    update();
  });
}

void TAbra::SetNoFrame(bool value) {
  Guard(" proc: TAbra.SetNoFrame   name: ", [&] {
    if (value == FNoFrame)
      return;
    FNoFrame = value;
    BitmapsOk = false;
    update();
  });
}

void TAbra::SetFrameWidth(int value) {
  Guard(" proc: TAbra.SetFrameWidth name: ", [&] {
    if (value == FFrameWidth)
      return;
    FFrameWidth = value;
    BitmapsOk = false;
    update();
  });
}

bool TAbra::GetTimerRunning() {
  bool running = false;
  Guard(" proc: TAbra.GetTimerRunning   name: ", [&] { running = timer_.Running(); });
  return running;
}

void TAbra::TimerStart(int firstDelay, int interval) {
  Guard(" proc: TAbra.TimerStart   name: ", [&] { timer_.Start(firstDelay, interval); });
}

void TAbra::TimerStop() {
  Guard(" proc: TAbra.TimerStop   name: ", [&] { timer_.Stop(); });
}

void TAbra::TimerProc() {
  Guard(" proc: TAbra.TimerProc name: ", [&] {
    timer_.Rearm();
    TimerEvent();
  });
}

void TAbra::TimerEvent() {
  Guard(" proc: TAbra.TimerEvent   name: ", [&] {
    if (FBlinking <= 0)
      return;
    BlinkState = !BlinkState;
    update();
  });
}

void TAbra::timerEvent(QTimerEvent *event) {
  if (timer_.IsTick(event))
    TimerProc();
  else
    QWidget::timerEvent(event);
}

void TAbra::SizeEvent() {
  Guard(" proc: TAbra.SizeEvent name: ", [&] {
    BitmapsOk = false;
    update();
  });
}

void TAbra::BeforeResize(int &, int &, int &, int &) {}

void TAbra::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  Guard(" proc: TAbra.SetBounds   name: ", [&] {
    BeforeResize(aLeft, aTop, aWidth, aHeight);
    if (aWidth < 2)
      aWidth = 2;
    if (aHeight < 2)
      aHeight = 2;
    QWidget::setGeometry(aLeft, aTop, aWidth, aHeight);
    SizeEvent();
  });
}

void TAbra::Origin(int aLeft, int aTop, int aWidth, int aHeight) {
  Guard(" proc: TAbra.Origin   name: ", [&] {
    OriginLeft = aLeft;
    OriginTop = aTop;
    OriginWidth = aWidth;
    OriginHeight = aHeight;
  });
}

void TAbra::SetOrigin() {
  Guard(" proc: TAbra.SetOrigin   name: ", [&] {
    if (OriginOk)
      return;
    OriginLeft = x();
    OriginTop = y();
    OriginWidth = width();
    OriginHeight = height();
    OriginOk = true;
    BitmapsOk = false;
  });
}

void TAbra::NewOrigin() {
  Guard(" proc: TAbra.NewOrigin   name: ", [&] {
    OriginOk = false;
    SetOrigin();
  });
}

void TAbra::RestoreOrigin(int scrollX, int scrollY) {
  Guard(" proc: TAbra.RestoreOrigin   name: ", [&] {
    if (!OriginOk)
      return;
    SetLeft(OriginLeft - scrollX);
    SetTop(OriginTop - scrollY);
    SetWidth(OriginWidth);
    SetHeight(OriginHeight);
  });
}

void TAbra::DoChange() {
  Guard(" proc: TAbra.DoChange name: ", [&] {
    if (OnChange)
      OnChange(this);
    BitmapsOk = false;
    update();
  });
}

TColor TAbra::BackGroundTransparentColor() const {
  if (BackGroundKey)
    return *BackGroundKey;
  if (BackGround.isNull())
    return clBlack;
  const QRgb px = BackGround.pixel(0, BackGround.height() - 1);
  return TColor(qRed(px)) | TColor(qGreen(px)) << 8 | TColor(qBlue(px)) << 16;
}

void TAbra::PrepareKeyedBackGround(TColor key) {
  // The picture of the last build is refilled when its size still fits: a new image would bring a
  // new paint engine too, and objects whose look follows a value rebuild at every change.
  const QSize size(qMax(width(), 1), qMax(height(), 1));
  if (BackGround.size() != size || BackGround.format() != QImage::Format_RGB32)
    BackGround = QImage(size, QImage::Format_RGB32);
  BackGround.fill(QColorOf(key));
  BackGroundTransparent = true;
  BackGroundKey = key;
}

void TAbra::DrawBackGround(QPainter &p) {
  if (BackGround.isNull())
    return;
  if (!BackGroundTransparent) {
    p.drawImage(0, 0, BackGround);
    return;
  }
  const QRgb key = RgbOf(BackGroundTransparentColor());
  if (keyed_.isNull() || keyedFrom_ != BackGround.cacheKey() || keyedColor_ != key) {
    if (BackGround.format() == QImage::Format_RGB32)
      KeyOpaque(BackGround, key, keyed_);
    else
      KeyAny(BackGround, key, keyed_);
    keyedFrom_ = BackGround.cacheKey();
    keyedColor_ = key;
  }
  p.drawImage(0, 0, keyed_);
}

void TAbra::DrawLight(QPainter &p) {
  if (!BitmapsOk)
    return;
  Guard(" proc: TAbra.DrawLight  name: ", [&] {
    if (BackGround.isNull())
      return;
    const TColor transparent = BackGroundTransparentColor();
    if (highlight_.isNull() || highlightFrom_ != BackGround.cacheKey() || highlightColor_ != transparent) {
      highlight_ = Highlighted(BackGround, transparent, BackGroundTransparent);
      highlightFrom_ = BackGround.cacheKey();
      highlightColor_ = transparent;
    }
    p.drawImage(0, 0, highlight_);
  });
}

void TAbra::DrawErrorFlag(QPainter &p) {
  Guard(" proc: TAbra.DrawErrorFlag   name: ", [&] { p.drawImage(1, 1, ErrorFlagBitmap()); });
}

void TAbra::RenderCached(QPainter &p) {
  if (!BitmapsOk) {
    BuildBackGround();
    BitmapsOk = true;
  }
  DrawBackGround(p);
  DrawLayers(p);
  if (BlinkState)
    DrawLight(p);
  if (FErrorFlag)
    DrawErrorFlag(p);
}

QImage TAbra::RenderToImage(const QColor &backdrop) {
  QImage image(qMax(width(), 1), qMax(height(), 1), QImage::Format_RGB32);
  image.fill(backdrop);
  QPainter p(&image);
  Render(p);
  return image;
}

void TAbra::paintEvent(QPaintEvent *) {
  QPainter p(this);
  Render(p);
}

void TAbra::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::RightButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // Accepted here: the release goes no further, as no ordinary mouse release.
  event->accept();
  Guard(" proc: TAbra.WMRButtonUp   name: ", [&] {
    const QPoint at = event->position().toPoint();
    if (OnRButtonUp)
      OnRButtonUp(this, quint16(at.x()), quint16(at.y()));
  });
}

} // namespace tarvindo
