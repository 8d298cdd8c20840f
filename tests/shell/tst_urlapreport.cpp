// The form reports: a form of 200 rows as PDF (its text read back), Excel, JPEG and RTF, as the
// e-mail attachment makes them; the template file written, read and refused when broken.
#include "Dm.h"
#include "DmUrlap.h"
#include "ErrorLog.h"
#include "MemTable.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "TestDb.h"
#include "UrlapFixture.h"
#include "UrlapReport.h"
#include "UrlapReportUi.h"
#include "XlsxReader.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QtTest>

using namespace tarvindo;

// The exports run against a database, once for each backend, while the template and editor tests
// need only a temporary folder and a table in memory.
class TestUrlapReport : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { test::TPgTestDatabase::Drop(); }
  void exports_data();
  void exports();
  void templateFile();
  void previewAndEditor();
};

void TestUrlapReport::exports_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

void TestUrlapReport::exports() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("LOG"));
  test::TTestDb db(kind);
  TDm dm;
  QVERIFY(test::OpenFormProject(dm, dir.path(), db));
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrLap (ID, UrlapName, DefIntervall) VALUES (4, 'Műszaknapló', 1)"));
  dm.Connection.Exec(QStringLiteral("INSERT INTO UrlapList (ID, UrlapID, Header, FieldType, FieldSize, Filter, FIndex) "
                                    "VALUES (1, 4, 'Tétel', 5, 30, 0, 1), (2, 4, 'Mennyiség', 2, 0, 0, 2)"));
  {
    // Only the creation of Urlap4 is wanted here. The table objects are released at the end of the
    // block, before rows are written by plain SQL; the export is later given just the data module
    // and the form's ID.
    std::unique_ptr<TSqlTable> t, f;
    TUrlapReportLinks links;
    QVERIFY(MakeUrlapTable(dm, 4, dm.DataSet(QStringLiteral("UrLapT")), dm.DataSet(QStringLiteral("UrLapListT")), t,
                           f, links));
  }
  // Rows lie one second apart, from 01:00:01 to 01:03:20 today, so their order in time is also
  // their order by number.
  const QDateTime at(QDate::currentDate(), QTime(1, 0));
  // One transaction for all 200 rows; otherwise SQLite would commit each insert separately, which
  // is slow.
  dm.ConnectData.Exec(QStringLiteral("BEGIN"));
  for (int i = 1; i <= 200; ++i) {
    QSqlQuery q(dm.ConnectData.Database());
    q.prepare(QStringLiteral("INSERT INTO Urlap4 (Idopont, UrlapList1, UrlapList2) VALUES (?, ?, ?)"));
    q.addBindValue(DateTimeStorageText(at.addSecs(i)));
    // Padded to three digits, 7 becomes "sor007". Without the padding a search for "sor1" would
    // also be satisfied by "sor10" or "sor100".
    q.addBindValue(QStringLiteral("sor%1").arg(i, 3, 10, QLatin1Char('0')));
    q.addBindValue(i);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
  }
  dm.ConnectData.Exec(QStringLiteral("COMMIT"));

  const QString pdf = dir.filePath(QStringLiteral("u.pdf"));
  // The third argument picks the format: 0 is PDF, 1 Excel, 2 JPEG and 3 RTF.
  ExportUrlapReport(dm, 4, 0, pdf);
  QPdfDocument doc;
  QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
  QVERIFY(doc.pageCount() > 2);
  // The text of all pages is joined, since the test does not know on which page a row lands. The
  // first, a middle and the last row are then looked for.
  QString all;
  for (int page = 0; page < doc.pageCount(); ++page)
    all += doc.getAllText(page).text() + QLatin1Char('\n');
  for (const char *expected : {"Műszaknapló", "Tétel", "Mennyiség", "sor001", "sor100", "sor200"})
    QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
  // Both %1 are replaced by the same number, so with five pages this looks for "5 / 5. oldal", the
  // mark of the last page.
  QVERIFY(all.contains(QStringLiteral("%1 / %1. oldal").arg(doc.pageCount())));

  const QString xlsx = dir.filePath(QStringLiteral("u.xlsx"));
  ExportUrlapReport(dm, 4, 1, xlsx);
  TXlsxReader book;
  QCOMPARE(book.Open(xlsx), QString());
  QList<QStringList> sheet;
  QCOMPARE(book.ReadSheet(book.SheetNames().value(0), sheet), QString());
  // 200 rows and the titles, which puts the last row at index 200.
  QCOMPARE(sheet.size(), 201);
  QCOMPARE(sheet.value(0), (QStringList{"Időpont", "Tétel", "Mennyiség"}));
  QCOMPARE(sheet.value(200).value(1), QStringLiteral("sor200"));

  const QString jpg = dir.filePath(QStringLiteral("u.jpg"));
  ExportUrlapReport(dm, 4, 2, jpg);
  QImage image;
  QVERIFY(image.load(jpg, "JPG"));
  // An A4 page is only about 1.41 times as tall as it is wide, so a ratio above 2 means the image
  // holds more than one page.
  QVERIFY(image.height() > 2 * image.width());

  const QString rtf = dir.filePath(QStringLiteral("u.rtf"));
  ExportUrlapReport(dm, 4, 3, rtf);
  QFile f(rtf);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  QVERIFY(text.startsWith("{\\rtf1"));
  // One \row closes each table row, the titles included. The \trowd that opens a row does not
  // match, because its backslash is followed by "t".
  QCOMPARE(text.count("\\row"), 201);
  QVERIFY(text.contains("\\intbl sor137\\cell"));
  // RTF writes a non-ASCII letter as its decimal code with a fallback character: 369 is ű and 243
  // is ó.
  QVERIFY(text.contains("M\\u369?szaknapl\\u243?"));
}

