/*
 * Builds the PLC tab and the simulator page over a data module, puts each into the layout of its
 * place, and drops both before building over another module.
 */
#include "CommPages.h"

#include "Dm.h"
#include "PlcPages.h"

#include <QLayout>

namespace tarvindo {

TCommPages::TCommPages(QWidget &plcTab, QWidget &simulatorTab, IPlcTabHost &host)
    : plcTab(plcTab), simulatorTab(simulatorTab), host(host) {}

// Defined here because deleting the pages through unique_ptr needs their complete types, which the
// header only declares.
TCommPages::~TCommPages() = default;

TPlcView *TCommPages::PlcView() const {
  return plcTabPage ? plcTabPage->PlcView : nullptr;
}

void TCommPages::Rebuild(TDm *dm) {
  plcTabPage.reset();
  simulatorPage.reset();
  if (!dm)
    return;
  plcTabPage = std::make_unique<TPlcTab>(*dm, host, serialPorts, &plcTab);
  plcTab.layout()->addWidget(plcTabPage.get());
  simulatorPage = std::make_unique<TSimulatorPage>(*dm, &simulatorTab);
  simulatorTab.layout()->addWidget(simulatorPage.get());
}

} // namespace tarvindo
