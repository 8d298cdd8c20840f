// The gauge dialog ("Mérő óra"): a large preview gauge whose pointer runs with the clock's second,
// six small presets that choose the start and end angle at a click, the angles kept within one
// turn, the preview's scale, sectors and colours from the row, and the jump or the rights and the
// question on OK as the bar graph dialog has them.
#pragma once

#include "PropertyDialog.h"

#include <QHash>
#include <QTime>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QTimer;

namespace tarvindo {

class TBlinkGauge;
class TExpressionEdit;
class TJumpLine;
class TNumberEdit;

class TMeterForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // The start and end angle of each preset, in order.
  static const std::array<std::pair<int, int>, 6> &Presets();

  // FormCreate. 'parent': the main window.
  TMeterForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TMeterForm() override;

  QTabWidget *Pages;       // "General", "Színek"
  TBlinkGauge *TesztGauge; // the large preview
  std::array<TBlinkGauge *, 6> PresetGauges{};
  QWidget *PreviewPanel;
  QLabel *ResultLabel;         // under "Kijelzett érték"
  TNumberEdit *StartAngleEdit; // "Start szög"
  TNumberEdit *EndAngleEdit;   // "Záró szög"
  QCheckBox *ReverseCheck;     // "Óramutató járásával ellenkező irányba forog"
  QCheckBox *KarimaCheck;      // "Karima"
  QCheckBox *SectorsCheck;     // "Szektorok"
  QCheckBox *ScaleLinesCheck;  // "Skála vonalak"
  QCheckBox *CenterCheck;      // "Mutató középpont"
  QCheckBox *TransparentCheck; // "Átlátszó háttér"
  QCheckBox *ReadOnlyCheck;    // "Csak olvasható"
  QComboBox *PointerTypeCombo; // "Mutató típus"
  QComboBox *PointerEndCombo;  // "Mutató másik vége"
  QTimer *Timer1;
  TJumpLine *Jump;
  // The time the preview's pointer follows.
  std::function<QTime()> Clock = [] { return QTime::currentTime(); };

  TExpressionEdit *Expression(const QString &field) const { return expressions.value(field, nullptr); }

  // A click on a preset (or on the large preview): its angles into the row.
  void TesztGaugeClick(TBlinkGauge *gauge);
  // The preview's pointer on the clock's second.
  void Timer1Timer();
  void StartAnglePropertiesChange();
  void EndAnglePropertiesChange();
  // The minimum or maximum text: checked, evaluated and given to the preview's scale.
  void MinimumPropertiesChange();
  void MaximumPropertiesChange();
  // The check boxes, spins and lists on the preview.
  void ClockClick();
  // The preview's colours from the colour schema, and its sectors.
  void cxDBColorComboBox4PropertiesChange();
  void cxDBColorComboBox7PropertiesChange();
  void ExpressionPropertiesEditValueChanged();

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  bool CloseRefused() override;

 private:
  QWidget *BuildGeneralTab();
  QWidget *BuildColorsTab();
  QWidget *BuildPreviewPanel();
  QCheckBox *Check(QWidget *parent, const QString &caption, const QString &field);
  TExpressionEdit *Expr(QWidget *parent, const QString &field);
  TNumberEdit *Spin(QWidget *parent, const QString &field);
  double Calc(const QString &field, const QString &property);

  QHash<QString, TExpressionEdit *> expressions;
};

} // namespace tarvindo
