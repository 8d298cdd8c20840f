#include <QtTest>

#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "SingleInstance.h"
#include "StartUp.h"

#include <thread>

using namespace tarvindo;

namespace {

const QString StillRuns = QStringLiteral("A program előző példánya még fut. Kilépés.");
const QString StillInBackground = QStringLiteral("A program előző példánya még mindig fut a háttérben");

QString UniqueTitle(const QString &what) {
  return what + QStringLiteral("-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->generate());
}

// A program folder of its own: a copy of the built program, its ini file and the log folder.
class TStation {
 public:
  explicit TStation(const QString &title) {
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TARVINDO_EXE), Exe()));
    TIniFile ini(Exe() + QStringLiteral(".ini"));
    QVERIFY(ini.WriteString(QStringLiteral("APPLICATION"), QStringLiteral("TITLE"), title));
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("LOG")));
  }

  ~TStation() {
    for (auto &p : processes_)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
  }

  QString Exe() const { return dir_.filePath(QStringLiteral("tarvindo")); }

  // Every log line written so far, all months together.
  QString Log() const {
    QString all;
    const QDir logDir(dir_.filePath(QStringLiteral("LOG")));
    for (const QString &name : logDir.entryList({QStringLiteral("LOG*.TXT")}, QDir::Files, QDir::Name)) {
      QFile f(logDir.filePath(name));
      if (f.open(QIODevice::ReadOnly))
        all += QString::fromUtf8(f.readAll());
    }
    return all;
  }
  int Count(const QString &text) const { return int(Log().count(text)); }
  void ClearLog() {
    QDir logDir(dir_.filePath(QStringLiteral("LOG")));
    for (const QString &name : logDir.entryList({QStringLiteral("LOG*.TXT")}, QDir::Files))
      QVERIFY(logDir.remove(name));
  }

  // Starts the program; 'quitAfterMs' > 0 makes it end by itself, 'retryMs' shortens the
  // restart wait; 'console' keeps its console output for the test instead of passing it on.
  // Processes still running are killed when the test ends.
  QProcess *Start(const QString &runtimeDir, const QStringList &args = {}, int quitAfterMs = 0,
                  int retryMs = 0, bool console = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("TARVINDO_TEST_QUIT_AFTER_MS"));
    env.remove(QStringLiteral("TARVINDO_RESTART_RETRY_MS"));
    // The installation's supervisor account: a new project's start-up then has nothing to report.
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_USER"), QStringLiteral("felugyelo"));
    env.insert(QStringLiteral("TARVINDO_INITIAL_ADMIN_PASSWORD"), QStringLiteral("Indulo-Jelszo-7"));
    if (quitAfterMs > 0)
      env.insert(QStringLiteral("TARVINDO_TEST_QUIT_AFTER_MS"), QString::number(quitAfterMs));
    if (retryMs > 0)
      env.insert(QStringLiteral("TARVINDO_RESTART_RETRY_MS"), QString::number(retryMs));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(console ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(Exe(), args);
    processes_.push_back(std::move(p));
    return processes_.back().get();
  }

 private:
  QTemporaryDir dir_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// The number logged after "Start AM:" / "Close program : " on the first such line.
qint64 LoggedNumber(const QString &log, const QString &prefix) {
  const QRegularExpressionMatch m =
      QRegularExpression(QRegularExpression::escape(prefix) + QStringLiteral("(-?\\d+)")).match(log);
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void mutexNameUsesFirst255TitleCharacters();
  void lockIsExclusiveAndAnswersKnocks();
  void secondStartEnds_data();
  void secondStartEnds();
  void titlesDecideSideBySide_data();
  void titlesDecideSideBySide();
  void deadOwnerLeavesLockFree();
  void restartWaitsForOldInstance();
  void restartWarnsFrom21stAttempt();
  void restartWaitWarnsOncePerQuarterHour();
  void shellExecAndWaitKeepsEventsRunning();
  void shellExecAndWaitEndsWhenProgramQuits();
  void shellExecStartsWithoutWaiting();

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
};

void TestSingleInstance::init() {
  // Locks and sockets of this test live in a folder of its own.
  runtime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(runtime_->isValid());
  qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
}

void TestSingleInstance::cleanup() {
  SetProgramDir(QString());
  ErrorChannel().SetMessageBoxHook({});
}

