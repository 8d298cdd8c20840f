// The variables page on a real project, its dialogs shown offscreen: new variables proposed from
// the newest one or from an expression, copies and changes, multiplications and generated tables
// (a row the rules refuse skipped, the rest stored), deletion of the selected rows, and the search
// for addresses read twice with its window writing through the variable table's rules.
#include "DataEditors.h"
#include "DmData.h"
#include "ExpressionForm.h"
#include "FilterGrid.h"
#include "MainForm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "NewValsForm.h"
#include "NewValueForm.h"
#include "NewValues.h"
#include "RunState.h"
#include "SameForm.h"
#include "Undo.h"
#include "VarsPage.h"
#include "VarsProject.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace tarvindo;
using namespace tarvindo::test;

// Drives the variables page's commands against a stored project and checks what reaches the
// database. Most cases build a TPageProject, give it an act callback that plays the user in the
// next dialog, and call a button handler of the editor. The handler runs the dialog through the
// replaced Exec, so act works synchronously inside the call and the results can be compared as
// soon as it returns. Texts shown, undo snapshots and rows read back by SQL are the evidence. The
// cases with a grid also build the page under a bare parent widget, and the last case goes through
// the real main form instead.
class TestVarsPage : public QObject {
  Q_OBJECT

 private slots:
  void newValueProposal_data();
  void newValueProposal();
  void multiplicationOfBit();
  void refusedCopyDoesNotStopTheNext();
  void changeGoesToRememberedVariable();
  void copyTakesNextNameAndAddress();
  void dialogFieldReactions();
  void deleteSelectedWithoutQuestion();
  void tableDialogGenerates();
  void sameAddressTripleAndRound();
  void sameFormEditGoesThroughRules();
  void sameFormDeletesFoundVariable();
  void gridCellEditing();
  void expressionBuilderProposesName();
};

namespace {

// The editor's surroundings reduced to what the cases observe. It records undo operations and
// counts design messages, and its window is the parent offered to dialogs, which is why SameForm
// can search there. The commands with empty bodies are not exercised through this host.
struct THost : QObject, IVarsPageHost {
  TDm *dm = nullptr;
  TRunState run;
  int enterDesign = 0;
  QStringList snapshots;
  QWidget window;

  QObject *MessageTarget() override { return this; }
  // Notes the operation name first, then takes a real undo snapshot. The namespace qualifier is
  // required: inside the struct the plain name finds this one-argument member, which hides the
  // free function.
  void MakeUndoValues(const QString &operation) override {
    snapshots << operation;
    tarvindo::MakeUndoValues(*dm, run, operation);
  }
  void HH(const QString &) override {}
  TDm *Dm() override { return dm; }
  QWidget *DialogParent() override { return &window; }
  void EditFieldExpression(TDataSet &, const QString &) override {}
  void MoveValuesBtnClick() override {}
  void CopyVarTableBtnClick() override {}
  void DelVarTableBtnClick() override {}
  void InfoWhereBtnClick() override {}

 protected:
  // Counts the one message the cases wait for; other custom events fall through unnoticed because
  // AsMessage's result is tested before its Msg is read.
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++enterDesign;
  }
};

// Joins a project, a host and an editor. The member order matters: the editor keeps company with a
// host passed by reference, so host has to be declared before it, and is then also destroyed after
// it.
struct TPageProject : TVarsProject {
  THost host;
  TVarsEditor editor{host};
  QStringList shown;
  // What the next dialog does; its result is the dialog's.
  std::function<void(QDialog &)> act;

  TPageProject() {
    // The editor member already exists at this point and was built while dm was null, so this
    // assignment has to come before any command is called.
    host.dm = p.dm.get();
    // A new project has a variable of its own; the cases start without any.
    TDataSet &vs = T("ValuesSetsT");
    // Going back to the first row each time makes the loop independent of where the cursor lands
    // after a deletion.
    while (!vs.IsEmpty()) {
      vs.First();
      vs.Delete();
    }
    // Uses the same run state that THost::MakeUndoValues passes on later, so it has to be ready
    // before the first command takes a snapshot.
    OpenUndos(*p.dm, host.run);
    editor.ShowMessage = [this](const QString &text) { shown << text; };
    // No modal loop runs here. A dialog that act neither accepts nor rejects reports 0, the
    // initial result of a QDialog, which equals Rejected; without act every dialog therefore
    // counts as cancelled.
    editor.Exec = [this](QDialog &d) {
      if (act)
        act(d);
      return d.result();
    };
  }
  // "Block.Name WordNo/BitNo" of every variable, in ID order.
  QStringList Rows() {
    // Reads the table itself, not a dataset's buffer, so unposted edits do not show. COALESCE is
    // needed because joining a NULL with || makes the whole text NULL: a variable without a block
    // or bit would lose its line.
    return p.Texts(p.dm->Connection,
                   QStringLiteral("SELECT COALESCE(Block, '') || '.' || ValueName || ' ' || WordNo || '/' || "
                                  "COALESCE(BitNo, 0) FROM ValuesSets ORDER BY ID"));
  }
  // Returns null when no such window exists. A closed window is still found until the object is
  // destroyed.
  TSameForm *SameForm() { return host.window.findChild<TSameForm *>(); }
};

