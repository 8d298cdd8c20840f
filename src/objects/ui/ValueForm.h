// The value display's dialog ("Érték kijelző"): the value expression with its result line, the
// header, the shape and gradient, the two groups of alignment buttons, the jump of a click or the
// rights of a value entry, and the limits, format, prefix, suffix, read-only flag and rights either
// of the object itself or of the displayed variable, whose ValuesSets row the dialog edits in place
// and takes over into the object on OK.
#pragma once

#include "PropertyDialog.h"

#include <QHash>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace tarvindo {

class TExpressionEdit;
class TLookupCombo;
class TNumberEdit;
class TSqlQuery;

class TValueForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // FormCreate. 'parent': the main window.
  TValueForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TValueForm() override;

  TDataSet &ValuesSetsT;

  QTabWidget *Pages; // "Működés", "Színek", "Interpoláció"
  QWidget *InterPolacioTab;
  TExpressionEdit *Expression; // "Kijelzendő érték" -> CaptionValue
  QLabel *ErrLine;             // the value expression's result
  TLookupCombo *Gradiens;      // -> Alignment
  // The header buttons (tags 1, 2, 3) and the value buttons (tags 4, 5, 6).
  std::array<QToolButton *, 6> AlignButtons{};
  QComboBox *ButtonModeCombo; // "Ugrás" -> ClickOperation
  QLabel *UgrasLabel;
  QLabel *cxLabel13; // the jump target's name, or "Jogok"
  TLookupCombo *TerkepSelectCombo;
  QPlainTextEdit *Url;
  QCheckBox *CaptionToColorCheck; // "Szín animációba másolja a változót"
  QCheckBox *CaptionToPopupCheck; // "Felugró grafikonba másolja a változót"
  QTabWidget *FormatPages;
  QWidget *ToVarTab;           // "Változóhoz tartozó értékek": the variable's row
  QWidget *ToCtrlTab;          // "Egyedi értékek": the object's own row
  QCheckBox *ReadOnlyCheck;    // the object's own "Csak olvasható"
  TNumberEdit *RightsEdit;     // the object's own "Jogok"
  QCheckBox *VarReadOnlyCheck; // the variable's "Csak olvasható"

  // The editor of 'field' of the object's row; nullptr when there is none.
  QWidget *Editor(const QString &field) const { return editors.value(field, nullptr); }
  // The editor of 'field' of the variable's row on the variable tab.
  QWidget *VarEditor(const QString &field) const { return varEditors.value(field, nullptr); }
  // The variable tab edits a ValuesSets row (DataSource2 bound).
  bool VariableLinked() const { return varLinked; }
  // The variable tab is among the tabs shown.
  bool VariableTabShown() const;

  // The value expression changed (and once at show): the copies into the colour animation and the
  // popup trend, the variable tab and the variable's row.
  void ExpressionPropertiesEditValueChanged();
  // The jump list changed: the target's label, list and memo.
  void ButtonModeComboChange();
  // Either "Csak olvasható" clicked (and at show): the jump or the rights of a value entry.
  void ReadOnlyClick();
  // An alignment button of tag 1 to 6.
  void SpeedButton1Click(int tag);
  // The gradient chosen: the interpolation tab exactly for "Interpolált".
  void GradiensPropertiesEditValueChanged();

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  void FormClosed() override;
  void done(int result) override;

 private:
  QWidget *BuildWorkTab();
  QWidget *BuildFormatPages(QWidget *parent);
  QWidget *BuildColorsTab();
  QWidget *BuildInterpolationTab();
  // The variable's row bound to the variable tab, or nothing.
  void SetVariableLink(bool linked);
  // The variable's row left without what the dialog typed into it.
  void CancelVariableEdit();
  // On OK with the variable tab active: the variable's row posted and its values copied into the
  // object; false when the post failed (and was told).
  bool TakeVariableValues();
  void PressAlignButtons();
  TSqlQuery *SavedVars();

  TRowBinder *varBinder;
  bool varLinked = false;
  QHash<QString, QWidget *> editors;
  QHash<QString, QWidget *> varEditors;
  QButtonGroup *headerGroup;
  QButtonGroup *valueGroup;
  std::unique_ptr<TSqlQuery> savedVars;
};

} // namespace tarvindo
