#include "BlinkImage.h"

#include "AbrakDraw.h"
#include "Rounding.h"

#include <QImageReader>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace tarvindo {

namespace {

void FillWith(QImage &image, TColor colour) {
  if (colour == clNone)
    image.fill(Qt::transparent);
  else
    image.fill(QColorOf(colour));
}

// Draws 'source' into the parallelogram whose corners are the images of its upper-left,
// upper-right and lower-left corners; the source's pixel edges map onto the points.
void DrawParallelogram(QImage &target, const QImage &source, const std::array<QPoint, 3> &to) {
  const double w = source.width();
  const double h = source.height();
  const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
  const QPointF ul = to[0];
  const QPointF ur = to[1];
  const QPointF ll = to[2];
  const QPolygonF onto{ul, ur, ur + ll - ul, ll};
  QTransform t;
  // A parallelogram of no area (a picture too small to turn) draws nothing.
  if (!QTransform::quadToQuad(from, onto, t))
    return;
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(t);
  p.drawImage(0, 0, source);
}

void PrepareTarget(const QImage &source, QImage &target, TColor colour) {
  if (target.isNull())
    target = QImage(source.size(), QImage::Format_ARGB32);
  else if (target.format() != QImage::Format_ARGB32)
    target = target.convertToFormat(QImage::Format_ARGB32);
  FillWith(target, colour);
}

// Source 'from' of 'picture' stretched into 'to'; an empty piece draws nothing.
void DrawPiece(QPainter &p, const QImage &picture, const QRectF &from, const QRectF &to) {
  if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0)
    return;
  p.drawImage(to, picture, from);
}

} // namespace

std::array<QPoint, 3> RotateBitmapCorners(int w, int h, int angle) {
  const double d = std::sqrt(double(w) * w + double(h) * h);
  const auto r = [](double v) { return RoundToInt(v); };
  switch (angle) {
  case 0:
    return {QPoint(0, 0), QPoint(w, 0), QPoint(0, h)};
  case 45:
    return {QPoint(r((w - d) / 2), r(h / 2.0)), QPoint(r(w / 2.0), r((h - d) / 2)),
            QPoint(r(w / 2.0), r((h + d) / 2))};
  case 90:
    return {QPoint(0, h), QPoint(0, 0), QPoint(w, h)};
  case 135:
    return {QPoint(r(w / 2.0), r((h + d) / 2)), QPoint(r((w - d) / 2), r(h / 2.0)),
            QPoint(r((w + d) / 2), r(h / 2.0))};
  case 180:
    return {QPoint(w, h), QPoint(0, h), QPoint(w, 0)};
  case 225:
    return {QPoint(r((w + d) / 2), r(h / 2.0)), QPoint(r(w / 2.0), r((h + d) / 2)),
            QPoint(r(w / 2.0), r((h - d) / 2))};
  case 270:
    return {QPoint(w, 0), QPoint(w, h), QPoint(0, 0)};
  case 315:
    return {QPoint(r(w / 2.0), r((h - d) / 2)), QPoint(r((w + d) / 2), r(h / 2.0)),
            QPoint(r((w - d) / 2), r(h / 2.0))};
  default: {
    // Degrees to radians in single precision.
    const double radians = double(float(angle) * 0.017453292f);
    const QPoint toCentre(-(w / 2), -(h / 2));
    const QPoint back(w / 2, h / 2);
    std::array<QPoint, 3> corners{QPoint(0, 0), QPoint(w, 0), QPoint(0, h)};
    for (QPoint &c : corners)
      c = Translate2D(Rotate2D(Translate2D(c, toCentre), radians), back);
    return corners;
  }
  }
}

void RotateBitmap(const QImage &source, QImage &target, int angle, TColor colour) {
  AbraGuard([] { return QStringLiteral(" proc: RotateBitmap   msg: "); },
            [&] {
              PrepareTarget(source, target, colour);
              DrawParallelogram(target, source, RotateBitmapCorners(source.width(), source.height(), angle));
            });
}

