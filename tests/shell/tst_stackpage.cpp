// The "Verem" page's viewer over a real SQLite data store, driven through the real record editor:
// the key range asked in the editor, the question when the range holds no rows, the columns of the
// viewer, and the Excel export (its file name and folder, the workbook read back).
#include "DataStoreFixture.h"
#include "DmStacks.h"
#include "ModalHelper.h"
#include "RecordEditor.h"
#include "SheetRows.h"
#include "StackForm.h"
#include "StackPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Fills the record editor that opens next with the key range and confirms it.
void AnswerRangeEditor(const QString &start, const QString &end) {
  // The handler runs only when the editor opens, after this function has returned, so both keys
  // are captured by value.
  fixture::WhenModal<TTorzsEdit>([start, end](TTorzsEdit &editor) {
    qobject_cast<QLineEdit *>(editor.Editor(QStringLiteral("StartKeyValue")))->setText(start);
    qobject_cast<QLineEdit *>(editor.Editor(QStringLiteral("EndKeyValue")))->setText(end);
    editor.OkBtn->click();
  });
}

} // namespace

// One data-driven test: each row builds its own data store with one stack, one level and three
// records, then drives the page from the range question through to the exported workbook.
class TestStackPage : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void viewerListsAndExports_data();
  void viewerListsAndExports();
};

// "answerAll" matters only in the rows whose range is empty; in the first row no question may be
// asked at all. "message" empty means that the page must stay silent.
void TestStackPage::viewerListsAndExports_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<bool>("answerAll");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("keys");
  // Of the stored keys 100, 150 and 300, the range 100 to 200 covers the first two.
  QTest::newRow("range with rows") << "100"
                                   << "200" << false << QString() << QStringList{"100", "150"};
  // No key lies between 400 and 500, so a Yes lists all three, sorted by key and not in the order
  // of insertion.
  QTest::newRow("empty range, all rows") << "400"
                                         << "500" << true << QString() << QStringList{"100", "150", "300"};
  QTest::newRow("empty range, answered No")
      << "400"
      << "500" << false << QStringLiteral("Nem találtam adatokat.") << QStringList{};
}

