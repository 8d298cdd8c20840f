// Caption schemas rewriting the objects that name them, the duplicate finder and remover of the
// map settings page, and the variables of the selected objects.
#include "DesignRig.h"

#include "CaptionSchemas.h"
#include "ControlVariables.h"
#include "DataSetModel.h"
#include "LibraryPagesHost.h"
#include "PictureList.h"
#include "RecordEditor.h"
#include "VarFindForm.h"

#include <QMessageBox>
#include <QTableView>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Checks, through the rows left in the tables and the messages given, how caption schemas,
// duplicate handling and variable lookup treat the objects of a map. The tests mostly follow one
// path: write rows, refresh the open datasets so that they see them, call the function or the
// page, then read the database or the dataset back. The lookup and duplicate functions work on the
// dataset's cursor, so its position is part of their input or result. Message boxes block their
// caller, so the reader that closes them has to be set up before the call.
struct TLibraryHost : ILibraryPagesHost {
  TRecordEditor editor;
  TPictureList pictures;
  int enterDesign = 0;
  void PostEnterDesign() override { ++enterDesign; }
  IRecordEditor &RecordEditor() override { return editor; }
  TPictureList &PictureList() override { return pictures; }
};

// A rig whose designer reaches the expression engine's name classification.
struct TVarsRig : TDesignRig {
  // Hands the designer the rig's own engine, which varFormOfTheSelection() needs.
  // variablesOfAnObject() passes the engine directly and does with the plain rig.
  TCalcValue *CalcValue() override { return &calc; }
};

// The variable chooser shown now; nullptr when none is.
TVarFindForm *ShownVarFindForm() {
  // Hidden windows are top-level widgets too, so the visibility check leaves out a form that is
  // closed but not yet deleted.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *form = qobject_cast<TVarFindForm *>(w); form && form->isVisible())
      return form;
  return nullptr;
}

// The text of the next message box, which is closed.
void ReadMessage(QString &text) {
  // Captures 'text' by reference, so the caller's string must live until the box has been shown
  // and closed.
  fixture::PollModal([&text](QWidget &w) {
    if (auto *box = qobject_cast<QMessageBox *>(&w))
      text = box->text();
    // Closes the window whatever its type, so an unexpected dialog does not hold up the run;
    // 'text' then stays as it was and the caller's comparison fails.
    w.close();
    return true;
  });
}

} // namespace

class TestCaptionSchemas : public QObject {
  Q_OBJECT

 private slots:
  void schemaPosts_data();
  void schemaPosts();
  void findSameControl();
  void delSameControl();
  void variablesOfAnObject_data();
  void variablesOfAnObject();
  void varFormOfTheSelection();
};

void TestCaptionSchemas::schemaPosts_data() {
  // Picks the branch in schemaPosts(); "new" and "new plain" share the last one.
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("captions"); // of the objects linked to schema 1, 2, none, a missing one
  // In the same order as the captions, parted by '|'. An empty field is an object whose colour was
  // cleared, and 907 is one left alone.
  QTest::addColumn<QString>("colours");
  // Object 1 keeps 907 although its schema has 905: a change of text alone does not pass colours
  // on.
  QTest::newRow("a text changed: the captions of every schema, no colour") << "text"
                                                                           << "Új|Kettő|saját|régi"
                                                                           << "907|907|907|907";
  // The colour is chosen for schema 2, yet object 1 also goes from 907 to the 905 of its own
  // schema.
  QTest::newRow("a colour chosen in the grid: every linked object's own schema colour")
      << "grid colour"
      << "Egy|Kettő|saját|régi"
      << "905|906|907|907";
  // Both linked objects end up empty: schema 1 has just lost its colour and schema 2 had none.
  QTest::newRow("the colour cleared with Delete in the grid") << "grid delete"
                                                              << "Egy|Kettő|saját|régi"
                                                              << "||907|907";
  // No object names the new schema and its 906 turns up nowhere, but posting it still applies the
  // colours of schemas 1 and 2 to their objects.
  QTest::newRow("a new schema with a colour") << "new"
                                              << "Egy|Kettő|saját|régi"
                                              << "905||907|907";
  QTest::newRow("a new schema without a colour") << "new plain"
                                                 << "Egy|Kettő|saját|régi"
                                                 << "907|907|907|907";
}

