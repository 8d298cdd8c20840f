#include "Undo.h"

#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "Messages.h"
#include "RunState.h"
#include "Schema.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace tarvindo {

namespace {

int LastLevelOf(TSqlTable &table) {
  table.Last();
  return table.IsEmpty() ? 0 : table.FieldByName("UndoLevel").AsInteger();
}

bool HasTable(const QStringList &names, const QString &name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList Columns(TConnection &c, const QString &schema, const QString &table) {
  QStringList out;
  QSqlQuery q = c.Exec(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, schema});
  while (q.next())
    out.append(q.value(0).toString());
  return out;
}

// The datasets of the data module open on 'table' of the project database.
QList<TSqlTable *> OpenSetsOn(TDm &dm, const QString &table) {
  QList<TSqlTable *> out;
  for (const QString &name : dm.ComponentNames()) {
    auto *t = qobject_cast<TSqlTable *>(&dm.DataSet(name));
    if (t && t->Active() && t->Connection() == &dm.Connection &&
        t->TableName().compare(table, Qt::CaseInsensitive) == 0)
      out.append(t);
  }
  return out;
}

} // namespace

void OpenUndos(TDm &dm, TRunState &run) {
  try {
    dm.UndoConnection.Open();
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Hiba UndoConnection megnyitása közben. ") + e.Message());
  }
  try {
    TSqlTable &levels = dm.Table(QStringLiteral("UndoLevelT"));
    if (!OpenTable(levels))
      throw EDatabaseError(QStringLiteral("UndoLevel"));
    run.UndoLevel = LastLevelOf(levels);
    TSqlTable &valuesLevels = dm.Table(QStringLiteral("UndoValuesLevelT"));
    if (!OpenTable(valuesLevels))
      throw EDatabaseError(QStringLiteral("UndoValuesLevel"));
    run.UndoValuesLevel = LastLevelOf(valuesLevels);
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Hiba táblák megnyitása közben. (UndoLevel)") + e.Message());
  }
}

