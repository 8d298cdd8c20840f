// The program block.
#include "AlarmForm.h"
#include "Application.h"
#include "Dm.h"
#include "DmData.h"
#include "DmMainFormData.h"
#include "DmStartUp.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FormulaDialogs.h"
#include "MainForm.h"
#include "ProgramDir.h"
#include "SignalWatcher.h"
#include "StartUp.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tarvindo;

namespace {

// A platform nobody looks at: a message box there would wait for a click that never comes.
bool IsHeadlessPlatform() {
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

// TDm.DataModuleCreate: the databases, every table, the default rows of a new project and the
// run-time variables in the main form's Vars. False when the program is to end at once.
bool CreateDataModule(TDm &dm, TMainForm &form, TMainFormDmHost &host) {
  TStartUpHooks hooks;
  hooks.SetInf = [&host](const QString &text, int steps) { host.SetInf(text, steps); };
  hooks.WErrorInfo = [&form](const QString &text) { form.WErrorInfo(text); };
  hooks.ShowMessage = [&host](const QString &text) { host.ShowMessage(text); };
  form.ConnectDataModule(dm, hooks);
  try {
    return DataModuleCreate(dm, hooks);
  } catch (const std::exception &e) {
    // What no step of the start-up caught: the application's exception handler reports it and
    // the program goes on with the tables that did open.
    form.ApplicationEvents1Exception(&dm, MessageOf(e), QString());
  } catch (...) {
    form.ApplicationEvents1Exception(&dm, QStringLiteral("Ismeretlen kivétel"), QString());
  }
  return true;
}

void ToConsole(const QString &line) {
  std::fprintf(stderr, "%s\n", qPrintable(line));
  std::fflush(stderr);
}

// Qt's offscreen platform says this for every window it shows; it tells a user nothing.
QtMessageHandler qtHandler = nullptr;
void FilterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints()")))
    return;
  qtHandler(type, context, message);
}

QString RunningInstanceLine() {
  const QString title = InstanceTitle();
  const QString which = title.isEmpty() ? QStringLiteral("cím nélkül (üres TITLE)")
                                        : QStringLiteral("\"%1\" címmel (TITLE)").arg(title);
  return QStringLiteral("Már fut egy állomás %1: %2 Ez az indítás kilép.")
      .arg(which, RunningInstanceAnswered() ? QStringLiteral("az ablaka előtérbe került.")
                                            : QStringLiteral("a futó példány nem válaszolt."));
}

QString StationUpLine(const TMainForm &form) {
  // The run mode buttons set the mode as they are pressed.
  const TRunMode runMode = form.Run().RunMode;
  const QString mode = runMode == rmSimulator ? QStringLiteral("szimulátor")
                       : runMode == rmOffLine ? QStringLiteral("off-line")
                                              : QStringLiteral("on-line");
  return QStringLiteral("Az állomás fut (%1 mód). Projekt: %2  Napló: %3  Leállítás: Ctrl+C.")
      .arg(mode, DmVars().DataDir + DmVars().ProjectDbName,
           TErrorChannel::LogFileName(QDateTime::currentDateTime()));
}

} // namespace

