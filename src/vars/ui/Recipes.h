// Recipes: named sets of variables whose values belong together. Their definitions and variables
// are edited in design mode; saved sets keep the variables' current values under a name and are
// written back into the PLCs whole. The recipes page and the map buttons both work through here.
#pragma once

#include <QList>
#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace tarvindo {

class IRecordEditor;
class TDataSet;
class TDm;
class TVars;

// What the recipes ask of the station.
class IRecipesHost {
 public:
  virtual ~IRecipesHost() = default;
  // The data module of the open project; nullptr without one.
  virtual TDm *Dm() = 0;
  virtual QWidget *DialogParent() = 0;
  // The target of WM_EnterDesign.
  virtual QObject *MessageTarget() = 0;
  virtual IRecordEditor &RecordEditor() = 0;
  // "Változó hozzáadás": every variable offered, several chosen; their IDs, none after Cancel.
  virtual std::optional<QList<int>> ChooseRecipeVars() = 0;
  // The run-time variables, whose writes reach their PLCs.
  virtual TVars &Vars() = 0;
  virtual void LogUserEvent(const QString &text) = 0;
  // The objects built for the Controls row 'controlsRow' stands on, on the main window's map
  // page tabs of 'mapId'.
  virtual QList<QWidget *> MapObjects(int mapId, TDataSet &controlsRow) = 0;
  virtual void HH(const QString &keyword) = 0;
};

// The recipe commands, each on the rows where ReceptT, ReceptVarT, SaveReceptT and SaveReceptVarT
// stand. A failure of a user's command is shown to the user; none raises.
class TRecipes {
 public:
  // A new saved set is stamped with the time of its insertion.
  explicit TRecipes(IRecipesHost &host);

  IRecipesHost &Host() { return host; }

  // "Új recept definícó", "Javít" and "Töröl" of the recipe definitions, through the record
  // editor; design mode first.
  void UjReceptBtnClick();
  void EditReceptBtnClick();
  void DelReceptBtnClick();
  // "Változó hozzáadás": the chosen variables join the recipe, and every saved set of the recipe
  // gains each with its current value ("0" without one).
  void UjReceptVarBtnClick();
  // "Töröl" of the recipe's variables: the rows 'receptVarIds' (last first, no question) leave the
  // recipe with their values in its saved sets; saved sets of other recipes keep theirs.
  void DelReceptVarBtnClick(const QList<int> &receptVarIds);
  // "Új recept mentés": a new saved set through the record editor, holding the current value of
  // each of the recipe's variables (empty without one).
  void ReceptMentesBtnClick();
  // "Javít" of the saved sets; on OK the question whether its values are to be renewed from the
  // current ones.
  void ReceptEditBtnClick();
  // "Töröl" of the saved sets: asks, then deletes its values and itself.
  void DelReceptMentesBtnClick();
  // "Visszatöltés a PLC-be": every value of the saved set where SaveReceptT stands written to its
  // variable's PLC, then the set marked as the recipe's loaded one. Variables gone and empty values
  // are passed over; the others are all checked first, and one that cannot be written stops the
  // load before anything is written, naming its variable, the mark left as it was.
  void ReceptReloadBtnClick();
  // The saved set where SaveReceptT stands becomes the loaded one of its recipe, and the text
  // objects bound to the recipe show its name, time and remark.
  void ChangeSaveReceptID();
  // The choice of a saved set of the current recipe ("Válassza ki a receptet."): true on OK,
  // SaveReceptT then on the set chosen.
  bool SelectRecipeDialog();

  // The text of a current value as a saved set keeps it; empty when the variable has none.
  QString CurrentValueText(int varId);

 private:
  // The data module with the recipe tables open; nullptr (nothing to do) otherwise.
  TDm *Tables();
  void EnterDesign();

  IRecipesHost &host;
};

} // namespace tarvindo