void ClearOldUndo(TDm &dm) {
  try {
    if (!dm.UndoConnection.Connected())
      dm.UndoConnection.Open();
    QStringList names;
    GetDataTableNames(dm.UndoConnection, names);
    static const QRegularExpression snapshot(QStringLiteral("^Undo([0-9]{1,12})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QList<QPair<qint64, QString>> tables;
    for (const QString &n : names) {
      const QRegularExpressionMatch m = snapshot.match(n);
      if (m.hasMatch())
        tables.append({m.captured(1).toLongLong(), n});
    }
    if (tables.size() <= MaxDesignerUndoTables)
      return;
    // The oldest go, whatever gaps the numbers have.
    std::sort(tables.begin(), tables.end());
    const qsizetype excess = tables.size() - MaxDesignerUndoTables;
    for (qsizetype i = 0; i < excess; ++i) {
      try {
        dm.UndoConnection.Exec(QStringLiteral("DROP TABLE ") +
                               QuoteIdent(tables[i].second, TSqlDialect::SQLite));
      } catch (const EDatabaseError &) {
        // gone meanwhile (another program of this folder cleared it)
      }
    }
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Hiba az undo táblák törlésekor. ") + e.Message());
  }
}

namespace {

// The undo database attached to the project connection as "undo" for as long as it lives: the
// copies run on one connection, so that a snapshot or a restore is one transaction. SQLite refuses
// an ATTACH inside a transaction, so it comes first.
class TUndoAttached {
 public:
  explicit TUndoAttached(TDm &dm) : c(dm.Connection) {
    c.Exec(QStringLiteral("ATTACH DATABASE ? AS undo"),
           {TConnection::Param(dm.UndoConnection.ConnectionString(), QStringLiteral("Data Source"))});
  }
  ~TUndoAttached() {
    try {
      c.Exec(QStringLiteral("DETACH DATABASE undo"));
    } catch (const EDatabaseError &) {
    }
  }
  TUndoAttached(const TUndoAttached &) = delete;
  TUndoAttached &operator=(const TUndoAttached &) = delete;

 private:
  TConnection &c;
};

// Writes the snapshot tables and, through 'levelRow', their level row, in one transaction on the
// project connection; throws EDatabaseError with nothing written. The rows keep their ids. A
// snapshot table of the same name (a level taken again after an undo) is replaced.
void WriteSnapshots(TDm &dm, const QList<TSnapshotCopy> &copies,
                    const std::function<void(TConnection &)> &levelRow) {
  if (!dm.UndoConnection.Connected())
    throw EDatabaseError(QStringLiteral("Az undo adatbázis nincs megnyitva."));
  TConnection &c = dm.Connection;
  TUndoAttached attached(dm);
  if (!c.BeginTrans())
    throw EDatabaseError(QStringLiteral("A mentés nem kezdhető el."));
  try {
    for (const TSnapshotCopy &copy : copies) {
      const TTableDef def = dm.TableDefAs(copy.component, copy.snapshot);
      c.Exec(QStringLiteral("DROP TABLE IF EXISTS undo.") + QuoteIdent(copy.snapshot, TSqlDialect::SQLite));
      const QString create = CreateTableSql(def, TSqlDialect::SQLite);
      c.Exec(QStringLiteral("CREATE TABLE undo.") + create.mid(QStringLiteral("CREATE TABLE ").size()));
      const QStringList own = Columns(c, QStringLiteral("main"), copy.table);
      QStringList columns;
      for (const TFieldDef &f : def.fields)
        if (f.kind == TFieldKind::Data && own.contains(f.name, Qt::CaseInsensitive))
          columns.append(QuoteIdent(f.name, TSqlDialect::SQLite));
      const QString list = columns.join(QStringLiteral(", "));
      c.Exec(QStringLiteral("INSERT INTO undo.%1 (%2) SELECT %2 FROM main.%3")
                 .arg(QuoteIdent(copy.snapshot, TSqlDialect::SQLite), list,
                      QuoteIdent(copy.table, TSqlDialect::SQLite)));
    }
    levelRow(c);
    if (!c.CommitTrans())
      throw EDatabaseError(QStringLiteral("A mentés nem véglegesíthető."));
  } catch (...) {
    c.RollbackTrans();
    throw;
  }
}

// Puts each (table, snapshot) pair back: the table's rows deleted and the snapshot's inserted with
// the columns both have (an older snapshot lacks the columns added since), ids included, all in
// one transaction. The tables' open datasets are closed meanwhile and reopened, also after a
// failure, which throws EDatabaseError with the tables as they were.
void RestoreSnapshots(TDm &dm, const QList<QPair<QString, QString>> &restores) {
  TConnection &c = dm.Connection;
  QList<TSqlTable *> reopen;
  for (const auto &r : restores)
    reopen += OpenSetsOn(dm, r.first);
  for (TSqlTable *t : reopen)
    t->Close();
  try {
    TUndoAttached attached(dm);
    if (!c.BeginTrans())
      throw EDatabaseError(QStringLiteral("A visszaállítás nem kezdhető el."));
    try {
      for (const auto &[table, snapshot] : restores) {
        const QStringList own = Columns(c, QStringLiteral("main"), table);
        QStringList common;
        for (const QString &col : Columns(c, QStringLiteral("undo"), snapshot))
          if (own.contains(col, Qt::CaseInsensitive))
            common.append(QuoteIdent(col, TSqlDialect::SQLite));
        const QString list = common.join(QStringLiteral(", "));
        c.Exec(QStringLiteral("DELETE FROM ") + QuoteIdent(table, TSqlDialect::SQLite));
        c.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM undo.%3")
                   .arg(QuoteIdent(table, TSqlDialect::SQLite), list,
                        QuoteIdent(snapshot, TSqlDialect::SQLite)));
      }
      if (!c.CommitTrans())
        throw EDatabaseError(QStringLiteral("A visszaállítás nem véglegesíthető."));
    } catch (...) {
      c.RollbackTrans();
      throw;
    }
  } catch (...) {
    for (TSqlTable *t : reopen)
      OpenTable(*t);
    throw;
  }
  for (TSqlTable *t : reopen)
    OpenTable(*t);
}

// The undo database's table names, opening it first when closed.
QStringList UndoTableNames(TDm &dm) {
  if (!dm.UndoConnection.Connected())
    dm.UndoConnection.Open();
  QStringList names;
  GetDataTableNames(dm.UndoConnection, names);
  return names;
}

// A level table written beside its dataset: the undo reads the new last row.
void RefreshLevels(TDm &dm, const QString &component) {
  TSqlTable &levels = dm.Table(component);
  if (!levels.Active())
    return;
  try {
    levels.Refresh();
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Hiba táblák megnyitása közben. (UndoLevel)") + e.Message());
  }
}

const QString kSnapshotFailed =
    QStringLiteral("A visszavonás mentés nem sikerült. Nem lehet visszavonni a műveletet. Hiba:");

} // namespace

bool MakeUndoValues(TDm &dm, TRunState &run, const QString &operation) {
  const int level = run.UndoValuesLevel + 1;
  try {
    if (!dm.UndoConnection.Connected())
      OpenUndos(dm, run);
    WriteSnapshots(
        dm,
        {{QStringLiteral("UndoValuesSetsT"), QStringLiteral("UndoValues%1").arg(level),
          QStringLiteral("ValuesSets")},
         {QStringLiteral("UndoPlcT"), QStringLiteral("UndoPLC%1").arg(level), QStringLiteral("Plc")}},
        [&](TConnection &c) {
          c.Exec(QStringLiteral("INSERT INTO undo.UndoValuesLevel (UndoLevel, TableName, "
                                "Operation) VALUES (?, ?, ?)"),
                 {level, QStringLiteral("UndoValues%1").arg(level), operation.left(200)});
        });
  } catch (const EDatabaseError &e) {
    DmErrorInfo(kSnapshotFailed + e.Message());
    return false;
  }
  run.UndoValuesLevel = level;
  RefreshLevels(dm, QStringLiteral("UndoValuesLevelT"));
  return true;
}

bool RestoreUndoValues(TDm &dm, int level) {
  const QStringList names = UndoTableNames(dm);
  const QString values = QStringLiteral("UndoValues%1").arg(level);
  const QString plc = QStringLiteral("UndoPlc%1").arg(level);
  QList<QPair<QString, QString>> restores; // table, snapshot
  if (HasTable(names, values))
    restores.append({QStringLiteral("ValuesSets"), values});
  if (HasTable(names, plc))
    restores.append({QStringLiteral("Plc"), plc});
  if (restores.isEmpty())
    return false;
  RestoreSnapshots(dm, restores);
  return true;
}

bool MakeUndo(TDm &dm, TRunState &run, const QString &operation, int mapID) {
  // The level moves even when the snapshot fails: the operation goes on and its level stays
  // without a table, which an undo or redo then passes over.
  if (!dm.UndoConnection.Connected())
    OpenUndos(dm, run);
  const int level = ++run.UndoLevel;
  const QString name = QStringLiteral("Undo%1").arg(level);
  try {
    WriteSnapshots(dm, {{QStringLiteral("UndoT"), name, QStringLiteral("Controls")}}, [&](TConnection &c) {
      c.Exec(QStringLiteral(
                 "INSERT INTO undo.UndoLevel (UndoLevel, TableName, Operation, MapID) VALUES (?, ?, ?, ?)"),
             {level, name, operation.left(200), mapID});
    });
  } catch (const EDatabaseError &e) {
    DmErrorInfo(kSnapshotFailed + e.Message());
    return false;
  }
  RefreshLevels(dm, QStringLiteral("UndoLevelT"));
  return true;
}

bool RestoreUndo(TDm &dm, int level) {
  const QString name = QStringLiteral("Undo%1").arg(level);
  if (!HasTable(UndoTableNames(dm), name))
    return false;
  RestoreSnapshots(dm, {{QStringLiteral("Controls"), name}});
  return true;
}

int LastUndoLevel(TDm &dm) {
  TSqlTable &levels = dm.Table(QStringLiteral("UndoLevelT"));
  if (!levels.Active())
    OpenTable(levels);
  return levels.Active() ? LastLevelOf(levels) : 0;
}

int TVarUndo::LastValuesLevel() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return 0;
  TSqlTable &levels = dm->Table(QStringLiteral("UndoValuesLevelT"));
  if (!levels.Active())
    OpenTable(levels);
  return levels.Active() ? LastLevelOf(levels) : 0;
}

