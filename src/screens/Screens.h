// The run-time screens as the main form's life cycle and scan cycle call them: the refresh of the
// visible map pages, the trees, zoom, the map pages' queries, popup maps, the start page and the
// windows of the further monitors; and TScreens, which builds the map pages from the project.
#pragma once

#include "Construction.h"
#include "ControlKey.h"
#include "History.h"
#include "PictureLoad.h"
#include "ScreensContext.h"
#include "ScreensHost.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPoint;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace tarvindo {

class IDisplays;
class TdkTreeBox;
class TMonitorForm;
struct TNavigation;
class TRaScrollBox;
class TVar;

class IScreens {
 public:
  virtual ~IScreens() = default;

  // Refreshes every object of the visible map pages from the current values.
  virtual void TerkepFrissites() = 0;
  // TClockControls.RefresClocks: every clock object shows the time in its format.
  virtual void RefresClocks() = 0;
  // Builds the tree of map pages and the tree of trends.
  virtual void CreateTree() = 0;
  // The map page switch.
  virtual void cxMapPagesChange() = 0;
  // The zoom factor of the map pages (1.0 = 100 %).
  virtual double Zoom() const = 0;
  virtual void SetZoom(double percent) = 0;
  // The rows of one map page's objects, loaded (a failure is reported and leaves it closed).
  virtual std::unique_ptr<TMapTable> CreateMapTable(int mapId) = 0;
  // Opens a popup map window (grafikon false) or the trend popup of a variable.
  virtual void PopupMap(bool grafikon, int mapOrVarId) = 0;
  // The first map page the logged-in user may open; none when there is none.
  virtual std::optional<int> FindRightMap() = 0;
  // The tab sheet of that map page on a monitor's page control (1 to 3), or nullptr.
  virtual QWidget *FindMapPage(int monitor, int mapId) = 0;
  // The number of monitors of the screen.
  virtual int MonitorCount() const = 0;
  // Shows the page window of the second or third monitor.
  virtual void ShowMonitorForm(int monitor) = 0;
  // The object of the Controls row 'id' on its map's page of the main window or on an open popup
  // map; nullptr when it is not built. May throw (the row is read from the project).
  virtual QWidget *FindControlByID(int id) = 0;
  // The registered objects that are trend charts, in registry order.
  virtual QList<IHistoryCharts::TMapChart> TrendMapControls() = 0;
  // The OnPopup handler of the map pages' context menu (TerkepMenu).
  virtual void TerkepMenuPopup() = 0;

  // The run-time lists these screens own.
  virtual TScreenLists &Lists() = 0;
  // The lists for the screens that take these screens' place; these use them until they go.
  virtual std::unique_ptr<TScreenLists> TakeLists() = 0;

  // --- Map tabs ----------------------------------------------------------------------------------
  // The change handler of the main window's map page control: 'index' has become its current
  // page. The screens may refuse the change and put the page that was shown back.
  virtual void MapPagesCurrentChanged(int /*index*/) {}
  // The mouse button was released at 'point' of the map page control.
  virtual void cxMapPagesMouseUp(const QPoint & /*point*/) {}
  // Designer mode (the run state's DesignerMode, switched or not) applied to the map pages.
  virtual void TervezoModClick() {}
  // The chart 'name' became the trend tab's page: the chart tree and its drop-down box select it
  // when one of them shows and does not select it already. Nothing when no chart node has it.
  virtual void SelectChartInTrees(const QString & /*name*/) {}
};

// Until the screens are built: no pages, no trees, no popups, no clocks; the zoom is only
// remembered.
class TScreensStandIn : public IScreens {
 public:
  explicit TScreensStandIn(std::unique_ptr<TScreenLists> lists = std::make_unique<TScreenLists>())
      : lists(std::move(lists)) {}

  void TerkepFrissites() override {}
  void RefresClocks() override {}
  void CreateTree() override {}
  void cxMapPagesChange() override {}
  double Zoom() const override { return zoom; }
  void SetZoom(double percent) override { zoom = percent / 100.0; }
  // A table without a project, never loaded.
  std::unique_ptr<TMapTable> CreateMapTable(int mapId) override;
  void PopupMap(bool, int) override {}
  std::optional<int> FindRightMap() override { return std::nullopt; }
  QWidget *FindMapPage(int, int) override { return nullptr; }
  int MonitorCount() const override;
  void ShowMonitorForm(int) override {}
  QWidget *FindControlByID(int) override { return nullptr; }
  QList<IHistoryCharts::TMapChart> TrendMapControls() override { return {}; }
  void TerkepMenuPopup() override {}
  TScreenLists &Lists() override { return *lists; }
  std::unique_ptr<TScreenLists> TakeLists() override { return std::move(lists); }