// Types as a user would, so that the field's own key handling and limits take part, which setText
// would pass by. The old text is selected first so that typing replaces it; an empty text has no
// keys to type, hence the Delete key.
void SetText(QLineEdit *edit, const QString &text) {
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
  // As when the focus leaves it.
  Q_EMIT edit->editingFinished();
}

} // namespace

// The null QString() in the text column means that no edit field sends the request; the test turns
// it into a null sender. With newest set, Other.X at 50 is stored first and Tank.Level5 at 100
// after it.
void TestVarsPage::newValueProposal_data() {
  QTest::addColumn<bool>("newest");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("block");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("wordNo");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("empty project") << false << QString() << ""
                                 << ""
                                 << ""
                                 << "Nem adott meg változónevet.";
  // Both the name's number and the address go up by one from the newest variable: Level5 at 100
  // gives Level6 at 101.
  QTest::newRow("after Tank.Level5") << true << QString() << "Tank"
                                     << "Level6"
                                     << "101" << QString();
  // The expression supplies block and name, here Tank and Level out of "Tank.Level * 2", while the
  // address still follows the newest variable.
  QTest::newRow("faulty expression") << true << "Tank.Level * 2"
                                     << "Tank"
                                     << "Level"
                                     << "101" << QString();
  QTest::newRow("bare name keeps the block") << true << "Level"
                                             << "Tank"
                                             << "Level"
                                             << "101" << QString();
  // The leading dot is not taken as an empty block: it stays in the name field, the block stays
  // Tank, and the name rule refuses it at OK.
  QTest::newRow("dot first refused") << true << ".Level"
                                     << "Tank"
                                     << ".Level"
                                     << "101"
                                     << "A változó neveknek betűvel kell kezdődnie.";
}

void TestVarsPage::newValueProposal() {
  QFETCH(bool, newest);
  QFETCH(QString, text);
  QFETCH(QString, block);
  QFETCH(QString, name);
  QFETCH(QString, wordNo);
  QFETCH(QString, refusal);
  TPageProject v;
  if (newest) {
    v.AddVar(QStringLiteral("Other"), QStringLiteral("X"), 50);
    v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level5"), 100);
  }
  const QStringList before = v.Rows();
  QLineEdit sender(text);
  QString seen;
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    // isVisibleTo asks whether the field would show if the form did, so the answer does not depend
    // on the form being on screen. A failing check in this lambda leaves only the lambda; the test
    // goes on, marked as failed.
    QVERIFY(form.MultiEdit->isVisibleTo(&form));
    seen = form.BlockEdit->text() + QLatin1Char('|') + form.NameEdit->text() + QLatin1Char('|') +
           form.WordNoEdit->text();
    // An acceptable proposal is only looked at and then cancelled. Only the rows with a refusal
    // press on to accept, so no path through this callback stores a variable.
    if (refusal.isEmpty())
      return form.reject();
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Rejected)); // still open
    form.reject();
  };
  v.editor.UjValueBtnClick(text.isNull() ? nullptr : &sender);
  QCOMPARE(seen, block + QLatin1Char('|') + name + QLatin1Char('|') + wordNo);
  QCOMPARE(v.shown, refusal.isEmpty() ? QStringList() : QStringList{refusal});
  QCOMPARE(v.Rows(), before);
  // The snapshot is taken even though the dialog ends in a cancel.
  QCOMPARE(v.host.snapshots, QStringList{QStringLiteral("Új változó")});
  // The message may come through the event loop, so the count is polled instead of compared once.
  QTRY_COMPARE_WITH_TIMEOUT(v.host.enterDesign, 1, 10000);
}

