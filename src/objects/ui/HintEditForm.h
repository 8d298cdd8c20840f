// The hint editor: a small borderless window centred on the main window, in which the property
// dialogs edit the Hint column of the object's row. The memo writes into the row as the user types;
// "Mégse" puts back the hint the row had when the window opened.
#pragma once

#include <QDialog>
#include <QVariant>

class QPlainTextEdit;
class QPushButton;

namespace tarvindo {

class TDataSet;
class TRowBinder;

class THintEditForm : public QDialog {
  Q_OBJECT

 public:
  // 'controlsT': the row being edited; 'parent': the calling dialog.
  THintEditForm(TDataSet &controlsT, QWidget *parent);

  QPlainTextEdit *Memo;
  QPushButton *OkBtn;     // "OKÉ"
  QPushButton *CancelBtn; // "Mégse"
  // The hint as it was when the window opened (null when the row had none).
  QVariant Text;

  // FormClose: on cancel the row's hint is put back.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override; // FormShow

 private:
  TDataSet &controlsT;
  TRowBinder *binder;
};

} // namespace tarvindo
