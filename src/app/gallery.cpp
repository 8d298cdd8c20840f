// The object gallery: every graphic object kind in its variants, animated, on pages of several
// colours (black included), for a person to look at. With --screenshot <folder> it writes one PNG
// per kind, grabbed from the widgets, and ends: scripts/gallery.sh runs it so on a virtual X
// screen, CTest offscreen. With --dialogs [<folder>] it shows the property dialogs on rows of a
// throwaway project instead, or writes their pictures into the folder.
#include "Abra.h"
#include "AbrakBitmaps.h"
#include "AbrakColors.h"
#include "BlinkImage.h"
#include "GalleryButtons.h"
#include "GalleryCharts.h"
#include "GalleryDialogs.h"
#include "GalleryGauges.h"
#include "GalleryPanel.h"
#include "GalleryScrollBox.h"
#include "GalleryShapes.h"
#include "Iv.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTranslator>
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
  // Set in main when --screenshot is given. The builders that read it stop their objects' timers,
  // pipes, arc pipes and pictures after a fixed number of hand-made steps, so two runs do not
  // differ by how many timer ticks happened to fit in.
  bool Still = false;
};

// The base's test object: an ellipse of the object's unturned size, shaded from AbraColor lit
// halfway (Lighting) to AbraColor, framed, turned by Rotation about the centre, on the page colour.
class TGalleryProbe : public TAbra {
 public:
  using TAbra::TAbra;
  // Runs one timer step by hand, so that BasePage can move a blinking probe to its other phase
  // without waiting for the timer.
  void Tick() { TimerEvent(); }
  void Render(QPainter &p) override {
    Guard(" proc: TGalleryProbe.Paint  name: ", [&] { RenderCached(p); });
  }

 protected:
  void BuildBackGround() override {
    // The two calls come before the painter is opened, because it is BackGround they get ready and
    // the painter must not be active on it meanwhile.
    PrepareKeyedBackGround(MapPageColor());
    SetOrigin();
    QPainter p(&BackGround);
    p.setRenderHint(QPainter::Antialiasing);
    // With the widget's centre as zero point, the turn goes about the centre, and the ellipse can
    // be laid out symmetrically around (0, 0) whatever the angle.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(Rotation());
    // The outline is pulled in by 1 pixel on each side, which is half of the 2 pixel frame
    // BasePage sets, as a pen draws half its width outside the shape. An unturned size of 60 x 44
    // gives a rectangle from (-29, -21), 58 x 42.
    const QRectF r(-OriginWidth / 2.0 + 1, -OriginHeight / 2.0 + 1, OriginWidth - 2, OriginHeight - 2);
    TColor light = AbraColor();
    // Lighting changes its first argument in place, so it works on a copy and AbraColor stays as
    // the gradient's other end.
    Lighting(light, 5, 10);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColorOf(light));
    g.setColorAt(1, QColorOf(AbraColor()));
    p.setBrush(g);
    // Width 0 needs its own branch: QPen takes 0 as a hairline one pixel wide, not as no line.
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
    // The width holds 31 swatches, the length of the longest ramp (system colours 0 to 30): 190 +
    // 31 * 22 = 872. The height is 26 per ramp, so 182 for the seven ramps. A longer ramp needs
    // the 31 raised too. The size is read from ramps_, as the parameter has already been moved
    // from.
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
        // Two pixels less than the step of x, so a thin gap separates neighbouring swatches.
        p.fillRect(QRect(x, y, Swatch - 2, Swatch), QColorOf(c));
        x += Swatch;
      }
      // The row step has to stay equal to the one in the constructor's minimum height, or the last
      // rows fall outside the widget.
      y += Swatch + 4;
    }
  }

 private:
  // Width of the name column in pixels; names are drawn right-aligned and end 6 pixels before the
  // first swatch.
  static constexpr int LabelWidth = 190;
  // Step from one swatch to the next, and also the height of a swatch.
  static constexpr int Swatch = 22;
  std::vector<TRamp> ramps_;
};

