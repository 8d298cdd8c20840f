// The shape dialog ("Alakzat tulajdonságok"): the property dialog of the shapes, lines, pipes,
// arcs, arcs with pipe, lamps and polygons. A type list with one page of editors per kind, a tool
// bar of 25 buttons that choose a kind and its variant, the jump of a click, the hint, colours,
// visibility, font, position and size, the interpolation variables, and the polygon's points with
// the polygon point editor.
#pragma once

#include "MemTable.h"
#include "PropertyDialog.h"

#include <QHash>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tarvindo {

class TColorCombo;
class TExpressionEdit;
class TLookupCombo;
class TNumberEdit;
class TPolygonForm;
class TSqlQuery;

class TShapeForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // The pages of PC, by the type list's item index.
  enum TPage {
    pgRectangle,
    pgEllipse,
    pgRoundRectangle,
    pgTriangle,
    pgPipe,
    pgArc,
    pgArcPipe,
    pgLineDown,
    pgLineUp,
    pgLed,
    pgPolygon,
    pgNone // no item chosen
  };
  // DisplayContent of each item of the type list, in list order.
  static const std::array<int, 11> &AlakzatValues();

  // FormCreate. 'parent': the main window.
  TShapeForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TShapeForm() override;

  QTabWidget *Pages;                           // "Általános", "Színek", "Interpoláció"
  QComboBox *Alakzat;                          // the type list -> DisplayContent
  std::array<QToolButton *, 25> ToolButtons{}; // ToolButton1 .. ToolButton25
  QButtonGroup *ToolGroup;
  QStackedWidget *PC;         // one page per item of the type list, tabs hidden
  QComboBox *ButtonModeCombo; // "Ugrás" -> ClickOperation
  QLabel *TargetLabel;        // names the jump's target
  TLookupCombo *TerkepSelectCombo;
  QPlainTextEdit *Url;      // -> URL
  QPlainTextEdit *SugoHint; // "Súgó" -> Hint
  QCheckBox *AllPagesCheck; // "Minden oldalra" -> AllPage
  QTableView *PolyGrid;     // the points of PolyT
  QPushButton *SzinsemaBtn; // "Színséma"
  TLookupCombo *ColorSchemaCombo;
  QCheckBox *FuggolegesCheck;                     // hidden "Függőleges" -> Rotation "90" / "0"
  QCheckBox *VarPozCheck;                         // "Változó koordináták"
  QCheckBox *VarSizeCheck;                        // "Változó méret"
  std::array<TLookupCombo *, 8> GradientCombos{}; // Gradient0 .. Gradient315

  // The polygon's points while the dialog is open: X and Y, in table order.
  TMemTable PolyT;
  // The polygon point editor, from creation to close.
  TPolygonForm *PolygonForm = nullptr;

  // The editor of 'field' on the page 'page' of PC, or on the dialog's other parts with pgNone;
  // nullptr when there is none.
  QWidget *Editor(TPage page, const QString &field) const;

  // The type list, any "Gradiens irány" list, the lamp's "Forma" and the arc's "Irány" changed, or
  // a tool button chose a kind: the page of the kind shows, and the polygon editor exactly with
  // the polygon page.
  void AlakzatChange();
  // The jump list changed (and once at creation): the target's label, list and memo.
  void ButtonModeComboChange();
  // The tool button 'number' (1 to 25) chose its kind and variant.
  void ToolButtonClick(int number);
  // The position switch (VarPoz) and the size switch (VarSize): fixed or expression editors.
  void cxDBCheckBox19PropertiesEditValueChanged();
  void cxDBCheckBox20PropertiesEditValueChanged();
  // PolyT from Files; and Files from PolyT.
  void GetPolyPoints();
  void SavePolyPoints();

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  void WriteUnboundColumns() override;
  void FormClosed() override;

 private:
  QWidget *BuildGeneralTab();
  QWidget *BuildColorsTab();
  QWidget *BuildInterpolationTab();
  void BuildKindPages();
  // The editors of a page of PC; 'captions' by the editors' captions, in order.
  QWidget *KindPage(TPage page, const QStringList &captions);
  QWidget *MakeEditor(TPage page, const QString &caption, QWidget *parent, bool &wide);
  QToolButton *ToolButton(int number) const { return ToolButtons[number - 1]; }
  // The tool button of the row's kind and variant pressed, or none.
  void PressToolButton();
  // The editor of 'field' the close list offers: the one on the page shown, else the first.
  QWidget *ListedEditor(const QString &field) const;

  QHash<int, QHash<QString, QWidget *>> editors; // page -> field -> editor
  std::unique_ptr<TSqlQuery> savedVars;
  QGroupBox *positionGroup = nullptr;
};

} // namespace tarvindo