void TestUrlapReport::templateFile() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Űrlap_4_1") + TUrlapTemplate::Extension);
  TUrlapTemplate t;
  t.title = QStringLiteral("Napi {jelentés}");
  // Deliberately not in table order, since the template must keep the order of the columns as well
  // as the choice.
  t.columns = QStringList{"UrlapList2", "Idopont"};
  t.landscape = true;
  t.footer = QStringLiteral("Aláírás");
  // Save and Load return the error text, so an empty string means success.
  QCOMPARE(t.Save(file), QString());
  // A fresh object, so that every value compared below must have come from the file.
  TUrlapTemplate back;
  QCOMPARE(back.Load(file), QString());
  QCOMPARE(back.title, t.title);
  QCOMPARE(back.columns, t.columns);
  QVERIFY(back.landscape);
  QCOMPARE(back.footer, t.footer);

  QFile broken(file);
  // Opening for writing empties the file, so the valid template is fully replaced. It has to be
  // closed before Load, or the text could still sit in the buffer.
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("<report/>");
  broken.close();
  QVERIFY(back.Load(file).startsWith(QStringLiteral("Hibás nyomtatvány: ")));
}

void TestUrlapReport::previewAndEditor() {
  QTemporaryDir dir;
  TMemTable rows(TTableDef{QStringLiteral("Urlap1"),
                           {TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer),
                            TFieldDef::Make(QStringLiteral("Idopont"), TFieldType::DateTime),
                            TFieldDef::Make(QStringLiteral("UrlapList1"), TFieldType::String, 20),
                            TFieldDef::Make(QStringLiteral("UrlapList2"), TFieldType::Float)},
                           {}});
  rows.Open();
  rows.Append();
  rows.FieldByName("ID").SetAsInteger(1);
  rows.FieldByName("UrlapList1").SetAsString(QStringLiteral("első sor"));
  rows.FieldByName("UrlapList2").SetAsFloat(1.5);
  rows.Post();
  TUrlapReportLinks links;
  // Only a pointer is handed over, so "rows" must outlive "reports"; it is declared first for that
  // reason.
  links.table.dataSet = &rows;
  links.table.aliases = {{"ID", "ID"}, {"Idopont", "Időpont"}, {"UrlapList1", "Tétel"}, {"UrlapList2", "Súly"}};
  TUrlapReports reports(links);
  QStringList told;
  reports.ShowMessage = [&](const QString &text) { told << text; };
  const QString base = dir.filePath(QStringLiteral("Űrlap_1_1"));

  // No template: no preview; the editor starts from every visible column and saves what it shows.
  QVERIFY(!reports.FreeRep(base));
  QStringList offered;
  // Stands in for the user at the editor. The offered columns are noted before anything is
  // changed.
  reports.RunEditor = [&](TUrlapTemplateEditor &e) {
    for (int i = 0; i < e.ColumnList->count(); ++i)
      offered << e.ColumnList->item(i)->text() + (e.ColumnList->item(i)->checkState() == Qt::Checked ? "+" : "-");
    // Row 2 is "Súly". Moved up one, it leaves "Tétel" at index 2, and that is the column
    // unchecked next, so Idopont and UrlapList2 remain in this order.
    e.ColumnList->setCurrentRow(2);
    e.MoveColumn(-1);
    e.ColumnList->item(2)->setCheckState(Qt::Unchecked);
    e.TitleEdit->setText(QStringLiteral("Mérések"));
    // True confirms the editor, and the template is saved.
    return true;
  };
  reports.DesignReport(base);
  QCOMPARE(offered, (QStringList{"Időpont+", "Tétel+", "Súly+", "ID-"}));
  TUrlapTemplate saved;
  QCOMPARE(saved.Load(base + TUrlapTemplate::Extension), QString());
  QCOMPARE(saved.columns, (QStringList{"Idopont", "UrlapList2"}));
  QCOMPARE(saved.title, QStringLiteral("Mérések"));

  // The preview draws the saved template's pages.
  const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
  // Replaces the preview window by a PDF file. Format and file name must be set before "paint"
  // starts drawing on the printer.
  reports.PrintPreview = [&](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    paint(&printer);
  };
  QVERIFY(reports.FreeRep(base));
  QPdfDocument doc;
  QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
  const QString text = doc.getAllText(0).text();
  // "Tétel" must be missing because its column was unchecked in the editor.
  QVERIFY2(text.contains(QStringLiteral("Mérések")) && text.contains(QStringLiteral("Súly")) &&
               text.contains(QStringLiteral("1.5")) && !text.contains(QStringLiteral("Tétel")),
           qPrintable(text));
  // Covers the whole test: even the preview refused for want of a template showed no message.
  QCOMPARE(told, QStringList());
}

QTEST_MAIN(TestUrlapReport)
#include "tst_urlapreport.moc"
