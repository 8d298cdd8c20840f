// The program block.
#include "Application.h"
#include "Dm.h"
#include "DmData.h"
#include "DmMainFormData.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FormulaDialogs.h"
#include "MainForm.h"
#include "StartUp.h"

#include <QTimer>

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
  // The application object comes first: it knows the program folder and can show the log
  // file's failure message; no form exists before the single-instance guard has passed.
  TApplication app(argc, argv);
  // Nobody could click a message box there: the log's failure messages (the first start of a
  // new installation has no log folder yet) and the data module's messages go to the console.
  const bool headless = noDisplay || IsHeadlessPlatform();
  if (headless)
    ErrorChannel().SetMessageBoxHook({});
  if (!InitSingleInstance(QCoreApplication::arguments().mid(1)))
    return 0;
  QApplication::setApplicationName(QStringLiteral("Tarvindo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvindo"));

  // The forms in their order: the main form (its construction creates the log folder and the
  // splash box), the data module, which asks its questions through the main form.
  auto mainForm = std::make_unique<TMainForm>();
  // INPUT and MSG of the formula language open their dialogs over the main window.
  TWidgetFormulaDialogs formulaDialogs(mainForm.get());
  mainForm->Calc.Dialogs = &formulaDialogs;
  auto host = std::make_unique<TMainFormDmHost>(*mainForm);
  host->SetConsoleOnly(headless);
  auto dm = std::make_unique<TDm>();
  dm->SetHost(host.get());
  if (!CreateDataModule(*dm, *mainForm, *host)) {
    // The data store is to be configured first, or the project's variables could not be
    // converted: the program ends here, without the main form's close sequence.
    DoneSingleInstance();
    return 0;
  }
  auto data = std::make_unique<TDmData>(*dm);
  mainForm->SetData(data.get());
  // The alarm window has no form of its own yet; the main form runs the alarm handling.
  mainForm->show();
  // The first activation completes the start-up; a platform that never activates the window
  // (no window manager) gets the call all the same.
  QTimer::singleShot(0, mainForm.get(), &TMainForm::FormActivate);

  // Tests of whole processes let the program end by itself after this many milliseconds.
  bool ok = false;
  const int quitAfterMs = qEnvironmentVariableIntValue("TARVINDO_TEST_QUIT_AFTER_MS", &ok);
  if (ok && quitAfterMs > 0)
    QTimer::singleShot(quitAfterMs, &app, [] { QCoreApplication::exit(0); });

  const int rc = app.exec();
  DoneSingleInstance();
  // The forms go in the reverse order of their creation: the data module with its connections
  // first, then the main form (FormDestroy starts the new instance when a restart was requested).
  mainForm->SetData(nullptr);
  data.reset();
  dm->SetHost(nullptr);
  dm.reset();
  host.reset();
  mainForm.reset();
  return rc;
}
