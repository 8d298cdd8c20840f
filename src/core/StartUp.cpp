#include "StartUp.h"

#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "SingleInstance.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>

namespace tarvindo {

namespace {

struct TProcessState {
  QString mutexName;
  QString title;
  bool runningInstanceAnswered = false;
  std::unique_ptr<TIniFile> ini;
  std::unique_ptr<TSingleInstanceLock> lock;
  std::function<void()> raiseHandler;
  std::function<void(const QString &, int)> logoBoxHook;
  std::function<int()> logoBoxPositionHook;
  bool restartRequested = false;
};

TProcessState &State() {
  static TProcessState state;
  return state;
}

constexpr int TitleLength = 255;

// True while 'pid' runs; an ended process that nobody has reaped yet counts as ended.
bool IsProcessAlive(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
    return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return true;
  // "pid (name) S ...": the state follows the last ')', the name may hold anything.
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || line.mid(close + 2, 1) != "Z";
}
constexpr int RestartWarningAfter = 20;

} // namespace

QString WindowName() {
  return QStringLiteral("Tarvindo");
}

QString MainWindowCaption(const QString &title) {
  // As the desktop writes the captions of the program's other windows: their own name first.
  return title.isEmpty() ? WindowName() : title + QStringLiteral(" — ") + WindowName();
}

QString SingleInstanceMutexName(const QString &title) {
  return QStringLiteral("KEL SCADA MUTEX ") + WindowName() + title.left(TitleLength);
}

QString MutexName() {
  return State().mutexName;
}

QString InstanceTitle() {
  return State().title;
}

bool RunningInstanceAnswered() {
  return State().runningInstanceAnswered;
}

TIniFile &AppIniFile() {
  if (!State().ini)
    State().ini = std::make_unique<TIniFile>(ProgramIniPath());
  return *State().ini;
}

TSingleInstanceLock *SingleInstanceMutex() {
  return State().lock.get();
}

void SetRaiseHandler(std::function<void()> handler) {
  State().raiseHandler = std::move(handler);
}

int RestartRetryIntervalMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("TARVINDO_RESTART_RETRY_MS", &ok);
  return ok && ms > 0 ? ms : 2000;
}

namespace {

// An ini file that holds binary data is moved aside as "<ini>.bad", so that the program starts
// with its defaults and never writes over what the file held; the user is told where it went.
void SetAsideBinaryIni(const QString &path) {
  if (!TIniFile(path).NotAnIni())
    return;
  const QString bad = path + QStringLiteral(".bad");
  QFile::remove(bad);
  const QString name = QFileInfo(path).fileName();
  if (QFile::rename(path, bad))
    ErrorChannel().ShowMessage(QStringLiteral("A(z) %1 nem ini fájl: %2\rFélretéve: %3\r"
                                              "A program az alapbeállításokkal indul.")
                                   .arg(name, path, bad));
  else
    ErrorChannel().ShowMessage(QStringLiteral("A(z) %1 nem ini fájl: %2\rNem tehető félre (%3); "
                                              "a program nem írja felül.")
                                   .arg(name, path, bad));
}

} // namespace

bool InitSingleInstance(const QStringList &arguments) {
  TProcessState &st = State();
  SetAsideBinaryIni(ProgramIniPath());
  st.ini = std::make_unique<TIniFile>(ProgramIniPath());
  const QString title = st.ini->ReadString(QStringLiteral("APPLICATION"), QStringLiteral("TITLE"), QString());
  st.title = title.left(TitleLength);
  st.mutexName = SingleInstanceMutexName(title);

  auto lock = std::make_unique<TSingleInstanceLock>(st.mutexName);
  lock->SetKnockHandler([] {
    if (State().raiseHandler)
      State().raiseHandler();
  });
  TSingleInstanceLock::TResult got = lock->TryAcquire();
  WriteLog(QStringLiteral("Start AM:") + QString::number(lock->Handle()));

  if (got != TSingleInstanceLock::TResult::Acquired) {
    if (arguments.value(0) != QStringLiteral("restart")) {
      st.runningInstanceAnswered = lock->Knock();
      SleepWithoutEvents(200);
      WriteLog(QStringLiteral("A program előző példánya még fut. Kilépés."));
      return false;
    }
    // The previous instance is ending: it releases the lock after its message loop.
    WaitForPreviousInstance(*lock, RestartRetryIntervalMs(), [](int ms) { SleepWithoutEvents(ms); });
  }
  st.lock = std::move(lock);
  return true;
}

