// The expression builder and the expression checks, offscreen over a real SQLite project and the
// main form's evaluation of expressions.
#include "CommFixture.h"
#include "DmData.h"
#include "ExpressionCheck.h"
#include "ExpressionForm.h"
#include "FilterGrid.h"
#include "IniFile.h"
#include "MainForm.h"
#include "ModalHelper.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// A station with two PLCs and the variables Tank.Level (3.5) and B.Life (a life sign).
struct TStation {
  // Members are built in this order and destroyed in reverse. data is made from p.dm, so p has to
  // stand before it.
  TProject p;
  TMainForm form;
  TStartUpHooks hooks;
  TDmData data{p.dm};
  // Raised by TEngine through a reference, because the form owns the engine and the tests keep no
  // pointer to it.
  int setPlcErrors = 0;
  QStringList help;

  class TEngine : public TRuntimeEngineStandIn {
   public:
    explicit TEngine(int &calls) : calls(calls) {}
    void SetPlcErrors() override { ++calls; }
    int &calls;
  };
  // Keeps the basic services and records only the help keywords, in the station's own list.
  class TShell : public TBasicShellServices {
   public:
    TShell(TMainForm &form, QStringList &help) : TBasicShellServices(form.Context(), form), help(help) {}
    void HH(const QString &keyword) override { help << keyword; }
    QStringList &help;
  };

  TStation() {
    // The returned number is the PlcID under which the variables are stored below.
    const int sim = p.AddPlc(TPlcRow(QStringLiteral("SIM1")));
    p.AddPlc(TPlcRow(QStringLiteral("TCP2"), 3, QStringLiteral("10.0.0.2"), QStringLiteral("502")));
    // The dataset is read again here so that both PLCs are in it before the form is connected.
    p.dm.DataSet(QStringLiteral("PlcT")).Refresh();
    form.Attach(std::unique_ptr<IShellServices>(std::make_unique<TShell>(form, help)));
    form.ConnectDataModule(p.dm, hooks);
    form.SetData(&data);
    // After the data module: attaching it puts the station's own engine in place.
    form.Attach(std::unique_ptr<IRuntimeEngine>(std::make_unique<TEngine>(setPlcErrors)));
    // The PLC list is made before the variables, whose rows refer to a PLC by its number.
    form.CreatePLCList();
    AddVar(sim, QStringLiteral("Tank"), QStringLiteral("Level"), 0, 4);
    AddVar(sim, QStringLiteral("B"), QStringLiteral("Life"), 1, 5);
    // The name is Block, a dot and ValueName as posted by AddVar, so the row must be in before
    // this lookup, whose result is used unchecked. The 3.5 is behind the expected results, such as
    // "OK: 7" for Tank.Level*2.
    form.Vars.GetVarByName(QStringLiteral("Tank.Level"))->Value = TVarValue(3.5);
  }

  // The variables differ only in the arguments. A lifeSign of 1 is what brings B.Life into the
  // builder's system list as "eletjel.B.Life", while Tank.Level with 0 is not listed there.
  void AddVar(int plc, const QString &block, const QString &name, int lifeSign, int wordNo) {
    TDataSet &vs = p.dm.DataSet(QStringLiteral("ValuesSetsT"));
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plc);
    vs.FieldByName("Block").SetAsString(block);
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    vs.FieldByName("LifeSign").SetAsInteger(lifeSign);
    vs.Post();
  }
};

// The builder's host: the check of the main form, the rest recorded.
class TBuilderHost : public IExpressionHost {
 public:
  // The check is held by reference, so the form it belongs to has to outlive the host.
  explicit TBuilderHost(IExpressionCheck &check) : check(check) {}
  IExpressionCheck &check;
  QStringList plcs{"P1"};
  QList<QObject *> senders;
  // Runs parallel to senders: the builder's text at the moment of the call, or an empty string
  // when the sender is something else, such as a button.
  QStringList textsOfSenders;
  double CalcValueOf(const QString &s, QString &unknown) override { return check.CalcValueOf(s, unknown); }
  bool CalcError() const override { return check.CalcError(); }
  QString VarInfoOf(const QString &text) override { return check.VarInfoOf(text); }
  void SetPlcErrors() override {}
  QStringList PlcNames() override { return plcs; }
  void UjValueBtnClick(QObject *sender) override {
    senders << sender;
    // The cast gives null for any sender that isn't the builder, which tells the two ways of
    // asking for a new variable apart.
    auto *builder = qobject_cast<TExpressionForm *>(sender);
    textsOfSenders << (builder ? builder->Edit1->toPlainText() : QString());
  }
  void HH(const QString &) override {}
};

