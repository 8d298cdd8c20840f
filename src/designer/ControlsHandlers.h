// The objects table's own handlers in the data module: the Z order of a new row, and the texts of
// the time steps of a chart's axes.
#pragma once

#include <QString>
#include <QVariant>

namespace tarvindo {

class TDm;

// A new row of ControlsT takes the next number of a counter that starts at 0 with the program (the
// placement and the paste set their own). XIncrement and YIncrement of ControlsT and UndoT show as
// "hh:nn" while the row's XDateTime, respectively YDateTime, is set.
void AttachControlsHandlers(TDm &dm);

// A time step held as a part of a day, as "hh:nn".
QString TimeStepText(const QVariant &days);

// The counter's last number (the Z order of the last new row).
int LastNewZorder();

} // namespace tarvindo
