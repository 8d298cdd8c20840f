// Saves history without end for the kill test: a project in the folder of the first argument, the
// data store of the connection string of the second, 300 variables in the dense mode whose values
// all change at every pass (the value is the pass number). Prints "pass N" after each pass.
#include "HistoryProject.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tarvindo;

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: history_writer <folder> <data store connection>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  SetProgramDir(dir);
  test::THistoryProject project(dir, QString::fromLocal8Bit(argv[2]), 300);
  std::printf("ready\n");
  std::fflush(stdout);
  ErrorChannel().SetErrorLineHook(
      [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
  for (int pass = 1;; ++pass) {
    project.Pass(double(pass));
    std::printf("pass %d\n", pass);
    std::fflush(stdout);
  }
}
