// The phone page, the event page and the condition dialog as real widgets over a started project
// (SQLite, and the data store on PostgreSQL where the event lists are read), driven through the
// real record editor; the filter row's "%" patterns; and the main window that builds the pages
// with its own record editor and expression builder and attaches the tables' handlers.
#include "EventExpForm.h"
#include "EventSettings.h"
#include "EventTables.h"
#include "ExpressionForm.h"
#include "FilterGrid.h"
#include "FormParts.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "PhoneTables.h"
#include "RecordEditor.h"
#include "StartedProject.h"
#include "TelefonTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Tests the alarm set-up pages from the outside: a test starts a project of its own, works the
// widgets by clicks, keys and model writes, then reads the stored tables back. Conditions are
// checked in two places, the table the user edits (EventExpT) and the engine's EventXT, because
// the attached handlers carry a change from one to the other. A modal dialog holds up the click
// that opens it, so the code that answers it has to be armed before that click. Dialog edits live
// in the dialog's own row, MemExpT, until OK.
const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

// Plays the expression builder: puts its answer into the field as the builder's OK does.
struct TBuilderHost : IAlarmExpressions {
  // Notes the call as "dataset.field", such as "MemExpT.ExpOn", so a test can see which row the
  // builder was opened on. It sets the value without posting; storing it is left to the dialog's
  // OK.
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override {
    calls << dataSet.Name() + QLatin1Char('.') + fieldName;
    dataSet.FieldByName(fieldName).SetAsString(answer);
  }
  // Calls in the order they came, so a comparison also shows a call too many.
  QStringList calls;
  // May be changed between two calls, which lets a test tell the answers for two fields apart.
  QString answer = QStringLiteral("V2>=10");
};

// Has the shape TStartedProject takes for attaching handlers, like ConnectDataModule in mainForm.
// The hook keeps a reference to dm, so it must not be called once that data module is gone.
void AttachAlarmTables(TDm &dm, TStartUpHooks &hooks) {
  AttachPhoneHandlers(dm);
  AttachEventHandlers(dm);
  hooks.TelefonPrioritas = [&dm] { TelefonPrioritas(dm); };
}

// A started project with the alarm handlers attached, plus short ways to write rows and read them
// back by ID.
struct TProject : TStartedProject {
  // SQLite unless told otherwise; deleteEventGroup is the test that passes a kind.
  explicit TProject(const QString &kind = QStringLiteral("sqlite"))
      : TStartedProject(AttachAlarmTables, kind) {}

  TDataSet &T(const char *component) { return dm->DataSet(QString::fromLatin1(component)); }
  // Writes through the dataset and not by SQL, so the attached handlers see the row: a condition
  // appended this way also gets its row in EventXT. The fields are set in the map's key order,
  // sorted by name, whatever order the caller wrote them in.
  int Append(const char *component, const QVariantMap &values) {
    TDataSet &t = T(component);
    t.Append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
      t.FieldByName(it.key()).SetValue(it.value());
    t.Post();
    // Relies on the new row still being the current one after Post.
    return t.FieldByName("ID").AsInteger();
  }
  // With a phone group already present, appending an event group also leaves a row in
  // TelEventLink, which deleteEventGroup counts.
  int EventGroup(const QString &name) { return Append("EventGroupT", {{"EventGroup", name}}); }
  // Returns the ID that finds the condition in EventExpT and its counterpart in EventXT alike.
  int Condition(const QVariantMap &values) { return Append("EventExpT", values); }
  // Reads the engine's copy of a condition. X and Exp share one signature, so newCondition can run
  // the same checks over both through a member pointer.
  QVariant X(int id, const char *column) {
    return T("EventXT").Lookup(QStringLiteral("ID"), {id}, QString::fromLatin1(column));
  }
  // Reads the stored condition, the one the pages and the dialog edit.
  QVariant Exp(int id, const char *column) {
    return T("EventExpT").Lookup(QStringLiteral("ID"), {id}, QString::fromLatin1(column));
  }
};

// Runs 'act' on the condition dialog the call opens; the dialog is closed by 'act'.
void WhenEventExpForm(std::function<void(TEventExpForm &)> act) {
  // Call it before the click that opens the dialog: that click does not return until 'act' has
  // closed the dialog, so arming it afterwards would be too late.
  fixture::WhenModal<TEventExpForm>(std::move(act));
}

// Answers the record editor's delete question with Yes and keeps its text.
void AnswerDeleteYes(QString *text) {
  // The box is answered later, during the click that brings it up, so 'text' must point to a
  // string that lives until then. It stays empty when no box came, which deleteEventGroup uses to
  // count the questions.
  fixture::WhenModal<QMessageBox>([text](QMessageBox &box) {
    *text = box.text();
    // Looks the button up by its role, so the caption's language does not matter.
    box.button(QMessageBox::Yes)->click();
  });
}

// Finds the column by its caption, so the tests do not depend on column order. The row counts in
// the view's own model, after filtering. Where two columns share a caption the first one wins.
QModelIndex Cell(QTableView *view, int row, const QString &header) {
  QAbstractItemModel *m = view->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == header)
      return m->index(row, c);
  // An unknown caption gives an invalid index: its text is empty and it has no flags.
  return QModelIndex();
}

// Gives "(none)" for a button that does not exist, so a missing button shows as a failed
// comparison with a readable value and not as a crash on a null pointer.
QString Button(QWidget *page, const char *name) {
  auto *b = page->findChild<QPushButton *>(QLatin1String(name));
  return b ? b->text() : QStringLiteral("(none)");
}

} // namespace

