// Showing a window while the program is still busy starting, and bringing a window to the front
// when a second start of the program knocks.
#pragma once

class QWidget;

namespace tarvindo {

// Shows 'w' and returns once the window system has exposed it (at most 'timeoutMs') and it is
// painted. A window shown while the program is busy before its event loop runs would otherwise
// stay an empty frame until the loop gets to it. User input waits meanwhile. True when exposed.
bool ShowNow(QWidget *w, int timeoutMs = 2000);

// Lets the windows that are already shown repaint and follow the window system (moved, covered,
// uncovered) during a long step of the start-up; user input waits.
void PaintPendingWindows();

// Restores 'w' when minimised (to the state it had, maximised or not), raises and activates it;
// true when it is the active window afterwards.
bool ForceForegroundWindow(QWidget *w);

// Shows 'w' without activating it when minimised and raises it; true when it is the active
// window afterwards.
bool RaiseWindowNoActivate(QWidget *w);

} // namespace tarvindo
