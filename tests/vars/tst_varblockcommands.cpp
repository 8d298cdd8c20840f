// The block row of buttons on a real project with its dialog and question shown offscreen: each
// command enters design mode, takes one undo snapshot of the variables before its first change
// (undoing it brings the variables back with their ids), and cancelling changes nothing.
#include "DmData.h"
#include "MainForm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "MoveValsForm.h"
#include "RunState.h"
#include "Undo.h"
#include "VarBlockCommands.h"
#include "VarsProject.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Runs the block commands against a real project, once accepted and once cancelled, then through a
// failing block name and through the main form. TCommandsProject joins the project, a recording
// host and the commands. The answer to a dialog or question is set up before the command runs,
// because the command does not return until its modal window closes. Entering design mode arrives
// as an event, so the tests wait for the count instead of comparing it at once.
class TestVarBlockCommands : public QObject {
  Q_OBJECT

 private slots:
  void snapshotBeforeFirstChange_data();
  void snapshotBeforeFirstChange();
  void cancelChangesNothing_data();
  void cancelChangesNothing();
  void conversionErrorShown();
  void mainFormReachesTheBlockRow();
};

namespace {

// Records what the commands ask of their host, but also takes the real snapshot, so a test can
// count the snapshots and restore from them. The data module is not owned, and dm must be set
// before the first MakeUndoValues, which dereferences it.
struct THost : QObject, IVarBlocksHost {
  TDm *dm = nullptr;
  TRunState run;
  int enterDesign = 0;
  QStringList snapshots;
  QStringList help;

  QObject *MessageTarget() override { return this; }
  void MakeUndoValues(const QString &operation) override {
    snapshots << operation;
    // The qualified name reaches the free function; without it the member of the same name would
    // hide it.
    tarvindo::MakeUndoValues(*dm, run, operation);
  }
  void HH(const QString &keyword) override { help << keyword; }

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++enterDesign;
  }
};

// The member order matters: commands is built from references to the project's data module and to
// host, so both must exist before it.
struct TCommandsProject : TVarsProject {
  THost host;
  TVarBlockCommands commands{*p.dm, host};
  QStringList shown;

  TCommandsProject() {
    host.dm = p.dm.get();
    // The undo store is opened with the same run state that the snapshots get, so the level read
    // from host.run later belongs to them.
    OpenUndos(*p.dm, host.run);
    commands.ShowMessage = [this](const QString &text) { shown << text; };
  }
  // ID, block and address of every variable, in ID order.
  QStringList Rows(const QString &table = QStringLiteral("ValuesSets")) {
    // The prefix picks the database, so an undo table and the live table go through the same query
    // and their rows can be compared directly.
    TConnection &c = table.startsWith(QLatin1String("Undo")) ? p.dm->UndoConnection : p.dm->Connection;
    // In SQL a null operand makes the whole concatenation null; COALESCE keeps the ID and address
    // of a variable without a block.
    return p.Texts(
        c, QStringLiteral("SELECT ID || ' ' || COALESCE(Block, '') || ' ' || WordNo FROM %1 ORDER BY ID")
               .arg(table));
  }
  void Run(const QString &command) {
    if (command == QLatin1String("move"))
      commands.MoveValuesBtnClick();
    else if (command == QLatin1String("copy"))
      commands.CopyVarTableBtnClick();
    else
      commands.DelVarTableBtnClick();
  }
};

// Answers the next question with 'button'; its text goes to 'text'.
void Answer(QMessageBox::StandardButton button, QString *text = nullptr) {
  // Returns false for a window that is not a message box, leaving it untouched. The string behind
  // 'text' must live until the box has been answered.
  fixture::PollModal([button, text](QWidget &w) {
    auto *box = qobject_cast<QMessageBox *>(&w);
    if (!box)
      return false;
    if (text)
      *text = box->text();
    // The text is taken before this click, which closes the box. The box must offer the button,
    // since button() gives null for one it lacks.
    box->button(button)->click();
    return true;
  });
}

} // namespace

