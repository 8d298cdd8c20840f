/*
 * The memo edits the Hint column directly in the caller's row, so cancelling has to undo rather
 * than skip a write. showEvent takes a snapshot of the column and loads the memo; done puts that
 * snapshot back on every result but Accepted.
 */
#include "HintEditForm.h"

#include "DataSet.h"
#include "DialogButtons.h"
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
  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"), TEnterKey::NoButton);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  layout->addLayout(OkCancelRow(okCancel));
  resize(360, 180);
}

void THintEditForm::showEvent(QShowEvent *e) {
  // Taken at each show, so a window opened again goes back to the hint of that opening.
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
  // Restored before the base class closes the dialog, and only while the binder reports the row as
  // being edited.
  if (result != QDialog::Accepted && binder->Editing())
    controlsT.FieldByName("Hint").SetValue(Text);
  QDialog::done(result);
}

} // namespace tarvindo
