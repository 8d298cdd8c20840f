// The main window: composition root of the station and owner of the scan-cycle driver. It owns the run
// state, the run-time lists, the engine objects and one object per subsystem (each starts as that
// subsystem's stand-in), hands each subsystem the context of the layers below it, and delegates
// its operations named after the program's own vocabulary in one line. This file and MainForm.cpp
// keep the widgets, the life cycle and the close steps; MainFormRoot.cpp the composition.
#pragma once

#include "AlarmPages.h"
#include "Alarms.h"
#include "ArtFormula.h"
#include "BackupRepair.h"
#include "BlockPaste.h"
#include "CalcValue.h"
#include "ChartHandlers.h"
#include "CommContext.h"
#include "CommPages.h"
#include "Compaction.h"
#include "DataMonitor.h"
#include "DbMenuCommands.h"
#include "Designer.h"
#include "DesignerPages.h"
#include "DmData.h"
#include "DmUrlap.h"
#include "EmailQueue.h"
#include "ErrorLine.h"
#include "ExpressionForm.h"
#include "MailQueue.h"
#include "MapTrees.h"
#include "PlcEditForm.h"
#include "PlcPages.h"
#include "PlcPorts.h"
#include "PropertyDialog.h"
#include "RecordEditor.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "RuntimeEngine.h"
#include "RuntimePages.h"
#include "SavedVarChooser.h"
#include "ScanCycle.h"
#include "Screens.h"
#include "ShellServices.h"
#include "SqlDataSet.h"
#include "StoreCheck.h"
#include "Trends.h"
#include "Undo.h"
#include "VarBlockCommands.h"
#include "Vars.h"
#include "VarsEditor.h"
#include "VarsPage.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <functional>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFont;
class QFrame;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QToolButton;

namespace tarvindo {

class TdkTreeBox;
class TAlarmForm;
class TAlarmList;
class TCommWindows;
class TDm;
class TfrmMemMon;
class TLogoBox;
class TUserPages;
class TUrlapPage;
class TColorSchemaPage;
struct TStartUpHooks;

class TMainForm : public QMainWindow, public IScanHost {
  Q_OBJECT

 public:
  // FormCreate.
  explicit TMainForm(QWidget *parent = nullptr);
  // FormDestroy: starts the program again (RestartArguments) when a restart was requested.
  ~TMainForm() override;

  // Attaches the data module's tables, and with a data module the PLC and port lists and the
  // pages over its tables; nullptr detaches them again. The start-up part of the first activation
  // waits for it.
  void SetData(IDmData *data);
  // Before the data module's start-up: the start-up builds the variables into Vars, and the
  // handlers of the PLC, simulator and variable tables keep the run-time lists in step with every
  // change of those tables from then on; those of the phone and event tables keep the call queue's
  // tables and the alarm engine's conditions in step, and the start-up renumbers the phones.
  void ConnectDataModule(TDm &dm, TStartUpHooks &hooks);
  IDmData *Data() const { return context.Data; }

  // --- Composition -----------------------------------------------------------------------------
  // What the subsystems are built with: the run state, the error channel, this window as the
  // target of posted messages, the data module's tables, the variables and their evaluation.
  TRuntimeContext &Context() { return context; }
  TRunState &Run() { return run; }
  const TRunState &Run() const { return run; }
  // As if the operator pressed the button of 'mode'.
  void PressRunModeButton(TRunMode mode);
  // What a port reads of the main form, answered from the run state and the status bar.
  IPortHost &PortHost();
  // Each subsystem starts as its stand-in; Attach puts another implementation in its place.
  void Attach(std::unique_ptr<IBackupRepair> subsystem);
  void Attach(std::unique_ptr<IPlcPorts> subsystem);
  void Attach(std::unique_ptr<IRuntimeEngine> subsystem);
  void Attach(std::unique_ptr<IAlarms> subsystem);
  void Attach(std::unique_ptr<IScreens> subsystem);
  void Attach(std::unique_ptr<ITrends> subsystem);
  void Attach(std::unique_ptr<IDesigner> subsystem);
  void Attach(std::unique_ptr<IVarsEditor> subsystem);
  void Attach(std::unique_ptr<IShellServices> subsystem);
  void Attach(std::unique_ptr<IMailQueue> subsystem);
  void Attach(std::unique_ptr<IRecordEditor> subsystem);
  // The chooser of saved variables on the data monitors' page (the least form until the trend
  // subsystem's variable finder replaces it).
  void Attach(std::unique_ptr<ISavedVarChooser> chooser);
  // SaveMonitorCSV: the file of the current data monitor (MonitorT) made now; its full name.
  // Throws the failures of the data store, the folder and the file.
  QString SaveMonitorCSV();
  IPlcPorts &PlcPorts() { return *plcPorts; }
  // The rights check (with the login when one is needed) and the help topic, as the clicks on map
  // objects have them; the trends' chart objects ask the same.
  bool ObjectUserOk(QWidget *object, int rights);
  void ShowHelpTopic(const QString &keyword);
  // The alarm subsystem's speech, as the alarm pages have it.
  QObject *SpVoice() const { return spVoice; }
  // The screens, with their run-time lists (Lists()).
  IScreens &Screens() { return *screens; }
  // The subsystems' pages in the window's tabs, each built over the data module attached.
  TAlarmPages &AlarmPages() { return *alarmPages; }
  TCommPages &CommPages() { return *commPages; }
  TRuntimePages &RuntimePages() { return *runtimePages; }
  TDesignerPages &DesignerPages() { return *designerPages; }
  // MakeEmail and QueryUnsentMails.
  IMailQueue &MailQueue() { return *mailQueue; }
  // TorzsNewRecord, TorzsModRecord and TorzsDelRecord.
  IRecordEditor &RecordEditor() { return *recordEditor; }

