// The line at the foot of the bar graph's and the gauge's dialog: a read-only object jumps on a
// click (a map page, a trend page, a popup trend of a saved variable or a URL), a settable one has
// access rights instead. Both share the place, so one of the two shows at a time.
#pragma once

#include <QObject>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace tarvindo {

class TLookupCombo;
class TNumberEdit;
class TDataSet;
class TDm;
class TPropertyDialog;
class TRowBinder;
class TSqlQuery;
class TVars;

class TJumpLine : public QObject {
  Q_OBJECT

 public:
  // The widgets go into 'grid' at 'row'; 'readOnly' is the dialog's "Csak olvasható".
  TJumpLine(TPropertyDialog &dialog, TDm &dm, const TVars &vars, QCheckBox *readOnly, QGridLayout *grid,
            int row);
  ~TJumpLine() override;

  QCheckBox *ReadOnlyCheck;
  QLabel *JumpLabel;          // "Ugrás"
  QComboBox *ButtonModeCombo; // -> ClickOperation
  QLabel *TargetLabel;        // the target's name, or "Jogok"
  TLookupCombo *TerkepSelectCombo;
  QPlainTextEdit *Url;     // -> URL
  TNumberEdit *RightsEdit; // "Jogok" -> Rights

  // "Csak olvasható" clicked (and once at creation): the jump, or the rights.
  void ReadOnlyClick();
  // The jump list changed: the target's label, list and memo.
  void ButtonModeComboChange();

 private:
  TPropertyDialog &dialog;
  TDm &dm;
  const TVars &vars;
  std::unique_ptr<TSqlQuery> savedVars;
};

// On OK of a settable object (ReadOnly false) whose value text names no variable: asks whether to
// correct it; true for Yes, when the dialog stays open.
bool AskExpressionCorrection(TDm &dm, TDataSet &controls, QWidget *parent);

// Shows the jump target of the jump list's item 'index' (1 map, 2 chart, 3 popup trend of a saved
// variable, 4 address): the target's label, its list bound to its column of the binder's row, and
// the address memo 'url'. For the popup trend a variable no saved one has is dropped and an empty
// choice takes the saved variable CaptionValue names. 'savedVars' (ValuesSets rows with SaveFlag at
// least 0) is opened at its first use and kept by the dialog.
void ShowJumpTarget(int index, TRowBinder &binder, TDm &dm, const TVars &vars, QLabel *targetLabel,
                    TLookupCombo *targets, QWidget *url, std::unique_ptr<TSqlQuery> &savedVars);

} // namespace tarvindo