std::vector<TRampView::TRamp> HelperRamps() {
  // Being constexpr, it can be read in the lambdas below without a capture.
  constexpr TColor base = 0x2060C0; // an orange-brown: red 0xC0, green 0x60, blue 0x20
  std::vector<TRampView::TRamp> ramps;
  // Collects f(from), f(from + by) and so on, with 'to' included when a step lands on it: 0 to 10
  // gives 11 colours, -96 to 96 by 24 gives 9. 'by' has to be positive, or the loop would not end.
  const auto steps = [](const std::function<TColor(int)> &f, int from, int to, int by = 1) {
    std::vector<TColor> colors;
    for (int i = from; i <= to; i += by)
      colors.push_back(f(i));
    return colors;
  };
  // A TColor keeps blue in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000
  // is blue. The division is by a float to get 0, 0.1 … 1; with integers each step but the last
  // would be 0.
  ramps.push_back({QStringLiteral("GradientColor piros → kék"),
                   steps([](int i) { return GradientColor(0x0000FF, 0xFF0000, i / 10.0f); }, 0, 10)});
  ramps.push_back({QStringLiteral("Lighting 0 … 10 / 10"), steps(
                                                               [](int i) {
                                                                 // The helper changes its argument in place, so each
                                                                 // step starts again from a fresh copy of base;
                                                                 // otherwise the steps would add up.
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
  // Two pairs, each colour followed by its inverse: the base colour, then yellow (0x00FFFF has
  // full red and green).
  ramps.push_back(
      {QStringLiteral("InvertColor"), {base, InvertColor(base), 0x00FFFF, InvertColor(0x00FFFF)}});
  // A top byte of FF marks a system colour, with its index in the low byte; ColorToRGB turns it
  // into the real colour that can be painted.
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
  // QImage::scaled does not smooth unless asked to, so at zoom 3 each pixel becomes a sharp 3 x 3
  // block.
  picture->setPixmap(QPixmap::fromImage(image.scaled(image.size() * zoom)));
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(Caption(name, box));
  return box;
}

// The pipes' and the picture's pages: each object on pages of several colours, black included,
// a caption under it.
struct TGalleryObject {
  QString Caption;
  // Fixed size of the coloured panel; the bounds that Make gives its object are relative to this
  // panel.
  QSize Panel;
  // Creates the object as a child of 'panel', which then owns it. ObjectsPage calls it once per
  // page colour, so it must make a new object each time and leave its captures usable for the next
  // call.
  std::function<void(QWidget *panel, const TGalleryMode &mode)> Make;
};

QWidget *ObjectsPage(const std::vector<TGalleryObject> &objects, const TGalleryMode &mode, int columns) {
  // The whole set of objects is built again for each of these colours, so an entry added here adds
  // a full grid to each page that uses ObjectsPage.
  const std::vector<std::pair<QString, TColor>> colors = {{QStringLiteral("fekete lap"), clBlack},
                                                          {QStringLiteral("gombszínű lap"), clBtnFace},
                                                          {QStringLiteral("sötétkék lap"), 0x800000}};
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  for (const auto &[name, color] : colors) {
    layout->addWidget(new QLabel(name, page));
    auto *grid = new QGridLayout;
    for (int i = 0; i < int(objects.size()); ++i) {
      auto *cell = new QWidget(page);
      auto *cellLayout = new QVBoxLayout(cell);
      cellLayout->setContentsMargins(2, 2, 2, 2);
      auto *panel = new TPagePanel(color, cell);
      // The size is fixed because the object inside is placed by absolute bounds and not by a
      // layout; a stretched panel would leave it off centre.
      panel->setFixedSize(objects[i].Panel);
      objects[i].Make(panel, mode);
      cellLayout->addWidget(panel, 0, Qt::AlignHCenter);
      cellLayout->addWidget(Caption(objects[i].Caption, cell));
      // Fills row by row: with 5 columns, object 7 goes to row 1, column 2. 'columns' must not be
      // 0.
      grid->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
    }
    auto *row = new QHBoxLayout;
    row->addLayout(grid);
    // Takes up the spare width on the right, so the cells keep their natural spacing instead of
    // spreading over the window.
    row->addStretch();
    layout->addLayout(row);
  }
  layout->addStretch();
  return page;
}

// A pipe or arc pipe whose flow a screenshot stops after some steps.
template <class Kind> class TGalleryFlow : public Kind {
 public:
  using Kind::Kind;
  // The chevrons 'steps' steps on, a blinking one in its highlighted phase, then nothing moves.
  void Still(int steps) {
    // The steps are made by direct calls, so their number does not depend on the timers. The
    // "this->" is required: the base is a template parameter, and its members are not found by
    // their bare names.
    for (int i = 0; i < steps; ++i)
      this->FlowEvent();
    if (this->Blinking() > 0)
      this->TimerEvent();
    // Both timers are stopped, the one for the flow and the one for the blinking; one left running
    // could still change the picture before it is grabbed.
    this->FlowTimerStop();
    this->TimerStop();
  }
};

// A pipe on 'panel' at 'bounds', flowing at 'sebesseg' (no flow below 0), made 'setup'.
void AddPipe(QWidget *panel, const TGalleryMode &mode, const QRect &bounds, TColor color, int sebesseg,
             bool vissza, const std::function<void(TCso &)> &setup = {}) {
  auto *o = new TGalleryFlow<TCso>(panel);
  o->setObjectName(QStringLiteral("Cso"));
  o->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  o->SetAbraColor(color);
  o->SetVissza(vissza);
  // Speed 0 and a negative speed are different cases: 0 still switches the flow on and sets a
  // speed of 0, while -1 leaves both setters uncalled and the pipe as it was constructed.
  if (sebesseg >= 0) {
    o->SetFolyik(true);
    o->SetSebesseg(sebesseg);
  }
  // The default is an empty std::function, and calling that would throw.
  if (setup)
    setup(*o);
  // Comes after setup, since Still looks at the blinking that setup may have switched on.
  if (mode.Still)
    o->Still(4);
}

QWidget *PipePage(const TGalleryMode &mode) {
  const QSize upright(90, 130);
  const QSize lying(150, 60);
  // Centred in its panel: 33 + 24 + 33 = 90 across and 10 + 110 + 10 = 130 down. The lying one
  // fits its panel the same way, 10 + 130 + 10 = 150 by 18 + 24 + 18 = 60.
  const QRect tall(33, 10, 24, 110);
  const QRect wide(10, 18, 130, 24);
  std::vector<TGalleryObject> objects = {
      {QStringLiteral("álló, lefelé, 1"), upright,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, tall, 0x00A000, 1, false); }},
      {QStringLiteral("álló, lefelé, 5"), upright,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, tall, 0xC06020, 5, false); }},
      {QStringLiteral("álló, felfelé, 10"), upright,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, tall, 0x2020C0, 10, true); }},
      {QStringLiteral("álló, felfelé, 7, villog"), upright,
       [=](QWidget *p, const TGalleryMode &m) {
         AddPipe(p, m, tall, 0x808000, 7, true, [](TCso &o) { o.SetBlinking(1); });
       }},
      {QStringLiteral("álló, áll (sebesség 0)"), upright,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, tall, 0x0080C0, 0, false); }},
      {QStringLiteral("fekvő, jobbra, 3"), lying,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, wide, 0x00A000, 3, false); }},
      {QStringLiteral("fekvő, balra, 9"), lying,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, wide, 0xC06020, 9, true); }},
      {QStringLiteral("fekvő, Szeles, lefelé, 6"), lying,
       [=](QWidget *p, const TGalleryMode &m) {
         // Has the same bounds as its neighbours, wider than high, but with Szeles set its caption
         // has the flow going down instead of sideways.
         AddPipe(p, m, wide, 0x2020C0, 6, false, [](TCso &o) { o.SetSzeles(true); });
       }},
      {QStringLiteral("fekvő, fehér (szürke), 8"), lying,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, wide, clWhite, 8, false); }},
      {QStringLiteral("fekvő, nem folyik"), lying,
       [=](QWidget *p, const TGalleryMode &m) { AddPipe(p, m, wide, 0x4040A0, -1, false); }},
  };
  // Five columns put the five upright pipes in the first row and the five lying ones in the
  // second; adding an upright one shifts the rest.
  return ObjectsPage(objects, mode, 5);
}

