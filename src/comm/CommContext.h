// What the ports and PLC objects need of the rest of the program: the data module, the main
// window's few answers and the layout of the variables in the register images.
#pragma once

#include "PlcDecode.h"

#include <QString>

#include <functional>

class QObject;

namespace tarvindo {

class TDm;

// What a port and a PLC object read of the main window. The main window implements it.
class IPortHost {
 public:
  virtual ~IPortHost() = default;
  // The run-mode buttons: "On Line" and "Szimulátor" down.
  virtual bool OnLine() const = 0;
  virtual bool SimulatorMode() const = 0;
  // The alarm word sent to the PLCs.
  virtual quint16 JelzoW() const = 0;
  // Whether today is a holiday or non-working day of the station's calendar.
  virtual bool TodayIsHoliday() const = 0;
  // The screen designer is on.
  virtual bool DesignerMode() const = 0;
  // The status-bar panels of the PLCs, in PLC-list order.
  virtual int StatusPanelCount() const = 0;
  virtual void SetStatusText(int index, const QString &text) = 0;
  // Repaints the status bar (its colours follow the PLCs' error state).
  virtual void RepaintStatusBar() = 0;
  // Receives WM_ScanDone.
  virtual QObject *ScanDoneTarget() = 0;
  virtual void WErrorInfo(const QString &text) = 0;
};

// Everything a port or PLC object is built with.
struct TCommContext {
  TDm &Dm;
  IPortHost &Host;
  // The layout of the variable with that id in its PLC's images; false when there is none.
  std::function<bool(int varId, TRawLayout &layout)> VarLayout;
};

} // namespace tarvindo
