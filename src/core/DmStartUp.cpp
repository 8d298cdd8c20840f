// The sequence of the data module's start-up. Each guarded step reports its own text and the
// failure, and the sequence goes on with the next step, so one failure costs only the rest of its
// own step.
#include "DmStartUp.h"

#include "Dm.h"
#include "DmStacks.h"
#include "ExceptionText.h"
#include "Schema.h"
#include "Wait.h"

#include <algorithm>

namespace tarvindo {

namespace {

int startUpLockWaitMs = 30000;

// The start-up's own lock wait on both connections, in place of the short one of the passes, and
// the passes' one back when the start-up is done.
class TStartUpLockWait {
 public:
  explicit TStartUpLockWait(TDm &dm) : project(dm.Connection), data(dm.ConnectData) {
    projectWait = project.BusyTimeout();
    dataWait = data.BusyTimeout();
    project.SetBusyTimeout(std::max(projectWait, startUpLockWaitMs));
    data.SetBusyTimeout(std::max(dataWait, startUpLockWaitMs));
  }
  ~TStartUpLockWait() {
    project.SetBusyTimeout(projectWait);
    data.SetBusyTimeout(dataWait);
  }
  TStartUpLockWait(const TStartUpLockWait &) = delete;
  TStartUpLockWait &operator=(const TStartUpLockWait &) = delete;

