// The form data window on a real data store (SQLite and PostgreSQL): the rows its filter row
// selects, new rows filled from the current values, acknowledgement, voiding, a read-only form and
// the Excel export; and the settings page of the forms: item order, item deletion, the template
// buttons.
#include "DataSetModel.h"
#include "Dm.h"
#include "DmUrlap.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "TestDb.h"
#include "UrlapFixture.h"
#include "UrlapForm.h"
#include "UrlapPage.h"
#include "XlsxReader.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;

namespace {

// The operator at the record editor: OK on what the window filled in, after 'type' has typed into
// the row; a delete confirmed marks the row void in a table with "Rontott", as the editor does, and
// deletes it elsewhere.
class TOperator : public IRecordEditor {
 public:
  std::function<void(TDataSet &)> type;
  bool TorzsNewRecord(TDataSet &d) override {
    d.Append();
    return Ok(d);
  }
  bool TorzsModRecord(TDataSet &d) override {
    d.Edit();
    return Ok(d);
  }
  bool TorzsDelRecord(TDataSet &d) override {
    if (!d.FindField("Rontott")) {
      d.Delete();
      return true;
    }
    d.Edit();
    d.FieldByName("Rontott").SetAsBoolean(true);
    d.Post();
    return true;
  }

 private:
  bool Ok(TDataSet &d) {
    if (type)
      type(d);
    d.Post();
    return true;
  }
};

QList<int> Ids(TDataSet &q) {
  QList<int> ids;
  for (q.First(); !q.Eof(); q.Next())
    ids << q.FieldByName("ID").AsInteger();
  return ids;
}

QString Stamp(const QDateTime &t) {
  return DateTimeStorageText(t);
}

} // namespace

class TestUrlapForm : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { test::TPgTestDatabase::Drop(); }
  void window_data();
  void window();
  void page_data() { window_data(); }
  void page();
};

void TestUrlapForm::window_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

