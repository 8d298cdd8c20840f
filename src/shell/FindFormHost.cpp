#include "FindFormHost.h"

#include "ScreenDesigner.h"

#include <QTabWidget>

namespace tarvindo {

TMainForm::TFormFindForm::~TFormFindForm() {
  delete window;
}

void TMainForm::TFormFindForm::Rebuild(TDm *dm) {
  delete window;
  this->dm = dm;
}

void TMainForm::TFormFindForm::ConnectDesigner() {
  if (auto *designer = dynamic_cast<TDesigner *>(form.designer.get()))
    designer->Attach(static_cast<IVariableSearch *>(this));
}

void TMainForm::TFormFindForm::Show() {
  if (!dm)
    return;
  if (!window)
    window = new TFindForm(*dm, form.Vars, *this, &form);
  window->show();
  window->raise();
}

void TMainForm::TFormFindForm::Close() {
  if (window)
    window->hide();
}

void TMainForm::TFormFindForm::GetVarListFromExp(const QString &text, QStringList &exist,
                                                 QStringList &unknown, QStringList &system) {
  form.calcValue.GetVarListFromExp(text, exist, unknown, system);
}

QWidget *TMainForm::TFormFindForm::FindMapPage(int mapId) {
  return form.screens->FindMapPage(1, mapId);
}

void TMainForm::TFormFindForm::ShowMapPage(QWidget *sheet) {
  form.MapPages->setCurrentWidget(sheet);
  form.Pages->setCurrentWidget(form.TerkepTab);
}

TRaScrollBox *TMainForm::TFormFindForm::PageBox(QWidget *sheet) {
  return TScreens::PageBox(sheet);
}

QWidget *TMainForm::TFormFindForm::FindControl(TRaScrollBox *box, TDataSet &controls) {
  auto *screens = dynamic_cast<TScreens *>(form.screens.get());
  return screens ? screens->FindControl(box, controls) : nullptr;
}

void TMainForm::TFormFindForm::ResizerClear() {
  form.designer->ResizerClear();
}

void TMainForm::TFormFindForm::ResizerInsertControl(QWidget *control) {
  form.designer->ResizerInsertControl(control);
}

} // namespace tarvindo
