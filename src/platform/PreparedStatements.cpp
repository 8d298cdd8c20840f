#include "PreparedStatements.h"

#include "SqliteReader.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <unordered_map>

namespace tarvindo {

namespace {

// One kept statement: SQLite's own, or the driver's prepared query on a server.
struct TKept {
  sqlite3_stmt *stmt = nullptr;
  std::unique_ptr<QSqlQuery> query;
  TKept() = default;
  TKept(const TKept &) = delete;
  TKept &operator=(const TKept &) = delete;
  ~TKept() { sqlite3_finalize(stmt); }
};

QString ErrorText(const QSqlError &e) {
  const QString text = e.text().trimmed();
  return text.isEmpty() ? QStringLiteral("ismeretlen adatbázis hiba") : text;
}

QString SqliteError(sqlite3 *h) {
  return QString::fromUtf8(sqlite3_errmsg(h));
}

QString ExecSqlite(sqlite3 *h, TKept &k, const QString &sql, const QVariantList &params) {
  if (!k.stmt) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &k.stmt,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(k.stmt);
      k.stmt = nullptr;
      return SqliteError(h);
    }
    if (!k.stmt)
      return QStringLiteral("Üres utasítás: ") + sql;
  }
  if (sqlite3_bind_parameter_count(k.stmt) != params.size())
    return QStringLiteral("Parameter count mismatch\r") + sql;
  for (int i = 0; i < params.size(); ++i)
    if (BindSqliteValue(k.stmt, i + 1, params[i]) != SQLITE_OK) {
      const QString error = SqliteError(h);
      sqlite3_clear_bindings(k.stmt);
      return error;
    }
  int rc = sqlite3_step(k.stmt);
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(k.stmt);
  const QString error = rc == SQLITE_DONE ? QString() : SqliteError(h);
  // Reset at once, so that no statement stays busy (a busy one would stop a DROP or a COMMIT);
  // the connection's error code stays that of the step.
  sqlite3_reset(k.stmt);
  // The bound texts belong to the caller.
  sqlite3_clear_bindings(k.stmt);
  return error;
}

QString ExecServer(const QSqlDatabase &db, TKept &k, const QString &sql, const QVariantList &params) {
  if (!k.query) {
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
      return ErrorText(q->lastError());
    k.query = std::move(q);
  }
  for (int i = 0; i < params.size(); ++i)
    k.query->bindValue(i, params[i]);
  const bool ok = k.query->exec();
  const QString error = ok ? QString() : ErrorText(k.query->lastError());
  k.query->finish();
  return error;
}

} // namespace

struct TPreparedStatements::TImpl {
  std::unordered_map<QString, std::unique_ptr<TKept>> kept;
};

TPreparedStatements::TPreparedStatements() : d(std::make_unique<TImpl>()) {}

TPreparedStatements::~TPreparedStatements() = default;

QString TPreparedStatements::Exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params) {
  std::unique_ptr<TKept> &slot = d->kept[sql];
  if (!slot)
    slot = std::make_unique<TKept>();
  TKept &k = *slot;
  sqlite3 *h = SqliteHandle(db);
  const QString error = h ? ExecSqlite(h, k, sql, params) : ExecServer(db, k, sql, params);
  // A statement that did not prepare is tried afresh next time.
  if (!k.stmt && !k.query)
    d->kept.erase(sql);
  return error;
}

void TPreparedStatements::Clear() {
  d->kept.clear();
}

int TPreparedStatements::Count() const {
  return int(d->kept.size());
}

} // namespace tarvindo
