#include "DesignerPages.h"

#include "MapPagesPage.h"

#include <QTabWidget>

namespace tarvindo {

TDesignerPages::TDesignerPages(QTabWidget &setPages, IMapPagesHost &host) : setPages(setPages), host(host) {}

TDesignerPages::~TDesignerPages() = default;

void TDesignerPages::Rebuild(TDm *dm) {
  if (mapPagesPage)
    setPages.removeTab(setPages.indexOf(mapPagesPage.get()));
  mapPagesPage.reset();
  if (!dm)
    return;
  mapPagesPage = std::make_unique<TMapPagesPage>(*dm, host);
  setPages.addTab(mapPagesPage.get(), QStringLiteral("Térkép"));
}

} // namespace tarvindo
