// The recipes in the main window: their settings page "Receptek" over the attached data module,
// the recipe commands of the variable editor, and what the recipes ask of the station.
#pragma once

#include "MainForm.h"
#include "Recipes.h"
#include "RecipesPage.h"

#include <QPointer>

namespace tarvindo {

class TMainForm::TFormRecipes : public IRecipesHost {
 public:
  explicit TFormRecipes(TMainForm &form) : form(form) {}
  ~TFormRecipes() override;

  // The recipes and their page over 'dm' (none for nullptr), those before gone first; the
  // variable editor's recipe commands go to them.
  void Rebuild(TDm *dm);
  // A variable editor attached after the recipes: its recipe commands go to them too.
  void ConnectEditor();
  TRecipes *Recipes() const { return recipes.get(); }
  TRecipesPage *Page() const { return page; }

  TDm *Dm() override;
  QWidget *DialogParent() override { return &form; }
  QObject *MessageTarget() override { return &form; }
  IRecordEditor &RecordEditor() override { return *form.recordEditor; }
  std::optional<QList<int>> ChooseRecipeVars() override;
  TVars &Vars() override { return form.Vars; }
  void LogUserEvent(const QString &text) override;
  QList<QWidget *> MapObjects(int mapId, TDataSet &controlsRow) override;
  void HH(const QString &keyword) override;

 private:
  TMainForm &form;
  std::unique_ptr<TRecipes> recipes;
  QPointer<TRecipesPage> page;
};

} // namespace tarvindo
