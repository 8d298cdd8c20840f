// The variable import from workbook sheets on a real project: an exported variable list imports
// back without any mapping (names moved to the next free one), names of PLCs, types and spaces
// are looked up without case with their fallbacks, overrides win, and bad cells leave their column
// empty while refused rows are dropped.
#include "DataSetModel.h"
#include "ExcelImport.h"
#include "GridXlsx.h"
#include "VarsProject.h"
#include "XlsxReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// One test takes the whole way: variables are shown through a grid model, written to a workbook,
// read back as rows of text and imported next to the originals. The other leaves the workbook out
// and gives ImportExcelRows a header and a single row directly. In both, MapRecognisedHeaders
// fills the mapping from the header before the import, and Describe() turns a stored variable into
// one line of text to compare.
class TestExcelImport : public QObject {
  Q_OBJECT

 private slots:
  void exportedListImportsBack();
  void cellsAndOverrides_data();
  void cellsAndOverrides();

 private:
  // The directory and the workbook in it are deleted with the test object.
  QTemporaryDir dir;
};

namespace {

// The variable of 'block' and 'name' as "PlcID TypeI FCode WordNo BitNo Scale SaveFlag WriteToPlc";
// empty without one.
QString Describe(TVarsProject &v, const QString &block, const QString &name) {
  // Locate moves the current record of the project's own dataset, so a caller cannot count on its
  // earlier position. A null field is given as "-", which keeps it apart from an empty text and
  // from -1.
  TDataSet &vs = v.T("ValuesSetsT");
  if (!vs.Locate(QStringLiteral("Block;ValueName"), {block, name}))
    return {};
  QStringList parts;
  for (const char *f :
       {"PlcID", "TypeI", "FCode", "WordNo", "BitNo", "Scale", "SaveFlag", "WriteToPlc", "LongName"}) {
    const TField &field = vs.FieldByName(QString::fromLatin1(f));
    parts << (field.IsNull() ? QStringLiteral("-") : field.AsString());
  }
  return parts.join(u' ');
}

} // namespace

void TestExcelImport::exportedListImportsBack() {
  TVarsProject v;
  TDataSet &plcs = v.T("PlcT");
  // Temp5 goes on a second PLC, so its PLC has to survive as a name in the sheet and be turned
  // back into an ID.
  plcs.Append();
  plcs.FieldByName("Name").SetAsString(QStringLiteral("Második"));
  plcs.Post();
  const int plc2 = plcs.FieldByName("ID").AsInteger();
  // The dataset leaves the new PLC before the import asks for the current one; otherwise the
  // fallback could hide a failed name lookup.
  plcs.First();
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Temp5"), 10,
           {{"PlcID", plc2},
            {"TypeI", 3},
            {"Scale", 0.1},
            {"BitNo", -1},
            {"WriteToPlc", false},
            {"LongName", QStringLiteral("Hőfok")}});
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Szint"), 11, {{"WriteToPlc", true}, {"TypeI", 1}, {"BitNo", 4}});
  const QString before = Describe(v, "Tank", "Temp5");
  const QString before2 = Describe(v, "Tank", "Szint");

  // The grid's columns and display texts, as the variables page exports them.
  TDataSetModel model(&v.T("ValuesSetsT"));
  // These lookups make the model show names in place of the stored keys, so the sheet holds texts
  // that the import must look up again.
  model.SetDisplayLookup("PlcID", &v.T("PlcT"), "ID", "Name");
  model.SetDisplayLookup("TypeI", &v.T("ValueTypeT"), "ID", "ValueType");
  model.SetDisplayLookup("FCode", &v.T("FCodeT"), "FCode", "Name");
  model.SetDisplayLookup("SaveFlag", &v.T("SaveFlagT"), "SaveFlag", "SaveFlagStr");
  QList<int> columns;
  for (int c = 0; c < model.columnCount(); ++c)
    columns << c;
  const QString file = dir.filePath("export.xlsx");
  QCOMPARE(WriteGridXlsx(file, model, columns), QString());

  TXlsxReader reader;
  QCOMPARE(reader.Open(file), QString());
  QList<QStringList> rows;
  QCOMPARE(reader.ReadSheet(reader.SheetNames().value(0), rows), QString());
  QVERIFY(rows.size() > 2);
  // Taking the header out leaves data rows only, so rows.size() can be compared with the import's
  // count below.
  const QStringList header = rows.takeFirst();
  QVERIFY(header.contains("Változónév") && header.contains("Hosszú név"));
  TExcelMapping mapping;
  MapRecognisedHeaders(header, mapping);
  // Every field a mapping can hold must be recognised from the exported captions; a renamed
  // caption fails here and not as a lost value later.
  QCOMPARE(mapping.Columns.size(), TExcelMapping::ColumnFields().size());
  const int count = v.T("ValuesSetsT").RecordCount();
  QCOMPARE(ImportExcelRows(*v.p.dm, header, rows, mapping, {CurrentPlcId(*v.p.dm), {}, {}, {}}), rows.size());
  // All the names are taken by the originals, yet no row is refused: each gets a new name, so the
  // table doubles. Temp5 continues as Temp6, and Szint, which has no number, as Szint2.
  QCOMPARE(v.T("ValuesSetsT").RecordCount(), count * 2);
  QCOMPARE(Describe(v, "Tank", "Temp6"), before);
  QCOMPARE(Describe(v, "Tank", "Szint2"), before2);
}

