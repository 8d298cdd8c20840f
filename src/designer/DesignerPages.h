// The designer's pages in the main window, as one object: the pages "Térkép" (the map pages),
// "Képek" (the picture library) and "Szövegek" (the caption schemas) of the settings. The window hands it the
// settings' tab widget; the object builds the page over a data module and builds it anew over the next one.
#pragma once

#include <memory>

class QTabWidget;

namespace tarvindo {

class ILibraryPagesHost;
class IMapPagesHost;
class TCaptionSchemaPage;
class TDm;
class TMapPagesPage;
class TPictureLibraryPage;

class TDesignerPages {
 public:
  // 'setPages' is the settings' tab widget. Not owned. Without 'libraryHost' only the map page
  // is built.
  TDesignerPages(QTabWidget &setPages, IMapPagesHost &host, ILibraryPagesHost *libraryHost = nullptr);
  ~TDesignerPages();
  TDesignerPages(const TDesignerPages &) = delete;
  TDesignerPages &operator=(const TDesignerPages &) = delete;

  // The pages over 'dm' at the end of the settings' tabs, the last ones gone first; nullptr
  // leaves none.
  void Rebuild(TDm *dm);

  // While a data module is attached (else nullptr).
  TMapPagesPage *MapPagesPage() const { return mapPagesPage.get(); }
  TPictureLibraryPage *PictureLibraryPage() const { return pictureLibraryPage.get(); }
  TCaptionSchemaPage *CaptionSchemaPage() const { return captionSchemaPage.get(); }

 private:
  QTabWidget &setPages;
  IMapPagesHost &host;
  ILibraryPagesHost *libraryHost;
  std::unique_ptr<TMapPagesPage> mapPagesPage;
  std::unique_ptr<TPictureLibraryPage> pictureLibraryPage;
  std::unique_ptr<TCaptionSchemaPage> captionSchemaPage;
};

} // namespace tarvindo