void TestVarsPage::multiplicationOfBit() {
  TPageProject v;
  // The newest variable is a bit, and the new one takes over that type: the callback sets a bit
  // number but never a type.
  v.AddVar(QStringLiteral("B"), QStringLiteral("Other"), 10,
           {{QStringLiteral("TypeI"), 1}, {QStringLiteral("BitNo"), 2}});
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    SetText(form.BlockEdit, QStringLiteral("B"));
    SetText(form.NameEdit, QStringLiteral("Name"));
    SetText(form.WordNoEdit, QStringLiteral("10"));
    SetText(form.BitNoEdit, QStringLiteral("14"));
    SetText(form.MultiEdit, QStringLiteral("3"));
    form.OkBtn->click();
  };
  v.editor.UjValueBtnClick(nullptr);
  QCOMPARE(v.shown, QStringList());
  // The first copy keeps the typed name and the later ones are numbered from 2. Bits run on within
  // the register and carry into the next: 14, 15, then bit 0 of word 11.
  QCOMPARE(v.Rows(), (QStringList{"B.Other 10/2", "B.Name 10/14", "B.Name2 10/15", "B.Name3 11/0"}));
}

void TestVarsPage::refusedCopyDoesNotStopTheNext() {
  TPageProject v;
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Pump"), 100);
  int opened = 0;
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    ++opened;
    SetText(form.NameEdit, QStringLiteral("Pump"));
    SetText(form.MultiEdit, QStringLiteral("3"));
    form.OkBtn->click();
    // The first copy's name is taken: it is refused, the dialog stays open, the others are stored.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    form.reject();
  };
  v.editor.UjValueBtnClick(nullptr);
  QCOMPARE(opened, 1);
  // The refusal comes from the variable table's rules, which report into messages; the editor's
  // own ShowMessage stays silent.
  QCOMPARE(v.shown, QStringList());
  QCOMPARE(v.messages.size(), 1);
  QVERIFY2(v.messages.first().contains(QStringLiteral("Tank.Pump")), qPrintable(v.messages.first()));
  // The proposed address was 101. The refused copy still uses up its place, so the second copy
  // lands on 102 and the third on 103, and 101 stays empty.
  QCOMPARE(v.Rows(), (QStringList{"Tank.Pump 100/0", "Tank.Pump2 102/0", "Tank.Pump3 103/0"}));
}

void TestVarsPage::changeGoesToRememberedVariable() {
  TPageProject v;
  const int a = v.AddVar(QStringLiteral("Tank"), QStringLiteral("A"), 100);
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("B"), 101);
  // The command works on the current row, and adding B came after A, so the cursor has to be put
  // back on A.
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), a));
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    // Changing an existing variable offers no multiplication, unlike creating one.
    QVERIFY(!form.MultiEdit->isVisibleTo(&form));
    // Whatever moves the variable table meanwhile, the variable the dialog opened on changes.
    v.T("ValuesSetsT").Last();
    SetText(form.NameEdit, QStringLiteral("Renamed"));
    SetText(form.WordNoEdit, QStringLiteral("65536"));
    form.OkBtn->click();
  };
  v.editor.ModValueBtnClick();
  QCOMPARE(v.shown, QStringList());
  // No 16-bit register has the address 65536: the spin edit stops at 65535.
  QCOMPARE(v.Rows(), (QStringList{"Tank.Renamed 65535/0", "Tank.B 101/0"}));
  QCOMPARE(v.host.snapshots, QStringList{QStringLiteral("Érték módosítás")});
}

void TestVarsPage::copyTakesNextNameAndAddress() {
  TPageProject v;
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 100,
           {{QStringLiteral("LongName"), QStringLiteral("Szint 9")}});
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Other"), 101);
  // Puts the cursor on the variable to copy; Tank.Other was added last.
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ValueName"), QStringLiteral("Level")));
  QString longName;
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    longName = form.LongNameEdit->text();
    form.OkBtn->click();
  };
  v.editor.CopyValueBtnClick();
  // The trailing number is counted up as a number, not as a digit: 9 becomes 10.
  QCOMPARE(longName, QStringLiteral("Szint 10"));
  // Level has no number, so its copy becomes Level2. Address 101 belongs to Tank.Other, so the
  // copy goes to 102 instead of directly behind its source.
  QCOMPARE(v.Rows(), (QStringList{"Tank.Level 100/0", "Tank.Other 101/0", "Tank.Level2 102/0"}));
  QCOMPARE(v.host.snapshots, QStringList{QStringLiteral("Érték duplikálása")});
}

