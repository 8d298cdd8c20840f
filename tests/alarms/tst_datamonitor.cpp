// The data monitors' files over history that THistory writes into a real data store, SQLite and
// PostgreSQL, under a stepped clock: the interval, the last value of a quiet variable, the shared
// rows and the forward fill, the columns of unknown and repeated variables, the CSV bytes in code
// page 1250, the workbook read back by openpyxl, the file's folder and name, and the failures
// that reach the caller.
#include "DataMonitor.h"
#include "DataStoreFixture.h"
#include "History.h"

#include <QProcess>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Lets THistory run with no window behind it: both tab queries answer false and the two actions do
// nothing.
struct TNoWindow : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
};

// The variables of the monitors: A without a block, B.C, and one of accented names.
const QList<std::pair<QString, QString>> kVars{
    {QString(), QStringLiteral("A")},
    {QStringLiteral("B"), QStringLiteral("C")},
    {QStringLiteral("Hőfok"), QStringLiteral("Árvíztűrő")},
};

// Builds the tables, variables and clocks a test needs. A test then calls Run to make history,
// Monitor to describe the file, and SaveMonitorCSV on the row Monitor left current. OpenTable has
// to come before Monitor, which appends to two of these tables.
struct TMonitorFixture : TDataStoreFixture {
  explicit TMonitorFixture(const QString &kind) : TDataStoreFixture(kind) {
    for (const char *t : {"ValuesSetsT", "MonitorT", "MonitorLineT"})
      OpenTable(dm.Table(QString::fromLatin1(t)));
    // IDs start at 1 and follow kVars, so A is 1, B.C is 2 and the accented variable is 3. The
    // test rows name variables by these numbers, and a new entry in the middle of kVars would
    // shift them.
    for (int i = 0; i < kVars.size(); ++i) {
      TVarFields f = SavedVarFields(i + 1, 0);
      f.Block = kVars[i].first;
      f.ValueName = kVars[i].second;
      vars.NewFromValuesSets(f);
      CreateSaved(i + 1);
    }
    vars.Sort();
    // Both lambdas read the fixture's now at each call, so one assignment moves the saving clock
    // and the file clock together. They hold this, so the fixture must stay where it was
    // constructed.
    history.SetClock([this] { return now; });
    monitors.SetClock([this] { return now; });
  }

  // "yyyy-MM-dd HH:mm:ss A=1 B.C=2": a saving pass at that time in which the named variables have
  // those values and the others none (so they write nothing).
  void Run(const QStringList &steps) {
    for (const QString &step : steps) {
      // Splitting at spaces gives the date, the time and then the assignments, so neither a name
      // nor a value may contain a space. "2024-05-06 09:00:01 A=1 B.C=2" gives four parts, the
      // last two being assignments.
      const QStringList parts = step.split(QLatin1Char(' '));
      // Clears what the previous step set; otherwise a variable not named in this step would be
      // saved again and could never be quiet.
      for (int i = 0; i < vars.Count(); ++i)
        vars.Items(i)->Value = TVarValue();
      // The name must be one of kVars, written as Block.Name or as the bare name when the block is
      // empty, since the result is dereferenced unchecked. Text that is no number becomes 0.
      for (const QString &assign : parts.mid(2))
        vars.GetVarByName(assign.section(QLatin1Char('='), 0, 0))->Value =
            assign.section(QLatin1Char('='), 1).toDouble();
      // The clock has to be set before the saving pass, which takes its time from it. It stays at
      // the last step afterwards, so a test that sets no time of its own makes its file at that
      // moment.
      now = At(parts[0] + QLatin1Char(' ') + parts[1]);
      history.AdatMentes();
    }
    // A failure here returns from Run only; the test is marked failed, but the calling function
    // goes on.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
  }

