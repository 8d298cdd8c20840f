#include "DmMainFormData.h"

#include "MainForm.h"
#include "MessageBoxes.h"
#include "StartUp.h"

#include <cstdio>

namespace tarvindo {

void TMainFormDmHost::DbNameLabelClick() {
  form.DbNameLabelClick(nullptr);
}

namespace {

void ToConsole(const QString &text) {
  std::fprintf(stderr, "%s\n",
               QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
  std::fflush(stderr);
}

} // namespace

void TMainFormDmHost::ShowMessage(const QString &text) {
  if (consoleOnly)
    ToConsole(text);
  else
    ShowMessageBox(text);
}

bool TMainFormDmHost::AskYesNo(const QString &text) {
  if (consoleOnly) {
    ToConsole(text + QStringLiteral(" -> Nem"));
    return false;
  }
  return tarvindo::AskYesNo(&form, form.windowTitle(), text);
}

void TMainFormDmHost::SetInf(const QString &text, int step) {
  LogoBoxSetInf(text, step);
}

} // namespace tarvindo
