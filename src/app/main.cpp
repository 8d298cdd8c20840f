// The program block.
#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
  // Without a display the station still runs, on Qt's offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::fprintf(stderr, "Nincs kijelző: a program a Qt offscreen platformján fut.\n");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvindo"));
  QLabel w(QStringLiteral("Tarvindo"));
  w.show();
  return app.exec();
}
