// Several stations starting at the same moment on a new data store of the PostgreSQL test server:
// each is a process of its own (this program, started with "--station <program folder>"), and they
// all create the same tables, columns and indexes at once. Another station's table is no error, and
// the default rows of a new project and data store are written once.
#include <QtTest>

#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "TestDb.h"

#include <QProcess>

#include <cstdio>
#include <iostream>
#include <string>

using namespace tarvindo;

namespace {

constexpr int Stations = 4;
constexpr int SavedVariables = 150;

// One station: its data module starts once the test says "go" on the standard input, and every
// report of the start-up is written to the standard output as one line "HIBA: ...".
int RunStation(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  SetProgramDir(QString::fromLocal8Bit(argv[2]));
  DmVars() = TDmVars();
  const auto report = [](const QString &text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(("HIBA: " + line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
  };
  ErrorChannel().SetErrorLineHook(report);
  ErrorChannel().SetMessageBoxHook(report);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  std::string go;
  std::getline(std::cin, go);
  TDm dm;
  TStartUpHooks hooks;
  hooks.WErrorInfo = report;
  hooks.ShowMessage = report;
  hooks.Pause = [](int) {};
  const bool ok = DataModuleCreate(dm, hooks);
  std::fputs(ok ? "done\n" : "HIBA: the data module did not start\n", stdout);
  std::fflush(stdout);
  return 0;
}

// The supervisor account of an empty user table.
void WriteAdminAccount(TIniFile &ini) {
  ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminUser"),
                  QStringLiteral("felugyelo"));
  ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminPassword"),
                  QStringLiteral("Titok-123"));
}

int RowCount(TConnection &c, const QString &table) {
  QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM ") + QuoteIdent(table, c.Dialect()));
  return q.next() ? q.value(0).toInt() : -1;
}

// The tables of the project that get default rows when they are empty, with the rows a start
// writes there.
const QList<QPair<QString, int>> kProjectDefaults{{"Felbontas", 6},   {"Settings", 1}, {"SetByPC", 1},
                                                  {"ColorSchema", 4}, {"Users", 1},    {"Plc", 1},
                                                  {"ValuesSets", 1},  {"Maps", 1},     {"Controls", 1}};

// A program folder for one station. On the server: its own copy of 'projectFile' (the data store is
// what the stations share there), with the data store 'project' on the test server. Otherwise the
// ini file's Path is 'sharedFolder', where the project and its data store file lie for all.
void MakeStationFolder(const QString &dir, const QString &project, const QString &projectFile,
                       const QString &sharedFolder) {
  QDir(dir).mkpath(QStringLiteral("LOG"));
  SetProgramDir(dir);
  TIniFile ini(ProgramIniPath());
  WriteAdminAccount(ini);
  const QString section = QStringLiteral("Database");
  ini.WriteString(section, QStringLiteral("Name"), project + QStringLiteral(".db"));
  if (sharedFolder.isEmpty()) {
    QDir(dir).mkpath(QStringLiteral("ADAT"));
    QVERIFY(QFile::copy(projectFile, dir + QStringLiteral("/ADAT/") + project + QStringLiteral(".db")));
    ini.WriteString(section, QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
    ini.WriteString(section, QStringLiteral("SqlServerName"), test::PgHostPort());
    ini.WriteString(section, QStringLiteral("SqlUser"), test::PgUser());
  } else {
    ini.WriteString(section, QStringLiteral("Path"), sharedFolder);
  }
  SetProgramDir(QString());
}

// Starts a station in each of 'folders' and lets them all begin together; fails the test when one
// reports anything or does not come up.
void StartTogether(const QStringList &folders) {
  std::vector<std::unique_ptr<QProcess>> stations;
  for (const QString &folder : folders) {
    stations.push_back(std::make_unique<QProcess>());
    stations.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    stations.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--station"), folder});
  }
  QList<QByteArray> output(folders.size());
  for (int s = 0; s < folders.size(); ++s) {
    while (!output[s].contains("ready\n") && stations[s]->waitForReadyRead(30000))
      output[s] += stations[s]->readAllStandardOutput();
    QVERIFY2(output[s].contains("ready\n"), output[s].constData());
  }
  // All at once: each write leaves at once, not when its process is next waited for.
  for (auto &p : stations)
    p->write("go\n");
  for (auto &p : stations)
    p->waitForBytesWritten(10000);
  for (int s = 0; s < folders.size(); ++s) {
    QVERIFY(stations[s]->waitForFinished(90000));
    output[s] += stations[s]->readAllStandardOutput();
  }
  for (int s = 0; s < folders.size(); ++s) {
    QVERIFY2(!output[s].contains("HIBA:"), output[s].constData());
    QVERIFY2(output[s].endsWith("done\n"), output[s].constData());
  }
}

// The history tables of the data store, and how many of them have the column 'column'.
int SavedTables(TConnection &data) {
  QSqlQuery q = data.Exec(
      data.Dialect() == TSqlDialect::SQLite
          ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'saved%'")
          : QStringLiteral(
                "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                "AND table_name LIKE 'saved%'"));
  return q.next() ? q.value(0).toInt() : -1;
}
int SavedTablesWith(TConnection &data, const QString &column) {
  QSqlQuery q = data.Exec(
      data.Dialect() == TSqlDialect::SQLite
          ? QStringLiteral(
                "SELECT count(*) FROM sqlite_master m WHERE m.type = 'table' AND m.name LIKE 'saved%' "
                "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE lower(name) = ?)")
          : QStringLiteral(
                "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                "AND table_name LIKE 'saved%' AND column_name = ?"),
      {column});
  return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestConcurrentStart : public QObject {
  Q_OBJECT

 private slots:
  void stationsStartingTogether_data();
  void stationsStartingTogether();
};

void TestConcurrentStart::stationsStartingTogether_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("newProject"); // the project's tables empty too
  QTest::newRow("new server database") << "pg" << false;
  QTest::newRow("new data store file in a shared folder") << "sqlite" << false;
  QTest::newRow("new project and data store in a shared folder") << "sqlite" << true;
}

// Four stations on a new data store: none reports the tables, columns or indexes another one made
// first, the data store comes out whole, and its default trend page is there once. Then the
// variables get a second linked value and the four start together again, each adding the same
// columns. On a new project in a shared folder every default row is written once.
void TestConcurrentStart::stationsStartingTogether() {
  QFETCH(QString, kind);
  QFETCH(bool, newProject);
  TARVINDO_NEED_BACKEND(kind);
  const bool pg = kind == QLatin1String("pg");
  QTemporaryDir dir;
  const QString project = QStringLiteral("Egyutt%1").arg(QCoreApplication::applicationPid());
  // The project: made by a start on its own SQLite data store, then given variables that save
  // history, a third of them with a linked value.
  const QString shared = dir.filePath(QStringLiteral("template/ADAT/"));
  const QString projectFile = shared + project + QStringLiteral(".db");
  {
    const QString folder = dir.filePath(QStringLiteral("template"));
    QDir(folder).mkpath(QStringLiteral("LOG"));
    SetProgramDir(folder);
    TIniFile ini(ProgramIniPath());
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), project + QStringLiteral(".db"));
    WriteAdminAccount(ini);
    DmVars() = TDmVars();
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    QVERIFY(DataModuleCreate(dm, hooks));
    if (newProject) {
      // The tables as a new project has them: there, and empty.
      for (const auto &t : kProjectDefaults)
        dm.Connection.Exec(QStringLiteral("DELETE FROM ") + t.first);
      QVERIFY(RowCount(dm.Connection, QStringLiteral("Plc")) == 0);
    }
    dm.Connection.BeginTrans();
    for (int i = 0; i < (newProject ? 0 : SavedVariables); ++i)
      dm.Connection.Exec(
          QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode, WordNo, "
                         "BitNo, Scale, SaveFlag, SaveLinkId1) VALUES (1, 'B', ?, 3, 3, ?, 0, 1, "
                         "0, ?)"),
          {QStringLiteral("V%1").arg(i), i, i % 3 == 0 ? 1 : 0});
    dm.Connection.CommitTrans();
  }
  SetProgramDir(QString());
  ErrorChannel().Clear();
  // The data store is new.
  const QString dataFile = shared + project + QStringLiteral("Data.db");
  if (pg)
    test::DropPgDataStore(project);
  else
    QVERIFY(QFile::remove(dataFile));
  QStringList folders;
  for (int s = 0; s < Stations; ++s) {
    folders << dir.filePath(QStringLiteral("st%1").arg(s));
    MakeStationFolder(folders.last(), project, projectFile, pg ? QString() : shared);
  }
  struct TDropAtEnd {
    QString project;
    ~TDropAtEnd() {
      if (!project.isEmpty())
        test::DropPgDataStore(project);
    }
  } dropAtEnd{pg ? project : QString()};

  StartTogether(folders);
  if (QTest::currentTestFailed())
    return;
  TConnection data(QStringLiteral("check"));
  data.SetConnectionString(pg ? QStringLiteral("Driver=QPSQL;") + test::PgServerParams() +
                                    QStringLiteral(";Initial Catalog=") + test::PgDataStoreName(project)
                              : QStringLiteral("Driver=QSQLITE;Data Source=") + dataFile);
  data.Open();
  QCOMPARE(RowCount(data, QStringLiteral("Grafikon")), 1);
  if (newProject) {
    TConnection c(QStringLiteral("defaults"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + projectFile);
    c.Open();
    for (const auto &t : kProjectDefaults)
      QVERIFY2(RowCount(c, t.first) == t.second,
               qPrintable(QStringLiteral("%1: %2 rows").arg(t.first).arg(RowCount(c, t.first))));
    return;
  }
  QVERIFY(SavedTables(data) >= SavedVariables);
  QCOMPARE(SavedTablesWith(data, QStringLiteral("linkvalue1")), (SavedVariables + 2) / 3);

  for (const QString &folder : pg ? folders : QStringList{QString()}) {
    TConnection c(QStringLiteral("link2"));
    c.SetConnectionString(
        QStringLiteral("Driver=QSQLITE;Data Source=") +
        (pg ? folder + QStringLiteral("/ADAT/") + project + QStringLiteral(".db") : projectFile));
    c.Open();
    c.Exec(QStringLiteral("UPDATE ValuesSets SET SaveLinkId2 = 1 WHERE SaveFlag = 0 AND WordNo % 2 = 0"));
  }
  StartTogether(folders);
  QCOMPARE(SavedTablesWith(data, QStringLiteral("linkvalue2")), (SavedVariables + 1) / 2);
}

int main(int argc, char **argv) {
  if (argc >= 3 && qstrcmp(argv[1], "--station") == 0)
    return RunStation(argc, argv);
  QCoreApplication app(argc, argv);
  TestConcurrentStart test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentstart.moc"