void TestStackPage::viewerListsAndExports() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(bool, answerAll);
  QFETCH(QString, message);
  QFETCH(QStringList, keys);
  TDataStoreFixture f(QStringLiteral("sqlite"));
  for (const char *t : {"StackT", "StackFieldsT", "ValuesSetsT"})
    OpenTable(f.dm.Table(QLatin1String(t)));
  TDataSet &variables = f.dm.DataSet(QStringLiteral("ValuesSetsT"));
  variables.Append();
  variables.FieldByName("PlcID").SetAsInteger(3);
  variables.FieldByName("ValueName").SetAsString(QStringLiteral("Sarzs"));
  variables.FieldByName("LongName").SetAsString(QStringLiteral("Sarzs szám"));
  variables.FieldByName("WordNo").SetAsInteger(7);
  variables.Post();
  // The level below refers to this variable by the literal ID 1, so the test stops here if the
  // store numbers it otherwise.
  QCOMPARE(variables.FieldByName("ID").AsInteger(), 1);
  // The handlers must be in place before the stack and its level are posted. The test never
  // creates stackt<ID> itself, yet inserts into it further down.
  AttachStackHandlers(f.dm);
  TDataSet &stack = f.dm.DataSet(QStringLiteral("StackT"));
  stack.Append();
  stack.FieldByName("StackName").SetAsString(QStringLiteral("Sarzs"));
  stack.Post();
  const int stackId = stack.FieldByName("ID").AsInteger();
  TDataSet &level = f.dm.DataSet(QStringLiteral("StackFieldsT"));
  level.Append();
  level.FieldByName("StackID").SetAsInteger(stackId);
  level.FieldByName("KeyField").SetAsInteger(1);
  // No variable has ID 2 or 4, so these fields have no name to show. ValueField1 and ValueField2
  // stay unset, which is what hides their columns in the viewer.
  level.FieldByName("ValueField0").SetAsInteger(2);
  level.FieldByName("ValueField3").SetAsInteger(4);
  level.Post();
  // The keys go in unsorted so that the order of the list is really tested. The values follow from
  // the key: 100 gives value0 10 and value3 1, the figures expected in the workbook.
  for (int key : {300, 100, 150})
    f.Data().Exec(
        QStringLiteral("INSERT INTO stackt%1 (idopont, keyvalue, value0, value3) VALUES (?, ?, ?, ?)")
            .arg(stackId),
        {QStringLiteral("2024-05-06 10:00:00.000"), key, key / 10.0, key / 100.0});

  TRecordEditor editor;
  TStackPage page(f.dm, editor);
  // The level grid names its variables; an id without a variable shows as it is.
  QAbstractItemModel *levels = page.StackFieldsView->model();
  QStringList levelCells;
  for (int c = 0; c < levels->columnCount(); ++c)
    if (QStringList{"KeyField", "ValueField0"}.contains(levels->headerData(c, Qt::Horizontal).toString()))
      levelCells << levels->index(0, c).data().toString();
  // The cell joins LongName, ID, PlcID and WordNo of the variable.
  QCOMPARE(levelCells, (QStringList{"Sarzs szám, 1, 3, 7", "2"}));
  QStringList questions, messages;
  QStringList shownKeys;
  QString exported;
  QList<bool> hidden;
  // These hooks stand in for the dialogs and record what the user would have seen.
  page.AskYesNo = [&](const QString &q) {
    questions << q;
    return answerAll;
  };
  page.ShowMessage = [&](const QString &m) { messages << m; };
  page.ShowStackForm = [&](TStackForm &form) {
    for (int c = 0; c < form.Grid->model()->columnCount(); ++c)
      hidden << form.Grid->isColumnHidden(c);
    // Column 1 is KeyValue, as column 0 holds the hidden id.
    for (int r = 0; r < form.Grid->model()->rowCount(); ++r)
      shownKeys << form.Grid->model()->index(r, 1).data().toString();
    // Must be set before the export click below, which asks for the name. Returning the proposal
    // unchanged accepts the default folder and file name.
    form.AskFileName = [&](const QString &proposed) {
      exported = proposed;
      return proposed;
    };
    form.BitBtn1Click();
  };
  // Armed before the click, because the click opens the modal editor and does not return until it
  // is closed.
  AnswerRangeEditor(start, end);
  page.BitBtn5Click();

  QCOMPARE(shownKeys, keys);
  QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
  // Three keys mark the row answered Yes and a message marks the one answered No; both ask about
  // the range 400 to 500.
  if (keys.size() == 3 || !message.isEmpty())
    QCOMPARE(questions,
             QStringList{QStringLiteral("Nincsenek adatok a megadott feltételekkel.\rStart: 400\rEnd: 500\r"
                                        "Kigyűjti az összes adatot?")});
  else
    QVERIFY(questions.isEmpty());
  // After a No the viewer hook has not run, so there are no columns or workbook to check.
  if (keys.isEmpty())
    return;
  // id hidden, KeyValue, Value0 always, Value1 and Value2 without their fields, Value3 shown.
  QCOMPARE(hidden.mid(0, 6), (QList<bool>{true, false, false, true, true, false}));
  // The name carries the range that was asked, even when all rows are exported: 400 and 500 in the
  // second case.
  QCOMPARE(exported,
           f.dir.path() + QStringLiteral("/VeremExcel/Stack%1_%2_%3.xlsx").arg(stackId).arg(start, end));
  const QList<QStringList> sheet = SheetRows(exported);
  // One title row comes before the records.
  QCOMPARE(sheet.size(), keys.size() + 1);
  QCOMPARE(sheet[0].mid(0, 3), (QStringList{"KeyValue", "Value0", "Value3"}));
  QCOMPARE(sheet[1].mid(0, 3), (QStringList{"100", "10", "1"}));
}

QTEST_MAIN(TestStackPage)
#include "tst_stackpage.moc"
