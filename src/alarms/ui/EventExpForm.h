// The dialog "Esemény feltétel adatai": one event condition (a row of EventExp) edited in a memory
// row of its own, MemExpT, and written to the conditions only when closed with "OKÉ". The switch-on
// and switch-off expressions open the expression builder; the alarm boxes put the scan counts back
// to their defaults.
#pragma once

#include "MemTable.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tarvindo {

class IAlarmExpressions;
class TDm;

class TEventExpForm : public QDialog {
  Q_OBJECT

 public:
  // FormCreate: ExpT is the conditions table (EventExpT) of 'dm'; the event groups and the map
  // pages of the drop-down lists are its EventGroupT and MapsT. 'expressions' opens the builder.
  TEventExpForm(TDm &dm, IAlarmExpressions &expressions, QWidget *parent = nullptr);
  // The same over the conditions 'expT' (a list of conditions kept elsewhere, such as a block's).
  TEventExpForm(TDm &dm, TDataSet &expT, IAlarmExpressions &expressions, QWidget *parent = nullptr);
  ~TEventExpForm() override;

  // A new condition (with CopyAdat a copy of the current one) or the current one.
  bool UjAdat = false;
  bool CopyAdat = false;
  TDataSet &ExpT;
  // The condition being edited: the columns of a condition but its ID. The expressions are memos
  // as in EventExp, so that a long expression written in the grid comes back whole.
  TMemTable MemExpT;
  // The help of a keyword ("eseményfeltételekmegadása" for F1).
  std::function<void(const QString &keyword)> FormHelp;

  // FormShow (at the first show): a new row with the defaults of a plain event whose end is logged,
  // in the event group current in EventGroupT; editing or copying fills it from the current
  // condition. Changes no scan count.
  void FormShow();
  // The expression builder on ExpOn (edit 1) and ExpOff (edit 2) of MemExpT.
  void cxDBButtonEdit1PropertiesButtonClick();
  void cxDBButtonEdit2PropertiesButtonClick();
  // After a change of the start's boxes (alarm, phone, inactive): the start's scan count 5 with an
  // alarm, else 0. After a change of the end's boxes (alarm, logged, phone): the same for the end's.
  void cxDBCheckBox1PropertiesChange();
  void cxDBCheckBox2PropertiesChange();

  // FormClose: "OKÉ" appends the condition (new or copied) or edits the current one, copies the
  // dialog's row into it and posts; a refused post keeps the window open with the message. Any
  // other close writes nothing.
  void done(int result) override;

  QComboBox *EventGroupCombo;
  QLineEdit *ExpOnEdit;
  QToolButton *ExpOnBtn;
  QPlainTextEdit *StrOnMemo;
  QCheckBox *AlarmOnCheck;
  QCheckBox *AlarmOnPhoneCheck;
  QSpinBox *AlarmOnScanSpin; // empty (its minimum, -1) for no value
  QLineEdit *ExpOffEdit;
  QToolButton *ExpOffBtn;
  QPlainTextEdit *StrOffMemo;
  QCheckBox *AlarmOffCheck;
  QCheckBox *AlarmOffPhoneCheck;
  QCheckBox *EventOffCheck;
  QSpinBox *AlarmOffScanSpin;
  QComboBox *MapCombo;
  QSpinBox *ReCanAlarmMinSpin;
  QCheckBox *InactiveCheck;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  // The controls show MemExpT's row.
  void LoadControls();
  void SetField(const char *field, const QVariant &value);
  void EditExpression(const char *field, QLineEdit *edit);
  void BindCheck(QCheckBox *check, const char *field, void (TEventExpForm::*after)());
  void BindSpin(QSpinBox *spin, const char *field);
  void BindMemo(QPlainTextEdit *memo, const char *field);

  TDm &dm;
  IAlarmExpressions &expressions;
  bool shown = false;
  bool loading = false;
};

} // namespace tarvindo
