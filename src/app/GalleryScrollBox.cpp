#include "GalleryScrollBox.h"

#include "AbrakFont.h"
#include "BlinkShape.h"
#include "BlinkText.h"
#include "Cso.h"
#include "GalleryPanel.h"
#include "Led.h"
#include "RaScrollBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace tarvindo;

namespace {

constexpr TColor SheetColor = 0x603010; // dark blue
const QSize Window(300, 220);

// A box that goes to its scroll position when first shown: the range comes with the first layout.
class TScrolledBox : public TRaScrollBox {
 public:
  TScrolledBox(const QPoint &at, QWidget *parent) : TRaScrollBox(parent), at_(at) {}

 protected:
  void showEvent(QShowEvent *e) override {
    TRaScrollBox::showEvent(e);
    if (scrolled_)
      return;
    scrolled_ = true;
    horizontalScrollBar()->setValue(at_.x());
    verticalScrollBar()->setValue(at_.y());
  }

 private:
  QPoint at_;
  bool scrolled_ = false;
};

TFont WhiteText(int size) {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = size;
  font.Color = clWhite;
  font.Bold = true;
  return font;
}

TBlinkShape *Shape(QWidget *page, const QRect &r, TShapeType kind, TColor from, TColor to) {
  auto *s = new TBlinkShape(page);
  s->setObjectName(QStringLiteral("Alakzat"));
  s->SetBounds(r.x(), r.y(), r.width(), r.height());
  s->SetShape(kind);
  s->SetAbraColor(from);
  s->SetToColor(to);
  s->SetGradientMode(1);
  return s;
}

void Lamp(QWidget *page, const QRect &r, bool active) {
  auto *led = new TLed(page);
  led->setObjectName(QStringLiteral("Lampa"));
  led->SetBounds(r.x(), r.y(), r.width(), r.height());
  led->SetShape(tst_Circle);
  led->SetTransparent(true);
  led->SetActive(active);
}

void Text(QWidget *page, const QRect &r, const QString &caption) {
  auto *t = new TBlinkText(page);
  t->setObjectName(QStringLiteral("Szoveg"));
  t->SetBounds(r.x(), r.y(), r.width(), r.height());
  t->SetTransparent(true);
  t->SetFont(WhiteText(11));
  t->SetCaption(caption);
}

void Pipe(QWidget *page, const QRect &r) {
  auto *o = new TCso(page);
  o->setObjectName(QStringLiteral("Cso"));
  o->SetBounds(r.x(), r.y(), r.width(), r.height());
  o->SetAbraColor(0x4080C0);
}

// The same page in every box, 750 x 510, its objects where the page builder would put them.
void FillPage(QWidget *page) {
  Shape(page, QRect(20, 20, 110, 80), tst_Circle, 0x00A000, 0x80FF80);
  auto *rounded = Shape(page, QRect(160, 30, 120, 70), tst_RoundRectangle, 0x0060E0, 0x60C0FF);
  rounded->SetRadius(24);
  Shape(page, QRect(310, 20, 90, 90), tst_Triangle, 0x00B0D0, 0x80F0FF);
  Lamp(page, QRect(30, 130, 44, 44), true);
  Lamp(page, QRect(90, 130, 44, 44), false);
  Text(page, QRect(150, 138, 170, 30), QStringLiteral("1. tartály"));
  Pipe(page, QRect(20, 200, 404, 24));
  Pipe(page, QRect(400, 120, 24, 320));
  auto *arrow = Shape(page, QRect(560, 380, 140, 90), tst_Polygon, 0x2020D0, 0x8080FF);
  arrow->SetPolygonPoints({QPoint(0, 24), QPoint(90, 24), QPoint(90, 0), QPoint(140, 45), QPoint(90, 90),
                           QPoint(90, 66), QPoint(0, 66)});
  Lamp(page, QRect(710, 400, 40, 40), true);
  Text(page, QRect(540, 480, 210, 30), QStringLiteral("a lap vége (750, 510)"));
}

QWidget *View(const QString &caption, TRaScrollBox *box, QWidget *parent) {
  auto *cell = new QWidget(parent);
  auto *layout = new QVBoxLayout(cell);
  auto *sheet = new TPagePanel(SheetColor, cell);
  sheet->setFixedSize(Window);
  box->setParent(sheet);
  box->setGeometry(QRect(QPoint(0, 0), Window));
  FillPage(box->Page());
  layout->addWidget(sheet);
  auto *label = new QLabel(caption, cell);
  label->setAlignment(Qt::AlignHCenter);
  layout->addWidget(label);
  return cell;
}

} // namespace

QWidget *ScrollBoxGalleryPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("<b>Térképlap</b>: a 750 × 510-es lap nagyobb az ablakánál; "
                                              "az objektumok átlátszó részein a lap színe látszik."),
                               page));
  auto *row = new QHBoxLayout;
  row->addWidget(View(QStringLiteral("alapállás, ezüst keret"), new TRaScrollBox, page));
  // As far as the page goes: the positions are kept within the scroll range.
  auto *scrolled = new TScrolledBox(QPoint(10000, 10000), nullptr);
  scrolled->SetBorderColor(0x00FFFF);
  row->addWidget(View(QStringLiteral("a lap végére görgetve, sárga keret"), scrolled, page));
  auto *bare = new TRaScrollBox;
  bare->SetBorderStyle(bsNone);
  row->addWidget(View(QStringLiteral("keret nélkül"), bare, page));
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  return page;
}
