// The main form's view of the data module: its tables and connections by component name.
#pragma once

#include "MainFormServices.h"

namespace tarvindo {

class TDm;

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

} // namespace tarvindo
