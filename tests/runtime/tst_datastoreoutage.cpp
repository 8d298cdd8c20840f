// The data store's server goes away under a running station and comes back, and a station starts
// while it is away. The server is a PostgreSQL cluster of this test alone (the suite's shared
// server is never stopped): the station reports the loss once, saves nothing and moves no saved
// state meanwhile, opens its connection again by itself, and then records the values as they are.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "DataStoreLink.h"
#include "Dm.h"
#include "DmData.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "History.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "Vars.h"
#include "VarsFromDm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace tarvindo;

namespace {

// A throwaway PostgreSQL cluster on a free port of 127.0.0.1 that the test stops and starts. As
// root the cluster belongs to the user postgres (initdb refuses root).
class TOwnCluster {
 public:
  TOwnCluster() {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    if (versions.isEmpty()) {
      failure = QStringLiteral("no PostgreSQL server installed");
      return;
    }
    bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
    if (geteuid() == 0) {
      const passwd *pw = getpwnam("postgres");
      if (!pw || chown(dir.path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0) {
        failure = QStringLiteral("the folder cannot be given to the user postgres");
        return;
      }
      runAs = {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
    probe.close();
    if (!Run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), Data(), QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8")}) ||
        !Start())
      return;
    ok = true;
  }
  ~TOwnCluster() {
    if (ok)
      Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), Data(), QStringLiteral("-m"),
                                     QStringLiteral("immediate"), QStringLiteral("stop")});
  }

  bool Start() {
    running =
        Run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), Data(), QStringLiteral("-l"), dir.filePath(QStringLiteral("log")),
             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories=%2 -c fsync=off")
                 .arg(port)
                 .arg(dir.path()),
             QStringLiteral("start")});
    return running;
  }
  // As the server goes down for a restart: every client is cut off.
  bool Stop() {
    running = false;
    return Run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), Data(), QStringLiteral("-m"), QStringLiteral("fast"),
                QStringLiteral("-w"), QStringLiteral("stop")});
  }
  // Runs a statement on the maintenance database.
  void Admin(const QString &sql) {
    TConnection c(QStringLiteral("admin"));
    c.SetConnectionString(QStringLiteral("Driver=QPSQL;Data Source=127.0.0.1:%1;User ID=postgres;"
                                         "Initial Catalog=postgres;Connect Timeout=3")
                              .arg(port));
    c.Open();
    c.Exec(sql);
  }

  bool ok = false;
  bool running = false;
  QString failure;
  int port = 0;

 private:
  QString Data() const { return dir.filePath(QStringLiteral("data")); }
  bool Run(const QString &tool, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (runAs.isEmpty())
      p.start(bin + tool, args);
    else
      p.start(QStringLiteral("runuser"), runAs + QStringList{bin + tool} + args);
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      failure = tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
      return false;
    }
    return true;
  }

  QTemporaryDir dir;
  QString bin;
  QStringList runAs;
};

struct TNoWindow : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
};

