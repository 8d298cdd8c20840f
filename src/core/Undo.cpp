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

bool MakeUndoValues(TDm &dm, TRunState &run, const QString &operation) {
  const int level = run.UndoValuesLevel + 1;
  try {
    if (!dm.UndoConnection.Connected())
      OpenUndos(dm, run);
    if (!dm.UndoConnection.Connected())
      throw EDatabaseError(QStringLiteral("Az undo adatbázis nincs megnyitva."));
    TConnection &c = dm.Connection;
    c.Exec(QStringLiteral("ATTACH DATABASE ? AS undo"),
           {TConnection::Param(dm.UndoConnection.ConnectionString(), QStringLiteral("Data Source"))});
    struct TDetach {
      TConnection &c;
      ~TDetach() {
        try {
          c.Exec(QStringLiteral("DETACH DATABASE undo"));
        } catch (const EDatabaseError &) {
        }
      }
    } detach{c};
    if (!c.BeginTrans())
      throw EDatabaseError(QStringLiteral("A mentés nem kezdhető el."));
    try {
      const struct {
        const char *component, *prefix, *table;
      } copies[] = {{"UndoValuesSetsT", "UndoValues", "ValuesSets"}, {"UndoPlcT", "UndoPLC", "Plc"}};
      for (const auto &copy : copies) {
        const QString snapshot = QString::fromLatin1(copy.prefix) + QString::number(level);
        const TTableDef def = dm.TableDefAs(QString::fromLatin1(copy.component), snapshot);
        // A level taken again after an undo: its old rows must not mix with the new ones.
        c.Exec(QStringLiteral("DROP TABLE IF EXISTS undo.") + QuoteIdent(snapshot, TSqlDialect::SQLite));
        const QString create = CreateTableSql(def, TSqlDialect::SQLite);
        c.Exec(QStringLiteral("CREATE TABLE undo.") + create.mid(QStringLiteral("CREATE TABLE ").size()));
        const QStringList own = Columns(c, QStringLiteral("main"), QString::fromLatin1(copy.table));
        QStringList columns;
        for (const TFieldDef &f : def.fields)
          if (f.kind == TFieldKind::Data && own.contains(f.name, Qt::CaseInsensitive))
            columns.append(QuoteIdent(f.name, TSqlDialect::SQLite));
        const QString list = columns.join(QStringLiteral(", "));
        c.Exec(QStringLiteral("INSERT INTO undo.%1 (%2) SELECT %2 FROM main.%3")
                   .arg(QuoteIdent(snapshot, TSqlDialect::SQLite), list,
                        QuoteIdent(QString::fromLatin1(copy.table), TSqlDialect::SQLite)));
      }
      c.Exec(QStringLiteral(
                 "INSERT INTO undo.UndoValuesLevel (UndoLevel, TableName, Operation) VALUES (?, ?, ?)"),
             {level, QStringLiteral("UndoValues%1").arg(level), operation.left(200)});
      if (!c.CommitTrans())
        throw EDatabaseError(QStringLiteral("A mentés nem véglegesíthető."));
    } catch (...) {
      c.RollbackTrans();
      throw;
    }
  } catch (const EDatabaseError &e) {
    DmErrorInfo(
        QStringLiteral("A visszavonás mentés nem sikerült. Nem lehet visszavonni a műveletet. Hiba:") +
        e.Message());
    return false;
  }
  run.UndoValuesLevel = level;
  // The level table was written beside its dataset: the undo reads the new last row.
  TSqlTable &levels = dm.Table(QStringLiteral("UndoValuesLevelT"));
  if (levels.Active()) {
    try {
      levels.Refresh();
    } catch (const EDatabaseError &e) {
      DmErrorInfo(QStringLiteral("Hiba táblák megnyitása közben. (UndoLevel)") + e.Message());
    }
  }
  return true;
}

bool RestoreUndoValues(TDm &dm, int level) {
  if (!dm.UndoConnection.Connected())
    dm.UndoConnection.Open();
  QStringList names;
  GetDataTableNames(dm.UndoConnection, names);
  const QString values = QStringLiteral("UndoValues%1").arg(level);
  const QString plc = QStringLiteral("UndoPlc%1").arg(level);
  QList<QPair<QString, QString>> restores; // table, snapshot
  if (HasTable(names, values))
    restores.append({QStringLiteral("ValuesSets"), values});
  if (HasTable(names, plc))
    restores.append({QStringLiteral("Plc"), plc});
  if (restores.isEmpty())
    return false;

  TConnection &c = dm.Connection;
  const QString undoFile =
      TConnection::Param(dm.UndoConnection.ConnectionString(), QStringLiteral("Data Source"));
  QList<TSqlTable *> reopen;
  for (const auto &r : restores)
    reopen += OpenSetsOn(dm, r.first);
  for (TSqlTable *t : reopen)
    t->Close();
  c.Exec(QStringLiteral("ATTACH DATABASE ? AS undo"), {undoFile});
  struct TDetach {
    TConnection &c;
    ~TDetach() {
      try {
        c.Exec(QStringLiteral("DETACH DATABASE undo"));
      } catch (const EDatabaseError &) {
      }
    }
  } detach{c};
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
      c.Exec(
          QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM undo.%3")
              .arg(QuoteIdent(table, TSqlDialect::SQLite), list, QuoteIdent(snapshot, TSqlDialect::SQLite)));
    }
    if (!c.CommitTrans())
      throw EDatabaseError(QStringLiteral("A visszaállítás nem véglegesíthető."));
  } catch (...) {
    c.RollbackTrans();
    for (TSqlTable *t : reopen)
      OpenTable(*t);
    throw;
  }
  for (TSqlTable *t : reopen)
    OpenTable(*t);
  return true;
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
