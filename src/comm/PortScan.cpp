// The scan of a port, its replies and its writes. Until the scan is built, an online scan only
// connects the port and a simulator scan only keeps its PLCs out of communication error; both end
// at once, so the scan cycle goes on and the after-scan chain runs. Reads and writes send nothing.
#include "PortFrm.h"

#include "Messages.h"
#include "PlcFrm.h"
#include "PlcLists.h"

namespace tarvindo {

void TPortForm::StartScan() {
  if (state == plc_Quit)
    return;
  const bool online = context.Host.OnLine() && CommTypeI() != 0;
  if (!online && !context.Host.SimulatorMode() && CommTypeI() != 0)
    return;
  StartTime = Now();
  SetState(plc_Scan);
  if (online && !Connected()) {
    Connect();
    if (!Connected())
      return;
  }
  if (!online)
    for (DmPlcT.First(); !DmPlcT.Eof(); DmPlcT.Next())
      if (TPlcForm *plc = lists.GetPLCForm(DmPlcT.FieldByName("ID").AsInteger()))
        plc->SetTimeOuts(0);
  DmPlcT.First();
  SetState(plc_Done);
  DoneTime = Now();
  postMessage(context.Host.ScanDoneTarget(), WM_ScanDone, 0, 0);
}

bool TPortForm::ReadRegisters(int, int, int, int) {
  return false;
}

bool TPortForm::WriteCoil(int, quint16, quint16, quint16) {
  return false;
}

bool TPortForm::WriteRegister(int, quint16, quint16, quint16) {
  return false;
}

bool TPortForm::WriteRegisters(int, quint16, quint16, const QList<quint16> &) {
  return false;
}

void TPortForm::TimerTimer() {
  Timer.stop();
}

void TPortForm::wmNextBlock(qintptr, qintptr lParam) {
  if (lParam < 0 || lParam != HandleOf(this)) {
    AddMemoLine(QStringLiteral("Hibás handle"));
    return;
  }
}

} // namespace tarvindo
