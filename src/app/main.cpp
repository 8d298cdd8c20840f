// The program block.
#include "Application.h"
#include "ErrorLog.h"
#include "MainForm.h"
#include "MainFormServices.h"
#include "StartUp.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tarvindo;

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
  // Nobody could click a message box there: the log's failure messages go to the console.
  if (noDisplay)
    ErrorChannel().SetMessageBoxHook({});
  if (!InitSingleInstance(QCoreApplication::arguments().mid(1)))
    return 0;
  QApplication::setApplicationName(QStringLiteral("Tarvindo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvindo"));

  auto mainForm = std::make_unique<TMainForm>();
  // The data module comes after the main form. Until the project's data module is attached the
  // form runs on the tables of a start without a project.
  auto data = std::make_unique<TStandInData>();
  mainForm->SetData(data.get());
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
  mainForm.reset(); // FormDestroy: starts the new instance when a restart was requested
  data.reset();
  return rc;
}