void TestSingleInstance::mutexNameUsesFirst255TitleCharacters() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("LOG")));
  const QString title = UniqueTitle(QStringLiteral("hosszú")).leftJustified(300, u'é');
  QVERIFY(
      TIniFile(ProgramIniPath()).WriteString(QStringLiteral("APPLICATION"), QStringLiteral("TITLE"), title));

  QVERIFY(InitSingleInstance({}));
  QCOMPARE(MutexName(), QStringLiteral("KEL SCADA MUTEX Tarvindo") + title.left(255));
  // A title that differs only after its 255th character names the same lock.
  TSingleInstanceLock other(SingleInstanceMutexName(title.left(255) + QStringLiteral("más vég")));
  QCOMPARE(other.TryAcquire(), TSingleInstanceLock::TResult::HeldElsewhere);
  QVERIFY(other.Handle() > 0);
  QCOMPARE(other.Handle(), SingleInstanceMutex()->Handle());

  DoneSingleInstance();
  QVERIFY(!SingleInstanceMutex());
  QFile log(TErrorChannel::LogFileName(QDateTime::currentDateTime()));
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  QCOMPARE(LoggedNumber(text, QStringLiteral("Start AM:")), other.Handle());
  QCOMPARE(LoggedNumber(text, QStringLiteral("Close program : ")), other.Handle());
  QCOMPARE(other.TryAcquire(), TSingleInstanceLock::TResult::Acquired);
}

void TestSingleInstance::lockIsExclusiveAndAnswersKnocks() {
  const QString name = QStringLiteral("KEL SCADA MUTEX Tarvindo") + UniqueTitle(QStringLiteral("a/b\\c"));
  TSingleInstanceLock owner(name);
  int knocks = 0;
  owner.SetKnockHandler([&] { ++knocks; });
  QCOMPARE(owner.TryAcquire(), TSingleInstanceLock::TResult::Acquired);

  TSingleInstanceLock second(name);
  QCOMPARE(second.TryAcquire(), TSingleInstanceLock::TResult::HeldElsewhere);
  QVERIFY(!second.IsOwned());
  // The owner answers from its event loop, so the knock comes from another thread here.
  bool answered = false;
  std::thread knocker([&] { answered = second.Knock(5000); });
  QTRY_COMPARE_WITH_TIMEOUT(knocks, 1, 5000);
  knocker.join();
  QVERIFY(answered);

  owner.Release();
  QVERIFY(!second.Knock(200));
  QCOMPARE(second.TryAcquire(), TSingleInstanceLock::TResult::Acquired);
}

void TestSingleInstance::secondStartEnds_data() {
  QTest::addColumn<QStringList>("args");
  QTest::newRow("no arguments") << QStringList();
  QTest::newRow("Restart with capital R") << QStringList{QStringLiteral("Restart")};
  QTest::newRow("restart as second argument")
      << QStringList{QStringLiteral("SIMULATOR"), QStringLiteral("restart")};
}

void TestSingleInstance::secondStartEnds() {
  QFETCH(QStringList, args);
  TStation st(UniqueTitle(QStringLiteral("második")));
  QProcess *first = st.Start(runtime_->path(), {}, 0, 0, true);
  // The running station answers a knock once its start-up is done.
  QString firstConsole;
  QTRY_VERIFY_WITH_TIMEOUT((firstConsole += QString::fromUtf8(first->readAllStandardError()))
                               .contains(QStringLiteral("Az állomás fut")),
                           60000);
  QCOMPARE(st.Count(QStringLiteral("Start AM:")), 1);

  QProcess *second = st.Start(runtime_->path(), args, 0, 50, true);
  QVERIFY(second->waitForFinished(10000));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  // One line on the console says why it ended, and that the running window was asked forward.
  const QString console = QString::fromUtf8(second->readAllStandardError());
  QVERIFY2(console.contains(QStringLiteral("Már fut egy állomás")), qPrintable(console));
  QVERIFY2(console.contains(QStringLiteral("az ablaka előtérbe került")), qPrintable(console));
  QVERIFY2(console.contains(QStringLiteral("második-")), qPrintable(console));
  QCOMPARE(st.Count(QStringLiteral("Start AM:")), 2);
  QCOMPARE(st.Count(StillRuns), 1);
  QCOMPARE(st.Count(QStringLiteral("Close program : ")), 0);
  QCOMPARE(first->state(), QProcess::Running);
  const QString log = st.Log();
  QVERIFY(log.indexOf(StillRuns) > log.lastIndexOf(QStringLiteral("Start AM:")));
}