// Objects linked to two schemas, one unlinked and one naming a schema that does not exist, all of
// colour schema 907; schema 1 has colour schema 905, schema 2 none.
void TestCaptionSchemas::schemaPosts() {
  QFETCH(QString, how);
  QFETCH(QString, captions);
  QFETCH(QString, colours);
  TDesignRig rig;
  TDm &dm = rig.dm;
  // Frees the IDs 1 and 2 and leaves the grid with just the schemas inserted here.
  dm.Connection.Exec(QStringLiteral("DELETE FROM CaptionSchema"));
  dm.Connection.Exec(
      QStringLiteral("INSERT INTO CaptionSchema (ID, CaptionName, Caption, ColorSchemaID) VALUES "
                     "(1, 'egy', 'Egy', 905), (2, 'ketto', 'Kettő', NULL)"));
  for (int id : {905, 906})
    dm.Connection.Exec(QStringLiteral("INSERT INTO ColorSchema (ID, SchemaName) VALUES (?, ?)"),
                       {id, QStringLiteral("séma %1").arg(id)});
  const int map = rig.AddMap(QStringLiteral("M"));
  QList<int> objects;
  // The empty QVariant gives the unlinked object, and 99 is a schema ID that has no row. These two
  // must come through with caption and colour unchanged.
  for (const QVariant &schema : {QVariant(1), QVariant(2), QVariant(), QVariant(99)})
    objects << rig.AddControl(map, {{"ControlType", "1"},
                                    {"CaptionSchemaID", schema},
                                    {"Caption", schema.isNull() ? "saját" : "régi"},
                                    {"ColorSchema", 907}});
  // The first two take their schemas' texts, as the label dialog gives them.
  dm.Connection.Exec(QStringLiteral("UPDATE Controls SET Caption = 'Egy' WHERE ID = ?"), {objects[0]});
  // Objects 1 and 2 now agree with their schemas, so "Új" in the first row of data can come only
  // from the post.
  dm.Connection.Exec(QStringLiteral("UPDATE Controls SET Caption = 'Kettő' WHERE ID = ?"), {objects[1]});
  TDataSet &schemas = dm.DataSet(QStringLiteral("CaptionSchemaT"));
  // The rows went in through the connection, behind the dataset's back, so it has to read them
  // before the page is made.
  schemas.Refresh();
  dm.DataSet(QStringLiteral("ColorSchemaT")).Refresh();
  TDataSet &controls = rig.Controls();
  // Opened before the change and not refreshed by the test afterwards; the check at the end
  // therefore shows whether the change made it read again.
  if (!controls.Active())
    controls.Open();
  TLibraryHost host;
  TCaptionSchemaPage page(dm, host);
  auto *model = qobject_cast<TDataSetModel *>(page.CaptionsView->model());
  QVERIFY(model);
  // Finds the grid row by the name in column 0, so the test does not depend on the row order.
  // Gives -1 when the name is missing.
  auto rowOf = [&](int id) {
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->data(model->index(r, 0)).toString() ==
          (id == 1 ? QLatin1String("egy") : QLatin1String("ketto")))
        return r;
    return -1;
  };
  if (how == QLatin1String("text")) {
    QVERIFY(schemas.Locate(QStringLiteral("ID"), 1));
    schemas.Edit();
    schemas.FieldByName("Caption").SetAsString(QStringLiteral("Új"));
    schemas.Post();
  } else if (how == QLatin1String("grid colour")) {
    // Column 2 holds the colour schema. No Post follows here, so setting the cell has to store the
    // row by itself.
    QVERIFY(model->setData(model->index(rowOf(2), 2), 906));
  } else if (how == QLatin1String("grid delete")) {
    page.show();
    // Delete acts on the current cell, so the cell must be made current before the key is sent.
    page.CaptionsView->setCurrentIndex(model->index(rowOf(1), 2));
    QTest::keyClick(page.CaptionsView, Qt::Key_Delete);
    QCOMPARE(model->data(model->index(rowOf(1), 2)).toString(), QString());
  } else {
    schemas.Append();
    schemas.FieldByName("CaptionName").SetAsString(QStringLiteral("harom"));
    schemas.FieldByName("Caption").SetAsString(QStringLiteral("Három"));
    // "new plain" skips this and posts the schema without a colour.
    if (how == QLatin1String("new"))
      schemas.FieldByName("ColorSchemaID").SetAsInteger(906);
    schemas.Post();
  }
  QStringList gotCaptions, gotColours;
  for (int id : objects) {
    // Read from the table itself, so the result does not hinge on the state of the dataset.
    gotCaptions << rig.Column(id, QStringLiteral("Caption")).toString();
    gotColours << rig.Column(id, QStringLiteral("ColorSchema")).toString();
  }
  QCOMPARE(gotCaptions.join(QLatin1Char('|')), captions);
  QCOMPARE(gotColours.join(QLatin1Char('|')), colours);
  // The objects table was read again.
  QVERIFY(controls.Locate(QStringLiteral("ID"), objects[0]));
  QCOMPARE(controls.FieldByName("Caption").AsString(), captions.section(QLatin1Char('|'), 0, 0));
}