// An arc pipe on 'panel' at 'bounds': width 'cso' (0: elbow), flowing at 'sebesseg'.
void AddIv(QWidget *panel, const TGalleryMode &mode, const QRect &bounds, TIvIrany irany, int cso,
           bool ivNelkul, int sebesseg, bool vissza, TColor color) {
  auto *o = new TGalleryFlow<TIv>(panel);
  o->setObjectName(QStringLiteral("Iv"));
  o->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  o->SetAbraColor(color);
  o->SetIrany(irany);
  o->SetCsoSzelesseg(cso);
  o->SetIvNelkul(ivNelkul);
  o->SetVissza(vissza);
  o->SetFolyik(true);
  o->SetSebesseg(sebesseg);
  // The last call, so that the steps run with the direction, width and speed set above.
  if (mode.Still)
    o->Still(3);
}

QWidget *IvPage(const TGalleryMode &mode) {
  // The order has to follow the values of TIvIrany, because the loops below use the same index for
  // the caption and for the direction.
  const QStringList names = {QStringLiteral("BalrolLe"),         QStringLiteral("BalrolFel"),
                             QStringLiteral("JobbrolLe"),        QStringLiteral("JobbrolFel"),
                             QStringLiteral("BalrolLeJobbra"),   QStringLiteral("BalrolFelJobbra"),
                             QStringLiteral("LentrolJobbraFel"), QStringLiteral("LentrolBalraFel")};
  const QSize panel(140, 100);
  const QRect bounds(10, 10, 120, 80);
  std::vector<TGalleryObject> objects;
  for (int i = 0; i < 8; ++i)
    objects.push_back(
        {names[i] + QStringLiteral(", %1").arg(4 + i), panel, [=](QWidget *p, const TGalleryMode &m) {
           AddIv(p, m, bounds, TIvIrany(i), 16, false, 4 + i % 6, i % 3 == 2, 0x20A0E0);
         }});
  // The second row repeats the eight directions with IvNelkul set, a narrower pipe and one common
  // speed; those with an odd index flow backwards.
  for (int i = 0; i < 8; ++i)
    objects.push_back(
        {names[i] + QStringLiteral(", ív nélkül"), panel, [=](QWidget *p, const TGalleryMode &m) {
           AddIv(p, m, bounds, TIvIrany(i), 12, true, 6, i % 2 == 1, 0x30B030);
         }});
  const QStringList corners = {QStringLiteral("könyök bal alsó"), QStringLiteral("könyök bal felső"),
                               QStringLiteral("könyök jobb alsó"), QStringLiteral("könyök jobb felső")};
  // Elbows come from pipe width 0 on square bounds. Just the first four directions are used, and
  // the captions name the corner instead of the direction.
  for (int i = 0; i < 4; ++i)
    objects.push_back({corners[i], panel, [=](QWidget *p, const TGalleryMode &m) {
                         AddIv(p, m, QRect(40, 10, 80, 80), TIvIrany(i), 0, false, 5, false, 0xB05090);
                       }});
  // Eight columns give the eight directions a row with the arc, the same eight a row without it,
  // and the four elbows a third row.
  return ObjectsPage(objects, mode, 8);
}

