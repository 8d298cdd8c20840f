// Bringing a window to the front when a second start of the program knocks.
#pragma once

class QWidget;

namespace tarvindo {

// Restores 'w' when minimised, raises and activates it; true when it is the active window
// afterwards.
bool ForceForegroundWindow(QWidget *w);

// Shows 'w' without activating it when minimised and raises it; true when it is the active
// window afterwards.
bool RaiseWindowNoActivate(QWidget *w);

} // namespace tarvindo
