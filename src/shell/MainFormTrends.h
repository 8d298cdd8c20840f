// The main window's side of the trends: what the trends ask of the window.
#pragma once

#include <memory>

namespace tarvindo {

class ITrendsHost;
class TDm;
class TMainForm;

// The trend tab's widgets of 'form' (found by their object names), its message line and the
// logged-in user of 'dm'.
std::unique_ptr<ITrendsHost> MakeTrendsHost(TMainForm &form, TDm &dm);

} // namespace tarvindo
