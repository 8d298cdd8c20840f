// The bar graph dialog ("Szint jelző"): six live previews that choose the direction and the
// scale's side at a click, the jump of a read-only bar or the rights of a settable one, the five
// sector colours with their four switch points, and on OK the question whether a settable bar
// bound to an expression should be corrected.
#pragma once

#include "PropertyDialog.h"

#include <QHash>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace tarvindo {

class TBarGraph;
class TExpressionEdit;
class TJumpLine;

class TBarGraphForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // FormCreate. 'parent': the main window.
  TBarGraphForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TBarGraphForm() override;

  QTabWidget *Pages;                      // "Általános", "Színek"
  std::array<TBarGraph *, 6> BarGraphs{}; // BarGraph0 .. BarGraph5
  QComboBox *Horizontal;                  // "Irány" -> DisplayContent
  QComboBox *AlignmentCombo;              // "Igazítás" -> Alignment
  QLabel *ResultLabel;                    // under "Skála érték"
  QCheckBox *ReverseCheck;                // "Fordított skála"
  QCheckBox *SectorsCheck;                // "Szektorok"
  QCheckBox *ScaleLinesCheck;             // "Skála vonalak"
  QCheckBox *TransparentCheck;            // "Átlátszó háttér"
  QCheckBox *NoFrameCheck;                // "Keret nélkül"
  QCheckBox *ColorBarCheck;               // "Színválasztó"
  QCheckBox *ReadOnlyCheck;               // "Csak olvasható"
  QCheckBox *ToColorCheck;                // "Szín animációba másolja a változót"
  QCheckBox *ToPopupCheck;                // "Felugró grafikonba másolja a változót"
  TJumpLine *Jump;

  // The expression editor of 'field'; nullptr when there is none.
  TExpressionEdit *Expression(const QString &field) const { return expressions.value(field, nullptr); }

  // A click on the preview 'number': its direction and scale side.
  void BarGraph1Click(int number);
  // "Irány" or "Igazítás" changed: the preview of the row's choice marked, the others greyed.
  void HorizontalChange();
  // The six check boxes on every preview.
  void ApplyChecks();
  // "Skála érték" typed in: the copies that follow it.
  void ExpressionPropertiesEditValueChanged();

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  bool CloseRefused() override;

 private:
  QWidget *BuildGeneralTab();
  QWidget *BuildColorsTab();
  QCheckBox *Check(QWidget *parent, const QString &caption, const QString &field);
  TExpressionEdit *Expr(QWidget *parent, const QString &field);

  QHash<QString, TExpressionEdit *> expressions;
};

} // namespace tarvindo
