#include "VarsEditor.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"

namespace tarvindo {

void ReceptButtonClick(IVarsEditor &editor, IDmData *data, int operation, int receptId,
                       const QVariant &saveReceptId) {
  TDm *dm = data ? data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("ReceptT")))
    return;
  TDataSet &recipes = dm->DataSet(QStringLiteral("ReceptT"));
  if (!recipes.Active() || !recipes.Locate(QStringLiteral("ID"), receptId))
    return;
  switch (operation) {
  case 9:
    editor.ReceptMentesBtnClick();
    break;
  case 10: {
    // The saved sets follow the recipe where ReceptT stands: one of another recipe is not found.
    TDataSet *saved =
        dm->HasDataSet(QStringLiteral("SaveReceptT")) ? &dm->DataSet(QStringLiteral("SaveReceptT")) : nullptr;
    const bool stored = !saveReceptId.isNull() && saved && saved->Active() &&
                        saved->Locate(QStringLiteral("ID"), saveReceptId);
    if (stored || editor.SelectRecipeDialog())
      editor.ReceptReloadBtnClick();
    break;
  }
  case 11:
    editor.ReceptEditBtnClick();
    break;
  default:
    break;
  }
}

} // namespace tarvindo