QStringList Items(QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    out << list->item(i)->text();
  return out;
}

void DoubleClick(QListWidget *list, const QString &item, void (TExpressionForm::*handler)(),
                 TExpressionForm &b) {
  // The handlers take the item from the list's current row, so it is set first. The text must
  // match exactly, trailing blanks included; an unknown one gives -1 and leaves no row current.
  list->setCurrentRow(int(Items(list).indexOf(item)));
  (b.*handler)();
}

// Counts rows as the view shows them, after filtering, and looks in column 2, where the value name
// stands. The result is -1 if no row matches.
int RowOf(QTableView *view, const QString &valueName) {
  for (int r = 0; r < view->model()->rowCount(); ++r)
    if (view->model()->index(r, 2).data().toString() == valueName)
      return r;
  return -1;
}

} // namespace

// Some tests open the builder through the main form, others create it directly with a TBuilderHost
// so that the calls it makes to its host can be examined.
class TestExpressionForm : public QObject {
  Q_OBJECT

 private slots:
  void builderThroughTheMainForm();
  void insertedTexts_data();
  void insertedTexts();
  void insertingAndOnlyOne();
  void vissza_data();
  void vissza();
  void closingInErrorOffersNewVariable();
  void filterRowAndPlacementKept();
  void showExpressionCheck_data();
  void showExpressionCheck();
};

// Made once and kept; each show lists every PLC-error and life-sign item once; the field takes
// the text on "OKÉ" only.
void TestExpressionForm::builderThroughTheMainForm() {
  TStation s;
  TDataSet &vs = s.p.dm.DataSet(QStringLiteral("ValuesSetsT"));
  // The form edits the dataset's current row, so the cursor has to be on Level first.
  QVERIFY(vs.Locate(QStringLiteral("ValueName"), QStringLiteral("Level")));
  vs.Edit();
  vs.FieldByName("Expression").SetAsString(QStringLiteral("1+1"));
  vs.Post();

  TExpressionForm *first = nullptr;
  QString shownText;
  // The action must be registered before the builder is opened: EditFieldExpression returns only
  // after the modal dialog has closed. The results are carried out through the captured locals.
  WhenModal<TExpressionForm>([&](TExpressionForm &b) {
    first = &b;
    shownText = b.Edit1->toPlainText();
    QTest::keyClick(&b, Qt::Key_F1);
    b.Edit1->setPlainText(QStringLiteral("2+2"));
    // The changed text "2+2" is dropped here; the checks below expect the row unedited and still
    // holding "1+1".
    b.reject();
  });
  s.form.EditFieldExpression(vs, QStringLiteral("Expression"), false);
  QCOMPARE(shownText, QStringLiteral("1+1"));
  QCOMPARE(vs.State(), TDataSetState::Browse);
  QCOMPARE(vs.FieldByName("Expression").AsString(), QStringLiteral("1+1"));
  QCOMPARE(s.help, QStringList{"képletépítő"});

  WhenModal<TExpressionForm>([](TExpressionForm &b) { b.cyBitBtn1->click(); });
  s.form.EditFieldExpression(vs, QStringLiteral("Expression"), false);
  QCOMPARE(vs.State(), TDataSetState::Edit); // an unchanged text still puts the row into edit
  // Back to Browse with the stored "1+1", so the next showing starts from a clean row.
  vs.Cancel();

  WhenModal<TExpressionForm>([](TExpressionForm &b) {
    b.Edit1->setPlainText(QStringLiteral("Tank.Level*2"));
    b.cyBitBtn1->click();
  });
  s.form.EditFieldExpression(vs, QStringLiteral("Expression"), false);
  // The new text is in the row being edited and not yet posted; Cancel then discards it.
  QCOMPARE(vs.FieldByName("Expression").AsString(), QStringLiteral("Tank.Level*2"));
  vs.Cancel();

  TExpressionForm *b = s.form.ExpressionForm();
  QCOMPARE(b, first);
  QCOMPARE(b->windowTitle(), QStringLiteral("Képlet építő"));
  // One call for each of the three showings.
  QCOMPARE(s.setPlcErrors, 3);
  // The order counts too: the fixed names, then the PLC errors, then the life signs. After three
  // showings a list that was filled again without clearing would hold the last three more than
  // once.
  const QStringList shown =
      TExpressionForm::FixedSysVars() + QStringList{"sv_PlcError.SIM1", "sv_PlcError.TCP2", "eletjel.B.Life"};
  QCOMPARE(Items(b->SysVars), shown);
  // These totals include group titles and empty lines, so adding any line to the operator list
  // changes the number.
  QCOMPARE(b->Operators->count(), 28);
  QCOMPARE(b->FuncList->count(), 33);
  QCOMPARE(b->VarView->model()->index(RowOf(b->VarView, "Level"), 3).data().toString(),
           QStringLiteral("SIM1"));
}

