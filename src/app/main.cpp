// The program block.
#include "Application.h"
#include "ErrorLog.h"
#include "MainForm.h"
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
  mainForm->show();
  QTimer::singleShot(0, mainForm.get(), &TMainForm::CloseLogoBox);

  // Tests of whole processes let the program end by itself after this many milliseconds.
  bool ok = false;
  const int quitAfterMs = qEnvironmentVariableIntValue("TARVINDO_TEST_QUIT_AFTER_MS", &ok);
  if (ok && quitAfterMs > 0)
    QTimer::singleShot(quitAfterMs, &app, [] { QCoreApplication::exit(0); });

  const int rc = app.exec();
  DoneSingleInstance();
  mainForm.reset(); // FormDestroy: starts the new instance when a restart was requested
  return rc;
}