void TestVarBlockCommands::snapshotBeforeFirstChange_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("operation");
  QTest::newRow("move") << "move"
                        << "Változó blokk módosítás";
  // For move and copy the operation is expected twice: as the name of the snapshot and as the
  // title of the dialog.
  QTest::newRow("copy") << "copy"
                        << "Változó blokk duplikálás";
  QTest::newRow("delete") << "delete"
                          << "Érték törlés";
}

void TestVarBlockCommands::snapshotBeforeFirstChange() {
  QFETCH(QString, command);
  QFETCH(QString, operation);
  TCommandsProject v;
  for (int i = 0; i < 3; ++i)
    v.AddVar(QStringLiteral("Tank"), QStringLiteral("L%1").arg(i), 100 + i);
  // The current row is the last of the four, at 103, so a start of 100 has to come from the whole
  // block and not from this row.
  const int current = v.AddVar(QStringLiteral("Tank"), QStringLiteral("L3"), 103);
  const QStringList before = v.Rows();
  // The commands are given no block name; the row made current here is what points them to Tank.
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), current));

  QString title, offset;
  if (command == QLatin1String("delete")) {
    Answer(QMessageBox::Yes, &title);
  } else {
    fixture::WhenModal<TMoveValsForm>([&](TMoveValsForm &form) {
      title = form.windowTitle();
      QTest::keyClick(&form, Qt::Key_F1);
      // Index 2 is the third address kind, %MW, where the four variables are.
      QLineEdit *start = form.WordNoEdits[2];
      start->selectAll();
      QTest::keyClicks(start, QStringLiteral("200"));
      // Read while the form is still open. Both commands give 200 - 100 = 100, since the offset
      // counts from the lowest address of the source block.
      offset = form.OffsetEdits[2]->text();
      form.OkBtn->click();
    });
  }
  v.Run(command);

  QTRY_COMPARE(v.host.enterDesign, 1);
  QCOMPARE(v.host.snapshots, QStringList{operation});
  QVERIFY2(v.shown.isEmpty(), qPrintable(v.shown.join(QLatin1Char('\n'))));
  if (command == QLatin1String("delete")) {
    QCOMPARE(title, QStringLiteral("Biztosan törölni akarja az egész változó blokkot?\nTank"));
  } else {
    QCOMPARE(title, operation);
    // The new start of %MW moved its offset along.
    QCOMPARE(offset, QStringLiteral("100"));
    QCOMPARE(v.host.help, QStringList{QStringLiteral("változókáthelyezése")});
  }
  const QStringList after = v.Rows();
  // A move takes the current variable from 103 to 103 + 100 = 203 under its old ID. Copy and
  // delete change the row count by the four Tank variables; the count is relative because the
  // project has a variable of its own.
  QVERIFY(after != before);
  if (command == QLatin1String("move"))
    QVERIFY(after.contains(QStringLiteral("%1 Tank 203").arg(current)));
  else if (command == QLatin1String("copy"))
    QCOMPARE(after.size(), before.size() + 4);
  else
    QCOMPARE(after.size(), before.size() - 4);
  // The snapshot holds the variables as they were before the first change, and brings them back.
  const int level = v.host.run.UndoValuesLevel;
  QCOMPARE(v.Rows(QStringLiteral("UndoValues%1").arg(level)), before);
  // Rows() starts with the ID, so equality after the restore also proves that the variables did
  // not get new IDs.
  QVERIFY(RestoreUndoValues(*v.p.dm, level));
  QCOMPARE(v.Rows(), before);
}

void TestVarBlockCommands::cancelChangesNothing_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("move") << "move";
  QTest::newRow("copy") << "copy";
  QTest::newRow("delete") << "delete";
}

