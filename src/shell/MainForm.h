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
#include "CalcValue.h"
#include "ChartHandlers.h"
#include "CommContext.h"
#include "CommPages.h"
#include "Compaction.h"
#include "DataMonitor.h"
#include "DbMenuCommands.h"
#include "Designer.h"
#include "DmData.h"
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
#include "Trends.h"
#include "Undo.h"
#include "Vars.h"
#include "VarsEditor.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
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
  // What a port reads of the main form, answered from the run state and the status bar.
  IPortHost &PortHost() { return portHost; }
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
  // The subsystems' pages in the window's tabs, each built over the data module attached.
  TAlarmPages &AlarmPages() { return *alarmPages; }
  TCommPages &CommPages() { return *commPages; }
  TRuntimePages &RuntimePages() { return *runtimePages; }
  // MakeEmail and QueryUnsentMails.
  IMailQueue &MailQueue() { return *mailQueue; }
  // TorzsNewRecord, TorzsModRecord and TorzsDelRecord.
  IRecordEditor &RecordEditor() { return *recordEditor; }

  // --- E-mail queue ------------------------------------------------------------------------------
  // ScreenShotActiveWindow: a JPEG of the window's own drawing, its size, replacing 'fileName'.
  // Throws when it cannot be written.
  void ScreenShotActiveWindow(const QString &fileName);
  // The pages the mails' screenshots show.
  IEmailPages &EmailPages() { return emailPages; }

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
  // The dialogs of the two (tests replace them).
  TDbMenuUi &DbMenuUi() { return dbMenuUi; }
  // Ends the start-up splash box.
  void CloseLogoBox();
  // 1 when today is a rest day of the station's holiday calendar ("HoliDays.txt"), else 0.
  int TodayIsHoliday() const;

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
  IExpressionCheck &ExpressionCheck() { return expressionHost; }
  // Change handler of an expression editor: its text turns red while the expression fails.
  void CalcValueChange(QObject *sender);

  // --- Property dialogs of the map objects ------------------------------------------------------
  // What the property dialogs ask of the station.
  IPropertyDialogHost &PropertyDialogHost() { return propertyDialogHost; }
  // Copies Width and Height of the newest Controls row of 'controlType' (and of 'displayContent'
  // when not empty) into the current row of ControlsT; false when there is none or the query
  // fails.
  bool GetLastSizeValues(const QString &controlType, const QString &displayContent);

  // --- PLCs -------------------------------------------------------------------------------------
  // One status panel per PLC of the list, then the last one.
  void StatusInfoSizeing() override;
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
  // Owned by the alarm subsystem.
  QObject *SpVoice = nullptr;
  // The screens' run-time lists (TScreensContext).
  TMapControls MapControls;
  TClockControls ClockControls;
  TPictureList PictureList;
  TColorSchemaList ColorSchemaList;
  TMapTables MapTables;
  std::unique_ptr<TSqlQuery> TrendControlsT;
  TPopupMapList PopupMaps;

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
  QWidget *ModemTab; // "Gsm"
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

  // What the system variables read of the station.
  class TFormCalcHost : public ICalcHost {
   public:
    explicit TFormCalcHost(TMainForm &form) : form(form) {}
    quint16 JelzoW() const override;
    int UnSentMails() const override;
    bool DesignerMode() const override;
    bool MapTabShown() const override;
    void WErrorInfo(const QString &text) override;

   private:
    TMainForm &form;
  };

  // What a port reads of the station.
  class TFormPortHost : public IPortHost {
   public:
    explicit TFormPortHost(TMainForm &form) : form(form) {}
    bool OnLine() const override;
    bool SimulatorMode() const override;
    quint16 JelzoW() const override;
    bool TodayIsHoliday() const override;
    bool DesignerMode() const override;
    int StatusPanelCount() const override;
    void SetStatusText(int index, const QString &text) override;
    void RepaintStatusBar() override;
    QObject *ScanDoneTarget() override;
    void WErrorInfo(const QString &text) override;

   private:
    TMainForm &form;
  };

  // What the variables read of the station: the PLC rows and objects, the evaluation.
  class TFormVarsHost : public IVarsHost {
   public:
    explicit TFormVarsHost(TMainForm &form) : form(form) {}
    TPlcRow PlcRow(int plcId) override;
    std::vector<TPlcObject> PlcObjects() override;
    double CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                       QString &unknown) override;
    QStringList GetVarListFromExp(const QString &exp) override;
    void WriteVarToPlc(TVar &v, double newValue) override;

   private:
    TMainForm &form;
  };

  // What the runtime engine asks of the station: which page is shown for the decoding; the saving
  // label and the chooser of the saving computer for the history; the pages and the mail queue for
  // the e-mail schedules; the labels, windows and services of the screens and the shell that the
  // periodic duties reach.
  class TFormRuntimeHost : public IRuntimeHost,
                           public IHistoryHost,
                           public IScheduleHost,
                           public IDutiesHost {
   public:
    explicit TFormRuntimeHost(TMainForm &form) : form(form) {}
    bool AktualTabShown() const override;
    bool GrafikonTabShown() const override;
    void ShowSaveAdatLabel(bool visible) override;
    bool TerkepTabShown() const override;
    void ChooseSavingPc() override;
    TPageIndexes PageIndexes() override;
    void SetPageIndexes(const TPageIndexes &indexes) override;
    void SetPagesEnabled(bool enabled) override;
    IMailQueue &MailQueue() override;
    void RefresClocks() override;
    void NudgeMouse(int dx) override;
    void SetMemLabel(const QString &text) override;
    void SetStatAllLabel(const QString &text) override;
    void SetPcRebootHourLabel(const QString &text) override;
    bool IsInternetConnected() override;
    bool NewVersionPublished() override;
    void CompactDat() override;
    void ShowRebootWindow() override;
    bool LoginDialogOpen() override;
    void LogUserEvent(const QString &text) override;
    void BeallitasokEngedelyezese() override;

   private:
    TMainForm &form;
  };

  // What the screens ask of the window: its map pages, the map tab, the designer's resizer and
  // grid (nothing until the designer is built) and help.
  class TFormScreensHost : public IScreensHost {
   public:
    explicit TFormScreensHost(TMainForm &form) : form(form) {}
    QTabWidget *MapPages() override;
    bool TerkepTabShown() const override;
    void ResizerActivate(TRaScrollBox *) override {}
    void ResizerDeactivate() override {}
    void ResizerBringToFront() override {}
    void ResizerClear() override {}
    void ResizerInsertControl(QWidget *) override {}
    void SetSnapToGrid(bool) override {}
    bool SnapToGridBtnDown() const override { return false; }
    void SetMaxDim() override {}
    void HH(const QString &keyword) override;
    QStringList GetEventText(int eventGroupID) override;
    // The operator's clicks: the login through the shell, the alarms' acknowledgement, the PLC
    // objects, the info window, the chart page and the recipe editor.
    bool UserOkForComp(QWidget *object, int rights) override;
    void Nyugtazas() override;
    // A new TInfoForm, shown without waiting.
    void ShowInfoForm(int id, const QString &title, const QString &caption, bool readOnly) override;
    void ShowGrafikon(int grafikonId) override;
    bool PlcConnected(int plcId) override;
    bool WritePLC(int plcId, int fCode, int wordNo, int bitNo, int value) override;
    bool WriteRegisters(int plcId, int fCode, int wordNo, const QList<quint16> &values) override;
    IChartHandlers *ChartHandlers() override { return &chartHandlers; }
    // The login dialog for a popup map the user may not see.
    void ShowLogin() override;
    // The recipe buttons, through the recipe editor.
    void Recept(int operation, int receptId, const QVariant &saveReceptId) override;
    // The map tabs: Pages, the about page and the login dialog.
    bool PagesEnabled() const override;
    void ShowNevjegyTab() override;
    void CheckZoomItem(int percent) override;
    TNavigation *Navigation() override;
    bool GrafikonTabShown() const override;
    void ShowTerkepTab() override;
    void ShowGrafikonTab() override;
    void GrafikonPagesChange() override;

   private:
    // The chart objects' handlers, passed on to the trends.
    class TChartHandlers : public IChartHandlers {
     public:
      explicit TChartHandlers(TMainForm &form) : form(form) {}
      void ChartControlClick(QWidget *sender) override { form.trends->ChartControlClick(sender); }
      void ChartMouseDown(QWidget *sender, Qt::MouseButton button, const QPoint &pos) override {
        form.trends->ChartMouseDown(sender, button, pos);
      }
      void ChartMouseMove(QWidget *sender, const QPoint &pos) override {
        form.trends->ChartMouseMove(sender, pos);
      }
      void ChartMouseUp(QWidget *sender, Qt::MouseButton button, const QPoint &pos) override {
        form.trends->ChartMouseUp(sender, button, pos);
      }
      void ChartMouseLeave(QWidget *sender) override { form.trends->ChartMouseLeave(sender); }
      void OnChartScroll(QWidget *sender) override { form.trends->OnChartScroll(sender); }
      void TrendButtonClick(QWidget *sender) override { form.trends->TrendButtonClick(sender); }
      void GrafikonIntervallChanged(QWidget *sender) override {
        form.trends->GrafikonIntervallChanged(sender);
      }

     private:
      TMainForm &form;
    };

    TMainForm &form;
    TChartHandlers chartHandlers{form};
  };

  // The charts the history saving moves: the map controls that are trend charts and their objects,
  // from the screens, and the open trend popups.
  class TFormHistoryCharts : public THistoryChartsStandIn {
   public:
    explicit TFormHistoryCharts(TMainForm &form) : form(form) {}
    QList<TMapChart> TrendMapControls() override;
    TFound FindControlByID(int id) override;
    // The open trend popups of PopupMaps.
    QList<TPopupTrend> PopupTrends() override;

   private:
    TMainForm &form;
  };

  // The PLC objects as the expressions see them.
  class TFormPlcList : public IPlcList {
   public:
    explicit TFormPlcList(TMainForm &form) : form(form) {}
    int PlcCount() const override;
    QString PlcName(int index) const override;
    bool PlcError(int index) const override;

   private:
    TMainForm &form;
  };

  // What the expression builder and the expression editors ask of the station.
  class TFormExpressionHost : public IExpressionHost {
   public:
    explicit TFormExpressionHost(TMainForm &form) : form(form) {}
    double CalcValueOf(const QString &s, QString &unknown) override;
    bool CalcError() const override;
    QString VarInfoOf(const QString &text) override;
    void SetPlcErrors() override;
    QStringList PlcNames() override;
    void UjValueBtnClick(QObject *sender) override;
    void HH(const QString &keyword) override;

   private:
    TMainForm &form;
  };

  // What the property dialogs of the map objects ask of the station.
  class TFormPropertyDialogHost : public IPropertyDialogHost {
   public:
    explicit TFormPropertyDialogHost(TMainForm &form) : form(form) {}
    void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override;
    IExpressionCheck &ExpressionCheck() override;
    void UjValueBtnClick(QObject *sender) override;
    void HH(const QString &keyword) override;
    bool ShowColorSchemaForm(QWidget *parent) override;
    QPoint MapTabOrigin() override;
    double Zoom() override;
    bool GetLastSizeValues(const QString &controlType, const QString &displayContent) override;
    const TVars &Vars() override;
    // The gauge dialog's preview
    double CalcValueOf(const QString &oName, const QString &vName, const QString &s) override;
    std::array<quint32, 4> ColorArray(int id, float min, float max, float value) override;

   private:
    TMainForm &form;
  };
  TFormPropertyDialogHost propertyDialogHost{*this};

  // What the PLC tab's buttons ask of the station.
  class TFormPlcTabHost : public IPlcTabHost {
   public:
    explicit TFormPlcTabHost(TMainForm &form) : form(form) {}
    QObject *MessageTarget() override;
    void MakeUndoValues(const QString &operation) override;
    bool TorzsDelRecord(TDataSet &dataSet) override;
    void StatusInfoSizeing() override;
    void OpenPlc(int plcId) override;
    void RequestClockUploads() override;
    void PlcUndoBtnClick() override;
    void PlcRedoBtnClick() override;
    void HH(const QString &keyword) override;

   private:
    TMainForm &form;
  };

  // What the alarm subsystem asks of the station: popup maps, the mail queue, the phone switches and
  // the expression builder.
  class TFormAlarmsHost : public IAlarmPopups,
                          public IAlarmMail,
                          public IAlarmPhone,
                          public IAlarmExpressions {
   public:
    explicit TFormAlarmsHost(TMainForm &form) : form(form) {}
    void PopupMap(int mapId) override;
    IMailQueue &MailQueue() override;
    bool CallsEnabled() override;
    bool PhoneBoxChecked(TPhoneBox box) override;
    void SetPhoneBoxChecked(TPhoneBox box, bool checked) override;
    bool ConfirmPhoneBox(const QString &text) override;
    void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override;

   private:
    TMainForm &form;
  };

  // The PLC and port lists over 'dm', or none without one; then the pages over its tables.
  void AttachDataModule(TDm *dm);
  // The pages over the data module's tables, made when one is attached.
  void BuildDataPages(TDm *dm);
  // The page "Események" and the left panel with the alarm and event lists; Pages and the panel
  // side by side in the widget returned.
  QWidget *BuildAlarmWidgets(QWidget *parent);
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
  TFormCalcHost calcHost{*this};
  TFormPortHost portHost{*this};
  TFormVarsHost varsHost{*this};
  TFormRuntimeHost runtimeHost{*this};
  TFormScreensHost screensHost{*this};
  // The trend charts that the history moves.
  TFormHistoryCharts historyCharts{*this};
  TFormPlcList plcListView{*this};
  TFormExpressionHost expressionHost{*this};
  TFormPlcTabHost plcTabHost{*this};
  TFormAlarmsHost alarmsHost{*this};
  // What the alarm subsystem's pages ask of the station.
  class TFormAlarmPagesHost : public IAlarmPagesHost {
   public:
    explicit TFormAlarmPagesHost(TMainForm &form) : form(form) {}
    IAlarms &Alarms() override { return *form.alarms; }
    IAlarmExpressions &AlarmExpressions() override { return form.alarmsHost; }
    IRecordEditor &RecordEditor() override { return *form.recordEditor; }
    IMailQueue &MailQueue() override { return *form.mailQueue; }
    ISavedVarChooser &SavedVarChooser() override { return *form.savedVarChooser; }
    TRunState &Run() override { return form.run; }
    TSpVoice *SpVoice() override;
    QObject *MessageTarget() override { return &form; }
    QString SaveMonitorCSV() override { return form.SaveMonitorCSV(); }
    int UserRights() override { return form.UserNowTRights(); }
    void ShowSettingsTab() override;
    void HH(const QString &keyword) override;
    void WErrorInfo(const QString &text) override { form.WErrorInfo(text); }

   private:
    TMainForm &form;
  };
  TFormAlarmPagesHost alarmPagesHost{*this};
  QPointer<TAlarmForm> alarmForm;
  std::unique_ptr<TExpressionForm> expressionForm; // a child of the form once made
  std::unique_ptr<TCommWindows> commWindows;

  // One object per subsystem.
  std::unique_ptr<IBackupRepair> backupRepair;
  std::unique_ptr<IPlcPorts> plcPorts;
  std::unique_ptr<IRuntimeEngine> runtimeEngine;
  std::unique_ptr<IAlarms> alarms;
  std::unique_ptr<IScreens> screens;
  std::unique_ptr<ITrends> trends;
  std::unique_ptr<IDesigner> designer;
  std::unique_ptr<IVarsEditor> varsEditor;
  std::unique_ptr<IShellServices> shellServices;
  std::unique_ptr<IMailQueue> mailQueue;
  std::unique_ptr<IRecordEditor> recordEditor;
  std::unique_ptr<TDataMonitors> dataMonitors;
  std::unique_ptr<ISavedVarChooser> savedVarChooser;
  std::unique_ptr<TVarUndo> varUndo;
  // One page set per subsystem, over the data module attached.
  std::unique_ptr<TAlarmPages> alarmPages;
  std::unique_ptr<TCommPages> commPages;
  std::unique_ptr<TRuntimePages> runtimePages;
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
  // --- E-mail queue: the form's side of the screenshots, and the forms' export until it exists.
  class TFormEmailPages : public IEmailPages {
   public:
    explicit TFormEmailPages(TMainForm &form) : form(form) {}
    QString ShowMapPage(int mapId) override;
    void ShowTrendTab() override;
    void EnableTrendTab() override;
    void SelectTrend(const QString &name, bool trendel) override;
    QString TrendTabCaption() override;
    void ProcessMessages() override;
    void ScreenShotActiveWindow(const QString &fileName) override;
    QString DbNameLabel() override;

   private:
    TMainForm &form;
  };
  TFormEmailPages emailPages{*this};
  TFormExportStandIn formExport;
  // The real queue over the form's pages, the alarms' texts and the data monitors.
  void ComposeMailQueue();

  // CompactDat of the periodic duties, over the mail queue it was made with.
  std::unique_ptr<TDataCompaction> compaction;
  IMailQueue *compactionMail = nullptr;
};

// The identifier characters added to the formula alphabet at start-up: "." and the characters of
// codes 128 to 255 of the Windows code page of Hungarian systems, in code order.
QString ExtraVarNameLiterals();

} // namespace tarvindo
