// The property dialog of a chart object or a table object ("Grafikon beállításai"): the kind and
// its rules, the first variable, the chart's axes and counts, and a table object's column and row
// definitions, which live in two memory tables while the dialog is open and go back into Caption
// and CaptionValue on OK, one TAB-separated line of eight fields each.
#pragma once

#include "PropertyDialog.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDataSetModel;
class TExpressionEdit;
class TMemTable;
class TNumberEdit;

class TChartForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // FormCreate over the current row of ControlsT. 'parent': the main window.
  TChartForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TChartForm() override;

  // Takes the first TAB-separated field off 'line': the text before the first TAB, which goes from
  // the line with the TAB; without a TAB the whole line, which is left empty.
  static QString TabField(QString &line);

  QTabWidget *Pages;             // "Működés", "Látvány"
  QStackedWidget *SettingsPages; // the chart settings or the table settings
  QWidget *ChartSettings, *TableSettings;
  QComboBox *GraphType;            // "Grafikon típusa" -> DisplayContent
  TExpressionEdit *FirstValueEdit; // "Első változó", read-only
  QLabel *FirstValueLabel;
  QComboBox *GraphCount;      // "Grafikonok száma" -> CaptionValueMax
  QComboBox *BreakPointCount; // "Töréspontok száma" -> CaptionValueMin
  QLineEdit *FixEdit;         // "Fixek"
  QCheckBox *XCanSameCheck;
  QLineEdit *HorizontalDimEdit;
  TNumberEdit *XMinEdit, *XMaxEdit, *XIncEdit, *YIncEdit;
  QCheckBox *XDateTimeCheck, *YDateTimeCheck;
  TExpressionEdit *YMinEdit, *YMaxEdit;
  QComboBox *IntervallCombo; // "X idő intervallum" -> Intervall (days)
  QCheckBox *RowByRowCheck;  // "Változók beolvasása sorról sorra"
  QPushButton *RowByRowBtn, *ColByColBtn;
  QComboBox *LayoutCombo;   // "Változók megjelentésének formátuma" -> RowSettings
  QComboBox *ColCountCombo; // "Oszlopok száma" -> CaptionValueMax
  QComboBox *RowCountCombo; // "Sorok száma" -> CaptionValueMin
  QTabWidget *TablePages;   // "Oszlopok", "Sorok"
  QTableView *ColGrid, *RowGrid;

  // The definitions while the dialog is open, and the name of the first variable.
  TMemTable &ColDataT() { return *colData; }
  TMemTable &RowDataT() { return *rowData; }
  TMemTable &FirstValueT() { return *firstValue; }
  // The display formats, relations and layouts the lists offer.
  TMemTable &TableFormatT() { return *tableFormats; }
  TMemTable &RelacioT() { return *relations; }
  TMemTable &RowSettingsT() { return *layouts; }

  // The generic record editor of the definitions; none leaves them to the grids.
  IRecordEditor *RecordEditor = nullptr;

  // The kind's settings of the row, its settings page and which editors are open.
  void GraphTypeChange();
  // The column or row table cut or extended at its end to the count of its list.
  void ColCountChange();
  void RowCountChange();
  // The grids' columns of the variable layout, and its tab in front.
  void LayoutChange();
  // "Sorról sorra" (true) and "Oszlopról oszlopra" (false).
  void SetRowByRow(bool rowByRow);
  // The expression builder on the first variable's name; its check shown beside it.
  void FirstValueBtnClick();
  // The current column or row definition in the record editor.
  void EditDefinition(TMemTable &table);

 protected:
  void FormShow() override;
  bool CloseRefused() override;
  void WriteUnboundColumns() override;

 private:
  QWidget *BuildFunctionTab();
  QWidget *BuildChartSettings();
  QWidget *BuildTableSettings();
  QWidget *BuildLookTab();
  QCheckBox *Check(QWidget *parent, const QString &caption, const QString &field);
  TNumberEdit *Number(QWidget *parent, const QString &field);
  // Reads Caption or CaptionValue into 'table', one row per line.
  void ReadDefinitions(const QString &field, TMemTable &table);
  // 'table' as lines of eight TAB-separated fields, each ended by CR LF.
  QString DefinitionText(TMemTable &table);
  // Cuts or extends 'table' at its end to the count the row's 'field' gives (left alone when that
  // is no number from 1 to 32).
  void FitDefinitions(TMemTable &table, const QString &field);
  void CheckFirstValue();

  std::unique_ptr<TMemTable> colData, rowData, firstValue, tableFormats, relations, layouts;
  TDataSetModel *colModel = nullptr;
  TDataSetModel *rowModel = nullptr;
  // The editors the kind's rules open and close.
  QHash<QString, QWidget *> editors;
};

} // namespace tarvindo
