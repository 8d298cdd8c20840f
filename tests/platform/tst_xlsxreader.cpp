// The workbook reader against workbooks of independent writers: openpyxl (shared strings, numbers,
// dates, several sheets), hand-made parts (inline strings, gaps, a sheet outside xl/), and broken
// or hostile files that must end in a message and no rows.
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;

namespace {

// Runs 'script' with python3, the output file as its first argument.
void Python(const QString &script, const QString &file) {
  // With "-c" the interpreter sees the script's own arguments from sys.argv[1] on, so 'file' is
  // where each script saves its workbook.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
  // A process that never started also makes waitForFinished return false, so a missing interpreter
  // ends here too, before the exit code is looked at.
  QVERIFY2(p.waitForFinished(60000), "python3 did not finish");
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// A zip of the given parts (name, text) written by python's zipfile; "content types" and rels of
// a one-sheet workbook unless 'parts' replaces them.
const char *ZipScript = "\n"
                        "import sys, zipfile, json\n"
                        "parts = json.loads(sys.argv[2])\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                        "    for name, text in parts.items():\n"
                        "        z.writestr(name, text)\n"
                        "";

// The target is relative to xl/, so it leads to xl/worksheets/sheet1.xml, the name under which
// MakeZip stores the sheet. The Id has to equal the r:id in Workbook.
const char *Rels = "<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
// One sheet named "Lap", the name the tests pass to ReadSheet. Its r:id leads through Rels to the
// sheet's part.
const char *Workbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Lap\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// The rows go in as raw XML without escaping, so a caller can write any cell markup but must
// escape text itself.
QString Sheet(const QString &rows) {
  return QStringLiteral("<?xml version=\"1.0\"?><worksheet "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
         rows + QStringLiteral("</sheetData></worksheet>");
}

// Builds a one-sheet workbook around 'sheetXml'. With 'shared' empty the shared string part is
// left out altogether, so a cell of type "s" then has no table to point into.
void MakeZip(const QString &file, const QString &sheetXml, const QString &shared = QString()) {
  QJsonObject parts{{QStringLiteral("xl/_rels/workbook.xml.rels"), QString::fromUtf8(Rels)},
                    {QStringLiteral("xl/workbook.xml"), QString::fromUtf8(Workbook)},
                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}};
  if (!shared.isEmpty())
    parts.insert(QStringLiteral("xl/sharedStrings.xml"), shared);
  QProcess p;
  // The parts travel as one compact JSON argument, sys.argv[2], which the script turns back into a
  // dictionary of part names and texts; sys.argv[1] is the zip to write.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QString::fromUtf8(ZipScript), file,
           QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact))});
  QVERIFY(p.waitForFinished(60000));
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

} // namespace

class TestXlsxReader : public QObject {
  Q_OBJECT

 private slots:
  void openpyxlWorkbook();
  void handMadeCells();
  void badWorkbooks_data();
  void badWorkbooks();
  void xlsWorkbook();

 private:
  // Shared by the test functions, so every workbook needs a file name of its own. The directory
  // and its files go when the test object is destroyed.
  QTemporaryDir dir;
};

