// Upgrades of projects made with older versions: each fills the column it serves once, when that
// column was missing at this start; the fixes of empty values run at every start. A table that
// does not exist yet belongs to a new project and needs no upgrade.
#include "DmStartUp.h"

#include "BackupRepair.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

#include <QSqlField>
#include <QSqlRecord>

namespace tarvindo {

namespace {

// The column names of a table; empty when the table does not exist.
QStringList ColumnNames(TConnection &c, const QString &table) {
  QStringList names;
  const QSqlRecord r = c.Database().record(c.Dialect() == TSqlDialect::PostgreSQL ? table.toLower() : table);
  for (int i = 0; i < r.count(); ++i)
    names.append(r.fieldName(i));
  return names;
}

bool Has(const QStringList &columns, const char *name) {
  return columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
}

// A statement whose failure is of no consequence (its column is already in the new state).
void ExecSilent(TConnection &c, const QString &sql, const QVariantList &params = {}) {
  try {
    c.Exec(sql, params);
  } catch (const EDatabaseError &) {
  }
}

// An upgrade of an old project that failed: its column keeps what the old version left there.
void UpgradeFailed(const TStartUpHooks &hooks, const char *what, const std::exception &e) {
  StartUpError(hooks,
               QStringLiteral("A régi projekt átalakítása nem sikerült (%1). ").arg(QLatin1String(what)) +
                   MessageOf(e));
}

bool SyncAndClose(TDm &dm, const char *component) {
  TSqlTable &t = dm.Table(QString::fromLatin1(component));
  t.Close();
  return SyncTableStructure(t);
}

} // namespace

void StartUpError(const TStartUpHooks &hooks, const QString &text) {
  if (hooks.WErrorInfo)
    hooks.WErrorInfo(text);
  else
    WErrorInfo(text);
}

static void ShowMessage(const TStartUpHooks &hooks, const QString &text) {
  if (hooks.ShowMessage)
    hooks.ShowMessage(text);
  else
    StartUpError(hooks, text);
}

bool UpgradeColumnsFirst(TDm &dm, const TStartUpHooks &hooks, TUpgradeState &state) {
  TConnection &project = dm.Connection;
  // Communication type and float word order of the PLCs
  try {
    const QStringList plc = ColumnNames(project, QStringLiteral("Plc"));
    if (!plc.isEmpty()) {
      if (!Has(plc, "CommTypeI") && SyncAndClose(dm, "PlcT"))
        project.Exec(
            QStringLiteral("UPDATE Plc SET CommTypeI = CASE WHEN instr(CommType, 'Bel') > 0 THEN 0 "
                           "WHEN instr(CommType, 'FINS') > 0 THEN 4 WHEN instr(CommType, 'COM') > 0 THEN 1 "
                           "WHEN instr(CommType, 'RTU') > 0 THEN 2 ELSE 3 END"));
      if (!Has(plc, "SingleOrderLH")) {
        state.singleOrderWasMissing = true;
        if (SyncAndClose(dm, "PlcT"))
          project.Exec(
              QStringLiteral("UPDATE Plc SET SingleOrderLH = CASE WHEN DWordOrderLH THEN 1 ELSE 0 END"));
      }
    }
  } catch (const std::exception &e) {
    UpgradeFailed(hooks, "Plc", e);
  }
  // Type codes of the variables: no variable may be read without one
  try {
    const QStringList vs = ColumnNames(project, QStringLiteral("ValuesSets"));
    if (!vs.isEmpty() && !Has(vs, "TypeI")) {
      if (!SyncAndClose(dm, "ValuesSetsT"))
        throw EDatabaseError(QStringLiteral("ValuesSets"));
      project.Exec(QStringLiteral("UPDATE ValuesSets SET TypeI = CASE WHEN instr(Type, 'Bit') > 0 THEN 1 "
                                  "WHEN instr(Type, 'QWord') > 0 THEN 7 WHEN instr(Type, 'DWord') > 0 THEN 5 "
                                  "WHEN instr(Type, 'Word') > 0 THEN 3 WHEN instr(Type, 'Float') > 0 THEN 8 "
                                  "WHEN instr(Type, 'Double') > 0 THEN 9 ELSE 3 END"));
    }
  } catch (const EDatabaseError &e) {
    ShowMessage(hooks, QStringLiteral("A type konverzió nem sikerült.\r") + e.Message());
    if (hooks.Terminate)
      hooks.Terminate();
    return false;
  }
  // Grid colour of the trend pages
  try {
    const QStringList g = ColumnNames(dm.ConnectData, QStringLiteral("Grafikon"));
    if (!g.isEmpty() && !Has(g, "GridColor") && SyncAndClose(dm, "GrafikonT"))
      dm.ConnectData.Exec(QStringLiteral("UPDATE Grafikon SET GridColor = 12632256"));
  } catch (const EDatabaseError &e) {
    ShowMessage(hooks, QStringLiteral("A Rács color hozzáadása nem sikerült.\r") + e.Message());
  }
  dm.Table(QStringLiteral("GrafikonT")).Close();
  // Style flags of the trend lines
  try {
    const QStringList gl = ColumnNames(dm.ConnectData, QStringLiteral("GrafikonLines"));
    if (!gl.isEmpty() && !Has(gl, "Stair") && SyncAndClose(dm, "GrafikonLinesT")) {
      try {
        dm.ConnectData.Exec(QStringLiteral("UPDATE GrafikonLines SET Smooth = ?, Stair = ?, Invert = ?"),
                            {false, false, false});
      } catch (const EDatabaseError &e) {
        StartUpError(hooks,
                     QStringLiteral("A grafikon vonal alapbeállítások az új verzióhoz nem sikerültek. ") +
                         e.Message());
      }
    }
  } catch (const EDatabaseError &e) {
    StartUpError(hooks, QStringLiteral("A grafikon stílus inicializálása nem sikerült.\r") + e.Message());
  }
  // Switches of event conditions and objects
  try {
    const QStringList ev = ColumnNames(project, QStringLiteral("EventExp"));
    if (!ev.isEmpty() && !Has(ev, "EventOff") && SyncAndClose(dm, "EventExpT"))
      project.Exec(QStringLiteral("UPDATE EventExp SET EventOff = 1"));
  } catch (const std::exception &e) {
    UpgradeFailed(hooks, "EventExp", e);
  }
  const QStringList controls = ColumnNames(project, QStringLiteral("Controls"));
  try {
    if (!controls.isEmpty() && !Has(controls, "CaptionToPopup") && SyncAndClose(dm, "ControlsT"))
      project.Exec(QStringLiteral("UPDATE Controls SET CaptionToPopup = 1"));
  } catch (const std::exception &e) {
    UpgradeFailed(hooks, "Controls", e);
  }
  // Value formats of the objects
  try {
    if (!controls.isEmpty() && !Has(controls, "RowSettings") && SyncAndClose(dm, "ControlsT"))
      project.Exec(QStringLiteral("UPDATE Controls SET ValueFormat = CASE WHEN Decimals IN (0, 1, 2, 3) THEN "
                                  "-1 - Decimals ELSE -5 END "
                                  "WHERE NOT coalesce(XDateTime, 0)"));
  } catch (const std::exception &e) {
    UpgradeFailed(hooks, "Controls", e);
  }
  // Scale of the variables, at every start
  try {
    if (!ColumnNames(project, QStringLiteral("ValuesSets")).isEmpty())
      project.Exec(QStringLiteral("update valuessets set scale= 1 where scale is null"));
  } catch (const EDatabaseError &e) {
    StartUpError(hooks, QStringLiteral("ValuesSets Scale null clear error. ") + e.Message());
  }
  // Thresholds of the colour schemas
  try {
    const QStringList cs = ColumnNames(project, QStringLiteral("ColorSchema"));
    if (!cs.isEmpty() && !Has(cs, "MaxColors") && SyncAndClose(dm, "ColorSchemaT"))
      project.Exec(QStringLiteral(
          "Update ColorSchema Set MaxColors=10, Exchange1= 11.1, Exchange2= 22.2, Exchange3= 33.3, "
          "Exchange4= 44.4, Exchange5= 55.6, Exchange6= 66.7, Exchange7= 77.8, Exchange8= 88.9"));
  } catch (const std::exception &e) {
    UpgradeFailed(hooks, "ColorSchema", e);
  }
  return true;
}

void UpgradeFloatWordOrder(TDm &dm, const TStartUpHooks &hooks, const TUpgradeState &state) {
  // Only a project from a version before the separate float order needs it: a new station or a
  // lost ini file says nothing about the project's PLCs.
  if (!state.singleOrderWasMissing)
    return;
  TSqlTable &plc = dm.Table(QStringLiteral("PlcT"));
  if (!plc.Active() || plc.IsEmpty())
    return;
  ShowMessage(
      hooks,
      QStringLiteral("Program verzió váltás történt. A plck dword sorrend beállítását ellenőrizni kell."));
  auto afterPost = std::move(plc.AfterPost);
  plc.AfterPost = nullptr;
  try {
    plc.DisableControls();
    plc.First();
    while (!plc.Eof()) {
      plc.Edit();
      plc.FieldByName("DWordOrderLH").SetAsBoolean(true);
      plc.Post();
      plc.Next();
    }
    plc.EnableControls();
  } catch (...) {
    plc.EnableControls();
    plc.AfterPost = std::move(afterPost);
    throw;
  }
  plc.AfterPost = std::move(afterPost);
}

void FixPlcRegOffs(TDm &dm) {
  dm.Connection.Exec(QStringLiteral("UPDATE PLC SET RegOffs=0 Where (RegOffs is null) or (Regoffs<0)"));
}

void UpgradeControlsAndValuesSets(TDm &dm, const TUpgradeState &state) {
  TConnection &c = dm.Connection;
  // Read now, as the earlier steps left them: a table the first upgrades brought to the schema
  // already has these columns, and its values come from those upgrades.
  Q_UNUSED(state);
  const QStringList controls = ColumnNames(c, QStringLiteral("Controls"));
  if (!controls.isEmpty()) {
    if (!Has(controls, "ClickOperation") && SyncAndClose(dm, "ControlsT"))
      ExecSilent(c, QStringLiteral("UPDATE Controls SET ClickOperation=Alignment, PopupMap=DisplayContent "
                                   "Where ControlType='Gomb'"));
    if (!Has(controls, "ValueFormat") && SyncAndClose(dm, "ControlsT")) {
      ExecSilent(c, QStringLiteral("UPDATE Controls SET ValueFormat=0"));
      ExecSilent(c, QStringLiteral("UPDATE Controls SET ValueFormat=1 Where YDateTime"));
    }
    if (!Has(controls, "CaptionValue") && SyncAndClose(dm, "ControlsT")) {
      ExecSilent(c, QStringLiteral("UPDATE Controls SET CaptionValue = (SELECT ValuesSets.ValueName FROM "
                                   "ValuesSets WHERE ValuesSets.ID = Controls.DisplayContent) "
                                   "WHERE ControlType = '3' AND EXISTS (SELECT 1 FROM ValuesSets WHERE "
                                   "ValuesSets.ID = Controls.DisplayContent)"));
      ExecSilent(c, QStringLiteral("UPDATE Controls SET CaptionValue = (SELECT ValuesSets.ValueName FROM "
                                   "ValuesSets WHERE ValuesSets.ID = Controls.Alignment) "
                                   "WHERE ControlType = '8' AND EXISTS (SELECT 1 FROM ValuesSets WHERE "
                                   "ValuesSets.ID = Controls.Alignment)"));
      ExecSilent(
          c, QStringLiteral(
                 "UPDATE Controls SET CaptionValue=Caption Where ControlType='2' and DisplayContent=101"));
      ExecSilent(c, QStringLiteral("UPDATE Controls SET CaptionValue=Caption Where ControlType='4'"));
    }
    if (!Has(controls, "ControlType2") && SyncAndClose(dm, "ControlsT")) {
      ExecSilent(c, QStringLiteral("UPDATE Controls SET ControlType2=0 Where ControlType2 is null"));
      ExecSilent(
          c, QStringLiteral("UPDATE Controls SET ControlType2=3 Where substr(Caption, 1, 7) = 'http://'"));
    }
  }
  const QStringList vs = ColumnNames(c, QStringLiteral("ValuesSets"));
  if (!vs.isEmpty()) {
    if (!Has(vs, "FCode") && SyncAndClose(dm, "ValuesSetsT"))
      ExecSilent(c, QStringLiteral("UPDATE ValuesSets SET FCode=3 WHERE FCode IS NULL"));
    ExecSilent(c, QStringLiteral("UPDATE ValuesSets SET FCode=3 WHERE FCode IS NULL"));
    ExecSilent(c, QStringLiteral("UPDATE ValuesSets SET SaveFlag=-1 WHERE SaveFlag IS NULL"));
  }
  TSqlTable &ct = dm.Table(QStringLiteral("ControlsT"));
  OpenTable(ct);
  // The old limit columns go into the three pairs that replaced them.
  if (Has(ColumnNames(c, QStringLiteral("Controls")), "MinimumValue")) {
    try {
      ct.Close();
      c.Exec(QStringLiteral("UPDATE Controls SET minimum=minimumvalue, yminimum=minimumvalue, "
                            "startangle=minimumvalue"));
      c.Exec(QStringLiteral("UPDATE Controls SET maximum=maximumvalue, ymaximum=maximumvalue, "
                            "endangle=maximumvalue"));
      c.Exec(QStringLiteral("ALTER TABLE Controls DROP COLUMN maximumvalue"));
      c.Exec(QStringLiteral("ALTER TABLE Controls DROP COLUMN minimumvalue"));
      OpenTable(ct);
    } catch (const EDatabaseError &e) {
      // The old columns stay, so the next start copies them again.
      WErrorInfo(QStringLiteral("A régi határérték oszlopok átírása nem sikerült. ") + e.Message());
    }
  }
}

void CreateValuesSetsIndex(TDm &dm, const TStartUpHooks &hooks) {
  TConnection &c = dm.Connection;
  QSqlQuery found = c.Exec(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ValuesSets' COLLATE NOCASE AND "
      "name = 'ValuesNdx' COLLATE NOCASE"));
  if (found.next())
    return;
  try {
    // Another station starting at the same moment may have made it meanwhile.
    c.Exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ValuesNdx ON ValuesSets (Block, ValueName)"));
  } catch (const EDatabaseError &e) {
    // Two variables with the same block and name: the editors must not rely on the index.
    StartUpError(hooks,
                 QStringLiteral("A ValuesNdx egyedi index nem hozható létre (ismétlődő blokk és név). ") +
                     e.Message());
  }
}

