// A map button's recipe operation handed to the recipe editor: the recipe table on the button's
// recipe, then save, edit, or a reload of the saved set the button names, or of the one the
// operator chooses; with the station's own editor the chosen set reaches the simulated PLC.
#include "StationWindow.h"

#include "BlinkBtn.h"
#include "ModalHelper.h"
#include "PlcFrm.h"
#include "SelReceptForm.h"

#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// Records each call with the recipe (and for a reload the saved set) the tables stand on.
class TRecordingEditor : public IVarsEditor {
 public:
  // The reference is kept for the editor's whole life, so the data module must outlive it; in the
  // test both belong to the same station.
  explicit TRecordingEditor(TDm &dm) : dm(dm) {}
  QStringList calls;
  bool confirm = false;

  void UjValueBtnClick(QObject *) override { calls << QStringLiteral("UjValueBtnClick"); }
  // The recipe name is read at the moment of the call, so the recorded text shows whether the
  // caller had already moved ReceptT to the button's recipe.
  void ReceptMentesBtnClick() override { calls << QStringLiteral("Mentes ") + Recipe(); }
  void ReceptReloadBtnClick() override {
    calls << QStringLiteral("Reload %1 %2").arg(Recipe(), Table("SaveReceptT", "Nev"));
  }
  void ReceptEditBtnClick() override { calls << QStringLiteral("Edit ") + Recipe(); }
  // Stands in for the dialog without opening a window. The result is the test's 'confirm', and the
  // saved-set table moves only on a confirmed choice, so a cancelled one leaves the current row
  // alone.
  bool SelectRecipeDialog() override {
    calls << QStringLiteral("SelectRecipeDialog ") + Recipe();
    if (confirm) {
      // The choice: the last saved set of the recipe.
      dm.DataSet(QStringLiteral("SaveReceptT")).Last();
    }
    return confirm;
  }

 private:
  QString Recipe() { return Table("ReceptT", "Recept"); }
  QString Table(const char *component, const char *field) {
    // An empty table gives "-", so a call made with no current row is still recorded and shows up
    // as a mismatch in the compared list.
    TDataSet &t = dm.DataSet(QString::fromLatin1(component));
    return t.IsEmpty() ? QStringLiteral("-") : t.FieldByName(field).AsString();
  }
  TDm &dm;
};

} // namespace

class TestRecipeButtons : public QObject {
  Q_OBJECT

 private slots:
  void handedToTheEditor_data();
  void handedToTheEditor();
  void reloadWritesTheChosenSet();
};

// Each row gives the operation number, the names of the recipe and the saved set, the dialog's
// answer, and the exact calls expected in order. The names are turned into IDs by the test, since
// the rows do not exist yet here.
void TestRecipeButtons::handedToTheEditor_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("recipe");
  // The saved set the button names ("" none).
  QTest::addColumn<QString>("saved");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<QStringList>("calls");
  QTest::newRow("9 saves") << 9 << "Kenyér"
                           << "" << false << QStringList{"Mentes Kenyér"};
  QTest::newRow("11 edits") << 11 << "Kalács"
                            << "" << false << QStringList{"Edit Kalács"};
  QTest::newRow("10 with its saved set reloads at once")
      << 10 << "Kenyér"
      << "Kenyér reggel" << false << QStringList{"Reload Kenyér Kenyér reggel"};
  QTest::newRow("10 without a saved set asks, cancelled")
      << 10 << "Kenyér"
      << "" << false << QStringList{"SelectRecipeDialog Kenyér"};
  // The confirmed choice moves SaveReceptT to its last row, "Kenyér este", so the reload recorded
  // after the dialog must carry that set and not the "Kenyér reggel" added first.
  QTest::newRow("10 without a saved set asks, confirmed")
      << 10 << "Kenyér"
      << "" << true << QStringList{"SelectRecipeDialog Kenyér", "Reload Kenyér Kenyér este"};
  // "Kalács reggel" exists but belongs to the other recipe, so the button's set is not taken and
  // the operator is asked as if none were named.
  QTest::newRow("10 with a set of another recipe asks")
      << 10 << "Kenyér"
      << "Kalács reggel" << false << QStringList{"SelectRecipeDialog Kenyér"};
  QTest::newRow("10 with a deleted set asks")
      << 10 << "Kenyér"
      << "törölt" << false << QStringList{"SelectRecipeDialog Kenyér"};
  QTest::newRow("a deleted recipe does nothing") << 9 << "törölt"
                                                 << "" << false << QStringList{};
}

