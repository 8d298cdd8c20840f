// The designer's pages in the main window, as one object: the page "Térkép" of the settings (the
// map pages). The window hands it the settings' tab widget; the object builds the page over a
// data module and builds it anew over the next one.
#pragma once

#include <memory>

class QTabWidget;

namespace tarvindo {

class IMapPagesHost;
class TDm;
class TMapPagesPage;

class TDesignerPages {
 public:
  // 'setPages' is the settings' tab widget. Not owned.
  TDesignerPages(QTabWidget &setPages, IMapPagesHost &host);
  ~TDesignerPages();
  TDesignerPages(const TDesignerPages &) = delete;
  TDesignerPages &operator=(const TDesignerPages &) = delete;

  // The page over 'dm' at the end of the settings' tabs, the last one gone first; nullptr
  // leaves none.
  void Rebuild(TDm *dm);

  // While a data module is attached (else nullptr).
  TMapPagesPage *MapPagesPage() const { return mapPagesPage.get(); }

 private:
  QTabWidget &setPages;
  IMapPagesHost &host;
  std::unique_ptr<TMapPagesPage> mapPagesPage;
};

} // namespace tarvindo