void TestExcelImport::cellsAndOverrides_data() {
  // A sheet of the header "PlcID;Block;Változónév;TypeI;FCode;WordNo;Scale;WriteToPlc" and one row.
  QTest::addColumn<QString>("row");
  QTest::addColumn<QVariantMap>("overrides");
  QTest::addColumn<QString>("expected"); // Block.Name: Describe(), or empty: no row
  // In Describe()'s order: PLC 1, type 2, space 3, word 100, no bit, scale 0.5, no save flag,
  // writable, no long name.
  const QString ok = "1 2 3 100 - 0.5 - True -";
  QTest::newRow("names without case")
      << "demo;B;V;word   16BIT;%mw;100;0.5;yes" << QVariantMap() << "B.V:" + ok;
  QTest::newRow("unknown PLC: the current one")
      << "Nincs;B;V;Word   16bit;%MW;100;0.5;T" << QVariantMap() << "B.V:" + ok;
  // The unknown type name gives 2, the same number as the fallback passed in, the scale that is no
  // number ends as 1, and "nem" is read as no.
  QTest::newRow("bad cells stay empty")
      << "DEMO;B;V;ismeretlen;%MW;100;fél;nem" << QVariantMap() << "B.V:1 2 3 100 - 1 - False -";
  QTest::newRow("block override wins")
      << "DEMO;B;V;Word   16bit;%MW;100;0.5;Y" << QVariantMap{{"OBlock", "Kazán"}} << "Kazán.V:" + ok;
  QTest::newRow("write override wins")
      << "DEMO;B;V;Word   16bit;%MW;100;0.5;Y" << QVariantMap{{"OWriteToPlc", false}}
      << "B.V:1 2 3 100 - 0.5 - False -";
  QTest::newRow("refused row dropped") << "DEMO;B;;Word   16bit;%MW;100;0.5;Y" << QVariantMap() << "";
}

void TestExcelImport::cellsAndOverrides() {
  QFETCH(QString, row);
  QFETCH(QVariantMap, overrides);
  QFETCH(QString, expected);
  TVarsProject v;
  // The rows name this PLC and expect ID 1, so the premise is checked first.
  QCOMPARE(v.T("PlcT").FieldByName("Name").AsString(), QStringLiteral("DEMO"));
  const QStringList header =
      QString("PlcID;Block;Változónév;TypeI;FCode;WordNo;Scale;WriteToPlc").split(u';');
  TExcelMapping mapping;
  MapRecognisedHeaders(header, mapping);
  // A missing key gives an invalid QVariant, which is no override, while a stored false is a valid
  // one. That is how "write override wins" can turn a Y into False.
  mapping.OBlock = overrides.value("OBlock");
  mapping.OWriteToPlc = overrides.value("OWriteToPlc");
  const int count = v.T("ValuesSetsT").RecordCount();
  const int added =
      ImportExcelRows(*v.p.dm, header, {row.split(u';')}, mapping, {CurrentPlcId(*v.p.dm), 2, 3, -1});
  QCOMPARE(added, expected.isEmpty() ? 0 : 1);
  QCOMPARE(v.T("ValuesSetsT").RecordCount(), count + added);
  // The name is cut at the colon after the first dot because the description has dots of its own:
  // "B.V:1 2 3 100 - 0.5" gives B, V and the rest.
  if (!expected.isEmpty())
    QCOMPARE(Describe(v, expected.section(u'.', 0, 0), expected.section(u'.', 1).section(u':', 0, 0)),
             expected.section(u':', 1));
}

QTEST_GUILESS_MAIN(TestExcelImport)
#include "tst_excelimport.moc"
