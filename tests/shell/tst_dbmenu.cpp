// "Mentés más néven" and "Táblázat import" over a started project, with the dialogs answered by
// the test.
#include <QtTest>

#include "DbMenuCommands.h"
#include "ProjectImport.h"
#include "StartedProject.h"

using namespace tarvindo;

namespace {

// A file that can't be opened reads as an empty array, so a missing file and an empty one look
// alike. saveAs relies on this when it compares a refused target before and after the call.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialogs, answered from the fields; what was asked is kept.
struct TAnswers {
  // The one path given to both the save and the open dialog.
  QString file;
  bool yes = true;
  QStringList choices; // the ImportDataT fields checked
  // The question texts in the order they came; their number is what the tests compare.
  QStringList asked;
  QStringList shown;
  bool openAsked = false;

  // The callbacks hold the address of this TAnswers, so it must outlive the TDbMenuUi made here
  // and stay where it is. A field changed after the call still takes effect, as the callbacks read
  // the fields when they are asked.
  TDbMenuUi Ui() {
    TDbMenuUi ui;
    ui.SaveDb = [this](const QString &, const QString &) { return file; };
    ui.OpenDb = [this](const QString &) {
      openAsked = true;
      return file;
    };
    ui.AskYesNo = [this](const QString &, const QString &text) {
      asked.append(text);
      return yes;
    };
    // Stands for a user who ticks the boxes named in choices and accepts: one row is appended and
    // posted, and true is returned. Every entry must be a field name of the table passed in.
    ui.TorzsNewRecord = [this](TDataSet &d) {
      d.Append();
      for (const QString &c : choices)
        d.FieldByName(c).SetAsBoolean(true);
      d.Post();
      return true;
    };
    ui.ShowMessage = [this](const QString &text) { shown.append(text); };
    return ui;
  }
};

// Another project beside the own one: forms with their lists, schemas, and a data file with trends;
// from an older version without phone numbers.
void MakeOtherProject(const QString &folder) {
  // The two files are opened under connection names of their own, apart from each other.
  TConnection p(QStringLiteral("other"));
  p.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder + QStringLiteral("/Masik.db"));
  p.Open();
  // The list rows mix the two forms (9, 7, 9) and the fourth names form 55, which is not in UrLap.
  // An import that copied the rows without following UrlapID would show up in either case.
  for (const char *sql :
       {"CREATE TABLE UrLap (ID INTEGER PRIMARY KEY, UrlapName VARCHAR(100))",
        "INSERT INTO UrLap VALUES (7, 'Napi'), (9, 'Havi')",
        "CREATE TABLE UrlapList (ID INTEGER PRIMARY KEY, UrlapID INTEGER, Question VARCHAR(100))",
        "INSERT INTO UrlapList VALUES (1, 9, 'h1'), (2, 7, 'n1'), (3, 9, 'h2'), (4, 55, 'árva')",
        "CREATE TABLE CaptionSchema (ID INTEGER PRIMARY KEY, CaptionName VARCHAR(50), Caption TEXT)",
        "INSERT INTO CaptionSchema VALUES (3, 'Cím', 'Kazánház')"})
    p.Exec(QString::fromUtf8(sql));
  p.Close();
  // The data file takes the project file's name with "Data" put before the extension, the rule
  // checked by ImportDataFileOf at the end of the import test.
  TConnection d(QStringLiteral("otherData"));
  d.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder +
                        QStringLiteral("/MasikData.db"));
  d.Open();
  for (const char *sql :
       {"CREATE TABLE Grafikon (ID INTEGER PRIMARY KEY, Grafikon VARCHAR(30))",
        "INSERT INTO Grafikon VALUES (4, 'Hőmérséklet'), (8, 'Nyomás')",
        "CREATE TABLE GrafikonLines (ID INTEGER PRIMARY KEY, GrafikonID INTEGER, ValueID INTEGER)",
        "INSERT INTO GrafikonLines VALUES (1, 8, 80), (2, 4, 40), (3, 8, 81)"})
    d.Exec(QString::fromUtf8(sql));
}

} // namespace

// Each test starts a project of its own, so none depends on the files or the ini another one left
// behind.
class TestDbMenu : public QObject {
  Q_OBJECT

