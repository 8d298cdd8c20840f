// How long a test waits for the window system. Qt's defaults (5 s) are too short on a loaded
// machine (a full suite beside other builds, or a sanitizer build on two busy cores), where
// activation under Xvfb and openbox has been seen to take longer; a window that never activates,
// or an event that never comes, still fails.
#pragma once

namespace tarvindo::test {

// For the window manager to activate a window.
inline constexpr int kWindowActiveMs = 20000;
// For what a step caused to come through the window system: a move of the real pointer, the
// focus, a repaint on the screen.
inline constexpr int kWindowEventMs = 20000;

} // namespace tarvindo::test