// Sorted by page, place and type, each click stands on the second object of the next pair; after
// the last pair the cursor is on the last row, and the next click starts from the top.
void TestCaptionSchemas::findSameControl() {
  TDesignRig rig;
  const int m1 = rig.AddMap(QStringLiteral("A")), m2 = rig.AddMap(QStringLiteral("B"));
  TDataSet &controls = rig.Controls();
  if (!controls.Active())
    controls.Open();
  const int lone = rig.AddControl(m1, {{"Xpoz", 0}});
  const int a1 = rig.AddControl(m1, {{"ControlType", "1"}});
  rig.AddControl(m1, {{"ControlType", "3"}}); // a button at the same place: no duplicate
  // The button was added between the two labels, so by ID they are not neighbours; sorting by type
  // brings them together.
  const int a2 = rig.AddControl(m1, {{"ControlType", "1"}});
  const int b1 = rig.AddControl(m2, {{"ControlType", "1"}});
  const int b2 = rig.AddControl(m2, {{"ControlType", "1"}});
  Q_UNUSED(a1);
  Q_UNUSED(b1);
  // Brings in the rows added after the dataset was opened.
  controls.Refresh();
  FindSameControl(controls);
  QCOMPARE(controls.FieldByName("ID").AsInteger(), a2);
  FindSameControl(controls);
  QCOMPARE(controls.FieldByName("ID").AsInteger(), b2);
  FindSameControl(controls);
  // The last pair also ends the table, so running out of pairs leaves the cursor on b2, now with
  // Eof set.
  QVERIFY(controls.Eof());
  QCOMPARE(controls.FieldByName("ID").AsInteger(), b2);
  FindSameControl(controls);
  // The search goes round: from the end it begins at the top and finds the first pair again.
  QCOMPARE(controls.FieldByName("ID").AsInteger(), a2);

  // Without duplicates the cursor ends on the last row.
  rig.dm.Connection.Exec(QStringLiteral("DELETE FROM Controls WHERE ID IN (?, ?)"), {a2, b2});
  // Without its second label and second object on the other page, neither group has a pair left.
  controls.Refresh();
  controls.First();
  FindSameControl(controls);
  QVERIFY(controls.Eof());
  controls.Last();
  // The ID of the last row is fetched with Last() first, to compare with where the search stops.
  const int last = controls.FieldByName("ID").AsInteger();
  controls.First();
  FindSameControl(controls);
  QCOMPARE(controls.FieldByName("ID").AsInteger(), last);
  // The lone object is on the first page, so it cannot be the last row in page order.
  QVERIFY(last != lone);
}