 private slots:
  void saveAs_data();
  void saveAs();
  void saveAsFailedCopyKeepsIni();
  void importNeedsRights100();
  void importKeepsFormListsAndTrendLines();
};

void TestDbMenu::saveAs_data() {
  QTest::addColumn<QString>("name"); // relative to the project folder
  QTest::addColumn<bool>("exists");  // a file of that name is there
  QTest::addColumn<bool>("yes");     // the answer to the questions
  QTest::addColumn<int>("questions");
  QTest::addColumn<QString>("saved"); // the file the ini points at afterwards; empty: unchanged
  // The typed name has no extension; both the file and the ini entry are expected with ".db".
  QTest::newRow("new name, extension added") << "Masolat" << false << true << 0 << "Masolat.db";
  QTest::newRow("onto itself, no question") << "Tarvindo.db" << true << true << 1 << "";
  // This row and the next create no file of that name beforehand, yet each expects a question,
  // whatever the case of the letters.
  QTest::newRow("data file, confirmed") << "KazanData.db" << false << true << 1 << "KazanData.db";
  QTest::newRow("data file, any case, refused") << "Kazandata.db" << false << false << 1 << "";
  QTest::newRow("existing, overwritten") << "Regi.db" << true << true << 1 << "Regi.db";
  QTest::newRow("existing, kept") << "Regi.db" << true << false << 1 << "";
}

