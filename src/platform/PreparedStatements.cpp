#include "PreparedStatements.h"

#include "SqliteReader.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <string_view>
#include <unordered_map>
#include <vector>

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

// A text of ASCII characters only is bound as the UTF-8 the file stores (the same bytes the
// driver's UTF-16 gives once SQLite has converted it), so that SQLite need not convert it at each
// run; 'buffer' holds the bytes through the run. False for any other value.
bool BindAscii(sqlite3_stmt *stmt, int at, const QVariant &v, QByteArray &buffer) {
  if (v.metaType().id() != QMetaType::QString)
    return false;
  const auto *s = static_cast<const QString *>(v.constData());
  if (s->isNull())
    return false;
  const qsizetype n = s->size();
  const auto *u = reinterpret_cast<const char16_t *>(s->constData());
  for (qsizetype i = 0; i < n; ++i)
    if (u[i] >= 0x80)
      return false;
  buffer.resize(n);
  char *out = buffer.data();
  for (qsizetype i = 0; i < n; ++i)
    out[i] = char(u[i]);
  return sqlite3_bind_text(stmt, at, buffer.constData(), int(n), SQLITE_STATIC) == SQLITE_OK;
}

QString ExecSqlite(sqlite3 *h, TKept &k, const QString &sql, const QVariantList &params,
                   std::vector<QByteArray> &buffers) {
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
  if (buffers.size() < size_t(params.size()))
    buffers.resize(params.size());
  // Every parameter is bound anew before each run, so none points at texts of an earlier one.
  for (int i = 0; i < params.size(); ++i)
    if (!BindAscii(k.stmt, i + 1, params[i], buffers[i]) &&
        BindSqliteValue(k.stmt, i + 1, params[i]) != SQLITE_OK)
      return SqliteError(h);
  int rc = sqlite3_step(k.stmt);
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(k.stmt);
  const QString error = rc == SQLITE_DONE ? QString() : SqliteError(h);
  // Reset at once, so that no statement stays busy (a busy one would stop a DROP or a COMMIT);
  // the connection's error code stays that of the step.
  sqlite3_reset(k.stmt);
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

// The statements' texts hashed as the standard library hashes a string: Qt's hash of a text cost
// nearly a tenth of a history insert.
struct TTextHash {
  size_t operator()(const QString &s) const noexcept {
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size())));
  }
};

struct TPreparedStatements::TImpl {
  std::unordered_map<QString, std::unique_ptr<TKept>, TTextHash> kept;
  std::vector<QByteArray> buffers; // the ASCII texts of a run
  // The connection's SQLite handle, asked of the driver once while the statements are kept.
  bool handleKnown = false;
  sqlite3 *handle = nullptr;
};

TPreparedStatements::TPreparedStatements() : d(std::make_unique<TImpl>()) {}

TPreparedStatements::~TPreparedStatements() = default;

QString TPreparedStatements::Exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params) {
  std::unique_ptr<TKept> &slot = d->kept[sql];
  if (!slot)
    slot = std::make_unique<TKept>();
  TKept &k = *slot;
  if (!d->handleKnown) {
    d->handle = SqliteHandle(db);
    d->handleKnown = true;
  }
  sqlite3 *h = d->handle;
  const QString error = h ? ExecSqlite(h, k, sql, params, d->buffers) : ExecServer(db, k, sql, params);
  // A statement that did not prepare is tried afresh next time.
  if (!k.stmt && !k.query)
    d->kept.erase(sql);
  return error;
}

void TPreparedStatements::Clear() {
  d->kept.clear();
  d->handleKnown = false;
  d->handle = nullptr;
}

} // namespace tarvindo