 private:
  double zoom = 1.0;
  std::unique_ptr<TScreenLists> lists;
};

// The screens over a started data module: the map pages as tabs of the map page controls, each
// with its page container, the objects built from the rows of Controls through the builders of
// their kinds, registered, and found again by name and by row id. A QObject so that the handlers
// it gives the pages and objects, which may outlive it, can tell whether it is still there.
class TScreens : public QObject, public IScreens {
 public:
  TScreens(TRuntimeContext &runtime, std::unique_ptr<TScreenLists> lists, IScreensHost &host);
  ~TScreens() override;

  // --- IScreens --------------------------------------------------------------------------------
  // The refresh after a scan: every row of the main window's visible map page (with the map tab
  // shown, outside designer mode), the live-trend charts (always), the open popup maps and the
  // visible pages of the further displays (outside designer mode) through SetMapControlValue.
  // A call while one runs returns at once; closing the program ends it after the current row.
  // Never throws: each row's failure is reported and the next row follows.
  void TerkepFrissites() override;
  void RefresClocks() override;
  // FZoom: 0 until the first zoom, so that the first activation builds every page.
  double Zoom() const override { return FZoom; }

  // TMapTable.Create: loaded at once; a failure is reported ("A térkép tábla objektumot nem
  // sikerült megnyitni.", the message and the statement) and the table stays closed.
  std::unique_ptr<TMapTable> CreateMapTable(int mapId) override;
  // Popups.cpp: within ten windows, with the map's level and user group.
  void PopupMap(bool grafikon, int mapOrVarId) override;
  QWidget *FindMapPage(int Monitor, int ID) override;
  QWidget *FindControlByID(int ID) override;
  QList<IHistoryCharts::TMapChart> TrendMapControls() override;
  // The menu opens without further condition.
  void TerkepMenuPopup() override {}
  TScreenLists &Lists() override { return *lists; }
  std::unique_ptr<TScreenLists> TakeLists() override { return std::move(lists); }

  // --- Map pages -------------------------------------------------------------------------------
  // Builds the page and objects of the current MapsT row (All false) or of every map (All true) on
  // the page control of 'Monitor' (1 to 3). An existing page of the map is reused; its objects are
  // added to it.
  void InsertMapControls(int Monitor, bool All);
  // Builds the objects of the active page of the main window into its container.
  void InsertActiveMapControls();
  // Frees every object of the active page of the main window, last first, with its registry
  // entries (before the page is built again).
  void FreeActivePageObjects();
  // Builds, on the active page of the main window, the objects whose ParentID is the ID of the
  // current ControlsT row.
  void InsertChildControls();
  // The map page control of 'monitor' (1: the main window's); nullptr when the monitor has none.
  QTabWidget *MonitorPages(int monitor);
  // The page container of a tab sheet (its child named after it with "Box" appended); nullptr
  // when it has none.
  static TRaScrollBox *PageBox(QWidget *sheet);
  // FindMapTable: the table of 'mapId' among MapTables; nullptr when none.
  TMapTable *FindMapTable(int mapId) const;

