// The main form's side of the property dialogs of the map objects.
#include "AlarmForm.h"
#include "AlarmList.h"
#include "ColorSchemaForm.h"
#include "DesignerPages.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "FelbontasForm.h"
#include "MainForm.h"
#include "MainFormHosts.h"
#include "MapPagesPage.h"
#include "ValuesSetsLocate.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

// Puts two buttons at the top of the map settings page, runs the dialogs behind them, and answers
// what the property dialogs ask of the form. Each click handler checks that its data is open, then
// hands the work to a namespace-level function of the same name and reports any exception through
// WErrorInfo. TFormPropertyDialogHost keeps no data in the code here: its methods forward to the
// form, its screens or its hosts. The database is reached through context.Data, which may be null,
// so the methods that need it test it first and give up quietly.
void TMainForm::BuildMapSettingsButtons(TDm &dm) {
  QWidget *page = designerPages->MapPagesPage();
  auto *layout = page ? qobject_cast<QVBoxLayout *>(page->layout()) : nullptr;
  if (!layout || !dm.HasDataSet(QStringLiteral("FelbontasT")))
    return;
  auto *row = new QHBoxLayout;
  const auto button = [page, row](const char *name, const QString &caption) {
    // The page is the button's parent and so its owner; the row only arranges it. The object name
    // is what findChild can look the button up by.
    auto *b = new QPushButton(caption, page);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
  };
  connect(button("AlarmFontBtn", QStringLiteral("Font")), &QPushButton::clicked, this,
          [this] { AlarmFontBtnClick(); });
  connect(button("FelbontasBtn", QStringLiteral("Képernyő méret")), &QPushButton::clicked, this,
          [this] { FelbontasBtnClick(); });
  row->addStretch(1);
  // Index 0 places the row above whatever the page's layout already holds, and the layout takes
  // ownership of the row. Inserting at an index needs a box layout, hence the cast at the top.
  layout->insertLayout(0, row);
}

void TMainForm::AlarmFontBtnClick() {
  TDataSet *settings = SettingsT();
  // alarmForm stays null until SetAlarmForm is given a window, and Memo1 is read from it below.
  if (!settings || !settings->Active() || !alarmForm)
    return;
  try {
    // The tarvindo:: prefix is needed because the member of the same name hides the free function.
    // The lambda supplies the font picker: it opens on the current font and returns nullopt on
    // Cancel, so a cancelled choice can be told from a chosen font.
    tarvindo::AlarmFontBtnClick(alarmForm->Memo1, *settings, [this](const QFont &current) {
      bool ok = false;
      const QFont font = QFontDialog::getFont(&ok, current, this);
      return ok ? std::optional<QFont>(font) : std::nullopt;
    });
  } catch (...) {
    // The handler runs as a Qt slot, and an exception must not travel out through Qt's signal
    // delivery, so every type is caught here.
    WErrorInfo(CurrentExceptionText());
  }
}

void TMainForm::FelbontasBtnClick() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  TDataSet *settings = SettingsT();
  if (!dm || !settings || !settings->Active() || !dm->HasDataSet(QStringLiteral("FelbontasT")))
    return;
  try {
    tarvindo::FelbontasBtnClick(dm->DataSet(QStringLiteral("FelbontasT")), *settings, *recordEditor, this);
  } catch (...) {
    WErrorInfo(CurrentExceptionText());
  }
}

// Gives the control being edited the size of the latest similar one. True means that both Width
// and Height were set; no database, no match, a record not open for editing or a database error
// gives false.
bool TMainForm::GetLastSizeValues(const QString &controlType, const QString &displayContent) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return false;
  try {
    QString sql = QStringLiteral("SELECT Width, Height FROM Controls WHERE ControlType = ?");
    QVariantList params{controlType};
    if (!displayContent.isEmpty()) {
      sql += QStringLiteral(" AND DisplayContent = ?");
      // Content that parses as an integer is bound as a number, anything else as text: "12" goes
      // in as the integer 12, "Pump" as a string. Parameters are positional, so this one must
      // follow controlType.
      bool isNumber = false;
      const int content = displayContent.toInt(&isNumber);
      params << (isNumber ? QVariant(content) : QVariant(displayContent));
    }
    // The highest ID wins, so among matches with IDs 3, 8 and 15 the size comes from 15.
    QSqlQuery q = dm->Connection.Exec(sql + QStringLiteral(" ORDER BY ID DESC LIMIT 1"), params);
    if (!q.next())
      return false;
    TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
    // The values go into the current record of ControlsT, which must already be in Edit or Insert;
    // this method never starts an edit itself.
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

void TMainForm::TFormPropertyDialogHost::EditFieldExpression(TDataSet &dataSet, const QString &fieldName,
                                                             bool onlyOne) {
  form.EditFieldExpression(dataSet, fieldName, onlyOne);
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
  // The dialog works with the same ColorSchemaList that ColorArray reads for the gauge preview. It
  // lives on the stack, which is enough because exec returns only once it is closed.
  TColorSchemaForm schemas(dm->DataSet(QStringLiteral("ColorSchemaT")), form.screens->Lists().ColorSchemaList,
                           parent);
  return schemas.exec() == QDialog::Accepted;
}
QPoint TMainForm::TFormPropertyDialogHost::MapTabOrigin() {
  QWidget *sheet = form.MapPages->currentWidget();
  // With no map page open there is no current sheet, so the corner of the tab widget itself serves
  // as the origin.
  return sheet ? sheet->mapToGlobal(QPoint(0, 0)) : form.MapPages->mapToGlobal(QPoint(0, 0));
}
double TMainForm::TFormPropertyDialogHost::Zoom() {
  // Without screens the scale is 1.0, that is, unscaled.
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
  // Whatever CalcValueOf reports in this text is dropped; the preview receives the number alone.
  QString unknown;
  return form.CalcValueOf(oName, vName, s, unknown);
}
std::array<quint32, 4> TMainForm::TFormPropertyDialogHost::ColorArray(int id, float min, float max,
                                                                      float value) {
  return form.screens->Lists().ColorSchemaList.GetColorArray(id, min, max, value);
}

} // namespace tarvindo
