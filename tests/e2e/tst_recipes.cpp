// The recipes page of the running station on a SQLite project in simulator mode: variables joining
// and leaving a recipe with their saved values, saved sets made from the current values, loads
// that reach the simulated registers whole or not at all, the text objects that name the loaded
// set, and the deletion of a recipe definition.
#include "StationWindow.h"

#include "BlinkText.h"
#include "DateTimeUtil.h"
#include "FilterGrid.h"
#include "FormatPicture.h"
#include "ModalHelper.h"
#include "PlcFrm.h"
#include "RecipesPage.h"
#include "RecordEditor.h"
#include "VarFindForm.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// Adds to the station what the recipe tests share: rows for recipes and saved sets, current values
// set by hand, and readings of tables and registers. The PLC row is made with the struct, so a
// test can add variables to it at once.
struct TRecipeStation : TStationWindow {
  int plc = AddTcpPlc(QStringLiteral("PLC1"), 1);

  // The station on the map tab in simulator mode, no cycle run yet.
  void Start() {
    // Objects of the map have to be added before this call, because activation builds the pages.
    // The mode is checked at once, since the register checks rely on the simulated PLC.
    Activate();
    Part<QToolButton>(form, "SimulatorBtn")->click();
    QCOMPARE(form.Run().RunMode, rmSimulator);
  }
  TRecipesPage *Page() { return form.findChild<TRecipesPage *>(); }

  // Leaves ReceptT on the new recipe, so detail rows appended next belong to it.
  int AddRecipe(const QString &name) {
    TDataSet &r = T("ReceptT");
    r.Append();
    r.FieldByName("Recept").SetAsString(name);
    r.Post();
    return r.FieldByName("ID").AsInteger();
  }
  // Only the variable is written to the row; the recipe it joins is the one ReceptT stands on,
  // hence the Locate first.
  void AddRecipeVar(int recipeId, int varId) {
    QVERIFY(T("ReceptT").Locate(QStringLiteral("ID"), recipeId));
    TDataSet &rv = T("ReceptVarT");
    rv.Append();
    rv.FieldByName("VarID").SetAsInteger(varId);
    rv.Post();
  }
  // A saved set of 'recipeId' with the values 'values' (variable ID, stored text); its ID.
  int AddSaved(int recipeId, const QString &name, const QList<QPair<int, QString>> &values,
               const QString &remark = QString()) {
    // QVERIFY leaves its function with a bare return, which does not compile in one that returns
    // an int. The lambda gives it a void function to leave.
    [&] { QVERIFY(T("ReceptT").Locate(QStringLiteral("ID"), recipeId)); }();
    TDataSet &s = T("SaveReceptT");
    s.Append();
    s.FieldByName("Nev").SetAsString(name);
    s.FieldByName("Megjegyzes").SetAsString(remark);
    s.Post();
    // Read before the values are added, while the table surely stands on the new set.
    const int id = s.FieldByName("ID").AsInteger();
    TDataSet &v = T("SaveReceptVarT");
    for (const auto &[varId, text] : values) {
      v.Append();
      v.FieldByName("VarID").SetAsInteger(varId);
      // The value is stored as text and not checked here, so a test can store an empty value or
      // one that is no number.
      v.FieldByName("AValue").SetAsString(text);
      v.Post();
    }
    return id;
  }
  // The current value of a variable as the scan leaves it (null: none).
  void SetNow(int varId, const QVariant &value) {
    // Edits the variable's row when there is one and appends it otherwise, so repeated calls keep
    // a single row for each variable.
    TDataSet &now = T("ValuesNowT");
    if (!now.Locate(QStringLiteral("ID"), varId)) {
      now.Append();
      now.FieldByName("ID").SetAsInteger(varId);
    } else {
      now.Edit();
    }
    // A null value leaves a row whose Value is NULL, which is a different state from a variable
    // without a row.
    if (value.isNull())
      now.FieldByName("Value").Clear();
    else
      now.FieldByName("Value").SetAsFloat(value.toDouble());
    now.Post();
  }
  // "saved set: VarID=AValue" of every stored value, in ID order.
  QStringList Values() {
    // In SQL a NULL joined to a text makes the whole text NULL. COALESCE turns it into an empty
    // string, so such a value still shows its set and variable, as in "3:7=".
    return project.Texts(dm.Connection,
                         QStringLiteral("SELECT SaveReceptID || ':' || VarID || '=' || "
                                        "COALESCE(AValue, '') FROM SaveReceptVar ORDER BY ID"));
  }
  // The table name is joined into the text because SQL cannot bind a name as a parameter; pass
  // only fixed names.
  int Count(const QString &table) {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
  }
  // The raw register content, before the variable's scale is applied. 'wordNo' is the same number
  // that AddWord was given.
  quint16 Register(int wordNo) { return form.PlcPorts().GetPLCForm(plc)->PlcRegisters[std::size_t(wordNo)]; }
};

