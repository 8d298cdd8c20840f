// The real program started in a program folder of its own: a first start creates the project
// with its default rows without waiting for anybody, a second start keeps them, and a project
// file that does not open is reported while the program still runs and ends normally.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include "IniFile.h"
#include "PasswordHash.h"

using namespace tarvindo;

namespace {

const QString NotFound = QStringLiteral("A tarvindo.ini fájlban megadott adatbázis nem létezik.");
const QString AdminUser = QStringLiteral("felugyelo");
const QString AdminPassword = QStringLiteral("Indulo-Jelszo-7");

// A program folder holding nothing but a copy of the built program.
class TFolder {
 public:
  TFolder() {
    QVERIFY(dir_.isValid() && runtime_.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TARVINDO_EXE), Exe()));
  }
  QString Exe() const { return dir_.filePath(QStringLiteral("tarvindo")); }
  QString Path(const QString &name) const { return dir_.filePath(name); }
  QString Ini() const { return Exe() + QStringLiteral(".ini"); }
  QString Log() const {
    QString all;
    const QDir logDir(Path(QStringLiteral("LOG")));
    for (const QString &name : logDir.entryList({QStringLiteral("LOG*.TXT")}, QDir::Files, QDir::Name)) {
      QFile f(logDir.filePath(name));
      if (f.open(QIODevice::ReadOnly))
        all += QString::fromUtf8(f.readAll());
    }
    return all;
  }

  // Starts the program offscreen to run until it is stopped; its console is read by the caller.
  // 'unprivileged': run as the user nobody when this test runs as root (file modes bind it), the
  // folder handed over to it.
  QProcess *Start(const QStringList &args, bool unprivileged = false) {
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "TARVINDO_TEST_QUIT_AFTER_MS", "TARVINDO_RESTART_RETRY_MS"})
      env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_USER"), AdminUser);
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_PASSWORD"), AdminPassword);
    if (unprivileged && ::geteuid() == 0) {
      env.insert(QStringLiteral("HOME"), dir_.path());
      for (const QString &path : {dir_.path(), runtime_.path()})
        if (QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("-R"), QStringLiteral("65534:65534"), path}) != 0)
          qWarning() << "chown failed" << path;
    }
    process_->setProcessEnvironment(env);
    process_->setStandardOutputFile(QProcess::nullDevice());
    if (unprivileged && ::geteuid() == 0)
      // setpriv runs the program in its own process, so the process id stays the program's.
      process_->start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), Exe()} +
                          args);
    else
      process_->start(Exe(), args);
    return process_.get();
  }

  // Runs the program until it ends by itself; its console output is returned in 'console'.
  // 'platform' empty: no display at all, the program chooses its platform itself.
  bool Run(const QString &platform, QString &console, int &exitCode) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "TARVINDO_RESTART_RETRY_MS"})
      env.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TARVINDO_TEST_QUIT_AFTER_MS"), QStringLiteral("1500"));
    // The installation's supervisor account.
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_USER"), AdminUser);
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_PASSWORD"), AdminPassword);
    for (const char *name : {"TARVINDO_LEGACY_USER_NAME", "TARVINDO_LEGACY_PASSWORD"})
      env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(Exe(), {QStringLiteral("SIMULATOR")});
    if (!p.waitForStarted(10000))
      return false;
    // A modal box nobody answers would keep it running past its own quit time.
    if (!p.waitForFinished(45000)) {
      p.kill();
      p.waitForFinished(5000);
      console = QString::fromUtf8(p.readAllStandardError());
      return false;
    }
    console = QString::fromUtf8(p.readAllStandardError());
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
  }

 private:
  QTemporaryDir dir_;
  QTemporaryDir runtime_;
  std::unique_ptr<QProcess> process_;
};

