#include "LogoBox.h"

#include "StartUp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tarvindo {

TLogoBox *LogoBox = nullptr;

TLogoBox::TLogoBox(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LogoBox"));
  setWindowTitle(QStringLiteral("Névjegy"));
  Image1 = new QLabel(this);
  ProductName = new QLabel(QStringLiteral("Tarvindo"), this);
  QFont big = ProductName->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  ProductName->setFont(big);
  Version = new QLabel(QStringLiteral(TARVINDO_VERSION), this);
  DateLabel = new QLabel(QStringLiteral(__DATE__), this);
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
  texts->addStretch();
  texts->addWidget(Info);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(texts, 1);
  layout->addWidget(PBar);
  resize(420, 240);

  LogoBox = this;
  SetLogoBoxHook([this](const QString &text, int steps) { SetInf(text, steps); });
}

TLogoBox::~TLogoBox() {
  if (LogoBox == this) {
    LogoBox = nullptr;
    SetLogoBoxHook({});
  }
}

void TLogoBox::SetInf(const QString &text, int steps) {
  Info->setText(text);
  PBar->setValue(qBound(PBar->minimum(), PBar->value() + steps, PBar->maximum()));
  repaint();
}

} // namespace tarvindo