void CreateHistoryTables(TDm &dm, const TStartUpHooks &hooks) {
  TConnection &data = dm.ConnectData;
  const TSqlDialect dialect = data.Dialect();
  // Every variable in one pass over the rows; the statements share one transaction, so a project
  // of thousands of variables is not thousands of disk flushes. Other stations may be making the
  // same tables at this moment: a SQLite file is taken for writing at once, so that they come one
  // after the other and each sees what the one before made; on the server each statement that
  // another station's table or column refuses is undone alone and the pass goes on.
  QSqlQuery rows = dm.Connection.Exec(QStringLiteral(
      "SELECT ID, SaveFlag, SaveLinkId1, SaveLinkId2, SaveLinkId3 FROM ValuesSets ORDER BY ID"));
  bool trans = false;
  // Another connection held the file past the start-up's lock wait: said once, with the file, and
  // the tables are made at the next start (the passes report a table that is missing meanwhile).
  const auto reportLocked = [&](const QString &why) {
    StartUpError(hooks,
                 QStringLiteral("A mentés táblák ellenőrzése a következő indításkor folytatódik: a(z) ") +
                     DatabasePathOf(data.ConnectionString()) +
                     QStringLiteral(" adatbázist egy másik kapcsolat %1 másodpercnél tovább zárolta.\r\r")
                         .arg(StartUpLockWaitMs() / 1000.0) +
                     why);
  };
  if (dialect == TSqlDialect::SQLite) {
    try {
      data.Exec(QStringLiteral("BEGIN IMMEDIATE"));
      trans = true;
    } catch (const EDatabaseError &e) {
      if (data.FailedOnLock()) {
        reportLocked(e.Message());
        return;
      }
      // without a transaction: each statement waits for the file on its own
    }
  } else {
    trans = data.BeginTrans();
  }
  QStringList names;
  try {
    GetDataTableNames(data, names);
  } catch (...) {
    if (trans)
      data.RollbackTrans();
    throw;
  }
  QSet<QString> existing;
  for (const QString &n : std::as_const(names))
    existing.insert(n.toLower());
  while (rows.next()) {
    const int id = rows.value(0).toInt();
    const bool links[3] = {rows.value(2).toInt() > 0, rows.value(3).toInt() > 0, rows.value(4).toInt() > 0};
    const bool saves = !rows.value(1).isNull() && rows.value(1).toInt() >= 0;
    if (!saves && !links[0] && !links[1] && !links[2])
      continue;
    const QString name = QStringLiteral("Saved") + QString::number(id);
    if (!existing.contains(name.toLower())) {
      const QString sql = CreateTableSql(TDm::SavedTableDef(id, links[0], links[1], links[2]), dialect);
      try {
        ExecSchemaStep(
            data, sql, [&] { return TableExists(data, name); }, trans);
      } catch (const EDatabaseError &e) {
        StartUpError(hooks, QStringLiteral("A táblát nem lehet létrehozni!\r\r") + e.Message() +
                                QStringLiteral("\r\r") + sql);
        continue;
      }
    }
    // The charts and the compaction read a history table by time; tables made before the index
    // was made with them get it at their next start.
    for (const TIndexStatement &ix : IndexStatements(TDm::SavedTableDef(id), dialect, name)) {
      try {
        if (!IndexExists(data, ix.name))
          ExecSchemaStep(
              data, ix.sql, [&] { return IndexExists(data, ix.name); }, trans);
      } catch (const EDatabaseError &e) {
        StartUpError(hooks, QStringLiteral("A mentés tábla indexe nem hozható létre. ") + name +
                                QStringLiteral("\r\r") + e.Message() + QStringLiteral("\r\r") + ix.sql);
      }
    }
    if (!existing.contains(name.toLower()))
      continue;
    if (!links[0] && !links[1] && !links[2])
      continue;
    try {
      const QStringList columns = ColumnNames(data, name);
      for (int k = 0; k < 3; ++k) {
        const QString column = QStringLiteral("LinkValue") + QString::number(k + 1);
        if (!links[k] || columns.contains(column, Qt::CaseInsensitive))
          continue;
        TFieldDef f;
        f.name = column;
        f.type = TFieldType::Float;
        const QString sql = QStringLiteral("ALTER TABLE ") + QuoteIdent(name, dialect) +
                            QStringLiteral(" ADD ") + QuoteIdent(column, dialect) + SqlColumnType(f, dialect);
        try {
          ExecSchemaStep(
              data, sql, [&] { return ColumnExists(data, name, column); }, trans);
        } catch (const EDatabaseError &e) {
          StartUpError(hooks, QStringLiteral("Hiba a mentés táblák linkvalue ellenőrzése közben. ") + name +
                                  QStringLiteral("\r\n") + sql + QStringLiteral("\r\n") + e.Message());
        }
      }
    } catch (const std::exception &e) {
      StartUpError(hooks, QStringLiteral("Hiba a mentés táblák ellenőrzése közben. ") + name +
                              QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
  }
  if (trans)
    data.CommitTrans();
}

void FixColorSchemaCount(TDm &dm) {
  TSqlTable &t = dm.Table(QStringLiteral("ColorSchemaT"));
  t.First();
  while (!t.Eof()) {
    if (t.FieldByName("MaxColors").IsNull()) {
      t.Edit();
      t.FieldByName("MaxColors").SetAsInteger(10);
      PostOrCancel(t);
    }
    t.Next();
  }
  t.First();
}

void UpgradeGrafikonLines(TDm &dm) {
  QStringList tables;
  GetDataTableNames(dm.ConnectData, tables);
  const bool linesExist = tables.contains(QStringLiteral("GrafikonLines"), Qt::CaseInsensitive);
  const QStringList g = ColumnNames(dm.ConnectData, QStringLiteral("Grafikon"));
  TSqlTable &lines = dm.Table(QStringLiteral("GrafikonLinesT"));
  if (linesExist || !Has(g, "LineField1")) {
    OpenTable(lines);
    return;
  }
  OpenTable(lines);
  TSqlTable &pages = dm.Table(QStringLiteral("GrafikonT"));
  QSqlQuery old = dm.ConnectData.Exec(
      QStringLiteral("SELECT ID, LineField1, LineField2, LineField3, LineField4, LineField5, LineField6, "
                     "LineField7, LineField8 FROM Grafikon ORDER BY ID"));
  while (old.next()) {
    try {
      for (int k = 1; k <= 8; ++k) {
        const QVariant v = old.value(k);
        if (v.isNull() || v.toString().trimmed().isEmpty())
          continue;
        if (!pages.Locate(QStringLiteral("ID"), old.value(0)))
          continue;
        lines.Append();
        lines.FieldByName("GrafikonID").SetValue(old.value(0));
        lines.FieldByName("ValueID").SetAsInteger(v.toString().trimmed().toInt());
        lines.Post();
      }
    } catch (const std::exception &) {
      if (lines.State() != TDataSetState::Browse && lines.Active())
        lines.Cancel();
    }
  }
}

void FixMaps(TDm &dm) {
  TSqlTable &maps = dm.Table(QStringLiteral("MapsT"));
  maps.First();
  if (!maps.Eof() && maps.FieldByName("Color").IsNull()) {
    for (maps.First(); !maps.Eof(); maps.Next()) {
      maps.Edit();
      maps.FieldByName("Color").SetAsInteger(-16777211);
      PostOrCancel(maps);
    }
  }
  maps.First();
  if (!maps.Eof() && maps.FieldByName("MapIndex").IsNull()) {
    int index = 100;
    for (maps.First(); !maps.Eof(); maps.Next()) {
      maps.Edit();
      maps.FieldByName("MapIndex").SetAsInteger(index++);
      PostOrCancel(maps);
    }
  }
  maps.SetIndexFieldNames(QStringLiteral("MapIndex"));
}

void FixUrlapListOrder(TDm &dm) {
  TSqlTable &forms = dm.Table(QStringLiteral("UrLapT"));
  TSqlTable &list = dm.Table(QStringLiteral("UrLapListT"));
  if (!forms.Active() || !list.Active())
    return;
  forms.First();
  if (list.Eof() || !list.FieldByName("FIndex").IsNull())
    return;
  for (forms.First(); !forms.Eof(); forms.Next()) {
    int index = 1;
    for (list.First(); !list.Eof(); list.Next()) {
      list.Edit();
      list.FieldByName("FIndex").SetAsInteger(index++);
      PostOrCancel(list);
    }
  }
}

} // namespace tarvindo
