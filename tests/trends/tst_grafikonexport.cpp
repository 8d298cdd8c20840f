// The CSV export of the drawn page: the rows of the visible titled lines merged by time, changes
// only, each cell carrying its line's last value (0 before its first), the user's decimal
// separator, Windows-1250 text with CR LF, the overwrite question, and a name of another extension
// writing nothing.
#include "GrafikonChartFixture.h"
#include "GrafikonExport.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QFile>
#include <QStringDecoder>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Rows of variable 'id' at the given minutes after 10:00.
void AddRows(TFixture &f, int id, const QList<QPair<int, double>> &rows) {
  // The history table must exist already, so call AddVar for the variable first. Times are bound
  // in the form the engine stores, which the dialect decides.
  TConnection &c = f.dm->ConnectData;
  for (const auto &[minute, value] : rows)
    c.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
               .arg(HistoryTableName(id, c.Dialect()), QuoteIdent(QStringLiteral("Idopont"), c.Dialect()),
                    QuoteIdent(QStringLiteral("AValue"), c.Dialect())),
           {StorageValue(TFieldType::DateTime, kStart.addSecs(60 * minute), c.Dialect()), value});
}

// A file that cannot be opened gives "(none)", which tells an export that wrote nothing from one
// that wrote an empty file.
QByteArray Read(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

class TestGrafikonExport : public QObject {
  Q_OBJECT

 private slots:
  // exportFile changes the default locale of the whole process, so it is set back to "C" at the
  // end.
  void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
  void exportFile_data();
  void exportFile();
  void overwrite_data();
  void overwrite();
  void titles();
};

void TestGrafikonExport::exportFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("change"); // done to the drawn series before the export
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QByteArray>("file");

  // "Nyomás" changes at 10:00 and 10:05 (and repeats 3 at 10:10), "Szint" at 10:02.
  const QByteArray three = "Idopont;Nyomás;Szint;\r\n"
                           "10-03-2026 10:00:00;1.000;0.000;\r\n"
                           "10-03-2026 10:02:00;1.000;12.500;\r\n"
                           "10-03-2026 10:05:00;3.000;12.500;\r\n";
  // At 10:00 "Szint" has no value yet and gets 0.000; at 10:02 "Nyomás" carries its 1 on. The
  // sample at 10:10 repeats 3, changes nothing and so makes no row.
  QTest::newRow("three rows") << "ki.csv" << "" << "C" << three;
  QTest::newRow("upper-case extension") << "ki.CSV" << "" << "C" << three;
  // Only the decimal separator follows the locale. The cells are still parted by semicolons, so a
  // decimal comma cannot split one.
  QTest::newRow("decimal comma") << "ki.csv" << "" << "hu_HU"
                                 << QByteArray("Idopont;Nyomás;Szint;\r\n"
                                               "10-03-2026 10:00:00;1,000;0,000;\r\n"
                                               "10-03-2026 10:02:00;1,000;12,500;\r\n"
                                               "10-03-2026 10:05:00;3,000;12,500;\r\n");
  // The name is chosen as usual, but no file appears, so Read returns its "(none)".
  QTest::newRow("another extension") << "ki.txt" << "" << "C" << QByteArray("(none)");
  // With the hidden line its column goes and also the 10:02 row, which only that line had caused.
  QTest::newRow("hidden line") << "ki.csv" << "hide" << "C"
                               << QByteArray("Idopont;Nyomás;\r\n"
                                             "10-03-2026 10:00:00;1.000;\r\n"
                                             "10-03-2026 10:05:00;3.000;\r\n");
  QTest::newRow("line without a title") << "ki.csv" << "untitle" << "C"
                                        << QByteArray("Idopont;Nyomás;\r\n"
                                                      "10-03-2026 10:00:00;1.000;\r\n"
                                                      "10-03-2026 10:05:00;3.000;\r\n");
  // Both columns stay, told apart by the number added to the second title.
  QTest::newRow("one title twice") << "ki.csv" << "same" << "C"
                                   << QByteArray("Idopont;Nyomás;Nyomás (2);\r\n"
                                                 "10-03-2026 10:00:00;1.000;0.000;\r\n"
                                                 "10-03-2026 10:02:00;1.000;12.500;\r\n"
                                                 "10-03-2026 10:05:00;3.000;12.500;\r\n");
}

