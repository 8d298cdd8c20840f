#include "RecordStacks.h"

#include "DataStoreLink.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "History.h"
#include "RunState.h"
#include "Vars.h"

#include <QSqlError>

namespace tarvindo {

namespace {

const QString kSavepoint = QStringLiteral("stack_level");

// A level's statements run inside a savepoint, so on a server one failed statement costs only its
// level and not the transaction of the whole pass.
class TLevelSavepoint {
 public:
  TLevelSavepoint(TConnection &data, bool active) : data(data), active(active) {
    if (active)
      data.Exec(QStringLiteral("SAVEPOINT ") + kSavepoint);
  }
  void Release() {
    if (active)
      data.Exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    active = false;
  }
  void Undo() {
    if (!active)
      return;
    active = false;
    try {
      data.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
      data.Exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    } catch (const EDatabaseError &) {
      // The commit of the pass reports what is left.
    }
  }

 private:
  TConnection &data;
  bool active;
};

} // namespace

QVariant TRecordStacks::VarColumn(const QVariant &id, bool &missing) const {
  missing = true;
  if (id.isNull() || id.toInt() <= 0)
    return QVariant(QMetaType(QMetaType::Double));
  const TVar *v = context.Vars.GetVarByID(id.toInt());
  if (!v || v->Value.IsNull() || v->Value.IsUnassigned())
    return QVariant(QMetaType(QMetaType::Double));
  missing = false;
  return FloatColumnValue(v->Value);
}

void TRecordStacks::SaveStack() {
  if (context.Run.HistorySavingPaused)
    return;
  const QDateTime now = Now();
  const int hour = now.time().hour();
  if (hour == lastHour)
    return;
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  TConnection &data = dm->ConnectData;
  // A data store that is not open (reported when it was found so) takes this hour's rows once
  // it is.
  if (!data.Connected() || dm->DataStoreLink().Reopening())
    return;
  lastHour = hour;
  QList<QPair<int, QVariantList>> levels;
  try {
    // The definitions are read apart from the page's grids, so their current rows stay.
    TConnection &project = dm->Connection;
    const TSqlDialect d = project.Dialect();
    QStringList columns{QuoteIdent(QStringLiteral("StackID"), d), QuoteIdent(QStringLiteral("KeyField"), d)};
    for (int i = 0; i < 10; ++i)
      columns << QuoteIdent(QStringLiteral("ValueField%1").arg(i), d);
    QSqlQuery q =
        project.Exec(QStringLiteral("SELECT %1 FROM %2 s JOIN %3 f ON f.%4 = s.%5 ORDER BY s.%5, f.%5")
                         .arg(QStringLiteral("f.") + columns.join(QStringLiteral(", f.")),
                              QuoteIdent(dm->Table(QStringLiteral("StackT")).TableName(), d),
                              QuoteIdent(dm->Table(QStringLiteral("StackFieldsT")).TableName(), d),
                              QuoteIdent(QStringLiteral("StackID"), d), QuoteIdent(QStringLiteral("ID"), d)));
    while (q.next()) {
      QVariantList level;
      for (int i = 1; i <= 11; ++i)
        level << q.value(i);
      levels.append({q.value(0).toInt(), level});
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a verem szintek lekérdezésekor. ") +
                              CurrentExceptionText());
    return;
  }
  if (levels.isEmpty())
    return;
  const QTime t = now.time();
  const QDateTime stamp(now.date(), QTime(t.hour(), t.minute(), t.second()));
  const bool trans = data.Connected() && data.BeginTrans();
  stopped = false;
  for (const auto &[stackId, level] : std::as_const(levels)) {
    SaveLevel(data, stackId, level, stamp, trans);
    if (stopped)
      break;
  }
  if (stopped) {
    if (data.InTransaction())
      data.RollbackTrans();
    // Nothing of this hour is kept: the next call tries again.
    lastHour = -1;
  } else if (trans && !data.CommitTrans()) {
    const QString message = data.Database().lastError().text();
    if (data.FailedOnLock())
      dm->DataStoreLink().Locked(message);
    else if (data.Connected())
      context.Errors.WErrorInfo(QStringLiteral("Hiba a verem érték mentésekor. ") + message);
    if (data.InTransaction())
      data.RollbackTrans();
    // Nothing of this hour was written: the next call tries again.
    lastHour = -1;
  } else if (trans) {
    dm->DataStoreLink().Written();
  }
}

bool TRecordStacks::StopIfUnsaved(TConnection &data, bool trans, const QString &message) {
  if (!trans)
    return false;
  if (data.FailedOnLock()) {
    if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
      dm->DataStoreLink().Locked(message);
    stopped = true;
    return true;
  }
  // The connection is lost (the link has heard of it), or SQLite ended the transaction by itself:
  // a further level would be committed on its own.
  stopped = !data.Connected() || !data.InTransaction();
  return stopped && !data.Connected();
}

void TRecordStacks::SaveLevel(TConnection &data, int stackId, const QVariantList &level, const QDateTime &now,
                              bool trans) {
  bool missing = true;
  QVariant key;
  const QString table = QStringLiteral("stackt") + QString::number(stackId);
  const TSqlDialect d = data.Dialect();
  const QString query = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(QuoteIdent(QStringLiteral("id"), d), QuoteIdent(table, d),
                                 QuoteIdent(QStringLiteral("keyvalue"), d));
  try {
    key = VarColumn(level[0], missing);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a verem kulcs érték lekérdezésekor. ") +
                              CurrentExceptionText() + QStringLiteral("  ") + query);
    return;
  }
  if (missing)
    return;
  std::optional<TLevelSavepoint> savepoint;
  try {
    if (!IsSafeTableName(table))
      throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + table);
    savepoint.emplace(data, trans);
    QSqlQuery q = data.Exec(query, {key});
    if (q.next()) {
      savepoint->Release();
      return;
    }
  } catch (...) {
    const QString message = CurrentExceptionText();
    if (StopIfUnsaved(data, trans, message))
      return;
    if (savepoint && !stopped)
      savepoint->Undo();
    context.Errors.WErrorInfo(QStringLiteral("Hiba a verem kulcs érték lekérdezésekor. ") + message +
                              QStringLiteral("  ") + query);
    return;
  }
  QStringList columns{QStringLiteral("idopont"), QStringLiteral("keyvalue")};
  for (int i = 0; i < 10; ++i)
    columns << QStringLiteral("value%1").arg(i);
  QStringList quoted;
  for (const QString &c : std::as_const(columns))
    quoted << QuoteIdent(c, d);
  // Another station may have written the key since the check: its row stands (the key is unique).
  const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3) ON CONFLICT DO NOTHING")
                             .arg(QuoteIdent(table, d), quoted.join(QStringLiteral(", ")),
                                  QStringLiteral(", ?").repeated(columns.size() - 1));
  try {
    QVariantList params{StorageValue(TFieldType::DateTime, now, d), key};
    for (int i = 1; i <= 10; ++i) {
      bool none = true;
      params << VarColumn(level[i], none);
    }
    data.Exec(insert, params);
    savepoint->Release();
  } catch (...) {
    const QString message = CurrentExceptionText();
    if (StopIfUnsaved(data, trans, message))
      return;
    if (!stopped)
      savepoint->Undo();
    context.Errors.WErrorInfo(QStringLiteral("Hiba a verem érték mentésekor. ") + message +
                              QStringLiteral("  ") + insert);
  }
}

} // namespace tarvindo