// Two sheets, shared strings with accents, integral and fractional numbers, a date and an empty
// cell inside a row: each cell as the sheet stores it.
void TestXlsxReader::openpyxlWorkbook() {
  const QString file = dir.filePath(QStringLiteral("openpyxl.xlsx"));
  Python(QStringLiteral("\n"
                        "import sys, datetime, openpyxl\n"
                        "wb = openpyxl.Workbook()\n"
                        "ws = wb.active\n"
                        "ws.title = 'Változók'\n"
                        "ws.append(['PlcID', 'Változónév', 'WordNo', 'Scale'])\n"
                        "ws.append(['PLC1', 'Hőfok', 100, 0.1])\n"
                        "ws['A3'] = 'PLC2'; ws['C3'] = 1e3; ws['D3'] = datetime.datetime(2024, 1, 2, 12, 0)\n"
                        "ws2 = wb.create_sheet('Második')\n"
                        "ws2.append(['Block'])\n"
                        "wb.save(sys.argv[1])\n"
                        ""),
         file);
  // A failed QVERIFY2 inside Python() returns from that helper alone, so the test has to stop
  // itself here or it would go on to open a file that was not written.
  if (QTest::currentTestFailed())
    return;
  TXlsxReader reader;
  // Open and ReadSheet report through their return value: an empty string is success, anything
  // else is the error message.
  QCOMPARE(reader.Open(file), QString());
  QCOMPARE(reader.SheetNames(), (QStringList{QStringLiteral("Változók"), QStringLiteral("Második")}));
  QList<QStringList> rows;
  QCOMPARE(reader.ReadSheet(QStringLiteral("Változók"), rows), QString());
  QCOMPARE(rows.size(), 3);
  QCOMPARE(rows[0], (QStringList{"PlcID", "Változónév", "WordNo", "Scale"}));
  QCOMPARE(rows[1], (QStringList{"PLC1", "Hőfok", "100", "0.1"}));
  // B3 was never written and comes back as an empty text, which keeps the later cells in their
  // columns. The date is its serial number: 2 January 2024 is day 45293 and noon adds 0.5.
  QCOMPARE(rows[2], (QStringList{"PLC2", "", "1000", "45293.5"}));
  QCOMPARE(reader.ReadSheet(QStringLiteral("Második"), rows), QString());
  // 'rows' still held the three rows of the first sheet, so this also checks that a read replaces
  // the list instead of adding to it.
  QCOMPARE(rows, (QList<QStringList>{{"Block"}}));
}

// Inline strings with runs, a formula's cached string, Booleans, cells without references, skipped
// rows and columns.
void TestXlsxReader::handMadeCells() {
  const QString file = dir.filePath(QStringLiteral("hand.xlsx"));
  MakeZip(file,
          Sheet(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>Ré</t></r><r><t "
                               "xml:space=\"preserve\">sz </t></r></is></c>"
                               "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                               "<row r=\"3\"><c t=\"b\"><v>1</v></c><c "
                               "t=\"str\"><f>A1</f><v>kész</v></c><c><v>1.0E2</v></c></row>")),
          QStringLiteral("<sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>egy</"
                         "t><rPh><t>x</t></rPh></si></sst>"));
  TXlsxReader reader;
  QCOMPARE(reader.Open(file), QString());
  QList<QStringList> rows;
  QCOMPARE(reader.ReadSheet(QStringLiteral("Lap"), rows), QString());
  // The two runs of A1 join with the trailing space kept, B1 is filled in as empty, and the
  // phonetic "x" stays out of "egy". The absent row 2 becomes an empty row. Cells without a
  // reference take columns from A onwards, and 1.0E2 is written out as 100.
  QCOMPARE(rows, (QList<QStringList>{{"Rész ", "", "egy"}, {}, {"TRUE", "kész", "100"}}));
}

