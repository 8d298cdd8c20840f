// The pages of the ports and PLCs in the main window, as one object: the PLC tab of the settings
// and the simulator page. The window hands it the two places; the object builds the pages over a
// data module and builds them anew over the next one.
#pragma once

#include "PlcEditForm.h"

#include <memory>

class QWidget;

namespace tarvindo {

class IPlcTabHost;
class TDm;
class TPlcTab;
class TPlcView;
class TSimulatorPage;

class TCommPages {
 public:
  // 'plcTab' and 'simulatorTab' are the pages' places, each with a layout. Not owned.
  TCommPages(QWidget &plcTab, QWidget &simulatorTab, IPlcTabHost &host);
  ~TCommPages();
  TCommPages(const TCommPages &) = delete;
  TCommPages &operator=(const TCommPages &) = delete;

  // The pages over 'dm', those of the last one gone first; nullptr leaves none.
  void Rebuild(TDm *dm);

  // While a data module is attached (else nullptr).
  TPlcTab *PlcTabPage() const { return plcTabPage.get(); }
  TPlcView *PlcView() const;
  TSimulatorPage *SimulatorPage() const { return simulatorPage.get(); }

 private:
  QWidget &plcTab;
  QWidget &simulatorTab;
  IPlcTabHost &host;
  TSystemSerialPorts serialPorts;
  std::unique_ptr<TPlcTab> plcTabPage;
  std::unique_ptr<TSimulatorPage> simulatorPage;
};

} // namespace tarvindo
