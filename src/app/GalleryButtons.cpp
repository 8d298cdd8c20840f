#include "GalleryButtons.h"

#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkRadioGroup.h"
#include "GalleryPanel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <vector>

using namespace tarvindo;

namespace {

class TGalleryBtn : public TBlinkBtn {
 public:
  using TBlinkBtn::TBlinkBtn;
  void Tick() { TimerEvent(); }
};

TFont Face(int size, TColor color, bool bold = false) {
  TFont font;
  font.Name = QStringLiteral("Liberation Sans");
  font.Size = size;
  font.Color = color;
  font.Bold = bold;
  return font;
}

// A pump: a grey body with a blue wheel, on white (a bitmap: white is its transparent colour).
QImage PumpPicture() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 1.5));
  p.setBrush(QColor(150, 150, 160));
  p.drawRect(QRectF(3, 20, 26, 9));
  p.setBrush(QColor(40, 90, 200));
  p.drawEllipse(QRectF(7, 3, 18, 18));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(13, 9, 6, 6));
  return image;
}

// A warning triangle with an alpha channel, 48 x 40: larger than the buttons it sits on.
QImage WarningPicture() {
  QImage image(48, 40, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 20), 2));
  p.setBrush(QColor(250, 200, 0));
  p.drawPolygon(QPolygonF{QPointF(24, 2), QPointF(46, 38), QPointF(2, 38)});
  p.fillRect(QRectF(22, 13, 4, 14), QColor(20, 20, 20));
  p.fillRect(QRectF(22, 30, 4, 4), QColor(20, 20, 20));
  return image;
}

// Objects in cells of a page colour, a caption under each.
struct TCell {
  QString Caption;
  std::function<void(QWidget *panel)> Make;
};

QWidget *Section(const QString &title, const std::vector<TCell> &cells, QSize panel, TColor color,
                 int columns) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), box));
  auto *grid = new QGridLayout;
  for (int i = 0; i < int(cells.size()); ++i) {
    auto *cell = new QWidget(box);
    auto *cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(2, 2, 2, 2);
    auto *page = new TPagePanel(color, cell);
    page->setFixedSize(panel);
    cells[i].Make(page);
    cellLayout->addWidget(page, 0, Qt::AlignHCenter);
    auto *label = new QLabel(cells[i].Caption, cell);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFixedWidth(panel.width() + 10);
    cellLayout->addWidget(label);
    grid->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
  }
  auto *row = new QHBoxLayout;
  row->addLayout(grid);
  row->addStretch();
  layout->addLayout(row);
  return box;
}

// The mouse over 'w' and, with 'press', its left button held down there.
void Hover(QWidget *w, bool press) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QEnterEvent enter(at, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  if (!press)
    return;
  QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &down);
}

std::vector<TCell> CheckBoxCells(bool still, TColor page, TColor text) {
  const auto make = [page, text, still](const std::function<void(TBlinkCheckBox &)> &setup) {
    return [=](QWidget *panel) {
      auto *c = new TBlinkCheckBox(panel);
      c->setObjectName(QStringLiteral("Button_1_7"));
      c->setGeometry(8, 15, 150, 26);
      c->SetColor(page);
      c->SetFont(Face(11, text));
      c->SetCaption(QStringLiteral("Szivattyú"));
      setup(*c);
      if (still)
        c->TimerStop();
    };
  };
  return {
      {QStringLiteral("alap"), make([](TBlinkCheckBox &) {})},
      {QStringLiteral("bejelölve, kereszt"), make([](TBlinkCheckBox &c) { c.SetChecked(true); })},
      {QStringLiteral("bejelölve, ✘ karakter"), make([](TBlinkCheckBox &c) {
         c.SetCrossType(ctChar);
         c.SetChecked(true);
       })},
      {QStringLiteral("teljes méretű, bejelölve"), make([](TBlinkCheckBox &c) {
         c.SetFullSizeCheck(true);
         c.SetCheckColor(0x00C0FF);
         c.SetChecked(true);
       })},
      {QStringLiteral("teljes méretű, ✘, Padding 8"), make([](TBlinkCheckBox &c) {
         c.SetFullSizeCheck(true);
         c.SetPadding(8);
         c.SetCrossType(ctChar);
         c.SetChecked(true);
       })},
      {QStringLiteral("tiltott"), make([](TBlinkCheckBox &c) { c.setEnabled(false); })},
      {QStringLiteral("tiltott, bejelölve"), make([](TBlinkCheckBox &c) {
         c.SetChecked(true);
         c.setEnabled(false);
       })},
      {QStringLiteral("egér fölötte (2. állapot)"), make([](TBlinkCheckBox &c) { Hover(&c, false); })},
      {QStringLiteral("lenyomva (3. állapot)"), make([](TBlinkCheckBox &c) { Hover(&c, true); })},
      {QStringLiteral("villog 2 (látható fázis)"), make([](TBlinkCheckBox &c) {
         c.SetChecked(true);
         c.SetBlinking(2);
       })},
  };
}

