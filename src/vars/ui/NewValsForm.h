// "Új változó táblázat": a table of new variables, one column of the table per name, as many rows
// of each as asked, laid out from a start address. The settings live in the dialog's one-row record
// NewValsT and its column rows OszlopT; "OKÉ" checks them and generates the variables.
#pragma once

#include "MemTable.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSetModel;
class TDm;
class TLookupCombo;
class TRowBinder;

class TNewValsForm : public QDialog {
  Q_OBJECT

 public:
  TNewValsForm(TDm &dm, QWidget *parent = nullptr);
  ~TNewValsForm() override;

  TMemTable NewValsT;
  TMemTable OszlopT;

  // How a message reaches the user (a message box unless replaced).
  std::function<void(const QString &text)> ShowMessage;
  // Opens a help topic by its keyword.
  std::function<void(const QString &keyword)> Help;

  TLookupCombo *PlcCombo;
  QLineEdit *BlockEdit, *StartAddressEdit, *RowCountEdit, *SizeEdit;
  QComboBox *FCodeCombo;
  QTableView *ColumnGrid;
  QLabel *TotalLabel;
  QPushButton *OkBtn, *CancelBtn;

  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void AppendEmptyColumns();
  void AddressPlaceChanged();
  void UpdateTotal();
  // The checks and the generation of "OKÉ"; false keeps the dialog open.
  bool Generate();

  TDm &dm;
  TRowBinder *binder;
  TDataSetModel *columns;
};

} // namespace tarvindo
