// The main form as composition root: the subsystems it owns, what it hands them, and its
// operations delegated to them.
#include "MainForm.h"

#include "ErrorLog.h"
#include "StartUp.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

namespace tarvindo {

void TMainForm::ComposeSubsystems() {
  backupRepair = std::make_unique<TBackupRepairStandIn>();
  plcPorts = std::make_unique<TPlcPortsStandIn>();
  runtimeEngine = std::make_unique<TRuntimeEngineStandIn>();
  alarms = std::make_unique<TAlarmsStandIn>(context);
  screens = std::make_unique<TScreensStandIn>();
  trends = std::make_unique<TTrendsStandIn>();
  designer = std::make_unique<TDesignerStandIn>();
  varsEditor = std::make_unique<TVarsEditorStandIn>();
  shellServices = std::make_unique<TShellStandIn>(context, *this);
}

void TMainForm::Attach(std::unique_ptr<IBackupRepair> s) {
  backupRepair = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IPlcPorts> s) {
  plcPorts = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IRuntimeEngine> s) {
  runtimeEngine = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IAlarms> s) {
  alarms = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IScreens> s) {
  screens = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<ITrends> s) {
  trends = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IDesigner> s) {
  designer = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IVarsEditor> s) {
  varsEditor = std::move(s);
}
void TMainForm::Attach(std::unique_ptr<IShellServices> s) {
  shellServices = std::move(s);
}

// --- IScanHost -----------------------------------------------------------------------------------

const std::vector<TScanPort *> &TMainForm::PortList() {
  return plcPorts->PortList();
}
void TMainForm::CreatePLCList() {
  plcPorts->CreatePLCList();
}
void TMainForm::SetValuesNowT() {
  runtimeEngine->SetValuesNowT();
}
void TMainForm::HandleAlarms() {
  alarms->HandleAlarms();
}
void TMainForm::AdatMentes() {
  runtimeEngine->AdatMentes();
}
void TMainForm::SaveStack() {
  runtimeEngine->SaveStack();
}
void TMainForm::TerkepFrissites() {
  screens->TerkepFrissites();
}
void TMainForm::HandlePhone() {
  alarms->HandlePhone();
}
void TMainForm::ShowMapRefreshTime(const QString &text) {
  StatusInfo.last()->setText(text);
}
void TMainForm::PeriodicDuties() {
  runtimeEngine->PeriodicDuties();
}
void TMainForm::QuitForRestart() {
  tarvindo::QuitForRestart();
}

// --- Variables and expressions -------------------------------------------------------------------

double TMainForm::CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                              QString &unknown) {
  return calcValue.CalcValueOf(oName, vName, s, unknown);
}
void TMainForm::MakeUndoValues(const QString &operation) {
  varsEditor->MakeUndoValues(operation);
}
void TMainForm::UjValueBtnClick(QObject *sender) {
  varsEditor->UjValueBtnClick(sender);
}

// --- What the system variables read ----------------------------------------------------------------

quint16 TMainForm::TFormCalcHost::JelzoW() const {
  return form.run.JelzoW;
}
int TMainForm::TFormCalcHost::UnSentMails() const {
  return form.run.UnSentMails;
}
bool TMainForm::TFormCalcHost::DesignerMode() const {
  return form.run.DesignerMode;
}
bool TMainForm::TFormCalcHost::MapTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.TerkepTab;
}
void TMainForm::TFormCalcHost::WErrorInfo(const QString &text) {
  form.WErrorInfo(text);
}

// --- What a port reads -------------------------------------------------------------------------------

bool TMainForm::TFormPortHost::OnLine() const {
  return form.run.RunMode == rmOnLine;
}
bool TMainForm::TFormPortHost::SimulatorMode() const {
  return form.run.RunMode == rmSimulator;
}
quint16 TMainForm::TFormPortHost::JelzoW() const {
  return form.run.JelzoW;
}
bool TMainForm::TFormPortHost::DesignerMode() const {
  return form.run.DesignerMode;
}
int TMainForm::TFormPortHost::StatusPanelCount() const {
  return int(form.StatusInfo.size());
}
void TMainForm::TFormPortHost::SetStatusText(int index, const QString &text) {
  if (index >= 0 && index < form.StatusInfo.size())
    form.StatusInfo[index]->setText(text);
}
void TMainForm::TFormPortHost::RepaintStatusBar() {
  form.statusBar()->repaint();
}
QObject *TMainForm::TFormPortHost::ScanDoneTarget() {
  return &form;
}
void TMainForm::TFormPortHost::WErrorInfo(const QString &text) {
  form.WErrorInfo(text);
}

} // namespace tarvindo