// Types 'name' into the record editor's "Név".
void SetName(TTorzsEdit &e, const QString &name) {
  // The cast gives null when the field's editor is of another kind, and the check then stops
  // before the text is set.
  auto *edit = qobject_cast<QPlainTextEdit *>(e.Editor(QStringLiteral("Nev")));
  QVERIFY(edit);
  edit->setPlainText(name);
}

// Selects the rows of the variables 'ids' in the chooser.
void SelectVars(TVarFindForm &f, const QList<int> &ids) {
  QAbstractItemModel *m = f.VarView->View->model();
  // The chooser's model holds the variable's ID in its last column, so the rows are found by ID
  // and not by their position or name.
  const int idColumn = m->columnCount() - 1;
  for (int r = 0; r < m->rowCount(); ++r)
    if (ids.contains(m->index(r, idColumn).data(Qt::EditRole).toInt()))
      f.VarView->View->selectionModel()->select(m->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Answers the next message box with 'button', keeping its text.
void AnswerBox(QString *text, QMessageBox::StandardButton button) {
  // Returns false for any window that is not a message box. That matters when the record editor is
  // still open while its question is awaited: the editor is passed over and only the box is
  // answered.
  PollModal([text, button](QWidget &w) {
    auto *box = qobject_cast<QMessageBox *>(&w);
    if (!box)
      return false;
    // The text is copied before the click, which closes the box. The string must outlive the wait,
    // as only its address is held; null means the text is not wanted.
    if (text)
      *text = box->text();
    box->button(button)->click();
    return true;
  });
}

} // namespace

class TestRecipes : public QObject {
  Q_OBJECT

 private slots:
  void addedVariableJoinsEverySavedSet();
  void removedVariableKeepsOtherRecipesValues();
  void saveStoresEveryVariable();
  void loadWritesTheWholeSet_data();
  void loadWritesTheWholeSet();
  void editRenewsValuesOnYes();
  void deleteDefinitionRemovesOnlyItsRow();
};

// Three saved sets each gain the variable with its current value, "0" where it has none.
void TestRecipes::addedVariableJoinsEverySavedSet() {
  TRecipeStation s;
  const int a = s.AddWord(s.plc, QStringLiteral("A"), 10);
  const int b = s.AddWord(s.plc, QStringLiteral("B"), 11);
  const int recipe = s.AddRecipe(QStringLiteral("Kenyér"));
  // The sets start without values, so every value found later was put there by adding the
  // variables.
  QList<int> sets;
  for (const char *name : {"reggel", "dél", "este"})
    sets << s.AddSaved(recipe, QString::fromUtf8(name), {});
  s.Start();
  // Set after the start and without running a cycle, so the scan has no chance to replace the two
  // values: 7.5 for the first variable and an empty one for the second.
  s.SetNow(a, 7.5);
  s.SetNow(b, QVariant());
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  // The middle one of the three sets is made current. A table left on its first or last row by the
  // walk through the sets would then be noticed.
  QVERIFY(s.T("SaveReceptT").Locate(QStringLiteral("ID"), sets[1]));
  QString title;
  WhenModal<TVarFindForm>([&](TVarFindForm &f) {
    title = f.windowTitle();
    SelectVars(f, {a, b});
    f.OkBtn->click();
  });
  s.Page()->UjReceptVarBtn->click();
  QCOMPARE(title, QStringLiteral("Változó adatok"));
  // Two variables in three sets make six values: 7.5 three times for the first, 0 three times for
  // the second.
  QStringList expected;
  for (int set : sets)
    expected << QStringLiteral("%1:%2=7.5").arg(set).arg(a);
  for (int set : sets)
    expected << QStringLiteral("%1:%2=0").arg(set).arg(b);
  QStringList values = s.Values();
  // Both lists are sorted, so the order in which the values were inserted does not count, only
  // that each is there exactly once.
  values.sort();
  expected.sort();
  QCOMPARE(values, expected);
  QCOMPARE(
      s.project.Texts(s.dm.Connection, QStringLiteral("SELECT ReceptID || ':' || VarID FROM ReceptVar")),
      (QStringList{QStringLiteral("%1:%2").arg(recipe).arg(a), QStringLiteral("%1:%2").arg(recipe).arg(b)}));
  // The set the user stood on is still the current one.
  QCOMPARE(s.T("SaveReceptT").FieldByName("ID").AsInteger(), sets[1]);
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

// The same variable belongs to two recipes, each with its own saved set. Removing it from one must
// delete the value in that recipe's set and leave the other recipe's membership and value as they
// were.
void TestRecipes::removedVariableKeepsOtherRecipesValues() {
  TRecipeStation s;
  const int v = s.AddWord(s.plc, QStringLiteral("V"), 10);
  const int w = s.AddWord(s.plc, QStringLiteral("W"), 11);
  const int recipeA = s.AddRecipe(QStringLiteral("A"));
  s.AddRecipeVar(recipeA, v);
  s.AddRecipeVar(recipeA, w);
  const int setA = s.AddSaved(recipeA, QStringLiteral("A1"), {{v, "1"}, {w, "2"}});
  const int recipeB = s.AddRecipe(QStringLiteral("B"));
  s.AddRecipeVar(recipeB, v);
  const int setB = s.AddSaved(recipeB, QStringLiteral("B1"), {{v, "3"}});
  s.Start();
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipeA));
  QTableView *grid = s.Page()->ReceptVarView;
  // The grid follows the recipe just made current, so the test waits until both of its variables
  // are listed before it selects a row.
  QTRY_COMPARE(grid->model()->rowCount(), 2);
  // Row 0 is V, the first variable added to the recipe.
  grid->selectRow(0);
  // No question comes: a box would stay unanswered and the poll end with the test.
  s.Page()->DelReceptVarBtn->click();
  // Of the three values only V=1 of the first recipe is gone. W=2 stays in the same set, and V=3
  // stays in the other one.
  QCOMPARE(s.Values(), (QStringList{QStringLiteral("%1:%2=2").arg(setA).arg(w),
                                    QStringLiteral("%1:%2=3").arg(setB).arg(v)}));
  QCOMPARE(s.project.Texts(s.dm.Connection,
                           QStringLiteral("SELECT ReceptID || ':' || VarID FROM ReceptVar ORDER BY ID")),
           (QStringList{QStringLiteral("%1:%2").arg(recipeA).arg(w),
                        QStringLiteral("%1:%2").arg(recipeB).arg(v)}));
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

// Five variables, one without a current value: five values, that one empty; the set is stamped now.
void TestRecipes::saveStoresEveryVariable() {
  TRecipeStation s;
  QList<int> vars;
  for (int i = 0; i < 5; ++i)
    vars << s.AddWord(s.plc, QStringLiteral("V%1").arg(i), 10 + i);
  const int recipe = s.AddRecipe(QStringLiteral("Kenyér"));
  for (int v : vars)
    s.AddRecipeVar(recipe, v);
  s.Start();
  // Gives 0.25, 1.25, nothing, 3.25 and 4.25. The fractions show that the values are stored whole
  // and not rounded to integers, although the variables are words.
  for (int i = 0; i < 5; ++i)
    s.SetNow(vars[i], i == 2 ? QVariant() : QVariant(i + 0.25));
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  // One second is taken off so that the reference surely lies before the click.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  // Set up before the button is clicked, because the save opens the record editor for the new
  // set's name.
  WhenModal<TTorzsEdit>([](TTorzsEdit &e) {
    SetName(e, QStringLiteral("reggel"));
    e.OkBtn->click();
  });
  s.Page()->ReceptMentesBtn->click();
  // The newest row has the highest ID, so this is the set just saved.
  const int set = s.project.Scalar(s.dm.Connection, QStringLiteral("SELECT max(ID) FROM SaveRecept")).toInt();
  QStringList expected;
  for (int i = 0; i < 5; ++i)
    expected << QStringLiteral("%1:%2=%3")
                    .arg(set)
                    .arg(vars[i])
                    .arg(i == 2 ? QString() : QString::number(i + 0.25));
  // Compared unsorted: Values() reads in ID order, so the values must also have been stored in the
  // order in which the variables joined the recipe.
  QCOMPARE(s.Values(), expected);
  QVERIFY(s.T("SaveReceptT").Locate(QStringLiteral("ID"), set));
  QCOMPARE(s.T("SaveReceptT").FieldByName("Nev").AsString(), QStringLiteral("reggel"));
  QCOMPARE(s.T("SaveReceptT").FieldByName("ReceptID").AsInteger(), recipe);
  // The editor shows the time to the minute.
  const QDateTime stamp = s.T("SaveReceptT").FieldByName("Idopont").AsDateTime();
  // Dropping the seconds can put the stamp almost a minute back: a save at 10:15:59 is stamped
  // 10:15:00, 58 seconds before the reference. The limit of 120 seconds covers that and a slow
  // run.
  QVERIFY2(qAbs(stamp.secsTo(before)) < 120, qPrintable(stamp.toString(Qt::ISODate)));
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

void TestRecipes::loadWritesTheWholeSet_data() {
  QTest::addColumn<QString>("second");
  // The value of the second variable in the set; empty is a value never saved.
  QTest::addColumn<bool>("loads");
  QTest::newRow("numbers") << "40" << true;
  QTest::newRow("an empty value is passed over") << "" << true;
  // The second character is the letter O, not a zero, so the text looks like 40 but does not
  // convert.
  QTest::newRow("a text that is no number writes nothing") << "4O" << false;
  // A 16-bit word ends at 65535, so 70000 is a number but has no place in the register.
  QTest::newRow("a value beyond a Word writes nothing") << "70000" << false;
}

// 12.5 into a Word of scale 0.1 is the register 125; a variable gone is passed over.
void TestRecipes::loadWritesTheWholeSet() {
  QFETCH(QString, second);
  QFETCH(bool, loads);
  TRecipeStation s;
  const int scaled = s.AddWord(s.plc, QStringLiteral("Hofok"), 20);
  // The table still stands on the variable just added, so this edit reaches "Hofok". It has to
  // come before the next AddWord, which moves the table on.
  s.T("ValuesSetsT").Edit();
  s.T("ValuesSetsT").FieldByName("Scale").SetAsFloat(0.1);
  s.T("ValuesSetsT").Post();
  const int other = s.AddWord(s.plc, QStringLiteral("Ido"), 21);
  const int recipe = s.AddRecipe(QStringLiteral("Kenyér"));
  // An earlier set counts as the loaded one, so a refused load can be told from an accepted one by
  // the recipe still pointing here.
  const int before = s.AddSaved(recipe, QStringLiteral("tegnap"), {{scaled, "1"}});
  const int set = s.AddSaved(recipe, QStringLiteral("reggel"),
                             {{scaled, "12.5"}, {other, second}, {other + 50, "9"}}, QStringLiteral("jó"));
  // The loaded one before this load.
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  s.T("ReceptT").Edit();
  s.T("ReceptT").FieldByName("SaveReceptID").SetAsInteger(before);
  s.T("ReceptT").Post();
  // The text object is tied to the recipe, not to a saved set, so its caption has to follow
  // whichever set was loaded last.
  const int text = s.AddControl(
      s.FirstMap(), {{"ControlType", "1"}, {"ControlType2", 4}, {"ReceptID", recipe}, {"Caption", "tegnap"}});
  s.Start();
  s.ShowMapTab();
  auto *label = s.Object<TBlinkText>(text);
  QVERIFY(label);
  // The caption after the page is built is the reference for a refused load, which must not change
  // it.
  const QString shownBefore = label->Caption();
  // One cycle before the load shows that the register starts at 0 and that nothing is written
  // until the button is clicked.
  s.Cycles(1);
  QCOMPARE(s.Register(20), quint16(0));

  // The reload works from the current rows of both tables, so the recipe is located first and then
  // its set.
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  QVERIFY(s.T("SaveReceptT").Locate(QStringLiteral("ID"), set));
  QString message;
  // Only the refused loads bring up a message, so an answer is prepared just for them, and before
  // the click that opens the box.
  if (!loads)
    AnswerBox(&message, QMessageBox::Ok);
  s.Page()->ReceptReloadBtn->click();
  // The load only hands over the values; the scan writes them. Two cycles give a wrong partial
  // write the time to show up as well.
  s.Cycles(2);
  if (!loads) {
    // The message must name the variable whose value was refused and say that nothing was written.
    QVERIFY2(message.contains(QLatin1String("B.Ido")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("semmi sem íródott")), qPrintable(message));
    // The 12.5 for this register was valid by itself. It must stay unwritten because the other
    // value of the set was refused, so all values are checked before the first write.
    QCOMPARE(s.Register(20), quint16(0));
    QCOMPARE(s.Register(21), quint16(0));
    QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
    QCOMPARE(s.T("ReceptT").FieldByName("SaveReceptID").AsInteger(), before);
    QCOMPARE(label->Caption(), shownBefore);
    QVERIFY(!s.UserEvents().contains(QStringLiteral("Recept visszatöltés reggel")));
    return;
  }
  QCOMPARE(s.Register(20), quint16(125));
  // For an empty value the register keeps its 0, while the rest of the set is loaded. With scale 1
  // the text "40" becomes 40.
  QCOMPARE(s.Register(21), quint16(second.isEmpty() ? 0 : 40));
  // The variable gives the scaled value: the register's 125 times 0.1 is 12.5 again.
  QCOMPARE(s.form.Vars.GetVarByID(scaled)->AsDouble(), 12.5);
  QCOMPARE(s.UserEvents().constLast(), QStringLiteral("Recept visszatöltés reggel"));
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  QCOMPARE(s.T("ReceptT").FieldByName("SaveReceptID").AsInteger(), set);
  QVERIFY(s.T("SaveReceptT").Locate(QStringLiteral("ID"), set));
  // The caption has three lines: the set's name, its time in the program's own date and time
  // formats, and its remark. Taking the formats from the settings keeps the check independent of
  // the machine's locale.
  const TFormatSettings &f = FormatSettings();
  QCOMPARE(
      label->Caption(),
      QStringLiteral("reggel\r\n") +
          FormatDateTimePicture(f.ShortDateFormat + QLatin1Char(' ') + f.LongTimeFormat,
                                DateTimeToNumber(s.T("SaveReceptT").FieldByName("Idopont").AsDateTime())) +
          QStringLiteral("\r\njó"));
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

// "Javít" of a saved set: after OK the question; Yes renews the values that differ.
void TestRecipes::editRenewsValuesOnYes() {
  TRecipeStation s;
  const int v = s.AddWord(s.plc, QStringLiteral("V"), 10);
  const int w = s.AddWord(s.plc, QStringLiteral("W"), 11);
  const int recipe = s.AddRecipe(QStringLiteral("Kenyér"));
  const int set = s.AddSaved(recipe, QStringLiteral("reggel"), {{v, "1"}, {w, "2"}});
  s.Start();
  // V's current value equals the stored one and W's differs (5.5 against 2), so one run covers
  // both a value that is left and one that is renewed.
  s.SetNow(v, 1);
  s.SetNow(w, 5.5);
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  QVERIFY(s.T("SaveReceptT").Locate(QStringLiteral("ID"), set));
  QString question;
  // The answer to the question is prepared inside the editor's handler, before OK, because the
  // question appears as a result of that click.
  WhenModal<TTorzsEdit>([&](TTorzsEdit &e) {
    SetName(e, QStringLiteral("reggeli"));
    AnswerBox(&question, QMessageBox::Yes);
    e.OkBtn->click();
  });
  s.Page()->ReceptEditBtn->click();
  QCOMPARE(question, QStringLiteral("Fissíteni kell a válzozók értékeit a PLC-ből?"));
  // Still one value for each variable: W is updated in its row and not added a second time.
  QCOMPARE(s.Values(), (QStringList{QStringLiteral("%1:%2=1").arg(set).arg(v),
                                    QStringLiteral("%1:%2=5.5").arg(set).arg(w)}));
  // The new name is read straight from the database, which shows that the edit was posted and is
  // not just held in the table's buffer.
  QCOMPARE(s.project.Scalar(s.dm.Connection, QStringLiteral("SELECT Nev FROM SaveRecept WHERE ID = ?"), {set})
               .toString(),
           QStringLiteral("reggeli"));
}

// Deleting a definition takes just its row in Recept. Its variable, its saved set and the stored
// value stay, although nothing in Recept matches them any more.
void TestRecipes::deleteDefinitionRemovesOnlyItsRow() {
  TRecipeStation s;
  const int v = s.AddWord(s.plc, QStringLiteral("V"), 10);
  const int keep = s.AddRecipe(QStringLiteral("Marad"));
  const int recipe = s.AddRecipe(QStringLiteral("Kenyér"));
  s.AddRecipeVar(recipe, v);
  s.AddSaved(recipe, QStringLiteral("reggel"), {{v, "1"}});
  s.Start();
  QVERIFY(s.T("ReceptT").Locate(QStringLiteral("ID"), recipe));
  // The deletion asks first; the box's wording is not checked here, so no string is passed.
  AnswerBox(nullptr, QMessageBox::Yes);
  s.Page()->DelReceptBtn->click();
  QCOMPARE(s.project.Texts(s.dm.Connection, QStringLiteral("SELECT Recept FROM Recept")),
           QStringList{"Marad"});
  // Only the presence of the second recipe matters, not its ID.
  Q_UNUSED(keep);
  // The counts cover the whole tables, and the one row in each belongs to the deleted recipe, as
  // the kept one has no variables or sets.
  QCOMPARE(s.Count(QStringLiteral("ReceptVar")), 1);
  QCOMPARE(s.Count(QStringLiteral("SaveRecept")), 1);
  QCOMPARE(s.Count(QStringLiteral("SaveReceptVar")), 1);
}

QTEST_MAIN(TestRecipes)
#include "tst_recipes.moc"