void TestExpressionForm::insertedTexts_data() {
  QTest::addColumn<bool>("function");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("inserted");
  // An operator item is a sign followed by an explanation; only the sign goes into the text.
  QTest::newRow("power") << false << "^ hatvány"
                         << "^";
  QTest::newRow("integer division") << false << "\\ osztás egész érték"
                                    << "\\";
  QTest::newRow("two characters") << false << "&& and"
                                  << "&&";
  // Operators spelled as words insert nothing, the same as titles and empty lines.
  QTest::newRow("xor") << false << "xor"
                       << "";
  QTest::newRow("bxor") << false << "bxor xor"
                        << "";
  QTest::newRow("group title") << false << "Logikai műveletek"
                               << "";
  QTest::newRow("empty line") << false << ""
                              << "";
  // The trailing blank belongs to the item as listed. The argument names are dropped and the
  // brackets kept.
  QTest::newRow("sqrt") << true << "sqrt(x) "
                        << "sqrt()";
  QTest::newRow("lg with a note") << true << "lg(x) (log base 10) "
                                  << "lg()";
  // The commas stay as places for the arguments: "min(x,y,...)" has two, so "min(,,)" goes in.
  QTest::newRow("min") << true << "min(x,y,...)"
                       << "min(,,)";
  QTest::newRow("count") << true << "count(x,y,...) "
                         << "count(,,)";
  QTest::newRow("iff") << true << "iff(cond,x,y) (if cond = true then result = x else result = y) "
                       << "iff(,,)";
  // This item has no comma before the dots and goes in unchanged, argument names included.
  QTest::newRow("max as listed") << true << "max(x,y...)"
                                 << "max(x,y...)";
}

void TestExpressionForm::insertedTexts() {
  QFETCH(bool, function);
  QFETCH(QString, item);
  QFETCH(QString, inserted);
  // Ties each row to the real list, so that a changed spelling there fails here instead of leaving
  // a dead example.
  QVERIFY((function ? TExpressionForm::FunctionItems() : TExpressionForm::OperatorItems()).contains(item));
  QCOMPARE(function ? TExpressionForm::FunctionText(item) : TExpressionForm::OperatorText(item), inserted);
}