// The slots share no state: those that need a project start a new one, so they can be run singly
// and in any order. A slot ending in _data feeds the rows to the slot of the same name without it.
class TestEventPages : public QObject {
  Q_OBJECT

 private slots:
  // Runs once after the last test, when no project is using the PostgreSQL test database any more.
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void filterPatterns_data();
  void filterPatterns();
  void newCondition();
  void scanCounts();
  void copyCondition_data();
  void copyCondition();
  void longExpressionKept();
  void expressionsAndHelp();
  void eventPage();
  void gridChangeReachesEngine();
  void deleteEventGroup_data();
  void deleteEventGroup();
  void telefonTab();
  void mainForm();
};

// The expected rows are listed in the order of the source model, since the proxy is not sorted.
void TestEventPages::filterPatterns_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("rows");
  // The last value has a line break, brackets and a plus on purpose: a pattern has to reach across
  // the break, and the signs must not act as those of a regular expression.
  const QStringList all{"Kazán hőfok magas", "Szivattyú hiba", "kazán nyomás", "Első sor\nnyomás (a+b)"};
  QTest::newRow("no filter") << QString() << all;
  QTest::newRow("plain text is contained") << "hiba" << QStringList{"Szivattyú hiba"};
  // In the second match the word comes after a line break, so "any text" in front of it has to
  // include the break.
  QTest::newRow("%x% contains") << "%nyomás%" << QStringList{"kazán nyomás", "Első sor\nnyomás (a+b)"};
  QTest::newRow("%x% ignores case") << "%KAZÁN%" << QStringList{"Kazán hőfok magas", "kazán nyomás"};
  QTest::newRow("x% begins") << "kazán%" << QStringList{"Kazán hőfok magas", "kazán nyomás"};
  QTest::newRow("%x ends") << "%magas" << QStringList{"Kazán hőfok magas"};
  // "hiba%" asks for values that begin with "hiba". "Szivattyú hiba" ends with it, so no row is
  // left.
  QTest::newRow("x alone with % is whole") << "hiba%" << QStringList();
  // Both ends are bound here: "kazán nyomás" begins rightly but does not end in "magas", so it
  // drops out.
  QTest::newRow("% in the middle") << "kazán%magas" << QStringList{"Kazán hőfok magas"};
  QTest::newRow("% alone") << "%" << all;
  // Read as a regular expression, "(a+b)" would look for "ab" or "aab" and miss the brackets that
  // really stand in the value.
  QTest::newRow("brackets and plus taken as written") << "%(a+b)%" << QStringList{"Első sor\nnyomás (a+b)"};
}

// "%" stands for any text; a text without it is found anywhere in the value, as before.
void TestEventPages::filterPatterns() {
  QFETCH(QString, filter);
  QStandardItemModel model;
  // The same four texts as in the data function; a change there has to be made here too.
  for (const char *text : {"Kazán hőfok magas", "Szivattyú hiba", "kazán nyomás", "Első sor\nnyomás (a+b)"})
    model.appendRow(new QStandardItem(QString::fromUtf8(text)));
  TColumnFilterProxy proxy;
  proxy.setSourceModel(&model);
  proxy.SetColumnFilter(0, filter);
  QStringList rows;
  for (int r = 0; r < proxy.rowCount(); ++r)
    rows << proxy.index(r, 0).data().toString();
  // QTEST compares with the column "rows" of the current data row, so no fetch is needed for it.
  QTEST(rows, "rows");
}

