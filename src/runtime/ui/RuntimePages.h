// The runtime engine's pages in the main window, as one object: the current values and the record
// stacks. The window hands it the two places; the object builds the pages over a data module and
// builds them anew over the next one.
#pragma once

#include <memory>

class QWidget;

namespace tarvindo {

class IRecordEditor;
class TDm;
class TStackPage;
class TValuesNowView;

class TRuntimePages {
 public:
  // 'aktualTab' and 'veremTab' are the pages' places, each with a layout. Not owned.
  TRuntimePages(QWidget &aktualTab, QWidget &veremTab);
  ~TRuntimePages();
  TRuntimePages(const TRuntimePages &) = delete;
  TRuntimePages &operator=(const TRuntimePages &) = delete;

  // The pages over 'dm', with 'editor' for the stacks' rows, those of the last one gone first;
  // nullptr leaves none.
  void Rebuild(TDm *dm, IRecordEditor &editor);

  // While a data module is attached (else nullptr).
  TValuesNowView *ValuesNowView() const { return valuesNowView.get(); }
  TStackPage *StackPage() const { return stackPage.get(); }

 private:
  QWidget &aktualTab;
  QWidget &veremTab;
  std::unique_ptr<TValuesNowView> valuesNowView;
  std::unique_ptr<TStackPage> stackPage;
};

} // namespace tarvindo