void TestUrlapForm::window() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  ErrorChannel().Clear();
  test::TTestDb db(kind);
  TDm dm;
  QVERIFY(test::OpenFormProject(dm, dir.path(), db));
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrLap (ID, UrlapName, Acknowledge, DefIntervall, LastUp, "
                                    "TableReadOnly) VALUES (7, 'Napló', 1, 2, 0, 0), (9, 'Csak olvasható', 0, 1, "
                                    "1, 1)"));
  dm.Connection.Exec(QStringLiteral(
      "INSERT INTO UrlapList (ID, UrlapID, VarID, Header, FieldType, FieldSize, Filter, FIndex) VALUES "
      "(3, 7, 30, 'Nyomás', 3, 0, 0, 1), (5, 7, NULL, 'Megjegyzés', 5, 0, 1, 2), "
      "(8, 7, NULL, 'Mikor', 4, 0, 2, 3), (4, 7, 31, 'Szint', 2, 0, 0, 4), (12, 9, 30, 'Érték', 3, 0, 0, 1)"));
  TDataSet &now = dm.DataSet(QStringLiteral("ValuesNowT"));
  now.Open();
  now.Append();
  now.FieldByName("ID").SetAsInteger(30);
  now.FieldByName("Value").SetAsFloat(2.5);
  now.Post();

  // The rows: the form's tables are made by the window; these are written as the scheduler would.
  {
    std::unique_ptr<TSqlTable> t, f;
    TUrlapReportLinks links;
    QVERIFY(MakeUrlapTable(dm, 7, dm.DataSet(QStringLiteral("UrLapT")), dm.DataSet(QStringLiteral("UrLapListT")),
                           t, f, links));
  }
  const QDate today = QDate::currentDate();
  struct TRow {
    int id;
    QDateTime at;
    QVariant text, rontott;
  };
  const TRow rows[] = {
      {1, QDateTime(today.addDays(-3), QTime(23, 59, 59)), "régi", {}},
      {2, QDateTime(today.addDays(-2), QTime(0, 0)), "első nap", {}},
      {3, QDateTime(today, QTime(12, 0)), "O'Brien", {}},
      {4, QDateTime(today, QTime(13, 0)), "rontott", true},
      {5, QDateTime(today, QTime(23, 59, 59, 999)), "utolsó", {}},
      {6, QDateTime(today.addDays(1), QTime(0, 0)), "holnap", {}}};
  for (const TRow &r : rows) {
    QSqlQuery q(dm.ConnectData.Database());
    // Keys as the table gives them: in a fresh table 1, 2, ... in this order.
    q.prepare(QStringLiteral("INSERT INTO Urlap7 (Idopont, UrlapList5, Rontott) VALUES (?, ?, ?)"));
    q.addBindValue(Stamp(r.at));
    q.addBindValue(r.text);
    q.addBindValue(r.rontott.isNull() ? QVariant() : QVariant(db.IsPg() ? QVariant(true) : QVariant(1)));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
  }

  TOperator op;
  TUrlapFormHooks hooks;
  hooks.UserId = [] { return QVariant(5); };
  const QString xlsx = dir.filePath(QStringLiteral("ki.xlsx"));
  hooks.AskExcelFile = [&](QWidget *, const QString &) { return xlsx; };
  QPointer<TUrlapForm> form = new TUrlapForm(dm, op, hooks);
  // A failed check leaves no window behind on the data module that goes with this test.
  const auto cleanup = qScopeGuard([&] { delete form.data(); });
  form->UrlapID = 7;
  form->show();
  QTRY_VERIFY_WITH_TIMEOUT(!form->Elso, 10000);
  QCOMPARE(form->windowTitle(), QStringLiteral("Napló"));
  TDataSet &filter = *form->UrlapFilterT();
  QCOMPARE(filter.FieldByName("Idopont_StarT_").AsDateTime(), QDateTime(today.addDays(-2), QTime(0, 0)));
  QCOMPARE(filter.FieldByName("Idopont_EnD_").AsDateTime(), QDateTime(today, QTime(23, 59, 59, 999)));
  // Only the time bounds: both included, the voided row left out.
  QCOMPARE(Ids(form->UrlapTableTQ()), (QList<int>{2, 3, 5}));
  QCOMPARE(form->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nyomás"));
  QVERIFY(form->ModBtn->isEnabled());

  // A text with an apostrophe, matched as a value; the suffixes of the bounds without regard to case.
  filter.Edit();
  filter.FieldByName("UrlapList5").SetAsString(QStringLiteral("O'Brien"));
  filter.Post();
  form->FilterQuery();
  QCOMPARE(Ids(form->UrlapTableTQ()), (QList<int>{3}));
  QCOMPARE(ErrorChannel().WErrorT().size(), 0);

  // Acknowledged once: the time stays when the tick is taken away or given again.
  TDataSet &q = form->UrlapTableTQ();
  QVERIFY(q.Locate(QStringLiteral("ID"), 3));
  form->SetAcknowledge(true);
  QVERIFY(q.Locate(QStringLiteral("ID"), 3));
  QVERIFY(q.FieldByName("Acknowledge").AsBoolean());
  const QDateTime ackTime = q.FieldByName("AckTime").AsDateTime();
  QVERIFY(ackTime.isValid());
  QTest::qWait(5);
  form->SetAcknowledge(false);
  QVERIFY(q.Locate(QStringLiteral("ID"), 3));
  QVERIFY(q.FieldByName("Acknowledge").AsBoolean());
  QCOMPARE(q.FieldByName("AckTime").AsDateTime(), ackTime);

  // A new row: its variable's value, nothing for a variable without one; the time-of-day item stamped.
  filter.Edit();
  filter.FieldByName("UrlapList5").Clear();
  filter.Post();
  op.type = [](TDataSet &d) { d.FieldByName("UrlapList5").SetAsString(QStringLiteral("kézi")); };
  form->UjBtnClick();
  QCOMPARE(q.FieldByName("UrlapList5").AsString(), QStringLiteral("kézi"));
  QCOMPARE(q.FieldByName("UrlapList3").AsFloat(), 2.5);
  QVERIFY(q.FieldByName("UrlapList4").IsNull());
  QVERIFY(!q.FieldByName("UrlapList8").IsNull());
  QCOMPARE(q.FieldByName("UserID").AsInteger(), 5);
  QVERIFY(!q.FieldByName("Created").IsNull());
  QVERIFY(q.FieldByName("Acknowledge").IsNull());
  const int newId = q.FieldByName("ID").AsInteger();

  // Voided: gone from the window, kept in the table.
  QVERIFY(q.Locate(QStringLiteral("ID"), newId));
  form->TorolBtnClick();
  QVERIFY(!q.Locate(QStringLiteral("ID"), newId));
  QSqlQuery kept = dm.ConnectData.Exec(QStringLiteral("SELECT COUNT(*) FROM Urlap7 WHERE ID = %1").arg(newId));
  QVERIFY(kept.next());
  QCOMPARE(kept.value(0).toInt(), 1);

  // Excel: the grid's titles and rows.
  form->ExcelBtnClick();
  QVERIFY(QFileInfo::exists(xlsx));
  QCOMPARE(TIniFile(ProgramIniPath()).ReadString(QStringLiteral("Űrlap"), QStringLiteral("ExcelFileName"), {}), xlsx);
  TXlsxReader book;
  QCOMPARE(book.Open(xlsx), QString());
  QList<QStringList> sheet;
  QCOMPARE(book.ReadSheet(book.SheetNames().value(0), sheet), QString());
  QCOMPARE(sheet.value(0).mid(0, 7), (QStringList{"Időpont", "Nyomás", "Megjegyzés", "Mikor", "Szint", "Nyugtázva",
                                                  "Nyugta idő"}));
  QCOMPARE(sheet.size(), 1 + 3);
  QVERIFY(sheet.value(2).contains(QStringLiteral("O'Brien")));
  form->close();
  QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 5000);

  // A read-only form takes new rows only.
  QPointer<TUrlapForm> ro = new TUrlapForm(dm, op, hooks);
  const auto cleanupRo = qScopeGuard([&] { delete ro.data(); });
  ro->UrlapID = 9;
  ro->show();
  QTRY_VERIFY_WITH_TIMEOUT(!ro->Elso, 10000);
  QVERIFY(!ro->ModBtn->isEnabled());
  QVERIFY(!ro->TorolBtn->isEnabled());
  op.type = nullptr;
  ro->UjBtnClick();
  TDataSet &rq = ro->UrlapTableTQ();
  QCOMPARE(rq.RecordCount(), 1);
  QCOMPARE(rq.FieldByName("UrlapList12").AsFloat(), 2.5);
  ro->TorolBtnClick();
  QCOMPARE(rq.RecordCount(), 1);
  ro->close();
  QTRY_VERIFY_WITH_TIMEOUT(ro.isNull(), 5000);
}