// A new condition: a plain event whose end is logged, in the selected event group; OK stores it in
// EventExp and in the engine's EventXT.
void TestEventPages::newCondition() {
  TProject p;
  // A second group that is not the selected one, so the check of the combo below cannot pass
  // merely because there is one group to show.
  p.EventGroup(QStringLiteral("Kazán"));
  const int pumps = p.EventGroup(QStringLiteral("Szivattyú"));
  // The dialog takes the group of a new condition from the current row of EventGroupT, so that row
  // is set before the dialog is made.
  QVERIFY(p.T("EventGroupT").Locate(QStringLiteral("ID"), pumps));
  TBuilderHost host;
  TEventExpForm form(*p.dm, host);
  // Set before show(), so the dialog starts as one for a new condition and not on an existing row.
  form.UjAdat = true;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.windowTitle(), QStringLiteral("Esemény feltétel adatai"));
  QCOMPARE(form.EventGroupCombo->currentText(), QStringLiteral("Szivattyú"));
  QVERIFY(!form.AlarmOnCheck->isChecked());
  QVERIFY(!form.AlarmOffCheck->isChecked());
  QVERIFY(form.EventOffCheck->isChecked());
  // -1 is how the box shows a count that is not filled in; it is stored as NULL and not as a
  // number, as the last check of the loop below confirms.
  QCOMPARE(form.AlarmOnScanSpin->value(), -1);
  QCOMPARE(form.OkBtn->text(), QStringLiteral("OKÉ"));
  QCOMPARE(form.CancelBtn->text(), QStringLiteral("Mégse"));
  // Every label of the dialog.
  QStringList labels;
  // Captions of labels and of check boxes go into one list, because the texts checked below are
  // spread over both kinds of widget.
  for (QLabel *l : form.findChildren<QLabel *>())
    labels << l->text();
  for (QCheckBox *c : form.findChildren<QCheckBox *>())
    labels << c->text();
  for (const char *label :
       {"Esemény csoport", "Bekapcsolás feltétel",
        "Esemény szöveg. Kapcsos zárójelek közti kifejezés {valtozo1+valtozo2} helyett a kifejezés értéke "
        "lesz "
        "kiírva.",
        "Riaszt?", "Telefonon is riaszt?",
        "Riaszt ha a bekapcsolás feltétel ennyi plc lekérdezés alatt teljesül",
        "Kikapcsolás feltétel (ha nincs megadva, akkor a bekapcsolási feltétel negáltja lesz)",
        "Kikapcsoláshoz üzenet (ha nincs megadva, akkor ugyanaz mint a bekapcsoláskor)",
        "A kikapcsolás esemény naplózva lesz.",
        "Riaszt ha a kikapcsolási feltétel ennyi scan alatt teljesül, és a bekapcsolási riasztás aktív.",
        "Felugró térképlap",
        "A Riasztás után ennyi percnek kell eltenie hogy újra riasszon. \nHa nincs kitöltve, akkor ez az idő "
        "60 "
        "perc.",
        "Inaktív esemény feltétel"})
    QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
  // The start and the end of the event have a box with the same caption. The loop above would be
  // content with one of them, so the number is checked here.
  QCOMPARE(labels.count(QStringLiteral("Riaszt?")), 2);

  QTest::keyClicks(form.ExpOnEdit, QStringLiteral("V1>0"));
  form.StrOnMemo->insertPlainText(QStringLiteral("Szivattyú leállt"));
  form.OkBtn->click();
  QCOMPARE(form.result(), int(QDialog::Accepted));
  // After OK the new row is the current one, which is where its ID is read from.
  TDataSet &exp = p.T("EventExpT");
  QCOMPARE(exp.RecordCount(), 1);
  const int id = exp.FieldByName("ID").AsInteger();
  // First the stored condition, then the engine's row: the same ID and the same values are
  // expected in both.
  for (auto get : {&TProject::Exp, &TProject::X}) {
    QCOMPARE((p.*get)(id, "EventGroupID").toInt(), pumps);
    QCOMPARE((p.*get)(id, "ExpOn").toString(), QStringLiteral("V1>0"));
    QCOMPARE((p.*get)(id, "StrOn").toString(), QStringLiteral("Szivattyú leállt"));
    QCOMPARE((p.*get)(id, "AlarmOn").toBool(), false);
    QCOMPARE((p.*get)(id, "EventOff").toBool(), true);
    QVERIFY((p.*get)(id, "AlarmOnScan").isNull());
  }
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// The scan counts follow the user's changes of the boxes, not the loading of a condition; Cancel
// stores nothing.
void TestEventPages::scanCounts() {
  TProject p;
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  // The counts 3 and 7 differ from the 5 and 0 that clicking the boxes sets, so a count
  // overwritten while loading would show at once.
  const int id = p.Condition({{"EventGroupID", g},
                              {"ExpOn", "V1>0"},
                              {"AlarmOn", true},
                              {"AlarmOnScan", 3},
                              {"AlarmOff", true},
                              {"AlarmOffScan", 7},
                              {"EventOff", false}});
  TBuilderHost host;
  TEventExpForm form(*p.dm, host);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.AlarmOnScanSpin->value(), 3);
  QCOMPARE(form.AlarmOffScanSpin->value(), 7);
  QVERIFY(!form.EventOffCheck->isChecked());
  // The dialog's own row is loaded with the count as well, not just the spin box.
  QCOMPARE(form.MemExpT.FieldByName("AlarmOnScan").AsInteger(), 3);

  // Unticking sets the count to 0 and ticking sets it to 5; the 3 that was loaded does not come
  // back.
  form.AlarmOnCheck->click(); // unticked
  QCOMPARE(form.AlarmOnScanSpin->value(), 0);
  form.AlarmOnCheck->click(); // ticked
  QCOMPARE(form.AlarmOnScanSpin->value(), 5);
  // A count typed by the user goes into the dialog's row straight away, without waiting for OK.
  form.AlarmOnScanSpin->setValue(9);
  QCOMPARE(form.MemExpT.FieldByName("AlarmOnScan").AsInteger(), 9);
  // "Riaszt?" is ticked at this point, so touching the phone box puts the 9 back to 5.
  form.AlarmOnPhoneCheck->click(); // resets from "Riaszt?"
  QCOMPARE(form.AlarmOnScanSpin->value(), 5);
  form.AlarmOnScanSpin->setValue(9);
  // This box resets the count of the start too, 9 to 5, but leaves the count of the end at its
  // loaded 7.
  form.InactiveCheck->click();
  QCOMPARE(form.AlarmOnScanSpin->value(), 5);
  QCOMPARE(form.AlarmOffScanSpin->value(), 7);
  form.AlarmOffCheck->click(); // unticked
  QCOMPARE(form.AlarmOffScanSpin->value(), 0);
  // A count of 4 while the end's alarm is off can be set by hand, but the next click on the box
  // for logging the end takes it back to 0.
  form.AlarmOffScanSpin->setValue(4);
  form.EventOffCheck->click(); // resets from the end's "Riaszt?", which is off
  QCOMPARE(form.AlarmOffScanSpin->value(), 0);
  QCOMPARE(form.MemExpT.FieldByName("AlarmOffScan").AsInteger(), 0);
  // All the changes above were made in MemExpT, so after Cancel the stored row still has 3 and 7.
  form.CancelBtn->click();
  QCOMPARE(p.Exp(id, "AlarmOnScan").toInt(), 3);
  QCOMPARE(p.Exp(id, "AlarmOffScan").toInt(), 7);
  QCOMPARE(p.Exp(id, "Inactive").toBool(), false);
  // Cancel must not leave the table in an edit or insert state, which the next user of the shared
  // dataset would run into.
  QCOMPARE(p.T("EventExpT").State(), TDataSetState::Browse);
}

