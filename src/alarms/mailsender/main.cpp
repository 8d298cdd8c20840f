// The mail sender's process: no window, no question; everything it has to say goes to the log.
#include "MailSender.h"
#include "ProgramDir.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  // The station's ini file and key files are named after the station, not after this program.
  tarvindo::SetProgramDir(QCoreApplication::applicationDirPath());
  return tarvindo::RunMailSender();
}