void TurnBitmapToFit(const QImage &source, QImage &target, int angle, TColor colour) {
  if (angle % 90 == 0) {
    RotateBitmap(source, target, angle, colour);
    return;
  }
  AbraGuard([] { return QStringLiteral(" proc: RotateBitmap   msg: "); },
            [&] {
              PrepareTarget(source, target, colour);
              const double w = source.width();
              const double h = source.height();
              const double radians = angle * std::numbers::pi / 180.0;
              const double c = std::abs(std::cos(radians));
              const double s = std::abs(std::sin(radians));
              const double fit = std::min({1.0, w / (w * c + h * s), h / (w * s + h * c)});
              QPainter p(&target);
              p.setRenderHint(QPainter::SmoothPixmapTransform);
              p.setCompositionMode(QPainter::CompositionMode_Source);
              p.translate(w / 2, h / 2);
              p.rotate(-angle);
              p.scale(fit, fit);
              p.drawImage(QPointF(-w / 2, -h / 2), source);
            });
}

void MirrorBitmap(const QImage &source, QImage &target, int mode, TColor colour) {
  AbraGuard([] { return QStringLiteral(" proc: MirrorBitmap   msg: "); },
            [&] {
              PrepareTarget(source, target, colour);
              const int w = source.width();
              const int h = source.height();
              if (mode == 1)
                DrawParallelogram(target, source, {QPoint(w, 0), QPoint(0, 0), QPoint(w, h)});
              else if (mode == 2)
                DrawParallelogram(target, source, {QPoint(0, h), QPoint(w, h), QPoint(0, 0)});
              else
                DrawParallelogram(target, source, {QPoint(0, 0), QPoint(w, 0), QPoint(0, h)});
            });
}

TBlinkImage::TBlinkImage(QWidget *parent) : TAbra(parent) {
  Guard(" proc: TBlinkImage.Create   name: ", [&] {
    RState = 0;
    FRotating = false;
    StoreBlinking(0);
    FFlow = ft_FlowNone;
    FMirror = 0;
    FSpeed = 1;
    FImageIndex = -1;
    ImageList.assign(1, QImage());
    FTransparentColors.assign(1, 0);
    FImageCount = 1;
  });
}

TBlinkImage::~TBlinkImage() = default;

int TBlinkImage::AnimationPeriod() const {
  // A negative speed animates as fast as its magnitude says.
  return FSpeed == 0 ? 50 : std::abs(FSpeed) * 100;
}

void TBlinkImage::StartByRule() {
  const int period = AnimationPeriod();
  if (Blinking() != 0 || FRotating || FMove)
    TimerStart(period, period);
  else if (FFlow != ft_FlowNone)
    TimerStart(50, 50);
}

void TBlinkImage::RestartTimer(bool show) {
  if (GetTimerRunning()) {
    TimerStop();
    if (show && parentWidget() && isHidden())
      setVisible(true);
  }
  StartByRule();
}

void TBlinkImage::SetBlinking(int n) {
  Guard(" proc: TBlinkImage.SetBlinking   name: ", [&] {
    if (n == Blinking())
      return;
    StoreBlinking(n);
    RestartTimer(true);
    if (Blinking() == 0)
      BlinkState = false;
    update();
  });
}

void TBlinkImage::SetRotating(bool b) {
  Guard(" proc: TBlinkImage.SetRotating   name: ", [&] {
    if (b == FRotating)
      return;
    FRotating = b;
    RestartTimer(true);
    BitmapsOk = false;
  });
}

void TBlinkImage::SetMove(bool b) {
  Guard(" proc: TBlinkImage.SetMove   name: ", [&] {
    if (b == FMove)
      return;
    FMove = b;
    RestartTimer(true);
    BitmapsOk = false;
  });
}

void TBlinkImage::SetSpeed(int n) {
  Guard(" proc: TBlinkImage.SetSpeed   name: ", [&] {
    if (n == FSpeed)
      return;
    FSpeed = std::clamp(n, -100, 100);
    RestartTimer(false);
  });
}