void TestEventPages::copyCondition_data() {
  QTest::addColumn<bool>("ok");
  QTest::newRow("OK") << true;
  QTest::newRow("Mégse") << false;
}

// "Másol" opens the dialog filled with the current condition; OK saves a new row, Cancel nothing.
void TestEventPages::copyCondition() {
  QFETCH(bool, ok);
  TProject p;
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  const int id = p.Condition(
      {{"EventGroupID", g}, {"ExpOn", "V1>0"}, {"StrOn", "Forró"}, {"AlarmOn", true}, {"MapID", 1}});
  TRecordEditor editor;
  TBuilderHost host;
  TEventSettings page(*p.dm, editor, host);
  QString shown;
  // The text is copied out while the dialog is open, because the form may be gone once the click
  // below returns.
  WhenEventExpForm([&](TEventExpForm &form) {
    shown = form.StrOnMemo->toPlainText();
    if (ok)
      form.OkBtn->click();
    else
      form.CancelBtn->click();
  });
  page.findChild<QPushButton *>(QStringLiteral("CopyEventExpBtn"))->click();
  QCOMPARE(shown, QStringLiteral("Forró"));
  TDataSet &exp = p.T("EventExpT");
  QCOMPARE(exp.RecordCount(), ok ? 2 : 1);
  // The engine's table has to follow the number of conditions: 2 after OK, still 1 after Cancel.
  QCOMPARE(p.T("EventXT").RecordCount(), ok ? 2 : 1);
  if (ok) {
    const int copy = exp.FieldByName("ID").AsInteger();
    QVERIFY(copy != id);
    // Compares the engine's row of the copy with the stored row of the original, so one check
    // covers both the copying and the hand-over to the engine.
    for (const char *column : {"EventGroupID", "ExpOn", "StrOn", "AlarmOn", "MapID"})
      QCOMPARE(p.X(copy, column), p.Exp(id, column));
  }
}

// A condition of 400 characters, written in the grid, comes back whole after an edit in the
// dialog.
void TestEventPages::longExpressionKept() {
  TProject p;
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  // Grows by terms numbered with the length so far: "V1>0" has 4 characters, so " OR V4>0" follows
  // and makes 12, then " OR V12>0" makes 21. The loop stops at 402. As no two terms are alike, a
  // cut or repeated part would be noticed.
  QString longOn = QStringLiteral("V1>0");
  while (longOn.size() < 400)
    longOn += QStringLiteral(" OR V%1>0").arg(longOn.size());
  // The line break inside the condition has to come back unchanged too, not turned into a space or
  // dropped.
  const QString longOff = QStringLiteral("V1=0\nAND ") + longOn;
  const int id = p.Condition({{"EventGroupID", g}, {"ExpOn", longOn}, {"ExpOff", longOff}});
  TBuilderHost host;
  TEventExpForm form(*p.dm, host);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Just the text is edited; the two expressions pass through the dialog untouched, and that alone
  // must not shorten them.
  form.StrOnMemo->insertPlainText(QStringLiteral("Hosszú feltétel"));
  form.OkBtn->click();
  QCOMPARE(p.Exp(id, "StrOn").toString(), QStringLiteral("Hosszú feltétel"));
  QCOMPARE(p.Exp(id, "ExpOn").toString(), longOn);
  QCOMPARE(p.Exp(id, "ExpOff").toString(), longOff);
  QCOMPARE(p.X(id, "ExpOn").toString(), longOn);
}

// The builder opens on the expressions of the dialog's row by the button and by a double click;
// F1 asks for the dialog's help; Delete takes the popup map away.
void TestEventPages::expressionsAndHelp() {
  TProject p;
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  const int map = p.Append("MapsT", {{"MapName", "Kazánház"}});
  const int id = p.Condition({{"EventGroupID", g}, {"ExpOn", "V1>0"}, {"MapID", map}});
  TBuilderHost host;
  TEventExpForm form(*p.dm, host);
  QStringList help;
  // Takes the place of opening the help and keeps the keyword that was asked for.
  form.FormHelp = [&help](const QString &keyword) { help << keyword; };
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.MapCombo->currentText(), QStringLiteral("Kazánház"));
  form.ExpOnBtn->click();
  QCOMPARE(form.ExpOnEdit->text(), QStringLiteral("V2>=10"));
  // A different answer for the second call, so the checks show that each expression landed in its
  // own field.
  host.answer = QStringLiteral("V2<5");
  QTest::mouseDClick(form.ExpOffEdit, Qt::LeftButton);
  // The builder is given MemExpT and not EventExpT; otherwise its result would be in the stored
  // row even after Cancel.
  QCOMPARE(host.calls, (QStringList{"MemExpT.ExpOn", "MemExpT.ExpOff"}));
  QCOMPARE(form.ExpOffEdit->text(), QStringLiteral("V2<5"));
  QTest::keyClick(&form, Qt::Key_F1);
  QCOMPARE(help, QStringList{"eseményfeltételekmegadása"});
  // The key is handled by the combo, so it gets the focus first.
  form.MapCombo->setFocus();
  QTest::keyClick(form.MapCombo, Qt::Key_Delete);
  // No selection in the combo is stored as NULL in MapID, checked after OK below.
  QCOMPARE(form.MapCombo->currentIndex(), -1);
  form.OkBtn->click();
  QCOMPARE(p.Exp(id, "ExpOn").toString(), QStringLiteral("V2>=10"));
  QCOMPARE(p.Exp(id, "ExpOff").toString(), QStringLiteral("V2<5"));
  QVERIFY(p.Exp(id, "MapID").isNull());
}

