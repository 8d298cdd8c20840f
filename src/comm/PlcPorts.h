// The PLC and port lists as the main form drives them: their build and release, the ports the scan
// driver starts, and the run-mode buttons.
//
// The implementation over TPlcLists is built by the main form once the data module exists, with a
// TCommContext of the data module, the form's IPortHost (run mode, alarm word, designer mode,
// status panels, error channel and the target of WM_ScanDone, all answered from the run state and
// the window) and the variables' layout; until then the stand-in below holds no ports.
#pragma once

#include "PortState.h"

#include <vector>

namespace tarvindo {

class IPlcPorts {
 public:
  virtual ~IPlcPorts() = default;

  // Frees and rebuilds the PLC and port lists.
  virtual void CreatePLCList() = 0;
  // Closes and frees the ports and PLCs.
  virtual void ClearPortPlcList() = 0;
  // The ports in list order, as the scan driver sees them. The list may change inside
  // CreatePLCList.
  virtual const std::vector<TScanPort *> &PortList() = 0;
  // Handlers of the run-mode buttons (the run mode itself is in the run state).
  virtual void OffLineBtnClick() = 0;
  virtual void OnLineBtnClick() = 0;
  virtual void SimulatorBtnClick() = 0;
};

// No PLCs and no ports.
class TPlcPortsStandIn : public IPlcPorts {
 public:
  void CreatePLCList() override { ports.clear(); }
  void ClearPortPlcList() override { ports.clear(); }
  const std::vector<TScanPort *> &PortList() override { return ports; }
  void OffLineBtnClick() override {}
  void OnLineBtnClick() override {}
  void SimulatorBtnClick() override {}

 private:
  std::vector<TScanPort *> ports;
};

} // namespace tarvindo