  // --- E-mail queue ------------------------------------------------------------------------------
  // ScreenShotActiveWindow: a JPEG of the window's own drawing, its size, replacing 'fileName'.
  // Throws when it cannot be written.
  void ScreenShotActiveWindow(const QString &fileName);
  // The pages the mails' screenshots show.
  IEmailPages &EmailPages();

  // --- Life cycle ------------------------------------------------------------------------------
  void FormActivate();
  bool FirstActivationDone() const { return firstActivationDone; }
  // 'canClose' in/out: whether the window may close.
  void FormCloseQuery(bool &canClose);
  // The orderly shutdown; never stops at an error.
  void FormClose();
  // A termination signal of the process ('signalName' "SIGTERM", ...): the orderly shutdown without
  // the close question, once the start-up and any open dialog are done, then the end of the loop
  // with exit code 0.
  void CloseBySignal(const QString &signalName);
  // The database chooser. 'sender' is NewDb, LoadDb, DbNameLabel or nullptr.
  void DbNameLabelClick(QObject *sender);
  // Starts a new instance with "restart" at once and ends this one without the close query.
  void Restart();
  // What a restart passes to the new instance: "restart" and the switch of the run mode this
  // station runs in, so that a station run off-line or against the simulator never comes back on
  // line. Before the start-up has applied the command line's switch, the mode that switch chooses.
  QStringList RestartArguments() const;
  // "Mentés más néven" and "Táblázat import" of the database menu.
  void SaveAsDbClick();
  void blzatimport1Click();
  // Ends the start-up splash box.
  void CloseLogoBox();
  // 1 when today is a rest day of the station's holiday calendar ("HoliDays.txt"), else 0.
  int TodayIsHoliday() const;
  // Rebuilds the map tree and the chart tree.
  void CreateTree() { screens->CreateTree(); }
  // The "Font" buttons of the chart settings sub-page: the chart tree's font (with the map tree's
  // when the chart tree follows it) and the chart page tabs' font into the settings row, applied
  // at once; the row is posted as the settings page is left.
  void GrafikonTreeFontBtnClick();
  void GrafikonPagesFontBtnClick();
  // Stands for the shared font dialog when set (tests): 'font' changed, false when cancelled.
  std::function<bool(QFont &font)> ChooseFont;
  // The chart trees select the chart 'name', the trend tab's page.
  void SelectChartInTrees(const QString &name) { screens->SelectChartInTrees(name); }

  // --- Error channel ---------------------------------------------------------------------------
  void WErrorInfo(const QString &text);
  void ApplicationEvents1Exception(QObject *sender, const QString &message, const QString &stackTrace);
  void InfoTimerTimer();
  // A click on the error line: the whole text of its last report in the window "Hiba üzenetek".
  void ErrorPanelClick();

  // --- Scan cycle ------------------------------------------------------------------------------
  TScanCycle *ScanCycle() const { return scanCycle; }
  QTimer *Timer1() const;
  QTimer *HandleEventTimer() const;
  void Timer1Timer();
  void WMStartScan();
  void WMScanDone(qintptr wParam);
  void HandleEventTimerTimer();
  // Exit of the scan-time (and restart-hours, PLC status, SMTP time-out) editors.
  void ScanTimeSpinExit();