 private:
  TConnection &project;
  TConnection &data;
  int projectWait = 0;
  int dataWait = 0;
};

// Runs 'step'; a failure is reported as 'text' followed by its message. False when it failed.
bool Guard(const TStartUpHooks &hooks, const QString &text, const std::function<void()> &step) {
  try {
    step();
    return true;
  } catch (const std::exception &e) {
    StartUpError(hooks, text + MessageOf(e));
  } catch (...) {
    StartUpError(hooks, text);
  }
  return false;
}

// For the sort orders set at the end: each names fields of its table's own declaration, and a
// table that failed to open was reported by its own step. A failure leaves the rows in their
// stored order, which is no reason to hold up the start.
void Silent(const std::function<void()> &step) {
  try {
    step();
  } catch (...) {
  }
}

void SetInf(const TStartUpHooks &hooks, const QString &text) {
  if (hooks.SetInf)
    hooks.SetInf(text, 1);
}

// A database that did not open has been reported once by the connections phase; its tables are
// left closed without a report of their own, so that the tables of the other database still open.
bool Reachable(const TSqlTable &t) {
  return t.Connection() && t.Connection()->Connected();
}

// OpenTable that fails like the dataset would: the guard of the step takes it.
void Open(TDm &dm, const char *component) {
  TSqlTable &t = dm.Table(QString::fromLatin1(component));
  if (!Reachable(t))
    return;
  if (!OpenTable(t))
    throw EDatabaseError(QStringLiteral("A tábla nem nyitható meg: ") + t.TableName());
}

void Sync(TDm &dm, const char *component) {
  TSqlTable &t = dm.Table(QString::fromLatin1(component));
  if (!Reachable(t))
    return;
  if (!SyncTableStructure(t))
    throw EDatabaseError(QStringLiteral("A tábla szerkezete nem hozható rendbe: ") + t.TableName());
}

// Without a project the program still runs: the memory tables the windows read are opened empty
// (one empty row of the logged-in user, the code-to-text tables), and nothing else is tried.
void OpenMemoryTablesOnly(TDm &dm, const TStartUpHooks &hooks) {
  dm.MemTable(QStringLiteral("EventXT")).Open();
  dm.MemTable(QStringLiteral("NewValuesT")).Open();
  FillLookupTables(dm, hooks);
  TMemTable &now = dm.MemTable(QStringLiteral("UserNowT"));
  now.Open();
  now.Append();
  now.Post();
  dm.MemTable(QStringLiteral("ValuesNowT")).Open();
  dm.MemTable(QStringLiteral("SimulatorT")).Open();
  TMemTable &calls = dm.MemTable(QStringLiteral("HivasT"));
  calls.Open();
  calls.SetIndexFieldNames(QStringLiteral("Idopont;SMS DESC"));
  if (hooks.VarsBuilt)
    hooks.VarsBuilt();
}

// The data tables of the record stacks brought to the schema, each with its unique key index.
void SyncStackTables(TDm &dm, const TStartUpHooks &hooks) {
  TSqlTable &stacks = dm.Table(QStringLiteral("StackT"));
  TSqlTable &stackValues = dm.Table(QStringLiteral("StackValuesT"));
  // The stack page's current row stays.
  const QVariant current = stacks.IsEmpty() ? QVariant() : stacks.FieldByName("ID").AsVariant();
  for (stacks.First(); !stacks.Eof(); stacks.Next()) {
    const int id = stacks.FieldByName("ID").AsInteger();
    stackValues.Close();
    TTableDef def = stackValues.TableDef();
    def.name = TDm::StackTableDef(id).name;
    def.keyFromLargest = true;
    stackValues.SetTableDef(std::move(def));
    SyncTableStructure(stackValues);
    const QString failure = CreateStackKeyIndex(dm.ConnectData, id);
    if (!failure.isEmpty())
      StartUpError(
          hooks, QStringLiteral("A verem tábla egyedi kulcs indexe nem hozható létre (stackt%1). ").arg(id) +
                     failure);
  }
  if (current.isValid())
    stacks.Locate(QStringLiteral("ID"), current);
}

} // namespace

int StartUpLockWaitMs() {
  return startUpLockWaitMs;
}

void SetStartUpLockWaitMs(int ms) {
  startUpLockWaitMs = ms;
}

void OpenDataStoreLate(TDm &dm, const TStartUpHooks &hooks) {
  if (!dm.Connection.Connected() || !dm.ConnectData.Connected())
    return;
  const TStartUpLockWait lockWait(dm);
  Guard(hooks, QStringLiteral("Hiba a számozott táblák átalakításakor. "),
        [&] { UpgradeNumberedTableKeys(dm, hooks); });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. "), [&] {
    Sync(dm, "SentEmailT");
    if (dm.Table(QStringLiteral("StackT")).Active())
      SyncStackTables(dm, hooks);
    Sync(dm, "CallDoneT");
    for (const char *c : {"WeatherT", "WeatherCodeT", "UserEventT", "EventsT", "AlarmsT"})
      Open(dm, c);
  });
  Guard(hooks, QStringLiteral("Hiba a mentés táblák ellenőrzése közben. "),
        [&] { CreateHistoryTables(dm, hooks); });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (Grafikon)"), [&] {
    Open(dm, "GrafikonT");
    UpgradeGrafikonLines(dm);
    WriteDefaultGrafikon(dm);
  });
  Silent([&] { dm.Table(QStringLiteral("UserEventT")).SetIndexFieldNames(QStringLiteral("Idopont DESC")); });
  Silent([&] { dm.Table(QStringLiteral("AlarmsT")).SetIndexFieldNames(QStringLiteral("Idopont DESC")); });
  Silent([&] { dm.Table(QStringLiteral("GrafikonT")).SetIndexFieldNames(QStringLiteral("GIndex")); });
}

