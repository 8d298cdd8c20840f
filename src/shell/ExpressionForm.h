// The expression builder: the text of one expression column in a multi-line editor, checked at
// every keystroke, with the system variables, operators, functions and the project's variables
// to insert. Made at its first use and kept for the rest of the run.
#pragma once

#include "ExpressionCheck.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace tarvindo {

class TDataSet;
class TDataSetModel;
class TDm;
class TFilterGrid;

// What the builder asks of the station besides the check.
class IExpressionHost : public IExpressionCheck {
 public:
  // Refreshes the station's PLC system variables.
  virtual void SetPlcErrors() = 0;
  // The names of the PLCs of the PLC list, in list order.
  virtual QStringList PlcNames() = 0;
  // "Új változó": the new-variable dialog; 'sender' is the builder when the name comes from its
  // text, the button when it does not.
  virtual void UjValueBtnClick(QObject *sender) = 0;
  // The help handler.
  virtual void HH(const QString &keyword) = 0;
};

class TExpressionForm : public QDialog {
  Q_OBJECT

 public:
  // The operator and function lists, as offered.
  static const QStringList &OperatorItems();
  static const QStringList &FunctionItems();
  // The first items of the system variables, always offered.
  static const QStringList &FixedSysVars();
  // What an operator or function item inserts (empty: nothing).
  static QString OperatorText(const QString &item);
  static QString FunctionText(const QString &item);
  // 'text' without its last token (a run of letters, digits, "_", ".", "," and characters outside
  // ASCII) or without its last run of other characters, after trailing blanks are dropped.
  static QString WithoutLastToken(const QString &text);

  // FormCreate: the size, position and filter row kept in the program's ini file.
  TExpressionForm(TDm &dm, IExpressionHost &host, QWidget *parent = nullptr);
  ~TExpressionForm() override;

  QString FieldName;
  // The column takes a single variable: the operator and function lists are off and a variable
  // replaces the whole text.
  bool OnlyOne = false;
  // The last check failed.
  bool TextInError() const { return textInError; }

  QPlainTextEdit *Edit1;
  QLabel *ErrLine;
  QPushButton *cyBitBtn1; // "OKÉ"
  QPushButton *cyBitBtn4; // "Vissza"
  QPushButton *cyBitBtn3; // "Új változó"
  QListWidget *SysVars;
  QLabel *OperatorsLabel;
  QListWidget *Operators;
  TFilterGrid *VarGrid;
  QTableView *VarView;
  QLabel *FunctionsLabel;
  QListWidget *FuncList;
  QSplitter *Splitter;

  void Edit1Change();
  void cyBitBtn3Click();
  void cyBitBtn4Click();
  void SysVarsDblClick();
  void OperatorsDblClick();
  void FuncListDblClick();
  // 'row' is a row of VarView.
  void VarViewCellDblClick(int row);

  // FormClose: whatever closes the builder offers the new-variable dialog while the text is in
  // error; the placement and the filter row are stored.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override; // FormShow
  void keyPressEvent(QKeyEvent *e) override;
  bool event(QEvent *e) override;

 private:
  void FormShow();
  void Insert(const QString &text);
  void LoadPlacement();
  void StorePlacement();

  TDm &dm;
  IExpressionHost &host;
  TDataSetModel *varRows;
  bool textInError = false;
};

// Opens 'form' modally on the text of the field 'fieldName' of 'dataSet'; on "OKÉ" the text goes
// into the field, the dataset put into edit mode first unless it is being edited or inserted
// (posting is the caller's). Any failure leaves the field as it was, without a message.
void EditFieldExpression(TExpressionForm &form, TDataSet &dataSet, const QString &fieldName, bool onlyOne);

} // namespace tarvindo
