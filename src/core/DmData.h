// The data module's tables as the main form and the subsystems reach them: TDmData over a started
// data module, TStandInData (memory tables) for a start without a project.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace tarvindo {

class TConnection;
class TDataSet;
class TDm;

class IDmData {
 public:
  virtual ~IDmData() = default;

  virtual TDataSet *SettingsT() = 0;
  virtual TDataSet *UserT() = 0;
  virtual TDataSet *UserNowT() = 0;
  virtual TDataSet *MapsT() = 0;
  virtual TDataSet *GrafikonT() = 0;
  virtual TDataSet *PlcT() = 0;
  // The project database connection (nullptr when there is none).
  virtual TConnection *Connection() = 0;
  // Closes the connection with that component name ("ConnectData", "ConnectGraph",
  // "BlockConnection", "ClipConnection", "UndoConnection", "Connection"); throws on failure.
  virtual void CloseConnection(const QString &name) = 0;
  // Opens PlcT, bringing it to the schema first when it is a database table.
  virtual void OpenPlcT();
  // The data module behind the tables; nullptr when there is none (a start without a project).
  virtual TDm *Dm() { return nullptr; }
};

// The tables and connections of a started data module, by component name.
class TDmData : public IDmData {
 public:
  explicit TDmData(TDm &dm) : dm(dm) {}

  TDataSet *SettingsT() override;
  TDataSet *UserT() override;
  TDataSet *UserNowT() override;
  TDataSet *MapsT() override;
  TDataSet *GrafikonT() override;
  TDataSet *PlcT() override;
  TConnection *Connection() override;
  // "ConnectGraph" has no database of its own here: nothing to close.
  void CloseConnection(const QString &name) override;
  TDm *Dm() override { return &dm; }

 private:
  TDm &dm;
};

// The tables the main form needs, in memory, for a start without a project: memory tables with
// the field lists the data module declares for them; settings with the scan time of 1 s, no
// users, nobody logged in (one empty row), no maps, trends or PLCs.
class TStandInData : public IDmData {
 public:
  TStandInData();
  ~TStandInData() override;

  TDataSet *SettingsT() override;
  TDataSet *UserT() override;
  TDataSet *UserNowT() override;
  TDataSet *MapsT() override;
  TDataSet *GrafikonT() override;
  TDataSet *PlcT() override;
  TConnection *Connection() override { return nullptr; }
  void CloseConnection(const QString &) override {}

 private:
  struct TTables;
  std::unique_ptr<TTables> t;
};

// The field 'field' of the settings row (SettingsT); 'fallback' without tables, without a settings
// row, or when the field is empty.
QVariant SettingOf(IDmData *data, const char *field, const QVariant &fallback = QVariant());

// This computer records history, events and alarms: its SetByPC row, the only one the table
// shows, has SaveData. False without a data module or without the row.
bool ThisPcSavesData(IDmData *data);

} // namespace tarvindo
