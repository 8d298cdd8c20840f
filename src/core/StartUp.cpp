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
#include <cstdio>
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
  // The ini was set aside at this start and no good copy of it could stand in.
  bool iniLost = false;
  // What became of a damaged ini at this start.
  QString iniNote;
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

// An ini file that holds binary data is moved aside as "<ini>.bad", so that the program never
// writes over what the file held, and its last good copy takes its place; without one the program
// starts with its defaults. The user is told where it went and what the program starts with.
void SetAsideBinaryIni(const QString &path) {
  if (!TIniFile(path).NotAnIni())
    return;
  const QString bad = path + QStringLiteral(".bad");
  QFile::remove(bad);
  const QString name = QFileInfo(path).fileName();
  if (!QFile::rename(path, bad)) {
    ErrorChannel().ShowMessage(QStringLiteral("A(z) %1 nem ini fájl: %2\rNem tehető félre (%3); "
                                              "a program nem írja felül.")
                                   .arg(name, path, bad));
    State().iniLost = true;
    return;
  }
  const QString good = GoodIniCopyPath();
  const QFileInfo goodInfo(good);
  if (goodInfo.isFile() && !TIniFile(good).NotAnIni() && QFile::copy(good, path)) {
    // No box: an unattended start goes on; the main window's error line and the log tell it.
    State().iniNote =
        QStringLiteral("A(z) %1 nem ini fájl volt, félretéve: %2. A program a legutóbbi rendes "
                       "leállításkor mentett másolatából indult: %3 (%4).")
            .arg(name, bad, good, goodInfo.lastModified().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss")));
    std::fprintf(stderr, "%s\n", qPrintable(State().iniNote));
    return;
  }
  State().iniLost = true;
  State().iniNote = QStringLiteral("A(z) %1 nem ini fájl: %2\rFélretéve: %3\r"
                                   "Jó másolata (%4) nincs; a program az alapbeállításokkal indul.")
                        .arg(name, path, bad, good);
  ErrorChannel().ShowMessage(State().iniNote);
}

// The ini as it stands becomes its last good copy: written beside it and then renamed, so that a
// copy is whole or not there.
void KeepGoodIniCopy() {
  const QString path = ProgramIniPath();
  if (State().iniLost || !QFileInfo(path).isFile() || TIniFile(path).NotAnIni())
    return;
  const QString good = GoodIniCopyPath();
  const QString next = good + QStringLiteral(".new");
  QFile::remove(next);
  if (!QFile::copy(path, next)) {
    WriteLog(QStringLiteral("A(z) %1 másolata nem írható: %2").arg(path, next));
    return;
  }
  // rename() of POSIX replaces the old copy in one step; QFile::rename would not replace it.
  if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(good).constData()) != 0) {
    QFile::remove(next);
    WriteLog(QStringLiteral("A(z) %1 másolata nem írható: %2").arg(path, good));
  }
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
  KeepGoodIniCopy();
  st.lock.reset();
}

QString GoodIniCopyPath() {
  return ProgramIniPath() + QStringLiteral(".good");
}

bool IniLostAtStart() {
  return State().iniLost;
}

QString IniStartNote() {
  return State().iniNote;
}

QString OffLineBecauseIniLost(bool projectCreated, const QString &projectFile) {
  if (!State().iniLost || !projectCreated)
    return QString();
  return QStringLiteral(
             "Az állomás off-line marad: a(z) %1 nem volt olvasható, jó másolata nincs, ezért a program "
             "egy most létrehozott, üres projekttel indult (%2). Állítsa helyre a beállításokat "
             "(félretéve: %3), majd indítsa újra a programot.")
      .arg(QFileInfo(ProgramIniPath()).fileName(), projectFile, ProgramIniPath() + QStringLiteral(".bad"));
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