void TestSingleInstance::titlesDecideSideBySide_data() {
  QTest::addColumn<bool>("sameTitle");
  QTest::newRow("different titles run side by side") << false;
  QTest::newRow("equal titles in two folders do not") << true;
}

void TestSingleInstance::titlesDecideSideBySide() {
  QFETCH(bool, sameTitle);
  const QString titleA = UniqueTitle(QStringLiteral("A"));
  TStation a(titleA);
  TStation b(sameTitle ? titleA : UniqueTitle(QStringLiteral("B")));
  a.Start(runtime_->path());
  QTRY_COMPARE_WITH_TIMEOUT(a.Count(QStringLiteral("Start AM:")), 1, 10000);

  QProcess *pb = b.Start(runtime_->path(), {}, 300);
  QVERIFY(pb->waitForFinished(15000));
  QCOMPARE(pb->exitCode(), 0);
  if (sameTitle) {
    QCOMPARE(b.Count(StillRuns), 1);
    QCOMPARE(b.Count(QStringLiteral("Close program : ")), 0);
  } else {
    QCOMPARE(b.Count(StillRuns), 0);
    QCOMPARE(b.Count(QStringLiteral("Close program : ")), 1);
  }
  QCOMPARE(a.Count(StillRuns), 0);
}

void TestSingleInstance::deadOwnerLeavesLockFree() {
  TStation st(UniqueTitle(QStringLiteral("összeomlott")));
  QProcess *first = st.Start(runtime_->path());
  QTRY_COMPARE_WITH_TIMEOUT(st.Count(QStringLiteral("Start AM:")), 1, 10000);
  first->kill();
  QVERIFY(first->waitForFinished(5000));

  QProcess *second = st.Start(runtime_->path(), {}, 300);
  QVERIFY(second->waitForFinished(15000));
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(st.Count(StillRuns), 0);
  QCOMPARE(st.Count(QStringLiteral("Close program : ")), 1);
}

void TestSingleInstance::restartWaitsForOldInstance() {
  TStation st(UniqueTitle(QStringLiteral("újraindítás")));
  // A station that has run once: its project exists, so the old instance's start-up is short
  // and it ends well within the twenty attempts of the new one.
  QProcess *once = st.Start(runtime_->path(), {}, 1);
  QVERIFY(once->waitForFinished(30000));
  QCOMPARE(once->exitCode(), 0);
  st.ClearLog();
  QProcess *old = st.Start(runtime_->path(), {}, 1500);
  QTRY_COMPARE_WITH_TIMEOUT(st.Count(QStringLiteral("Start AM:")), 1, 10000);

  QProcess *fresh = st.Start(runtime_->path(), {QStringLiteral("restart")}, 300, 250);
  QVERIFY(old->waitForFinished(15000));
  QVERIFY(fresh->waitForFinished(15000));
  QCOMPARE(fresh->exitCode(), 0);

  const QStringList lines = st.Log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QStringList events;
  for (const QString &l : lines)
    events.append(l.contains(QStringLiteral("Start AM:")) ? QStringLiteral("start")
                                                          : QStringLiteral("close"));
  if (events != QStringList({"start", "start", "close", "close"}))
    qWarning().noquote() << st.Log();
  QCOMPARE(events, QStringList({"start", "start", "close", "close"}));
  QCOMPARE(st.Count(StillRuns), 0);
  QCOMPARE(st.Count(StillInBackground), 0);
}

