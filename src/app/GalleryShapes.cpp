#include "GalleryShapes.h"

#include "BlinkShape.h"
#include "BlinkText.h"
#include "GalleryPanel.h"
#include "Led.h"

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

// Black, where black ink vanishes, and a coloured page.
const std::vector<TPageColor> &PageColors() {
  static const std::vector<TPageColor> colors = {{QStringLiteral("fekete lap"), clBlack},
                                                 {QStringLiteral("kékeszöld lap"), 0x808000}};
  return colors;
}

// A grid of page cells without gaps, so each page colour reads as one map page: column captions
// above, row captions to the left; 'fill' places the objects of a cell on its panel.
QWidget *Grid(const QString &title, const QStringList &columns, const QStringList &rows, QSize cell,
              TColor color, const std::function<void(TPagePanel *, int row, int column)> &fill) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  auto *heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title), box);
  layout->addWidget(heading);
  auto *grid = new QGridLayout;
  grid->setSpacing(0);
  for (int c = 0; c < columns.size(); ++c) {
    auto *label = new QLabel(columns[c], box);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setWordWrap(true);
    label->setFixedWidth(cell.width());
    grid->addWidget(label, 0, c + 1);
  }
  for (int r = 0; r < rows.size(); ++r) {
    auto *label = new QLabel(rows[r] + QStringLiteral("  "), box);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, r + 1, 0);
    for (int c = 0; c < columns.size(); ++c) {
      auto *panel = new TPagePanel(color, box);
      panel->setFixedSize(cell);
      fill(panel, r, c);
      grid->addWidget(panel, r + 1, c + 1);
    }
  }
  auto *row = new QHBoxLayout;
  row->addLayout(grid);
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

// In its highlighted blink phase (for a screenshot: standing still there).
void Blink(TAbra &o, bool still, const std::function<void()> &tick) {
  o.SetBlinking(1);
  tick();
  if (still)
    o.TimerStop();
}

// A shape whose BlinkState the gallery may step.
class TGalleryShape : public TBlinkShape {
 public:
  using TBlinkShape::TBlinkShape;
  void Tick() { TimerEvent(); }
};

class TGalleryLed : public TLed {
 public:
  using TLed::TLed;
  void Tick() { TimerEvent(); }
};

class TGalleryText : public TBlinkText {
 public:
  using TBlinkText::TBlinkText;
  void Tick() { TimerEvent(); }
};

const QList<QPoint> Arrow = {QPoint(0, 12),  QPoint(45, 12), QPoint(45, 0), QPoint(70, 23),
                             QPoint(45, 46), QPoint(45, 34), QPoint(0, 34)};

void StyleKind(TBlinkShape &s, TShapeType kind) {
  s.SetShape(kind);
  switch (kind) {
  case tst_RoundRectangle:
    s.SetRadius(30);
    break;
  case tst_Triangle:
    s.SetRadius(0);
    break;
  case tst_LineLeft:
  case tst_LineRight:
    s.SetRadius(6);
    break;
  case tst_Cso:
    s.SetRadius(8);
    break;
  case tst_Polygon:
    s.SetPolygonPoints(Arrow);
    break;
  default:
    break;
  }
  s.SetToColor(0x00FFFF);
  s.SetAbraColor(0x0000C0);
  // The octagon's colours: white in the centre, a hue round the border.
  s.Gradients = {0xFFFFFF, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x8000FF};
}

QWidget *ShapeKinds(const TPageColor &page) {
  const QStringList kinds = {
      QStringLiteral("tst_Rectangle"), QStringLiteral("tst_Circle"),   QStringLiteral("tst_RoundRectangle"),
      QStringLiteral("tst_Triangle"),  QStringLiteral("tst_LineLeft"), QStringLiteral("tst_LineRight"),
      QStringLiteral("tst_Polygon"),   QStringLiteral("tst_Cso"),      QStringLiteral("tst_Pie")};
  QStringList modes;
  for (int m = 0; m <= 8; ++m)
    modes << QStringLiteral("mód %1").arg(m);
  return Grid(QStringLiteral("Fajták és színátmenetek, %1").arg(page.Name), modes, kinds, QSize(86, 62),
              page.Color, [](TPagePanel *panel, int row, int column) {
                auto *s = new TBlinkShape(panel);
                s->setObjectName(QStringLiteral("Alakzat_%1_%2").arg(row).arg(column));
                s->SetBounds(8, 8, 70, 46);
                StyleKind(*s, TShapeType(row));
                s->SetGradientMode(column);
              });
}