  // The steps of the cycle, each delegated to the subsystem that does the work. The driver reaches
  // the ports and the runtime engine's steps itself; the form answers, as IScanHost, only the steps
  // above the runtime. HandleAlarms here is the body of the alarm handling; the driver's
  // TScanCycle::HandleAlarms wraps it with its re-entry guard and re-arms the watchdog, and is what
  // the after-scan chain calls.
  const std::vector<TScanPort *> &PortList();
  // Rebuilds the PLC and port lists and lays out the status bar for them.
  void CreatePLCList();
  void SetValuesNowT();
  void AdatMentes();
  void SaveStack();
  void PeriodicDuties();
  bool HandleAlarms() override;
  void TerkepFrissites() override;
  void HandlePhone() override;
  void ShowMapRefreshTime(const QString &text) override;
  void QuitForRestart() override;

  // --- Alarms ----------------------------------------------------------------------------------
  // The alarm texts and the acknowledgement that the screens use.
  QString ExpandAlarmText(const QString &text);
  QStringList GetEventText(int eventGroupID);
  void Nyugtazas(bool plc);
  // The siren's timer and the timer that ends an event beep, the alarm sounds' own.
  QTimer *BeepTimer() const;
  QTimer *EventBeepTimer() const;
  // The sound tests of the events settings page.
  void SpeedButton1Click();
  void SpeedButton2Click();
  // The alarm window the alarm handling shows (the program block's third form); nullptr detaches
  // it. Not owned.
  void SetAlarmForm(TAlarmForm *form);
  TAlarmForm *AlarmForm() const;
  // The event grids' refresh, 200 ms after the alarm handling last started the timer.
  void EventRefreshTimerTimer();

  // --- Variables and expressions ---------------------------------------------------------------
  // Evaluates an expression text against the variables' current values; never raises: 0, with
  // each message added once to 'unknown' ("; " between them).
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s, QString &unknown);
  TCalcValue &CalcValue() { return calcValue; }
  // The display text of 'value' by the display format 'fmt' (a variable's VarType).
  QString VarTypeStr(double value, int fmt) const;

  // --- Writes to the PLCs --------------------------------------------------------------------------
  // One register, a bit of one or a coil of the PLC with that id (bitNo -1: the whole register);
  // false when there is no such PLC object or its port refused.
  bool WritePLC(int plcId, int fCode, int wordNo, int bitNo, int value);
  // Consecutive registers of the PLC with that id.
  bool WritePLCMore(int plcId, quint16 fCode, quint16 wordNo, const QList<quint16> &values);
  void MakeUndoValues(const QString &operation);
  // "Visszavon" and "Újracsinál" of the variables: a failure goes to the exception handler.
  void PlcUndoBtnClick();
  void PlcRedoBtnClick();
  void UjValueBtnClick(QObject *sender);
  // The block row of the variables: "Módosít" moves, "Duplikál" copies and "Töröl" deletes the
  // block of the variable where ValuesSetsT stands; nothing without a data module.
  void MoveValuesBtnClick();
  void CopyVarTableBtnClick();
  void DelVarTableBtnClick();
  // "Importál" on the PLC page: an HVAC point list file becomes a PLC with its variables.
  void HVACImportBtnClick();
  // "Változók keresése a térkép objektumokon": the variable search window, made at the first
  // click and shown again at the next ones.
  void InfoWhereBtnClick();
  // The map page table's hook: the tab captioned 'oldName' and its container take the page's new
  // name and colour.
  void RenameMapTab(const QString &oldName, const QString &newName, quint32 color);