void TestVarsPage::dialogFieldReactions() {
  TPageProject v;
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 100, {{QStringLiteral("WrAddr"), 65535}});
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValueForm &>(d);
    // The dialog edits this record, so the effect of each button can be read here before anything
    // is stored as a variable.
    TDataSet &rec = v.T("NewValuesT");
    QCOMPARE(form.WordNoEdit->Maximum(), 65535.0);
    QVERIFY(!form.BitNoEdit->isEnabled());
    // The write address starts at the upper limit, carried over from the newest variable. Up must
    // leave 65535 alone, neither passing it nor wrapping to 0, while Down goes to 65534.
    form.WrAddrUp->click();
    QCOMPARE(rec.FieldByName("WrAddr").AsInteger(), 65535);
    form.WrAddrDown->click();
    QCOMPARE(rec.FieldByName("WrAddr").AsInteger(), 65534);
    // "%M" makes the variable a bit, with 16 bits to a register.
    form.FCodeCombo->setCurrentIndex(form.FCodeCombo->findText(QStringLiteral("%M")));
    QCOMPARE(rec.FieldByName("TypeI").AsInteger(), 1);
    QCOMPARE(rec.FieldByName("FCode").AsInteger(), 1);
    QVERIFY(form.BitNoEdit->isEnabled());
    QCOMPARE(form.BitNoEdit->Maximum(), 15.0);
    form.reject();
  };
  v.editor.UjValueBtnClick(nullptr);
  QCOMPARE(v.Rows().size(), 1);
}

// The selection has a gap on purpose. Rows move up as others go, so deleting by stale row numbers
// would hit wrong variables: with row 1 (L1) gone, row 2 is already L3. L0 and L4 must be the ones
// left.
void TestVarsPage::deleteSelectedWithoutQuestion() {
  TPageProject v;
  for (int i = 0; i < 7; ++i)
    v.AddVar(QStringLiteral("Tank"), QStringLiteral("L%1").arg(i), 100 + i);
  QWidget parent;
  new QVBoxLayout(&parent);
  TVarsPage *page = v.editor.RebuildPage(&parent);
  QVERIFY(page);
  QTableView *view = page->ValuesSetView;
  // The grid may fill only once events are processed, so the rows are awaited before any of them
  // is selected.
  QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 7, 10000);
  for (int row : {1, 2, 3, 5, 6})
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  page->DelValueBtn->click();
  QCOMPARE(v.shown, QStringList());
  QCOMPARE(v.Rows(), (QStringList{"Tank.L0 100/0", "Tank.L4 104/0"}));
  // Five deletions make one undo step.
  QCOMPARE(v.host.snapshots, QStringList{QStringLiteral("Érték törlés")});
  QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 2, 10000);
}

void TestVarsPage::tableDialogGenerates() {
  TPageProject v;
  QString total;
  v.act = [&](QDialog &d) {
    auto &form = static_cast<TNewValsForm &>(d);
    QCOMPARE(form.OszlopT.RecordCount(), 12);
    SetText(form.StartAddressEdit, QStringLiteral("100"));
    QAbstractItemModel *m = form.ColumnGrid->model();
    // Grid row 1 is left blank between the two filled ones. It must add nothing: two columns of
    // three rows give the total of 6 registers.
    m->setData(m->index(0, 0), QStringLiteral("Temp"));
    m->setData(m->index(0, 1), 2);
    m->setData(m->index(2, 0), QStringLiteral("Press"));
    m->setData(m->index(2, 1), 2);
    SetText(form.RowCountEdit, QStringLiteral("3"));
    total = form.TotalLabel->text();
    // The first OK finds the PLC missing in a project without one: the PLC is set and OK again.
    if (form.NewValsT.FieldByName("PLCID").IsNull()) {
      form.OkBtn->click();
      QCOMPARE(v.shown, QStringList{QStringLiteral("Nincs megadva a PLC!")});
      v.shown.clear();
      // The refused OK left the dialog usable with its entries intact, so only the missing field
      // is filled in before the second try.
      form.NewValsT.FieldByName("PLCID").SetAsInteger(1);
    }
    form.OkBtn->click();
  };
  v.editor.UjValueTableBtnClick();
  QCOMPARE(total, QStringLiteral("6 regiszter"));
  QCOMPARE(v.shown, QStringList());
  // Addresses are given column by column: Temp takes 100 to 102, then Press 103 to 105. Both
  // columns land in the block Temp.
  QCOMPARE(v.Rows(), (QStringList{"Temp.Temp_0 100/0", "Temp.Temp_1 101/0", "Temp.Temp_2 102/0",
                                  "Temp.Press_0 103/0", "Temp.Press_1 104/0", "Temp.Press_2 105/0"}));
  QCOMPARE(v.host.snapshots, QStringList{QStringLiteral("Új változó táblázat")});
}