  // A monitor of the variables 'ids' made the current one.
  void Monitor(const QList<int> &ids, const QVariant &intervall, const QString &formatum = QString(),
               const QString &mappa = QString(), const QString &name = QStringLiteral("Mon")) {
    TDataSet &m = dm.DataSet(QStringLiteral("MonitorT"));
    m.Append();
    m.FieldByName("MonitorName").SetAsString(name);
    // Only a null folder gets the default "out" under the fixture's folder. An empty but non-null
    // string is stored as it is, which the case without a folder in fileName relies on.
    m.FieldByName("Mappa").SetAsString(mappa.isNull() ? dir.filePath(QStringLiteral("out")) : mappa);
    m.FieldByName("Intervall").SetValue(intervall);
    m.FieldByName("Formatum").SetAsString(formatum);
    // The monitor is posted before its lines because each line copies the monitor's ID from this
    // row.
    m.Post();
    TDataSet &lines = dm.DataSet(QStringLiteral("MonitorLineT"));
    // Lines are added in the order of ids, repeats included, and that order decides the columns:
    // {2, 1, 2} is expected to give B.C and then A.
    for (int id : ids) {
      lines.Append();
      lines.FieldByName("MonitorID").SetAsInteger(m.FieldByName("ID").AsInteger());
      lines.FieldByName("ValueID").SetAsInteger(id);
      lines.Post();
    }
  }

  // The host and the charts are declared before history because its initializer uses them, and
  // members are constructed in declaration order.
  TNoWindow host;
  THistoryChartsStandIn charts;
  THistory history{context, host, charts};
  TDataMonitors monitors{context};
};

// A file that cannot be opened yields a text with its path instead of empty bytes, so a failed
// comparison shows which file was absent.
QByteArray Bytes(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing: ") + file.toUtf8();
}

// The lines of a CSV file (CR LF kept apart from the text, checked separately).
QStringList CsvLines(const QString &file) {
  const QByteArray bytes = Bytes(file);
  // A wrong or absent line end gives a one-element list holding the message, which then fails the
  // caller's comparison and shows the content.
  if (!bytes.endsWith("\r\n"))
    return {QStringLiteral("no CR LF at the end: ") + QString::fromLatin1(bytes)};
  QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  // The text ends with CR LF, so the split leaves one empty piece after it, which is not a line.
  lines.removeLast();
  return lines;
}

// The calling _data function must already have added kind as its one column, because each row gets
// just that value.
void AddKinds(const char *name) {
  for (const char *kind : {"sqlite", "pg"})
    QTest::addRow("%s %s", name, kind) << QString::fromLatin1(kind);
}

} // namespace

class TestDataMonitor : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once after the last test function, when the fixtures local to the tests are
  // already destroyed.
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void combinedTable_data();
  void combinedTable();
  void formats_data();
  void formats();
  void workbookReadBack_data();
  void workbookReadBack();
  void codePage1250();
  void storedTextUnconverted();
  void fileName_data();
  void fileName();
  void failuresRise_data();
  void failuresRise();
};

void TestDataMonitor::combinedTable_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QList<int>>("ids");
  QTest::addColumn<QVariant>("intervall");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("csv");
  // The clock stands at 2024-05-06 10:00 when the file is made.
  const QStringList edges{"2024-04-28 23:59:59 A=1", "2024-04-29 00:00:00 A=2", "2024-05-04 23:59:59 A=3",
                          "2024-05-05 00:00:00 A=4", "2024-05-06 09:00:00 A=5"};
  // The edges put a save one second before and one exactly at a start of the interval. The start
  // is midnight of today less Intervall days: from 6 May, 1 gives 5 May 00:00, so A=3 at 23:59:59
  // on 4 May drops out, and 7 gives 29 April 00:00, so A=1 drops out. An earlier last value
  // appears only when the variable has none inside the interval. Numbers carry three decimals, so
  // 1234.5678 becomes 1234.568, and a cell before the first value reads 0.000.
  const struct {
    const char *name;
    QList<int> ids;
    QVariant intervall;
    QStringList steps;
    QStringList csv;
  } rows[] = {
      {"1 day: yesterday 00:00 to now",
       {1},
       1,
       edges,
       {"Idopont;A;", "05-05-2024 00:00:00;4.000;", "06-05-2024 09:00:00;5.000;"}},
      {"7 days: the last seven whole days and today",
       {1},
       7,
       edges,
       {"Idopont;A;", "29-04-2024 00:00:00;2.000;", "04-05-2024 23:59:59;3.000;",
        "05-05-2024 00:00:00;4.000;", "06-05-2024 09:00:00;5.000;"}},
      {"no interval: today", {1}, QVariant(), edges, {"Idopont;A;", "06-05-2024 09:00:00;5.000;"}},
      {"quiet variable: its last value under its own time",
       {1, 2},
       1,
       {"2024-04-01 08:00:00 A=9", "2024-04-02 08:00:00 A=10.25", "2024-05-06 09:30:00 B.C=1234.5678"},
       {"Idopont;A;B.C;", "02-04-2024 08:00:00;10.250;0.000;", "06-05-2024 09:30:00;10.250;1234.568;"}},
      {"same moment shares a row, others repeat",
       {1, 2},
       1,
       {"2024-05-06 09:00:01 A=1 B.C=2", "2024-05-06 09:00:02 A=3", "2024-05-06 09:00:03 B.C=-4.5"},
       {"Idopont;A;B.C;", "06-05-2024 09:00:01;1.000;2.000;", "06-05-2024 09:00:02;3.000;2.000;",
        "06-05-2024 09:00:03;3.000;-4.500;"}},
      {"leading cells empty",
       {1, 2},
       1,
       {"2024-05-06 09:00:01 A=1", "2024-05-06 09:00:02 B.C=2"},
       {"Idopont;A;B.C;", "06-05-2024 09:00:01;1.000;0.000;", "06-05-2024 09:00:02;1.000;2.000;"}},
      {"variable listed twice: one column",
       {2, 1, 2},
       1,
       {"2024-05-06 09:00:01 A=1 B.C=2"},
       {"Idopont;B.C;A;", "06-05-2024 09:00:01;2.000;1.000;"}},
      {"unknown variable left out",
       {99, 1},
       1,
       {"2024-05-06 09:00:01 A=1"},
       {"Idopont;A;", "06-05-2024 09:00:01;1.000;"}},
      {"variable with no history: a column without values",
       {1, 2},
       1,
       {"2024-05-06 09:00:01 A=1"},
       {"Idopont;A;B.C;", "06-05-2024 09:00:01;1.000;0.000;"}},
  };
  for (const auto &r : rows)
    for (const char *kind : {"sqlite", "pg"})
      QTest::addRow("%s %s", r.name, kind)
          << QString::fromLatin1(kind) << r.ids << r.intervall << r.steps << r.csv;
}

