// The data module's handler of the settings rows: a posted Settings (or SetByPC) row whose zoom
// differs from the map pages' applies it.
#pragma once

#include <functional>

namespace tarvindo {

class TDm;

// What the handler calls above the data module.
struct TSettingsHooks {
  // The zoom in force (1.0 = 100 %).
  std::function<double()> Zoom;
  // Applies a zoom in percent.
  std::function<void(double percent)> SetZoom;
};

// Calls SetZoom with the Settings row's Zoom when it differs from Zoom() × 100. An empty or
// non-positive Zoom applies nothing.
void SettingsTAfterPost(TDm &dm, const TSettingsHooks &hooks);
// Attaches it as the after-post handler of SettingsT and SetByPCT.
void AttachSettingsHandlers(TDm &dm, TSettingsHooks hooks);

} // namespace tarvindo