void TBlinkImage::SetFlow(TFlowType f) {
  Guard(" proc: TBlinkImage.SetFlow   name: ", [&] {
    if (f == FFlow)
      return;
    FlowPos = 0;
    FFlow = f;
    if (GetTimerRunning()) {
      TimerStop();
      if (parentWidget() && isHidden())
        setVisible(true);
    }
    TimerStart(50, 50);
    // Without a flow no tick rebuilds the picture: the shifted one must not stay.
    BitmapsOk = false;
    update();
  });
}

void TBlinkImage::SetMozaik(bool b) {
  Guard(" proc: TBlinkImage.SetMozaik   name: ", [&] {
    if (b == FMozaik)
      return;
    FMozaik = b;
    BitmapsOk = false;
  });
}

void TBlinkImage::SetMirror(int n) {
  Guard(" proc: TBlinkImage.SetMirror   name: ", [&] {
    if (n == FMirror)
      return;
    FMirror = std::clamp(n, 0, 2);
    BitmapsOk = false;
    update();
  });
}

void TBlinkImage::SetImageIndex(int n) {
  Guard(" proc: TBlinkImage.SetImageIndex  name: ", [&] {
    if (n == FImageIndex)
      return;
    FImageIndex = n;
    BitmapsOk = false;
    update();
  });
}

void TBlinkImage::SetRotation(int angle) {
  Guard(" proc: TBlinkImage.SetRotation   name: ", [&] {
    if (angle == Rotation())
      return;
    StoreRotation(angle);
    BitmapsOk = false;
    update();
  });
}

void TBlinkImage::TimerEvent() {
  Guard(" proc: TBlinkImage.TimerEvent   name: ", [&] {
    if (FFlow != ft_FlowNone) {
      // Wraps as the desktop's integers do; the paint brings it back within the picture.
      FlowPos = int(quint32(FlowPos) + quint32(FSpeed));
      BitmapsOk = false;
      update();
    } else if (FMove) {
      FImageIndex = FImageIndex == INT_MAX ? 0 : FImageIndex + 1;
      if (FImageIndex == FImageCount)
        FImageIndex = 0;
      BitmapsOk = false;
      update();
    }
    if (FRotating) {
      RState = RState >= 7 ? 0 : RState + 1;
      BitmapsOk = false;
      update();
    }
    if (Blinking() > 0) {
      BlinkState = !BlinkState;
      BitmapsOk = false;
      update();
    }
  });
}

QImage TBlinkImage::Tiled(const QImage &picture) const {
  const qint64 cw = std::max(width(), 1);
  const qint64 ch = std::max(height(), 1);
  const int w = picture.width();
  const int h = picture.height();
  QImage tiled(int(cw), int(ch), QImage::Format_ARGB32);
  tiled.fill(Qt::transparent);
  QPainter p(&tiled);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (FFlow == ft_FlowLeft || FFlow == ft_FlowRight) {
    // A tile narrower than half a pixel would never move on: it is one pixel wide.
    const qint64 tw = std::max(RoundToInt(double(w) * double(ch) / h), 1);
    for (qint64 x = 0; x < cw; x += tw)
      p.drawImage(QRect(int(x), 0, int(tw), int(ch)), picture);
  } else if (FFlow == ft_FlowTop || FFlow == ft_FlowBottom) {
    const qint64 th = std::max(RoundToInt(double(h) * double(cw) / w), 1);
    for (qint64 y = 0; y < ch; y += th)
      p.drawImage(QRect(0, int(y), int(cw), int(th)), picture);
  } else {
    for (qint64 y = 0; y < ch; y += h)
      for (qint64 x = 0; x < cw; x += w)
        p.drawImage(int(x), int(y), picture);
  }
  return tiled;
}

QImage TBlinkImage::NotFoundPicture() const {
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  p.setFont(font);
  p.setPen(QColor(Qt::black));
  p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("File not found!"));
  return image;
}