bool DataModuleCreate(TDm &dm, const TStartUpHooks &hooks) {
  // Databases
  if (dm.ConnectionsPhase() == TDm::TPhaseResult::Quit)
    return false;
  if (!dm.Connection.Connected()) {
    Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (AppendRecord)"),
          [&] { OpenMemoryTablesOnly(dm, hooks); });
    return true;
  }
  const bool dataStore = dm.ConnectData.Connected();
  const TStartUpLockWait lockWait(dm);
  const TAccountSettings accounts = ReadAccountSettings();
  // First column upgrades
  TUpgradeState upgrade;
  if (!UpgradeColumnsFirst(dm, hooks, upgrade))
    return false;
  if (dataStore)
    Guard(hooks, QStringLiteral("Hiba a számozott táblák átalakításakor. "),
          [&] { UpgradeNumberedTableKeys(dm, hooks); });

  // The main tables
  if (!Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. "), [&] {
        Open(dm, "UserT");
        Open(dm, "PlcT");
        UpgradeFloatWordOrder(dm, hooks, upgrade);
        for (const char *c : {"ValuesSetsT", "TelefonGroupT", "TelefonT", "TelEventLinkT", "SettingsT"})
          Open(dm, c);
        // Only this computer's row; the name is compared as a value, never put into a filter text.
        TSqlTable &pc = dm.Table(QStringLiteral("SetByPCT"));
        const QString pcName = PcName();
        pc.SetFilterPredicate([pcName](TDataSet &d) { return d.FieldByName("PcName").AsString() == pcName; });
        pc.SetFiltered(true);
        Open(dm, "SetByPCT");
        for (const char *c : {"WeatherT", "WeatherCodeT", "MapsT", "ReceptT", "ReceptVarT", "SaveReceptT",
                              "SaveReceptVarT", "ImageT", "EmailT"})
          Open(dm, c);
        Sync(dm, "SentEmailT");
        for (const char *c : {"UrLapT", "UrLapListT", "StackT", "StackFieldsT"})
          Open(dm, c);
        if (dataStore)
          SyncStackTables(dm, hooks);
        for (const char *c : {"MonitorT", "MonitorLineT", "EventGroupT", "EventExpT"})
          Open(dm, c);
        Sync(dm, "CallDoneT");
        Guard(hooks, QStringLiteral("UserEventT megnyitás hiba. "), [&] { Open(dm, "UserEventT"); });
        Guard(hooks, QStringLiteral("UserEventT rendezés hiba. "), [&] {
          dm.Table(QStringLiteral("UserEventT")).SetIndexFieldNames(QStringLiteral("Idopont DESC"));
        });
        TMemTable &eventX = dm.MemTable(QStringLiteral("EventXT"));
        Guard(hooks, QStringLiteral("EventXT megnyitás hiba. "), [&] { eventX.Open(); });
        Guard(hooks, QStringLiteral("EventXT áttöltés hiba. "), [&] {
          TSqlTable &exp = dm.Table(QStringLiteral("EventExpT"));
          for (exp.First(); !exp.Eof(); exp.Next()) {
            eventX.Append();
            CopyRecordFields(eventX, exp);
            eventX.Post();
          }
          exp.First();
        });
        Open(dm, "EventsT");
        Open(dm, "AlarmsT");
        FixPlcRegOffs(dm);
        TSqlTable &plc = dm.Table(QStringLiteral("PlcT"));
        plc.Close();
        Open(dm, "PlcT");
      })) {
    if (hooks.Pause)
      hooks.Pause(3000);
    else
      SleepWithoutEvents(3000);
  }
  Guard(hooks, QStringLiteral("Hiba az objektumok és változók átalakításakor. "),
        [&] { UpgradeControlsAndValuesSets(dm, upgrade); });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (ColorSchema)"), [&] {
    for (const char *c : {"ColorSchemaT", "CaptionSchemaT", "UserT", "UserGroupT", "FelbontasT"})
      Open(dm, c);
  });
  Guard(hooks, QStringLiteral("Hiba a ValuesNdx index ellenőrzésekor. "),
        [&] { CreateValuesSetsIndex(dm, hooks); });
  SetInf(hooks, QStringLiteral("Mentés táblák ellenőrzése."));
  if (dataStore)
    Guard(hooks, QStringLiteral("Hiba a mentés táblák ellenőrzése közben. "),
          [&] { CreateHistoryTables(dm, hooks); });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (AppendRecord)"), [&] {
    SetInf(hooks, QStringLiteral("Color sémák ellenőrzése."));
    FixColorSchemaCount(dm);
    SetInf(hooks, QStringLiteral("Memória táblák ellenőrzése."));
    dm.MemTable(QStringLiteral("NewValuesT")).Open();
    FillLookupTables(dm, hooks);
    Open(dm, "SavedFieldsT");
    WriteDefaultUsers(dm, accounts, hooks);
  });
  // The trend pages live in the data store
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (Grafikon)"), [&] {
    SetInf(hooks, QStringLiteral("Grafikon táblák ellenőrzése."));
    if (!dataStore)
      return;
    Open(dm, "GrafikonT");
    UpgradeGrafikonLines(dm);
    WriteDefaultGrafikon(dm);
  });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (Settings) "),
        [&] { WriteDefaultSettings(dm, accounts, hooks); });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (ColorSchema)"), [&] {
    TSqlTable &cs = dm.Table(QStringLiteral("ColorSchemaT"));
    cs.First();
    const bool empty = cs.Eof();
    for (; !cs.Eof(); cs.Next())
      if (hooks.NewColorSchema)
        hooks.NewColorSchema(cs);
    if (empty)
      WriteDefaultColorSchemas(dm);
  });
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (Maps)"), [&] { FixMaps(dm); });
  // Unguarded: a failure leaves the start-up here
  try {
    FixUrlapListOrder(dm);
  } catch (const std::exception &e) {
    StartUpError(hooks, MessageOf(e));
    return true;
  }
  Guard(hooks, QStringLiteral("Hiba táblák megnyitása közben. (Controls)"), [&] {
    TSqlTable &vs = dm.Table(QStringLiteral("ValuesSetsT"));
    // The rows as stored: the copies need no lookup texts, which would cost a query per row.
    TSqlQuery rows(&dm.Connection);
    rows.SetSql(QStringLiteral("SELECT * FROM ValuesSets ORDER BY ID"));
    rows.Open();
    SetInf(hooks, QStringLiteral("Változók memória táblába másolása."));
    {
      TMemTable &now = dm.MemTable(QStringLiteral("ValuesNowT"));
      now.DisableControls();
      vs.DisableControls();
      try {
        now.Open();
        for (rows.First(); !rows.Eof(); rows.Next()) {
          if (hooks.NewVar)
            hooks.NewVar(rows);
          now.Append();
          CopyRecordFields(now, rows);
          now.FieldByName("Value").SetAsFloat(0);
          now.Post();
        }
        now.SetIndexFieldNames(QStringLiteral("PlcID;FCode;WordNo;BitNo"));
        if (hooks.VarsBuilt)
          hooks.VarsBuilt();
      } catch (...) {
        now.EnableControls();
        vs.EnableControls();
        throw;
      }
      now.EnableControls();
      vs.EnableControls();
    }
    SetInf(hooks, QStringLiteral("Szimulátor tábla feltöltése."));
    {
      TMemTable &sim = dm.MemTable(QStringLiteral("SimulatorT"));
      vs.DisableControls();
      sim.DisableControls();
      try {
        sim.Open();
        for (rows.First(); !rows.Eof(); rows.Next()) {
          sim.Append();
          CopyRecordFields(sim, rows);
          sim.FieldByName("AValue").SetAsFloat(0);
          sim.Post();
        }
      } catch (...) {
        sim.EnableControls();
        vs.EnableControls();
        throw;
      }
      sim.EnableControls();
      vs.EnableControls();
    }
    WriteDefaultPlcAndVariable(dm);
    {
      TMemTable &calls = dm.MemTable(QStringLiteral("HivasT"));
      calls.Open();
      calls.SetIndexFieldNames(QStringLiteral("Idopont;SMS DESC"));
    }
    LinkPhoneAndEventGroups(dm);
    WriteDefaultMapAndObject(dm);
    Silent([&] {
      dm.Table(QStringLiteral("TelefonT")).SetIndexFieldNames(QStringLiteral("TelefonGroupID;Prioritas"));
      if (hooks.TelefonPrioritas)
        hooks.TelefonPrioritas();
    });
    Silent([&] {
      TSqlTable &alarms = dm.Table(QStringLiteral("AlarmsT"));
      if (alarms.Active())
        alarms.SetIndexFieldNames(QStringLiteral("Idopont DESC"));
    });
    Silent([&] { vs.SetIndexFieldNames(QStringLiteral("PlcID;FCode;WordNo;BitNo")); });
    Silent([&] { dm.Table(QStringLiteral("GrafikonT")).SetIndexFieldNames(QStringLiteral("GIndex")); });
    Silent(
        [&] { dm.Table(QStringLiteral("UrLapListT")).SetIndexFieldNames(QStringLiteral("UrlapID;FIndex")); });
  });
  return true;
}

} // namespace tarvindo
