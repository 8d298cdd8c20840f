// The adapters through which the subsystems reach the main form: each implements the narrow
// interface a subsystem declares in its own folder and answers it from the form's state, widgets
// and other subsystems. MainForm.h declares them; only the form's own files include this one.
#pragma once

#include "MainForm.h"

namespace tarvindo {

// What the system variables read of the station.
class TMainForm::TFormCalcHost : public ICalcHost {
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
class TMainForm::TFormPortHost : public IPortHost {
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
class TMainForm::TFormVarsHost : public IVarsHost {
 public:
  explicit TFormVarsHost(TMainForm &form) : form(form) {}
  TPlcRow PlcRow(int plcId) override;
  std::vector<TPlcObject> PlcObjects() override;
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s, QString &unknown) override;
  QStringList GetVarListFromExp(const QString &exp) override;
  void WriteVarToPlc(TVar &v, double newValue) override;

 private:
  TMainForm &form;
};

// What the runtime engine asks of the station: which page is shown for the decoding; the saving
// label and the chooser of the saving computer for the history; the pages and the mail queue for
// the e-mail schedules; the labels, windows and services of the screens and the shell that the
// periodic duties reach.
class TMainForm::TFormRuntimeHost : public IRuntimeHost,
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
// grid, and help.
class TMainForm::TFormScreensHost : public IScreensHost {
 public:
  explicit TFormScreensHost(TMainForm &form) : form(form) {}
  QTabWidget *MapPages() override;
  bool TerkepTabShown() const override;
  void ResizerActivate(TRaScrollBox *box) override { form.designer->ResizerActivate(box); }
  void ResizerDeactivate() override { form.designer->ResizerDeactivate(); }
  void ResizerBringToFront() override { form.designer->ResizerBringToFront(); }
  void ResizerClear() override { form.designer->ResizerClear(); }
  void ResizerInsertControl(QWidget *control) override { form.designer->ResizerInsertControl(control); }
  void SetSnapToGrid(bool on) override { form.designer->SetSnapToGrid(on); }
  bool SnapToGridBtnDown() const override { return form.designer->SnapToGridBtnDown(); }
  void SetMaxDim() override { form.designer->SetMaxDim(); }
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
    void GrafikonIntervallChanged(QWidget *sender) override { form.trends->GrafikonIntervallChanged(sender); }

   private:
    TMainForm &form;
  };

  TMainForm &form;
  TChartHandlers chartHandlers{form};
};

// The charts the history saving moves: the map controls that are trend charts and their objects,
// from the screens, and the open trend popups.
class TMainForm::TFormHistoryCharts : public THistoryChartsStandIn {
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
class TMainForm::TFormPlcList : public IPlcList {
 public:
  explicit TFormPlcList(TMainForm &form) : form(form) {}
  int PlcCount() const override;
  QString PlcName(int index) const override;
  bool PlcError(int index) const override;

 private:
  TMainForm &form;
};

// What the expression builder and the expression editors ask of the station.
class TMainForm::TFormExpressionHost : public IExpressionHost {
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
class TMainForm::TFormPropertyDialogHost : public IPropertyDialogHost {
 public:
  explicit TFormPropertyDialogHost(TMainForm &form) : form(form) {}
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne) override;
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

// What the PLC tab's buttons ask of the station.
class TMainForm::TFormPlcTabHost : public IPlcTabHost {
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
  void HVACImportBtnClick() override;

 private:
  TMainForm &form;
};

// What the block row of the variables asks of the station.
class TMainForm::TFormVarBlocksHost : public IVarBlocksHost {
 public:
  explicit TFormVarBlocksHost(TMainForm &form) : form(form) {}
  QObject *MessageTarget() override { return &form; }
  void MakeUndoValues(const QString &operation) override { form.MakeUndoValues(operation); }
  void HH(const QString &keyword) override;

 private:
  TMainForm &form;
};

// What the variables page asks of the station.
class TMainForm::TFormVarsPageHost : public IVarsPageHost {
 public:
  explicit TFormVarsPageHost(TMainForm &form) : form(form) {}
  QObject *MessageTarget() override { return &form; }
  void MakeUndoValues(const QString &operation) override { form.MakeUndoValues(operation); }
  void HH(const QString &keyword) override;
  TDm *Dm() override { return form.context.Data ? form.context.Data->Dm() : nullptr; }
  QWidget *DialogParent() override { return &form; }
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override {
    form.EditFieldExpression(dataSet, fieldName, false);
  }
  void MoveValuesBtnClick() override { form.MoveValuesBtnClick(); }
  void CopyVarTableBtnClick() override { form.CopyVarTableBtnClick(); }
  void DelVarTableBtnClick() override { form.DelVarTableBtnClick(); }
  void InfoWhereBtnClick() override { form.InfoWhereBtnClick(); }

 private:
  TMainForm &form;
};

// What the alarm subsystem asks of the station: popup maps, the mail queue, the phone switches and
// the expression builder.
class TMainForm::TFormAlarmsHost : public IAlarmPopups,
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

// What the alarm subsystem's pages ask of the station.
class TMainForm::TFormAlarmPagesHost : public IAlarmPagesHost {
 public:
  explicit TFormAlarmPagesHost(TMainForm &form) : form(form) {}
  IAlarms &Alarms() override { return *form.alarms; }
  IAlarmExpressions &AlarmExpressions() override;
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

// --- E-mail queue: the form's side of the screenshots, and the forms' export until it exists.
class TMainForm::TFormEmailPages : public IEmailPages {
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

// The adapters the form holds, made with it.
struct TMainForm::THosts {
  explicit THosts(TMainForm &form)
      : propertyDialogHost(form), calcHost(form), portHost(form), varsHost(form), runtimeHost(form),
        screensHost(form), historyCharts(form), plcListView(form), expressionHost(form), plcTabHost(form),
        varBlocksHost(form), varsPageHost(form), alarmsHost(form), alarmPagesHost(form), emailPages(form) {}
  TFormPropertyDialogHost propertyDialogHost;
  TFormCalcHost calcHost;
  TFormPortHost portHost;
  TFormVarsHost varsHost;
  TFormRuntimeHost runtimeHost;
  TFormScreensHost screensHost;
  TFormHistoryCharts historyCharts;
  TFormPlcList plcListView;
  TFormExpressionHost expressionHost;
  TFormPlcTabHost plcTabHost;
  TFormVarBlocksHost varBlocksHost;
  TFormVarsPageHost varsPageHost;
  TFormAlarmsHost alarmsHost;
  TFormAlarmPagesHost alarmPagesHost;
  TFormEmailPages emailPages;
};

} // namespace tarvindo