// A scalar of a query on a SQLite file, opened read-only.
QVariant Scalar(const QString &file, const QString &sql, const QVariantList &values = {}) {
  const QString name = QStringLiteral("check-%1").arg(QRandomGenerator::global()->generate());
  QVariant result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.prepare(sql);
      for (const QVariant &v : values)
        q.addBindValue(v);
      if (q.exec() && q.next())
        result = q.value(0);
      else
        qWarning() << sql << q.lastError().text();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

} // namespace

class TestFirstStart : public QObject {
  Q_OBJECT

 private slots:
  void firstStartCreatesTheProject_data();
  void firstStartCreatesTheProject();
  void projectThatDoesNotOpenIsReported();
  void iniOfEarlierVersionsAndGarbage_data();
  void signalsCloseTheStationInOrder_data();
  void signalsCloseTheStationInOrder();
  void iniOfEarlierVersionsAndGarbage();
  void damagedIni_data();
  void damagedIni();
  void readOnlyProjectNeverStartedStillScans();
  void savingComputerChosenWithoutDisplay_data();
  void savingComputerChosenWithoutDisplay();
  void demoBuilderMarksNoComputer();
};

void TestFirstStart::firstStartCreatesTheProject_data() {
  QTest::addColumn<QString>("platform");
  QTest::newRow("offscreen given") << QStringLiteral("offscreen");
  QTest::newRow("no display at all") << QString();
}

void TestFirstStart::firstStartCreatesTheProject() {
  QFETCH(QString, platform);
  TFolder folder;
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(platform, console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);

  // Nobody could answer a box: the messages of the first start are on the console.
  QVERIFY2(console.contains(NotFound), qPrintable(console));
  QVERIFY2(console.contains(QStringLiteral("Létrehozásra kerül.")), qPrintable(console));
  // The log folder did not exist when the single-instance guard wrote its line.
  QVERIFY2(console.contains(QStringLiteral("A log fájlt nem lehet létrehozni!")), qPrintable(console));
  QVERIFY(QFileInfo(folder.Path(QStringLiteral("LOG"))).isDir());
  QVERIFY(folder.Log().contains(QStringLiteral("Close program : ")));

  // The project files of a new installation.
  const QString project = folder.Path(QStringLiteral("ADAT/Tarvindo.db"));
  const QString store = folder.Path(QStringLiteral("ADAT/TarvindoData.db"));
  for (const QString &f : {project, store, folder.Path(QStringLiteral("ClipBoard.db")),
                           folder.Path(QStringLiteral("Tarvindo_History.db"))})
    QVERIFY2(QFileInfo(f).isFile(), qPrintable(f));
  TIniFile ini(folder.Ini());
  QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Maximum size"), QString()),
           QStringLiteral("512MB"));
  QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Months After Compact"), QString()),
           QStringLiteral("3"));
  QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("MsSql adat szerver"), QString()),
           QStringLiteral("0"));
  QVERIFY(!ini.ReadString(QStringLiteral("Version"), QStringLiteral("Number"), QString()).isEmpty());

  // The default rows: the supervisor account with a hashed password, one settings row, the
  // default PLC and variable, and the data store's tables.
  const QString stored =
      Scalar(project, QStringLiteral("SELECT PassNev FROM Users WHERE UserNev = ? AND Rights = 100"),
             {AdminUser})
          .toString();
  QVERIFY(IsPasswordHash(stored));
  QCOMPARE(CheckPassword(AdminPassword, stored), TPasswordCheck::Match);
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM Settings")).toInt(), 1);
  QVERIFY(Scalar(project, QStringLiteral("SELECT RestartHours FROM Settings")).toInt() > 0);
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM Plc")).toInt(), 1);
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM ValuesSets")).toInt(), 1);
  QVERIFY(
      Scalar(store, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('Alarms', 'Events')"))
          .toInt() == 2);

  // A second start finds everything in place: no message, nothing written twice.
  QVERIFY2(folder.Run(platform, console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  QVERIFY2(!console.contains(NotFound), qPrintable(console));
  QVERIFY(folder.Log().contains(QStringLiteral("Start AM:")));
  QCOMPARE(folder.Log().count(QStringLiteral("Close program : ")), 2);
  QCOMPARE(
      Scalar(project, QStringLiteral("SELECT count(*) FROM Users WHERE UserNev = ?"), {AdminUser}).toInt(),
      1);
  QCOMPARE(
      Scalar(project, QStringLiteral("SELECT PassNev FROM Users WHERE UserNev = ?"), {AdminUser}).toString(),
      stored);
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM Settings")).toInt(), 1);
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM ValuesSets")).toInt(), 1);
}

void TestFirstStart::projectThatDoesNotOpenIsReported() {
  TFolder folder;
  QVERIFY(QDir(folder.Path(QString())).mkpath(QStringLiteral("LOG")));
  QVERIFY(QDir(folder.Path(QString())).mkpath(QStringLiteral("projekt")));
  const QString broken = folder.Path(QStringLiteral("projekt/Hibas.db"));
  const QByteArray garbage = QByteArray("Ez nem adatbázis.\n").repeated(200);
  {
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  TIniFile ini(folder.Ini());
  QVERIFY(ini.WriteString(QStringLiteral("Database"), QStringLiteral("Path"),
                          folder.Path(QStringLiteral("projekt"))));
  QVERIFY(ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("Hibas.db")));

  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  const QString log = folder.Log();
  // One message with its cause; the steps that need the project keep quiet.
  QCOMPARE(log.count(QStringLiteral("Az adatbázis nem nyitható meg!")), 1);
  QVERIFY2(log.contains(QStringLiteral("file is not a database")), qPrintable(log));
  QVERIFY2(!log.contains(QStringLiteral("Hiba táblák megnyitása közben. ")), qPrintable(log));
  QVERIFY2(!log.contains(QStringLiteral("NEM KEZELT KIVÉTEL")), qPrintable(log));
  QVERIFY(log.contains(QStringLiteral("Close program : ")));
  // The file stays as it was.
  QFile f(broken);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), garbage);
}

