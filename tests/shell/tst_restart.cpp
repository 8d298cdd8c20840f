#include <QtTest>

#include "Application.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "MainForm.h"
#include "ProgramDir.h"
#include "StartUp.h"

#include <QToolButton>

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

using namespace tarvindo;

namespace {

// While it exists, what this process writes to its standard error goes to 'path', and so does
// the standard error of every program it starts meanwhile (for the whole life of that program):
// the new instance says there in which run mode it came up.
class TStderrToFile {
 public:
  explicit TStderrToFile(const QString &path) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
  }
  ~TStderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  TStderrToFile(const TStderrToFile &) = delete;
  TStderrToFile &operator=(const TStderrToFile &) = delete;

 private:
  int saved_ = -1;
};

// Notes when the modem's port is closed, and fails to close it.
class TGsmAlarms : public TAlarmsStandIn {
 public:
  TGsmAlarms(TRuntimeContext &context, std::function<void()> closing)
      : TAlarmsStandIn(context), closing(std::move(closing)) {}
  void CloseGsmPort() override {
    closing();
    throw std::runtime_error("a port nem zárható");
  }

 private:
  std::function<void()> closing;
};

} // namespace

// The two ways the program restarts itself, each starting a real copy of the program that
// ends by itself shortly after it has started.
class TestRestart : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void restartStartsNewInstanceThatWaitsForTheLock_data();
  void restartStartsNewInstanceThatWaitsForTheLock();
  void quitForRestartStartsNewInstanceFromFormDestroy_data();
  void quitForRestartStartsNewInstanceFromFormDestroy();

 private:
  // The columns of both restarts: the old station's command line, the mode button pressed in it
  // (empty: none) and the run mode the new instance reports. 'beforeStartUp': also the rows of a
  // restart before the start-up applied the command line (the watchdog's comes later).
  static void RunModeRows(bool beforeStartUp);
  // Brings 'form' into the run mode of the current row.
  static void SetUpRunMode(TMainForm &form);
  // Waits until the new instance says it runs; its line names the mode.
  QString UpLine() const;
  QString ConsolePath() const { return dir_->filePath(QStringLiteral("console.txt")); }
  QString Log() const;
  int Count(const QString &text) const { return int(Log().count(text)); }
  QStringList Events() const;

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QTemporaryDir> runtime_;
};

void TestRestart::initTestCase() {
  // Inherited by the started copies: they run offscreen, end by themselves after 300 ms
  // and retry the lock every 100 ms.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TARVINDO_TEST_QUIT_AFTER_MS", "300");
  qputenv("TARVINDO_RESTART_RETRY_MS", "100");
  // The installation's supervisor account: the copies' start-up of a new project then has
  // nothing to report.
  qputenv("TARVINDO_INITIAL_ADMIN_USER", "felugyelo");
  qputenv("TARVINDO_INITIAL_ADMIN_PASSWORD", "Indulo-Jelszo-7");
}

void TestRestart::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  runtime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid() && runtime_->isValid());
  qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
  SetProgramDir(dir_->path());
  QVERIFY(QFile::copy(QStringLiteral(TARVINDO_EXE), ProgramExePath()));
  QVERIFY(TIniFile(ProgramIniPath())
              .WriteString(QStringLiteral("APPLICATION"), QStringLiteral("TITLE"),
                           QStringLiteral("újra-%1").arg(QCoreApplication::applicationPid())));
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("LOG")));
}

void TestRestart::cleanup() {
  SetProgramDir(QString());
}

QString TestRestart::Log() const {
  QString all;
  const QDir logDir(dir_->filePath(QStringLiteral("LOG")));
  for (const QString &name : logDir.entryList({QStringLiteral("LOG*.TXT")}, QDir::Files, QDir::Name)) {
    QFile f(logDir.filePath(name));
    if (f.open(QIODevice::ReadOnly))
      all += QString::fromUtf8(f.readAll());
  }
  return all;
}

