#include "DesignerHost.h"

#include "AlarmForm.h"
#include "ChartForm.h"
#include "ChildIndex.h"
#include "Dm.h"
#include "DmData.h"
#include "DmVars.h"
#include "ErrorLine.h"
#include "HelpServices.h"
#include "MapForm.h"
#include "Messages.h"
#include "PopupMapForm.h"
#include "RaScrollBox.h"
#include "Screens.h"

#include <QBoxLayout>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

namespace tarvindo {

bool TMainForm::TFormDesignerHost::TervezoModChecked() const {
  return form.TervezoMod->isChecked();
}
void TMainForm::TFormDesignerHost::SetTervezoModChecked(bool on) {
  form.TervezoMod->setChecked(on);
}
QTimer *TMainForm::TFormDesignerHost::HandleEventTimer() {
  return form.HandleEventTimer();
}
TRaScrollBox *TMainForm::TFormDesignerHost::ActivePageBox() {
  QWidget *sheet = form.MapPages ? form.MapPages->currentWidget() : nullptr;
  return sheet ? sheet->findChild<TRaScrollBox *>(sheet->objectName() + QStringLiteral("Box")) : nullptr;
}
int TMainForm::TFormDesignerHost::ActiveMapID() {
  QWidget *sheet = form.MapPages ? form.MapPages->currentWidget() : nullptr;
  return sheet ? Tag(sheet) : 0;
}
bool TMainForm::TFormDesignerHost::TerkepTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.TerkepTab;
}
bool TMainForm::TFormDesignerHost::AlarmWindowShowing() {
  return form.alarmForm && form.alarmForm->isVisible();
}
void TMainForm::TFormDesignerHost::CloseAlarmWindow() {
  if (form.alarmForm)
    form.alarmForm->close();
}
void TMainForm::TFormDesignerHost::ShowAlarmWindow() {
  if (form.alarmForm)
    form.alarmForm->ShowNoActivate();
}
QString TMainForm::TFormDesignerHost::ProjectFile() {
  return DmVars().DataDir + DmVars().ProjectDbName;
}
bool TMainForm::TFormDesignerHost::BackupFile(const QString &fileName, QString &backupPath) {
  return form.backupRepair->BackupFile(fileName, backupPath);
}

void TMainForm::TFormDesignerHost::FreeActivePageObjects() {
  if (auto *screens = dynamic_cast<TScreens *>(form.screens.get()))
    screens->FreeActivePageObjects();
}
void TMainForm::TFormDesignerHost::InsertActiveMapControls() {
  if (auto *screens = dynamic_cast<TScreens *>(form.screens.get()))
    screens->InsertActiveMapControls();
}
TDesignerWindowParts TMainForm::TFormDesignerHost::WindowParts() {
  TDesignerWindowParts parts;
  parts.TerkepMenu = form.TerkepMenu;
  parts.TervezoMod = form.TervezoMod;
  parts.ErrorPanel = form.ErrorPanel;
  parts.ErrorInfo = form.ErrorInfo;
  parts.HistoryEdit = form.HistoryEdit;
  return parts;
}
void TMainForm::TFormDesignerHost::PlaceDesignPanel(QToolBar *panel) {
  form.addToolBar(Qt::TopToolBarArea, panel);
}
void TMainForm::TFormDesignerHost::ErrorPanelAtBottom(bool bottom) {
  QWidget *central = form.centralWidget();
  auto *layout = central ? qobject_cast<QBoxLayout *>(central->layout()) : nullptr;
  if (!layout || layout->indexOf(form.ErrorPanel) < 0)
    return;
  layout->removeWidget(form.ErrorPanel);
  if (bottom)
    layout->addWidget(form.ErrorPanel);
  else
    layout->insertWidget(0, form.ErrorPanel);
}
void TMainForm::TFormDesignerHost::SetTerkepHelpKeyword(const QString &keyword) {
  SetHelpKeyword(form.TerkepTab, keyword);
}
void TMainForm::TFormDesignerHost::ScreensTervezoModClick() {
  form.screens->TervezoModClick();
}
void TMainForm::TFormDesignerHost::MakeTrendControls() {
  if (auto *screens = dynamic_cast<TScreens *>(form.screens.get()))
    screens->makeTrendControls();
}
void TMainForm::TFormDesignerHost::SetPlcErrors() {
  form.SetPlcErrors();
}
void TMainForm::TFormDesignerHost::PopupMap(int mapId) {
  form.screens->PopupMap(false, mapId);
}

double TMainForm::TFormDesignerHost::Zoom() {
  return form.screens->Zoom();
}
void TMainForm::TFormDesignerHost::ShowStatusText(const QString &text) {
  if (!form.StatusInfo.isEmpty())
    form.StatusInfo.last()->setText(text);
}

double TMainForm::TFormDesignerHost::CalcValueOf(const QString &objectName, const QString &title,
                                                 const QString &expression) {
  QString unknown;
  return form.calcValue.CalcValueOf(objectName, title, expression, unknown);
}
TScreens *TMainForm::TFormDesignerHost::Screens() {
  return dynamic_cast<TScreens *>(form.screens.get());
}

IPropertyDialogHost *TMainForm::TFormDesignerHost::PropertyDialogHost() {
  return &form.PropertyDialogHost();
}

int TMainForm::TFormDesignerHost::Execute(TDataSet &, QWidget *parent) {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  if (!dm)
    return QDialog::Rejected;
  TChartForm chartForm(*dm, form.PropertyDialogHost(), parent);
  chartForm.RecordEditor = &form.RecordEditor();
  return chartForm.exec();
}

TPictureSources TMainForm::TFormDesignerHost::PictureSources() {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  return {form.screens->Lists().PictureList, dm ? &dm->Connection : nullptr};
}

bool TMainForm::TFormDesignerHost::ShowMapForm(TDataSet &) {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  if (!dm)
    return false;
  TMapForm dialog(*dm, &form);
  return dialog.exec() == QDialog::Accepted;
}
bool TMainForm::TFormDesignerHost::TorzsDelRecord(TDataSet &maps) {
  return form.recordEditor->TorzsDelRecord(maps);
}
QWidget *TMainForm::TFormDesignerHost::NewMapPage(QTabWidget *pages) {
  auto *screens = dynamic_cast<TScreens *>(form.screens.get());
  return screens ? screens->NewMapPage(pages) : nullptr;
}
QList<QWidget *> TMainForm::TFormDesignerHost::PopupWindows() {
  QList<QWidget *> out;
  for (const QPointer<TPopupMapForm> &popup : form.screens->Lists().PopupMaps)
    if (popup)
      out.append(popup);
  return out;
}
void TMainForm::TFormDesignerHost::PostEnterDesign() {
  postMessage(&form, WM_EnterDesign);
}
IRecordEditor &TMainForm::TFormDesignerHost::RecordEditor() {
  return *form.recordEditor;
}

} // namespace tarvindo
