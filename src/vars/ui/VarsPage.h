// The variables page "Változók" of the settings: the grid of every variable and the row of buttons
// that create, copy, change and delete variables, generate tables of them, work on whole blocks
// and look for addresses read twice. Every command enters design mode and takes an undo snapshot
// of the variables before it changes anything.
#pragma once

#include "DataSetModel.h"
#include "VarBlockCommands.h"
#include "VarsEditor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSet;
class TDm;
class TFilterGrid;
class TRecipes;

// What the variables page asks of the main window beyond the block commands' needs.
class IVarsPageHost : public IVarBlocksHost {
 public:
  // The data module of the open project; nullptr without one.
  virtual TDm *Dm() = 0;
  // The window the dialogs belong to.
  virtual QWidget *DialogParent() = 0;
  // The expression builder on the field 'fieldName' of 'dataSet'.
  virtual void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) = 0;
  // The block buttons of the page.
  virtual void MoveValuesBtnClick() = 0;
  virtual void CopyVarTableBtnClick() = 0;
  virtual void DelVarTableBtnClick() = 0;
  // "Változók keresése a térkép objektumokon": the variable search window.
  virtual void InfoWhereBtnClick() = 0;
};

// The grid's rows: ValuesSetsT with its row colours.
class TValuesGridModel : public TDataSetModel {
  Q_OBJECT

 public:
  using TDataSetModel::TDataSetModel;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // The background of a row with 'typeI' (null: none) and an expression or not, as 00BBGGRR.
  static std::optional<int> RowColour(const QVariant &typeI, bool hasExpression);
};

class TVarsPage;

// The variable commands: the page's buttons and "Új változó" for the expression editors.
class TVarsEditor : public IVarsEditor {
 public:
  explicit TVarsEditor(IVarsPageHost &host);
  ~TVarsEditor() override;

  // 'sender': a line edit or a memo proposes the block and name by its text, as does a window
  // with the memo "Edit1" (the expression builder); anything else proposes nothing.
  void UjValueBtnClick(QObject *sender) override;
  void CopyValueBtnClick();
  void ModValueBtnClick();
  // The variables of the grid's selected rows (the current one without a grid), last first.
  void DelValueBtnClick();
  void UjValueTableBtnClick();
  // "Egyező cím": one step of the same-address search.
  void SearchSameAddressBtnClick();
  // "Export": every row the grid shows, in its visible columns, to a workbook, then opened.
  void ToolButton7Click();
  // "Import": a workbook sheet through the window "Változók importálása", one variable per row.
  void ToolButton14Click();

  // The recipe commands of the recipes attached (nullptr: none, and they do nothing).
  void SetRecipes(TRecipes *recipes) { this->recipes = recipes; }
  void ReceptMentesBtnClick() override;
  void ReceptReloadBtnClick() override;
  void ReceptEditBtnClick() override;
  bool SelectRecipeDialog() override;

  // The page of the present project put into the layout of 'parent' (nullptr: none), in place of
  // the one before; the window of repeated addresses, which showed the project before, closes.
  TVarsPage *RebuildPage(QWidget *parent);
  TVarsPage *Page() const { return page; }

  // How a message reaches the user (a message box unless replaced).
  std::function<void(const QString &text)> ShowMessage;
  // Runs a modal dialog; the dialogs' own exec unless replaced (tests).
  std::function<int(QDialog &dialog)> Exec;
  // The file dialogs of the export and the import (empty: cancelled), the overwrite question and
  // the opening of the written workbook; Qt's dialogs and the desktop's opener unless replaced.
  std::function<QString(const QString &proposed)> AskExportFileName, AskImportFileName;
  std::function<bool(const QString &text)> AskYesNo;
  std::function<void(const QString &file)> OpenFile;
  // Set up by the import before its window runs (tests).
  std::function<void(class TExcelImportForm &form)> PrepareImportForm;

 private:
  // Design mode and the snapshot 'operation' first; false without a project.
  bool Begin(const QString &operation);
  void OpenValueDialog(bool ujAdat);

  IVarsPageHost &host;
  TRecipes *recipes = nullptr;
  QPointer<TVarsPage> page;
  QPointer<QWidget> sameForm;
};

class TVarsPage : public QWidget {
  Q_OBJECT

 public:
  TVarsPage(TDm &dm, TVarsEditor &editor, IVarsPageHost &host, QWidget *parent = nullptr);
  // The grid's column widths are kept for the next page.
  ~TVarsPage() override;

  QPushButton *UjValueBtn, *CopyValueBtn, *ModValueBtn, *DelValueBtn, *UjValueTableBtn;
  QPushButton *CopyVarTableBtn, *MoveValuesBtn, *DelVarTableBtn, *SearchSameAddressBtn, *InfoWhereBtn;
  QPushButton *ExportBtn, *ImportBtn;
  TValuesGridModel *Model;
  TFilterGrid *Grid;
  QTableView *ValuesSetView;
  // Under the grid: how many variables it shows.
  QLabel *FooterLabel;

  // The IDs of the selected rows in the order they were selected.
  QList<QVariant> SelectedIDs() const;
  // The row of the current variable of ValuesSetsT becomes the grid's current and only selected one.
  void SelectCurrent();

 private:
  // The grid's current row follows the variable table's current record.
  void FollowCurrent();
  void CountRows();
};

} // namespace tarvindo
