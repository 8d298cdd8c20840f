// Statements a connection keeps prepared while it is open, for those run again and again with new
// values (the insert of each history table at every pass): preparing one costs more than running
// it. On SQLite they run straight through the library, as the rows of SqliteReader are read; on a
// server through the driver's prepared queries.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

namespace tarvindo {

class TPreparedStatements {
 public:
  TPreparedStatements();
  ~TPreparedStatements();
  TPreparedStatements(const TPreparedStatements &) = delete;
  TPreparedStatements &operator=(const TPreparedStatements &) = delete;

  // Runs 'sql' with 'params' bound in order, preparing it on 'db' the first time; the statement
  // must not return rows. 'db' stays the same open connection until Clear. The database's message when it
  // failed, else empty. On SQLite the library's error code stays that of the failure (a lock can be told from
  // other failures).
  QString Exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params);
  // Lets every statement go; before the connection closes.
  void Clear();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d;
};

} // namespace tarvindo
