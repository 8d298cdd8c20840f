// The life of the process around the forms: the single-instance guard, the restart requests,
// starting other programs, and the progress line of the start-up splash box.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvindo {

class TIniFile;
class TSingleInstanceLock;

// The program's window name; part of the single-instance name.
QString WindowName();
// The main window's caption: the ini's title and the window name after it ("Demo 1a2b3c4d —
// Tarvindo"), or the window name alone without a title, so that the stations of several projects
// on one desktop can be told apart.
QString MainWindowCaption(const QString &title);

// "KEL SCADA MUTEX " + WindowName() + the first 255 characters of 'title'.
QString SingleInstanceMutexName(const QString &title);

// The name built by InitSingleInstance (empty before).
QString MutexName();

// The title read by InitSingleInstance: "TITLE" of the section "APPLICATION", at most 255 characters.
QString InstanceTitle();

// After InitSingleInstance returned false: whether the running instance answered the request to
// come to the front.
bool RunningInstanceAnswered();

// The program's ini file (the executable's path + ".ini"), opened by InitSingleInstance and
// kept for the life of the process; opened on first use when InitSingleInstance has not run.
TIniFile &AppIniFile();

// Runs once before any form exists. True: this process is the only instance with its title
// and goes on starting. False: another instance runs (it was asked to come to the front) and
// this process must end at once. 'arguments' are the command-line arguments without the
// program name; a first argument "restart" (exact) waits until the old instance has gone.
bool InitSingleInstance(const QStringList &arguments);

// Runs once after the message loop and before the forms are destroyed: logs
// "Close program : " + the lock's number and releases the lock. The ini file as it stands is kept
// as its last good copy ("<ini>.good"), which a start that finds the ini damaged uses instead;
// not after a start that had neither.
void DoneSingleInstance();

// The path of the ini file's last good copy.
QString GoodIniCopyPath();
// The ini was damaged at this start and no good copy of it existed: the program runs on defaults.
bool IniLostAtStart();
// What became of an ini found damaged at this start (set aside, and the copy taken or the
// defaults); empty when it was sound. For the error line once the main window is up.
QString IniStartNote();
// The station must not go on line: its ini was damaged without a good copy, and the project it
// opened was created at this start ('projectCreated') from the defaults. The text that says so on
// screen; empty when it may go on line.
QString OffLineBecauseIniLost(bool projectCreated, const QString &projectFile);

// The lock taken by InitSingleInstance, or nullptr.
TSingleInstanceLock *SingleInstanceMutex();

// What the running instance does when a second start knocks (the main form brings itself to
// the front).
void SetRaiseHandler(std::function<void()> handler);

// Milliseconds between two attempts of a restarting instance: 2000, or the value of the
// environment variable TARVINDO_RESTART_RETRY_MS, which exists only so tests need not wait
// 42 s for the warning of the 21st attempt.
int RestartRetryIntervalMs();

// The wait of a restarting instance for the previous one: tries 'lock' every 'intervalMs'
// (passing the time through 'sleep') until it is acquired. From the 21st failed attempt on, each
// failure reports that the previous instance still runs; the computer is never restarted, so the
// wait goes on, and the error channel logs the report once per 15 minutes, not at every attempt.
void WaitForPreviousInstance(TSingleInstanceLock &lock, int intervalMs,
                             const std::function<void(int)> &sleep);

// Set by QuitForRestart, never cleared; the main form's destruction starts the new instance.
bool RestartRequested();

// Sets the restart request and posts the end of the message loop.
void QuitForRestart();

// The request to restart the computer. The station never restarts the computer: it returns at
// once and changes nothing.
void RebootComputer();

// Show commands accepted by ShellExec (kept for the callers' sake; windows are the started
// program's business here).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Starts 'file' with 'parameters' in 'workDir' and does not wait; true when it started.
// A file that is not executable, and an address with a scheme ("https:", "mailto:"), is handed
// to the desktop's opener with the verb "open" (or an empty verb). Arguments go to the program
// as they are; no shell reads them.
bool ShellExec(const QString &verb, const QString &file, const QStringList &parameters,
               const QString &workDir, int showCmd);

// Starts the program 'file' with 'parameters' and waits, processing events, until it has ended
// or the application is quitting; false when it could not be started.
bool ShellExecAndWait(const QString &file, const QStringList &parameters);
// The same with the program's standard input read from the file 'input' and its standard output
// written to the file 'output' (each unused when empty; with either, what it writes to
// standard error is dropped). 'ended' (when given) tells whether the program had ended when the wait
// returned.
struct TExecFiles {
  QString input;
  QString output;
};
bool ShellExecAndWait(const QString &file, const QStringList &parameters, const TExecFiles &files,
                      bool *ended = nullptr);

// The information line and progress bar of the start-up splash box: the splash box installs
// the hook while it exists; without one the call does nothing.
void LogoBoxSetInf(const QString &text, int steps);
void SetLogoBoxHook(std::function<void(const QString &, int)> hook);
// The position of the splash box's progress bar (0 to 100); none while no box reports it.
std::optional<int> LogoBoxPosition();
void SetLogoBoxPositionHook(std::function<int()> hook);

} // namespace tarvindo
