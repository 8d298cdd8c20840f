// The main window as the data module's start-up reaches it.
#pragma once

#include "Dm.h"

namespace tarvindo {

class TMainForm;

// What the data module's start-up asks of the main window: the database chooser, messages the
// user acknowledges, Yes/No warnings and the splash box's progress.
class TMainFormDmHost : public IDmHost {
 public:
  explicit TMainFormDmHost(TMainForm &form) : form(form) {}

  // Without a display nobody could click a box: messages go to the console and each Yes/No
  // warning takes its default answer, No.
  void SetConsoleOnly(bool on) { consoleOnly = on; }
  bool ConsoleOnly() const { return consoleOnly; }

  void DbNameLabelClick() override;
  void ShowMessage(const QString &text) override;
  bool AskYesNo(const QString &text) override;
  void SetInf(const QString &text, int step) override;

 private:
  TMainForm &form;
  bool consoleOnly = false;
};

} // namespace tarvindo