// Three labels at one place and a button there, and three shapes at the last place in sort order:
// the first of each group stays. A failed backup deletes nothing.
void TestCaptionSchemas::delSameControl() {
  TDesignRig rig;
  const int map = rig.AddMap(QStringLiteral("A"));
  TDataSet &controls = rig.Controls();
  if (!controls.Active())
    controls.Open();
  const int l1 = rig.AddControl(map, {{"ControlType", "1"}});
  rig.AddControl(map, {{"ControlType", "1"}});
  rig.AddControl(map, {{"ControlType", "1"}});
  const int button = rig.AddControl(map, {{"ControlType", "3"}});
  // With the highest Xpoz this group sorts to the end, so the removal also has to work when the
  // row to delete is the last one.
  const int s1 = rig.AddControl(map, {{"Xpoz", 500}});
  rig.AddControl(map, {{"Xpoz", 500}});
  rig.AddControl(map, {{"Xpoz", 500}});
  controls.Refresh();
  // Counts in the database, so a row that had merely vanished from the dataset would still be
  // counted.
  auto count = [&] {
    return rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM Controls")).toInt();
  };
  QStringList reports, shown;
  auto report = [&](const QString &t) { reports << t; };
  auto show = [&](const QString &t) { shown << t; };

  // The backup callback fills in the path even when it fails, because the report names it. False
  // must stop the work: 0 is returned, no count is shown and the 7 rows remain.
  QCOMPARE(DelSameControl(
               controls,
               [](QString &path) {
                 path = QStringLiteral("/x/BACKUP/p.db");
                 return false;
               },
               report, show),
           0);
  QCOMPARE(reports, QStringList{"Adatbázis mentés nem sikerült! /x/BACKUP/p.db"});
  QCOMPARE(shown, QStringList());
  QCOMPARE(count(), 7);

  reports.clear();
  // Three labels and three shapes lose two each, 2 + 2 = 4; the button differs in type and stays.
  QCOMPARE(DelSameControl(
               controls,
               [](QString &path) {
                 path = QStringLiteral("/x/BACKUP/p1.db");
                 return true;
               },
               report, show),
           4);
  QCOMPARE(reports, QStringList{"Adatbázis mentés készült: /x/BACKUP/p1.db"});
  QCOMPARE(shown, QStringList{"4 objektum törölve."});
  // The inner query sorts the IDs, so the joined text can be compared with the first label, the
  // button and the first shape, added in that order.
  QCOMPARE(rig.project
               .Scalar(rig.dm.Connection, QStringLiteral("SELECT group_concat(ID) FROM "
                                                         "(SELECT ID FROM Controls ORDER BY ID)"))
               .toString(),
           QStringLiteral("%1,%2,%3").arg(l1).arg(button).arg(s1));

  // Nothing more to delete: no count shown.
  shown.clear();
  // The second run finds single objects left, so it returns 0, and the message with the count must
  // not appear.
  QCOMPARE(DelSameControl(
               controls, [](QString &) { return true; }, report, show),
           0);
  QCOMPARE(shown, QStringList());
}

