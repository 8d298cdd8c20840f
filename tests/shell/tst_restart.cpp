#include <QtTest>

#include "Application.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "MainForm.h"
#include "ProgramDir.h"
#include "StartUp.h"

using namespace tarvindo;

// The two ways the program restarts itself, each starting a real copy of the program that
// ends by itself shortly after it has started.
class TestRestart : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void restartStartsNewInstanceThatWaitsForTheLock();
  void quitForRestartStartsNewInstanceFromFormDestroy();

 private:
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

void TestRestart::restartStartsNewInstanceThatWaitsForTheLock() {
  QVERIFY(InitSingleInstance({}));
  {
    TMainForm form;
    form.Restart();
    // Asked again before this run has ended (the form is activated again meanwhile): still one
    // new instance.
    form.Restart();
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("DoVed"));
    QVERIFY(!RestartRequested());
    // The new instance has started and waits: this one still holds the lock.
    QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Start AM:")), 2, 10000);
    QTest::qWait(300);
    QCOMPARE(Count(QStringLiteral("Close program : ")), 0);
    DoneSingleInstance();
  }
  QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Close program : ")), 2, 15000);
  QCOMPARE(Events(), QStringList({"start", "start", "close", "close"}));
}

void TestRestart::quitForRestartStartsNewInstanceFromFormDestroy() {
  QVERIFY(InitSingleInstance({}));
  auto form = std::make_unique<TMainForm>();
  QuitForRestart();
  QVERIFY(RestartRequested());
  // The program block: the lock goes after the message loop, then the forms are destroyed.
  DoneSingleInstance();
  QTest::qWait(200);
  QCOMPARE(Count(QStringLiteral("Start AM:")), 1);
  form.reset();
  QTRY_COMPARE_WITH_TIMEOUT(Count(QStringLiteral("Close program : ")), 2, 15000);
  QCOMPARE(Events(), QStringList({"start", "close", "start", "close"}));
}

int main(int argc, char *argv[]) {
  TApplication app(argc, argv);
  TestRestart test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_restart.moc"