void TestVarBlockCommands::cancelChangesNothing() {
  QFETCH(QString, command);
  TCommandsProject v;
  const int id = v.AddVar(QStringLiteral("Tank"), QStringLiteral("A"), 10);
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), id));
  const QStringList before = v.Rows();
  QStringList offsets;
  if (command == QLatin1String("delete")) {
    Answer(QMessageBox::No);
  } else {
    fixture::WhenModal<TMoveValsForm>([&](TMoveValsForm &form) {
      form.BlockEdit->selectAll();
      QTest::keyClicks(form.BlockEdit, QStringLiteral("Other"));
      form.OffsetEdits[0]->selectAll();
      QTest::keyClicks(form.OffsetEdits[0], QStringLiteral("7"));
      // The typed 7 is lost here because the block has no %M variable. A move leaves the start at
      // -1, giving 0; a copy starts at 1, giving 1 - (-1) = 2.
      offsets << form.OffsetEdits[0]->text();
      form.OffsetEdits[2]->selectAll();
      QTest::keyClicks(form.OffsetEdits[2], QStringLiteral("7"));
      offsets << form.OffsetEdits[2]->text();
      form.CancelBtn->click();
    });
  }
  v.Run(command);
  // Design mode is entered even when the user cancels; the snapshot waits until the change is
  // confirmed.
  QTRY_COMPARE(v.host.enterDesign, 1);
  QVERIFY(v.host.snapshots.isEmpty());
  QCOMPARE(v.Rows(), before);
  // The offset of %M follows its start (none there: -1 to -1), that of %MW takes what is typed.
  if (command != QLatin1String("delete"))
    QCOMPARE(offsets, (QStringList{command == QLatin1String("move") ? "0" : "2", "7"}));
}

void TestVarBlockCommands::conversionErrorShown() {
  TCommandsProject v;
  // The digits at the end of the block name exceed the 32-bit integer limit of 2147483647, so
  // looking for the next free number fails in the conversion.
  const int id = v.AddVar(QStringLiteral("T99999999999"), QStringLiteral("A"), 10);
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), id));
  const QStringList before = v.Rows();
  // No dialog opens: one that did would be rejected by the poll and the test would see no message.
  fixture::WhenModal<TMoveValsForm>([](TMoveValsForm &form) { form.reject(); });
  v.commands.CopyVarTableBtnClick();
  QCOMPARE(v.shown, QStringList{QStringLiteral("'99999999999' nem érvényes egész szám")});
  // The conversion fails before the snapshot, so no undo level is used up.
  QVERIFY(v.host.snapshots.isEmpty());
  QCOMPARE(v.Rows(), before);
}

// Through the station: the block row works on the variables of its data module, the snapshot
// counted in its run state, and the run-time variables follow.
void TestVarBlockCommands::mainFormReachesTheBlockRow() {
  TStartedProject p;
  TMainForm form;
  TStartUpHooks hooks;
  form.ConnectDataModule(*p.dm, hooks);
  TDmData data(*p.dm);
  form.SetData(&data);
  OpenUndos(*p.dm, form.Run());
  TDataSet &vs = p.dm->DataSet(QStringLiteral("ValuesSetsT"));
  // Added through the data set and not by SQL, so that the form's run-time variables learn of the
  // row; the check by ID below depends on it.
  vs.Append();
  vs.FieldByName("PlcID").SetAsInteger(1);
  vs.FieldByName("Block").SetAsString(QStringLiteral("Tank"));
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("Level"));
  vs.FieldByName("TypeI").SetAsInteger(2);
  vs.FieldByName("FCode").SetAsInteger(3);
  vs.FieldByName("WordNo").SetAsInteger(100);
  vs.Post();
  const int id = vs.FieldByName("ID").AsInteger();
  QVERIFY(form.Vars.GetVarByID(id));
  const int level = form.Run().UndoValuesLevel;

  Answer(QMessageBox::Yes);
  form.DelVarTableBtnClick();
  QVERIFY(!vs.Locate(QStringLiteral("ID"), id));
  QVERIFY(!form.Vars.GetVarByID(id));
  QCOMPARE(form.Run().UndoValuesLevel, level + 1);
  QCOMPARE(
      p.Texts(p.dm->UndoConnection,
              QStringLiteral("SELECT Operation FROM UndoValuesLevel WHERE UndoLevel = %1").arg(level + 1)),
      QStringList{QStringLiteral("Érték törlés")});
  // data is declared after form and so destroyed before it; the form has to let go of it first.
  form.SetData(nullptr);
}

QTEST_MAIN(TestVarBlockCommands)
#include "tst_varblockcommands.moc"