void TestFirstStart::iniOfEarlierVersionsAndGarbage_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<QString>("project");
  QTest::addColumn<QString>("kept");
  // "Öntöző" in the Windows code page of Hungarian systems.
  QTest::newRow("Windows-1250") << QByteArray("[Database]\r\nName=\xD6nt\xF6z\xF5\r\n") << "Öntöző.db"
                                << "tarvindo.ini.bak";
  QByteArray binary;
  for (int i = 0; i < 512; ++i)
    binary.append(char((i * 37) % 256));
  QTest::newRow("binary garbage") << binary << "Tarvindo.db"
                                  << "tarvindo.ini.bad";
}

// The ini of an earlier version keeps its accented project name, and its original is kept; a file
// that is no ini at all is set aside with a message naming it, never written over.
void TestFirstStart::iniOfEarlierVersionsAndGarbage() {
  QFETCH(QByteArray, ini);
  QFETCH(QString, project);
  QFETCH(QString, kept);
  TFolder folder;
  {
    QFile f(folder.Ini());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
  }
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  QVERIFY2(QFileInfo(folder.Path(QStringLiteral("ADAT/") + project)).isFile(), qPrintable(project));
  QFile original(folder.Path(kept));
  QVERIFY(original.open(QIODevice::ReadOnly));
  QCOMPARE(original.readAll(), ini);
  TIniFile now(folder.Ini());
  QVERIFY(!now.NotAnIni() && !now.ReadAsWindows1250());
  QVERIFY(!now.ReadString(QStringLiteral("Version"), QStringLiteral("Number"), QString()).isEmpty());
  if (kept.endsWith(QLatin1String(".bad")))
    QVERIFY2(console.contains(QStringLiteral("nem ini fájl: ") + folder.Ini()), qPrintable(console));
  else
    QCOMPARE(now.ReadString(QStringLiteral("Database"), QStringLiteral("Name"), QString()),
             QStringLiteral("Öntöző"));
}