void WaitForPreviousInstance(TSingleInstanceLock &lock, int intervalMs,
                             const std::function<void(int)> &sleep) {
  int attempts = 0;
  while (lock.TryAcquire() != TSingleInstanceLock::TResult::Acquired) {
    sleep(intervalMs);
    ++attempts;
    if (attempts > RestartWarningAfter) {
      WErrorInfo(
          QStringLiteral("A program előző példánya még mindig fut a háttérben, és valószínűleg nem fog "
                         "tudni kilépni. Újraindítás."));
      RebootComputer();
    }
  }
}

void DoneSingleInstance() {
  TProcessState &st = State();
  WriteLog(QStringLiteral("Close program : ") + QString::number(st.lock ? st.lock->Handle() : 0));
  st.lock.reset();
}

bool RestartRequested() {
  return State().restartRequested;
}

void QuitForRestart() {
  State().restartRequested = true;
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void RebootComputer() {}

bool ShellExec(const QString &verb, const QString &file, const QStringList &parameters,
               const QString &workDir, int showCmd) {
  Q_UNUSED(showCmd);
  const bool opens = verb.isEmpty() || verb == QStringLiteral("open");
  // An address ("https:", "mailto:") goes to the desktop's opener as it stands; a one-letter
  // scheme would be a drive letter of a path written on another system.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  if (opens && scheme.match(file).hasMatch())
    return QProcess::startDetached(QStringLiteral("xdg-open"), {file}, workDir);
  QFileInfo fi(file);
  if (fi.isRelative() && !workDir.isEmpty())
    fi.setFile(workDir + QLatin1Char('/') + file);
  // A bare program name is looked up on the search path, as the desktop shell does.
  if (!fi.exists() && !file.contains(u'/')) {
    const QString found = QStandardPaths::findExecutable(file);
    if (!found.isEmpty())
      fi.setFile(found);
  }
  if (fi.isFile() && fi.isExecutable())
    return QProcess::startDetached(fi.absoluteFilePath(), parameters, workDir);
  if (!fi.exists() || !opens)
    return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {fi.absoluteFilePath()}, workDir);
}

namespace {

// Waits, processing events, until the program 'pid' has ended or the application quits; whether
// it has ended.
bool WaitForProcess(qint64 pid) {
  // A loop of its own: QCoreApplication::exit() ends it too, so a program that is quitting
  // does not wait for the other one (nor does it enter the wait when the quit came first).
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, pid] {
    if (!IsProcessAlive(pid))
      loop.quit();
  });
  poll.start();
  if (IsProcessAlive(pid))
    loop.exec();
  return !IsProcessAlive(pid);
}

} // namespace

bool ShellExecAndWait(const QString &file, const QStringList &parameters) {
  return ShellExecAndWait(file, parameters, TExecFiles{});
}

bool ShellExecAndWait(const QString &file, const QStringList &parameters, const TExecFiles &files,
                      bool *ended) {
  if (ended)
    *ended = false;
  QProcess process;
  process.setProgram(file);
  process.setArguments(parameters);
  if (!files.input.isEmpty())
    process.setStandardInputFile(files.input);
  if (!files.output.isEmpty())
    process.setStandardOutputFile(files.output, QIODevice::Truncate);
  if (!files.input.isEmpty() || !files.output.isEmpty())
    process.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  // Started detached: the program goes on running when this one quits while waiting.
  if (!process.startDetached(&pid) || pid <= 0)
    return false;
  const bool done = WaitForProcess(pid);
  if (ended)
    *ended = done;
  return true;
}

void LogoBoxSetInf(const QString &text, int steps) {
  if (State().logoBoxHook)
    State().logoBoxHook(text, steps);
}

void SetLogoBoxHook(std::function<void(const QString &, int)> hook) {
  State().logoBoxHook = std::move(hook);
}

std::optional<int> LogoBoxPosition() {
  if (State().logoBoxPositionHook)
    return State().logoBoxPositionHook();
  return std::nullopt;
}

void SetLogoBoxPositionHook(std::function<int()> hook) {
  State().logoBoxPositionHook = std::move(hook);
}

} // namespace tarvindo
