// The settings sub-page "Űrlap": the forms and their items, their record editors, the order of
// the items, the two report templates of a form and its data window.
#pragma once

#include "DmUrlap.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDataSetModel;

struct TUrlapPageHooks {
  // The project is being edited (WM_EnterDesign to the main form): before every change.
  std::function<void()> EnterDesign;
  // Opens a data window of the form.
  std::function<void(int urlapId)> OpenUrlap;
  // The report designer on a template file.
  std::function<void(const QString &fileName)> DesignReport;
  // The report datasets the template buttons bind; none: the page's own.
  TUrlapReportLinks *ReportLinks = nullptr;
  // The warning before an item is deleted.
  std::function<void(const QString &text)> ShowMessage;
};

class TUrlapPage : public QWidget {
  Q_OBJECT

 public:
  TUrlapPage(TDm &dm, IRecordEditor &editor, TUrlapPageHooks hooks, QWidget *parent = nullptr);
  ~TUrlapPage() override;

  QTableView *UrlapView, *UrlapListView;
  QPushButton *UjUrlapBtn, *ModUrlapBtn, *TorolUrlapBtn, *UjElemBtn, *ModElemBtn, *TorolElemBtn, *ElorebbBtn,
      *HatrebbBtn, *Nyomtatvany1Btn, *Nyomtatvany2Btn, *MegjelenitBtn;

  void UjUrlapClick();
  void ModUrlapClick();
  void TorolUrlapClick();
  void UjElemClick();
  void ModElemClick();
  // Warns that the item's column goes with it, asks, and drops the column from the form's data
  // table (its failure ignored); the filter table keeps its columns.
  void TorolElemClick();
  // Swaps the current item's FIndex with the one before (-1) or after (+1) it; nothing at the ends.
  void MoveItem(int step);
  // Builds the form's tables, makes "Reports" and opens the designer on template 'which'.
  void NyomtatvanyClick(int which);
  void MegjelenitClick();

 private:
  void EnterDesign();
  QVariant CurrentForm();

  TDm &dm;
  IRecordEditor &editor;
  TUrlapPageHooks hooks;
  TDataSetModel *formModel, *itemModel;
  std::unique_ptr<TSqlTable> tableT, filterT;
  TUrlapReportLinks ownLinks;
};

} // namespace tarvindo