void TestDataMonitor::combinedTable() {
  QFETCH(QString, kind);
  QFETCH(QList<int>, ids);
  QFETCH(QVariant, intervall);
  QFETCH(QStringList, steps);
  QFETCH(QStringList, csv);
  // Stands before the fixture, whose constructor already opens tables in that backend.
  TARVINDO_NEED_BACKEND(kind);
  TMonitorFixture f(kind);
  f.Run(steps);
  // Run left the clock at its last step; moving it to 10:00 fixes both the day the interval counts
  // back from and the 100000 in the file name.
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 10:00:00"));
  f.Monitor(ids, intervall);
  const QString file = f.monitors.SaveMonitorCSV();
  QCOMPARE(file, f.dir.filePath(QStringLiteral("out/Mon_20240506_100000.csv")));
  QCOMPARE(CsvLines(file), csv);
}

void TestDataMonitor::formats_data() {
  QTest::addColumn<QString>("formatum");
  QTest::addColumn<QString>("suffix");
  // Only the start of the file is compared: the whole first line for a CSV, and for a workbook the
  // two letters a zip file begins with.
  QTest::addColumn<QByteArray>("header");
  QTest::newRow("empty: csv ;") << ""
                                << ".csv" << QByteArray("Idopont;A;\r\n");
  QTest::newRow("0: csv ;") << "0"
                            << ".csv" << QByteArray("Idopont;A;\r\n");
  QTest::newRow("1: csv Tab") << "1"
                              << ".csv" << QByteArray("Idopont\tA\t\r\n");
  QTest::newRow("2: Excel") << "2"
                            << ".xlsx" << QByteArray("PK");
  QTest::newRow("other number: Excel") << "7"
                                       << ".xlsx" << QByteArray("PK");
  // Text that is no number is treated like an empty Formatum, while an unlisted number such as 7
  // goes the way of 2.
  QTest::newRow("not a number: csv ;") << "x"
                                       << ".csv" << QByteArray("Idopont;A;\r\n");
}

// The stored Formatum chooses the file: the extension, the separator, or a workbook (a zip file).
void TestDataMonitor::formats() {
  QFETCH(QString, formatum);
  QFETCH(QString, suffix);
  QFETCH(QByteArray, header);
  TMonitorFixture f(QStringLiteral("sqlite"));
  f.Run({"2024-05-06 09:00:01 A=1"});
  f.Monitor({1}, 1, formatum);
  const QString file = f.monitors.SaveMonitorCSV();
  // The clock still stands at the only step, hence 090001 in the name.
  QVERIFY2(file.endsWith(QStringLiteral("Mon_20240506_090001") + suffix), qPrintable(file));
  QVERIFY2(Bytes(file).startsWith(header), Bytes(file).constData());
}