  // Positions ValuesSetsT on the variable 'name' names (LocValuesSetsT of the variable table).
  bool LocValuesSetsT(const QString &name);
  // Refreshes the PLC system variables.
  void SetPlcErrors();
  // The expression builder on the text of the field 'fieldName' of 'dataSet' (made at its first
  // use and kept); nothing without a data module.
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne);
  TExpressionForm *ExpressionForm() const { return expressionForm.get(); }
  // What the expression editors check their text with (ShowExpressionCheck).
  IExpressionCheck &ExpressionCheck();
  // Change handler of an expression editor: its text turns red while the expression fails.
  void CalcValueChange(QObject *sender);

  // --- Property dialogs of the map objects ------------------------------------------------------
  // What the property dialogs ask of the station.
  IPropertyDialogHost &PropertyDialogHost();
  // Copies Width and Height of the newest Controls row of 'controlType' (and of 'displayContent'
  // when not empty) into the current row of ControlsT; false when there is none or the query
  // fails.
  bool GetLastSizeValues(const QString &controlType, const QString &displayContent);

  // --- PLCs -------------------------------------------------------------------------------------
  // One status panel per PlcT row and the last one, sized by the screen's width (0 wide for a
  // simulated PLC).
  void StatusInfoSizeing() override;
  void StatusInfoSizeing(int screenWidth);
  // A double click on a PLC's panel shows that PLC's window.
  void StatusInfoDblClick(QObject *panel);
  // The "Szimulátor" menu items: the simulator page.
  void Szimultor2Click();
  // The windows of the ports and PLCs.
  TCommWindows &CommWindows() { return *commWindows; }

  // --- The logged-in user ---------------------------------------------------------------------
  // Leaves designer mode, then the login dialog "Belépés", modally; the rights are applied anew.
  void UserNameLabelClick();
  // The label shows who is logged in now.
  void ShowUserName();
  // UserNameLabel made on 'panel' (once, as the widgets are built).
  QLabel *NewUserNameLabel(QWidget *panel);

  // --- Data module shortcuts (nullptr without data) -------------------------------------------
  TDataSet *SettingsT() const;
  TDataSet *UserNowT() const;
  // UserNowTRights: 0 when nobody is logged in.
  int UserNowTRights() const;

  // --- Run-time lists and engine objects -------------------------------------------------------
  QStringList Arguments; // the command-line arguments without the program name
  // The choices of the table import.
  TMemTable ImportDataT{ImportDataTDef()};
  TVars Vars;
  // The formula engine of every expression of the project.
  TArtFormula Calc;

  // The chart page of a map button: Pages shows GrafikonTab, and every tab of GrafikonPages named
  // as the chart 'grafikonId' is selected in turn (the last one stays); an unknown chart selects
  // no tab.
  void ShowGrafikon(int grafikonId);

 signals:
  // The first activation has completed the start-up: the scan cycle runs.
  void StartUpCompleted();

 protected:
  void changeEvent(QEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void customEvent(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  // --- Widgets: the window's own, reached by tests through their object names ------------------
  // On the error panel: the logged-in user's name, "Itt lépj be!" when nobody is logged in; a
  // click opens the login.
  QLabel *UserNameLabel = nullptr;
  QFrame *ErrorPanel;
  TErrorLine *ErrorInfo;
  QTimer *InfoTimer;
  QTimer *GrafikonStartTimer;
  QTimer *EventRefreshTimer;
  QLabel *MemLabel;
  QLabel *Stat_All_Label;     // the PLCs' average communication percentage
  QLabel *PcRebootHourLabel;  // hours to (or past) the restart by the restart-hours setting
  QList<QLabel *> StatusInfo; // the status-bar panels: one per PLC and the last one
  TfrmMemMon *frmMemMon;
  QTabWidget *Pages;
  QWidget *NevjegyTab;
  QWidget *TerkepTab;
  QWidget *GrafikonTab;
  QWidget *SettingsTab;
  QWidget *AktualTab;
  QWidget *SimulatorTab;
  QWidget *PLCTab;
  QWidget *ValuesTab = nullptr; // "Változók"
  QWidget *ModemTab;            // "Gsm"
  QWidget *VeremTab;
  QAction *Szimultor2; // in the main menu and in PopupMenu1
  QMenu *PopupMenu1;
  QTabWidget *NevjegyPages;
  QTabWidget *MapPages;
  QMenu *TerkepMenu; // the context menu of the map pages
  // The zoom menu "Nagyítás" of TerkepMenu: radio items whose Tag property is the percentage they
  // apply (MainFormMaps.cpp).
  QMenu *ZoomMenu = nullptr;
  // The click of every zoom item: the zoom of its Tag.
  void N2001Click(QAction *sender);
  // The navigation trees: the map tree at the top of MapsTreePanel, the chart tree at the left of
  // GrafikonTab, each with its drop-down box placed on its tab (MainFormMaps.cpp).
  QTreeWidget *MapsTree = nullptr;
  TdkTreeBox *dkMapsTree = nullptr;
  QTreeWidget *GrafTree = nullptr;
  TdkTreeBox *dkGrafTree = nullptr;
  TNavigation Navigation;
  QTabBar *GrafikonPages;
  QWidget *GrafikonSetPanel;
  QWidget *GrafikonMinMaxPanel;
  QTabWidget *SetPages;
  QTextEdit *HistoryEdit;
  QLabel *Version;
  QLabel *DateLabel;
  QLabel *DbNameLabel;
  QLabel *SaveAdatLabel; // shown while history is being saved
  QAction *NewDb;
  QAction *SaveAsDb;
  QAction *blzatimport1;
  QAction *LoadDb;
  QAction *TervezoMod;
  QToolButton *OffLineBtn;
  QToolButton *OnLineBtn;
  QToolButton *SimulatorBtn;
  QButtonGroup *RunModeGroup;
  QToolButton *HVACImportBtn;
  QDoubleSpinBox *ScanTimeSpin;
  // The page "Események", which the alarm subsystem's pages fill.
  QWidget *AlarmTab = nullptr;
  // The left panel beside Pages with the alarm list and the event list.
  QWidget *MapsTreePanel = nullptr;
  TAlarmList *AlarmsMemo = nullptr;
  TAlarmList *EventsMemo = nullptr;

  void ComposeSubsystems();
  void BuildWidgets();
  // The main pages in their order with their pop-up menu entries, and the shell's page rules
  // connected to them (MainFormPages.cpp).
  void ConnectPageRules();
  // The page rules of the shell services attached reach the form's pages.
  void HookPageRules();
  // The settings pages in their tab order, whatever order they were built in.
  void OrderSetPages();
  QWidget *HelpTab = nullptr;
  // The map 'sheet' passes the logged-in user's rights.
  bool MapPageAllowed(QWidget *sheet);
  // Shows the first map the user may see; false when there is none.
  bool ShowRightMap();
  bool EnterMapPage();
  void KeepMapPageByRights();
  void ShowErrorLine(const QString &text);
  void PlaceMemMon();
  void FirstActivation();
  void LoginBySwitch();
  void ApplyRunModeSwitches();
  void CreateTrendTabs();
  void ApplySettingsZoom();
  void ShowStartPage();
  void SyncScanTimeSpin();
  // Runs one step of the start-up or the shutdown; an error is reported with 'text' + its
  // message and the next step runs.
  void GuardedStep(const QString &text, const std::function<void()> &step);
  void TryCloseBySignal();
  // The map page control's change and mouse-up handlers, passed on to the screens (MainFormMaps.cpp).
  void ConnectMapTabs();
  // The trees, and the handlers of the main pages' change and of the designer switch that reach
  // the map pages.
  void BuildMapTrees();

  // The PLC and port lists over 'dm', or none without one; then the pages over its tables.
  void AttachDataModule(TDm *dm);
  // The pages over the data module's tables, made when one is attached.
  void BuildDataPages(TDm *dm);
  // The map settings page's "Font" (the alarm window's font) and "Képernyő méret" (the design
  // screen size), above its grids.
  void BuildMapSettingsButtons(TDm &dm);
  void AlarmFontBtnClick();
  void FelbontasBtnClick();
  // The page "Események" and the left panel with the alarm and event lists; Pages and the panel
  // side by side in the widget returned.
  QWidget *BuildAlarmWidgets(QWidget *parent);
  // The width of the left panel (the tree, alarms and events) as the user left it on this computer,
  // kept in the ini; restored at start once the trees have taken their project width.
  void StorePanelWidth() const;
  void RestorePanelWidth();
  // The alarm window, the lists and the refresh timer handed to the alarm engine.
  void ConnectAlarmViews();
  // The PLC panels of the status bar in their PLC's error colour.
  void PaintPlcPanels();
  // The PLC and port lists, and the runtime engine, are this form's own over the attached data
  // module.
  bool ownPlcPorts = false;
  bool ownRuntimeEngine = false;
  bool ownScreens = false;

  TRunState run;
  TCalcValue calcValue{Vars, Calc};
  TRuntimeContext context;
  // What the subsystems ask of the station, one adapter each (MainFormHosts.h).
  class TFormCalcHost;
  class TFormPortHost;
  class TFormVarsHost;
  class TFormRuntimeHost;
  class TFormScreensHost;
  class TFormHistoryCharts;
  class TFormPlcList;
  class TFormExpressionHost;
  class TFormPropertyDialogHost;
  class TFormPlcTabHost;
  class TFormVarBlocksHost;
  class TFormVarsPageHost;
  class TFormAlarmsHost;
  class TFormAlarmPagesHost;
  class TFormEmailPages;
  struct THosts;
  std::unique_ptr<THosts> hosts;
  // What the designer asks of the window (DesignerHost.h).
  class TFormDesignerHost;
  std::unique_ptr<TFormDesignerHost> designerHost;
  QPointer<TAlarmForm> alarmForm;
  std::unique_ptr<TExpressionForm> expressionForm; // a child of the form once made
  std::unique_ptr<TCommWindows> commWindows;

  // One object per subsystem.
  std::unique_ptr<IBackupRepair> backupRepair;
  std::unique_ptr<IPlcPorts> plcPorts;
  std::unique_ptr<IRuntimeEngine> runtimeEngine;
  std::unique_ptr<IAlarms> alarms;
  // The alarm subsystem's speech, which it owns.
  QObject *spVoice = nullptr;
  std::unique_ptr<IScreens> screens;
  std::unique_ptr<ITrends> trends;
  // The variable search window (FindFormHost.h); kept past the designer, which opens it.
  class TFormFindForm;
  std::unique_ptr<TFormFindForm> findForm;
  std::unique_ptr<IDesigner> designer;
  std::unique_ptr<IVarsEditor> varsEditor;
  // The recipes with their settings page (RecipesHost.h).
  class TFormRecipes;
  std::unique_ptr<TFormRecipes> recipes;
  std::unique_ptr<IShellServices> shellServices;
  std::unique_ptr<IMailQueue> mailQueue;
  std::unique_ptr<IRecordEditor> recordEditor;
  // The block paste form the designer's block loader shows.
  std::unique_ptr<IBlockPaste> blockPaste;
  std::unique_ptr<TDataMonitors> dataMonitors;
  std::unique_ptr<ISavedVarChooser> savedVarChooser;
  std::unique_ptr<TVarUndo> varUndo;
  // The quick check of the project and the data store files, after start and once a day.
  std::unique_ptr<TStoreCheck> storeCheck;
  void StartStoreCheck();
  // One page set per subsystem, over the data module attached.
  std::unique_ptr<TAlarmPages> alarmPages;
  std::unique_ptr<TCommPages> commPages;
  std::unique_ptr<TRuntimePages> runtimePages;
  std::unique_ptr<TDesignerPages> designerPages;
  // The users' settings page and the user event log tab. Declared after the alarm pages, so it goes
  // first: its log tab lies on their events page.
  std::unique_ptr<TUserPages> userPages;
  // The settings sub-page "Űrlap", over the data module it was made with.
  std::unique_ptr<TUrlapPage> urlapPage;
  // The report datasets its template buttons bind.
  TUrlapReportLinks urlapPageLinks;
  // The settings tab "Színek".
  std::unique_ptr<TColorSchemaPage> colorSchemaPage;
  TDbMenuUi dbMenuUi;

  TScanCycle *scanCycle = nullptr;
  bool firstActivationDone = false;
  bool inFirstActivation = false;
  // One new instance per run: a second request (each activation while a repair waits for its
  // restart, or a compaction meanwhile) would start a second station beside the first.
  bool restartStarted = false;
  // The run mode buttons say the mode: the start-up has applied the command line's switch, or
  // somebody pressed one.
  bool runModeChosen = false;
  bool closingBySignal = false;
  bool loadingSpin = false;
  // The stored place was off every screen: the first activation puts the frame on the first one.
  bool placeOnFirstScreen = false;
  // The last text of the error line, kept after the line is cleared.
  QString lastErrorText;
  // The login dialog is open: the automatic logout waits for it.
  bool loginDialogOpen = false;
  // Runs 'login', which may ask the user to log in: the automatic logout waits meanwhile, and a
  // login or logout on the way brings the pages, buttons and the user's name along.
  void WhileLoggingIn(const std::function<void()> &login);
  // The forms' reports as the e-mails attach them.
  class TUrlapFormExport : public IFormExport {
   public:
    explicit TUrlapFormExport(TRuntimeContext &context) : context(context) {}
    void ExportUrlap(int urlapId, int docFormat, const QString &fileName) override;

   private:
    TRuntimeContext &context;
  } formExport{context};
  // The real queue over the form's pages, the alarms' texts and the data monitors.
  void ComposeMailQueue();
  // The help keyword of the e-mail page, once built.
  void KeywordEmailPage();

  // CompactDat of the periodic duties, over the mail queue it was made with.
  std::unique_ptr<TDataCompaction> compaction;
  IMailQueue *compactionMail = nullptr;
};

// The identifier characters added to the formula alphabet at start-up: "." and the characters of
// codes 128 to 255 of the Windows code page of Hungarian systems, in code order.
QString ExtraVarNameLiterals();

} // namespace tarvindo