QWidget *ShapeVariants(const TPageColor &page, bool still) {
  const QStringList variants = {QStringLiteral("töltés 0"),          QStringLiteral("töltés 30"),
                                QStringLiteral("töltés 70, mód 4"),  QStringLiteral("keret 3, piros"),
                                QStringLiteral("keret 0x010101"),    QStringLiteral("fekete keret"),
                                QStringLiteral("keret nélkül"),      QStringLiteral("átlátszó"),
                                QStringLiteral("nagyítás 0,5"),      QStringLiteral("forgatva 30°"),
                                QStringLiteral("forgatva 90°, 60%"), QStringLiteral("villogó"),
                                QStringLiteral("hibajelző")};
  const QStringList rows = {QStringLiteral("téglalap"), QStringLiteral("ellipszis, mód 8"),
                            QStringLiteral("sokszög")};
  return Grid(QStringLiteral("Változatok, %1").arg(page.Name), variants, rows, QSize(96, 96), page.Color,
              [still](TPagePanel *panel, int row, int column) {
                auto *s = new TGalleryShape(panel);
                s->setObjectName(QStringLiteral("Valtozat_%1_%2").arg(row).arg(column));
                s->SetBounds(18, 23, 60, 50);
                StyleKind(*s, row == 0 ? tst_Rectangle : row == 1 ? tst_Circle : tst_Polygon);
                if (row == 1)
                  s->SetGradientMode(8);
                s->SetFrameWidth(2);
                s->SetFrameColor(0xC0C0C0);
                switch (column) {
                case 0:
                  s->SetFillRatio(0);
                  break;
                case 1:
                  s->SetFillRatio(30);
                  break;
                case 2:
                  s->SetFillRatio(70);
                  if (row != 1)
                    s->SetGradientMode(4);
                  break;
                case 3:
                  s->SetFrameWidth(3);
                  s->SetFrameColor(0x0000FF);
                  break;
                case 4:
                  s->SetFrameWidth(1);
                  s->SetFrameColor(0x010101);
                  break;
                case 5:
                  s->SetFrameWidth(1);
                  s->SetFrameColor(clBlack);
                  break;
                case 6:
                  s->SetNoFrame(true);
                  break;
                case 7:
                  s->SetTransparent(true);
                  break;
                case 8:
                  s->SetZoom(0.5);
                  break;
                case 9:
                  s->SetRotation(30);
                  break;
                case 10:
                  s->SetRotation(90);
                  s->SetFillRatio(60);
                  break;
                case 11:
                  Blink(*s, still, [s] { s->Tick(); });
                  break;
                default:
                  s->SetErrorFlag(true);
                  break;
                }
              });
}

void StyleLed(TGalleryLed &led, int state, bool still) {
  switch (state) {
  case 1:
    led.SetActive(true);
    break;
  case 2:
    led.SetError(true);
    led.SetActive(true);
    break;
  case 3: // lit, blinking: the flat lit body under the highlight
    led.SetActive(true);
    Blink(led, still, [&led] { led.Tick(); });
    break;
  case 4:
    led.SetActive(true);
    led.SetTransparent(true);
    break;
  case 5: {
    led.SetTransparent(true);
    led.SetColorLight(0x00C0FF);
    led.SetSzam(QStringLiteral("12"));
    TFont font = led.Font();
    font.Name = QStringLiteral("Liberation Sans");
    font.Size = 14;
    font.Orientation = 30;
    led.SetFont(font);
    led.SetRotation(45);
    break;
  }
  default:
    break;
  }
  if (state != 5) {
    led.SetSzam(QStringLiteral("A1"));
    TFont font = led.Font();
    font.Size = 13;
    led.SetFont(font);
  }
}

