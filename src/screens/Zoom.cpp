// The zoom of the map pages: a new zoom throws every map object away and builds the pages again at
// the new scale.
#include "Screens.h"

#include "ChildIndex.h"
#include "RaScrollBox.h"

#include <QTabWidget>

namespace tarvindo {

void TScreens::SetZoom(double percent) {
  if (percent == FZoom * 100.0)
    return;
  FZoom = percent / 100.0;
  const bool wasBuilding = buildingPages_;
  buildingPages_ = true;
  struct TRestore {
    bool &flag;
    bool old;
    ~TRestore() { flag = old; }
  } restore{buildingPages_, wasBuilding};
  if (QTabWidget *pages = MonitorPages(1)) {
    FreePageObjects(pages);
    InsertMapControls(1, true);
  }
}

void TScreens::FreePageObjects(QTabWidget *pages) {
  for (int i = pages->count() - 1; i >= 0; --i) {
    TRaScrollBox *box = PageBox(pages->widget(i));
    if (!box)
      continue;
    const QList<QWidget *> objects = box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
      const int id = Tag(*it);
      context.MapControls.DeleteID(id);
      context.ClockControls.DeleteID(id);
      delete *it;
    }
  }
}

} // namespace tarvindo