void TestDataMonitor::workbookReadBack_data() {
  QTest::addColumn<QString>("kind");
  AddKinds("xlsx");
}

// The workbook read back by openpyxl holds the combined table: the captions, the times, the
// numbers, and the cells before a column's first value empty.
void TestDataMonitor::workbookReadBack() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TMonitorFixture f(kind);
  // The second step leaves A out and the third names only A, so the rows show both the empty cells
  // before a first value and the values carried forward.
  f.Run({"2024-05-06 09:00:01 A=1.5", "2024-05-06 09:00:02 B.C=2 Hőfok.Árvíztűrő=-3",
         "2024-05-06 09:00:03 A=4"});
  f.Monitor({1, 2, 3}, 1, QStringLiteral("2"));
  const QString file = f.monitors.SaveMonitorCSV();
  QVERIFY(file.endsWith(QLatin1String(".xlsx")));
  QProcess p;
  // With -c, Python puts the arguments after the script from sys.argv[1] on, so the file path
  // arrives there without passing through a shell.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import openpyxl, sys\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "for row in ws.iter_rows(values_only=True):\n"
                          "    print('|'.join('' if c is None else str(c) for c in row))\n"),
           file});
  // Also false when Python cannot be started, not only after the 60 seconds.
  QVERIFY(p.waitForFinished(60000));
  // A missing openpyxl or an unreadable workbook ends the script with a nonzero code, and its
  // error text becomes the failure message.
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
  // Empty cells print as nothing between the bars, so "1.5||" means A has 1.5 and the other two
  // columns are empty. Skipping empty parts drops the piece after the last newline.
  QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
           (QStringList{"Idopont|A|B.C|Hőfok.Árvíztűrő", "2024-05-06 09:00:01|1.5||",
                        "2024-05-06 09:00:02|1.5|2|-3", "2024-05-06 09:00:03|4|2|-3"}));
}

// The header of accented names is written in the Hungarian Windows code page.
void TestDataMonitor::codePage1250() {
  TMonitorFixture f(QStringLiteral("sqlite"));
  f.Run({"2024-05-06 09:00:01 Hőfok.Árvíztűrő=1"});
  f.Monitor({3}, 1);
  const QByteArray bytes = Bytes(f.monitors.SaveMonitorCSV());
  // The literal is split after \xF5 because a hex escape takes in every hex digit that follows and
  // would swallow the f of "fok".
  QCOMPARE(bytes, QByteArray("Idopont;H\xF5"
                             "fok.\xC1rv\xEDzt\xFBr\xF5;\r\n06-05-2024 09:00:01;1.000;\r\n"));
}

// A value stored as text that is no number (a SQLite column takes it) goes into the file as it
// stands; a missing value reads as 0 and is not filled from the row before.
void TestDataMonitor::storedTextUnconverted() {
  TMonitorFixture f(QStringLiteral("sqlite"));
  f.Run({"2024-05-06 09:00:01 A=1"});
  // The rows are inserted directly because Run can only assign numbers. Their times are later than
  // the clock, which stays at 09:00:01, and they are still expected in the file.
  f.Data().Exec(
      QStringLiteral("INSERT INTO Saved1 (Idopont, AValue) VALUES (?, 'hiba'), (?, NULL)"),
      {StorageValue(TFieldType::DateTime, TDataStoreFixture::At(QStringLiteral("2024-05-06 09:00:02")),
                    TSqlDialect::SQLite),
       StorageValue(TFieldType::DateTime, TDataStoreFixture::At(QStringLiteral("2024-05-06 09:00:03")),
                    TSqlDialect::SQLite)});
  f.Monitor({1}, 1);
  // The NULL row would read "hiba" if it were filled from the row before; 0.000 shows that a
  // stored NULL counts as a value of its own.
  QCOMPARE(CsvLines(f.monitors.SaveMonitorCSV()),
           (QStringList{"Idopont;A;", "06-05-2024 09:00:01;1.000;", "06-05-2024 09:00:02;hiba;",
                        "06-05-2024 09:00:03;0.000;"}));
}

