// The data module's handlers of the map page table: a new page takes the last page's colour and
// the next place in the order, a page name is unique without regard to case, and a renamed page's
// tab follows its name and colour.
#pragma once

#include <QString>

#include <functional>

namespace tarvindo {

class TDm;

// What the map page table's handlers call above the data module; may stay empty.
struct TMapsTableHooks {
  // The map tab captioned 'oldName' takes 'newName' and the colour 'color' (0x00BBGGRR), its page
  // container too.
  std::function<void(const QString &oldName, const QString &newName, quint32 color)> RenameMapTab;
};

// The message of a name another page already has; the name follows it.
QString DuplicateMapNameText();

// Attaches the before-insert, after-insert, before-edit, before-post and after-post handlers of
// MapsT. A post of a name another page has (compared without regard to case, accented letters
// included) is reported through the error channel and stopped silently (EAbort).
void AttachMapsHandlers(TDm &dm, TMapsTableHooks hooks);

} // namespace tarvindo