void TestSingleInstance::restartWarnsFrom21stAttempt() {
  TStation st(UniqueTitle(QStringLiteral("beragadt")));
  QProcess *old = st.Start(runtime_->path());
  QTRY_COMPARE_WITH_TIMEOUT(st.Count(QStringLiteral("Start AM:")), 1, 10000);

  const int retryMs = 50;
  QElapsedTimer clock;
  clock.start();
  QProcess *fresh = st.Start(runtime_->path(), {QStringLiteral("restart")}, 300, retryMs);
  QTRY_VERIFY_WITH_TIMEOUT(st.Count(StillInBackground) >= 1, 15000);
  // Twenty waits pass before the first warning; the new instance keeps waiting.
  QVERIFY2(clock.elapsed() >= 20 * retryMs, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(fresh->state(), QProcess::Running);
  QCOMPARE(st.Count(QStringLiteral("Start AM:")), 2);

  // Once the old instance is gone the new one starts.
  old->kill();
  QVERIFY(old->waitForFinished(5000));
  QVERIFY(fresh->waitForFinished(15000));
  QCOMPARE(fresh->exitCode(), 0);
  QCOMPARE(st.Count(QStringLiteral("Close program : ")), 1);
  QCOMPARE(st.Count(StillRuns), 0);
}

// The warning of a wait that goes on is logged once per 15 minutes, not at every attempt.
void TestSingleInstance::restartWaitWarnsOncePerQuarterHour() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("LOG")));
  ErrorChannel().Clear();
  QDateTime now(QDate(2026, 3, 21), QTime(8, 0));
  ErrorChannel().SetClock([&] { return now; });
  const QString name = QStringLiteral("KEL SCADA MUTEX Tarvindo") + UniqueTitle(QStringLiteral("régi"));
  TSingleInstanceLock old(name);
  QCOMPARE(old.TryAcquire(), TSingleInstanceLock::TResult::Acquired);
  TSingleInstanceLock fresh(name);
  int sleeps = 0;
  int loggedAt20 = -1;
  WaitForPreviousInstance(fresh, 2000, [&](int ms) {
    QCOMPARE(ms, 2000);
    now = now.addMSecs(ms);
    if (++sleeps == 20)
      loggedAt20 = int(ErrorChannel().WErrorT().size());
    if (sleeps == 600) // twenty minutes
      old.Release();
  });
  ErrorChannel().SetClock({});
  QCOMPARE(sleeps, 600);
  QVERIFY(fresh.IsOwned());
  QCOMPARE(loggedAt20, 0);
  QFile log(TErrorChannel::LogFileName(QDateTime(QDate(2026, 3, 21), QTime(8, 0))));
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // At the 21st attempt (42 s) and once the first report is 15 minutes old.
  QCOMPARE(text.count(StillInBackground), 2);
}

void TestSingleInstance::shellExecAndWaitKeepsEventsRunning() {
  QTemporaryDir dir;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
  timer.start();
  QElapsedTimer clock;
  clock.start();
  QVERIFY(ShellExecAndWait(QStringLiteral("sleep"), {QStringLiteral("0.3")}));
  QVERIFY(clock.elapsed() >= 300);
  QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));

  // Each parameter reaches the program as it is; nothing reads it as a command line.
  const QString odd = dir.filePath(QStringLiteral("a b;$(echo x)&c"));
  QVERIFY(ShellExecAndWait(QStringLiteral("touch"), {odd}));
  QVERIFY(QFileInfo::exists(odd));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

  QVERIFY(!ShellExecAndWait(dir.filePath(QStringLiteral("nincs-ilyen")), {}));
}

void TestSingleInstance::shellExecAndWaitEndsWhenProgramQuits() {
  // Inside the main loop, as in the program: a quit during the wait ends the wait.
  bool returned = false;
  QElapsedTimer clock;
  QTimer::singleShot(0, this, [&] {
    QTimer::singleShot(200, this, [] { QCoreApplication::exit(0); });
    clock.start();
    returned = ShellExecAndWait(QStringLiteral("sleep"), {QStringLiteral("3")});
  });
  QCoreApplication::exec();
  QVERIFY(returned);
  QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
}

void TestSingleInstance::shellExecStartsWithoutWaiting() {
  QTemporaryDir dir;
  const QString made = dir.filePath(QStringLiteral("kész fájl"));
  QVERIFY(ShellExec(QStringLiteral("open"), QStringLiteral("touch"), {made}, dir.path(), SW_SHOWNORMAL));
  QTRY_VERIFY(QFileInfo::exists(made));
  QVERIFY(!ShellExec(QStringLiteral("open"), dir.filePath(QStringLiteral("nincs")), {}, dir.path(), SW_SHOW));
  // Only opening is known for a document.
  QVERIFY(!ShellExec(QStringLiteral("print"), made, {}, dir.path(), SW_SHOW));
  QCOMPARE(RestartRetryIntervalMs(), 2000);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
