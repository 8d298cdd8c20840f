// A real X screen for widget tests that need what the offscreen platform only imitates: window
// activation by a window manager, keyboard focus, the pointer's enter and leave. Xvfb on a display
// number it chooses itself, openbox on it; started before the test's QApplication exists, which
// then connects to it (TARVINDO_X_TEST_MAIN).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/types.h>

namespace objtest {

class TXScreen {
 public:
  TXScreen() = default;
  TXScreen(const TXScreen &) = delete;
  TXScreen &operator=(const TXScreen &) = delete;
  ~TXScreen();

  // Empty on success, otherwise why the server or the window manager did not come up.
  QString Start();
  // The display's name, ":<number>".
  QByteArray Name() const { return display_; }

 private:
  pid_t x_ = 0;
  pid_t wm_ = 0;
  QByteArray display_;
  QTemporaryDir home_;
};

} // namespace objtest

// The test's main: a real X screen with a window manager first, then the application on it.
#define TARVINDO_X_TEST_MAIN(TestObject)                                                                     \
  int main(int argc, char *argv[]) {                                                                         \
    objtest::TXScreen screen;                                                                                \
    const QString why = screen.Start();                                                                      \
    if (!why.isEmpty()) {                                                                                    \
      std::fprintf(stderr, "%s\n", qPrintable(why));                                                         \
      return 1;                                                                                              \
    }                                                                                                        \
    qputenv("DISPLAY", screen.Name());                                                                       \
    qputenv("QT_QPA_PLATFORM", "xcb");                                                                       \
    QApplication app(argc, argv);                                                                            \
    TestObject test;                                                                                         \
    return QTest::qExec(&test, argc, argv);                                                                  \
  }
