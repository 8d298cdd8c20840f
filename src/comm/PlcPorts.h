// The PLC and port lists as the main form drives them: their build and release, the ports the scan
// driver starts, and the run-mode buttons.
//
// The implementation over TPlcLists is built by the main form once the data module exists, with a
// TCommContext of the data module, the form's IPortHost (run mode, alarm word, designer mode,
// status panels, error channel and the target of WM_ScanDone, all answered from the run state and
// the window) and the variables' layout; until then the stand-in below holds no ports.
#pragma once

#include "CommContext.h"
#include "PortState.h"

#include <memory>
#include <vector>

namespace tarvindo {

class TPlcForm;
class TPlcLists;
class TPortForm;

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
  // The PLC objects in list order.
  virtual const std::vector<TPlcForm *> &PlcList() = 0;
  // The first PLC object with that id, the first port serving it; nullptr when none.
  virtual TPlcForm *GetPLCForm(int plcId) = 0;
  virtual TPortForm *GetPortForm(int plcId) = 0;
  // The run-mode button "Szimulátor" (the run mode itself is in the run state).
  virtual void SimulatorBtnClick() = 0;
};

// No PLCs and no ports.
class TPlcPortsStandIn : public IPlcPorts {
 public:
  void CreatePLCList() override {}
  void ClearPortPlcList() override {}
  const std::vector<TScanPort *> &PortList() override { return ports; }
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  TPlcForm *GetPLCForm(int) override { return nullptr; }
  TPortForm *GetPortForm(int) override { return nullptr; }
  void SimulatorBtnClick() override {}

 private:
  std::vector<TScanPort *> ports;
  std::vector<TPlcForm *> plcs;
};

// The lists of the project's PLCs and ports.
class TPlcPorts : public IPlcPorts {
 public:
  explicit TPlcPorts(TCommContext context);
  ~TPlcPorts() override;

  void CreatePLCList() override;
  void ClearPortPlcList() override;
  const std::vector<TScanPort *> &PortList() override;
  const std::vector<TPlcForm *> &PlcList() override;
  TPlcForm *GetPLCForm(int plcId) override;
  TPortForm *GetPortForm(int plcId) override;
  // Opens the simulator table when it is closed.
  void SimulatorBtnClick() override;

  TPlcLists &Lists() { return *lists; }

 private:
  TCommContext context;
  std::unique_ptr<TPlcLists> lists;
};

} // namespace tarvindo
