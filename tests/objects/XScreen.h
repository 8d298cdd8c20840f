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

// Why the test's X screen did not come up; empty when it did.
inline QString &XScreenFailure() {
  static QString why;
  return why;
}

// For the test's initTestCase: without its X screen the test fails under CI and is skipped
// elsewhere (a machine without Xvfb or openbox).
#define TARVINDO_REQUIRE_X_SCREEN()                                                                          \
  do {                                                                                                       \
    if (!objtest::XScreenFailure().isEmpty()) {                                                              \
      if (qEnvironmentVariableIsSet("CI"))                                                                   \
        QFAIL(qPrintable(objtest::XScreenFailure()));                                                        \
      QSKIP(qPrintable(objtest::XScreenFailure()));                                                          \
    }                                                                                                        \
  } while (false)

} // namespace objtest

// The test's main: a real X screen with a window manager first, then the application on it. When
// the screen does not come up the application runs offscreen and TARVINDO_REQUIRE_X_SCREEN says why.
#define TARVINDO_X_TEST_MAIN(TestObject)                                                                     \
  int main(int argc, char *argv[]) {                                                                         \
    objtest::TXScreen screen;                                                                                \
    objtest::XScreenFailure() = screen.Start();                                                              \
    if (objtest::XScreenFailure().isEmpty()) {                                                               \
      qputenv("DISPLAY", screen.Name());                                                                     \
      qputenv("QT_QPA_PLATFORM", "xcb");                                                                     \
    } else {                                                                                                 \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                                               \
    }                                                                                                        \
    QApplication app(argc, argv);                                                                            \
    TestObject test;                                                                                         \
    return QTest::qExec(&test, argc, argv);                                                                  \
  }
