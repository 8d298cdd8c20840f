#include "RuntimePages.h"

#include "Dm.h"
#include "StackPage.h"
#include "ValuesNowView.h"

#include <QLayout>

namespace tarvindo {

TRuntimePages::TRuntimePages(QWidget &aktualTab, QWidget &veremTab)
    : aktualTab(aktualTab), veremTab(veremTab) {}

TRuntimePages::~TRuntimePages() = default;

void TRuntimePages::Rebuild(TDm *dm, IRecordEditor &editor) {
  stackPage.reset();
  valuesNowView.reset();
  if (!dm)
    return;
  valuesNowView = std::make_unique<TValuesNowView>(&dm->DataSet(QStringLiteral("ValuesNowT")), &aktualTab);
  aktualTab.layout()->addWidget(valuesNowView.get());
  stackPage = std::make_unique<TStackPage>(*dm, editor, &veremTab);
  veremTab.layout()->addWidget(stackPage.get());
}

} // namespace tarvindo