void TVarUndo::Restore(int level) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  if (RestoreUndoValues(*dm, level) && hooks.Restored)
    hooks.Restored();
}

void TVarUndo::PlcUndoBtnClick() {
  // The project is being changed.
  postMessage(context.MessageTarget, WM_EnterDesign);
  TRunState &run = context.Run;
  if (run.UndoValuesLevel <= 0)
    return;
  // Nothing undone since the last snapshot: the present state becomes a level, so that a redo
  // brings it back; unless an undo that failed has kept it already.
  bool presentKept = presentKeptAt == run.UndoValuesLevel;
  if (!presentKept && LastValuesLevel() == run.UndoValuesLevel && hooks.MakeUndoValues) {
    const int before = run.UndoValuesLevel;
    hooks.MakeUndoValues(QStringLiteral("Visszavonás"));
    // The snapshot failed (it was reported): the present state would be lost for good.
    if (run.UndoValuesLevel == before)
      return;
    presentKept = true;
  }
  // The level moves only once its restore went through: a failed one is aimed at again.
  const int level = run.UndoValuesLevel - 1;
  try {
    Restore(level);
  } catch (...) {
    presentKeptAt = presentKept ? run.UndoValuesLevel : 0;
    throw;
  }
  presentKeptAt = 0;
  run.UndoValuesLevel = level;
}

void TVarUndo::PlcRedoBtnClick() {
  postMessage(context.MessageTarget, WM_EnterDesign);
  TRunState &run = context.Run;
  if (run.UndoValuesLevel < 0 || run.UndoValuesLevel >= LastValuesLevel())
    return;
  const int level = run.UndoValuesLevel + 1;
  Restore(level);
  presentKeptAt = 0;
  run.UndoValuesLevel = level;
}

} // namespace tarvindo
