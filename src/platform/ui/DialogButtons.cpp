#include "DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarvindo {

QPushButton *NewCancelButton(QWidget *window) {
  auto *cancel = new QPushButton(QStringLiteral("Mégse"), window);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  return cancel;
}

TOkCancelButtons NewOkCancelPair(QWidget *window, const QString &okCaption, TEnterKey enter) {
  TOkCancelButtons b{new QPushButton(okCaption, window), nullptr};
  b.Ok->setObjectName(QStringLiteral("OkBtn"));
  if (enter == TEnterKey::Ok)
    b.Ok->setDefault(true);
  b.Cancel = NewCancelButton(window);
  if (enter == TEnterKey::NoButton) {
    b.Ok->setAutoDefault(false);
    b.Cancel->setAutoDefault(false);
  }
  return b;
}

TOkCancelButtons NewOkCancelButtons(QDialog *dialog, const QString &okCaption, TEnterKey enter) {
  const TOkCancelButtons b = NewOkCancelPair(dialog, okCaption, enter);
  QObject::connect(b.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(b.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return b;
}

QHBoxLayout *OkCancelRow(const TOkCancelButtons &buttons) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(buttons.Ok);
  row->addWidget(buttons.Cancel);
  return row;
}

} // namespace tarvindo