void TestCaptionSchemas::variablesOfAnObject_data() {
  QTest::addColumn<QVariantMap>("row");
  QTest::addColumn<QString>("exist");
  QTest::addColumn<QString>("unknown");
  QTest::addColumn<QString>("system");
  // Gives 16 columns a variable apiece, so the result tells which columns were read for a type and
  // in what order.
  const QVariantMap all{
      {"CaptionValue", "V.a"},    {"Visible", "V.b"},         {"Blink", "V.c"},     {"ColorValue", "V.d"},
      {"CaptionValueMin", "V.e"}, {"CaptionValueMax", "V.f"}, {"Reverse", "V.g"},   {"Rotating", "V.h"},
      {"Rotation", "V.i"},        {"Sebesseg", "V.j"},        {"SectorLow", "V.k"}, {"SectorHi", "V.l"},
      {"SectorLoLo", "V.m"},      {"SectorHiHi", "V.n"},      {"Minimum", "V.o"},   {"Maximum", "V.p"}};
  // Works on a copy of 'all', and 'extra' is put in last, so it wins over a column already there.
  auto of = [&](const char *type, QVariantMap extra = {}) {
    QVariantMap row = all;
    row.insert(QStringLiteral("ControlType"), QString::fromLatin1(type));
    for (auto e = extra.begin(); e != extra.end(); ++e)
      row.insert(e.key(), e.value());
    return row;
  };
  QTest::newRow("value object: its eight columns") << of("4") << "V.a V.b V.c V.d V.e V.f V.o V.p"
                                                   << ""
                                                   << "";
  QTest::newRow("picture object") << of("6") << "V.a V.b V.c V.d V.g V.h V.i V.j"
                                  << ""
                                  << "";
  // The four Sector columns, k to n, come in here, while Minimum and Maximum, o and p, are left
  // out although filled.
  QTest::newRow("bar graph") << of("5") << "V.a V.b V.c V.d V.e V.f V.k V.l V.m V.n"
                             << ""
                             << "";
  // The list follows the order in which the columns are read, not the alphabet: Rotating and
  // Sebesseg come before Reverse, and SectorHiHi closes it.
  QTest::newRow("shape") << of("2") << "V.a V.b V.c V.d V.h V.j V.g V.n"
                         << ""
                         << "";
  QTest::newRow("label without a value") << of("1") << "V.b V.c V.d"
                                         << ""
                                         << "";
  // ControlType2 of 6 is what brings in V.a from CaptionValue, which the row above leaves out.
  QTest::newRow("label showing a value") << of("1", {{"ControlType2", 6}}) << "V.a V.b V.c V.d"
                                         << ""
                                         << "";
  // One expression can feed two lists: V.a is declared and Nincs is not. The constant 3 goes into
  // none of them.
  QTest::newRow("names that are no variable, and system words")
      << QVariantMap{{"ControlType", "3"}, {"CaptionValue", "V.a + Nincs"}, {"Visible", "sv_Second > 3"}}
      << "V.a"
      << "Nincs"
      << "sv_Second";
  // The -1 stands for the ID of V.x, known only once the variable is added; the test puts it in.
  // The other filled columns must not show up.
  QTest::newRow("chart object: the variable of its Alignment only") << of("8", {{"Alignment", -1}}) << "V.x"
                                                                    << ""
                                                                    << "";
}

void TestCaptionSchemas::variablesOfAnObject() {
  QFETCH(QVariantMap, row);
  QFETCH(QString, exist);
  QFETCH(QString, unknown);
  QFETCH(QString, system);
  TDesignRig rig;
  // Counts up so that no two variables share a number: a to p take 100 to 115 and x gets 116.
  int wordNo = 100;
  for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"})
    rig.AddVar(QStringLiteral("V"), QString::fromLatin1(name), wordNo++);
  const int x = rig.AddVar(QStringLiteral("V"), QStringLiteral("x"), wordNo);
  // A row without Alignment gives 0 here and is left as it is.
  if (row.value(QStringLiteral("Alignment")).toInt() == -1)
    row.insert(QStringLiteral("Alignment"), x);
  const int id = rig.AddControl(rig.AddMap(QStringLiteral("M")), row);
  TDataSet &controls = rig.Controls();
  if (!controls.Active())
    controls.Open();
  controls.Refresh();
  // GetVarListFromControl() reads the current row, so the cursor must be on the object before the
  // call.
  QVERIFY(controls.Locate(QStringLiteral("ID"), id));
  QStringList existLst, unknownLst, systemLst;
  GetVarListFromControl(rig.dm, rig.calc, controls, existLst, unknownLst, systemLst);
  QCOMPARE(existLst.join(QLatin1Char(' ')), exist);
  QCOMPARE(unknownLst.join(QLatin1Char(' ')), unknown);
  QCOMPARE(systemLst.join(QLatin1Char(' ')), system);
}