// The pictures the picture page shows, drawn here.
// A conveyor belt: slanted stripes between dark rims, 64 x 32.
QImage BeltPicture() {
  QImage image(64, 32, QImage::Format_ARGB32);
  image.fill(QColor(90, 90, 100));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 190, 40));
  // The stripes repeat every 16 pixels, which divides the width of 64, so the belt joins up with
  // itself when it flows. The stripe starting at 48 runs out on the right, and the one starting at
  // -16 (48 - 64) is its continuation on the left; hence the start below 0.
  for (int x = -32; x < 64; x += 16)
    p.drawPolygon(QPolygon{QPoint(x, 28), QPoint(x + 8, 28), QPoint(x + 32, 4), QPoint(x + 24, 4)});
  p.fillRect(QRect(0, 0, 64, 4), QColor(40, 40, 40));
  p.fillRect(QRect(0, 28, 64, 4), QColor(40, 40, 40));
  return image;
}

// An arrow pointing right on white (the transparent colour), a green block at its tail, 64 x 40.
QImage ArrowPicture() {
  QImage image(64, 40, QImage::Format_ARGB32);
  // ImagePage passes clWhite as the transparent colour for most arrow entries, and clNone for the
  // one that is to keep this white ground.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 64, 0);
  g.setColorAt(0, QColor(30, 60, 200));
  g.setColorAt(1, QColor(230, 120, 20));
  p.setPen(QPen(QColor(20, 20, 20), 1.5));
  p.setBrush(g);
  p.drawPolygon(QPolygonF{QPointF(6, 15), QPointF(40, 15), QPointF(40, 5), QPointF(58, 20), QPointF(40, 35),
                          QPointF(40, 25), QPointF(6, 25)});
  // The arrow alone is symmetric about its horizontal axis, so flipping it top to bottom would not
  // show. The block in the upper left corner makes each mirroring and turn recognisable.
  p.fillRect(QRect(4, 4, 8, 8), QColor(20, 150, 40));
  return image;
}