// Insertion at the caret or over the selection; with OnlyOne a variable replaces the text and
// the operator and function lists do not react.
void TestExpressionForm::insertingAndOnlyOne() {
  TStation s;
  TBuilderHost host(s.form.ExpressionCheck());
  TExpressionForm b(s.p.dm, host);
  b.Edit1->setPlainText(QStringLiteral("a+b"));
  b.show();
  QVERIFY(b.Operators->isEnabled());
  // Setting the text puts the caret at its start; without this move the items would land before
  // "a+b".
  b.Edit1->moveCursor(QTextCursor::End);
  DoubleClick(b.Operators, QStringLiteral("^ hatvány"), &TExpressionForm::OperatorsDblClick, b);
  DoubleClick(b.FuncList, QStringLiteral("sqrt(x) "), &TExpressionForm::FuncListDblClick, b);
  DoubleClick(b.SysVars, QStringLiteral("sv_Hour"), &TExpressionForm::SysVarsDblClick, b);
  b.VarViewCellDblClick(RowOf(b.VarView, QStringLiteral("Level")));
  // Each item lands right behind the one before it. The caret is after "sqrt()" and not between
  // its brackets, so sv_Hour follows the closing one.
  QCOMPARE(b.Edit1->toPlainText(), QStringLiteral("a+b^sqrt()sv_HourTank.Level"));
  b.reject();

  // Set while the builder is closed, as the lists are enabled or disabled when it is shown.
  b.OnlyOne = true;
  b.Edit1->setPlainText(QStringLiteral("a+b"));
  b.show();
  for (QWidget *w : {static_cast<QWidget *>(b.Operators), static_cast<QWidget *>(b.OperatorsLabel),
                     static_cast<QWidget *>(b.FuncList), static_cast<QWidget *>(b.FunctionsLabel)})
    QVERIFY(!w->isEnabled());
  b.Edit1->moveCursor(QTextCursor::End);
  // The handlers are called directly, past the disabled lists, so they have to ignore the call
  // themselves for the text to remain "a+b".
  DoubleClick(b.Operators, QStringLiteral("+"), &TExpressionForm::OperatorsDblClick, b);
  DoubleClick(b.FuncList, QStringLiteral("abs(x) "), &TExpressionForm::FuncListDblClick, b);
  QCOMPARE(b.Edit1->toPlainText(), QStringLiteral("a+b"));
  b.VarViewCellDblClick(RowOf(b.VarView, QStringLiteral("Level")));
  QCOMPARE(b.Edit1->toPlainText(), QStringLiteral("Tank.Level"));
  // The insertion is evaluated at once: 3.5 is the value the station gave Tank.Level.
  QCOMPARE(b.ErrLine->text(), QStringLiteral("OK: 3.5"));
  b.reject();
}

void TestExpressionForm::vissza_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("steps");
  // One step takes a whole number or a whole name: "12", then "+", then "Tank.Level" together with
  // its dot.
  QTest::newRow("name and number") << "Tank.Level+12" << QStringList{"Tank.Level+", "Tank.Level", ""};
  // The blanks at the end go together with the bracket before them, but the blank after the comma
  // stays once "b" is removed.
  QTest::newRow("trailing blanks") << "max(a, b)  " << QStringList{"max(a, b", "max(a, "};
  QTest::newRow("accented letters") << "Hőfok*2" << QStringList{"Hőfok*", "Hőfok", ""};
  // Stepping back in an empty text is allowed and changes nothing.
  QTest::newRow("empty") << "" << QStringList{""};
}

void TestExpressionForm::vissza() {
  QFETCH(QString, text);
  QFETCH(QStringList, steps);
  TStation s;
  TBuilderHost host(s.form.ExpressionCheck());
  TExpressionForm b(s.p.dm, host);
  QVERIFY(b.cyBitBtn4->isDefault());
  b.Edit1->setPlainText(text);
  // The steps build on each other; every click starts from the text the last one left.
  for (const QString &step : steps) {
    b.cyBitBtn4->click();
    QCOMPARE(b.Edit1->toPlainText(), step);
  }
}

// However the builder closes, a text in error offers the new-variable dialog with the builder
// as the sender; "Új változó" offers it with the button.
void TestExpressionForm::closingInErrorOffersNewVariable() {
  TStation s;
  TBuilderHost host(s.form.ExpressionCheck());
  TExpressionForm b(s.p.dm, host);
  b.show();
  // "Levl" is misspelled on purpose, so the name is unknown to the main form's check.
  b.Edit1->setPlainText(QStringLiteral("Tank.Levl+1"));
  QVERIFY(b.TextInError());
  QCOMPARE(b.ErrLine->text(), QStringLiteral("Ismeretlen változó: Tank.Levl"));
  b.reject();
  QCOMPARE(host.senders, QList<QObject *>{&b});
  QCOMPARE(host.textsOfSenders, QStringList{"Tank.Levl+1"});
  // The new variable the builder proposes: the block before the first ".", the name after it.
  QCOMPARE(host.textsOfSenders[0].section(QLatin1Char('.'), 0, 0), QStringLiteral("Tank"));
  // Everything after the first dot counts as the name, the rest of the expression included:
  // "Tank.Levl+1" gives "Levl+1".
  QCOMPARE(host.textsOfSenders[0].section(QLatin1Char('.'), 1), QStringLiteral("Levl+1"));

  b.show();
  b.Edit1->setPlainText(QStringLiteral("Tank.Level+1"));
  // The button asks for a new variable even though the text is correct. Closing afterwards adds no
  // second sender, as there is no error.
  b.cyBitBtn3->click();
  b.cyBitBtn1->click();
  QCOMPARE(host.senders, (QList<QObject *>{&b, b.cyBitBtn3}));
  b.show();
  // An empty text is not an error, so the number of senders remains two.
  b.Edit1->clear();
  b.accept();
  QCOMPARE(host.senders.size(), 2);
}