  // --- Construction ----------------------------------------------------------------------------
  // InsertMapControl: builds the object of the current row of 'ControlsT' on the page whose
  // container is 'Box', registers it and returns it; nullptr when Box is nullptr, when the row's
  // kind builds nothing or when building failed (reported). 'MapID' is the map of the page being
  // built; 'More' is true while a series of rows is built.
  QWidget *InsertMapControl(TDataSet &ControlsT, int MapID, TRaScrollBox *Box, bool More);
  // The builder of the kind whose ControlType begins with 'kind' ('1' to '8'); a kind without a
  // builder builds nothing.
  void SetBuilder(char kind, TControlBuilder builder);
  // --- Per-cycle evaluation (ControlValue.cpp) -------------------------------------------------
  // Brings the object of the current row of 'ControlsT' inside 'Box' up to date with the
  // variables: visibility, blinking, the kind's expression columns, the colour schema, the error
  // flag and hint. A row without its object does nothing. Expression failures go to the object's
  // hint; any other failure (a value no int holds) throws for the caller to report. The row's
  // handles are kept by its ID and renewed when a text changes.
  void SetMapControlValue(TDataSet &ControlsT, TRaScrollBox *Box);
  // The same for row 'row' of a map table, through the handles the table keeps.
  void SetMapControlValue(TMapTable &table, int row, TRaScrollBox *Box);
  // (Re)builds and opens TrendControlsT: every live-trend chart row of every map. Nothing without
  // a project; throws when the query fails.
  void makeTrendControls();
  // --- The operator's clicks and writes (Clicks.cpp) -------------------------------------------
  // Each handler reads the clicked object's row by its Tag (none: nothing happens) and reports its
  // failures through the error channel; none raises. Operator writes follow one order: the rights
  // check with the login, the user-event row, the write.
  // Texts, pipes, arc pipes, lamps, shapes, pictures and read-only bar graphs and gauges: the
  // navigation of the row's ClickOperation (1 popup map, 2 chart page, 3 open the URL, 4 popup
  // trend, 5 the next picture); nothing in designer mode.
  virtual void JumpClick(QWidget *sender);
  // A button: the action of the row's ClickOperation.
  virtual void BitBtnClickClick(QWidget *sender);
  // A read-only button: "Ez nem módosítható.".
  virtual void BitBtnReadOnlyClick(QWidget *sender);
  // A value display: only a read-only one navigates, as JumpClick for codes 1 to 4.
  virtual void ValueClick(QWidget *sender);
  // A value display's value entry: a read-only row answers with its message; else, after the
  // rights check, ModVarItem. Nothing in designer mode.
  virtual void ValueDblClickDblClick(QWidget *sender);
  // The entry window of 'v' for the object 'object' whose row is 'row', placed by the object's
  // screen point 'p': by the row's ValueFormat the time value dialog or the keypad, with the
  // row's limits (and on the keypad its decimals). Without a variable (a calculated expression)
  // its message instead.
  void ModVarItem(TVar *v, const QPoint &p, QWidget *object, TDataSet &row);
  // The entry window for a variable-table cell: 'VarType' is the display format code, 'Pt' the screen point,
  // 'ST' the object, 'Min' and 'Max' the limits (a null QVariant is no limit).
  void ModVarItem2(TVar *VarItem, int VarType, const QPoint &Pt, QWidget *ST, const QVariant &Min,
                   const QVariant &Max);
  // A check box writes 1 when it was unchecked, else 0 (it runs before the box toggles); a radio
  // group writes the index of the chosen item.
  virtual void CheckBox1Click(QWidget *sender);
  virtual void RadioGroup1Click(QWidget *sender);
  // A dragged bar graph or gauge writes its position, or a colour bar its colour's three bytes;
  // only while its PLC is connected or the simulator runs.
  virtual void BarGraphChange(QWidget *sender);
  // The tab change of a page control on a map page: the row remembers the page.
  void PCChange(QTabWidget *sender);
  // A variable table (VarTableClicks.cpp), on its current cell: a click opens the trend popup of a
  // read-only variable, else the chooser of the column's or row's caption schema after the rights
  // check; a double click opens value entry with the cell's format and limits after the rights
  // check. A cell without a variable does nothing.
  void StringGridClick(QWidget *sender);
  void StringGridDblClick(QWidget *sender);
  // The scroll handlers of the page containers: in designer mode the page's design limits follow
  // the scrolling.
  void RaScrollBox1VScrollEnd(TRaScrollBox *);
  void RaScrollBox1HScrollEnd(TRaScrollBox *);

  // --- Lookup ----------------------------------------------------------------------------------
  QString ControlName(TDataSet &ControlsT) const;
  // The object of the current row of 'ControlsT' inside 'Box'; nullptr when there is none (also
  // without a Box).
  QWidget *FindControl(TRaScrollBox *Box, TDataSet &ControlsT);
  // The same for a row's key.
  QWidget *FindControl(TRaScrollBox *Box, const TControlKey &key);
  // Ends the blinking of a map object and makes it visible.
  void SetControlTovisible(QWidget *control);

  // --- Rows changed elsewhere ------------------------------------------------------------------
  // The copies of the per-map tables take the values of the row 'row' is positioned on.
  void ControlRowChanged(TDataSet &row);

  // The ID of the current MapsT row (the map being built); 'fallback' without one.
  int CurrentMapID(int fallback);
  // The text a clock of 'format' shows now.
  QString ClockCaption(const QString &format) const;
  // The picture cache and the project's picture library.
  TPictureSources PictureSources();

