// The Qt application of a fuzz target whose code needs one (signals across objects, timers):
// made once, before the first input.
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}