void TestFirstStart::signalsCloseTheStationInOrder_data() {
  QTest::addColumn<int>("signo");
  QTest::addColumn<QString>("name");
  QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
  QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << "SIGINT";
  QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
}

// A termination signal runs the close steps and ends the station with exit code 0; the console
// said before that the station was up and where its log is.
void TestFirstStart::signalsCloseTheStationInOrder() {
  QFETCH(int, signo);
  QFETCH(QString, name);
  TFolder folder;
  QProcess *p = folder.Start({QStringLiteral("SIMULATOR")});
  QVERIFY(p->waitForStarted(10000));
  QString console;
  QElapsedTimer waited;
  waited.start();
  while (!console.contains(QStringLiteral("Az állomás fut")) && waited.elapsed() < 60000) {
    p->waitForReadyRead(500);
    console += QString::fromUtf8(p->readAllStandardError());
  }
  QVERIFY2(console.contains(QStringLiteral("Az állomás fut (szimulátor mód)")), qPrintable(console));
  QVERIFY2(console.contains(folder.Path(QStringLiteral("LOG/LOG"))), qPrintable(console));
  QVERIFY(!console.contains(QStringLiteral("propagateSizeHints")));
  QCOMPARE(::kill(pid_t(p->processId()), signo), 0);
  QVERIFY(p->waitForFinished(30000));
  QCOMPARE(p->exitStatus(), QProcess::NormalExit);
  QCOMPARE(p->exitCode(), 0);
  const QString log = folder.Log();
  const qsizetype stop = log.indexOf(QStringLiteral("Program leállítás jelre: ") + name);
  QVERIFY2(stop >= 0, qPrintable(log));
  QVERIFY(log.indexOf(QStringLiteral("Close program : "), stop) > stop);
  // The close steps closed the project file: nothing is left half written.
  QVERIFY(!QFile::exists(folder.Path(QStringLiteral("ADAT/Tarvindo.db-journal"))));
}

// Waits until the console of 'p' says the station is up; the console read so far.
QString WaitUntilUp(QProcess *p) {
  QString console;
  QElapsedTimer waited;
  waited.start();
  while (!console.contains(QStringLiteral("Az állomás fut")) && waited.elapsed() < 60000 &&
         p->state() != QProcess::NotRunning) {
    p->waitForReadyRead(500);
    console += QString::fromUtf8(p->readAllStandardError());
  }
  return console;
}

// A project nobody has started yet (its map pages still without colour and order) that the station
// may only read, while the data store beside it stays writable: each step of the start-up that
// writes the project is reported, and the station comes up, scans and saves the history of a
// calculated variable. The user is an ordinary one, as at a plant, so the file's mode binds it.
void TestFirstStart::damagedIni_data() {
  QTest::addColumn<bool>("goodCopy");
  QTest::newRow("last good copy") << true;
  QTest::newRow("no good copy") << false;
}

