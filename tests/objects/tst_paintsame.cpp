// The quicker ways of painting draw exactly what the plain ones drew: the path gradient's inks
// (searched by direction sectors, kept for the same outline and colours), lamps and shapes built
// over the picture of their last build, and keyed pictures drawn premultiplied. The sheets' golden
// pictures were drawn by the plain ways and are compared pixel for pixel, each sheet drawn twice
// (the second time from the kept inks).
#include "BlinkShape.h"
#include "BlinkText.h"
#include "ErrorLog.h"
#include "Led.h"
#include "ObjectHarness.h"
#include "PathGradient.h"
#include "ProgramDir.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace tarvindo;
using namespace objtest;

namespace {

const QColor Magenta(255, 0, 255);

// Empty when 'image' equals the golden picture 'name' in every pixel; TARVINDO_GOLDEN_UPDATE
// writes it instead.
QString CompareExactly(const QImage &image, const QString &name) {
  const QString golden = QStringLiteral(GOLDEN_DIR "/") + name + QStringLiteral(".png");
  const QImage actual = image.convertToFormat(QImage::Format_RGB32);
  if (!qEnvironmentVariableIsEmpty("TARVINDO_GOLDEN_UPDATE"))
    return actual.save(golden) ? QString() : QStringLiteral("cannot write ") + golden;
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
  if (expected.isNull())
    return QStringLiteral("no golden picture ") + golden;
  if (expected.size() != actual.size())
    return QStringLiteral("the size differs from ") + golden;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        QDir().mkpath(QStringLiteral("golden-actual"));
        actual.save(QStringLiteral("golden-actual/") + name + QStringLiteral(".png"));
        return QStringLiteral("pixel (%1, %2) differs from %3").arg(x).arg(y).arg(golden);
      }
  return QString();
}

// Tiles of 'side' pixels, 'columns' to a row, each drawn by 'draw' on a painter whose origin is
// the tile's corner.
QImage Sheet(int count, int columns, int side, const std::function<void(QPainter &, int)> &draw) {
  QImage sheet(columns * side, (count + columns - 1) / columns * side, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  for (int i = 0; i < count; ++i) {
    p.save();
    p.translate(i % columns * side, i / columns * side);
    p.setClipRect(0, 0, side, side);
    draw(p, i);
    p.restore();
  }
  return sheet;
}

// The outlines of the path gradient sheet, about 40 pixels across around (0, 0).
QPainterPath Outline(int kind) {
  QPainterPath path;
  switch (kind) {
  case 0:
    path.addEllipse(QRectF(-19, -13, 38, 26));
    break;
  case 1:
    path.addRect(QRectF(-18.5, -12, 37, 25));
    break;
  case 2:
    path.moveTo(-19, 15);
    path.lineTo(19, 15);
    path.lineTo(0, -17);
    path.closeSubpath();
    break;
  case 3:
    path.addRoundedRect(QRectF(-18, -14, 36, 28), 8, 8);
    break;
  case 4: // concave: a ray may leave it more than once
    path.moveTo(0, -19);
    for (int k = 1; k < 10; ++k) {
      const double r = k % 2 ? 7 : 19;
      const double a = k * 3.14159265358979 / 5;
      path.lineTo(r * std::sin(a), -r * std::cos(a));
    }
    path.closeSubpath();
    break;
  default: // two figures: a ring
    path.addEllipse(QRectF(-19, -19, 38, 38));
    path.addEllipse(QRectF(-8, -6, 16, 12));
    break;
  }
  return path;
}

void DrawGradientTile(QPainter &p, int i) {
  const int kind = i % 6;
  const int centre = i / 6 % 3;
  const bool gamma = i / 18 % 2 == 1;
  const bool smooth = i / 36 % 2 == 1;
  const bool turned = i / 72 % 2 == 1;
  const bool smallerArea = i / 144 % 2 == 1;
  p.translate(24.3, 23.7);
  if (turned) {
    p.rotate(31);
    p.scale(0.93, 1.07);
  }
  p.setRenderHint(QPainter::Antialiasing, smooth);
  TPathGradient brush = TPathGradient::FromPath(Outline(kind));
  const QRectF box = brush.Path.boundingRect();
  if (centre == 1)
    brush.CenterPoint = box.bottomRight(); // on or beyond the outline, as the lamp's shadow
  else if (centre == 2)
    brush.CenterPoint = QPointF(box.left() - 9, box.top() + 3); // outside
  brush.CenterColor = QColor(250, 240, 20);
  brush.SurroundColors = {QColor(20, 40, 220), QColor(200, 30, 30, 120), QColor(10, 200, 60),
                          QColor(0, 0, 0, 0)};
  brush.GammaCorrection = gamma;
  QPainterPath area = brush.Path;
  if (smallerArea) {
    area = QPainterPath();
    area.addEllipse(QRectF(-13, -11, 30, 20));
  }
  FillPathGradient(p, area, brush);
}

// Lamps of three sizes, six outlines, four looks, upright and turned.
QImage LampSheet() {
  return Sheet(144, 12, 64, [](QPainter &p, int i) {
    static const int sizes[3][2] = {{60, 40}, {28, 18}, {41, 41}};
    static const TShapeType shapes[6] = {tst_Rectangle, tst_Circle,  tst_RoundRectangle,
                                         tst_Triangle,  tst_Polygon, tst_Pie};
    const int look = i / 6 % 4;
    TLed led;
    led.SetBounds(0, 0, sizes[i / 48][0], sizes[i / 48][1]);
    led.SetShape(shapes[i % 6]);
    led.SetColorLight(0x20C0F0);
    led.SetActive(look != 0);
    led.SetError(look == 2);
    led.SetTransparent(look == 3);
    if (i / 24 % 2 == 1)
      led.SetRotation(30);
    led.BlinkState = look == 3;
    p.drawImage(0, 0, led.RenderToImage(Magenta));
  });
}

// Shapes filled by the path gradient (gradient mode 8) and by the linear ones, some half full.
QImage ShapeSheet() {
  return Sheet(48, 12, 64, [](QPainter &p, int i) {
    static const TShapeType shapes[6] = {tst_Rectangle, tst_Circle, tst_RoundRectangle,
                                         tst_Triangle,  tst_Cso,    tst_LineLeft};
    TBlinkShape shape;
    shape.SetBounds(0, 0, 50 - i % 5 * 3, 36 + i % 3 * 7);
    shape.SetShape(shapes[i % 6]);
    for (int k = 0; k < 9; ++k)
      shape.Gradients[size_t(k)] = TColor(0x101010 * k + 0x0000F0 - 0x000010 * k);
    shape.SetGradientMode(i / 6 % 2 == 0 ? 8 : i % 8);
    shape.SetRadius(4 + i % 3 * 6);
    shape.SetFillRatio(i / 12 % 2 == 0 ? 100 : 55);
    if (i / 24 % 2 == 1)
      shape.SetRotation(20);
    p.drawImage(0, 0, shape.RenderToImage(Magenta));
  });
}

// What an object drew before keyed pictures were drawn premultiplied: its BackGround in ARGB32,
// the pixels in the transparent colour cleared, over the backdrop.
QImage KeyedAsBefore(const TAbra &object, const QColor &backdrop) {
  QImage keyed = object.BackGround.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = QColorOf(object.BackGroundTransparentColor()).rgb() & 0xFFFFFF;
  for (int y = 0; y < keyed.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key)
        line[x] = 0;
  }
  QImage image(object.size(), QImage::Format_RGB32);
  image.fill(backdrop);
  QPainter p(&image);
  p.drawImage(0, 0, keyed);
  return image;
}