// A brick, 20 x 12, for tiling.
QImage BrickPicture() {
  QImage image(20, 12, QImage::Format_ARGB32);
  image.fill(QColor(230, 230, 220));
  QPainter p(&image);
  // One pixel of the light ground stays free on each side, so tiled bricks are separated by joints
  // 2 pixels wide.
  p.fillRect(QRect(1, 1, 18, 10), QColor(170, 70, 40));
  p.fillRect(QRect(3, 3, 6, 2), QColor(200, 100, 60));
  return image;
}

// A lamp of 'color' on white, 40 x 40: the slots a stepping picture walks through.
QImage LampPicture(const QColor &color) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The centre of the gradient lies up and left of the lamp's own centre (20, 20), which gives the
  // lamp a highlight.
  QRadialGradient g(14, 14, 24);
  g.setColorAt(0, color.lighter(170));
  g.setColorAt(1, color);
  p.setBrush(g);
  p.setPen(QPen(QColor(30, 30, 30), 2));
  p.drawEllipse(QRectF(3, 3, 34, 34));
  return image;
}

// The picture object with its tick open to a screenshot.
class TGalleryImage : public TBlinkImage {
 public:
  using TBlinkImage::TBlinkImage;
  void Still(int ticks) {
    // One TimerEvent per tick, called directly as the timer would, so the number of moves, turns
    // or picture changes in a screenshot is fixed.
    for (int i = 0; i < ticks; ++i)
      TimerEvent();
    TimerStop();
  }
};

// A picture object on 'panel' at 'bounds' with its origin there, made by 'setup'.
void AddImage(QWidget *panel, const TGalleryMode &mode, const QRect &bounds,
              const std::function<void(TBlinkImage &)> &setup) {
  auto *o = new TGalleryImage(panel);
  o->setObjectName(QStringLiteral("Image"));
  o->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  // Has to follow SetBounds, as the origin is to be the bounds just given, and precede setup,
  // which may turn the picture.
  o->NewOrigin();
  setup(*o);
  if (mode.Still)
    o->Still(5);
}