void TestVarsPage::sameAddressTripleAndRound() {
  TPageProject v;
  v.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  const int b = v.AddVar(QStringLiteral("X"), QStringLiteral("B"), 100);
  const int c = v.AddVar(QStringLiteral("X"), QStringLiteral("C"), 100);
  v.AddVar(QStringLiteral("X"), QStringLiteral("D"), 200);
  // Starts the walk at A. A is the first to read address 100, so the first repeat it meets is B.
  v.T("ValuesSetsT").First();
  v.editor.SearchSameAddressBtnClick();
  QCOMPARE(v.T("ValuesSetsT").FieldByName("ID").AsInteger(), b);
  TSameForm *form = v.SameForm();
  QVERIFY(form);
  QVERIFY(form->isVisible());
  QCOMPARE(form->windowTitle(), QStringLiteral("Egyező címek"));
  // The window lists all three variables at address 100, not just the pair met so far.
  QCOMPARE(form->SameT.RecordCount(), 3);
  form->SearchOnBtn->click();
  QCOMPARE(v.T("ValuesSetsT").FieldByName("ID").AsInteger(), c);
  // A further search reuses the open window instead of adding a second one.
  QCOMPARE(v.SameForm(), form);
  // From C the walk passes D, wraps, and meets the repeat at B again.
  form->SearchOnBtn->click();
  QCOMPARE(v.T("ValuesSetsT").FieldByName("ID").AsInteger(), b);
  QCOMPARE(v.shown, QStringList());

  // A second project without any shared address: the walk comes round, says so, and opens no
  // window.
  TPageProject single;
  single.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  single.AddVar(QStringLiteral("X"), QStringLiteral("B"), 101);
  single.editor.SearchSameAddressBtnClick();
  QCOMPARE(single.shown, QStringList{QStringLiteral("A keresés körbe ért.")});
  QVERIFY(!single.SameForm());
}

void TestVarsPage::sameFormEditGoesThroughRules() {
  TPageProject v;
  const int a = v.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  v.AddVar(QStringLiteral("X"), QStringLiteral("B"), 100);
  v.T("ValuesSetsT").First();
  v.editor.SearchSameAddressBtnClick();
  TSameForm *form = v.SameForm();
  QVERIFY(form);
  QAbstractItemModel *m = form->Grid->model();
  QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("A"));
  // Column 5 holds the address. One cell edit has to reach both the stored row and the run-time
  // list, which are checked separately below.
  QVERIFY(m->setData(m->index(0, 5), 101));
  QCOMPARE(v.Rows(), (QStringList{"X.A 101/0", "X.B 100/0"}));
  QCOMPARE(v.vars.GetVarByID(a)->FWordNo, 101);
  // A name taken in the block is refused by the rules; the variable keeps its name.
  QVERIFY(!m->setData(m->index(0, 2), QStringLiteral("B")));
  QCOMPARE(v.Rows(), (QStringList{"X.A 101/0", "X.B 100/0"}));
  QCOMPARE(v.messages.size(), 1);
  form->CloseBtn->click();
  // The form can still be found until it is destroyed, which may need the event loop, hence the
  // wait.
  QTRY_VERIFY_WITH_TIMEOUT(!v.SameForm(), 10000);
}

void TestVarsPage::sameFormDeletesFoundVariable() {
  TPageProject v;
  v.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  const int b = v.AddVar(QStringLiteral("X"), QStringLiteral("B"), 100);
  v.AddVar(QStringLiteral("X"), QStringLiteral("C"), 100);
  QWidget parent;
  new QVBoxLayout(&parent);
  TVarsPage *page = v.editor.RebuildPage(&parent);
  QVERIFY(page);
  // A row the user had selected is no target of the window's buttons.
  page->ValuesSetView->selectRow(2);
  v.T("ValuesSetsT").First();
  v.editor.SearchSameAddressBtnClick();
  TSameForm *form = v.SameForm();
  QVERIFY(form);
  // The search has replaced the user's selection of C by the variable it found, so the Delete
  // button below removes B.
  QCOMPARE(page->SelectedIDs(), QList<QVariant>{b});
  form->DeleteBtn->click();
  QVERIFY(!v.Has("ValuesSetsT", b));
  QCOMPARE(v.Rows(), (QStringList{"X.A 100/0", "X.C 100/0"}));
  // A and C still share address 100, so the list shrinks from three to two and keeps them.
  QCOMPARE(form->SameT.RecordCount(), 2);
  QCOMPARE(v.shown, QStringList());
}