QWidget *LedGrid(const TPageColor &page, bool still) {
  const QStringList shapes = {QStringLiteral("tst_Circle"),         QStringLiteral("tst_Rectangle"),
                              QStringLiteral("tst_RoundRectangle"), QStringLiteral("tst_Triangle"),
                              QStringLiteral("tst_Polygon"),        QStringLiteral("tst_Pie"),
                              QStringLiteral("tst_LineLeft"),       QStringLiteral("tst_Cso")};
  const std::vector<TShapeType> kinds = {tst_Circle,  tst_Rectangle, tst_RoundRectangle, tst_Triangle,
                                         tst_Polygon, tst_Pie,       tst_LineLeft,       tst_Cso};
  const QStringList states = {
      QStringLiteral("kikapcsolva"),       QStringLiteral("világít"),
      QStringLiteral("hiba és aktív"),     QStringLiteral("villogó, kiemelt fázis"),
      QStringLiteral("átlátszó, világít"), QStringLiteral("átlátszó, 45°, szöveg 30°")};
  return Grid(QStringLiteral("Jelzőlámpák, %1").arg(page.Name), shapes, states, QSize(80, 72), page.Color,
              [still, kinds](TPagePanel *panel, int row, int column) {
                auto *led = new TGalleryLed(panel);
                led->setObjectName(QStringLiteral("LED_%1_%2").arg(row).arg(column));
                led->SetBounds(16, 12, 48, 48);
                led->SetShape(kinds[size_t(column)]);
                StyleLed(*led, row, still);
              });
}

TFont TextFont(int size, bool bold) {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = size;
  font.Color = clWhite;
  font.Bold = bold;
  return font;
}

QWidget *TextGrid(const TPageColor &page, bool still) {
  const QStringList variants = {QStringLiteral("fejléc és érték"), QStringLiteral("balra"),
                                QStringLiteral("jobbra"),          QStringLiteral("fejléc nélkül"),
                                QStringLiteral("forgatva 90°"),    QStringLiteral("forgatva 30°")};
  const QStringList looks = {QStringLiteral("alap doboz"),
                             QStringLiteral("mód 4, töltés 60"),
                             QStringLiteral("mód 8"),
                             QStringLiteral("átlátszó"),
                             QStringLiteral("átlátszó, fekete írás"),
                             QStringLiteral("villogó, hibajelző")};
  return Grid(QStringLiteral("Szövegek, %1").arg(page.Name), variants, looks, QSize(150, 104), page.Color,
              [still](TPagePanel *panel, int row, int column) {
                auto *t = new TGalleryText(panel);
                t->setObjectName(QStringLiteral("Szoveg_%1_%2").arg(row).arg(column));
                t->SetBounds(10, 22, 130, 60);
                t->SetFont(TextFont(14, true));
                t->SetFejlecFont(TextFont(8, false));
                t->SetFejlec(QStringLiteral("Tartály szint"));
                t->SetCaption(QStringLiteral("73,5 %"));
                switch (column) {
                case 1:
                  t->SetFejlecAlignment(taLeftJustify);
                  t->SetCaptionAlignment(taLeftJustify);
                  break;
                case 2:
                  t->SetFejlecAlignment(taRightJustify);
                  t->SetCaptionAlignment(taRightJustify);
                  break;
                case 3:
                  t->SetFejlec(QString());
                  t->SetCaption(QStringLiteral("Szivattyú 1"));
                  break;
                case 4:
                  t->SetRotation(90);
                  break;
                case 5:
                  t->SetRotation(30);
                  break;
                default:
                  break;
                }
                switch (row) {
                case 1:
                  t->SetGradientMode(4);
                  t->SetFillRatio(60);
                  break;
                case 2:
                  t->SetGradientMode(8);
                  t->Gradients = {0x804000, 0x400000, 0x800000, 0xC00000, 0x800000,
                                  0x400000, 0x800000, 0xC00000, 0x800000};
                  break;
                case 3:
                  t->SetTransparent(true);
                  break;
                case 4: {
                  t->SetTransparent(true);
                  TFont font = t->Font();
                  font.Color = clBlack;
                  t->SetFont(font);
                  break;
                }
                case 5:
                  t->SetErrorFlag(true);
                  Blink(*t, still, [t] { t->Tick(); });
                  break;
                default:
                  break;
                }
              });
}

} // namespace

QWidget *ShapeGalleryPage(bool still) {
  std::vector<QWidget *> sections;
  for (const TPageColor &page : PageColors())
    sections.push_back(ShapeKinds(page));
  for (const TPageColor &page : PageColors())
    sections.push_back(ShapeVariants(page, still));
  return Page(sections);
}

QWidget *LedGalleryPage(bool still) {
  std::vector<QWidget *> sections;
  for (const TPageColor &page : PageColors())
    sections.push_back(LedGrid(page, still));
  return Page(sections);
}

QWidget *TextGalleryPage(bool still) {
  std::vector<QWidget *> sections;
  for (const TPageColor &page : PageColors())
    sections.push_back(TextGrid(page, still));
  return Page(sections);
}
