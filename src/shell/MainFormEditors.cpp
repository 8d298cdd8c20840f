// The main form's part in the editors of the project: the expression builder and the expression
// checks, and what the PLC tab asks of the station.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "Dm.h"
#include "ExpressionCheck.h"
#include "PlcFrm.h"
#include "PlcWindows.h"

#include <QWidget>

namespace tarvindo {

// Opens the expression builder, marks expression fields as they are checked, and lets the editors
// and the PLC tab reach the form through small host objects. The builder and the live check both
// work through hosts->expressionHost, whose calls come back to the form's calculator and
// variables. The PLC tab's host passes undo, record deletion and window requests on to the form
// and its parts.
void TMainForm::SetPlcErrors() {
  runtimeEngine->SetPlcErrors();
}

void TMainForm::EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  // Built at first use and kept by the form, so later calls reuse the same builder window. The
  // check on dm comes first because the constructor dereferences it.
  if (!expressionForm)
    expressionForm = std::make_unique<TExpressionForm>(*dm, hosts->expressionHost, this);
  // Qualified because the member of the same name would otherwise hide the free function.
  tarvindo::EditFieldExpression(*expressionForm, dataSet, fieldName, onlyOne);
}

void TMainForm::CalcValueChange(QObject *sender) {
  auto *edit = qobject_cast<QWidget *>(sender);
  // A sender that is not a widget, or is null, makes the cast give null and is ignored.
  if (edit)
    PaintExpressionCheck(edit, nullptr, CheckExpression(hosts->expressionHost, EditorText(edit)));
}

// --- What the expression editors ask -----------------------------------------------------------------

double TMainForm::TFormExpressionHost::CalcValueOf(const QString &s, QString &unknown) {
  return form.CalcValueOf(QString(), QString(), s, unknown);
}
// Evaluates nothing itself: it reports the error state Calc holds at the moment of the call, so
// ask right after the calculation in question.
bool TMainForm::TFormExpressionHost::CalcError() const {
  return form.Calc.Error() != ER_Ok;
}
QString TMainForm::TFormExpressionHost::VarInfoOf(const QString &text) {
  const TVar *v = form.Vars.GetVarByExp(text);
  // An expression that matches no variable gives an empty text.
  return v ? v->Info() : QString();
}
void TMainForm::TFormExpressionHost::SetPlcErrors() {
  form.SetPlcErrors();
}
QStringList TMainForm::TFormExpressionHost::PlcNames() {
  QStringList names;
  // Names keep the order of the PLC list view, so index i here is entry i there.
  for (int i = 0; i < form.hosts->plcListView.PlcCount(); ++i)
    names << form.hosts->plcListView.PlcName(i);
  return names;
}
void TMainForm::TFormExpressionHost::UjValueBtnClick(QObject *sender) {
  form.UjValueBtnClick(sender);
}
void TMainForm::TFormExpressionHost::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}

// --- What the PLC tab asks ---------------------------------------------------------------------------

QObject *TMainForm::TFormPlcTabHost::MessageTarget() {
  return &form;
}
void TMainForm::TFormPlcTabHost::MakeUndoValues(const QString &operation) {
  form.MakeUndoValues(operation);
}
bool TMainForm::TFormPlcTabHost::TorzsDelRecord(TDataSet &dataSet) {
  return form.RecordEditor().TorzsDelRecord(dataSet);
}
void TMainForm::TFormPlcTabHost::StatusInfoSizeing() {
  form.StatusInfoSizeing();
}
void TMainForm::TFormPlcTabHost::OpenPlc(int plcId) {
  // An ID with no PLC form behind it yields null, and the request is then ignored.
  if (TPlcForm *plc = form.plcPorts->GetPLCForm(plcId))
    form.commWindows->ShowPlcWindow(*plc);
}
void TMainForm::TFormPlcTabHost::RequestClockUploads() {
  // Asks every PLC in the list, not just the one selected on the tab.
  for (TPlcForm *plc : form.plcPorts->PlcList())
    plc->RequestClockUpload();
}
void TMainForm::TFormPlcTabHost::PlcUndoBtnClick() {
  form.PlcUndoBtnClick();
}
void TMainForm::TFormPlcTabHost::PlcRedoBtnClick() {
  form.PlcRedoBtnClick();
}
void TMainForm::TFormPlcTabHost::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}
void TMainForm::TFormPlcTabHost::HVACImportBtnClick() {
  form.HVACImportBtnClick();
}

// --- What the block row of the variables asks ---------------------------------------------------------

void TMainForm::TFormVarBlocksHost::HH(const QString &keyword) {
  // Help keywords from all the hosts here end up in the same shellServices.
  form.shellServices->HH(keyword);
}

void TMainForm::TFormVarsPageHost::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}

} // namespace tarvindo
