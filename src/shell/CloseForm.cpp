/*
 * Asks whether to close the program and returns the choice as the dialog's result: mrNo, mrIgnore
 * for the task bar, or mrYes. Escape ends it with QDialog's own 0, equal to mrNone, so a caller
 * has to expect a fourth result.
 */
#include "CloseForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvindo {

TCloseForm::TCloseForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CloseForm"));
  setWindowTitle(QStringLiteral("Program bezárása..."));
  setModal(true);
  Label1 = new QLabel(QStringLiteral("Valóban beakarja zárni a programot?"), this);
  NemBtn = new QPushButton(QStringLiteral("&Nem"), this);
  NemBtn->setObjectName(QStringLiteral("NemBtn"));
  TalcaraBtn = new QPushButton(QStringLiteral("&Tálcára"), this);
  TalcaraBtn->setObjectName(QStringLiteral("TalcaraBtn"));
  IgenBtn = new QPushButton(QStringLiteral("&Igen"), this);
  IgenBtn->setObjectName(QStringLiteral("IgenBtn"));
  TalcaraBtn->setDefault(true);
  connect(NemBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(TalcaraBtn, &QPushButton::clicked, this, [this] { done(mrIgnore); });
  connect(IgenBtn, &QPushButton::clicked, this, [this] { done(mrYes); });

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(NemBtn);
  buttons->addWidget(TalcaraBtn);
  buttons->addWidget(IgenBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(buttons);
  // In a QDialog a focused push button takes over Enter, so the focus belongs on the default
  // button as well.
  TalcaraBtn->setFocus();
}

void TCloseForm::keyPressEvent(QKeyEvent *e) {
  // Without a FormHelp the key goes on to QDialog, which also handles Enter and Escape.
  if (e->key() == Qt::Key_F1 && FormHelp) {
    FormHelp(HelpKeyword());
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