// The page: its buttons, the grid's columns (read-only where the texts and counts are), several rows
// selectable, the filter row and its note; the buttons open the dialog in its three ways.
void TestEventPages::eventPage() {
  TProject p;
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  p.Condition({{"EventGroupID", g}, {"ExpOn", "V1>0"}, {"StrOn", "Szivattyú hiba"}});
  p.Condition({{"EventGroupID", g}, {"ExpOn", "V2>0"}, {"StrOn", "Kazán túlmelegedés"}});
  TRecordEditor editor;
  TBuilderHost host;
  TEventSettings page(*p.dm, editor, host);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  const QList<std::pair<const char *, const char *>> buttons{
      {"NewEventBtn", "Új csoport"}, {"ModEventBtn", "Módosít"},
      {"DelEventBtn", "Töröl"},      {"NewEventExpBtn", "Új esemény feltétel"},
      {"ModEventExpBtn", "Módosít"}, {"CopyEventExpBtn", "Másol"},
      {"DelEventExpBtn", "Töröl"}};
  for (const auto &[name, caption] : buttons)
    QCOMPARE(Button(&page, name), QString::fromUtf8(caption));
  QCOMPARE(page.FilterNote->text(),
           QStringLiteral("A szűrőben % jelek közé kell írni a szöveget. %x% az összes "
                          "olyan értéket kiadja amiben az x szerepel."));
  QCOMPARE(page.EventSetView->selectionMode(), QAbstractItemView::ExtendedSelection);
  // This is the model behind the filter row, so its row count drops as soon as a filter is set.
  QAbstractItemModel *rows = page.EventSetView->model();
  QCOMPARE(rows->columnCount(), 14);
  QCOMPARE(rows->rowCount(), 2);
  QCOMPARE(Cell(page.EventSetView, 0, QStringLiteral("Esemény csoport")).data().toString(),
           QStringLiteral("Kazán"));
  QVERIFY(!(Cell(page.EventSetView, 0, QStringLiteral("Esemény szöveg")).flags() & Qt::ItemIsEditable));
  QVERIFY(!(Cell(page.EventSetView, 0, QStringLiteral("OnScan")).flags() & Qt::ItemIsEditable));
  QVERIFY(Cell(page.EventSetView, 0, QStringLiteral("Bekapcsolás feltétel")).flags() & Qt::ItemIsEditable);
  QVERIFY(Cell(page.EventSetView, 0, QStringLiteral("Inactive")).flags() & Qt::ItemIsUserCheckable);

  // "%x%" in the filter cell of the texts.
  const int textColumn = Cell(page.EventSetView, 0, QStringLiteral("Esemény szöveg")).column();
  // The filter cells are indexed by model column, hence the column looked up by caption first.
  page.EventSetGrid->FilterRow[textColumn]->setText(QStringLiteral("%hiba%"));
  QCOMPARE(rows->rowCount(), 1);
  QCOMPARE(Cell(page.EventSetView, 0, QStringLiteral("Esemény szöveg")).data().toString(),
           QStringLiteral("Szivattyú hiba"));
  // The row shown is the current condition the buttons work on.
  page.EventSetView->setCurrentIndex(Cell(page.EventSetView, 0, QStringLiteral("Esemény szöveg")));
  QCOMPARE(p.T("EventExpT").FieldByName("StrOn").AsString(), QStringLiteral("Szivattyú hiba"));

  // The dialog's two flags, UjAdat and CopyAdat, for each button: new is true and false, modify is
  // false twice, copy is true twice, since a copy is also a new row.
  QList<std::pair<bool, bool>> opened;
  for (const char *name : {"NewEventExpBtn", "ModEventExpBtn", "CopyEventExpBtn"}) {
    // One arming answers one dialog, so it is repeated for each button.
    WhenEventExpForm([&opened](TEventExpForm &form) {
      opened << std::make_pair(form.UjAdat, form.CopyAdat);
      form.CancelBtn->click();
    });
    page.findChild<QPushButton *>(QLatin1String(name))->click();
  }
  QCOMPARE(opened, (QList<std::pair<bool, bool>>{{true, false}, {false, false}, {true, true}}));
  // All three dialogs were cancelled, so the two conditions from the start are still the only
  // ones.
  QCOMPARE(p.T("EventExpT").RecordCount(), 2);
}

