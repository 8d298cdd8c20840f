// The scan of a port, its replies and its writes. Until the scan is built, a scan only connects
// the port and ends at once, so the scan cycle goes on and the after-scan chain runs; reads and
// writes send nothing.
#include "PortFrm.h"

#include "Messages.h"

namespace tarvindo {

void TPortForm::StartScan() {
  if (state == plc_Quit)
    return;
  StartTime = Now();
  SetState(plc_Scan);
  if (!Connected()) {
    Connect();
    if (!Connected())
      return;
  }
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
