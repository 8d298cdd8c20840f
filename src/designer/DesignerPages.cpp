/*
 * Builds the settings' tabs that depend on a data module and takes them down again; the
 * unique_ptrs own the pages, while the tab widget displays them.
 */
#include "DesignerPages.h"

#include "CaptionSchemas.h"
#include "MapPagesPage.h"
#include "PictureLibrary.h"

#include <QTabWidget>

namespace tarvindo {

TDesignerPages::TDesignerPages(QTabWidget &setPages, IMapPagesHost &host, ILibraryPagesHost *libraryHost)
    : setPages(setPages), host(host), libraryHost(libraryHost) {}

TDesignerPages::~TDesignerPages() = default;

void TDesignerPages::Rebuild(TDm *dm) {
  for (QWidget *page :
       {static_cast<QWidget *>(mapPagesPage.get()), static_cast<QWidget *>(pictureLibraryPage.get()),
        static_cast<QWidget *>(captionSchemaPage.get())})
    if (page)
      setPages.removeTab(setPages.indexOf(page));
  // The tabs are already out of the bar here. The old pages go before the new ones are built, so
  // none is left working on the previous data module.
  mapPagesPage.reset();
  pictureLibraryPage.reset();
  captionSchemaPage.reset();
  if (!dm)
    return;
  mapPagesPage = std::make_unique<TMapPagesPage>(*dm, host);
  setPages.addTab(mapPagesPage.get(), QStringLiteral("Térkép"));
  if (!libraryHost)
    return;
  pictureLibraryPage = std::make_unique<TPictureLibraryPage>(*dm, *libraryHost);
  setPages.addTab(pictureLibraryPage.get(), QStringLiteral("Képek"));
  captionSchemaPage = std::make_unique<TCaptionSchemaPage>(*dm, *libraryHost);
  setPages.addTab(captionSchemaPage.get(), QStringLiteral("Szövegek"));
}

} // namespace tarvindo