// The selected objects' variables open in the variable chooser beside the designer; system words
// alone, or nothing, give their messages with the current row's value expression.
void TestCaptionSchemas::varFormOfTheSelection() {
  TVarsRig rig;
  rig.AddVar(QStringLiteral("V"), QStringLiteral("a"), 100);
  // Has no group, so it is listed as plain "b", next to "V.a" with its prefix.
  rig.AddVar(QString(), QStringLiteral("b"), 101);
  rig.map = rig.AddMap(QStringLiteral("M"));
  const int first = rig.AddControl(rig.map, {{"CaptionValue", "V.a * 2"}, {"Xpoz", 10}});
  const int second = rig.AddControl(rig.map, {{"Visible", "b"}, {"Xpoz", 100}});
  const int system = rig.AddControl(rig.map, {{"CaptionValue", "sv_Hour"}, {"Xpoz", 200}});
  // Holds a constant and an undeclared name, so it yields neither a declared variable nor a system
  // word.
  const int none = rig.AddControl(rig.map, {{"CaptionValue", "3 + Nincs"}, {"Xpoz", 300}});
  rig.designer->InstallWidgets();
  rig.BuildPage();
  TDataSet &controls = rig.Controls();
  if (!controls.Active())
    controls.Open();
  controls.Refresh();

  // Nothing selected: nothing happens.
  rig.designer->ResizerClear();
  rig.designer->VarFormBtnClick();
  QVERIFY(!ShownVarFindForm());

  // The second object is selected first, and its variable b is expected at the head of the list.
  rig.designer->ResizerInsertControl(rig.Obj(second));
  rig.designer->ResizerInsertControl(rig.Obj(first));
  rig.designer->VarFormBtnClick();
  TVarFindForm *form = ShownVarFindForm();
  QVERIFY(form);
  QCOMPARE(form->ExistLst, (QStringList{"b", "V.a"}));
  QVERIFY(form->FreeOnClose);
  // The form is not modal, so the click returns while it is open and it can be examined directly.
  QVERIFY(!form->isModal());
  // The pointer turns null when the form is deleted. That may happen only after close() has
  // returned, so the check below keeps the event loop running until it does.
  QPointer<TVarFindForm> closed = form;
  form->close();
  QTRY_VERIFY(!closed);

  QString message;
  // Selecting adds to what is already selected, so the earlier objects have to be cleared for the
  // system word to stand alone.
  rig.designer->ResizerClear();
  rig.designer->ResizerInsertControl(rig.Obj(system));
  // Has to come before the click, which does not return until the message box is closed.
  ReadMessage(message);
  rig.designer->VarFormBtnClick();
  QCOMPARE(message, QStringLiteral("Rendszer változókat nem lehet módosítani.\nsv_Hour"));

  // Without this, the text of the previous box could be mistaken for a new one.
  message.clear();
  rig.designer->ResizerClear();
  rig.designer->ResizerInsertControl(rig.Obj(none));
  ReadMessage(message);
  rig.designer->VarFormBtnClick();
  // The constant and the undeclared name appear in the message just as CaptionValue holds them.
  QCOMPARE(message, QStringLiteral("Nincs deklarált változó a kiválsztott objektumban.\n3 + Nincs"));
}

QTEST_MAIN(TestCaptionSchemas)
#include "tst_captionschemas.moc"