void TestUrlapForm::page() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  test::TTestDb db(kind);
  TDm dm;
  QVERIFY(test::OpenFormProject(dm, dir.path(), db));
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrLap (ID, UrlapName) VALUES (7, 'Napló')"));
  dm.Connection.Exec(QStringLiteral(
      "INSERT INTO UrlapList (ID, UrlapID, Header, FieldType, Filter, FIndex) VALUES "
      "(3, 7, 'Egy', 3, 1, 1), (5, 7, 'Kettő', 5, 0, 2), (8, 7, 'Három', 2, 0, 3)"));
  TDataSet &forms = dm.DataSet(QStringLiteral("UrLapT"));
  TDataSet &items = dm.DataSet(QStringLiteral("UrLapListT"));
  forms.Open();
  items.SetIndexFieldNames(QStringLiteral("UrlapID;FIndex"));
  items.Open();

  TOperator op;
  int enterDesign = 0, opened = 0;
  QStringList designed, shown;
  TUrlapPageHooks hooks;
  hooks.EnterDesign = [&] { ++enterDesign; };
  hooks.OpenUrlap = [&](int id) { opened = id; };
  hooks.DesignReport = [&](const QString &file) { designed << file; };
  hooks.ShowMessage = [&](const QString &text) { shown << text; };
  TUrlapPage page(dm, op, hooks);
  const auto order = [&] {
    QStringList headers;
    for (items.First(); !items.Eof(); items.Next())
      headers << items.FieldByName("Header").AsString();
    return headers;
  };

  // The first item does not move up, nor the last down; the middle one does, and stays current.
  items.First();
  page.MoveItem(-1);
  QCOMPARE(order(), (QStringList{"Egy", "Kettő", "Három"}));
  items.Last();
  page.MoveItem(1);
  QCOMPARE(order(), (QStringList{"Egy", "Kettő", "Három"}));
  QVERIFY(items.Locate(QStringLiteral("ID"), 5));
  page.MoveItem(-1);
  QCOMPARE(items.FieldByName("ID").AsInteger(), 5);
  QCOMPARE(order(), (QStringList{"Kettő", "Egy", "Három"}));
  QCOMPARE(enterDesign, 0);

  // The template buttons build the tables (columns in the items' order) and open the designer.
  page.NyomtatvanyClick(2);
  QCOMPARE(enterDesign, 1);
  QCOMPARE(designed, QStringList{ProgramPath(QStringLiteral("Reports/Űrlap_7_2"))});
  QVERIFY(QFileInfo(ProgramPath(QStringLiteral("Reports"))).isDir());
  dm.ConnectData.Exec(QStringLiteral("INSERT INTO Urlap7 (ID, UrlapList3, UrlapList5, UrlapList8) VALUES (1, 1.5, 'a', 2)"));

  // Deleting an item: warned, its column gone, the others' data kept, the filter table as it was.
  QVERIFY(items.Locate(QStringLiteral("ID"), 3));
  page.TorolElemClick();
  QCOMPARE(shown, QStringList{QStringLiteral(
                      "Az elem törlésével, az űrlap táblázatban eddig rögzített oszlop adatok is törlődnek.")});
  QVERIFY(!items.Locate(QStringLiteral("ID"), 3));
  QCOMPARE(enterDesign, 2);
  QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT * FROM Urlap7"));
  QVERIFY(q.next());
  QCOMPARE(q.record().indexOf(QStringLiteral("UrlapList3")), -1);
  QCOMPARE(q.value(q.record().indexOf(db.IsPg() ? QStringLiteral("urlaplist5") : QStringLiteral("UrlapList5"))).toString(),
           QStringLiteral("a"));
  QSqlQuery f = dm.ConnectData.Exec(QStringLiteral("SELECT * FROM UrlapFilter7"));
  QVERIFY(f.record().indexOf(db.IsPg() ? QStringLiteral("urlaplist3") : QStringLiteral("UrlapList3")) >= 0);

  page.MegjelenitClick();
  QCOMPARE(opened, 7);
  QCOMPARE(enterDesign, 2);
}

QTEST_MAIN(TestUrlapForm)
#include "tst_urlapform.moc"
