// "Változó adatai": the dialog of one variable. Its editors write into the record NewValuesT that
// the caller prepared (PrepareNewValue, PrepareValueRecord); only "OKÉ" stores it into ValuesSetsT,
// as a change of the variable the dialog was opened on or as one or more new variables.
#pragma once

#include <QDialog>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvindo {

class TDataSet;
class TDm;
class TLookupCombo;
class TNumberEdit;
class TRowBinder;

class TNewValueForm : public QDialog {
  Q_OBJECT

 public:
  TNewValueForm(TDm &dm, QWidget *parent = nullptr);
  ~TNewValueForm() override;

  // True: the record becomes new variables; false: it changes the current variable of
  // ValuesSetsT, whose ID is remembered now. Shows the multiplication only for new ones.
  void SetUjAdat(bool on);
  bool UjAdat() const { return ujAdat; }

  // How a message reaches the user (a message box unless replaced).
  std::function<void(const QString &text)> ShowMessage;
  // Opens a help topic by its keyword.
  std::function<void(const QString &keyword)> Help;
  // The expression builder on a field of a dataset.
  std::function<void(TDataSet &dataSet, const QString &fieldName)> EditExpression;

  TLookupCombo *PlcCombo;
  QLineEdit *BlockEdit, *NameEdit, *LongNameEdit;
  QComboBox *TypeCombo, *FCodeCombo, *SaveFlagCombo, *VarTypeCombo;
  TNumberEdit *WordNoEdit, *BitNoEdit, *ScaleEdit, *LifeSignEdit, *RightsEdit, *MultiEdit;
  QLineEdit *WrAddrEdit;
  QToolButton *WrAddrUp, *WrAddrDown, *ExpressionBtn;
  QLineEdit *ExpressionEdit, *MinimumEdit, *MaximumEdit, *PrefixEdit, *SuffixEdit;
  QCheckBox *WriteToPlcBox, *ReadOnlyBox;
  TLookupCombo *SaveLinkCombos[3];
  QPushButton *OkBtn, *CancelBtn;

  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  // A new PLC or address space: the first free address there.
  void AddressPlaceChanged();
  void TypeChanged();
  void StepWrAddr(int step);
  void OpenExpression();
  // The checks and the store of "OKÉ"; false keeps the dialog open.
  bool StoreRecord();

  TDm &dm;
  TDataSet &record;
  TRowBinder *binder;
  QWidget *multiRow;
  bool ujAdat = true;
  QVariant fid;
};

} // namespace tarvindo
