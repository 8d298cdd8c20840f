#include "PlcPorts.h"

#include "Dm.h"
#include "PlcLists.h"

namespace tarvindo {

TPlcPorts::TPlcPorts(TCommContext c) : context(std::move(c)), lists(std::make_unique<TPlcLists>(context)) {}

TPlcPorts::~TPlcPorts() = default;

void TPlcPorts::CreatePLCList() {
  lists->CreatePLCList();
}

void TPlcPorts::ClearPortPlcList() {
  lists->ClearPortPlcList();
}

const std::vector<TScanPort *> &TPlcPorts::PortList() {
  return lists->ScanPorts();
}

const std::vector<TPlcForm *> &TPlcPorts::PlcList() {
  return lists->PlcList();
}

TPlcForm *TPlcPorts::GetPLCForm(int plcId) {
  return lists->GetPLCForm(plcId);
}

TPortForm *TPlcPorts::GetPortForm(int plcId) {
  return lists->GetPortForm(plcId);
}

void TPlcPorts::SimulatorBtnClick() {
  TDataSet &simulator = context.Dm.DataSet(QStringLiteral("SimulatorT"));
  if (!simulator.Active())
    simulator.Open();
}

} // namespace tarvindo