  TScreensContext &Context() { return context; }
  IScreensHost &Host() { return host; }
  // The clock of the clocks: the system clock unless replaced (tests).
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // The time by that clock: the charts' time windows and live points take it too.
  QDateTime Now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }
  // The text of a clock; by default ClockText (the date picture of the format applied to the time,
  // with the Hungarian month and day names).
  void SetClockText(TClockControls::TClockText text) { clockText_ = std::move(text); }
  // A new tab sheet with its page container on 'pages' for the current MapsT row, its tab hidden.
  QWidget *NewMapPage(QTabWidget *pages);

 private:
  void WErrorInfo(const QString &text);
  // The name of the current MapsT row (the map being built).
  QString CurrentMapName();
  // Step 3 of InsertMapControl: the container that is to hold the row's object.
  void ResolveParent(TConstruction &c, int MapID);
  // The rows of a page in the order the page building needs; loaded.
  std::unique_ptr<TControlRows> PageQuery(const QString &sql, const QVariantList &params);
  // Builds every row of 'rows' into 'box'; 'guarded': a failing row is logged and the next built.
  void InsertRows(TControlRows &rows, int mapId, TRaScrollBox *box, bool guarded);
  // Frees every object on the pages of 'pages', deleting their registry entries.
  void FreePageObjects(QTabWidget *pages);

  std::unique_ptr<TScreenLists> lists;
  TScreensContext context;
  IScreensHost &host;
  double FZoom = 0.0;
  std::array<TControlBuilder, 8> builders_;
  // The rows placed on their page for want of their parent, by page map and row id: each told
  // once.
  QSet<QPair<int, int>> reportedOrphans_;
  std::function<QDateTime()> clock_;
  TClockControls::TClockText clockText_;

  // --- Refresh (Refresh.cpp, ControlValue.cpp) --------------------------------------------------
  // Steps of TerkepFrissites; each answers whether the refresh goes on.
  bool RefreshMainPage();
  bool RefreshTrendCharts();
  void RefreshPopups();
  bool RefreshMonitor(int monitor);
  // Every row of 'table' but the live-trend charts into 'box'; a failing row is reported (with
  // " ID:" and its ID when 'withId'). False when the program began closing.
  bool RefreshRows(TMapTable &table, TRaScrollBox *box, bool withId);
  void EvaluateRow(const TRecord &record, TMapTable::TRow &row, TRaScrollBox *Box);

  // --- Clicks (Clicks.cpp) ----------------------------------------------------------------------
  // Runs 'click', reporting what it raises.
  void GuardClick(const std::function<void()> &click);
  // The navigation of JumpClick's codes 1 to 5 for the row 'row' of 'sender'.
  void Navigate(QWidget *sender, TDataSet &row, int operation);
  // Writes 'n' to the variable named by the row's CaptionValue after the rights check and the
  // user-event row; the log's old value is taken before the write.
  void StepButton(QWidget *sender, TDataSet &row);
  void Selector(QWidget *sender, TDataSet &row);

  bool inTerkepFrissites_ = false;
  // What the rows evaluated from a dataset keep between calls, by row ID.
  QHash<int, TMapTable::TRow> datasetRows_;

  // --- Popup windows (Popups.cpp) ---------------------------------------------------------------
 public:
  // At most this many popup windows are open; the earliest closable one makes room.
  static constexpr int kMaxPopups = 10;
  // InsertMapControl without a registry entry: a trend popup's chart is no Controls row, and its
  // number (its variable's ID) would take the entry of the map object of that ID.
  QWidget *InsertUnregisteredControl(TDataSet &ControlsT, int MapID, TRaScrollBox *Box);

 private:
  // Step 1 of PopupMap: with kMaxPopups windows open, the earliest one with a border closes.
  void LimitPopups();
  void PopupTrend(int varId);
  void PopupMapWindow(int mapId);
  // The logged-in user may see the map of the MapsT row 'mapId' (its level and its user group);
  // when not, the login is offered and the row is tested again.
  bool PopupRightsOk(int mapId);

  bool registerControls_ = true;

 public:
  // --- Map tabs and the start map (MapTabs.cpp) --------------------------------------------------
  // The first Maps row, in table order, that the logged-in user may open and that is more than a
  // heading of the trees; MapsT stays on it. None when there is none.
  std::optional<int> FindRightMap() override;
  // Before the main window's map page control shows 'NewPage': the Maps row of its caption, the
  // rights (with the login offered once; during the start-up every change is allowed) and the
  // first values of its objects. False refuses the change ("map name ... not found!" for a caption
  // without a row; with no permitted map at all the about page is shown).
  bool cxMapPagesPageChanging(QWidget *NewPage);
  // After the page changed: MapPageColor, designer mode's frame, the map tree's selection, the
  // hint timing.
  void cxMapPagesChange() override;
  // Runs the two handlers above for the page control's change, putting the page that was shown back
  // when the change is refused. Changes while the pages are being built are only taken note of.
  void MapPagesCurrentChanged(int index) override;
  // Where the mouse button was last released on the map page control (the designer places new
  // objects there).
  void cxMapPagesMouseUp(const QPoint &point) override { MapPagesClickPoint = point; }
  QPoint MapPagesClickPoint;

 private:
  // The objects of the map page 'sheet' take the current values (live charts excepted).
  void MapPageFirstValues(QWidget *sheet);
  // The current MapsT row may be opened by the logged-in user.
  bool MapRightsOk();
  // The map page the page control showed last; the page a refused change returns to.
  QPointer<QWidget> shownMapPage_;
  bool inPageChanging_ = false;
  bool buildingPages_ = false;

 public:
  // --- Zoom and further displays (Zoom.cpp) ------------------------------------------------------
  // The zoom setter: a new zoom frees every object of the main window's pages and the windows of
  // the further displays (the registry entries of every object freed go with them, those on page
  // control tabs and inside other objects too), builds every page again, builds the windows of
  // displays 2 and 3 where the system has them and Settings' Monitors asks for them, and moves the
  // zoom menu's check mark. Outside the start-up and designer mode the rebuilt windows show at once.
  void SetZoom(double percent) override;
  // The number of displays, as the displays tell.
  int MonitorCount() const override;
  // Shows the window of display 2 or 3, when it exists.
  void ShowMonitorForm(int monitor) override;
  // The window of display 2 or 3; nullptr while it does not exist.
  TMonitorForm *MonitorForm(int monitor) const;
  // Where the displays are: the system's unless replaced (tests).
  void SetDisplays(std::shared_ptr<const IDisplays> displays) { displays_ = std::move(displays); }

 private:
  std::shared_ptr<const IDisplays> displays_;
  std::array<std::unique_ptr<TMonitorForm>, 2> monitorForms_;
  // Frees the object 'object' of a page with every object it holds, and their registry entries.
  void FreeObject(QWidget *object);

 public:
  // --- Navigation trees and designer mode (MapTrees.cpp) -----------------------------------------
  // Rebuilds the four trees of the maps and charts (two levels under "Térképek" and "Grafikonok";
  // a top-level popup-only map only in designer mode) and applies the navigation settings: where
  // the trees show, their fonts, widths and list heights, the alarm and event lists under the map
  // tree. A failure is reported ("Hiba a grafikon fa létrhozásakor. "); the trees are expanded
  // however it ends.
  void CreateTree() override;
  // A click on the map tree or the chart tree: a root shows its main page; a map opens its page,
  // a chart its tab, and the trees of the other page select it too.
  void GrafTreeClick(QTreeWidget *Sender);
  // The choice of a drop-down tree box, as the click of a tree view.
  void dkMapsTreeCloseUp(TdkTreeBox *Sender);
  // Entering designer mode builds the pages of popup-only maps, shows every tab, hides the further
  // displays' windows and closes the popup maps; leaving it shows the tabs of the pages, refills
  // the map tables, refreshes the pages and shows the further displays' windows again. Both
  // rebuild the trees.
  void TervezoModClick() override;
  void SelectChartInTrees(const QString &name) override;

 private:
  // The map 'name' chosen in a tree: false where the map is missing or only a branch of the tree;
  // else its page becomes the current one of the map tab.
  bool SetTreeMapPage(TNavigation &n, const QString &name);
  // The same for the chart 'name', found with the Locate options 'locateOptions'; 'detached'
  // switches its tab without the tab bar's signals.
  bool SetTreeChartPage(TNavigation &n, const QString &name, int locateOptions, bool detached);
  // The map tree (and its box) select the map 'mapName' unless it is selected already.
  void SelectMapInTrees(const QString &mapName);
  bool navigationConnected_ = false;
};

} // namespace tarvindo