void TBlinkImage::Load(const QImage &picture, int index, TColor transparentColor) {
  const char *prefix = " proc: TBlinkImage.BlinkImage.Load   name: ";
  Guard(prefix, [&] {
    if (index < 0)
      return;
    QImage stored;
    if (!picture.isNull()) {
      const bool read = Guard(prefix, [&] {
        if (FMozaik) {
          stored = Tiled(picture);
        } else {
          stored = picture.convertToFormat(QImage::Format_ARGB32);
          if (FAutoSize)
            SetBounds(x(), y(), picture.width(), picture.height());
        }
      });
      if (!read)
        stored = QImage();
    }
    if (stored.isNull())
      stored = NotFoundPicture();
    if (index >= FImageCount) {
      ImageList.resize(size_t(index) + 1);
      FTransparentColors.resize(size_t(index) + 1, 0);
      FImageCount = index + 1;
    }
    ImageList[size_t(index)] = stored;
    FTransparentColors[size_t(index)] = transparentColor;
    BitmapsOk = false;
  });
}

bool TBlinkImage::LoadFromFile(const QString &fileName, int index, TColor transparentColor, QString *error) {
  bool read = false;
  Guard(" proc: TBlinkImage.LoadFromFile   name: ", [&] {
    QImageReader reader(fileName);
    const QImage picture = reader.read();
    read = !picture.isNull();
    if (!read && error)
      *error = reader.errorString();
    Load(picture, index, transparentColor);
  });
  return read;
}

bool TBlinkImage::LoadFromStream(QIODevice &stream, int index, TColor transparentColor) {
  bool read = false;
  Guard(" proc: TBlinkImage.LoadFromStream  name: ", [&] {
    QImageReader reader(&stream);
    const QImage picture = reader.read();
    read = !picture.isNull();
    Load(picture, index, transparentColor);
  });
  return read;
}

void TBlinkImage::LoadFromBitmap(const QPixmap &bitmap, int index, TColor transparentColor) {
  Guard(" proc: TBlinkImage.LoadFromBitmap   name: ",
        [&] { Load(bitmap.toImage(), index, transparentColor); });
}

QImage TBlinkImage::GetBitmap() const {
  return ImageList.empty() ? QImage() : ImageList.front();
}

QImage TBlinkImage::SlotImage(int index) const {
  return index >= 0 && index < FImageCount ? ImageList[size_t(index)] : QImage();
}

TColor TBlinkImage::SlotTransparentColor(int index) const {
  return index >= 0 && index < FImageCount ? FTransparentColors[size_t(index)] : clNone;
}

void TBlinkImage::DrawFlow(QPainter &p, const QImage &picture) {
  const int cw = width();
  const int ch = height();
  const int w = picture.width();
  const int h = picture.height();
  const auto wrapAt = [this](int size) {
    if (FlowPos > size)
      FlowPos = 0;
    else if (FlowPos < 0)
      FlowPos = size;
  };
  switch (FFlow) {
  case ft_FlowLeft: {
    wrapAt(w);
    const int x = RoundToInt(cw - double(FlowPos) * cw / w);
    DrawPiece(p, picture, QRectF(FlowPos, 0, w - FlowPos, h), QRectF(0, 0, x, ch));
    DrawPiece(p, picture, QRectF(0, 0, FlowPos, h), QRectF(x, 0, cw - x, ch));
    break;
  }
  case ft_FlowRight: {
    wrapAt(w);
    const int x = RoundToInt(double(FlowPos) * cw / w);
    DrawPiece(p, picture, QRectF(0, 0, w - FlowPos, h), QRectF(x, 0, cw - x, ch));
    DrawPiece(p, picture, QRectF(w - FlowPos, 0, FlowPos, h), QRectF(0, 0, x, ch));
    break;
  }
  case ft_FlowTop: {
    wrapAt(h);
    const int y = RoundToInt(ch - double(FlowPos) * ch / h);
    DrawPiece(p, picture, QRectF(0, FlowPos, w, h - FlowPos), QRectF(0, 0, cw, y));
    DrawPiece(p, picture, QRectF(0, 0, w, FlowPos), QRectF(0, y, cw, ch - y));
    break;
  }
  case ft_FlowBottom: {
    wrapAt(h);
    const int y = RoundToInt(double(FlowPos) * ch / h);
    DrawPiece(p, picture, QRectF(0, 0, w, h - FlowPos), QRectF(0, y, cw, ch - y));
    DrawPiece(p, picture, QRectF(0, h - FlowPos, w, FlowPos), QRectF(0, 0, cw, y));
    break;
  }
  case ft_FlowNone:
    break;
  }
}

