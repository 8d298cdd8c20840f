#include "DesignerHost.h"

#include "AlarmForm.h"
#include "ChildIndex.h"
#include "DmData.h"
#include "DmVars.h"
#include "MapForm.h"
#include "Messages.h"
#include "PopupMapForm.h"
#include "RaScrollBox.h"
#include "Screens.h"

#include <QTabWidget>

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

} // namespace tarvindo