void TestDataMonitor::fileName_data() {
  QTest::addColumn<QString>("mappa");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expected");
  // "@" stands for the test's folder.
  QTest::newRow("folder made with its parents") << "@/a/b"
                                                << "Mon"
                                                << "a/b/Mon_20240506_090001.csv";
  QTest::newRow("trailing separator") << "@/a/"
                                      << "Mon"
                                      << "a/Mon_20240506_090001.csv";
  // Backslashes in the folder separate directories, unlike those in the name, which become
  // underscores.
  QTest::newRow("backslashes in the folder") << "@\\a\\b\\"
                                             << "Mon"
                                             << "a/b/Mon_20240506_090001.csv";
  QTest::newRow("slash in the name") << "@/a"
                                     << "Kazán/1"
                                     << "a/Kazán_1_20240506_090001.csv";
  // With its backslash replaced, the name can no longer climb out of the folder: "..\x" turns into
  // the plain file name ".._x".
  QTest::newRow("backslash in the name") << "@/a"
                                         << "..\\x"
                                         << "a/.._x_20240506_090001.csv";
  // The empty string is not null, so Monitor stores it instead of its default, and the file lands
  // in the current directory, which the test has set to root.
  QTest::newRow("no folder: the working folder") << ""
                                                 << "Mon"
                                                 << "Mon_20240506_090001.csv";
}

// The file goes into the monitor's own folder under its name made one file name.
void TestDataMonitor::fileName() {
  QFETCH(QString, mappa);
  QFETCH(QString, name);
  QFETCH(QString, expected);
  TMonitorFixture f(QStringLiteral("sqlite"));
  const QString root = f.dir.filePath(QStringLiteral("root"));
  QVERIFY(QDir().mkpath(root));
  // The current directory belongs to the whole process, so it is kept here and put back before the
  // comparisons, which return from the function when they fail.
  const QString working = QDir::currentPath();
  QVERIFY(QDir::setCurrent(root));
  f.Run({"2024-05-06 09:00:01 A=1"});
  f.Monitor({1}, 1, QString(), mappa.replace(QLatin1Char('@'), root), name);
  QString file;
  // An exception must not skip restoring the directory. It leaves file empty, so the comparison
  // with the expected path fails instead.
  try {
    file = f.monitors.SaveMonitorCSV();
  } catch (...) {
  }
  QDir::setCurrent(working);
  QCOMPARE(file, root + QLatin1Char('/') + expected);
  QCOMPARE(Bytes(file), QByteArray("Idopont;A;\r\n06-05-2024 09:00:01;1.000;\r\n"));
  // Nothing else was made.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList files;
  while (it.hasNext())
    files << it.next();
  // Searching all of root, hidden files included, would reveal a leftover temporary file or a
  // second copy in another folder.
  QCOMPARE(files, QStringList{file});
}

void TestDataMonitor::failuresRise_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("cause");
  for (const char *kind : {"sqlite", "pg"})
    QTest::addRow("history table missing %s", kind) << QString::fromLatin1(kind) << "table";
  QTest::newRow("folder is a file") << "sqlite"
                                    << "folder";
}

// The failures of the data store and of the folder reach the caller, and no file is left.
void TestDataMonitor::failuresRise() {
  QFETCH(QString, kind);
  QFETCH(QString, cause);
  TARVINDO_NEED_BACKEND(kind);
  TMonitorFixture f(kind);
  f.Run({"2024-05-06 09:00:01 A=1"});
  const QString blocked = f.dir.filePath(QStringLiteral("blocked"));
  // Saved1 holds the history of variable 1. It is dropped after Run has written to it, so the
  // failure comes from reading it for the monitor.
  if (cause == QLatin1String("table")) {
    f.Data().Exec(QStringLiteral("DROP TABLE ") + QuoteIdent(QStringLiteral("Saved1"), f.Data().Dialect()));
  } else {
    // An ordinary file named blocked makes it impossible to create the folder blocked/out beneath
    // it.
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // Both cases use this folder. When the table is missing, nothing blocks its creation, so the
  // last check also shows that no folder is made before the history has been read.
  f.Monitor({1}, 1, QString(), blocked + QStringLiteral("/out"));
  QString message;
  try {
    f.monitors.SaveMonitorCSV();
  } catch (const std::exception &e) {
    message = QString::fromUtf8(e.what());
  }
  QVERIFY(!message.isEmpty());
  // The folder's failure has to name the path, so the user can tell which folder is meant.
  if (cause == QLatin1String("folder"))
    QVERIFY2(message.contains(blocked), qPrintable(message));
  QVERIFY(!QFileInfo::exists(blocked + QStringLiteral("/out")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataMonitor)
#include "tst_datamonitor.moc"