void TestGrafikonExport::exportFile() {
  QFETCH(QString, name);
  QFETCH(QString, change);
  QFETCH(QString, locale);
  QFETCH(QByteArray, file);
  // Set before the export, which takes its decimal separator from the default locale.
  QLocale::setDefault(QLocale(locale));
  TFixture f(QStringLiteral("sqlite"));
  const int a = f.AddVar(QStringLiteral("Nyomás"), {});
  const int b = f.AddVar(QStringLiteral("Szint"), {});
  AddRows(f, a, {{0, 1}, {5, 3}, {10, 3}});
  AddRows(f, b, {{2, 12.5}});
  f.AddLine(a);
  f.AddLine(b);
  f.drawing->StartGrafikonBtnClick();
  // Makes sure that at(1) below is the line of "Szint", the one each change is applied to.
  QCOMPARE(f.Series().size(), 2);
  QAbstractSeries *second = f.Series().at(1);
  // Changes the drawn series only, not the stored lines: the export has to go by what the chart
  // shows now.
  if (change == QLatin1String("hide"))
    f.Chart().SetActive(second, false);
  else if (change == QLatin1String("untitle"))
    second->setName(QString());
  else if (change == QLatin1String("same"))
    second->setName(QStringLiteral("Nyomás"));
  const QString path = f.dir.filePath(name);
  QString asked;
  // Stands in for the file dialog: notes the name offered and answers with the row's path.
  f.drawing->AskExportFile = [&](const QString &preset) {
    asked = preset;
    return path;
  };
  f.drawing->ConfirmOverwrite = [](const QString &) { return true; };

  f.drawing->GrafikonExportBtnClick();

  QStringDecoder decoder("windows-1250");
  // Decoded back to text, so the expected rows can be written as plain UTF-8 literals; "(none)" is
  // ASCII and comes through unchanged.
  const QString text = decoder.decode(Read(path));
  QCOMPARE(text, QString::fromUtf8(file));
  // The text is Windows-1250: "á" is one byte.
  if (file != "(none)")
    QVERIFY(Read(path).contains("Nyom\xe1s"));
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
  // No name was stored before this export, so the dialog is offered an empty one.
  QCOMPARE(asked, QString());
  // The chosen name is kept for the next export, and this holds for every row, the one with the
  // other extension included.
  QCOMPARE(TIniFile(ProgramIniPath()).ReadString(QStringLiteral("CsvExport"), QStringLiteral("FileName"), QString()),
           path);
}

void TestGrafikonExport::overwrite_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("yes") << true;
  QTest::newRow("no") << false;
}

void TestGrafikonExport::overwrite() {
  QFETCH(bool, yes);
  TFixture f(QStringLiteral("sqlite"));
  const int a = f.AddVar(QStringLiteral("Nyomás"), {});
  AddRows(f, a, {{0, 1}});
  f.AddLine(a);
  f.drawing->StartGrafikonBtnClick();
  const QString path = f.dir.filePath(QStringLiteral("ki.csv"));
  {
    // The block closes the file before the export, so its old content is on disk when the export
    // finds it.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("régi");
  }
  // Stored as if by an earlier export; it has to come back as the name offered to AskExportFile.
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("CsvExport"), QStringLiteral("FileName"), path);
  QString preset;
  QString question;
  f.drawing->AskExportFile = [&](const QString &p) {
    preset = p;
    return path;
  };
  // Notes the question and gives the row's answer.
  f.drawing->ConfirmOverwrite = [&](const QString &text) {
    question = text;
    return yes;
  };

  f.drawing->GrafikonExportBtnClick();

  QCOMPARE(preset, path);
  QCOMPARE(question, QStringLiteral("A fájl már létezik. Felülírható?\r") + path);
  // After "no" the old bytes stand untouched; after "yes" nothing of them is left. The expected
  // bytes are compared raw, so this also checks the encoding and the line ends.
  QCOMPARE(Read(path), yes ? QByteArray("Idopont;Nyom\xe1s;\r\n10-03-2026 10:00:00;1.000;\r\n") : QByteArray("régi"));
}

void TestGrafikonExport::titles() {
  // Counted per title: the first "A" stays bare, the next ones get 2 and 3, and "B" between them
  // does not disturb the count. The order of the lines is kept.
  QCOMPARE(GrafikonExportTitles({"A", "B", "A", "A"}), (QStringList{"A", "B", "A (2)", "A (3)"}));
}

QTEST_MAIN(TestGrafikonExport)
#include "tst_grafikonexport.moc"
