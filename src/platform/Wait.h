// Waits that keep the event loop running, in place of loops that "process messages".
#pragma once

#include <functional>

namespace tarvindo {

// Process events until 'done' answers true or 'timeoutMs' have passed.
// Returns the last answer of 'done'. Timers and posted messages keep running inside,
// so callers must be ready for re-entry exactly as with a modal loop.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs);

// Process events for 'ms' milliseconds.
void WaitProcessingEvents(int ms);

// Sleep 'ms' milliseconds without processing any event.
void SleepWithoutEvents(int ms);

} // namespace tarvindo
