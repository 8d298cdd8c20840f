// The gallery's value display and picture dialogs: each on a row of the throwaway project.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QPixmap;

namespace tarvindo {

class TDm;
class TMainForm;

// Shows the value display's dialog and the picture dialog on rows of map 'map', for a person to
// look at (no 'save') or written through 'save' (one picture per tab) and closed.
void ShowValueDialogs(TDm &dm, TMainForm &form, const QVariant &map,
                      const std::function<void(const QPixmap &, const QString &)> &save);

} // namespace tarvindo