QStringList TestRestart::Events() const {
  QStringList events;
  for (const QString &l : Log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    events.append(l.contains(QStringLiteral("Start AM:"))          ? QStringLiteral("start")
                  : l.contains(QStringLiteral("Close program : ")) ? QStringLiteral("close")
                                                                   : l);
  return events;
}

void TestRestart::RunModeRows(bool beforeStartUp) {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("pressed");
  QTest::addColumn<QString>("mode");
  QTest::newRow("on-line") << QStringList{} << ""
                           << "on-line";
  if (beforeStartUp) {
    // A repaired data store restarts the station at its first activation, before the start-up
    // has pressed the button of the command line's switch.
    QTest::newRow("SIMULATOR not yet applied") << QStringList{"simulator"} << ""
                                               << "szimulátor";
    QTest::newRow("OFFLINE not yet applied") << QStringList{"x", "OFFLINE"} << ""
                                             << "off-line";
  }
  QTest::newRow("simulator pressed") << QStringList{} << "SimulatorBtn"
                                     << "szimulátor";
  QTest::newRow("off-line pressed over SIMULATOR") << QStringList{"SIMULATOR"} << "OffLineBtn"
                                                   << "off-line";
  if (beforeStartUp)
    QTest::newRow("on-line pressed over OFFLINE") << QStringList{"OFFLINE"} << "OnLineBtn"
                                                  << "on-line";
}

void TestRestart::SetUpRunMode(TMainForm &form) {
  QFETCH(QStringList, arguments);
  QFETCH(QString, pressed);
  form.Arguments = arguments;
  if (!pressed.isEmpty())
    form.findChild<QToolButton *>(pressed)->click();
}

QString TestRestart::UpLine() const {
  QString console;
  QElapsedTimer waited;
  waited.start();
  while (!console.contains(QStringLiteral("Az állomás fut")) && waited.elapsed() < 15000) {
    QTest::qWait(50);
    QFile f(ConsolePath());
    if (f.open(QIODevice::ReadOnly))
      console = QString::fromUtf8(f.readAll());
  }
  for (const QString &line : console.split(u'\n'))
    if (line.startsWith(QStringLiteral("Az állomás fut")))
      return line;
  return console;
}

void TestRestart::restartStartsNewInstanceThatWaitsForTheLock_data() {
  RunModeRows(true);
}

// The new instance waits for the lock and comes up in the run mode the old one ran in.
void TestRestart::restartStartsNewInstanceThatWaitsForTheLock() {
  QFETCH(QString, mode);
  QVERIFY(InitSingleInstance({}));
  {
    TMainForm form;
    SetUpRunMode(form);
    QList<int> startsAtGsmClose;
    form.Attach(std::unique_ptr<IAlarms>(std::make_unique<TGsmAlarms>(
        form.Context(), [&] { startsAtGsmClose << Count(QStringLiteral("Start AM:")); })));
    {
      TStderrToFile console(ConsolePath());
      form.Restart();
      // Asked again before this run has ended (the form is activated again meanwhile): still one
      // new instance.
      form.Restart();
    }
    // The modem's port was closed before the new instance started, and its failure did not stop
    // the restart.
    QCOMPARE(startsAtGsmClose, QList<int>{1});
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("DoVed"));
    QVERIFY(!RestartRequested());
    // The new instance has started and waits: this one still holds the lock.
    QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Start AM:")), 2, 60000);
    QTest::qWait(300);
    QCOMPARE(Count(QStringLiteral("Close program : ")), 0);
    DoneSingleInstance();
  }
  QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Close program : ")), 2, 60000);
  QCOMPARE(Events(), QStringList({"start", "start", "close", "close"}));
  const QString up = UpLine();
  QVERIFY2(up.contains(QStringLiteral("(%1 mód)").arg(mode)), qPrintable(up));
}

void TestRestart::quitForRestartStartsNewInstanceFromFormDestroy_data() {
  RunModeRows(false);
}

// The watchdog's restart: the new instance starts once the lock is free, in the same run mode.
void TestRestart::quitForRestartStartsNewInstanceFromFormDestroy() {
  QFETCH(QString, mode);
  QVERIFY(InitSingleInstance({}));
  auto form = std::make_unique<TMainForm>();
  SetUpRunMode(*form);
  QuitForRestart();
  QVERIFY(RestartRequested());
  // The program block: the lock goes after the message loop, then the forms are destroyed.
  DoneSingleInstance();
  QTest::qWait(200);
  QCOMPARE(Count(QStringLiteral("Start AM:")), 1);
  {
    TStderrToFile console(ConsolePath());
    form.reset();
  }
  QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Close program : ")), 2, 60000);
  QCOMPARE(Events(), QStringList({"start", "close", "start", "close"}));
  const QString up = UpLine();
  QVERIFY2(up.contains(QStringLiteral("(%1 mód)").arg(mode)), qPrintable(up));
}

int main(int argc, char *argv[]) {
  TApplication app(argc, argv);
  TestRestart test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_restart.moc"