// A window with a page of 40 objects, some overlapping: lamps, shapes and transparent texts.
struct TPageWindow {
  QWidget window;
  QWidget *page = new QWidget(&window);
  std::vector<TAbra *> objects;
  QStringList painted;

  TPageWindow() {
    window.resize(400, 160);
    page->setGeometry(0, 0, 400, 160);
    for (int i = 0; i < 40; ++i) {
      TAbra *object = nullptr;
      if (i % 3 == 0) {
        object = new TLed(page);
      } else if (i % 3 == 1) {
        object = new TBlinkShape(page);
      } else {
        auto *text = new TBlinkText(page);
        text->SetTransparent(true);
        text->SetCaption(QStringLiteral("T%1").arg(i));
        object = text;
      }
      object->setObjectName(QStringLiteral("O%1").arg(i, 2, 10, QLatin1Char('0')));
      // Every fifth object reaches over its right neighbour.
      object->SetBounds(i % 8 * 45, i / 8 * 30, i % 5 == 0 ? 60 : 40, 26);
      objects.push_back(object);
    }
    window.show();
  }

  // The window as its backing store holds it, after the paints asked for so far.
  QImage Shown() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
};

class TPaintNames : public QObject {
 public:
  QStringList Names;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      Names << watched->objectName();
    return false;
  }
};

} // namespace

class TestPaintSame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void golden_data();
  void golden();
  void keyedPicture_data();
  void keyedPicture();
  void batchedRepaints_data();
  void batchedRepaints();

 private:
  QTemporaryDir dir_;
};

void TestPaintSame::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  SetMapPageColor(0x808080);
}

void TestPaintSame::golden_data() {
  QTest::addColumn<int>("sheet");
  QTest::newRow("same-pathgradient") << 0;
  QTest::newRow("same-led") << 1;
  QTest::newRow("same-shape") << 2;
}

