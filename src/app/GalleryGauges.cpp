#include "GalleryGauges.h"

#include "BarGraph.h"
#include "BlinkGauge.h"
#include "GalleryPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <vector>

using namespace tarvindo;

namespace {

struct TPageColor {
  QString Name;
  TColor Color;
};

// Black, where black ticks vanish into the page, and a coloured page.
const std::vector<TPageColor> &PageColors() {
  static const std::vector<TPageColor> colors = {{QStringLiteral("fekete lap"), clBlack},
                                                 {QStringLiteral("kékeszöld lap"), 0x808000}};
  return colors;
}

// One object of a section: its caption and how it is made on its cell of the page.
struct TSample {
  QString Caption;
  std::function<void(QWidget *cell)> Make;
};

// The samples on one map page of 'color', 'columns' to a row, each in a cell of 'cell' with its
// caption under it on the page.
QWidget *Section(const QString &title, TColor color, QSize cell, int columns,
                 const std::vector<TSample> &samples) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), box));
  auto *page = new TPagePanel(color, box);
  auto *grid = new QGridLayout(page);
  grid->setSpacing(0);
  const QColor captionColor = color == clBlack ? QColor(220, 220, 220) : QColor(20, 20, 20);
  for (int i = 0; i < int(samples.size()); ++i) {
    auto *holder = new QWidget(page);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(2, 2, 2, 2);
    auto *area = new QWidget(holder);
    area->setFixedSize(cell);
    samples[size_t(i)].Make(area);
    auto *caption = new QLabel(samples[size_t(i)].Caption, holder);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(true);
    caption->setFixedWidth(cell.width());
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, captionColor);
    caption->setPalette(palette);
    holderLayout->addWidget(area, 0, Qt::AlignHCenter);
    holderLayout->addWidget(caption);
    grid->addWidget(holder, i / columns, i % columns, Qt::AlignTop);
  }
  auto *row = new QHBoxLayout;
  row->addWidget(page);
  row->addStretch();
  layout->addLayout(row);
  return box;
}

QWidget *Page(const std::vector<QWidget *> &sections) {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  for (QWidget *section : sections)
    layout->addWidget(section);
  layout->addStretch();
  return page;
}

// A bar graph whose blink phase the gallery may step.
class TGalleryBar : public TBarGraph {
 public:
  using TBarGraph::TBarGraph;
  void Tick() { TimerEvent(); }
};

class TGalleryGauge : public TBlinkGauge {
 public:
  using TBlinkGauge::TBlinkGauge;
  void Tick() { TimerEvent(); }
};

// The bar variants of one direction: the three alignments, reversed, with sectors, in colour-bar
// mode, editable with decimals, and blinking with the error flag.
std::vector<TSample> BarSamples(bool horizontal, bool still) {
  const QSize size = horizontal ? QSize(200, 50) : QSize(56, 200);
  const QRect bounds = horizontal ? QRect(5, 5, 200, 50) : QRect(17, 5, 56, 200);
  const auto bar = [=](const QString &caption, double position,
                       const std::function<void(TGalleryBar &)> &setup) {
    return TSample{caption, [=](QWidget *cell) {
                     auto *o = new TGalleryBar(cell);
                     o->setObjectName(QStringLiteral("BarGraph"));
                     o->SetBounds(bounds.x(), bounds.y(), size.width(), size.height());
                     o->SetHorizontal(horizontal);
                     o->SetAbraColor(0x2080E0);
                     o->SetPosition(position);
                     setup(*o);
                   }};
  };
  std::vector<TSample> samples = {
      bar(QStringLiteral("igazítás 0"), 33.33, [](TGalleryBar &) {}),
      bar(QStringLiteral("igazítás 1"), 62, [](TGalleryBar &o) { o.SetAlignment(1); }),
      bar(QStringLiteral("igazítás 2"), 78, [](TGalleryBar &o) { o.SetAlignment(2); }),
      bar(QStringLiteral("fordított"), 45,
          [](TGalleryBar &o) {
            o.SetReverse(true);
            o.SetSectors(true);
          }),
      bar(QStringLiteral("szektorok"), 85,
          [](TGalleryBar &o) {
            o.SetSectors(true);
            o.SetSector1(20);
          }),
      bar(QStringLiteral("szektorok %-ban, igazítás 2"), 15,
          [](TGalleryBar &o) {
            o.SetSectors(true);
            o.SetSectorsIsValue(false);
            o.SetMinimum(-50);
            o.SetSector1(10);
            o.SetAlignment(2);
          }),
      bar(QStringLiteral("színsáv, zöld"), 0,
          [](TGalleryBar &o) {
            o.SetColorBar(true);
            o.SetBarColor(0x00FF00);
          }),
      bar(QStringLiteral("szerkeszthető, 2 tizedes"), 51.5,
          [](TGalleryBar &o) {
            o.SetReadOnly(false);
            o.SetDecimals(2);
            o.SetMajorTicks(4);
            o.SetMinorTicks(2);
          }),
      bar(QStringLiteral("keret nélkül, átlátszó, fehér"), 70,
          [](TGalleryBar &o) {
            o.SetNoFrame(true);
            o.SetTransparent(true);
            o.SetAbraColor(clWhite);
            TFont font = o.Font();
            font.Color = clWhite;
            o.SetFont(font);
          }),
      bar(QStringLiteral("villogó, hibajelző"), 40,
          [still](TGalleryBar &o) {
            o.SetErrorFlag(true);
            o.SetBlinking(1);
            o.Tick();
            if (still)
              o.TimerStop();
          }),
  };
  return samples;
}