std::vector<TCell> ButtonCells(bool still) {
  const auto make = [still](const std::function<void(TGalleryBtn &)> &setup) {
    return [=](QWidget *panel) {
      auto *b = new TGalleryBtn(panel);
      b->setObjectName(QStringLiteral("Button_1_3"));
      b->setGeometry(10, 10, 120, 50);
      b->SetDegrade({0xF8F0E0, 0xA06030});
      b->SetFont(Face(10, clBlack, true));
      b->SetFontFejlec(Face(8, clBlack));
      b->SetMargin(4);
      b->SetSpacing(0);
      b->SetCaption(QStringLiteral("Indítás"));
      setup(*b);
      if (still)
        b->TimerStop();
    };
  };
  return {
      {QStringLiteral("alap"), make([](TGalleryBtn &) {})},
      {QStringLiteral("fejléccel"), make([](TGalleryBtn &b) { b.SetFejlec(QStringLiteral("Szivattyú 1")); })},
      {QStringLiteral("kép balra"), make([](TGalleryBtn &b) { b.SetGlyph(PumpPicture()); })},
      {QStringLiteral("kép jobbra, fejléc"), make([](TGalleryBtn &b) {
         b.SetGlyph(PumpPicture());
         b.SetLayout(blGlyphRight);
         b.SetFejlec(QStringLiteral("Szivattyú 1"));
       })},
      {QStringLiteral("kép felül"), make([](TGalleryBtn &b) {
         b.setGeometry(10, 4, 120, 62);
         b.SetGlyph(PumpPicture());
         b.SetLayout(blGlyphTop);
         b.SetMargin(2);
       })},
      {QStringLiteral("nagy kép, kicsinyítve"), make([](TGalleryBtn &b) {
         b.setGeometry(35, 10, 70, 30);
         b.SetCaption(QString());
         b.SetGlyph(WarningPicture());
       })},
      {QStringLiteral("lenyomva (Down), csoport 1"), make([](TGalleryBtn &b) {
         b.SetGroupIndex(1);
         b.SetDown(true);
       })},
      {QStringLiteral("egér fölötte"), make([](TGalleryBtn &b) { Hover(&b, false); })},
      {QStringLiteral("megnyomva az egérrel"), make([](TGalleryBtn &b) {
         Hover(&b, false);
         b.setDown(true);
       })},
      {QStringLiteral("tiltott"), make([](TGalleryBtn &b) {
         b.SetGlyph(PumpPicture());
         b.setEnabled(false);
       })},
      {QStringLiteral("színes, fehér felirat"), make([](TGalleryBtn &b) {
         b.SetDegrade({0x40C040, 0x006000});
         b.SetFont(Face(10, clWhite, true));
         b.SetFontFejlec(Face(10, clWhite));
         b.SetFejlec(QStringLiteral("Üzem"));
       })},
      {QStringLiteral("függőleges felirat, fejléccel"), make([](TGalleryBtn &b) {
         b.setGeometry(45, 2, 50, 66);
         b.SetFejlec(QStringLiteral("Sz. 1"));
         b.SetCaptionOrientation(coVertical);
       })},
      {QStringLiteral("fordított felirat"), make([](TGalleryBtn &b) {
         b.SetFejlec(QStringLiteral("Szivattyú 1"));
         b.SetCaptionOrientation(coHorizontalReversed);
       })},
      {QStringLiteral("villog 1 (kiemelt fázis)"), make([](TGalleryBtn &b) {
         b.SetFont(Face(10, 0x0000C0, true));
         b.SetFejlec(QStringLiteral("Riasztás"));
         b.SetBlinking(1);
         b.Tick();
       })},
  };
}

