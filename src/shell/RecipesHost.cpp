#include "RecipesHost.h"

#include "ChildIndex.h"
#include "Dm.h"
#include "RecipesPage.h"

#include <QLayout>
#include <QTabWidget>

namespace tarvindo {

TMainForm::TFormRecipes::~TFormRecipes() {
  Rebuild(nullptr);
}

void TMainForm::TFormRecipes::Rebuild(TDm *dm) {
  delete page;
  if (auto *editor = dynamic_cast<TVarsEditor *>(form.varsEditor.get()))
    editor->SetRecipes(nullptr);
  recipes.reset();
  if (!dm)
    return;
  recipes = std::make_unique<TRecipes>(*this);
  ConnectEditor();
  // The page goes into the settings page kept for it.
  QWidget *tab = form.SetPages ? form.SetPages->findChild<QWidget *>(QStringLiteral("ReceptTab")) : nullptr;
  if (tab && tab->layout()) {
    page = new TRecipesPage(*dm, *recipes, tab);
    tab->layout()->addWidget(page);
  }
}

void TMainForm::TFormRecipes::ConnectEditor() {
  if (auto *editor = dynamic_cast<TVarsEditor *>(form.varsEditor.get()))
    editor->SetRecipes(recipes.get());
}

TDm *TMainForm::TFormRecipes::Dm() {
  return form.context.Data ? form.context.Data->Dm() : nullptr;
}

std::optional<QList<int>> TMainForm::TFormRecipes::ChooseRecipeVars() {
  TDm *dm = Dm();
  return dm ? form.savedVarChooser->ChooseRecipeVars(*dm, &form) : std::nullopt;
}

void TMainForm::TFormRecipes::LogUserEvent(const QString &text) {
  form.shellServices->LogUserEvent(text);
}

void TMainForm::TFormRecipes::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}

QList<QWidget *> TMainForm::TFormRecipes::MapObjects(int mapId, TDataSet &controlsRow) {
  QList<QWidget *> found;
  auto *screens = dynamic_cast<TScreens *>(form.screens.get());
  if (!screens || !form.MapPages)
    return found;
  for (int i = 0; i < form.MapPages->count(); ++i) {
    QWidget *sheet = form.MapPages->widget(i);
    if (Tag(sheet) != mapId)
      continue;
    if (QWidget *object = screens->FindControl(TScreens::PageBox(sheet), controlsRow))
      found << object;
  }
  return found;
}

} // namespace tarvindo
