// The object gallery: every graphic object kind in its variants, animated, on pages of several
// colours (black included), for a person to look at. With --screenshot <folder> it writes one PNG
// per kind, grabbed from the widgets, and ends: scripts/gallery.sh runs it so on a virtual X
// screen, CTest offscreen.
#include "Abra.h"
#include "AbrakBitmaps.h"
#include "AbrakColors.h"
#include "GalleryPanel.h"
#include "GalleryShapes.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tarvindo;

namespace {

// How the pages are built: animated for a person, or standing still for a screenshot that
// shows the same every time.
struct TGalleryMode {
  bool Still = false;
};

// The base's test object: an ellipse of the object's unturned size, shaded from AbraColor lit
// halfway (Lighting) to AbraColor, framed, turned by Rotation about the centre, on the page colour.
class TGalleryProbe : public TAbra {
 public:
  using TAbra::TAbra;
  void Tick() { TimerEvent(); }
  void Render(QPainter &p) override {
    Guard(" proc: TGalleryProbe.Paint  name: ", [&] { RenderCached(p); });
  }

 protected:
  void BuildBackGround() override {
    PrepareKeyedBackGround(MapPageColor());
    SetOrigin();
    QPainter p(&BackGround);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(Rotation());
    const QRectF r(-OriginWidth / 2.0 + 1, -OriginHeight / 2.0 + 1, OriginWidth - 2, OriginHeight - 2);
    TColor light = AbraColor();
    Lighting(light, 5, 10);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColorOf(light));
    g.setColorAt(1, QColorOf(AbraColor()));
    p.setBrush(g);
    p.setPen(FrameWidth() > 0 ? QPen(QColorOf(FrameColor()), FrameWidth()) : QPen(Qt::NoPen));
    p.drawEllipse(r);
  }
};

// Rows of colour swatches, one row per ramp, with its name.
class TRampView : public QWidget {
 public:
  struct TRamp {
    QString Name;
    std::vector<TColor> Colors;
  };

  explicit TRampView(std::vector<TRamp> ramps, QWidget *parent = nullptr)
      : QWidget(parent), ramps_(std::move(ramps)) {
    setMinimumSize(LabelWidth + 31 * Swatch, int(ramps_.size()) * (Swatch + 4));
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    int y = 0;
    for (const TRamp &ramp : ramps_) {
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(QRect(0, y, LabelWidth - 6, Swatch), Qt::AlignVCenter | Qt::AlignRight, ramp.Name);
      int x = LabelWidth;
      for (const TColor c : ramp.Colors) {
        p.fillRect(QRect(x, y, Swatch - 2, Swatch), QColorOf(c));
        x += Swatch;
      }
      y += Swatch + 4;
    }
  }

 private:
  static constexpr int LabelWidth = 190;
  static constexpr int Swatch = 22;
  std::vector<TRamp> ramps_;
};

std::vector<TRampView::TRamp> HelperRamps() {
  constexpr TColor base = 0x2060C0; // an orange-brown: red 0xC0, green 0x60, blue 0x20
  std::vector<TRampView::TRamp> ramps;
  const auto steps = [](const std::function<TColor(int)> &f, int from, int to, int by = 1) {
    std::vector<TColor> colors;
    for (int i = from; i <= to; i += by)
      colors.push_back(f(i));
    return colors;
  };
  ramps.push_back({QStringLiteral("GradientColor piros → kék"),
                   steps([](int i) { return GradientColor(0x0000FF, 0xFF0000, i / 10.0f); }, 0, 10)});
  ramps.push_back({QStringLiteral("Lighting 0 … 10 / 10"), steps(
                                                               [](int i) {
                                                                 TColor c = base;
                                                                 Lighting(c, i, 10);
                                                                 return c;
                                                               },
                                                               0, 10)});
  ramps.push_back({QStringLiteral("Darking 0 … 10 / 10"), steps(
                                                              [](int i) {
                                                                TColor c = base;
                                                                Darking(c, i, 10);
                                                                return c;
                                                              },
                                                              0, 10)});
  ramps.push_back({QStringLiteral("Darking2 0 … 10 / 10"), steps(
                                                               [](int i) {
                                                                 TColor c = base;
                                                                 Darking2(c, i, 10);
                                                                 return c;
                                                               },
                                                               0, 10)});
  ramps.push_back({QStringLiteral("DarkenColor −96 … 96"),
                   steps([](int a) { return DarkenColor(base, a); }, -96, 96, 24)});
  ramps.push_back(
      {QStringLiteral("InvertColor"), {base, InvertColor(base), 0x00FFFF, InvertColor(0x00FFFF)}});
  ramps.push_back({QStringLiteral("Rendszerszínek 0 … 30"),
                   steps([](int i) { return ColorToRGB(0xFF000000 | TColor(i)); }, 0, 30)});
  return ramps;
}

