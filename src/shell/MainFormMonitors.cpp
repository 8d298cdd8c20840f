// The main form's side of the data monitors: the file of the current monitor and the page
// "Adat monitor" of the settings with the chooser of saved variables.
#include "MainForm.h"

#include "Dm.h"
#include "MonitorPage.h"

#include <QLayout>
#include <QTabWidget>

namespace tarvindo {

void TMainForm::Attach(std::unique_ptr<ISavedVarChooser> chooser) {
  savedVarChooser = std::move(chooser);
  // The page holds the chooser it was built with.
  BuildMonitorPage(context.Data ? context.Data->Dm() : nullptr);
}

QString TMainForm::SaveMonitorCSV() {
  return dataMonitors->SaveMonitorCSV();
}

void TMainForm::BuildMonitorPage(TDm *dm) {
  delete MonitorPage;
  MonitorPage = nullptr;
  if (!dm)
    return;
  QWidget *page = SetPages->findChild<QWidget *>(QStringLiteral("MonitorSetPage"));
  MonitorPage = new TMonitorPage(
      *dm, *recordEditor, *savedVarChooser, this, [this] { return SaveMonitorCSV(); }, page);
  page->layout()->addWidget(MonitorPage);
}

} // namespace tarvindo