// A selector: three buttons of one group that may be left with none down.
QWidget *SelectorGroup(QWidget *panel) {
  const QStringList names = {QStringLiteral("Kézi"), QStringLiteral("Auto"), QStringLiteral("Ki")};
  for (int i = 0; i < 3; ++i) {
    auto *b = new TBlinkBtn(panel);
    b->setObjectName(QStringLiteral("Button_1_%1").arg(10 + i));
    b->setGeometry(6 + i * 62, 15, 58, 36);
    b->SetDegrade({0xFFFFFF, 0xC0C0C0});
    b->SetFont(Face(10, clBlack));
    b->SetFontFejlec(Face(10, clBlack));
    b->SetCaption(names[i]);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    if (i == 1)
      b->SetDown(true);
  }
  return panel;
}

std::vector<TCell> RadioCells(bool still) {
  const auto make = [still](const std::function<void(TBlinkRadioGroup &)> &setup) {
    return [=](QWidget *panel) {
      auto *g = new TBlinkRadioGroup(panel);
      g->setObjectName(QStringLiteral("Button_1_8"));
      g->setGeometry(8, 6, 160, 108);
      g->SetColor(0xE0E0E0);
      g->SetFont(Face(10, clBlack));
      g->SetCaption(QStringLiteral("Üzemmód"));
      g->SetItems({QStringLiteral("Kézi"), QStringLiteral("Automata"), QStringLiteral("Kikapcsolva")});
      setup(*g);
      if (still)
        g->TimerStop();
    };
  };
  return {
      {QStringLiteral("nincs választva"), make([](TBlinkRadioGroup &) {})},
      {QStringLiteral("ItemIndex 1"), make([](TBlinkRadioGroup &g) { g.SetItemIndex(1); })},
      {QStringLiteral("színes"), make([](TBlinkRadioGroup &g) {
         g.SetColor(0x604020);
         g.SetFont(Face(10, clWhite, true));
         g.SetItemIndex(0);
       })},
      {QStringLiteral("tiltott (csak olvasható)"), make([](TBlinkRadioGroup &g) {
         g.SetItemIndex(2);
         g.SetEnabled(false);
       })},
      {QStringLiteral("villog 2 (látható fázis)"), make([](TBlinkRadioGroup &g) {
         g.SetItemIndex(0);
         g.SetBlinking(2);
       })},
  };
}

} // namespace

QWidget *ButtonGalleryPage(bool still) {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(Section(QStringLiteral("Jelölőnégyzet (TBlinkCheckBox) szürke lapon"),
                            CheckBoxCells(still, 0xC0C0C0, clBlack), QSize(170, 56), 0xC0C0C0, 6));
  layout->addWidget(Section(QStringLiteral("Jelölőnégyzet sötétkék lapon, fehér felirattal"),
                            CheckBoxCells(still, 0x602000, clWhite), QSize(170, 56), 0x602000, 6));
  std::vector<TCell> buttons = ButtonCells(still);
  buttons.push_back({QStringLiteral("választógombok, csoport 1, AllowAllUp"), SelectorGroup});
  layout->addWidget(Section(QStringLiteral("Gomb (TBlinkBtn)"), buttons, QSize(200, 70), 0x404040, 5));
  layout->addWidget(Section(QStringLiteral("Rádiócsoport (TBlinkRadioGroup)"), RadioCells(still),
                            QSize(176, 120), 0x808080, 5));
  layout->addStretch();
  return page;
}