void TestRecipeButtons::handedToTheEditor() {
  QFETCH(int, operation);
  QFETCH(QString, recipe);
  QFETCH(QString, saved);
  QFETCH(bool, confirm);
  QFETCH(QStringList, calls);
  TStationWindow s;
  // The form takes ownership, and 'owned' is null after the move. The plain reference is taken
  // first so that the test can still set the answer and read the calls.
  auto owned = std::make_unique<TRecordingEditor>(s.dm);
  TRecordingEditor &editor = *owned;
  editor.confirm = confirm;
  s.form.Attach(std::unique_ptr<IVarsEditor>(std::move(owned)));

  // Both maps go from name to ID, with "törölt" added by hand for a row that does not exist.
  QHash<QString, int> recipes, sets;
  TDataSet &receptT = s.T("ReceptT");
  for (const char *name : {"Kenyér", "Kalács"}) {
    receptT.Append();
    receptT.FieldByName("Recept").SetAsString(QString::fromUtf8(name));
    receptT.Post();
    recipes.insert(QString::fromUtf8(name), receptT.FieldByName("ID").AsInteger());
  }
  // An ID 100 above the last recipe matches no row, which is how the button comes to point at a
  // deleted recipe without one being deleted.
  recipes.insert(QStringLiteral("törölt"), recipes.value(QStringLiteral("Kalács")) + 100);
  TDataSet &saveT = s.T("SaveReceptT");
  for (const char *name : {"Kenyér reggel", "Kalács reggel", "Kenyér este"}) {
    const QString set = QString::fromUtf8(name);
    // The first word of the set's name is its recipe: "Kenyér reggel" gives "Kenyér", which then
    // looks up the recipe's ID.
    const QString of = set.section(QLatin1Char(' '), 0, 0);
    QVERIFY(receptT.Locate(QStringLiteral("ID"), recipes.value(of)));
    saveT.Append();
    saveT.FieldByName("ReceptID").SetAsInteger(recipes.value(of));
    saveT.FieldByName("Nev").SetAsString(set);
    saveT.FieldByName("Idopont").SetAsDateTime(QDateTime::currentDateTime());
    saveT.Post();
    sets.insert(set, saveT.FieldByName("ID").AsInteger());
  }
  sets.insert(QStringLiteral("törölt"), sets.value(QStringLiteral("Kenyér este")) + 100);
  // The tables stand elsewhere when the button is clicked.
  QVERIFY(receptT.Locate(QStringLiteral("ID"), recipes.value(QStringLiteral("Kalács"))));

  // A read-only button: recipes run all the same.
  QVariantMap columns{{"ControlType", "3"},
                      {"ClickOperation", operation},
                      {"ReceptID", recipes.value(recipe)},
                      {"Caption", "Recept"},
                      {"ReadOnly", true}};
  // Without a named set the column is left out of the insert altogether, so the button has no set
  // ID rather than an ID of 0.
  if (!saved.isEmpty())
    columns.insert("SaveReceptID", sets.value(saved));
  // The row must be there before Activate, which builds the objects of the map pages.
  const int id = s.AddControl(s.FirstMap(), columns);
  s.Activate();
  s.ShowMapTab();
  auto *button = s.Object<TBlinkBtn>(id);
  QVERIFY(button);
  s.Click(button);
  // The whole list is compared, so an extra, missing or misplaced call fails. The comparison is
  // retried for a while, which allows the operation to run a little after the click.
  QTRY_COMPARE(editor.calls, calls);
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

// The button names no saved set: the operator picks the second one in "Válassza ki a receptet.",
// and its value is written to the PLC in simulator mode.
void TestRecipeButtons::reloadWritesTheChosenSet() {
  TStationWindow s;
  const int plc = s.AddTcpPlc(QStringLiteral("PLC1"), 1);
  // The variable sits at register 30 with scale 1, so a stored "7" must arrive as the raw register
  // value 7.
  const int var = s.AddWord(plc, QStringLiteral("Hofok"), 30);
  TDataSet &receptT = s.T("ReceptT");
  receptT.Append();
  receptT.FieldByName("Recept").SetAsString(QStringLiteral("Kenyér"));
  receptT.Post();
  const int recipe = receptT.FieldByName("ID").AsInteger();
  TDataSet &saveT = s.T("SaveReceptT");
  TDataSet &valueT = s.T("SaveReceptVarT");
  // Neither row names its parent here: the saved set relies on ReceptT standing on the recipe, and
  // the value on SaveReceptT standing on the set just posted. The order of the two appends
  // therefore matters.
  for (const auto &[name, value] : {std::pair{"reggel", "5"}, {"este", "7"}}) {
    saveT.Append();
    saveT.FieldByName("Nev").SetAsString(QString::fromUtf8(name));
    saveT.Post();
    valueT.Append();
    valueT.FieldByName("VarID").SetAsInteger(var);
    valueT.FieldByName("AValue").SetAsString(QString::fromUtf8(value));
    valueT.Post();
  }
  const int id = s.AddControl(
      s.FirstMap(),
      {{"ControlType", "3"}, {"ClickOperation", 10}, {"ReceptID", recipe}, {"Caption", "Recept"}});
  s.Activate();
  // Simulator mode is switched on before the click, so the write lands in the registers of the PLC
  // form and needs no device at the port.
  Part<QToolButton>(s.form, "SimulatorBtn")->click();
  s.ShowMapTab();
  auto *button = s.Object<TBlinkBtn>(id);
  QVERIFY(button);
  QStringList listed;
  // Set up before the click that opens the dialog. It notes the title and the first column of
  // every row, then picks row 1, which is "este" with the value 7.
  WhenModal<TSelReceptForm>([&](TSelReceptForm &f) {
    listed << f.windowTitle();
    for (int row = 0; row < f.SaveReceptView->model()->rowCount(); ++row)
      listed << f.SaveReceptView->model()->index(row, 0).data().toString();
    f.SaveReceptView->selectRow(1);
    f.OkBtn->click();
  });
  s.Click(button);
  // Besides the contents, this proves that the dialog did open: otherwise 'listed' would stay
  // empty.
  QTRY_COMPARE(listed, (QStringList{"Válassza ki a receptet.", "reggel", "este"}));
  TPlcForm *plcForm = s.form.PlcPorts().GetPLCForm(plc);
  QVERIFY(plcForm);
  // The write is carried out by the scan, so the test steps up to 20 cycles and stops at the first
  // one after which the register holds 7.
  QVERIFY(s.CycleUntil([&] { return plcForm->PlcRegisters[30] == 7; }));
  // The events come in ID order, so the last one is the newest and must name the chosen set.
  QCOMPARE(s.UserEvents().constLast(), QStringLiteral("Recept visszatöltés este"));
  // The recipe row is looked up again before its field is read, because the load and the cycles
  // may have left the table elsewhere. Its SaveReceptID must now be the ID of "este".
  QVERIFY(receptT.Locate(QStringLiteral("ID"), recipe));
  QCOMPARE(receptT.FieldByName("SaveReceptID").AsInteger(),
           s.project.Scalar(s.dm.Connection, QStringLiteral("SELECT ID FROM SaveRecept WHERE Nev = 'este'"))
               .toInt());
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

QTEST_MAIN(TestRecipeButtons)
#include "tst_recipebuttons.moc"
