// The PLC list and the port list: one PLC object per row of the project table Plc, and one port
// per distinct line, PLCs grouped into ports by their connection.
#pragma once

#include "CommContext.h"
#include "PortState.h"

#include <memory>
#include <vector>

namespace tarvindo {

class TPlcForm;
class TPortForm;

class TPlcLists {
 public:
  explicit TPlcLists(TCommContext &context);
  ~TPlcLists();
  TPlcLists(const TPlcLists &) = delete;
  TPlcLists &operator=(const TPlcLists &) = delete;

  // Frees and rebuilds both lists from the Plc table, in table order. Modbus RTU slaves on one
  // serial line or behind one RTU-over-TCP address share a port; every other PLC gets a port of
  // its own, and two PLCs on one line that cannot share it are reported.
  void CreatePLCList();
  // Closes and frees every port and PLC object; failures are logged and the clearing goes on.
  void ClearPortPlcList();

  // Whether the lists have been built once.
  bool Built() const { return built; }
  const std::vector<TPlcForm *> &PlcList() const { return plcView; }
  const std::vector<TPortForm *> &PortList() const { return portView; }
  // The same ports as the scan driver sees them.
  const std::vector<TScanPort *> &ScanPorts() const { return scanView; }
  // The first PLC object with that id; nullptr when none.
  TPlcForm *GetPLCForm(int plcId) const;
  // The first port serving the PLC with that id; nullptr when none.
  TPortForm *GetPortForm(int plcId) const;
  // The PLC object's place in PlcList, -1 when it is not there.
  int IndexOf(const TPlcForm *plc) const;

  TCommContext &Context() { return context; }

 private:
  // A line's quiet wait may be set up to ten minutes.
  static constexpr int MaxLineQuietMs = 600000;
  // The quiet wait of the line of 'plc' (its connection text 'line') from the ini's LineQuiet
  // section into 'port'; a value that is no number of ms is reported, and the default stays.
  void TakeLineQuiet(TPortForm &port, TPlcForm &plc, const QString &line);

  TCommContext &context;
  bool built = false;
  std::vector<std::unique_ptr<TPlcForm>> plcs;
  std::vector<std::unique_ptr<TPortForm>> ports;
  std::vector<TPlcForm *> plcView;
  std::vector<TPortForm *> portView;
  std::vector<TScanPort *> scanView;
};

} // namespace tarvindo
