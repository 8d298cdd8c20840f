// The main form's side of the property dialogs of the map objects.
#include "ColorSchemaForm.h"
#include "Dm.h"
#include "MainForm.h"
#include "MainFormHosts.h"
#include "ValuesSetsLocate.h"

#include <QSqlQuery>
#include <QTabWidget>

namespace tarvindo {

bool TMainForm::GetLastSizeValues(const QString &controlType, const QString &displayContent) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return false;
  try {
    QString sql = QStringLiteral("SELECT Width, Height FROM Controls WHERE ControlType = ?");
    QVariantList params{controlType};
    if (!displayContent.isEmpty()) {
      sql += QStringLiteral(" AND DisplayContent = ?");
      bool isNumber = false;
      const int content = displayContent.toInt(&isNumber);
      params << (isNumber ? QVariant(content) : QVariant(displayContent));
    }
    QSqlQuery q = dm->Connection.Exec(sql + QStringLiteral(" ORDER BY ID DESC LIMIT 1"), params);
    if (!q.next())
      return false;
    TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
    if (controls.State() != TDataSetState::Edit && controls.State() != TDataSetState::Insert)
      return false;
    controls.FieldByName("Width").SetValue(q.value(0));
    controls.FieldByName("Height").SetValue(q.value(1));
    return true;
  } catch (const EDatabaseError &) {
    return false;
  }
}

// --- The button and text dialogs ------------------------------------------------------------------

bool TMainForm::LocValuesSetsT(const QString &name) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    return false;
  return tarvindo::LocValuesSetsT(dm->DataSet(QStringLiteral("ValuesSetsT")), name);
}

// --- What the property dialogs ask -----------------------------------------------------------------

void TMainForm::TFormPropertyDialogHost::EditFieldExpression(TDataSet &dataSet, const QString &fieldName) {
  form.EditFieldExpression(dataSet, fieldName, false);
}
IExpressionCheck &TMainForm::TFormPropertyDialogHost::ExpressionCheck() {
  return form.hosts->expressionHost;
}
void TMainForm::TFormPropertyDialogHost::UjValueBtnClick(QObject *sender) {
  form.UjValueBtnClick(sender);
}
void TMainForm::TFormPropertyDialogHost::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}
bool TMainForm::TFormPropertyDialogHost::ShowColorSchemaForm(QWidget *parent) {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("ColorSchemaT")))
    return false;
  TColorSchemaForm schemas(dm->DataSet(QStringLiteral("ColorSchemaT")), parent);
  return schemas.exec() == QDialog::Accepted;
}
QPoint TMainForm::TFormPropertyDialogHost::MapTabOrigin() {
  QWidget *sheet = form.MapPages->currentWidget();
  return sheet ? sheet->mapToGlobal(QPoint(0, 0)) : form.MapPages->mapToGlobal(QPoint(0, 0));
}
double TMainForm::TFormPropertyDialogHost::Zoom() {
  return form.screens ? form.screens->Zoom() : 1.0;
}
bool TMainForm::TFormPropertyDialogHost::GetLastSizeValues(const QString &controlType,
                                                           const QString &displayContent) {
  return form.GetLastSizeValues(controlType, displayContent);
}
const TVars &TMainForm::TFormPropertyDialogHost::Vars() {
  return form.Vars;
}
// The gauge dialog's preview
double TMainForm::TFormPropertyDialogHost::CalcValueOf(const QString &oName, const QString &vName,
                                                       const QString &s) {
  QString unknown;
  return form.CalcValueOf(oName, vName, s, unknown);
}
std::array<quint32, 4> TMainForm::TFormPropertyDialogHost::ColorArray(int id, float min, float max,
                                                                      float value) {
  return form.screens->Lists().ColorSchemaList.GetColorArray(id, min, max, value);
}

} // namespace tarvindo