QWidget *ImagePage(const TGalleryMode &mode) {
  const QSize panel(130, 90);
  const QRect belt(15, 15, 100, 50);
  const QRect square(30, 10, 70, 70);
  // Returns a Make function for a belt flowing in direction f. All captures are by value, because
  // f and speed are gone by the time ObjectsPage calls the result.
  const auto flow = [=](TFlowType f, int speed) {
    return [=](QWidget *p, const TGalleryMode &m) {
      AddImage(p, m, belt, [=](TBlinkImage &o) {
        o.Load(BeltPicture(), 0, clNone);
        o.SetSpeed(speed);
        o.SetFlow(f);
      });
    };
  };
  // Makes an entry showing the arrow; 'setup' runs after the picture is loaded, so it acts on an
  // object that already has one.
  const auto arrow = [=](TColor transparent, const std::function<void(TBlinkImage &)> &setup) {
    return [=](QWidget *p, const TGalleryMode &m) {
      AddImage(p, m, square, [=](TBlinkImage &o) {
        o.Load(ArrowPicture(), 0, transparent);
        setup(o);
      });
    };
  };
  std::vector<TGalleryObject> objects = {
      {QStringLiteral("folyás balra, 2"), panel, flow(ft_FlowLeft, 2)},
      {QStringLiteral("folyás jobbra, 3"), panel, flow(ft_FlowRight, 3)},
      {QStringLiteral("folyás fel, 1"), panel, flow(ft_FlowTop, 1)},
      {QStringLiteral("folyás le, −2 (fölfelé)"), panel, flow(ft_FlowBottom, -2)},
      {QStringLiteral("forog, 3"), panel,
       arrow(clWhite,
             [](TBlinkImage &o) {
               o.SetSpeed(3);
               o.SetRotating(true);
             })},
      {QStringLiteral("elforgatva 45°"), panel, arrow(clWhite, [](TBlinkImage &o) { o.SetRotation(45); })},
      {QStringLiteral("tükrözve ↔"), panel, arrow(clWhite, [](TBlinkImage &o) { o.SetMirror(1); })},
      {QStringLiteral("tükrözve ↕, 90°"), panel,
       arrow(clWhite,
             [](TBlinkImage &o) {
               o.SetMirror(2);
               o.SetRotation(90);
             })},
      {QStringLiteral("30°, átlátszó szín nélkül"), panel,
       arrow(clNone, [](TBlinkImage &o) { o.SetRotation(30); })},
      {QStringLiteral("villog 1"), panel,
       arrow(clWhite,
             [](TBlinkImage &o) {
               o.SetSpeed(4);
               o.SetBlinking(1);
             })},
      {QStringLiteral("mozaik"), panel,
       [=](QWidget *p, const TGalleryMode &m) {
         AddImage(p, m, belt, [](TBlinkImage &o) {
           // Tiling is switched on before the picture is loaded, so Load has to work with it
           // already set.
           o.SetMozaik(true);
           o.Load(BrickPicture(), 0, clNone);
         });
       }},
      {QStringLiteral("mozaik, folyás jobbra, 1"), panel,
       [=](QWidget *p, const TGalleryMode &m) {
         AddImage(p, m, belt, [](TBlinkImage &o) {
           // Flow and tiling are both set before Load here, while the belt entries load first and
           // set the flow afterwards; together they show both orders.
           o.SetFlow(ft_FlowRight);
           o.SetMozaik(true);
           o.Load(BrickPicture(), 0, clNone);
         });
       }},
      {QStringLiteral("képváltás, 5"), panel,
       [=](QWidget *p, const TGalleryMode &m) {
         AddImage(p, m, square, [](TBlinkImage &o) {
           // Slots 0, 1 and 2 get a red, a yellow and a green lamp, and SetMove below starts the
           // stepping through them once they are all filled.
           o.Load(LampPicture(QColor(200, 30, 30)), 0, clWhite);
           o.Load(LampPicture(QColor(220, 180, 20)), 1, clWhite);
           o.Load(LampPicture(QColor(30, 160, 40)), 2, clWhite);
           o.SetSpeed(5);
           o.SetMove(true);
         });
       }},
      {QStringLiteral("hiányzó fájl"), panel,
       [=](QWidget *p, const TGalleryMode &m) {
         // The path is meant not to exist: the entry shows what the object draws when its file
         // cannot be loaded.
         AddImage(p, m, QRect(5, 20, 120, 40),
                  [](TBlinkImage &o) { o.LoadFromFile(QStringLiteral("/nincs/ilyen/kép.png"), 0, clNone); });
       }},
  };
  return ObjectsPage(objects, mode, 5);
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

  // Unlike the pages made by ObjectsPage, this one also has the window colour, and each colour is
  // a single row of the grid.
  const std::vector<std::pair<QString, TColor>> colors = {{QStringLiteral("fekete"), clBlack},
                                                          {QStringLiteral("ablakszín"), clWindow},
                                                          {QStringLiteral("gombszín"), clBtnFace},
                                                          {QStringLiteral("sötétkék"), 0x800000}};
  const QStringList variants = {QStringLiteral("alap"), QStringLiteral("villogó, kiemelt fázis"),
                                QStringLiteral("hibajelző"), QStringLiteral("elforgatva 30°, villogó 2")};
  auto *grid = new QGridLayout;
  // Row 0 holds the variant names and column 0 the colour names, so probes and captions are all
  // shifted by one.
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
      // Centred in the 150 x 90 panel (45 + 60 + 45 by 23 + 44 + 23). The margin leaves room for
      // the variant turned by 30°, whose turned box measures about 74 x 68.
      o->SetBounds(45, 23, 60, 44);
      // The index selects the entry of 'variants' above, so the two must be changed together;
      // variant 0 keeps the common settings.
      if (v == 1) {
        o->SetBlinking(1);
        o->Tick(); // starts in its highlighted phase
      } else if (v == 2) {
        o->SetErrorFlag(true);
      } else if (v == 3) {
        o->SetRotation(30);
        // Gets no Tick, unlike variant 1, so a screenshot shows it in the phase it starts in.
        o->SetBlinking(2);
      }
      // Follows the Tick above, so the highlighted phase is already set when the timer stops and
      // stays in the picture.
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

// One page per object kind; each new object kind adds its page here.
struct TGalleryKind {
  // Serves as the tab's title and as the name of the PNG, so it must be valid in a file name and
  // unique; a second kind of the same name would overwrite the first one's picture.
  QString Name;
  // Called once per run, from main; the page it returns has no parent and is handed over to a
  // scroll area.
  std::function<QWidget *(const TGalleryMode &)> Build;
};

const std::vector<TGalleryKind> &Kinds() {
  // Built at the first call and then shared. Its order is the order of the tabs, and Screenshots
  // finds the name of tab i at index i here.
  static const std::vector<TGalleryKind> kinds = {
      {QStringLiteral("TAbra"), BasePage},
      {QStringLiteral("TBlinkShape"), [](const TGalleryMode &m) { return ShapeGalleryPage(m.Still); }},
      {QStringLiteral("TLed"), [](const TGalleryMode &m) { return LedGalleryPage(m.Still); }},
      {QStringLiteral("TBlinkText"), [](const TGalleryMode &m) { return TextGalleryPage(m.Still); }},
      {QStringLiteral("TCso"), PipePage},
      {QStringLiteral("TIv"), IvPage},
      {QStringLiteral("TBlinkImage"), ImagePage},
      {QStringLiteral("TRaScrollBox"), [](const TGalleryMode &) { return ScrollBoxGalleryPage(); }},
      {QStringLiteral("TBlinkBtn"), [](const TGalleryMode &m) { return ButtonGalleryPage(m.Still); }},
      {QStringLiteral("TBarGraph"), [](const TGalleryMode &m) { return BarGraphGalleryPage(m.Still); }},
      {QStringLiteral("TBlinkGauge"), [](const TGalleryMode &m) { return GaugeGalleryPage(m.Still); }},
      {QStringLiteral("TChart"), [](const TGalleryMode &) { return ChartGalleryPage(); }},
  };
  return kinds;
}

int Screenshots(QTabWidget &tabs, const QString &folder) {
  // mkpath also creates missing parent folders and succeeds when the folder is already there, so a
  // repeated run writes over its earlier pictures.
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "A mappa nem hozható létre: %s\n", qPrintable(folder));
    return 1;
  }
  // A picture that cannot be written is counted and the loop goes on, so one failure does not cost
  // the others; the exit code still becomes 1.
  int failed = 0;
  for (int i = 0; i < tabs.count(); ++i) {
    // Brings the page to the front, and processEvents then delivers the pending show and layout
    // events; a page grabbed without this might not have its final layout.
    tabs.setCurrentIndex(i);
    QApplication::processEvents();
    // The unchecked cast holds because main puts nothing but QScrollArea widgets into the tabs.
    auto *area = static_cast<QScrollArea *>(tabs.widget(i));
    QWidget *page = area->widget();
    const QString file = QDir(folder).filePath(Kinds()[i].Name + QStringLiteral(".png"));
    // Grabs the page inside the scroll area and not the area itself, so the picture contains the
    // parts that are scrolled out of view too.
    const QPixmap shot = page->grab();
    if (shot.isNull() || !shot.save(file)) {
      std::fprintf(stderr, "A kép nem írható: %s\n", qPrintable(file));
      ++failed;
    } else {
      // Written files are listed on the standard output and failures on the error output, so a
      // script can take the list as it is.
      std::printf("%s\n", qPrintable(file));
    }
  }
  return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  // Qt's own texts (context menus, standard buttons) in Hungarian, as the station shows them.
  QTranslator qtTranslator;
  // A missing translation is reported and the gallery goes on in English. installTranslator does
  // not take ownership, so the translator is a local of main and lives as long as the event loop
  // needs it.
  if (qtTranslator.load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qtTranslator);
  else
    std::fprintf(stderr, "A Qt magyar fordításai nincsenek meg: a szabványos szövegek angolul szólnak.\n");
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvindo objektumgaléria"));
  const QStringList args = QCoreApplication::arguments();
  // Checked first, so --dialogs wins when both switches are given. With nothing after it, the
  // folder is an empty string.
  if (const qsizetype dialogsAt = args.indexOf(QStringLiteral("--dialogs")); dialogsAt >= 0)
    return DialogGallery(dialogsAt + 1 < args.size() ? args[dialogsAt + 1] : QString());
  const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
  // A --screenshot with no folder after it ends with code 2, apart from the 1 that Screenshots
  // returns when writing fails. This check also lets the later args[shotAt + 1] be read without
  // another test.
  if (shotAt >= 0 && shotAt + 1 >= args.size()) {
    std::fprintf(stderr, "Használat: gallery [--screenshot <mappa> | --dialogs [<mappa>]]\n");
    return 2;
  }
  TGalleryMode mode;
  mode.Still = shotAt >= 0;

  // Declared after the application object, so it is destroyed before it, as widgets must be.
  QTabWidget tabs;
  for (const TGalleryKind &kind : Kinds()) {
    auto *area = new QScrollArea;
    // The scroll area takes ownership of the page and the tab widget that of the area, so nothing
    // here needs to be deleted by hand.
    area->setWidget(kind.Build(mode));
    area->setWidgetResizable(true);
    tabs.addTab(area, kind.Name);
  }
  tabs.resize(1000, 900);
  tabs.show();
  // The screenshot run does not enter the event loop; the processEvents calls in Screenshots do
  // its work, and the program ends with its result.
  if (mode.Still)
    return Screenshots(tabs, args[shotAt + 1]);
  return app.exec();
}
