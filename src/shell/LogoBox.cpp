#include "LogoBox.h"

#include "Schema.h"
#include "StartUp.h"
#include "WindowTools.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvindo {

TLogoBox *LogoBox = nullptr;

TLogoBox::TLogoBox(QWidget *parent)
    // A splash: no frame of the window manager, no buttons to minimise or close it.
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("LogoBox"));
  setWindowTitle(QStringLiteral("Névjegy"));
  Image1 = new QLabel(this);
  Image1->setPixmap(QPixmap(QStringLiteral(":/tarvindo/logo.png")));
  ProductName = new QLabel(QStringLiteral("Tarvindo"), this);
  QFont big = ProductName->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  ProductName->setFont(big);
  Version = new QLabel(QStringLiteral(TARVINDO_VERSION), this);
  DateLabel = new QLabel(QStringLiteral(__DATE__), this);
  Maker = new QLabel(QStringLiteral("A Tarvindo fejlesztői"), this);
  PBar = new QProgressBar(this);
  PBar->setOrientation(Qt::Vertical);
  PBar->setRange(0, 100);
  PBar->setValue(0);
  PBar->setTextVisible(false);
  Info = new QLabel(this);

  auto *texts = new QVBoxLayout;
  texts->addWidget(Image1);
  texts->addWidget(ProductName);
  texts->addWidget(Version);
  texts->addWidget(DateLabel);
  texts->addWidget(Maker);
  texts->addStretch();
  texts->addWidget(Info);
  // Without a window frame the box draws its own edge.
  auto *edge = new QFrame(this);
  edge->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto *layout = new QHBoxLayout(edge);
  layout->addLayout(texts, 1);
  layout->addWidget(PBar);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(edge);
  resize(420, 240);
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());

  LogoBox = this;
  SetLogoBoxHook([this](const QString &text, int steps) { SetInf(text, steps); });
  SetLogoBoxPositionHook([this] { return PBar->value(); });
  // Each table the start-up opens is one step of the bar.
  SetOpenTableProgress([](const QString &text) { LogoBoxSetInf(text, 1); });
}

TLogoBox::~TLogoBox() {
  if (LogoBox == this) {
    LogoBox = nullptr;
    SetLogoBoxHook({});
    SetLogoBoxPositionHook({});
  }
  if (!LogoBox)
    SetOpenTableProgress({});
}

void TLogoBox::SetInf(const QString &text, int steps) {
  Info->setText(text);
  PBar->setValue(qBound(PBar->minimum(), PBar->value() + steps, PBar->maximum()));
  repaint();
  // The start-up keeps the thread busy between two steps: the windows follow the window system
  // here, so none of them is left an empty frame.
  PaintPendingWindows();
}

} // namespace tarvindo
