// Datasets over Qt SQL: TConnection (a named database connection with an ADO-style connection
// string), TSqlTable (one table; rows fetched in windows as they are visited, sort in the ORDER BY)
// and TSqlQuery (hand-written SQL, values bound). Two dialects: SQLite files and PostgreSQL.
#pragma once

#include "DataSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace tarvindo {

enum class TSqlDialect { SQLite, PostgreSQL };

class TPreparedStatements;

// A database connection. The connection string is a list of "Name=Value" pairs separated by ';':
//   Driver=QSQLITE;Data Source=<file>
//   Driver=QPSQL;Data Source=<host>;Port=<port>;Initial Catalog=<database>;User ID=<role>;
//     Password=<secret>;Connect Timeout=<s>;Options=<further libpq settings, blank separated>
class TConnection {
 public:
  explicit TConnection(QString componentName);
  ~TConnection();
  TConnection(const TConnection &) = delete;
  TConnection &operator=(const TConnection &) = delete;

  QString Name() const { return name_; }
  QString ConnectionString() const { return connectionString_; }
  void SetConnectionString(const QString &cs); // closes the connection first
  // The connection string with the password left out, for messages and logs.
  QString ReportText() const;

  void Open(); // throws EDatabaseError; SQLite files are created when missing
  void Close();
  bool Connected() const;
  // The connection opened at least once in this run.
  bool EverOpened() const { return everOpened_; }
  // The server of a PostgreSQL connection: the host (empty for the local default) and the port
  // (0 for the default).
  void ServerAddress(QString *host, int *port) const;

  // How long a statement waits for a lock another connection holds on a SQLite file, in ms; kept
  // when the connection opens again.
  void SetBusyTimeout(int ms);
  int BusyTimeout() const { return busyTimeout_; }
  // After a failed call: the SQLite file is locked by another connection (SQLITE_BUSY, SQLITE_LOCKED).
  bool FailedOnLock() const;
  // After a failed call: SQLite found the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB).
  bool FailedOnDamage() const;
  // A transaction is open. SQLite ends one by itself on some failures (a full disk, an I/O error),
  // after which every statement would be committed on its own.
  bool InTransaction() const;
  // 'handler' hears once per opening that the open connection was found gone after a failed call
  // (a server that ended it or went away), with the failure's message.
  void SetLossHandler(std::function<void(const QString &why)> handler) { lossHandler_ = std::move(handler); }
  // 'handler' hears every call on the open SQLite file that failed because SQLite found the file
  // damaged (SqliteDamageCode), with the file and SQLite's own words for it. A failure of Open is
  // left to its caller.
  void SetDamageHandler(std::function<void(const QString &file, const QString &words)> handler) {
    damageHandler_ = std::move(handler);
  }
  // After a failed call, with its message 'why': tells the loss handler of a connection found gone
  // and the damage handler of a damaged file. Statements run on Database() directly call it too.
  void NoticeLoss(const QString &why) const;
  QSqlDatabase Database() const;
  // Counts the openings: a statement prepared at another count belongs to a database session
  // that is gone.
  quint64 Session() const { return session_; }
  TSqlDialect Dialect() const;
  QString DriverName() const;

  // Runs one statement with bound values; throws EDatabaseError with the database's message.
  QSqlQuery Exec(const QString &sql, const QVariantList &params = {});
  // Transactions: false when the database refused.
  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();

  // Runs 'sql' with bound values through a statement kept prepared until the connection closes,
  // for a statement run again and again (each history table's insert at every pass); it returns
  // no rows. The database's message when it failed (a lost connection noticed as by Exec), else
  // empty.
  QString ExecPrepared(const QString &sql, const QVariantList &params);

  static QString Param(const QString &cs, const QString &name); // value of one parameter, "" when absent
  static QString StripPassword(const QString &cs);

  // --- A SQLite file replaced under the open connection ------------------------------------------
  // The saving computer's compaction renames a new data store over the old one. A connection opened
  // before keeps reading the old, unlinked file, and every write there fails with
  // SQLITE_READONLY_DBMOVED. Exec opens the connection again on the new file when a statement
  // outside a transaction meets that, and runs the statement again (it changed nothing); BeginTrans
  // looks before it starts a transaction.
  // Whether the file this open SQLite connection reads is no longer the file at its path.
  bool FileReplaced() const;
  // Opens the connection again when FileReplaced() and another file is at the path; true when it
  // did.
  bool ReopenIfFileReplaced();

 private:
  // The message of a connection that did not open.
  QString OpenFailure(const QSqlError &error) const;
  // Puts our own SQL functions on the open connection (FoldCase on SQLite); throws EDatabaseError.
  void RegisterFunctions();

  QString name_;
  QString qtName_;
  QString connectionString_;
  QString driverName_ = QStringLiteral("QSQLITE");
  TSqlDialect dialect_ = TSqlDialect::SQLite;
  std::unique_ptr<TPreparedStatements> prepared_;
  quint64 session_ = 0;
  int busyTimeout_ = 5000;
  bool everOpened_ = false;
  bool inTransaction_ = false; // on a server; SQLite says itself
  mutable bool open_ = false;  // opened and not yet found lost or closed
  std::function<void(const QString &)> lossHandler_;
  std::function<void(const QString &, const QString &)> damageHandler_;
};

// SQLite found the file damaged: the result code (the low byte of an extended one) of the failure,
// as QSqlError::nativeErrorCode gives it, is SQLITE_CORRUPT or SQLITE_NOTADB.
bool SqliteDamageCode(const QString &nativeCode);

