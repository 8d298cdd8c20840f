// The main window: composition root of the station, owner of the run-time state and driver of
// the scan cycle. Its operations named after the program's own vocabulary delegate to the
// subsystem that does the work (TMainFormServices, the data module through IMainFormData, the
// scan driver TScanCycle).
#pragma once

#include "ArtFormula.h"
#include "CalcValue.h"
#include "MainFormServices.h"
#include "ScanCycle.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QDateTime>
#include <QLocale>
#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace tarvindo {

class TfrmMemMon;
class TLogoBox;

class TMainForm : public QMainWindow, public IScanHost {
  Q_OBJECT

 public:
  // FormCreate. 'services' defaults to the stand-ins of the subsystems not yet attached.
  explicit TMainForm(QWidget *parent = nullptr, std::unique_ptr<TMainFormServices> services = {});
  // FormDestroy: starts the program again with "restart" when a restart was requested.
  ~TMainForm() override;

  // Attaches the data module's tables. The start-up part of the first activation waits for it.
  void SetData(IMainFormData *data);
  IMainFormData *Data() const { return data; }
  TMainFormServices &Services() { return *services; }

  // --- Life cycle ------------------------------------------------------------------------------
  void FormActivate();
  bool FirstActivationDone() const { return firstActivationDone; }
  // 'canClose' in/out: whether the window may close.
  void FormCloseQuery(bool &canClose);
  // The orderly shutdown; never stops at an error.
  void FormClose();
  // The database chooser. 'sender' is NewDb, LoadDb, DbNameLabel or nullptr.
  void DbNameLabelClick(QObject *sender);
  // Starts a new instance with "restart" at once and ends this one without the close query.
  void Restart();
  // Ends the start-up splash box.
  void CloseLogoBox();

  // --- Error channel ---------------------------------------------------------------------------
  void WErrorInfo(const QString &text);
  void ApplicationEvents1Exception(QObject *sender, const QString &message, const QString &stackTrace);
  void InfoTimerTimer();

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

  // IScanHost: each forwards to the subsystem that does the work. HandleAlarms here is the body
  // of the alarm handling; the driver's TScanCycle::HandleAlarms wraps it with its re-entry guard
  // and re-arms the watchdog, and is what the after-scan chain calls.
  const std::vector<TScanPort *> &PortList() override;
  void CreatePLCList() override;
  void SetValuesNowT() override;
  void HandleAlarms() override;
  void AdatMentes() override;
  void SaveStack() override;
  void TerkepFrissites() override;
  void HandlePhone() override;
  void ShowMapRefreshTime(const QString &text) override;
  void PeriodicDuties() override;
  void QuitForRestart() override;

  // --- Expressions ---------------------------------------------------------------------------
  // Evaluates an expression text against the variables' current values; never raises: 0, with
  // each message added once to 'unknown' ("; " between them).
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s, QString &unknown);
  TCalcValue &CalcValue() { return *calcValue; }

  // --- Data module shortcuts (nullptr without data) -------------------------------------------
  TDataSet *SettingsT() const;
  TDataSet *UserNowT() const;
  // UserNowTRights: 0 when nobody is logged in.
  int UserNowTRights() const;
  bool IsDesignerMode() const;
  bool FInFormClose() const;
  int SkipSave() const;

  // --- Fields of the run-time state -------------------------------------------------------------
  QStringList Arguments; // the command-line arguments without the program name
  QDateTime TervezoModLastTime;
  bool FLoading = false;
  int UnSentMails = -1;
  bool NewEmail = true;
  QString NewIs;
  std::unique_ptr<QObject> SpVoice;
  QList<QObject *> MapControls;
  QList<QObject *> ClockControls;
  TVars Vars;
  // The formula engine of every expression of the project.
  TArtFormula Calc;
  QStringList PictureList;
  std::vector<std::unique_ptr<QObject>> ColorSchemaList;
  std::vector<std::unique_ptr<QObject>> MapTables;
  std::unique_ptr<TSqlQuery> TrendControlsT;
  QList<QWidget *> PopupMaps;
  QDateTime StartUpTime;
  bool MoveGrafikon = false;
  int FCopyAlign = 1;
  int OldMin = 0;
  QList<QObject *> PlcList;
  quint16 JelzoW = 0;
  int TelefonSzabad = 1;
  QString BlockDir;
  bool Admin100 = false;
  bool Admin90 = false;
  // Numbers in files and queries are written with this, decimal separator ".".
  QLocale FormatSettings;

  // --- Widgets ---------------------------------------------------------------------------------
  QFrame *ErrorPanel;
  QLabel *ErrorInfo;
  QTimer *InfoTimer;
  QTimer *EventBeepTimer;
  QTimer *BeepTimer;
  QTimer *GrafikonStartTimer;
  QTimer *EventRefreshTimer;
  QLabel *MemLabel;
  QList<QLabel *> StatusInfo; // the status-bar panels: one per PLC and the last one
  TfrmMemMon *frmMemMon;
  QTabWidget *Pages;
  QWidget *NevjegyTab;
  QWidget *TerkepTab;
  QWidget *GrafikonTab;
  QWidget *SettingsTab;
  QTabWidget *NevjegyPages;
  QTabWidget *MapPages;
  QTabBar *GrafikonPages;
  QWidget *GrafikonSetPanel;
  QTabWidget *SetPages;
  QTextEdit *HistoryEdit;
  QLabel *Version;
  QLabel *DateLabel;
  QLabel *DbNameLabel;
  QAction *NewDb;
  QAction *LoadDb;
  QAction *TervezoMod;
  QToolButton *OffLineBtn;
  QToolButton *OnLineBtn;
  QToolButton *SimulatorBtn;
  QButtonGroup *RunModeGroup;
  QToolButton *HVACImportBtn;
  QCheckBox *Telefonalhat;
  QCheckBox *SMStKuldhet;
  QDoubleSpinBox *ScanTimeSpin;

 protected:
  void changeEvent(QEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void customEvent(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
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
  // Runs one shutdown step; an error is reported with 'text' + its message and the next runs.
  void CloseStep(const QString &text, const std::function<void()> &step);

  // What the system variables read of the form.
  class TFormCalcHost : public ICalcHost {
   public:
    explicit TFormCalcHost(TMainForm &form) : form(form) {}
    quint16 JelzoW() const override { return form.JelzoW; }
    int UnSentMails() const override { return form.UnSentMails; }
    bool DesignerMode() const override { return form.IsDesignerMode(); }
    bool MapTabShown() const override { return form.Pages && form.Pages->currentWidget() == form.TerkepTab; }
    void WErrorInfo(const QString &text) override { form.WErrorInfo(text); }

   private:
    TMainForm &form;
  };

  std::unique_ptr<TMainFormServices> services;
  TFormCalcHost calcHost{*this};
  std::unique_ptr<TCalcValue> calcValue;
  IMainFormData *data = nullptr;
  TScanCycle *scanCycle;
  bool firstActivationDone = false;
  bool inFirstActivation = false;
  bool loadingSpin = false;
};

// The identifier characters added to the formula alphabet at start-up: "." and the characters of
// codes 128 to 255 of the Windows code page of Hungarian systems, in code order.
QString ExtraVarNameLiterals();

} // namespace tarvindo
