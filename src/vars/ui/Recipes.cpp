/*
 * Carries out the recipe commands on four tables: the recipes, their variables, the saved sets and
 * the values in those sets. A command gets the data module from Tables, which hands it over only
 * with the four tables open, and then works from the rows where the datasets stand; walks over
 * rows go back to the starting row by ID. Values travel as text: CurrentValueText reads them from
 * ValuesNowT, the commands keep them in SaveReceptVarT, and ReceptReloadBtnClick turns them back
 * into numbers for the PLCs. The TVarsEditor methods at the end pass their calls on to the same
 * commands.
 */
#include "Recipes.h"

#include "BlinkText.h"
#include "DataSet.h"
#include "DateTimeUtil.h"
#include "DisplayFormat.h"
#include "Dm.h"
#include "FormatPicture.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "RecordEditing.h"
#include "SelReceptForm.h"
#include "SqlDataSet.h"
#include "VarWrite.h"
#include "Vars.h"
#include "VarsPage.h"

#include <QGuiApplication>
#include <QLocale>

#include <vector>

namespace tarvindo {

namespace {

TDataSet &T(TDm &dm, const char *component) {
  return dm.DataSet(QString::fromLatin1(component));
}

// The position of 'd' by its ID, to come back to after a walk over its rows.
QVariant KeyOf(TDataSet &d) {
  // An empty dataset gives a null key, which Restore takes as no position to go back to.
  return d.IsEmpty() ? QVariant() : d.FieldByName("ID").AsVariant();
}
void Restore(TDataSet &d, const QVariant &key) {
  if (!key.isNull())
    d.Locate(QStringLiteral("ID"), key);
}

bool AskYesNo(QWidget *parent, const QString &text) {
  // The qualified name is needed: inside this unnamed namespace a plain AskYesNo would find only
  // the two-argument function being defined here.
  return tarvindo::AskYesNo(parent, QGuiApplication::applicationDisplayName(), text);
}

} // namespace

TRecipes::TRecipes(IRecipesHost &host) : host(host) {
  // The hook sits on the dataset and captures nothing, so it does not depend on the lifetime of
  // this object. It is installed only if the data module already has the table when TRecipes is
  // made.
  if (TDm *dm = host.Dm(); dm && dm->HasDataSet(QStringLiteral("SaveReceptT")))
    T(*dm, "SaveReceptT").OnNewRecord = [](TDataSet &d) {
      d.FieldByName("Idopont").SetAsDateTime(QDateTime::currentDateTime());
    };
}

TDm *TRecipes::Tables() {
  TDm *dm = host.Dm();
  if (!dm)
    return nullptr;
  // One table that is absent or closed is enough to refuse, so a caller with a non-null result can
  // use the four without asking again.
  for (const char *c : {"ReceptT", "ReceptVarT", "SaveReceptT", "SaveReceptVarT"})
    if (!dm->HasDataSet(QString::fromLatin1(c)) || !T(*dm, c).Active())
      return nullptr;
  return dm;
}

void TRecipes::EnterDesign() {
  postMessage(host.MessageTarget(), WM_EnterDesign);
}

// An empty text stands for several cases alike: no project, no open ValuesNowT, no row for the
// variable, or a row whose value is null. Callers choose what to store then: UjReceptVarBtnClick
// puts "0", while ReceptMentesBtnClick keeps the text empty.
QString TRecipes::CurrentValueText(int varId) {
  TDm *dm = host.Dm();
  if (!dm || !dm->HasDataSet(QStringLiteral("ValuesNowT")))
    return QString();
  TDataSet &now = T(*dm, "ValuesNowT");
  if (!now.Active())
    return QString();
  const QVariant value = now.Lookup(QStringLiteral("ID"), {varId}, QStringLiteral("Value"));
  return value.isNull() || !value.isValid() ? QString() : FloatToStrDot(value.toDouble());
}

void TRecipes::UjReceptBtnClick() {
  Guarded([&] {
    EnterDesign();
    if (TDm *dm = Tables())
      host.RecordEditor().TorzsNewRecord(T(*dm, "ReceptT"));
  });
}

void TRecipes::EditReceptBtnClick() {
  Guarded([&] {
    EnterDesign();
    // Without a recipe there is no current row for the editor to work on; DelReceptBtnClick keeps
    // the same condition.
    if (TDm *dm = Tables(); dm && !T(*dm, "ReceptT").IsEmpty())
      host.RecordEditor().TorzsModRecord(T(*dm, "ReceptT"));
  });
}

void TRecipes::DelReceptBtnClick() {
  Guarded([&] {
    EnterDesign();
    if (TDm *dm = Tables(); dm && !T(*dm, "ReceptT").IsEmpty())
      host.RecordEditor().TorzsDelRecord(T(*dm, "ReceptT"));
  });
}

void TRecipes::UjReceptVarBtnClick() {
  Guarded([&] {
    EnterDesign();
    TDm *dm = Tables();
    if (!dm || T(*dm, "ReceptT").IsEmpty())
      return;
    // A missing result means Cancel and ends the command; an empty list would go on and simply add
    // nothing.
    const std::optional<QList<int>> chosen = host.ChooseRecipeVars();
    if (!chosen)
      return;
    TDataSet &recipeVars = T(*dm, "ReceptVarT");
    TDataSet &saved = T(*dm, "SaveReceptT");
    TDataSet &values = T(*dm, "SaveReceptVarT");
    const int recipeId = T(*dm, "ReceptT").FieldByName("ID").AsInteger();
    // The loop below moves through the saved sets once for each chosen variable, so the row the
    // user stood on is noted first.
    const QVariant savedKey = KeyOf(saved);
    for (int varId : *chosen) {
      recipeVars.Append();
      recipeVars.FieldByName("ReceptID").SetAsInteger(recipeId);
      recipeVars.FieldByName("VarID").SetAsInteger(varId);
      recipeVars.Post();
      recipeVars.Refresh();
      // The saved sets made before keep their values and gain this one as it is now.
      QString text = CurrentValueText(varId);
      // A "0" is a number like any other to ReceptReloadBtnClick and will be written to the PLC,
      // whereas an empty text would be passed over there.
      if (text.isEmpty())
        text = QStringLiteral("0");
      // One value row is added for each pair of variable and saved set: two chosen variables and
      // three saved sets make six rows in SaveReceptVarT.
      for (saved.First(); !saved.Eof(); saved.Next()) {
        values.Append();
        values.FieldByName("SaveReceptID").SetAsInteger(saved.FieldByName("ID").AsInteger());
        values.FieldByName("VarID").SetAsInteger(varId);
        values.FieldByName("AValue").SetAsString(text);
        values.Post();
      }
    }
    Restore(saved, savedKey);
  });
}

void TRecipes::DelReceptVarBtnClick(const QList<int> &receptVarIds) {
  Guarded([&] {
    EnterDesign();
    TDm *dm = Tables();
    if (!dm)
      return;
    TDataSet &recipeVars = T(*dm, "ReceptVarT");
    TDataSet &values = T(*dm, "SaveReceptVarT");
    const int recipeId = T(*dm, "ReceptT").FieldByName("ID").AsInteger();
    for (auto id = receptVarIds.crbegin(); id != receptVarIds.crend(); ++id) {
      // Rows are found by ID and not by grid position, so earlier deletions do not shift the later
      // ones; an ID that is already gone is skipped.
      if (!recipeVars.Locate(QStringLiteral("ID"), *id))
        continue;
      // Read before Delete, because afterwards the dataset no longer stands on this row.
      const int varId = recipeVars.FieldByName("VarID").AsInteger();
      recipeVars.Delete();
      // Only this recipe's saved sets lose the variable; a failure leaves stale values that no
      // load reaches, since the recipe no longer names the variable.
      try {
        // One statement covers all saved sets of the recipe, not just the current one. For
        // variable 7 of recipe 3 it removes the rows with VarID 7 whose saved set has ReceptID 3,
        // and leaves variable 7 in the sets of recipe 4.
        TSqlQuery del(&dm->Connection);
        del.SetSql(QStringLiteral("DELETE FROM SaveReceptVar WHERE VarID = :var AND SaveReceptID IN "
                                  "(SELECT ID FROM SaveRecept WHERE ReceptID = :recipe)"));
        del.SetParam(QStringLiteral("var"), varId);
        del.SetParam(QStringLiteral("recipe"), recipeId);
        del.ExecSql();
      } catch (const EDatabaseError &) {
      }
      try {
        // The rows were deleted by SQL behind the dataset's back, so it is reopened to drop them
        // from what it shows.
        values.Close();
        values.Open();
      } catch (const EDatabaseError &) {
      }
    }
  });
}

void TRecipes::ReceptMentesBtnClick() {
  Guarded([&] {
    TDm *dm = Tables();
    if (!dm || T(*dm, "ReceptT").IsEmpty())
      return;
    TDataSet &saved = T(*dm, "SaveReceptT");
    // A false result ends the command before any value is added, so no values are stored without a
    // saved set to belong to.
    if (!host.RecordEditor().TorzsNewRecord(saved))
      return;
    const int savedId = saved.FieldByName("ID").AsInteger();
    TDataSet &recipeVars = T(*dm, "ReceptVarT");
    TDataSet &values = T(*dm, "SaveReceptVarT");
    const QVariant key = KeyOf(recipeVars);
    for (recipeVars.First(); !recipeVars.Eof(); recipeVars.Next()) {
      const int varId = recipeVars.FieldByName("VarID").AsInteger();
      values.Append();
      values.FieldByName("SaveReceptID").SetAsInteger(savedId);
      values.FieldByName("VarID").SetAsInteger(varId);
      // A variable without a current value still gets its row, with an empty text that a later
      // load passes over.
      values.FieldByName("AValue").SetAsString(CurrentValueText(varId));
      values.Post();
    }
    Restore(recipeVars, key);
  });
}

void TRecipes::ReceptEditBtnClick() {
  Guarded([&] {
    TDm *dm = Tables();
    if (!dm || T(*dm, "SaveReceptT").IsEmpty())
      return;
    // The values are offered for renewal only after the record itself was accepted; answering no
    // to the question leaves them as they were saved.
    if (!host.RecordEditor().TorzsModRecord(T(*dm, "SaveReceptT")))
      return;
    if (!AskYesNo(host.DialogParent(), QStringLiteral("Fissíteni kell a válzozók értékeit a PLC-ből?")))
      return;
    TDataSet &values = T(*dm, "SaveReceptVarT");
    const QVariant key = KeyOf(values);
    for (values.First(); !values.Eof(); values.Next()) {
      const QString now = CurrentValueText(values.FieldByName("VarID").AsInteger());
      // The comparison is between texts, so the same number written differently counts as changed.
      // Equal rows are spared an Edit and Post.
      if (values.FieldByName("AValue").AsString() == now)
        continue;
      values.Edit();
      values.FieldByName("AValue").SetAsString(now);
      values.Post();
    }
    Restore(values, key);
  });
}

void TRecipes::DelReceptMentesBtnClick() {
  Guarded([&] {
    EnterDesign();
    TDm *dm = Tables();
    if (!dm)
      return;
    TDataSet &saved = T(*dm, "SaveReceptT");
    if (saved.IsEmpty())
      return;
    if (!AskYesNo(host.DialogParent(), QStringLiteral("Biztos hogy törölni akarja a recept mentést?\r") +
                                           saved.FieldByName("Nev").AsString()))
      return;
    const int savedId = saved.FieldByName("ID").AsInteger();
    TDataSet &values = T(*dm, "SaveReceptVarT");
    // Each pass deletes the first row until none is left. This relies on SaveReceptVarT showing
    // just the values of the current saved set.
    while (!values.IsEmpty()) {
      values.First();
      // If the values shown belong to another set, the command stops before deleting them. The
      // saved set then stays, though values deleted in earlier passes do not come back.
      if (values.FieldByName("SaveReceptID").AsInteger() != savedId) {
        ShowMessageBox(QStringLiteral("A törlés kapcsán hiba merült fel. Kérem hogy a törlést a program "
                                      "újraindítása után végezze el."));
        return;
      }
      values.Delete();
    }
    // The set goes last, so that an interruption among the values still leaves a set to which the
    // remaining ones belong.
    saved.Delete();
  });
}

void TRecipes::ReceptReloadBtnClick() {
  Guarded([&] {
    TDm *dm = Tables();
    if (!dm)
      return;
    TDataSet &saved = T(*dm, "SaveReceptT");
    if (saved.IsEmpty())
      return;
    // Every value is checked before the first is written: a recipe reaches the plant whole or
    // not at all, and the screens never name a set that was loaded in part.
    struct TWrite {
      TVar *var;
      double value;
    };
    // Holds the writes that passed the checks; the TVar pointers are borrowed from host.Vars().
    // Nothing is sent while this list is being filled.
    std::vector<TWrite> writes;
    TDataSet &values = T(*dm, "SaveReceptVarT");
    const QVariant key = KeyOf(values);
    // It throws, so no code after a call to it runs; this is how a single bad value leaves the
    // whole function before the first write.
    const auto refuse = [](const QString &why) {
      throw EDatabaseError(QStringLiteral("A recept nem tölthető vissza, semmi sem íródott a PLC-be: ") +
                           why);
    };
    for (values.First(); !values.Eof(); values.Next()) {
      TVar *v = host.Vars().GetVarByID(values.FieldByName("VarID").AsInteger());
      const QString text = values.FieldByName("AValue").AsString().trimmed();
      // A variable gone from the project, or one that had no value when the set was saved.
      if (!v || text.isEmpty())
        continue;
      bool ok = false;
      // The C locale reads a decimal point whatever the regional settings of the station, matching
      // the way CurrentValueText writes numbers.
      const double value = QLocale::c().toDouble(text, &ok);
      if (!ok)
        refuse(QStringLiteral("%1 értéke nem szám: \"%2\"").arg(v->VarName(), text));
      try {
        // The scale is a divisor in the next step, so zero has to be caught first.
        if (v->Scale == 0)
          throw TVarConvertError(
              (v->VarName() + QStringLiteral(": 0 skálával nem írható érték a PLC-be")).toStdString());
        // Called for its exception alone; the encoded result is dropped. The check uses the
        // unscaled value: a saved "12.5" with Scale 0.1 is tried as 125, while the list keeps 12.5
        // for WriteVarToPlc.
        EncodeVarWrite(v->VType, v->FCode, v->WrModbusWordNo, v->BitNo, value / v->Scale, TWordOrder{},
                       v->VarName());
      } catch (const TVarConvertError &e) {
        refuse(QString::fromStdString(e.what()));
      }
      writes.push_back({v, value});
    }
    Restore(values, key);
    // Logged after the checks, so a refused load leaves no entry here.
    host.LogUserEvent(QStringLiteral("Recept visszatöltés ") + saved.FieldByName("Nev").AsString());
    for (const TWrite &w : writes)
      w.var->WriteVarToPlc(w.value);
    // The mark follows the writes, so a load refused above leaves the previous one in place.
    ChangeSaveReceptID();
  });
}

void TRecipes::ChangeSaveReceptID() {
  TDm *dm = Tables();
  if (!dm)
    return;
  TDataSet &recipes = T(*dm, "ReceptT");
  TDataSet &saved = T(*dm, "SaveReceptT");
  if (recipes.IsEmpty() || saved.IsEmpty())
    return;
  // The mark is posted before the texts are looked for, so it is stored even when no text object
  // is bound to the recipe.
  recipes.Edit();
  recipes.FieldByName("SaveReceptID").SetAsInteger(saved.FieldByName("ID").AsInteger());
  recipes.Post();

  TSqlQuery texts(&dm->Connection);
  texts.SetSql(QStringLiteral(
      "SELECT * FROM Controls WHERE ControlType = '1' AND ControlType2 = 4 AND ReceptID = :recipe"));
  texts.SetParam(QStringLiteral("recipe"), recipes.FieldByName("ID").AsInteger());
  texts.Open();
  if (texts.IsEmpty())
    return;
  const TFormatSettings &format = FormatSettings();
  // Name, time and remark are joined by line breaks, in that order; the same caption goes to every
  // text object found.
  const QString caption =
      saved.FieldByName("Nev").AsString() + QStringLiteral("\r\n") +
      FormatDateTimePicture(format.ShortDateFormat + QLatin1Char(' ') + format.LongTimeFormat,
                            DateTimeToNumber(saved.FieldByName("Idopont").AsDateTime())) +
      QStringLiteral("\r\n") + saved.FieldByName("Megjegyzes").AsString();
  // The query is also the row handed to MapObjects, so it must stay on that row during the call.
  // One row may yield several objects, and those that are not TBlinkText are left alone.
  for (texts.First(); !texts.Eof(); texts.Next())
    for (QWidget *object : host.MapObjects(texts.FieldByName("MapID").AsInteger(), texts))
      if (auto *text = qobject_cast<TBlinkText *>(object))
        text->SetCaption(caption);
}

bool TRecipes::SelectRecipeDialog() {
  TDm *dm = Tables();
  if (!dm || T(*dm, "ReceptT").IsEmpty())
    return false;
  TSelReceptForm form(*dm, host.DialogParent());
  form.FormHelp = [this](const QString &keyword) { host.HH(keyword); };
  // Accepting is not enough: with no saved set there is no row to load, and the answer is false.
  return form.exec() == QDialog::Accepted && !T(*dm, "SaveReceptT").IsEmpty();
}

void TVarsEditor::ReceptMentesBtnClick() {
  // Without a recipes object the three commands do nothing, and SelectRecipeDialog answers false.
  if (recipes)
    recipes->ReceptMentesBtnClick();
}
void TVarsEditor::ReceptReloadBtnClick() {
  if (recipes)
    recipes->ReceptReloadBtnClick();
}
void TVarsEditor::ReceptEditBtnClick() {
  if (recipes)
    recipes->ReceptEditBtnClick();
}
bool TVarsEditor::SelectRecipeDialog() {
  return recipes && recipes->SelectRecipeDialog();
}

} // namespace tarvindo
