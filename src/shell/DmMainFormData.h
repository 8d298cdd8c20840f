// The main form's view of the data module: its tables and connections by component name.
#pragma once

#include "Dm.h"
#include "MainFormServices.h"

namespace tarvindo {

class TMainForm;

class TDmMainFormData : public IMainFormData {
 public:
  explicit TDmMainFormData(TDm &dm) : dm(dm) {}

  TDataSet *SettingsT() override;
  TDataSet *UserT() override;
  TDataSet *UserNowT() override;
  TDataSet *MapsT() override;
  TDataSet *GrafikonT() override;
  TDataSet *PlcT() override;
  TConnection *Connection() override;
  // "ConnectGraph" has no database of its own here: nothing to close.
  void CloseConnection(const QString &name) override;

 private:
  TDm &dm;
};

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