void TestExpressionForm::filterRowAndPlacementKept() {
  TStation s;
  TBuilderHost host(s.form.ExpressionCheck());
  {
    // The first builder is destroyed at the end of this block, so the second can get its size and
    // filter only from what was stored.
    TExpressionForm b(s.p.dm, host);
    QCOMPARE(b.size(), QSize(967, 554));
    b.show();
    QCOMPARE(b.VarView->model()->rowCount(), 2);
    // The filter fields are indexed by the model's columns, the hidden column 0 included; 2 is the
    // value name.
    QLineEdit *nameFilter = b.VarGrid->FilterRow[2];
    QCOMPARE(nameFilter->placeholderText(), QStringLiteral("Írj be egy szűrőt"));
    QVERIFY(b.VarView->isColumnHidden(0));
    // "lev" finds "Level" whatever the case and leaves out "Life", so one of the two rows remains.
    QTest::keyClicks(nameFilter, QStringLiteral("lev"));
    QCOMPARE(b.VarView->model()->rowCount(), 1);
    b.resize(900, 500);
    b.reject();
  }
  QCOMPARE(TIniFile(ProgramIniPath()).ReadString("ExpressionForm", "Filter.ValueName", QString()),
           QStringLiteral("lev"));
  // This one is never shown: size, filter text and filtered rows must all be in place after
  // construction.
  TExpressionForm again(s.p.dm, host);
  QCOMPARE(again.size(), QSize(900, 500));
  QCOMPARE(again.VarGrid->FilterRow[2]->text(), QStringLiteral("lev"));
  QCOMPARE(again.VarView->model()->rowCount(), 1);
}

void TestExpressionForm::showExpressionCheck_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("failed");
  QTest::addColumn<QString>("label"); // a failure's: the start of the text
  // %1 stands for the variable's info text, which is known only once the station exists; the test
  // fills it in.
  QTest::newRow("variable") << "Tank.Level*2" << false << "OK: 7  %1";
  // "/" doesn't truncate: 10/4 gives 2.5.
  QTest::newRow("no variable") << "10/4" << false << "OK: 2.5";
  QTest::newRow("empty") << "" << false << "OK: 0";
  QTest::newRow("unknown name") << "Tank.Nincs+1" << true << "Ismeretlen változó: Tank.Nincs";
  QTest::newRow("syntax error") << "2*(3" << true << "Hiba változó kiszámításakor! ";
}

// Each row follows a failing check, so no earlier error shows through.
void TestExpressionForm::showExpressionCheck() {
  QFETCH(QString, text);
  QFETCH(bool, failed);
  QFETCH(QString, label);
  TStation s;
  QLineEdit edit;
  QLabel line;
  // Unclosed brackets give a failing check first, which leaves the field red.
  edit.setText(QStringLiteral("(("));
  ShowExpressionCheck(s.form.ExpressionCheck(), &edit, &line);
  QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::red));

  edit.setText(text);
  ShowExpressionCheck(s.form.ExpressionCheck(), &edit, &line);
  // Without an error both the field and the line take the application's window text colour, so a
  // red left from before has to be reset.
  const QColor colour = failed ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText);
  QCOMPARE(edit.palette().color(QPalette::Text), colour);
  QCOMPARE(line.palette().color(QPalette::WindowText), colour);
  QVERIFY(line.font().bold());
  if (label.contains(QLatin1String("%1")))
    label = label.arg(s.form.Vars.GetVarByName(QStringLiteral("Tank.Level"))->Info());
  // A failure is compared by its start only, since details may follow; a success has to match
  // completely.
  if (failed)
    QVERIFY2(line.text().startsWith(label), qPrintable(line.text()));
  else
    QCOMPARE(line.text(), label);

  // The change handler of an expression editor colours the text alike.
  QLineEdit other;
  other.setText(text);
  // This path gets only the edit field and no result line, so the colour is all there is to
  // compare.
  s.form.CalcValueChange(&other);
  QCOMPARE(other.palette().color(QPalette::Text), colour);
}

QTEST_MAIN(TestExpressionForm)
#include "tst_expressionform.moc"
