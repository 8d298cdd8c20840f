// What the two value-entry windows share: their place next to the object they were opened for,
// and the write of the value the operator entered.
#pragma once

class QPoint;
class QWidget;

namespace tarvindo {

class TScreens;

// Moves the entry window 'window' next to 'object', whose top-left corner is at the screen point
// 'p': above the object at p.x(), or left of the object's own left position when it would reach
// past the screen's right edge; below the object when it would reach above the screen.
void PlaceEntryWindow(QWidget &window, const QPoint &p, QWidget *object);

// The entered 'value' for the variable 'varId': only while its PLC is connected or the simulator
// runs, the user-event row "Érték változó módosítás" and then the write. A variable freed since
// the window opened is not touched. Failures go to the error channel; never throws.
void WriteEnteredValue(TScreens &screens, int varId, double value);

} // namespace tarvindo
