// How long a test waits for the window manager to activate a window. Qt's default of 5 s is
// too short on a loaded machine (a full suite beside other builds), where activation under Xvfb
// and openbox has been seen to take longer; a window that never activates still fails.
#pragma once

namespace tarvindo::test {

inline constexpr int kWindowActiveMs = 20000;

} // namespace tarvindo::test
