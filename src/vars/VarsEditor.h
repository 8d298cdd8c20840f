// The variable and recipe editors as the rest of the program calls them through the main form.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

namespace tarvindo {

class IDmData;

class IVarsEditor {
 public:
  virtual ~IVarsEditor() = default;
  // "Új változó": the new-variable dialog; 'sender' is the expression editor or builder whose
  // text proposes the name, or nullptr.
  virtual void UjValueBtnClick(QObject *sender) = 0;

  // The recipe page's buttons, on the recipe where ReceptT stands: "Új recept mentés" saves the
  // PLCs' values as a new saved set, "Visszatöltés a PLC-be" writes the saved set where SaveReceptT
  // stands into the PLCs, "Javít" edits the recipe.
  virtual void ReceptMentesBtnClick() = 0;
  virtual void ReceptReloadBtnClick() = 0;
  virtual void ReceptEditBtnClick() = 0;
  // The recipe choice window "Válassza ki a receptet.", modal: true when it was closed with OK,
  // SaveReceptT then on the chosen saved set of the current recipe.
  virtual bool SelectRecipeDialog() = 0;
};

// Until the editors are built: no dialog opens, no recipe is saved, loaded or edited, and the
// choice of a saved set is never confirmed.
class TVarsEditorStandIn : public IVarsEditor {
 public:
  void UjValueBtnClick(QObject *) override {}
  void ReceptMentesBtnClick() override {}
  void ReceptReloadBtnClick() override {}
  void ReceptEditBtnClick() override {}
  bool SelectRecipeDialog() override { return false; }
};

// A map button's recipe operation ('operation' 9 save, 10 reload, 11 edit) on the recipe
// 'receptId': ReceptT is put on that recipe first (nothing happens when there is none). A reload
// takes the saved set 'saveReceptId' of that recipe at once when it is stored; otherwise the
// operator chooses one (SelectRecipeDialog) and the reload runs only when that is confirmed.
void ReceptButtonClick(IVarsEditor &editor, IDmData *data, int operation, int receptId,
                       const QVariant &saveReceptId);

} // namespace tarvindo