// An ini damaged between two starts (as by a power cut): the copy the last orderly close kept takes
// its place and the station runs on its own project; without a copy the station comes up on a new,
// empty project, and then stays off line and says so.
void TestFirstStart::damagedIni() {
  QFETCH(bool, goodCopy);
  TFolder folder;
  {
    QFile f(folder.Ini());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Database]\r\nName=Ontozo\r\n");
  }
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  QVERIFY(QFileInfo(folder.Path(QStringLiteral("ADAT/Ontozo.db"))).isFile());
  const QString good = folder.Ini() + QStringLiteral(".good");
  QVERIFY(QFileInfo(good).isFile());
  if (!goodCopy)
    QVERIFY(QFile::remove(good));
  QByteArray garbage;
  for (int i = 0; i < 300; ++i)
    garbage.append(char((i * 53 + 11) % 256));
  {
    QFile f(folder.Ini());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(garbage);
  }
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  QFile bad(folder.Ini() + QStringLiteral(".bad"));
  QVERIFY(bad.open(QIODevice::ReadOnly));
  QCOMPARE(bad.readAll(), garbage);
  if (goodCopy) {
    QVERIFY2(console.contains(QStringLiteral("mentett másolatából indult")), qPrintable(console));
    QCOMPARE(TIniFile(folder.Ini()).ReadString(QStringLiteral("Database"), QStringLiteral("Name"), QString()),
             QStringLiteral("Ontozo"));
    QVERIFY(!QFileInfo::exists(folder.Path(QStringLiteral("ADAT/Tarvindo.db"))));
    QVERIFY2(console.contains(QStringLiteral("Az állomás fut (szimulátor mód)")), qPrintable(console));
  } else {
    QVERIFY(QFileInfo(folder.Path(QStringLiteral("ADAT/Tarvindo.db"))).isFile());
    // Asked for the simulator, it stays off line all the same.
    QVERIFY2(console.contains(QStringLiteral("Az állomás fut (off-line mód)")), qPrintable(console));
    QVERIFY2(folder.Log().contains(QStringLiteral("Az állomás off-line marad")), qPrintable(folder.Log()));
    // A run on the defaults leaves no good copy of them.
    QVERIFY(!QFileInfo::exists(good));
  }
}

void TestFirstStart::readOnlyProjectNeverStartedStillScans() {
  TFolder folder;
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  const QString project = folder.Path(QStringLiteral("ADAT/Tarvindo.db"));
  const QString store = folder.Path(QStringLiteral("ADAT/TarvindoData.db"));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
    db.setDatabaseName(project);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("UPDATE Maps SET Color = NULL, MapIndex = NULL")));
    // The example variable becomes a calculated one, saved at every change.
    QVERIFY(q.exec(QStringLiteral("UPDATE ValuesSets SET Expression = 'sv_Second', SaveFlag = 0")));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
  const int varId = Scalar(project, QStringLiteral("SELECT ID FROM ValuesSets")).toInt();
  QVERIFY(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

  QProcess *p = folder.Start({QStringLiteral("SIMULATOR")}, true);
  QVERIFY(p->waitForStarted(10000));
  console = WaitUntilUp(p);
  QVERIFY2(console.contains(QStringLiteral("Az állomás fut (szimulátor mód)")),
           qPrintable(console + folder.Log()));
  const QString saved = QStringLiteral("SELECT count(*) FROM Saved%1").arg(varId);
  QTRY_VERIFY_WITH_TIMEOUT(Scalar(store, saved).toInt() >= 2, 30000);
  QCOMPARE(::kill(pid_t(p->processId()), SIGTERM), 0);
  QVERIFY(p->waitForFinished(30000));
  QCOMPARE(p->exitStatus(), QProcess::NormalExit);
  QCOMPARE(p->exitCode(), 0);
  const QString log = folder.Log();
  QVERIFY2(log.contains(QStringLiteral("Hiba táblák megnyitása közben. (Maps)")), qPrintable(log));
  QVERIFY2(log.contains(QStringLiteral("readonly database")), qPrintable(log));
  QVERIFY2(!log.contains(QStringLiteral("NEM KEZELT KIVÉTEL")), qPrintable(log));
  // The project stayed as it was.
  QVERIFY(Scalar(project, QStringLiteral("SELECT Color FROM Maps")).isNull());
}

// The marked computers of a project, in the order of their rows.
QStringList MarkedComputers(const QString &project) {
  QStringList names;
  const QString name = QStringLiteral("marked-%1").arg(QRandomGenerator::global()->generate());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(project);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT PcName FROM SetByPC WHERE SaveData <> 0 ORDER BY ID"));
      while (q.next())
        names << q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return names;
}

// Runs statements on the project file of the test.
void ExecOn(const QString &file, const QStringList &statements) {
  const QString name = QStringLiteral("exec-%1").arg(QRandomGenerator::global()->generate());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    QVERIFY(db.open());
    QSqlQuery q(db);
    for (const QString &sql : statements)
      QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
  }
  QSqlDatabase::removeDatabase(name);
}