int main(int argc, char *argv[]) {
  // Without a display the station still runs, on Qt's offscreen platform.
  const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                         qEnvironmentVariableIsEmpty("DISPLAY") &&
                         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (noDisplay) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::fprintf(stderr, "Nincs kijelző: a program a Qt offscreen platformján fut.\n");
  }
  InstallTerminateHandler();
  qtHandler = qInstallMessageHandler(FilterQtMessages);
  // The application object comes first: it knows the program folder and can show the log
  // file's failure message; no form exists before the single-instance guard has passed.
  TApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvindo"));
  // SIGTERM, SIGINT (Ctrl+C) and SIGHUP close the station in order. Until the main form runs they
  // are kept for later, and a box waiting for an answer is answered "cancel".
  TSignalWatcher signalWatcher;
  TMainForm *running = nullptr;
  TMainFormDmHost *dmHost = nullptr;
  QString pendingSignal;
  QObject::connect(&signalWatcher, &TSignalWatcher::Received, [&](int signo) {
    const QString name = TSignalWatcher::SignalName(signo);
    ToConsole(QStringLiteral("%1: az állomás leáll.").arg(name));
    if (running) {
      running->CloseBySignal(name);
      return;
    }
    if (pendingSignal.isEmpty())
      pendingSignal = name;
    // The rest of the start-up asks nobody: a later box would wait for an answer that never
    // comes, so its text goes to the console.
    ErrorChannel().SetMessageBoxHook({});
    if (dmHost)
      dmHost->SetConsoleOnly(true);
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  // Nobody could click a message box there: the log's failure messages (the first start of a
  // new installation has no log folder yet) and the data module's messages go to the console.
  const bool headless = noDisplay || IsHeadlessPlatform();
  if (headless)
    ErrorChannel().SetMessageBoxHook({});
  if (!InitSingleInstance(QCoreApplication::arguments().mid(1))) {
    ToConsole(RunningInstanceLine());
    return 0;
  }
  QApplication::setApplicationName(QStringLiteral("Tarvindo"));

  // The forms in their order: the main form (its construction creates the log folder and the
  // splash box), the data module, which asks its questions through the main form.
  auto mainForm = std::make_unique<TMainForm>();
  mainForm->Run().ConsoleOnly = headless;
  // INPUT and MSG of the formula language open their dialogs over the main window.
  TWidgetFormulaDialogs formulaDialogs(mainForm.get());
  mainForm->Calc.Dialogs = &formulaDialogs;
  auto host = std::make_unique<TMainFormDmHost>(*mainForm);
  host->SetConsoleOnly(headless || !pendingSignal.isEmpty());
  dmHost = host.get();
  auto dm = std::make_unique<TDm>();
  dm->SetHost(host.get());
  // A data store that another program held at start-up: once it opens, the start-up runs again.
  if (!CreateDataModule(*dm, *mainForm, *host)) {
    // The data store is to be configured first, or the project's variables could not be
    // converted: the program ends here, without the main form's close sequence.
    DoneSingleInstance();
    return 0;
  }
  auto data = std::make_unique<TDmData>(*dm);
  mainForm->SetData(data.get());
  if (!IniStartNote().isEmpty())
    WErrorInfo(IniStartNote());
  // A damaged ini without a good copy brought up a new, empty project: the plant would look
  // monitored while nothing is. Off line, whatever the switches ask, and said on screen.
  const QString offLine =
      OffLineBecauseIniLost(dm->ProjectCreated(), DmVars().DataDir + DmVars().ProjectDbName);
  if (!offLine.isEmpty()) {
    const auto stayOffLine = [form = mainForm.get(), offLine] {
      form->PressRunModeButton(rmOffLine);
      WErrorInfo(offLine);
    };
    stayOffLine();
    QObject::connect(mainForm.get(), &TMainForm::StartUpCompleted, mainForm.get(), stayOffLine);
  }
  // The third form: the alarm window, which the main form's alarm handling shows and hides.
  auto alarmForm = std::make_unique<TAlarmForm>();
  mainForm->SetAlarmForm(alarmForm.get());
  mainForm->show();
  // The first activation completes the start-up; a platform that never activates the window
  // (no window manager) gets the call all the same.
  QTimer::singleShot(0, mainForm.get(), &TMainForm::FormActivate);
  QObject::connect(mainForm.get(), &TMainForm::StartUpCompleted, mainForm.get(),
                   [form = mainForm.get()] { ToConsole(StationUpLine(*form)); });
  running = mainForm.get();
  if (!pendingSignal.isEmpty())
    running->CloseBySignal(pendingSignal);

  // Tests of whole processes let the program end by itself after this many milliseconds.
  bool ok = false;
  const int quitAfterMs = qEnvironmentVariableIntValue("TARVINDO_TEST_QUIT_AFTER_MS", &ok);
  if (ok && quitAfterMs > 0)
    QTimer::singleShot(quitAfterMs, &app, [] { QCoreApplication::exit(0); });

  const int rc = app.exec();
  running = nullptr;
  dmHost = nullptr;
  DoneSingleInstance();
  // The forms go in the reverse order of their creation: the alarm window, the data module with its
  // connections, then the main form (FormDestroy starts the new instance when a restart was
  // requested).
  mainForm->SetAlarmForm(nullptr);
  alarmForm.reset();
  mainForm->SetData(nullptr);
  data.reset();
  dm->SetHost(nullptr);
  dm.reset();
  host.reset();
  mainForm.reset();
  return rc;
}
