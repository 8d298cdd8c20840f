#include "MemMon.h"

#include "MemStatus.h"

#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace tarvindo {

TfrmMemMon::TfrmMemMon(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmMemMon"));
  setWindowTitle(QStringLiteral("ExceptionLog"));
  auto *layout = new QVBoxLayout(this);
  lbExceptions = new QListWidget(this);
  lbExceptions->setObjectName(QStringLiteral("lbExceptions"));
  Button1 = new QPushButton(QStringLiteral("Get Memory Status"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  layout->addWidget(lbExceptions);
  layout->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, &TfrmMemMon::Button1Click);
  resize(360, 200);
}

QString TfrmMemMon::MemoryFigure() {
  const qint64 bytes = MemoryInUse();
  if (bytes <= 0)
    return QString();
  return QLocale(QLocale::Hungarian, QLocale::Hungary).toString(bytes);
}

void TfrmMemMon::AddLine(const QString &line) {
  lbExceptions->addItem(line);
  lbExceptions->setCurrentRow(lbExceptions->count() - 1);
}

void TfrmMemMon::ApplicationEvents1Exception(QObject *sender, const QString &message) {
  Q_UNUSED(sender);
  AddLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + QStringLiteral(" | ") + message +
          QStringLiteral(" [MU: ") + MemoryFigure() + QStringLiteral("]"));
}

void TfrmMemMon::Button1Click() {
  AddLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + QStringLiteral(" | GetMemStatus ") +
          QStringLiteral("[MU: ") + MemoryFigure() + QStringLiteral("]"));
}

void TfrmMemMon::PlaceBy(const QWidget *mainForm) {
  if (mainForm)
    move(mainForm->width() - width() - 20, mainForm->height() - height() - 20);
}

} // namespace tarvindo