void TestVarsPage::gridCellEditing() {
  TPageProject v;
  v.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  const int b = v.AddVar(QStringLiteral("X"), QStringLiteral("B"), 101);
  QWidget parent;
  new QVBoxLayout(&parent);
  TVarsPage *page = v.editor.RebuildPage(&parent);
  QTableView *view = page->ValuesSetView;
  QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 2, 10000);
  QCOMPARE(page->FooterLabel->text(), QStringLiteral("2 változó"));
  // Choosing a row makes its variable the one the commands work on.
  view->setCurrentIndex(view->model()->index(1, 0));
  QCOMPARE(v.T("ValuesSetsT").FieldByName("ID").AsInteger(), b);
  // A comma typed into the scale becomes a point; the value goes through the variable table.
  const QModelIndex scale = view->model()->index(1, 7);
  QAbstractItemDelegate *delegate = view->itemDelegateForIndex(scale);
  QStyleOptionViewItem option;
  // The delegate's editor is made by hand and owned by this pointer. The view knows nothing of it,
  // so nothing is stored until setModelData is called explicitly.
  std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, scale));
  auto *combo = qobject_cast<QComboBox *>(editor.get());
  QVERIFY(combo && combo->lineEdit());
  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), QStringLiteral("0,5"));
  QCOMPARE(combo->currentText(), QStringLiteral("0.5"));
  delegate->setModelData(editor.get(), view->model(), scale);
  QCOMPARE(v.T("ValuesSetsT").Lookup(QStringLiteral("ID"), {b}, QStringLiteral("Scale")).toDouble(), 0.5);
  // The filter row keeps the rows that match, whatever their case.
  page->Grid->FilterRow[2]->setText(QStringLiteral("b"));
  QCOMPARE(view->model()->rowCount(), 1);
  QCOMPARE(page->FooterLabel->text(), QStringLiteral("1 változó"));
}

void TestVarsPage::expressionBuilderProposesName() {
  TStartedProject p;
  TMainForm form;
  TStartUpHooks hooks;
  form.ConnectDataModule(*p.dm, hooks);
  TDmData data(*p.dm);
  form.SetData(&data);
  OpenUndos(*p.dm, form.Run());
  auto *setPages = form.findChild<QTabWidget *>(QStringLiteral("SetPages"));
  QVERIFY(setPages);
  QWidget *valuesTab = setPages->findChild<QWidget *>(QStringLiteral("ValuesTab"));
  QVERIFY(valuesTab);
  QCOMPARE(setPages->tabText(setPages->indexOf(valuesTab)), QStringLiteral("Változók"));
  QCOMPARE(setPages->tabText(setPages->indexOf(valuesTab) - 1), QStringLiteral("PLC"));
  QVERIFY(valuesTab->findChild<QTableView *>(QStringLiteral("ValuesSetView")));

  // The builder closed on an expression naming an unknown variable proposes that variable.
  fixture::WhenModal<TExpressionForm>([&](TExpressionForm &builder) {
    builder.Edit1->setPlainText(QStringLiteral("Tank.Level * 2"));
    // The builder is cancelled, and the unknown variable is proposed all the same.
    builder.reject();
  });
  QString proposed;
  fixture::WhenModal<TNewValueForm>([&](TNewValueForm &dialog) {
    proposed = dialog.BlockEdit->text() + QLatin1Char('.') + dialog.NameEdit->text();
    dialog.CancelBtn->click();
  });
  form.EditFieldExpression(p.dm->DataSet(QStringLiteral("ValuesSetsT")), QStringLiteral("Expression"), false);
  QCOMPARE(proposed, QStringLiteral("Tank.Level"));
  // data was declared after form and so is destroyed before it. Detaching it here keeps the form
  // from holding a pointer to a dead object, and must also take the variables grid off the tab.
  form.SetData(nullptr);
  QVERIFY(!valuesTab->findChild<QTableView *>(QStringLiteral("ValuesSetView")));
}

// The cases create widgets, so the main function has to set up a full QApplication.
QTEST_MAIN(TestVarsPage)
#include "tst_varspage.moc"
