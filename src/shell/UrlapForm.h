// The form data window: the rows of one form's data table as its filter row selects them, where
// operators add, change, void and acknowledge rows, and from which the form's reports and the
// Excel export start.
#pragma once

#include "DmUrlap.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDataSetModel;
class TSqlQuery;

// What the window needs besides the data module and the record editor; each may be empty.
struct TUrlapFormHooks {
  // The ID of the logged-in user (UserNowT); null without one.
  std::function<QVariant()> UserId;
  // The report datasets of the main form, which the window rebinds to its own rows.
  TUrlapReportLinks *ReportLinks = nullptr;
  // FreeRep and DesignReport of the main form's report engine, on a template file.
  std::function<bool(const QString &fileName)> FreeRep;
  std::function<void(const QString &fileName)> DesignReport;
  // The save dialog of the Excel export: the file chosen, empty when cancelled.
  std::function<QString(QWidget *parent, const QString &start)> AskExcelFile;
  // F1 of the window.
  std::function<void(const QString &keyword)> Help;
};

// Shown without waiting and freed when closed. Set UrlapID before showing it: the tables are built
// at the first activation. It closes when another window of the program becomes active, but not
// while one of its own dialogs is open.
class TUrlapForm : public QDialog {
  Q_OBJECT

 public:
  TUrlapForm(TDm &dm, IRecordEditor &editor, TUrlapFormHooks hooks, QWidget *parent = nullptr);
  ~TUrlapForm() override;

  int UrlapID = 0;
  // The first activation is still to come.
  bool Elso = true;
  // The current row's acknowledgement was still empty when it was made current for editing.
  bool NyugtaraVar = false;

  TDataSet &UrLapT() { return *urlapT; }
  TDataSet &UrLapListT() { return *urlapListT; }
  TSqlTable *UrlapTableT() const { return tableT.get(); }
  TSqlTable *UrlapFilterT() const { return filterT.get(); }
  TSqlQuery &UrlapTableTQ() { return *query; }
  QTableView *urlapTableView;
  TDataSetModel *Model() const { return model; }

  QPushButton *SzuresBtn, *UjBtn, *ModBtn, *TorolBtn, *Nyomtatvany1Btn, *Nyomtatvany2Btn, *ExcelBtn, *RendbenBtn;

  // The first activation: the tables built, the time bounds of the filter row set (from today
  // 00:00 back DefIntervall days to today 23:59:59.999), the rows read, the caption and buttons set.
  void FirstActivation();
  // Reads the rows anew from the filter row; a failure is reported with the statement.
  void FilterQuery();
  // The toolbar.
  void SzuresBtnClick();
  void UjBtnClick();
  void ModBtnClick();
  void TorolBtnClick();
  void NyomtatvanyClick(int which);
  void ExcelBtnClick();
  // The user ticked (or unticked) the current row's acknowledgement: a tick stays, its time is
  // stamped once.
  void SetAcknowledge(bool on);
  // The template file of report 1 or 2: "Reports/Űrlap_" + ID + "_1" in the program folder.
  QString TemplateFile(int which) const;

 protected:
  void changeEvent(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

 private:
  // Runs 'dialog' with the window kept open meanwhile.
  template <typename F> auto OwnDialog(F dialog);
  // Puts the data table on the current grid row; false when there is none.
  bool LocateCurrent();
  void NewRowValues(TDataSet &row);
  void AfterChange(const QVariant &id);
  void BindReports();

  TDm &dm;
  IRecordEditor &editor;
  TUrlapFormHooks hooks;
  std::unique_ptr<TSqlTable> urlapT, urlapListT, tableT, filterT;
  std::unique_ptr<TSqlQuery> query;
  TUrlapReportLinks ownLinks;
  TDataSetModel *model = nullptr;
  TTableDef gridDef;
  int ownDialogs = 0;
  bool acknowledge = false;
  bool readOnly = false;
};

} // namespace tarvindo