// A change made in the grid, its event group chosen or a box ticked, reaches EventXT as a change in
// the dialog does.
void TestEventPages::gridChangeReachesEngine() {
  TProject p;
  const int boiler = p.EventGroup(QStringLiteral("Kazán"));
  const int pumps = p.EventGroup(QStringLiteral("Szivattyú"));
  const int id = p.Condition({{"EventGroupID", boiler}, {"ExpOn", "V1>0"}, {"StrOn", "Hiba"}});
  TDataSet &x = p.T("EventXT");
  QVERIFY(x.Locate(QStringLiteral("ID"), id));
  // Plays an engine that is already running by filling its own columns. If a change of the
  // condition rebuilt the row in EventXT and did not just update it, the running state would be
  // lost.
  x.Edit();
  x.FieldByName("AlarmStarted").SetAsBoolean(true);
  x.FieldByName("EventXOn").SetAsInteger(4);
  x.Post();
  TRecordEditor editor;
  TBuilderHost host;
  TEventSettings page(*p.dm, editor, host);
  QAbstractItemModel *rows = page.EventSetView->model();
  // The cell is written with the group's ID but shows the group's name, as the check further down
  // reads it.
  QVERIFY(rows->setData(Cell(page.EventSetView, 0, QStringLiteral("Esemény csoport")), pumps, Qt::EditRole));
  QVERIFY(
      rows->setData(Cell(page.EventSetView, 0, QStringLiteral("Riaszt?")), Qt::Checked, Qt::CheckStateRole));
  QCOMPARE(Cell(page.EventSetView, 0, QStringLiteral("Esemény csoport")).data().toString(),
           QStringLiteral("Szivattyú"));
  QCOMPARE(p.X(id, "EventGroupID").toInt(), pumps);
  QCOMPARE(p.X(id, "AlarmOn").toBool(), true);
  // The engine's own columns stay.
  QCOMPARE(p.X(id, "AlarmStarted").toBool(), true);
  QCOMPARE(p.X(id, "EventXOn").toInt(), 4);
  // The read-only texts cannot be changed in place.
  QVERIFY(!rows->setData(Cell(page.EventSetView, 0, QStringLiteral("Esemény szöveg")), QStringLiteral("x")));
  QCOMPARE(p.X(id, "StrOn").toString(), QStringLiteral("Hiba"));
}

void TestEventPages::deleteEventGroup_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("withEvents");
  QTest::addColumn<bool>("answer");
  QTest::addColumn<int>("questions"); // the page's question and the record editor's
  QTest::addColumn<bool>("deleted");
  // With events and Yes both questions come, 2. With events and No the page's question ends it, 1.
  // Without events just the record editor asks, again 1. The last column tells the two cases with
  // 1 apart.
  for (const QString &kind : kKinds) {
    QTest::newRow(qPrintable(kind + QStringLiteral(" events, Yes"))) << kind << true << true << 2 << true;
    QTest::newRow(qPrintable(kind + QStringLiteral(" events, No"))) << kind << true << false << 1 << false;
    QTest::newRow(qPrintable(kind + QStringLiteral(" no events"))) << kind << false << true << 1 << true;
  }
}

// A group with rows in the event lists is asked about twice; its conditions and links stay.
void TestEventPages::deleteEventGroup() {
  QFETCH(QString, kind);
  QFETCH(bool, withEvents);
  QFETCH(bool, answer);
  QFETCH(int, questions);
  QFETCH(bool, deleted);
  TARVINDO_NEED_BACKEND(kind);
  TProject p(kind);
  // Has to exist before the event group is appended, so that there is a link between the two to be
  // counted at the end.
  p.Append("TelefonGroupT", {{"TelefonGroup", "Ügyelet"}});
  const int g = p.EventGroup(QStringLiteral("Kazán"));
  p.Condition({{"EventGroupID", g}, {"ExpOn", "V1>0"}});
  if (withEvents)
    p.Append("EventsT", {{"EventGroupID", g}, {"EventStr", "Kazán hiba"}});
  TRecordEditor editor;
  TBuilderHost host;
  TEventSettings page(*p.dm, editor, host);
  QStringList asked;
  // Replaces the page's own question. The record editor's question is a real message box and is
  // answered separately.
  page.AskYesNo = [&asked, answer](const QString &text) {
    asked << text;
    return answer;
  };
  // Armed when the deletion is expected to get as far as the record editor. In the "No" case no
  // box may come, so there is nothing to answer.
  QString editorQuestion;
  if (deleted)
    AnswerDeleteYes(&editorQuestion);
  page.findChild<QPushButton *>(QStringLiteral("DelEventBtn"))->click();
  if (withEvents)
    QCOMPARE(asked, QStringList{"Ehhez az eseménycsoporthoz tartoznak események az esemény listákban. Mégis "
                                "törölni akarja?"});
  else
    QVERIFY(asked.isEmpty());
  // The page's questions plus one if the record editor's box left its text.
  QCOMPARE(int(asked.size()) + (editorQuestion.isEmpty() ? 0 : 1), questions);
  QCOMPARE(p.T("EventGroupT").IsEmpty(), deleted);
  // Read after the deletion: the condition and the link of the group are still there, also when
  // the group itself is gone.
  QCOMPARE(p.T("EventExpT").RecordCount(), 1);
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM TelEventLink")).toInt(), 1);
}

