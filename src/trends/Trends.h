// The trends as the main form's life cycle calls them.
#pragma once

#include "ChartControl.h"
#include "HistoryQuery.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTabBar;
class QTableView;
class QTimer;
class QWidget;

namespace tarvindo {

class IGrafikonDrawing;
class ITrendsHost;
class TDataSet;
class TDm;
class TSqlQuery;

// The chart tabs 'tabs' from the pages of 'pages' (GrafikonT, in its order): tab i captioned with
// the i-th page that is not only a tree folder ("ID:" and its ID for a page without a name),
// captions set in place, missing tabs appended, extra ones removed. The selected index and the
// current page stay.
void GrafikonRendezes(TDataSet &pages, QTabBar &tabs);

class ITrends {
 public:
  virtual ~ITrends() = default;
  // Links the variables to the chart objects of the screens; 'reset' empties the links first.
  virtual void FindGrafikonIDs(bool reset) = 0;

  // The chart objects' handlers, as the main window passes them on (see IChartHandlers).
  virtual void ChartControlClick(QWidget *sender) = 0;
  virtual void ChartMouseDown(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseMove(QWidget *sender, const QPoint &pos) = 0;
  virtual void ChartMouseUp(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseLeave(QWidget *sender) = 0;
  virtual void OnChartScroll(QWidget *sender) = 0;
  virtual void TrendButtonClick(QWidget *sender) = 0;
  virtual void GrafikonIntervallChanged(QWidget *sender) = 0;

  // The chart tabs' change: loads the chart of the current tab. Nothing until the trends are built.
  virtual void GrafikonPagesChange() {}
  // Takes every series off the chart while the chart page is not shown. Nothing until the chart
  // drawing is built.
  virtual void RemoveGrafikons() {}
  // TDm.GrafikonRendezes: the chart tabs anew from the pages (WM_ChartTabsChanged, start-up).
  // Nothing until the trends are built.
  virtual void GrafikonRendezes() {}
  // The main page control left the trend tab: the chart's series go.
  virtual void GrafikonTabLeft() {}
  // The main form's delay timer, which the changes of the window settings restart (150 ms, once)
  // and whose time-out redraws the page. Nothing until the trends are built.
  virtual void SetGrafikonStartTimer(QTimer * /*timer*/) {}
  // WM_ChartRefresh: the once-a-minute refresh of the trend tab's page. Nothing until the trends
  // are built.
  virtual void WMChartRefresh() {}
};

// Until the trends are built: no variable is linked to a chart, and the charts answer no mouse.
class TTrendsStandIn : public ITrends {
 public:
  void FindGrafikonIDs(bool) override {}
  void ChartControlClick(QWidget *) override {}
  void ChartMouseDown(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseMove(QWidget *, const QPoint &) override {}
  void ChartMouseUp(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseLeave(QWidget *) override {}
  void OnChartScroll(QWidget *) override {}
  void TrendButtonClick(QWidget *) override {}
  void GrafikonIntervallChanged(QWidget *) override {}
};

// The trends over a started data module: the chart tabs of the trend tab, one per chart page
// that is not only a folder of the chart tree, and the switch between them.
class TTrends : public ITrends {
 public:
  TTrends(TDm &dm, ITrendsHost &host);
  // The same with a host the trends keep for their lifetime.
  TTrends(TDm &dm, std::unique_ptr<ITrendsHost> host);
  ~TTrends() override;

  // --- ITrends ---------------------------------------------------------------------------------
  // Each saved chart object (Controls rows of DisplayContent 3, ControlType "8") links its lines
  // to the variables from its first one on (Alignment), line i to the (i-1)-th variable after it
  // in the variable list, within its block when VarsInBlock; lines past the list's end stay
  // unlinked. An error ends the scan silently and keeps the links made so far; a line count that
  // is not a whole number is one.
  void FindGrafikonIDs(bool reset) override;
  // A chart object was double clicked: the parameter-curve editor of its row (kinds 0 and 1),
  // whose register image goes to the first variable's PLC on OK when that PLC is connected or the
  // simulator runs; an enlarged view for kinds 2 and 3. A read-only row is told, a row the user's
  // rights do not reach does nothing.
  void ChartControlClick(QWidget *sender) override;
  // Shows the form modally; tests replace it to work the form before it closes.
  std::function<int(QDialog &)> ExecForm = [](QDialog &form) { return form.exec(); };
  // The value cursor of a chart object: a press inside the plot draws a vertical line at the
  // pointer with the value of each of the chart's lines there (one line on a trend popup), read
  // from the lines' raw points; a press outside the plot takes the cursor away. While the button
  // is down the cursor follows the pointer within the plot; it stays when the button is released
  // and goes when the pointer leaves the chart.
  void ChartMouseDown(QWidget *sender, Qt::MouseButton button, const QPoint &pos) override;
  void ChartMouseMove(QWidget *sender, const QPoint &pos) override;
  void ChartMouseUp(QWidget *sender, Qt::MouseButton button, const QPoint &pos) override;
  void ChartMouseLeave(QWidget *sender) override;
  void OnChartScroll(QWidget *) override {}
  // A saved-values chart's "Trend" button: pressed, its lines are read again from now minus the
  // interval and the pickers show that time; released, the window stays where it is.
  void TrendButtonClick(QWidget *sender) override;
  // A saved-values chart's pickers or interval box changed: the interval box's value goes into the
  // chart's row (on a trend popup into the popup's own copy), and the lines and the markers are
  // read again for the window from the pickers' time (from now minus the interval while the
  // "Trend" button is down).
  void GrafikonIntervallChanged(QWidget *sender) override;
  // A value-cursor drag is in progress; the lines it reads; its series.
  bool MoveGrafikon = false;
  int MoveGrafikonCount = 0;
  QPointer<TMyLineSeries> MoveSerie;
  // The page of the selected tab becomes the current page: a pending edit of the page is posted
  // first (a refused one cancelled and the table refreshed), and the chart tree follows.
  void GrafikonPagesChange() override;
  // Captions set in place, missing tabs appended, extra ones removed; the selected index and the
  // current page stay.
  void GrafikonRendezes() override;
  void GrafikonTabLeft() override;
  void SetGrafikonStartTimer(QTimer *timer) override;
  void WMChartRefresh() override;
  // A change of "Kezd", "Vége", "Intervallum" or "Kiemelt": the delay timer starts anew.
  void RestartGrafikonStartTimer();

  // True while a new page is being made, and while the tab switch runs.
  bool GrafikonAdding = false;
  bool GrafikonPageChanging = false;

  // The drawing that "Start grafikon" and the "last" button run; a stand-in that lists the
  // requests until the drawing is built.
  IGrafikonDrawing &Drawing() { return *drawing; }
  void SetDrawing(std::unique_ptr<IGrafikonDrawing> d);

  // --- Page commands (trend tab and settings sub-page) -----------------------------------------
  // "Új grafikon" of the trend tab: a new page in the record editor; once stored the tabs and the
  // trees are rebuilt, its tab selected, the window moved to the present, the settings opened.
  void UjGrafikonBtn2Click();
  // "Új grafikon" of the settings sub-page: once stored, its tab is selected.
  void UjGrafikonBtnClick();
  void ModGrafikonBtnClick();
  // "Törlés" (trend tab, then the trees rebuilt) and "Töröl": the last page is never deleted.
  void DelGrafikonBtn2Click();
  void DelGrafikonBtnClick();
  // "Feljebb" and "Lejjebb": the page swaps its place with its neighbour; nothing at either end.
  void GrafikonUpBtnClick() { MovePage(-1); }
  void GrafikonDownBtnClick() { MovePage(+1); }
  // "Új változó" and "Módosít" of the lines tool bar: the chooser in its chart-line mode, on the
  // variable after the last line's (else that one) or on the line's own; OK appends the line or
  // writes it back, Cancel changes nothing.
  void GrafikonAddLineBtnClick();
  void GrafikonModLineBtnClick();
  // The lines tool bar: "Töröl" deletes the current line at once, "Feljebb" swaps its LIndex with
  // the line before it.
  void GrafikonDelLineBtnClick();
  void GrafLineUpBtnClick();
  // "Alkalmaz": pending edits of the page and the line posted, the page redrawn, the trees rebuilt.
  void GrafikonApplyBtnClick();
  // "Beállítások" was toggled: 'shown' is the settings panel's new state; hiding it posts the
  // page and the line and redraws.
  void GrafikonSetBtnClick(bool shown);
  // "Jobb lépték beállítása minden grafikon vonalra": every line of every page on the right axis.
  void BitBtn1Click();
  // The delete button of the trend tab is for users whose rights reach the page's.
  bool DelGrafikonBtn2Visible();
  // The trend tab was shown: its delete button follows the rights of the user now logged in.
  void GrafikonTabShow();
  // The pages grid of the settings sub-page moved: the parent list TreeGrafQ offers the top-level
  // pages other than the current one, opened anew only when that page changed.
  void SetGrafikonViewFocusedRecordChanged();
  TDataSet &TreeGrafQ();
  // The column widths of the lines grid and the pages grid into the ini file (they are read back
  // as the grids are built); also done as the trends go.
  void SaveGridLayouts();

  // --- History of the current page's lines ----------------------------------------------------
  // The present as the trends read it.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  // The current page's window: its StartTime and EndTime, and now.
  THistoryWindow GrafikonWindow();
  // The history query of variable 'id' with a line's offset and time shift (days) over the current
  // page's window; throws EDatabaseError when the variable's history table is missing.
  TGrafikonQuery GrafikonSQL(int id, double offset, double timeOffset);
  // "First": the window moved to the earliest time saved for the page's lines (StartTime there,
  // EndTime one interval and 10 minutes later), the page no longer following the present, and
  // redrawn. Nothing for a page without lines; a failing query is reported with its text and
  // changes nothing.
  void GrafikonFirstBtnClick();

 private:
  // The top panel and the settings panel of the trend tab and the settings sub-page, in the
  // places the host gives.
  void BuildViews();
  // The rows a chart object's row is found in: a trend popup's own copy when 'popupCopy' and the
  // chart lies on one, else the data module's ControlsT.
  TDataSet &ChartRows(QWidget *chart, bool popupCopy);
  // The nearest integer to the chart row's CaptionValueMax ("Grafikonszám"); 0 when it is empty.
  int ChartLineCount(QWidget *chart, TDataSet &row);
  // Refills the cursor series 'cursor' of 'chart' at the bottom axis value 'x' with 'count' lines.
  static void FillCursor(TChartControl &chart, TMyLineSeries &cursor, double x, int count);
  // Runs a button's handler; what it throws goes to the message line.
  void Guarded(const std::function<void()> &handler);
  void MovePage(int step);
  // Posts a pending edit of 'd'; a refused post is cancelled and 'd' refreshed when 'recover'.
  static void PostPending(TDataSet &d, bool recover);
  TDataSet &Pages();
  TDataSet &Lines();
  void SelectLastTab();

  TDm &dm;
  std::unique_ptr<ITrendsHost> ownedHost;
  ITrendsHost &host;
  std::unique_ptr<IGrafikonDrawing> drawing;
  QPointer<QTimer> grafikonStartTimer;
  // The timer's time-out reaches these trends only while they live.
  std::unique_ptr<QObject> grafikonStartTimerLink;
  // The trend tab's delete button, once the tab's widgets are built.
  QPointer<QWidget> delGrafikonBtn2;
  // "Beállítások" of the trend tab, a toggle button.
  QPointer<QAbstractButton> grafikonSetBtn;
  std::unique_ptr<TSqlQuery> treeGrafQ;
  int treeGrafQId = 0;
  // The widgets built into the host's places; they go with the trends.
  std::vector<QPointer<QWidget>> views;
  // The lines grid and the pages grid, whose column widths the ini file keeps.
  std::vector<QPointer<QTableView>> grids;
};

} // namespace tarvindo