void TestFirstStart::savingComputerChosenWithoutDisplay_data() {
  QTest::addColumn<bool>("thisFirst");
  // The first start of this computer on a project another computer saves for.
  QTest::newRow("another computer marked first") << false;
  QTest::newRow("this computer marked first") << true;
}

// Two computers marked to save and nobody to ask: the chooser's default answer, the one marked
// first keeps saving, is said on the console and in the log, and the station comes up and scans
// (the saving one records the history of a calculated variable).
void TestFirstStart::savingComputerChosenWithoutDisplay() {
  QFETCH(bool, thisFirst);
  TFolder folder;
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  const QString project = folder.Path(QStringLiteral("ADAT/Tarvindo.db"));
  const QString store = folder.Path(QStringLiteral("ADAT/TarvindoData.db"));
  const QString self = Scalar(project, QStringLiteral("SELECT PcName FROM SetByPC")).toString();
  QVERIFY(!self.isEmpty());
  ExecOn(project, {QStringLiteral("UPDATE ValuesSets SET Expression = 'sv_Second', SaveFlag = 0"),
                   thisFirst ? QStringLiteral("INSERT INTO SetByPC (PcName, SaveData) VALUES ('MASIK', 1)")
                             // this computer's row goes; its start adds it again after the other's
                             : QStringLiteral("UPDATE SetByPC SET PcName = 'MASIK'")});
  const QString first = thisFirst ? self : QStringLiteral("MASIK");
  const int varId = Scalar(project, QStringLiteral("SELECT ID FROM ValuesSets")).toInt();

  QProcess *p = folder.Start({QStringLiteral("SIMULATOR")});
  QVERIFY(p->waitForStarted(10000));
  console = WaitUntilUp(p);
  QVERIFY2(console.contains(QStringLiteral("Az állomás fut (szimulátor mód)")), qPrintable(console));
  const QString chosen = QStringLiteral("az elsőként kijelölt ment: %1.").arg(first);
  QVERIFY2(console.contains(chosen), qPrintable(console));
  QCOMPARE(MarkedComputers(project), QStringList{first});
  if (thisFirst)
    QTRY_VERIFY_WITH_TIMEOUT(
        Scalar(store, QStringLiteral("SELECT count(*) FROM Saved%1").arg(varId)).toInt() >= 2, 30000);
  QCOMPARE(::kill(pid_t(p->processId()), SIGTERM), 0);
  QVERIFY(p->waitForFinished(30000));
  QCOMPARE(p->exitCode(), 0);
  QVERIFY2(folder.Log().contains(chosen), qPrintable(folder.Log()));
  QCOMPARE(MarkedComputers(project), QStringList{first});
}

// The demo builder is no station: its project has no computer marked, and the first station to
// start it becomes the one that saves, with nobody to ask.
void TestFirstStart::demoBuilderMarksNoComputer() {
  TFolder folder;
  QProcess build;
  build.start(QStringLiteral(TARVINDO_DEMO_EXE), {folder.Path(QStringLiteral("ADAT"))});
  QVERIFY(build.waitForFinished(60000));
  QCOMPARE(build.exitCode(), 0);
  const QString project = folder.Path(QStringLiteral("ADAT/Tarvindo.db"));
  QCOMPARE(Scalar(project, QStringLiteral("SELECT count(*) FROM SetByPC")).toInt(), 0);
  QString console;
  int exitCode = -1;
  QVERIFY2(folder.Run(QStringLiteral("offscreen"), console, exitCode), qPrintable(console));
  QCOMPARE(exitCode, 0);
  QCOMPARE(MarkedComputers(project).size(), 1);
  QVERIFY2(!console.contains(QStringLiteral("nem kérdezhető meg")), qPrintable(console));
}

QTEST_GUILESS_MAIN(TestFirstStart)

#include "tst_firststart.moc"
