// The main form's side of the data monitors: the file of the current monitor and the chooser of
// saved variables that the page "Adat monitor" adds with.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "Dm.h"

namespace tarvindo {

void TMainForm::Attach(std::unique_ptr<ISavedVarChooser> chooser) {
  savedVarChooser = std::move(chooser);
  // The page holds the chooser it was built with.
  if (alarmPages)
    alarmPages->RebuildMonitorPage(context.Data ? context.Data->Dm() : nullptr);
}

QString TMainForm::SaveMonitorCSV() {
  return dataMonitors->SaveMonitorCSV();
}

} // namespace tarvindo