void TestDbMenu::saveAs() {
  QFETCH(QString, name);
  QFETCH(bool, exists);
  QFETCH(bool, yes);
  QFETCH(int, questions);
  QFETCH(QString, saved);
  test::TStartedProject p;
  const QString folder = DmVars().DataDir;
  // The name is appended without a separator, so DataDir has to end with one.
  const QString target = folder + name;
  // Only a missing file is created. For "Tarvindo.db" the project's own database is already there
  // and must not be overwritten with the dummy text.
  if (exists && !QFileInfo::exists(target)) {
    // The file object lives in this block only, so the text is flushed and closed before ReadFile
    // takes the earlier content.
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("régi tartalom");
  }
  const QByteArray before = ReadFile(target);
  TAnswers a;
  a.file = target;
  a.yes = yes;
  const bool restart = SaveAsDb(a.Ui(), 100);
  QCOMPARE(a.asked.size(), questions);
  // The result asks for a restart exactly when the ini is expected to name another database.
  QCOMPARE(restart, !saved.isEmpty());
  TIniFile ini(ProgramIniPath());
  const QString iniName = ini.ReadString(QStringLiteral("Database"), QStringLiteral("Name"), QString());
  if (saved.isEmpty()) {
    // When the project is saved onto itself the ini already holds that very name, so the
    // inequality can't be asked of that row.
    QVERIFY(iniName != name || name == QLatin1String("Tarvindo.db"));
    QCOMPARE(ReadFile(target), before);
  } else {
    QCOMPARE(iniName, saved);
    // Both sides are cleaned, as the two spellings of the folder may differ in a trailing
    // separator.
    QCOMPARE(QDir::cleanPath(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Path"), QString())),
             QDir::cleanPath(folder));
    // The saved file has to match the project database byte for byte.
    QCOMPARE(ReadFile(folder + saved), ReadFile(folder + DmVars().ProjectDbName));
  }
  QVERIFY(a.shown.isEmpty());
}

void TestDbMenu::saveAsFailedCopyKeepsIni() {
  test::TStartedProject p;
  TIniFile ini(ProgramIniPath());
  const QString nameBefore = ini.ReadString(QStringLiteral("Database"), QStringLiteral("Name"), QString());
  TAnswers a;
  // The folders "nincs/ilyen" don't exist, so no file can be created there and the copy fails.
  a.file = DmVars().DataDir + QStringLiteral("nincs/ilyen/Masolat.db");
  QVERIFY(!SaveAsDb(a.Ui(), 100));
  QCOMPARE(a.shown.size(), 1);
  // Only the fixed start of the message is compared; what follows the colon is left open.
  QVERIFY(a.shown[0].startsWith(QStringLiteral("Az adatbázis mentése nem sikerült: ")));
  // The ini is opened anew, so the comparison doesn't depend on what the earlier object has read.
  QCOMPARE(
      TIniFile(ProgramIniPath()).ReadString(QStringLiteral("Database"), QStringLiteral("Name"), QString()),
      nameBefore);
  // Below rights 100 nothing is asked.
  TAnswers low;
  QVERIFY(!SaveAsDb(low.Ui(), 90));
  QVERIFY(low.asked.isEmpty());
}

void TestDbMenu::importNeedsRights100() {
  test::TStartedProject p;
  MakeOtherProject(p.dir.path());
  // Built from the same definition whose field names TAnswers::choices lists.
  TMemTable choices(ImportDataTDef());
  TAnswers a;
  a.file = p.dir.path() + QStringLiteral("/Masik.db");
  a.choices = {QStringLiteral("Users"), QStringLiteral("TextSchema")};
  const int users = p.dm->DataSet(QStringLiteral("UserT")).RecordCount();
  // 99 is the highest value that must still be refused. The refusal has to come before the file
  // dialog, hence the check of openAsked.
  ImportFromProject(*p.dm, a.Ui(), 99, choices);
  QVERIFY(!a.openAsked);
  QCOMPARE(p.dm->DataSet(QStringLiteral("UserT")).RecordCount(), users);
}

void TestDbMenu::importKeepsFormListsAndTrendLines() {
  test::TStartedProject p;
  MakeOtherProject(p.dir.path());
  TMemTable choices(ImportDataTDef());
  TAnswers a;
  a.file = p.dir.path() + QStringLiteral("/Masik.db");
  a.choices = {QStringLiteral("Urlap"), QStringLiteral("TextSchema"), QStringLiteral("Telefon"),
               QStringLiteral("Grafikonok")};
  // Counted before the import, as the started project may have phone rows of its own.
  const int phones = p.Scalar(p.dm->Connection, QStringLiteral("SELECT count(*) FROM Telefon2")).toInt();
  ImportFromProject(*p.dm, a.Ui(), 100, choices);
  TConnection &c = p.dm->Connection;
  // Each list row is with its form, under the form's new number; the row of no form stays out.
  QCOMPARE(
      p.Texts(c, QStringLiteral("SELECT u.UrlapName || ':' || l.Question FROM UrlapList l JOIN UrLap u ON "
                                "u.ID = l.UrlapID ORDER BY l.ID")),
      (QStringList{"Havi:h1", "Napi:n1", "Havi:h2"}));
  // The join above would hide a row without a form, so the bare count is needed to show that the
  // fourth one was not copied.
  QCOMPARE(p.Scalar(c, QStringLiteral("SELECT count(*) FROM UrlapList")).toInt(), 3);
  QCOMPARE(
      p.Scalar(c, QStringLiteral("SELECT count(*) FROM CaptionSchema WHERE Caption = 'Kazánház'")).toInt(),
      1);
  // The phone table is missing there: said so, and the tables after it came all the same.
  QCOMPARE(p.Scalar(c, QStringLiteral("SELECT count(*) FROM Telefon2")).toInt(), phones);
  // Exactly one error in the whole import: the missing table is reported once and nothing else
  // fails.
  QVERIFY2(p.errors.size() == 1 && p.errors[0].startsWith(QStringLiteral("Telefon2 import hiba. ")),
           qPrintable(p.Errors()));
  // Trends from the other project's data file, each line with its trend.
  QCOMPARE(p.Texts(p.dm->ConnectData,
                   QStringLiteral("SELECT g.Grafikon || ':' || l.ValueID FROM GrafikonLines l "
                                  "JOIN Grafikon g ON g.ID = l.GrafikonID WHERE l.ValueID >= 40 "
                                  "ORDER BY l.ID")),
           (QStringList{"Hőmérséklet:40", "Nyomás:80", "Nyomás:81"}));
  // Only the last extension gives way to "Data.db"; the dot in "Masik.v2" stays.
  QCOMPARE(ImportDataFileOf(QStringLiteral("/a/Masik.v2.db")), QStringLiteral("/a/Masik.v2Data.db"));
}

QTEST_MAIN(TestDbMenu)
#include "tst_dbmenu.moc"