bool TBlinkImage::Rebuild() {
  const bool chosen = FImageIndex >= 0 && FImageIndex < FImageCount;
  int slot = 0;
  if (FMove || FRotating) {
    slot = chosen ? FImageIndex : FImageCount - 1;
  } else {
    if (!chosen)
      FImageIndex = 0;
    slot = FImageIndex;
  }
  const QImage &picture = ImageList[size_t(slot)];
  if (picture.isNull())
    return false;
  const TColor t = FTransparentColors[size_t(slot)];
  QImage copy = picture.convertToFormat(QImage::Format_ARGB32);

  const int cw = width();
  const int ch = height();
  BackGround = QImage(cw, ch, QImage::Format_ARGB32);
  FillWith(BackGround, t);
  // Without a transparent colour the picture's own transparency shows the page.
  BackGroundTransparent = t != clNone;
  if (t != clNone)
    BackGroundKey = t;
  else
    BackGroundKey.reset();

  Attributes = TAttributes{};
  if (t != clNone) {
    const QColor k = QColorOf(t);
    const auto low = [](int v) { return std::max(v - 20, 0); };
    const auto high = [](int v) { return std::min(v + 20, 255); };
    Attributes = TAttributes{true, qRgb(low(k.red()), low(k.green()), low(k.blue())),
                             qRgb(high(k.red()), high(k.green()), high(k.blue()))};
  }

  if (FMirror == 1 || FMirror == 2) {
    QImage mirrored;
    MirrorBitmap(copy, mirrored, FMirror, t);
    copy = mirrored;
  }
  if (Rotation() != 0) {
    QImage turned;
    TurnBitmapToFit(copy, turned, Rotation(), t);
    copy = turned;
  }
  if (FRotating) {
    QImage turned;
    // The turning picture keeps its size at every step: made smaller only at the odd eighths it
    // would pulse.
    RotateBitmap(copy, turned, RState * 45, t);
    copy = turned;
  }
  // The key applies to the picture as it is drawn, after the copies were mirrored and turned.
  if (Attributes.HasKey)
    KeyToAlpha(copy, Attributes.Low, Attributes.High);

  QPainter p(&BackGround);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (FFlow != ft_FlowNone) {
    DrawFlow(p, copy);
  } else if (size() == QSize(OriginWidth, OriginHeight)) {
    p.drawImage(QRect(0, 0, cw, ch), copy);
  } else {
    // A control of another size than its origin shows the picture at the origin's size, turned
    // clockwise by Rotation about the control's centre.
    p.translate(cw / 2, ch / 2);
    p.rotate(Rotation());
    DrawPiece(p, copy, QRectF(copy.rect()),
              QRectF(-(OriginWidth / 2), -(OriginHeight / 2), OriginWidth - 1, OriginHeight - 1));
    p.resetTransform();
  }
  return true;
}

void TBlinkImage::Render(QPainter &p) {
  const char *prefix = " proc: BlinkImage.Paint  name: ";
  if (!BitmapsOk)
    Guard(prefix, [&] {
      if (Rebuild())
        BitmapsOk = true;
    });
  Guard(prefix, [&] {
    if (BitmapsOk)
      DrawBackGround(p);
    if (BlinkState)
      DrawLight(p);
    if (ErrorFlag())
      DrawErrorFlag(p);
  });
}

} // namespace tarvindo
