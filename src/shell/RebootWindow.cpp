#include "RebootWindow.h"

#include "DialogButtons.h"
#include "StartUp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvindo {

TRebootWindow::TRebootWindow(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RebootWindow"));
  cxLabel1 = new QLabel(QStringLiteral("A számítógép újraindítása "), this);
  cxLabel3 = new QLabel(QString::number(RebootTime), this);
  cxLabel2 = new QLabel(QStringLiteral("másodperc múlva..."), this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 60);
  ProgressBar1->setValue(60);
  ProgressBar1->setTextVisible(false);
  BitBtn1 = NewCancelButton(this);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto *line = new QHBoxLayout;
  line->addWidget(cxLabel1);
  line->addWidget(cxLabel3);
  line->addWidget(cxLabel2);
  line->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addWidget(ProgressBar1);
  layout->addWidget(BitBtn1, 0, Qt::AlignRight);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TRebootWindow::Timer1Timer);
  Timer1->start();
}

void TRebootWindow::Timer1Timer() {
  --RebootTime;
  ProgressBar1->setValue(qMax(RebootTime, 0));
  cxLabel3->setText(QString::number(RebootTime));
  if (RebootTime <= 0)
    RebootComputer();
}

} // namespace tarvindo
