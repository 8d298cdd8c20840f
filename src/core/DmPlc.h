// The data module's handlers of the PLC table and of the simulator table: defaults of a new PLC,
// the PLC and port lists marked for a rebuild after every change, the simulator rows of a deleted
// PLC, and SimulatorCopyT kept equal to SimulatorT.
#pragma once

#include <functional>

namespace tarvindo {

class TDataSet;
class TDm;

// What the PLC table's handlers call above the data module; either may stay empty.
struct TPlcTableHooks {
  // The variables of the PLC follow its MDHalf option.
  std::function<void(int plcId, bool mdHalf)> SetMdHalf;
  // Marks the PLC and port lists for a rebuild, as a variable edit does: the scan driver rebuilds
  // them at the top of its next scan start. Never at once: a save may come while a port's call is
  // under way, and the rebuild frees every port.
  std::function<void()> MarkPlcListBad;
};

// Defaults of a new Plc row; CommTypeI is left for the editor.
void PlcTAfterInsert(TDataSet &plc);
// Removes the SimulatorT rows of the PLC being deleted; a failure is reported.
void PlcTBeforeDelete(TDm &dm, TDataSet &plc);
void SimulatorTAfterOpen(TDm &dm);
// The SimulatorCopyT row of the same ID takes every column of the posted row.
void SimulatorTAfterPost(TDm &dm, TDataSet &simulator);
void SimulatorTBeforeDelete(TDm &dm, TDataSet &simulator);

// Attaches the handlers above and the after-post and after-delete handlers of PlcT that mark the
// lists for a rebuild through 'hooks'.
void AttachPlcHandlers(TDm &dm, TPlcTableHooks hooks);
void AttachSimulatorHandlers(TDm &dm);

} // namespace tarvindo