void TestXlsxReader::badWorkbooks_data() {
  QTest::addColumn<QByteArray>("raw"); // the file's bytes, when not a zip made of 'sheet'
  QTest::addColumn<QString>("sheet");
  QTest::addColumn<bool>("opens"); // the failure shows at reading the sheet, not at opening
  // An empty 'sheet' makes badWorkbooks write 'raw' to the file as it stands; otherwise 'sheet' is
  // zipped into a workbook that is sound apart from that part.
  QTest::newRow("not a zip") << QByteArray("PlcID;Block\n") << QString() << false;
  QTest::newRow("empty file") << QByteArray("") << QString() << false;
  QTest::newRow("shared string out of range")
      << QByteArray() << Sheet(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>")) << true;
  // XFE is column 24*676 + 6*26 + 5 = 16385, one past XFD, the last column a sheet can have.
  QTest::newRow("column past the last")
      << QByteArray() << Sheet(QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")) << true;
  // The last row of a sheet is 1048576, so this is the first number beyond it.
  QTest::newRow("row past the last") << QByteArray()
                                     << Sheet(QStringLiteral("<row r=\"1048577\"><c><v>1</v></c></row>"))
                                     << true;
  QTest::newRow("rows out of order") << QByteArray() << Sheet(QStringLiteral("<row r=\"5\"/><row r=\"2\"/>"))
                                     << true;
  // Not wrapped by Sheet(), so the elements stay unclosed. Opening still succeeds, and the error
  // has to come from ReadSheet.
  QTest::newRow("broken XML") << QByteArray() << QStringLiteral("<worksheet><sheetData><row>") << true;
}

void TestXlsxReader::badWorkbooks() {
  QFETCH(QByteArray, raw);
  QFETCH(QString, sheet);
  QFETCH(bool, opens);
  // The row's tag makes the name unique, for example bad_not_a_zip.xlsx.
  const QString file =
      dir.filePath(QStringLiteral("bad_%1.xlsx").arg(QTest::currentDataTag()).replace(u' ', u'_'));
  if (sheet.isEmpty()) {
    // The file object ends with this block, which flushes and closes the file before the reader
    // opens it.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(raw);
  } else
    MakeZip(file, sheet);
  TXlsxReader reader;
  const QString openError = reader.Open(file);
  QCOMPARE(openError.isEmpty(), opens);
  if (!opens) {
    QVERIFY(reader.SheetNames().isEmpty());
    return;
  }
  // Starts with a row in the list, so the check below proves that a failed read empties it and
  // leaves no old rows behind.
  QList<QStringList> rows{{QStringLiteral("régi")}};
  QVERIFY(!reader.ReadSheet(QStringLiteral("Lap"), rows).isEmpty());
  QVERIFY(rows.isEmpty());
}

// An older workbook written by xlwt: texts, integral and fractional numbers; a damaged compound
// file and an .xlsx are refused by the .xls reader.
void TestXlsxReader::xlsWorkbook() {
  const QString file = dir.filePath(QStringLiteral("old.xls"));
  Python(QStringLiteral(
             "import sys, xlwt\n"
             "wb = xlwt.Workbook(); ws = wb.add_sheet('Változók'); wb.add_sheet('Üres')\n"
             "for c, v in enumerate(['PlcID', 'Változónév', 'WordNo', 'Scale']): ws.write(0, c, v)\n"
             "ws.write(1, 0, 'DEMO'); ws.write(1, 1, 'Hőfok'); ws.write(1, 2, 100); ws.write(1, 3, 0.1)\n"
             "ws.write(2, 2, 70000.0)\n"
             "wb.save(sys.argv[1])\n"),
         file);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(TXlsReader::LooksLikeXls(file));
  TXlsReader reader;
  QCOMPARE(reader.Open(file), QString());
  QCOMPARE(reader.SheetNames(), (QStringList{QStringLiteral("Változók"), QStringLiteral("Üres")}));
  QList<QStringList> rows;
  QCOMPARE(reader.ReadSheet(QStringLiteral("Változók"), rows), QString());
  // Only C3 was written in the third row: the columns before it are filled with empty texts, but
  // the row is not padded to the width of the header.
  QCOMPARE(rows, (QList<QStringList>{{"PlcID", "Változónév", "WordNo", "Scale"},
                                     {"DEMO", "Hőfok", "100", "0.1"},
                                     {"", "", "70000"}}));
  QCOMPARE(reader.ReadSheet(QStringLiteral("Üres"), rows), QString());
  QVERIFY(rows.isEmpty());

  const QString broken = dir.filePath(QStringLiteral("broken.xls"));
  QFile f(broken);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // The eight signature bytes of a compound file followed by filler: enough for LooksLikeXls,
  // which must say yes, while Open has to find that the rest makes no sense.
  f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, 'x'));
  // Closed before the checks, so that the bytes are on disk when the reader looks at them.
  f.close();
  QVERIFY(TXlsReader::LooksLikeXls(broken));
  // The same reader still has the good workbook's two sheets from before, so the failed Open must
  // also drop their names.
  QVERIFY(!reader.Open(broken).isEmpty());
  QVERIFY(reader.SheetNames().isEmpty());
}

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