// A program folder whose ini puts the data store of 'project' on the cluster.
struct TProgramFolder {
  TProgramFolder(const QString &project, int port) {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    DmVars() = TDmVars();
    TIniFile ini(ProgramIniPath());
    const QString section = QStringLiteral("Database");
    ini.WriteString(section, QStringLiteral("Name"), project);
    ini.WriteString(section, QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
    ini.WriteString(section, QStringLiteral("SqlServerName"), QStringLiteral("127.0.0.1:%1").arg(port));
    ini.WriteString(section, QStringLiteral("SqlUser"), QStringLiteral("postgres"));
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminUser"),
                    QStringLiteral("felugyelo"));
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminPassword"),
                    QStringLiteral("Titok-123"));
  }
  ~TProgramFolder() { SetProgramDir(QString()); }
  QString LogText() const {
    QFile f(ErrorChannel().LogFileName(QDateTime::currentDateTime()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir dir;
};

// A station without windows, started by the data module, that saves history; the reports of the
// error channel collected.
struct TStation {
  TDm dm;
  TVars vars;
  TRunState run;
  TDmData data{dm};
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext context{{run, ErrorChannel(), nullptr, &data}, vars, calc};
  TNoWindow host;
  THistoryChartsStandIn charts;
  THistory history{context, host, charts};
  QStringList errors;
  QDateTime now{QDate(2024, 5, 6), QTime(10, 0, 0)};

  TStation() {
    ErrorChannel().Clear();
    ErrorChannel().SetErrorLineHook([this](const QString &t) { errors << t; });
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    hooks.WErrorInfo = [this](const QString &t) { errors << t; };
    ConnectVarsToStartUp(hooks, vars, dm);
    DataModuleCreate(dm, hooks);
    history.LookSaveData();
    history.SetClock([this] { return now; });
  }
  ~TStation() { ErrorChannel().SetErrorLineHook({}); }

  // A pass 'secs' seconds after the last one with the variable 'id' at 'value'.
  void Pass(int id, double value, int secs = 1) {
    now = now.addSecs(secs);
    vars.GetVarByID(id)->Value = value;
    history.AdatMentes();
  }
  QStringList Rows(int id) {
    QStringList out;
    QSqlQuery q =
        dm.ConnectData.Exec(QStringLiteral("SELECT idopont, avalue FROM saved%1 ORDER BY id").arg(id));
    while (q.next())
      out << q.value(0).toDateTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                 q.value(1).toString();
    return out;
  }
  // The link's attempt now, rather than after its pause: the server is knocked at, then the
  // connection opened. True once it is open.
  bool Reopen() {
    dm.DataStoreLink().OnReopenTimer();
    QDeadlineTimer deadline(30000);
    while (dm.DataStoreLink().Reopening() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return !dm.DataStoreLink().Reopening() && dm.ConnectData.Connected();
  }
};

// Gives the project the variable 40, saved at every change, through a first start; the reports
// of that start.
QStringList AddSavedVariable() {
  TStation first;
  first.dm.Connection.Exec(
      QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, "
                     "WordNo, Scale, SaveFlag) VALUES (40, 1, 'B', 'M', 3, 3, 40, 1, 0)"));
  return first.errors;
}

} // namespace

class TestDataStoreOutage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // A test that failed with the server stopped leaves it running for the next.
  void init() {
    if (!cluster->running)
      QVERIFY2(cluster->Start(), qPrintable(cluster->failure));
  }
  void serverRestartsUnderARunningStation();
  void stationStartsWhileTheServerIsDown();

 private:
  std::unique_ptr<TOwnCluster> cluster;
};

void TestDataStoreOutage::initTestCase() {
  cluster = std::make_unique<TOwnCluster>();
  if (!cluster->ok) {
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(cluster->failure));
    QSKIP(qPrintable(cluster->failure));
  }
}