// The phone page: its buttons, a new number through the record editor in the selected group, the
// SMS boxes of the group grid, the links of the selected group, the moves and a group deleted.
void TestEventPages::telefonTab() {
  TProject p;
  // The event group is there before the phone groups, so both of them get a link to it; the page
  // shows the one of the selected group.
  const int boiler = p.EventGroup(QStringLiteral("Kazán"));
  const int duty = p.Append("TelefonGroupT", {{"TelefonGroup", "Ügyelet"}});
  const int managers = p.Append("TelefonGroupT", {{"TelefonGroup", "Vezetők"}});
  // The editor fetches datasets by component name through this function, so it works on those of
  // this project.
  TRecordEditor editor(nullptr, [&p](const QString &c) { return &p.dm->DataSet(c); });
  TTelefonTab page(*p.dm, editor);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  const QList<std::pair<const char *, const char *>> buttons{
      {"UjSzamBtn", "Új szám"},         {"ModSzamBtn", "Javít"},    {"DelSzamBtn", "Töröl"},
      {"UpSzamBtn", "Feljebb"},         {"DownSzamBtn", "Lejjebb"}, {"UjTelefonGroupBtn", "Új csoport"},
      {"EditTelefonGroupBtn", "Javít"}, {"DelTelefonBtn", "Töröl"}};
  for (const auto &[name, caption] : buttons)
    QCOMPARE(Button(&page, name), QString::fromUtf8(caption));
  QVERIFY(page.TelefonNote->isReadOnly());
  QVERIFY(page.TelefonNote->toPlainText().contains(QStringLiteral("\"+\" jel nélkül")));

  // Choosing the managers' row selects the group: a new number goes there.
  page.TelefonGroupView->setCurrentIndex(page.TelefonGroupView->model()->index(1, 0));
  QCOMPARE(p.T("TelefonGroupT").FieldByName("ID").AsInteger(), managers);
  QString chosen;
  // The edit form is modal, so its answer is armed anew for each number before the click.
  for (const char *szam : {"36301111111", "36302222222"}) {
    fixture::WhenModal<TTorzsEdit>([&chosen, szam](TTorzsEdit &edit) {
      if (auto *combo = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("TelefonGroupID"))))
        chosen = combo->currentText();
      qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Szam")))->setText(QString::fromLatin1(szam));
      edit.OkBtn->click();
    });
    page.findChild<QPushButton *>(QStringLiteral("UjSzamBtn"))->click();
  }
  QCOMPARE(chosen, QStringLiteral("Vezetők"));
  // Just the number was typed. The priorities 1 and 2 count up within the group, and the 3 and the
  // 30 are filled in for a new row.
  QCOMPARE(
      p.Texts(p.dm->Connection, QStringLiteral("SELECT Szam || ':' || Prioritas || ':' || Kiserlet || ':' || "
                                               "Varakozas FROM Telefon2 WHERE TelefonGroupID = ") +
                                    QString::number(managers) + QStringLiteral(" ORDER BY Prioritas")),
      (QStringList{"36301111111:1:3:30", "36302222222:2:3:30"}));
  QCOMPARE(Cell(page.TelefonView, 0, QStringLiteral("Csoport")).data().toString(), QStringLiteral("Vezetők"));
  // The second number is current: "Feljebb" puts it first and the grid stays on it.
  page.findChild<QPushButton *>(QStringLiteral("UpSzamBtn"))->click();
  // The moved number went from priority 2 to 1, and it is still the current row of the table as
  // well as of the grid.
  QCOMPARE(p.T("TelefonT").FieldByName("Szam").AsString(), QStringLiteral("36302222222"));
  QCOMPARE(p.T("TelefonT").FieldByName("Prioritas").AsInteger(), 1);
  QCOMPARE(page.TelefonView->currentIndex().row(), 0);

  // The SMS boxes of the group grid.
  QAbstractItemModel *groups = page.TelefonGroupView->model();
  // Ticking SMSAll has to leave SMS on as well, read back as "1:1"; clearing SMS below takes
  // SMSAll with it, "0:0". So SMSAll does not stay set without SMS.
  QVERIFY(groups->setData(Cell(page.TelefonGroupView, 1, QStringLiteral("SMSAll")), Qt::Checked,
                          Qt::CheckStateRole));
  // Read by SQL from the database and not from the grid, which shows that the tick was posted.
  QCOMPARE(
      p.Texts(p.dm->Connection, QStringLiteral("SELECT SMS || ':' || SMSAll FROM TelefonGroup WHERE ID = ") +
                                    QString::number(managers)),
      QStringList{"1:1"});
  QVERIFY(groups->setData(Cell(page.TelefonGroupView, 1, QStringLiteral("SMS")), Qt::Unchecked,
                          Qt::CheckStateRole));
  QCOMPARE(
      p.Texts(p.dm->Connection, QStringLiteral("SELECT SMS || ':' || SMSAll FROM TelefonGroup WHERE ID = ") +
                                    QString::number(managers)),
      QStringList{"0:0"});
  QVERIFY(!(Cell(page.TelefonGroupView, 1, QStringLiteral("Csoport")).flags() & Qt::ItemIsEditable));

  // The links of the selected group, switched off in place.
  QAbstractItemModel *links = page.CallEventGroupView->model();
  // The managers' group is still selected, so its single link is listed and not the one of the
  // other group.
  QCOMPARE(links->rowCount(), 1);
  QCOMPARE(Cell(page.CallEventGroupView, 0, QStringLiteral("Esemény csoport")).data().toString(),
           QStringLiteral("Kazán"));
  QVERIFY(links->setData(Cell(page.CallEventGroupView, 0, QStringLiteral("Aktív")), Qt::Unchecked,
                         Qt::CheckStateRole));
  QCOMPARE(p.Scalar(p.dm->Connection,
                    QStringLiteral("SELECT Active FROM TelEventLink WHERE TelefonGroupID = ? AND "
                                   "EventGroupID = ?"),
                    {managers, boiler})
               .toInt(),
           0);

  // The managers' group deleted with its numbers.
  QString question;
  AnswerDeleteYes(&question);
  page.findChild<QPushButton *>(QStringLiteral("DelTelefonBtn"))->click();
  QVERIFY2(question.contains(QStringLiteral("Vezetők")), qPrintable(question));
  // Both numbers belonged to the deleted group, so the whole table is empty afterwards.
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Telefon2")).toInt(), 0);
  // The current row moves on to the group that is left.
  QCOMPARE(p.T("TelefonGroupT").FieldByName("ID").AsInteger(), duty);
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// The main window: ConnectDataModule attaches the tables' handlers (the start-up renumbers the
// phones), the settings hold the two pages over the data module with the form's record editor, the
// dialog's builder is the form's, and detaching the data module removes the pages.
void TestEventPages::mainForm() {
  TMainForm form;
  // Stands in for the real editor: it notes which dataset a new record was asked for and returns
  // false, so no dialog opens and nothing is added.
  struct TRecordingEditor : TRecordEditor {
    bool TorzsNewRecord(TDataSet &dataSet) override {
      calls << dataSet.Name();
      return false;
    }
    QStringList calls;
  };
  auto recording = std::make_unique<TRecordingEditor>();
  // The form takes over ownership of the editor, so a plain pointer is kept for reading the calls;
  // it is good for as long as the form holds the editor.
  TRecordingEditor *editor = recording.get();
  form.Attach(std::unique_ptr<IRecordEditor>(std::move(recording)));
  // Used for the first start and for the restart, so the handlers are attached by the form both
  // times.
  const auto connect = [&form](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); };
  TStartedProject p(connect);
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO TelefonGroup (TelefonGroup) VALUES ('A')"));
  // Written by SQL, past the datasets and their handlers, so the priorities 4 and 9 stay as they
  // are until the project starts again. The group ID 1 is that of the row inserted just before
  // into an empty table.
  p.dm->Connection.Exec(QStringLiteral(
      "INSERT INTO Telefon2 (TelefonGroupID, Szam, Prioritas) VALUES (1, 'x', 4), (1, 'y', 9)"));
  // The hook set by ConnectDataModule runs at this start and closes the gaps: 4 and 9 become 1 and
  // 2, in the same order.
  p.Restart(connect);
  QCOMPARE(p.Texts(p.dm->Connection, QStringLiteral("SELECT Prioritas FROM Telefon2 ORDER BY ID")),
           (QStringList{"1", "2"}));
  TDmData data(*p.dm);
  form.SetData(&data);
  QVERIFY(form.AlarmPages().TelefonTab());
  QVERIFY(form.AlarmPages().EventSettings());
  QCOMPARE(form.AlarmPages().TelefonTab()->parentWidget()->objectName(), QStringLiteral("PhoneSetPage"));
  QCOMPARE(form.AlarmPages().EventSettings()->parentWidget()->objectName(), QStringLiteral("EventSetPage"));
  QCOMPARE(
      Part<QTabWidget>(form, "SetPages")
          ->tabText(
              Part<QTabWidget>(form, "SetPages")->indexOf(form.AlarmPages().EventSettings()->parentWidget())),
      QStringLiteral("Események"));
  QCOMPARE(
      Part<QTabWidget>(form, "SetPages")
          ->tabText(
              Part<QTabWidget>(form, "SetPages")->indexOf(form.AlarmPages().TelefonTab()->parentWidget())),
      QStringLiteral("Telefon"));
  // The two clicks come one after the other, and the order of the noted calls below shows which
  // page sent which dataset.
  form.AlarmPages().EventSettings()->findChild<QPushButton *>(QStringLiteral("NewEventBtn"))->click();
  form.AlarmPages().TelefonTab()->findChild<QPushButton *>(QStringLiteral("UjSzamBtn"))->click();
  QCOMPARE(editor->calls, (QStringList{"EventGroupT", "TelefonT"}));

  // A new condition through the dialog and the form's expression builder reaches the engine.
  fixture::WhenModal<TEventExpForm>([](TEventExpForm &dialog) {
    // Armed inside the outer handler, because the builder opens while the condition dialog is
    // still up. The click on the expression button returns when the builder is accepted, so OK
    // already finds the expression in the dialog's row.
    fixture::WhenModal<TExpressionForm>([](TExpressionForm &builder) {
      builder.Edit1->setPlainText(QStringLiteral("2>1"));
      builder.accept();
    });
    dialog.ExpOnBtn->click();
    dialog.OkBtn->click();
  });
  form.AlarmPages().EventSettings()->findChild<QPushButton *>(QStringLiteral("NewEventExpBtn"))->click();
  QCOMPARE(p.Texts(p.dm->Connection, QStringLiteral("SELECT ExpOn FROM EventExp")), QStringList{"2>1"});
  TDataSet &x = p.dm->DataSet(QStringLiteral("EventXT"));
  QCOMPARE(x.RecordCount(), 1);
  x.First();
  QCOMPARE(x.FieldByName("ExpOn").AsString(), QStringLiteral("2>1"));

  // Done before the locals go: the form was declared first and is destroyed last, so without this
  // it would still hold on to data and a project that are already gone.
  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().TelefonTab());
  QVERIFY(!form.AlarmPages().EventSettings());
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// Makes a QApplication, which the widgets need, and runs the slots. The class with Q_OBJECT is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestEventPages)
#include "tst_eventpages.moc"