void TestPaintSame::golden() {
  QFETCH(int, sheet);
  const auto draw = [sheet] {
    switch (sheet) {
    case 0:
      return Sheet(288, 18, 48, DrawGradientTile);
    case 1:
      return LampSheet();
    default:
      return ShapeSheet();
    }
  };
  const QString name = QString::fromLatin1(QTest::currentDataTag());
  const QImage first = draw();
  QString why = CompareExactly(first, name);
  QVERIFY2(why.isEmpty(), qPrintable(why));
  // Again, now from the inks kept by the first drawing.
  QCOMPARE(draw(), first);
}

void TestPaintSame::keyedPicture_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("transparent");
  QTest::newRow("lamp") << 0 << false;
  QTest::newRow("lamp transparent") << 0 << true;
  QTest::newRow("shape") << 1 << false;
  QTest::newRow("text") << 2 << false;
  QTest::newRow("text transparent") << 2 << true;
}

// Every look of an object, drawn after the one before it on the same object (its picture refilled,
// its keyed copy reused), equals the keyed drawing of its picture as before, and the picture a
// fresh object builds for that look.
void TestPaintSame::keyedPicture() {
  QFETCH(int, kind);
  QFETCH(bool, transparent);
  const auto make = [&]() -> std::unique_ptr<TAbra> {
    std::unique_ptr<TAbra> object;
    if (kind == 0) {
      auto led = std::make_unique<TLed>();
      led->SetTransparent(transparent);
      object = std::move(led);
    } else if (kind == 1) {
      object = std::make_unique<TBlinkShape>();
    } else {
      auto text = std::make_unique<TBlinkText>();
      text->SetTransparent(transparent);
      text->SetCaption(QStringLiteral("42,5 °C"));
      object = std::move(text);
    }
    object->SetBounds(0, 0, 58, 38);
    return object;
  };
  const auto setLook = [&](TAbra &object, int look) {
    object.SetActive(look % 2 == 1);
    object.SetAbraColor(TColor(0x203040 + 0x151505 * look));
    if (kind == 2)
      static_cast<TBlinkText &>(object).SetCaption(QString::number(look * 7));
  };
  auto object = make();
  for (int look = 0; look < 6; ++look) {
    setLook(*object, look);
    const QImage drawn = object->RenderToImage(Magenta);
    QCOMPARE(drawn, KeyedAsBefore(*object, Magenta));
    auto fresh = make();
    setLook(*fresh, look);
    QCOMPARE(drawn, fresh->RenderToImage(Magenta));
  }
}

void TestPaintSame::batchedRepaints_data() {
  QTest::addColumn<int>("changed");
  QTest::addColumn<bool>("wholePage");
  QTest::newRow("none") << 0 << false;
  QTest::newRow("a few: those alone") << 3 << false;
  QTest::newRow("three quarters: those alone") << 30 << false;
  QTest::newRow("more than three quarters: the whole page") << 31 << true;
}

// Objects changed inside a batch of their page repaint after it, the whole page when most of it
// changed, and the window shows what it shows when each object asks Qt at once.
void TestPaintSame::batchedRepaints() {
  QFETCH(int, changed);
  QFETCH(bool, wholePage);
  TPageWindow batched;
  TPageWindow direct;
  QVERIFY(QTest::qWaitForWindowExposed(&batched.window));
  QVERIFY(QTest::qWaitForWindowExposed(&direct.window));
  const QImage before = direct.Shown();
  QCOMPARE(before.size(), QSize(400, 160));
  QCOMPARE(batched.Shown(), before);
  TPaintNames names;
  TPaintNames directNames;
  for (size_t i = 0; i < batched.objects.size(); ++i) {
    batched.objects[i]->installEventFilter(&names);
    direct.objects[i]->installEventFilter(&directNames);
  }

  const auto change = [changed](TPageWindow &w) {
    for (int i = 0; i < changed; ++i) {
      TAbra *object = w.objects[size_t(i * 37 % 40)];
      object->SetAbraColor(TColor(0x3050F0 + i * 0x0A0307));
      // A second change of the same object waits once.
      object->SetSzam(QStringLiteral("x"));
    }
  };
  {
    TUpdateBatch batch(batched.page);
    change(batched);
    // Nothing reaches Qt before the batch ends.
    QCOMPARE(batched.Shown(), direct.Shown());
    QCOMPARE(names.Names, QStringList());
  }
  change(direct);
  const QImage after = direct.Shown();
  QCOMPARE(after == before, changed == 0);
  QCOMPARE(batched.Shown(), after);
  // Without the whole page, what each object's own request paints (overlapping objects included).
  QStringList expected = directNames.Names;
  if (wholePage) {
    expected.clear();
    for (TAbra *object : batched.objects)
      expected << object->objectName();
    QVERIFY(directNames.Names.size() < expected.size());
  }
  expected.sort();
  names.Names.sort();
  QCOMPARE(names.Names, expected);
}

QTEST_MAIN(TestPaintSame)
#include "tst_paintsame.moc"