// The server goes down and up while the station saves: one report, the row of the pass that met
// the loss kept and written after it, no saved state moved while it is away, the connection and
// its tables opened again by itself within seconds, the current value recorded at the first pass
// after; a second outage soon after is reported too.
void TestDataStoreOutage::serverRestartsUnderARunningStation() {
  TProgramFolder folder(QStringLiteral("Leallas"), cluster->port);
  const QStringList first = AddSavedVariable();
  QVERIFY2(first.isEmpty(), qPrintable(first.join('\n')));
  TStation s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join('\n')));
  TVar &v = *s.vars.GetVarByID(40);
  s.Pass(40, 1);
  QCOMPARE(s.Rows(40), QStringList{QStringLiteral("10:00:01 1")});

  QVERIFY2(cluster->Stop(), qPrintable(cluster->failure));
  s.Pass(40, 2);
  s.Pass(40, 3);
  s.Pass(40, 3, 60); // a minute pass too
  QCOMPARE(s.errors.size(), 1);
  QVERIFY2(s.errors.first().contains(QStringLiteral("kapcsolata megszakadt")), qPrintable(s.errors.first()));
  // The row of the pass that met the loss waits; the passes while the server is away save nothing
  // and move no saved state.
  QCOMPARE(v.LastSavedValue, TVarValue(2.0));
  TDataStoreLink &link = s.dm.DataStoreLink();
  QVERIFY(link.Reopening());
  // While the server is away each attempt waits longer for the next; a refused knock is all an
  // attempt costs.
  // A table closed meanwhile, as a search that reopened it while the server was away left it.
  TSqlTable &eventRows = s.dm.Table(QStringLiteral("EventsT"));
  eventRows.Close();
  QVERIFY_THROWS_EXCEPTION(std::exception, eventRows.Open());
  QVERIFY(!eventRows.Active());
  // While the server is away each attempt waits longer for the next, up to a few seconds, so the
  // station is back within them of the server; a refused knock is all an attempt costs.
  QList<int> pauses;
  for (int i = 0; i < 5; ++i) {
    link.OnReopenTimer();
    QTRY_VERIFY(link.PendingPause() > 0);
    pauses << link.PendingPause();
  }
  QCOMPARE(pauses, (QList<int>{1000, 2000, 4000, 5000, 5000}));
  QCOMPARE(s.errors.size(), 1);

  QVERIFY2(cluster->Start(), qPrintable(cluster->failure));
  QVERIFY(s.Reopen());
  s.Pass(40, 3);
  QCOMPARE(s.Rows(40), (QStringList{QStringLiteral("10:00:01 1"), QStringLiteral("10:00:02 2"),
                                    QStringLiteral("10:01:04 3")}));
  // The line that held the loss shows the connection back.
  QCOMPARE(s.errors.size(), 2);
  QVERIFY2(s.errors.last().contains(QStringLiteral("kapcsolata helyreállt")), qPrintable(s.errors.last()));
  QVERIFY(folder.LogText().contains(QStringLiteral("kapcsolata helyreállt")));
  // The tables the start-up opened on the server read on over the new connection, the one closed
  // while it was away too.
  TSqlTable &events = s.dm.Table(QStringLiteral("UserEventT"));
  QVERIFY(events.Active());
  events.Refresh();
  events.Last();
  events.First();
  QVERIFY(eventRows.Active());
  eventRows.Append();
  eventRows.FieldByName("EventStr").SetAsString(QStringLiteral("utána"));
  eventRows.Post();
  QSqlQuery q = s.dm.ConnectData.Exec(QStringLiteral("SELECT count(*) FROM events WHERE eventstr = 'utána'"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 1);

  // A second outage soon after the first is told as the first was, in the log too.
  QVERIFY2(cluster->Stop(), qPrintable(cluster->failure));
  s.Pass(40, 4);
  QCOMPARE(s.errors.size(), 3);
  QVERIFY2(s.errors.last().contains(QStringLiteral("kapcsolata megszakadt")), qPrintable(s.errors.last()));
  QCOMPARE(folder.LogText().count(QStringLiteral("kapcsolata megszakadt")), 2);
  QVERIFY2(cluster->Start(), qPrintable(cluster->failure));
  QVERIFY(s.Reopen());
}

// Started while the server is down (its data store database not yet made): the start-up's report
// is the only one; once the server is up the station makes its database and tables and saves.
void TestDataStoreOutage::stationStartsWhileTheServerIsDown() {
  TProgramFolder folder(QStringLiteral("Kesobb"), cluster->port);
  const QStringList first = AddSavedVariable();
  QVERIFY2(first.isEmpty(), qPrintable(first.join('\n')));
  cluster->Admin(QStringLiteral("DROP DATABASE kelscadadata_kesobb WITH (FORCE)"));
  QVERIFY2(cluster->Stop(), qPrintable(cluster->failure));
  TStation s;
  QCOMPARE(s.errors.size(), 1);
  QVERIFY2(s.errors.first().contains(QStringLiteral("nem nyitható meg")), qPrintable(s.errors.first()));
  QVERIFY(!s.dm.ConnectData.Connected());
  TVar &v = *s.vars.GetVarByID(40);
  s.Pass(40, 5);
  s.Pass(40, 6);
  QVERIFY(v.LastSavedValue.IsUnassigned() || v.LastSavedValue.IsNull());
  QCOMPARE(s.errors.size(), 1);

  QVERIFY2(cluster->Start(), qPrintable(cluster->failure));
  QVERIFY(s.Reopen());
  QVERIFY(s.dm.Table(QStringLiteral("UserEventT")).Active());
  s.Pass(40, 6);
  QCOMPARE(s.Rows(40), QStringList{QStringLiteral("10:00:03 6")});
  QVERIFY2(s.errors.size() == 2 && s.errors.last().contains(QStringLiteral("kapcsolata helyreállt")),
           qPrintable(s.errors.join('\n')));
}

QTEST_GUILESS_MAIN(TestDataStoreOutage)
#include "tst_datastoreoutage.moc"
