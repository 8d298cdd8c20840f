#include "HintEditForm.h"

#include "DataSet.h"
#include "RowBinder.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvindo {

THintEditForm::THintEditForm(TDataSet &controlsT, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint), controlsT(controlsT),
      binder(new TRowBinder(controlsT, this)) {
  setObjectName(QStringLiteral("HintEditForm"));
  setWindowTitle(QStringLiteral("Súgó"));
  auto *layout = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  binder->BindMemo(Memo, QStringLiteral("Hint"));
  layout->addWidget(Memo, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setAutoDefault(false);
  CancelBtn = new QPushButton(QStringLiteral("Mégse"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setAutoDefault(false);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  resize(360, 180);
}

void THintEditForm::showEvent(QShowEvent *e) {
  Text = controlsT.Active() ? controlsT.FieldByName("Hint").AsVariant() : QVariant();
  binder->Load();
  // Centred on the main window: the top-level window of the dialog that opened this one.
  const QWidget *opener = parentWidget();
  const QWidget *main = opener && opener->parentWidget() ? opener->parentWidget()->window()
                                                         : (opener ? opener->window() : nullptr);
  if (main)
    move(main->frameGeometry().center() - rect().center());
  QDialog::showEvent(e);
  Memo->setFocus();
}

void THintEditForm::done(int result) {
  if (result != QDialog::Accepted && binder->Editing())
    controlsT.FieldByName("Hint").SetValue(Text);
  QDialog::done(result);
}

} // namespace tarvindo