// The SQL expression of 'expr' folded as the case-insensitive lookups fold texts (CaseFold.h):
// the function FoldCase on SQLite, the same folding computed by the server on PostgreSQL.
QString FoldedSql(const QString &expr, TSqlDialect dialect);
// A quoted identifier: PostgreSQL names are lower case.
QString QuoteIdent(const QString &name, TSqlDialect dialect);
// Table names the program builds at run time ("Saved" + id) must pass this check before use.
bool IsSafeTableName(const QString &name);
// A field value in the form it is stored: date-times as "yyyy-MM-dd HH:mm:ss.zzz", booleans as 0/1
// in SQLite.
QVariant StorageValue(TFieldType type, const QVariant &value, TSqlDialect dialect);
// The stored text of a date-time, "yyyy-MM-dd HH:mm:ss.zzz" in local time.
QString DateTimeStorageText(const QDateTime &dt);

class TSqlTable : public TDataSet {
  Q_OBJECT

 public:
  explicit TSqlTable(TTableDef def, TConnection *connection = nullptr, QObject *parent = nullptr);
  ~TSqlTable() override;

  TConnection *Connection() const { return connection_; }
  void SetConnection(TConnection *c);
  QString TableName() const { return TableDef().name; }
  // Renames the table the dataset works on (history and stack tables "Saved" + id); closed only.
  void SetTableName(const QString &name);

 protected:
  void DoOpen() override;
  void DoClose() override;
  void DoRefresh() override;
  const TRecord *RowAt(int pos) override;
  int SourceRowCount() override;
  bool FiltersAtSource() const override { return true; }
  int DoInsertRecord(TRecord &rec) override;
  int DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) override;
  void DoDeleteRecord(int pos, const TRecord &rec) override;
  int DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from) override;
  void SourceChanged() override;

 private:
  TSqlDialect Dialect() const;
  QString Col(int field) const;
  void BuildStatementParts();
  QString FilterSql(const TFilterNode &n, QVariantList &params) const;
  // The rows strictly after (before) the row 'r' in the dataset's order, as disjoint
  // conjunctions, each one an index can serve (equalities on the leading
  // sort fields and one range), listed in the order their rows follow 'r' (or precede it).
  struct TKeysetTerm {
    QString sql;
    QVariantList params;
  };
  QVector<TKeysetTerm> KeysetTerms(const TRecord &r, bool after) const;
  // Fills a window with the rows after (before) 'r', term by term; returns the count read.
  size_t FetchKeyset(const TRecord &r, bool after, int limit, std::vector<TRecord> &out);
  QString WhereWith(const QString &extra) const;
  // Runs 'sql' with 'params' on a statement prepared at its first run while the table is open.
  QSqlQuery &ExecPrepared(const QString &sql, const QVariantList &params);
  // Reads the rows of the query 'sql' with 'params' into out[n], out[n+1], ...; returns the new
  // count. 'again': a statement the table runs window after window, kept prepared where that pays.
  size_t SelectRows(const QString &sql, const QVariantList &params, std::vector<TRecord> &out, size_t n,
                    bool again);
  void FetchWindow(int pos);
  // Reads the rows of 'q' into out[n], out[n+1], ...; returns the new count ('out' may be longer).
  size_t ReadRows(QSqlQuery &q, std::vector<TRecord> &out, size_t n) const;
  int PositionOf(const TRecord &r);
  void ResetCache();

  TConnection *connection_ = nullptr;
  QVector<int> dataFields_;
  QString selectList_;
  QString where_;
  QVariantList whereParams_;
  QString orderBy_;
  QString reverseOrderBy_;
  QVector<TSortKey> order_; // the sort with the key appended
  // The keyset statements: the same few run window after window.
  struct TPrepared {
    QString sql;
    QSqlQuery query;
  };
  std::vector<TPrepared> prepared_;
  quint64 preparedSession_ = 0; // the connection's session the statements were prepared in
  std::vector<TRecord> win_;
  std::vector<TRecord> spare_; // the previous window's records, reused by the next fetch
  int winStart_ = 0;
  int count_ = -1;
  int windowSize_ = 64;
};

// Hand-written SQL. Parameters are written ":name" and set with SetParam before Open or ExecSql.
// Rows are fetched as they are visited and kept; the result is read-only.
class TSqlQuery : public TDataSet {
  Q_OBJECT

 public:
  explicit TSqlQuery(TConnection *connection = nullptr, QObject *parent = nullptr);
  ~TSqlQuery() override;

  void SetConnection(TConnection *c) { connection_ = c; }
  TConnection *Connection() const { return connection_; }
  void SetSql(const QString &sql);
  QString Sql() const { return sql_; }
  void SetParam(const QString &name, const QVariant &value);
  void ClearParams() { params_.clear(); }
  // Runs a statement that returns no rows; the number of rows it changed.
  int ExecSql();

 protected:
  void DoOpen() override;
  void DoClose() override;
  const TRecord *RowAt(int pos) override;
  int SourceRowCount() override;
  int DoInsertRecord(TRecord &rec) override;
  int DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) override;
  void DoDeleteRecord(int pos, const TRecord &rec) override;
  void SourceChanged() override;

 private:
  QSqlQuery Prepare();
  // Throws the failure of 'q' with the statement, after the connection heard of it.
  [[noreturn]] void Fail(const QSqlQuery &q) const;
  bool FetchMore();
  void Resort();

  TConnection *connection_ = nullptr;
  QString sql_;
  QList<QPair<QString, QVariant>> params_;
  std::unique_ptr<QSqlQuery> query_;
  bool atEnd_ = true;
  std::vector<TRecord> rows_;
  int columnCount_ = 0;
  QVector<int> colMap_; // result column -> field
};

} // namespace tarvindo
