// What the main form's life cycle and scan cycle call in the other subsystems, and the data
// module tables it reads. Each operation has a stand-in body with the least behaviour that lets
// the program start, run its cycle and close; the subsystem that builds the real operation
// overrides it (the comment of each group names that work).
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace tarvindo {

class TConnection;
class TDataSet;
class TMainForm;
class TScanPort;

// The tables and connections of the data module that the main form uses. The data module
// implements it; TStandInData stands in while no project is attached.
class IMainFormData {
 public:
  virtual ~IMainFormData() = default;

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
};

class TMainFormServices {
 public:
  virtual ~TMainFormServices() = default;

  // --- Ports and PLCs (the PLC and port list work fills these) ---------------------------------
  // Frees and rebuilds the PLC and port lists. Stand-in: no PLCs, no ports.
  virtual void CreatePLCList(TMainForm &form);
  // Closes and frees the ports and PLCs. Stand-in: empties the port list.
  virtual void ClearPortPlcList(TMainForm &form);
  // The ports in list order.
  virtual const std::vector<TScanPort *> &PortList();
  // Handlers of the run-mode buttons (simulator mode of the ports). Stand-in: nothing.
  virtual void OffLineBtnClick(TMainForm &) {}
  virtual void OnLineBtnClick(TMainForm &) {}
  virtual void SimulatorBtnClick(TMainForm &) {}

  // --- Decoding, history and record stacks (decoding and history work) -------------------------
  virtual void SetValuesNowT(TMainForm &) {}
  virtual void AdatMentes(TMainForm &) {}
  virtual void SaveStack(TMainForm &) {}
  // Decides the computer that saves the data (may show TSaveDataPCForm). Stand-in: nothing.
  virtual void LookSaveData(TMainForm &) {}

  // --- Periodic duties and value formats (timer duties and value-format work) ------------------
  virtual void PeriodicDuties(TMainForm &) {}
  // Refreshes the PLC system variables. Stand-in: nothing.
  virtual void SetPlcErrors(TMainForm &) {}

  // --- Backup and repair (backup and repair work) ----------------------------------------------
  // The database repair of the start-up asked for a restart. Stand-in: never.
  virtual bool RepairRestartPending() { return false; }
  // Numbered copy of 'fileName' in the BACKUP folder beside it; 'backupPath' gets its path.
  // Stand-in: no copy is made (false).
  virtual bool BackupFile(const QString &fileName, QString &backupPath);

  // --- Alarms, events, speech and GSM (alarm subsystem) ----------------------------------------
  // The body of the alarm and event handling of one completed cycle. Stand-in: nothing.
  virtual void HandleAlarms(TMainForm &) {}
  // Works the call and SMS queue. Stand-in: counts the free cycles of the modem (TelefonSzabad).
  virtual void HandlePhone(TMainForm &form);
  // Creates the speech object. Stand-in: a plain object named "SpVoice" without voice.
  virtual std::unique_ptr<QObject> CreateSpVoice(TMainForm &form);
  // Fills the voice list. Stand-in: nothing.
  virtual void CreateSpeechEngine(TMainForm &) {}
  // Starts the GSM modem. Stand-in: nothing (no modem).
  virtual void StartModem(TMainForm &) {}
  // Closes the serial port of the GSM modem. Stand-in: nothing.
  virtual void CloseGsmPort(TMainForm &) {}
  // Stops the continuous beep tone when one sounds. Stand-in: nothing sounds.
  virtual void StopBeepTone(TMainForm &) {}
  virtual void SMStKuldhetClick(TMainForm &) {}
  virtual void TelefonalhatClick(TMainForm &) {}

  // --- Screens at run time (screens subsystem) -------------------------------------------------
  virtual void TerkepFrissites(TMainForm &) {}
  virtual void CreateTree(TMainForm &) {}
  virtual void cxMapPagesChange(TMainForm &) {}
  // The zoom factor of the map pages (1.0 = 100 %). Stand-in: the value last set.
  virtual double Zoom() const { return zoom; }
  virtual void SetZoom(TMainForm &, double percent) { zoom = percent / 100.0; }
  // The query of one map page's objects. Stand-in: an empty object named "MapTable<id>".
  virtual std::unique_ptr<QObject> CreateMapTable(TMainForm &form, int mapId);
  virtual void PopupMap(TMainForm &, bool /*grafikon*/, int /*mapOrVarId*/) {}
  // The first map page the logged-in user may open. Stand-in: none.
  virtual std::optional<int> FindRightMap(TMainForm &) { return std::nullopt; }
  // Shows the page of that map on a monitor's page control. Stand-in: no pages exist.
  virtual QWidget *FindMapPage(TMainForm &, int /*monitor*/, int /*mapId*/) { return nullptr; }
  // The number of monitors of the screen.
  virtual int MonitorCount() const;
  // Shows the page window of the second or third monitor. Stand-in: nothing.
  virtual void ShowMonitorForm(TMainForm &, int /*monitor*/) {}

  // --- Trends (trend subsystem) ----------------------------------------------------------------
  // Links the variables to the chart objects of the screens. Stand-in: nothing.
  virtual void FindGrafikonIDs(TMainForm &, bool /*reset*/) {}

  // --- Screen designer (designer subsystem) ----------------------------------------------------
  virtual void SelectOptionClick(TMainForm &) {}

  // --- Formula engine ------------------------------------------------------------------------
  // The characters the first activation added to the identifier alphabet of Calc, remembered.
  virtual void AppendVarNameLiterals(TMainForm &, const QString &chars) { varNameLiterals += chars; }
  QString varNameLiterals;

  // --- Application shell (shell subsystem) -----------------------------------------------------
  // Enables the pages and buttons by the logged-in user's rights. Stand-in: the main form sets
  // Admin100 and Admin90 itself; pages and buttons stay as they are.
  virtual void BeallitasokEngedelyezese(TMainForm &) {}
  virtual void ClearGridViews(TMainForm &) {}
  virtual void PagesChange(TMainForm &) {}
  virtual void PagesPageChanging(TMainForm &, QWidget * /*newPage*/) {}
  // Leaving the settings page. Stand-in: posts SettingsT when it is being edited.
  virtual void SetPagesChange(TMainForm &form);
  // Writes a user event (a UserEvent row of the data store). Stand-in: no user event table yet,
  // nothing is written.
  virtual void LogUserEvent(TMainForm &, const QString & /*text*/) {}
  // The login dialog asking the password of 'userName'; nullopt when cancelled.
  // Stand-in: a password input box.
  virtual std::optional<QString> AskPassword(TMainForm &form, const QString &userName);
  // The open dialog of the database chooser; empty when cancelled.
  virtual QString ChooseDbFile(TMainForm &form, const QString &initialDir, const QString &fileName);
  // The help routine. Stand-in: nothing.
  virtual void HH(const QString & /*keyword*/) {}
  // Loads the report engine's Hungarian texts. Stand-in: no report engine.
  virtual void LoadReportLanguage(TMainForm &) {}
  // Detaches the dataset of one report data link ("frxUrlapFilterT", ...). Stand-in: nothing.
  virtual void DetachReportDataSet(TMainForm &, const QString & /*link*/) {}

 protected:
  double zoom = 1.0;
  std::vector<TScanPort *> ports;
};

// The tables the main form needs, in memory, for a start without a project: settings with the
// scan time of 1 s, no users, nobody logged in (one empty row), no maps, trends or PLCs.
class TStandInData : public IMainFormData {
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

} // namespace tarvindo
