// The gallery's dialog mode: the property dialogs on rows of a throwaway project, for a person to
// look at, or written as screenshots (one PNG per tab and window) for a look under Xvfb.
#pragma once

#include <QString>

namespace tarvindo {

// Shows the dialogs one after another; with a folder, writes their pictures there and ends. The
// exit code: 0 when every picture was written.
int DialogGallery(const QString &folder);

} // namespace tarvindo
