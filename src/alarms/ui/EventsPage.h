// The main window's page "Események" (AlarmTab): the alarm grid "Riasztások   " (AlarmView over
// AlarmsT, newest first) and the event grid "Esemény listák   " (AlarmsView over EventQ: the
// Events rows with their condition's start text) with a filter row, one tab per event group, the
// sort buttons "Időrend" and "Be-Ki", print previews and Excel exports. The grids are bound only
// while the page is shown; the main window's EventRefreshTimer re-queries the event grid.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QButtonGroup;
class QPrinter;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tarvindo {

class TDm;
class TEventRowsModel;
class TFilterGrid;
class TSqlTable;

class TEventsPage : public QWidget {
  Q_OBJECT

 public:
  // Over the data module's AlarmsT, EventGroupT, EventExpT, UserT and its data store.
  explicit TEventsPage(TDm &dm, QWidget *parent = nullptr);
  ~TEventsPage() override;

  // The main window shows this page ('shown') or another one: the grids are bound to their
  // datasets while it is shown, and the event tabs built when the event list is the sub-page
  // shown; leaving it detaches them and closes EventQ.
  void PageShown(bool shown);
  // The event list's tabs: "Minden esemény", then one per event group; then its rows.
  void EventTabsShow();
  // EventQ opened anew for the tab chosen: every row, or the chosen group's; sorted by the sort
  // button that is down.
  void EventViewPagesChange();
  // "Időrend": newest row first. "Be-Ki": each event's end row above its start row, newest
  // event first; start rows without an end row last.
  void EventsSortByTimeBtnClick();
  void EventsSortByLinkIDClick();
  // EventRefreshTimer's work: re-queries EventQ while 'pageShown' (the main window shows this
  // page) and it is open, the grid frozen meanwhile and its current row kept by its ID.
  void EventRefreshTimerTimer(bool pageShown);
  // "Nyomtat" of the event grid (landscape) and of the alarm grid: their print previews.
  void PrintEventViewBtnClick();
  void RiasztasNyomtatBtnClick();
  // "Excel" of the event grid and of the alarm grid: every row shown into an .xlsx workbook, then
  // opened.
  void ExcelExportBtnClick();
  void RiasztasExcelExportBtnClick();

  // The save dialog: gets the proposed file, answers the chosen one or empty for cancel.
  std::function<QString(const QString &proposed)> AskFileName;
  // The print preview of the pages 'paint' draws on 'printer'.
  std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paint)> PrintPreview;
  // Opens an exported workbook with the desktop's program for it.
  std::function<void(const QString &file)> OpenFile;

  TSqlTable &EventQ() { return *eventQ; }
  TEventRowsModel *AlarmViewRows() const { return alarmRows; }

  QTabWidget *EventViewTabPC;
  QTableView *AlarmGrid;
  TFilterGrid *AlarmsGrid;
  QTabBar *EventViewPages;
  QToolButton *EventsSortByTimeBtn;
  QToolButton *EventsSortByLinkID;
  QPushButton *PrintEventViewBtn;
  QPushButton *ExcelExportBtn;
  QPushButton *RiasztasNyomtatBtn;
  QPushButton *RiasztasExcelExportBtn;

 private:
  void BindAlarmGrid(bool bind);
  // The sort order of the sort button that is down.
  QString EventSort() const;
  void ApplyEventSort();
  // The grid's current row is the dataset's current record.
  void ShowCurrentRow();
  // Exports the shown columns of 'view' (whose rows are 'rows') by the ini section 'section'.
  void ExcelExport(const QString &section, const QTableView &view);

  TDm &dm;
  std::unique_ptr<TSqlTable> eventQ;
  TEventRowsModel *alarmRows = nullptr; // while the page is shown
  TEventRowsModel *eventRows;
  QButtonGroup *sortButtons;
  bool shown = false;
};

// "Excel" of a grid: the name asked through 'askFileName' (proposed: the one kept under
// "FileName" of the ini section 'section', or the program folder; ".xlsx" added to a name without
// an extension) and kept there, the overwrite question for an existing file ('parent' asks), every
// shown column of every row into the workbook, then 'openFile'. A failed write is told the user.
void ExcelExportGrid(QWidget *parent, const QString &section, const QTableView &view,
                     const std::function<QString(const QString &proposed)> &askFileName,
                     const std::function<void(const QString &file)> &openFile);

} // namespace tarvindo