QWidget *BarSection(const TPageColor &page, bool horizontal, bool still) {
  const QString title =
      (horizontal ? QStringLiteral("Vízszintes oszlopok, ") : QStringLiteral("Álló oszlopok, ")) + page.Name;
  return Section(title, page.Color, horizontal ? QSize(210, 60) : QSize(90, 210), horizontal ? 5 : 10,
                 BarSamples(horizontal, still));
}

// A gauge of 'side' on its cell, made by 'setup'.
TSample GaugeSample(const QString &caption, double position,
                    const std::function<void(TGalleryGauge &)> &setup) {
  return TSample{caption, [=](QWidget *cell) {
                   auto *o = new TGalleryGauge(cell);
                   o->setObjectName(QStringLiteral("Gauge"));
                   o->SetBounds(5, 5, 120, 120);
                   o->SetAbraColor(0x606060);
                   o->SetScaleWidth(8);
                   o->SetPosition(position);
                   setup(*o);
                 }};
}

QWidget *GaugeRims(const TPageColor &page, bool still) {
  std::vector<TSample> samples = {
      GaugeSample(QStringLiteral("k_Full"), 33.33, [](TGalleryGauge &) {}),
      GaugeSample(QStringLiteral("k_Half"), 50, [](TGalleryGauge &o) { o.SetKarima(k_Half); }),
      GaugeSample(QStringLiteral("k_None"), 70, [](TGalleryGauge &o) { o.SetKarima(k_None); }),
      GaugeSample(QStringLiteral("fordított"), 25, [](TGalleryGauge &o) { o.SetReverse(true); }),
      GaugeSample(QStringLiteral("0°…180°, szektorok %-ban"), 80,
                  [](TGalleryGauge &o) {
                    o.SetStartAngle(180);
                    o.SetEndAngle(360);
                    o.SetSectorsIsValue(false);
                    o.SetSector1(20);
                  }),
      GaugeSample(QStringLiteral("átlátszó lap, fehér beosztás"), 60,
                  [](TGalleryGauge &o) {
                    o.SetTransparent(true);
                    TFont font = o.Font();
                    font.Color = clWhite;
                    o.SetFont(font);
                  }),
      GaugeSample(QStringLiteral("Maximum fölött"), 140, [](TGalleryGauge &o) { o.SetPointerType(ptrLine); }),
      GaugeSample(QStringLiteral("villogó, hibajelző"), 45,
                  [still](TGalleryGauge &o) {
                    o.SetErrorFlag(true);
                    o.SetBlinking(1);
                    o.Tick();
                    if (still)
                      o.TimerStop();
                  }),
  };
  return Section(QStringLiteral("Mutatós műszerek, %1").arg(page.Name), page.Color, QSize(130, 130), 8,
                 samples);
}

QWidget *GaugePointers(const TPageColor &page) {
  const QStringList types = {QStringLiteral("ptrArrowHead"), QStringLiteral("ptrLine"),
                             QStringLiteral("ptrNArrow"),    QStringLiteral("ptrArrow"),
                             QStringLiteral("ptrWArrow"),    QStringLiteral("ptrWind"),
                             QStringLiteral("ptrSword"),     QStringLiteral("ptrPotMeter")};
  const QStringList lengths = {QStringLiteral("plNone"),     QStringLiteral("plShort"),
                               QStringLiteral("plMedium"),   QStringLiteral("plLong"),
                               QStringLiteral("plLongLong"), QStringLiteral("plToOtherSide")};
  std::vector<TSample> samples;
  for (int i = 0; i < types.size(); ++i)
    samples.push_back(GaugeSample(types[i], 20 + 8 * i, [i](TGalleryGauge &o) {
      o.SetPointerType(TPointerType(i));
      o.SetPointerLength(plShort);
    }));
  for (int i = 0; i < lengths.size(); ++i)
    samples.push_back(
        GaugeSample(QStringLiteral("ptrLine, ") + lengths[i], 30 + 8 * i, [i](TGalleryGauge &o) {
          o.SetPointerType(ptrLine);
          o.SetPointerLength(TPointerLength(i));
          o.SetCenterVisible(i % 2 == 1);
        }));
  samples.push_back(GaugeSample(QStringLiteral("ptrArrowHead, plNone"), 66,
                                [](TGalleryGauge &o) { o.SetPointerLength(plNone); }));
  samples.push_back(GaugeSample(QStringLiteral("ptrArrowHead, plToOtherSide"), 66,
                                [](TGalleryGauge &o) { o.SetPointerLength(plToOtherSide); }));
  return Section(QStringLiteral("Mutatók, %1").arg(page.Name), page.Color, QSize(130, 130), 8, samples);
}

} // namespace

QWidget *BarGraphGalleryPage(bool still) {
  std::vector<QWidget *> sections;
  for (const TPageColor &page : PageColors())
    sections.push_back(BarSection(page, false, still));
  for (const TPageColor &page : PageColors())
    sections.push_back(BarSection(page, true, still));
  return Page(sections);
}

QWidget *GaugeGalleryPage(bool still) {
  std::vector<QWidget *> sections;
  for (const TPageColor &page : PageColors())
    sections.push_back(GaugeRims(page, still));
  for (const TPageColor &page : PageColors())
    sections.push_back(GaugePointers(page));
  return Page(sections);
}
