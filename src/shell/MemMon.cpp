#include "MemMon.h"

#include "MemStatus.h"

#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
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
  if (!mainForm)
    return;
  // Outer sizes, the window manager's frames included once they are known.
  const QSize own = frameGeometry().size();
  const QSize main = mainForm->frameGeometry().size();
  QPoint at(main.width() - own.width() - 20, main.height() - own.height() - 20);
  // Never partly off the screen, whatever the frames or the screen's size.
  if (const QScreen *s = mainForm->screen()) {
    const QRect avail = s->availableGeometry();
    at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() + 1 - own.width())));
    at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() + 1 - own.height())));
  }
  move(at);
}

} // namespace tarvindo
