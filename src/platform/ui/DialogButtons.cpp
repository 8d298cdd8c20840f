#include "DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarvindo {

TOkCancelButtons NewOkCancelButtons(QDialog *dialog, const QString &okCaption, TEnterKey enter) {
  TOkCancelButtons b{new QPushButton(okCaption, dialog), nullptr};
  b.Ok->setObjectName(QStringLiteral("OkBtn"));
  if (enter == TEnterKey::Ok)
    b.Ok->setDefault(true);
  b.Cancel = new QPushButton(QStringLiteral("Mégse"), dialog);
  b.Cancel->setObjectName(QStringLiteral("CancelBtn"));
  if (enter == TEnterKey::NoButton) {
    b.Ok->setAutoDefault(false);
    b.Cancel->setAutoDefault(false);
  }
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