QLabel *Caption(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

// A picture with its resource name under it; 'zoom' times its size, pixel for pixel.
QWidget *Picture(const QString &name, const QImage &image, int zoom, QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *layout = new QVBoxLayout(box);
  auto *picture = new QLabel(box);
  picture->setPixmap(QPixmap::fromImage(image.scaled(image.size() * zoom)));
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(Caption(name, box));
  return box;
}

// The base kind: the helpers' ramps, the three shared pictures, and the test object in its
// variants on pages of several colours.
QWidget *BasePage(const TGalleryMode &mode) {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);

  auto *top = new QHBoxLayout;
  auto *ramps = new QVBoxLayout;
  ramps->addWidget(Caption(QStringLiteral("Színsegédek"), page));
  ramps->addWidget(new TRampView(HelperRamps(), page));
  ramps->addWidget(Picture(QStringLiteral("ErrorFlag (3×)"), ErrorFlagBitmap(), 3, page), 0, Qt::AlignLeft);
  ramps->addWidget(Picture(QStringLiteral("ColorBarH"), ColorBarHBitmap(), 1, page), 0, Qt::AlignLeft);
  ramps->addStretch();
  top->addLayout(ramps);
  top->addWidget(Picture(QStringLiteral("ColorBarV"), ColorBarVBitmap(), 1, page));
  top->addStretch();
  layout->addLayout(top);

  const std::vector<std::pair<QString, TColor>> colors = {{QStringLiteral("fekete"), clBlack},
                                                          {QStringLiteral("ablakszín"), clWindow},
                                                          {QStringLiteral("gombszín"), clBtnFace},
                                                          {QStringLiteral("sötétkék"), 0x800000}};
  const QStringList variants = {QStringLiteral("alap"), QStringLiteral("villogó, kiemelt fázis"),
                                QStringLiteral("hibajelző"), QStringLiteral("elforgatva 30°, villogó 2")};
  auto *grid = new QGridLayout;
  for (int v = 0; v < variants.size(); ++v)
    grid->addWidget(Caption(variants[v], page), 0, v + 1);
  for (int row = 0; row < int(colors.size()); ++row) {
    grid->addWidget(new QLabel(colors[row].first, page), row + 1, 0);
    for (int v = 0; v < variants.size(); ++v) {
      auto *panel = new TPagePanel(colors[row].second, page);
      panel->setFixedSize(150, 90);
      auto *o = new TGalleryProbe(panel);
      o->setObjectName(QStringLiteral("Proba_%1_%2").arg(row).arg(v));
      o->SetAbraColor(0x00A000);
      o->SetFrameColor(0x202020);
      o->SetFrameWidth(2);
      o->SetBounds(45, 23, 60, 44);
      if (v == 1) {
        o->SetBlinking(1);
        o->Tick(); // starts in its highlighted phase
      } else if (v == 2) {
        o->SetErrorFlag(true);
      } else if (v == 3) {
        o->SetRotation(30);
        o->SetBlinking(2);
      }
      if (mode.Still)
        o->TimerStop();
      grid->addWidget(panel, row + 1, v + 1);
    }
  }
  auto *pages = new QHBoxLayout;
  pages->addLayout(grid);
  pages->addStretch();
  layout->addLayout(pages);
  layout->addStretch();
  return page;
}

// One page per object kind; each object issue adds its kind here.
struct TGalleryKind {
  QString Name;
  std::function<QWidget *(const TGalleryMode &)> Build;
};

const std::vector<TGalleryKind> &Kinds() {
  static const std::vector<TGalleryKind> kinds = {
      {QStringLiteral("TAbra"), BasePage},
      {QStringLiteral("TBlinkShape"), [](const TGalleryMode &m) { return ShapeGalleryPage(m.Still); }},
      {QStringLiteral("TLed"), [](const TGalleryMode &m) { return LedGalleryPage(m.Still); }},
      {QStringLiteral("TBlinkText"), [](const TGalleryMode &m) { return TextGalleryPage(m.Still); }},
  };
  return kinds;
}

int Screenshots(QTabWidget &tabs, const QString &folder) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "A mappa nem hozható létre: %s\n", qPrintable(folder));
    return 1;
  }
  int failed = 0;
  for (int i = 0; i < tabs.count(); ++i) {
    tabs.setCurrentIndex(i);
    QApplication::processEvents();
    auto *area = static_cast<QScrollArea *>(tabs.widget(i));
    QWidget *page = area->widget();
    const QString file = QDir(folder).filePath(Kinds()[i].Name + QStringLiteral(".png"));
    const QPixmap shot = page->grab();
    if (shot.isNull() || !shot.save(file)) {
      std::fprintf(stderr, "A kép nem írható: %s\n", qPrintable(file));
      ++failed;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvindo objektumgaléria"));
  const QStringList args = QCoreApplication::arguments();
  const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
  if (shotAt >= 0 && shotAt + 1 >= args.size()) {
    std::fprintf(stderr, "Használat: gallery [--screenshot <mappa>]\n");
    return 2;
  }
  TGalleryMode mode;
  mode.Still = shotAt >= 0;

  QTabWidget tabs;
  for (const TGalleryKind &kind : Kinds()) {
    auto *area = new QScrollArea;
    area->setWidget(kind.Build(mode));
    area->setWidgetResizable(true);
    tabs.addTab(area, kind.Name);
  }
  tabs.resize(1000, 900);
  tabs.show();
  if (mode.Still)
    return Screenshots(tabs, args[shotAt + 1]);
  return app.exec();
}
