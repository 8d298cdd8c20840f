/*
 * Serves datasets with rows from SQLite or PostgreSQL through Qt SQL. TConnection reads its
 * connection string, opens the session, runs statements and tells its handlers of a lost or
 * damaged database. TSqlTable turns sort, filter and master values into statement parts, then
 * serves rows by position from a cached window that it moves by comparing with the window's edge
 * row; its writes patch or drop that window and return the row's position. TSqlQuery runs given
 * SQL and gathers the rows in memory, read-only. A table's statement parts must be rebuilt before
 * its window is filled again whenever sort, filter or master values change.
 */
#include "SqlDataSet.h"

#include "DataFilter.h"
#include "PreparedStatements.h"
#include "SqliteReader.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

namespace tarvindo {

// ---------------------------------------------------------------- helpers

QString QuoteIdent(const QString &name, TSqlDialect dialect) {
  // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so the folding
  // is done here. A quote inside the name is doubled: a"b becomes "a""b".
  QString n = dialect == TSqlDialect::PostgreSQL ? name.toLower() : name;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

bool IsSafeTableName(const QString &name) {
  // One leading letter or underscore and up to 62 more characters make 63, the longest identifier
  // PostgreSQL keeps by default.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  return re.match(name).hasMatch();
}

QString DateTimeStorageText(const QDateTime &dt) {
  // Fixed width with the largest unit first, so comparing the stored texts orders them as clock
  // times.
  return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Gives a value the form in which it is bound and stored. Reads, filters, keyset steps and writes
// all pass their values through here, so a change of form must suit the data already stored.
QVariant StorageValue(TFieldType type, const QVariant &value, TSqlDialect dialect) {
  const QVariant v = NormalizeValue(type, value);
  // A null is bound with the type of its column rather than as an untyped value. SQLite has no
  // boolean type, so a Boolean null is an Int there, as its values are 0 and 1.
  if (v.isNull()) {
    switch (type) {
    case TFieldType::Integer:
    case TFieldType::AutoInc:
      return QVariant(QMetaType(QMetaType::Int));
    case TFieldType::Float:
      return QVariant(QMetaType(QMetaType::Double));
    case TFieldType::Boolean:
      return dialect == TSqlDialect::SQLite ? QVariant(QMetaType(QMetaType::Int))
                                            : QVariant(QMetaType(QMetaType::Bool));
    case TFieldType::Blob:
      return QVariant(QMetaType(QMetaType::QByteArray));
    default:
      return QVariant(QMetaType(QMetaType::QString));
    }
  }
  switch (type) {
  case TFieldType::DateTime:
    return DateTimeStorageText(v.toDateTime());
  case TFieldType::Boolean:
    return dialect == TSqlDialect::SQLite ? QVariant(v.toBool() ? 1 : 0) : v;
  default:
    return v;
  }
}

// Both sides of a comparison must be wrapped by this: a folded column against an unfolded "ABC"
// would never match.
QString FoldedSql(const QString &expr, TSqlDialect dialect) {
  if (dialect == TSqlDialect::SQLite)
    return QStringLiteral("FoldCase(") + expr + QLatin1Char(')');
  // lower() follows the collation: under the server's own it folds per its locale (ASCII only
  // under "C"). ICU's root locale lowers fully everywhere; it also writes a final sigma where
  // the word ends, which is taken back to the ordinary one. Folded texts order by code point.
  return QStringLiteral("translate(lower(CAST(") + expr +
         QStringLiteral(" AS TEXT) COLLATE \"und-x-icu\"), '\u03C2', '\u03C3') COLLATE \"C\"");
}

namespace {

// Tells which columns are compared folded; the other types are compared as they are stored.
bool IsText(TFieldType type) {
  switch (type) {
  case TFieldType::String:
  case TFieldType::WideString:
  case TFieldType::Memo:
  case TFieldType::WideMemo:
    return true;
  default:
    return false;
  }
}

QSqlQuery ExecOn(const QSqlDatabase &db, const QString &sql, const QVariantList &params, bool forwardOnly) {
  QSqlQuery q(db);
  // A forward-only query can be read just once from start to end, which spares the driver from
  // keeping rows for going back.
  q.setForwardOnly(forwardOnly);
  if (params.isEmpty()) {
    // Without values nothing is prepared: PostgreSQL cannot prepare utility statements (SET, DDL).
    if (!q.exec(sql))
      throw EDatabaseError(q.lastError().text() + QStringLiteral("\r") + sql,
                           q.lastError().nativeErrorCode());
    return q;
  }
  if (!q.prepare(sql))
    throw EDatabaseError(q.lastError().text() + QStringLiteral("\r") + sql, q.lastError().nativeErrorCode());
  // Bound by position: the values must stand in the order of the "?" marks in the statement.
  for (int i = 0; i < params.size(); ++i)
    q.bindValue(i, params[i]);
  if (!q.exec())
    throw EDatabaseError(q.lastError().text() + QStringLiteral("\r") + sql, q.lastError().nativeErrorCode());
  return q;
}

// Part of each Qt connection name, so two connections with the same component name do not share
// one registration.
QAtomicInt connectionSerial;

// SQLITE_READONLY_DBMOVED: a write to a file that was renamed or replaced since it was opened.
bool IsFileMovedError(const EDatabaseError &e) {
  // Compared as the full extended code; reduced to its low byte it would be an ordinary read-only
  // error.
  return e.NativeCode() == QString::number(SQLITE_READONLY_DBMOVED);
}

bool InSqliteTransaction(const QSqlDatabase &db) {
  sqlite3 *h = SqliteHandle(db);
  // SQLite leaves autocommit mode between BEGIN and the end of the transaction. Without a SQLite
  // handle the answer is false.
  return h && sqlite3_get_autocommit(h) == 0;
}

} // namespace

// ---------------------------------------------------------------- TConnection

TConnection::TConnection(QString componentName)
    : name_(std::move(componentName)),
      qtName_(QStringLiteral("tarvindo-%1-%2").arg(name_).arg(connectionSerial.fetchAndAddRelaxed(1))),
      prepared_(std::make_unique<TPreparedStatements>()) {}

TConnection::~TConnection() {
  Close();
  if (QSqlDatabase::contains(qtName_))
    QSqlDatabase::removeDatabase(qtName_);
}

// Returns the first part whose key matches, ignoring case, or an empty string. Only the first "="
// separates, so "Options=sslmode=require" gives "sslmode=require". The value is not trimmed;
// callers that need it trimmed do so themselves.
QString TConnection::Param(const QString &cs, const QString &name) {
  for (const QString &part : cs.split(QLatin1Char(';'))) {
    const int eq = part.indexOf(QLatin1Char('='));
    if (eq > 0 && part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return part.mid(eq + 1);
  }
  return QString();
}

QString TConnection::StripPassword(const QString &cs) {
  QStringList kept;
  for (const QString &part : cs.split(QLatin1Char(';'))) {
    // The part is dropped together with its key: "Data Source=h;Pwd=x;Port=1" becomes "Data
    // Source=h;Port=1".
    const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
    if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0)
      continue;
    kept.append(part);
  }
  QString out = kept.join(QLatin1Char(';'));
  // libpq settings inside Options may carry one as well.
  static const QRegularExpression pw(QStringLiteral("password\\s*=\\s*('([^'\\\\]|\\\\.)*'|\\S*)"),
                                     QRegularExpression::CaseInsensitiveOption);
  out.replace(pw, QString());
  return out;
}

QString TConnection::ReportText() const {
  return StripPassword(connectionString_);
}

void TConnection::SetConnectionString(const QString &cs) {
  // Closed while the old string is still in place, because driver and dialect must describe the
  // session that is open.
  Close();
  connectionString_ = cs;
  // Read once: statements ask for the dialect at every row.
  const QString d = Param(connectionString_, QStringLiteral("Driver")).trimmed();
  // Without a Driver the connection is SQLite. Any driver name other than QPSQL gets the SQLite
  // dialect as well.
  driverName_ = d.isEmpty() ? QStringLiteral("QSQLITE") : d.toUpper();
  dialect_ = driverName_ == QLatin1String("QPSQL") ? TSqlDialect::PostgreSQL : TSqlDialect::SQLite;
}

QString TConnection::DriverName() const {
  return driverName_;
}

TSqlDialect TConnection::Dialect() const {
  return dialect_;
}

// The false argument keeps the lookup from opening a closed connection by itself, which would go
// round the checks and the function registration in Open.
QSqlDatabase TConnection::Database() const {
  // An invalid one when the name is not registered.
  return QSqlDatabase::database(qtName_, false);
}

bool TConnection::Connected() const {
  const QSqlDatabase db = Database();
  return db.isValid() && db.isOpen();
}

// Does nothing when already connected. On failure it throws EDatabaseError, with the Qt connection
// removed again when the driver could not open the database or a check statement failed.
void TConnection::Open() {
  if (Connected())
    return;
  // Statements of a session that is gone.
  prepared_->Clear();
  // Lets TSqlTable::ExecPrepared see that the statements it kept belong to an earlier session.
  ++session_;
  if (QSqlDatabase::contains(qtName_))
    QSqlDatabase::removeDatabase(qtName_);
  {
    const QString driver = DriverName();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, qtName_);
    if (!db.isValid())
      throw EDatabaseError(QStringLiteral("Nincs ilyen adatbázis meghajtó: ") + driver);
    const QString source = Param(connectionString_, QStringLiteral("Data Source"));
    if (Dialect() == TSqlDialect::SQLite) {
      db.setDatabaseName(source);
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout_));
    } else {
      QString host;
      int port = 0;
      ServerAddress(&host, &port);
      db.setHostName(host.isEmpty() ? QStringLiteral("localhost") : host);
      if (port > 0)
        db.setPort(port);
      db.setDatabaseName(Param(connectionString_, QStringLiteral("Initial Catalog")));
      db.setUserName(Param(connectionString_, QStringLiteral("User ID")));
      db.setPassword(Param(connectionString_, QStringLiteral("Password")));
      QStringList options;
      const QString timeout = Param(connectionString_, QStringLiteral("Connect Timeout")).trimmed();
      if (!timeout.isEmpty())
        options << QStringLiteral("connect_timeout=") + timeout;
      const QString more = Param(connectionString_, QStringLiteral("Options")).trimmed();
      // The blanks between the options become the semicolons Qt expects: "sslmode=require
      // application_name=x" is passed as "sslmode=require;application_name=x".
      for (const QString &o : more.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        options << o;
      db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db.open()) {
      const QString msg = OpenFailure(db.lastError());
      const QString code = db.lastError().nativeErrorCode();
      // The handle is let go before the name is removed, since Qt warns about a connection that is
      // removed while in use. The error was copied out before that.
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(qtName_);
      throw EDatabaseError(msg.isEmpty() ? QStringLiteral("Az adatbázis nem nyitható meg") : msg, code);
    }
  }
  // Taken back when a check below fails.
  const bool openedBefore = everOpened_;
  everOpened_ = true;
  // From here on NoticeLoss may report this session as lost; Close clears the flag, so a
  // deliberate close is not reported.
  open_ = true;
  inTransaction_ = false;
  const QStringList checks =
      Dialect() == TSqlDialect::SQLite
          // The files may sit in a folder several computers share: rollback journal, not WAL.
          // A file that is no SQLite database opens fine and fails at the first read.
          ? QStringList{QStringLiteral("PRAGMA journal_mode=DELETE"),
                        QStringLiteral("PRAGMA synchronous=NORMAL"),
                        QStringLiteral("SELECT count(*) FROM sqlite_master")}
          : QStringList{QStringLiteral("SET client_min_messages TO warning")};
  for (const QString &sql : checks) {
    QSqlQuery q(Database());
    if (!q.exec(sql)) {
      const QString msg = OpenFailure(q.lastError());
      const QString code = q.lastError().nativeErrorCode();
      // The failed query would keep the connection in use during Close; its error has been copied
      // already.
      q = QSqlQuery();
      Close();
      everOpened_ = openedBefore;
      throw EDatabaseError(msg, code);
    }
  }
  RegisterFunctions();
}

// SQLite keeps such a function per handle, so it is registered anew at every opening.
void TConnection::RegisterFunctions() {
  // The case-insensitive lookups of SQLite fold texts with our own function (FoldedSql).
  if (Dialect() == TSqlDialect::SQLite && !RegisterFoldCase(SqliteHandle(Database()))) {
    Close();
    throw EDatabaseError(QStringLiteral("A FoldCase függvény nem regisztrálható\r") +
                         Param(connectionString_, QStringLiteral("Data Source")));
  }
}

QString TConnection::OpenFailure(const QSqlError &error) const {
  // What the user can act on: the database's own words and, for a file, which file it is.
  if (Dialect() == TSqlDialect::SQLite) {
    // The driver's own text adds nothing for the user when the database gave a cause, so it serves
    // only as a fallback.
    const QString cause = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return cause + QStringLiteral("\r") + Param(connectionString_, QStringLiteral("Data Source"));
  }
  return error.text();
}

// Splits "db1:5433" into host "db1" and port 5433, which then overrides the separate Port entry. A
// host with a bracketed address is left whole and uses Port. A port that is missing or no number
// gives 0, at which Open leaves the driver's default.
void TConnection::ServerAddress(QString *host, int *port) const {
  QString h = Param(connectionString_, QStringLiteral("Data Source")).trimmed();
  QString p = Param(connectionString_, QStringLiteral("Port")).trimmed();
  const int colon = h.lastIndexOf(QLatin1Char(':'));
  if (colon > 0 && !h.contains(QLatin1Char(']'), Qt::CaseSensitive)) {
    p = h.mid(colon + 1);
    h = h.left(colon);
  }
  *host = h;
  *port = p.toInt();
}

// Takes effect at once on an open SQLite handle and is kept for the next Open.
void TConnection::SetBusyTimeout(int ms) {
  busyTimeout_ = ms;
  if (sqlite3 *h = SqliteHandle(Database()))
    sqlite3_busy_timeout(h, ms);
}

bool TConnection::FailedOnLock() const {
  sqlite3 *h = SqliteHandle(Database());
  if (!h)
    return false;
  // The low byte is the primary code: 517, a busy snapshot, & 0xff gives 5, SQLITE_BUSY. The
  // handle remembers only its latest call, so this must be asked right after the failure.
  const int code = sqlite3_extended_errcode(h) & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool TConnection::FailedOnDamage() const {
  sqlite3 *h = SqliteHandle(Database());
  if (!h)
    return false;
  // Reduced to the primary code as in FailedOnLock, so every extended form of a corrupt file
  // counts.
  const int code = sqlite3_extended_errcode(h) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool TConnection::InTransaction() const {
  if (!Connected())
    return false;
  // SQLite is asked itself, so a BEGIN run as plain SQL or a rollback made by the engine is seen
  // too. For a server only the flag kept by the transaction methods is known.
  if (sqlite3 *h = SqliteHandle(Database()))
    return sqlite3_get_autocommit(h) == 0;
  return inTransaction_;
}

// The same test on a code kept as text: "267" & 0xff gives 11, SQLITE_CORRUPT. Text that is no
// number is not damage.
bool SqliteDamageCode(const QString &nativeCode) {
  bool ok = false;
  const int code = nativeCode.toInt(&ok) & 0xff;
  return ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

// Called after a failure, with two separate reports. Damage is reported whenever the handle's
// latest error says so, even while the connection stays open. A loss is reported once per opening:
// 'open_' is cleared before the handler runs, so a handler that comes back here does not start it
// again.
void TConnection::NoticeLoss(const QString &why) const {
  if (sqlite3 *h = SqliteHandle(Database()); h && damageHandler_) {
    const int code = sqlite3_extended_errcode(h);
    if (SqliteDamageCode(QString::number(code)))
      damageHandler_(Param(connectionString_, QStringLiteral("Data Source")),
                     QString::fromUtf8(sqlite3_errmsg(h)));
  }
  if (!open_ || Connected())
    return;
  open_ = false;
  if (lossHandler_)
    lossHandler_(why);
}

void TConnection::Close() {
  open_ = false;
  inTransaction_ = false;
  // SQLite closes no file that still has statements.
  prepared_->Clear();
  if (!QSqlDatabase::contains(qtName_))
    return;
  {
    // The handle lives only inside this block, because the name may be removed only when no handle
    // uses it any more.
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    if (db.isOpen())
      db.close();
  }
  QSqlDatabase::removeDatabase(qtName_);
}

// Throws when the connection is closed or the statement fails. A replaced SQLite file leads to one
// reopening and one repetition. Inside a transaction that is refused, since the earlier statements
// of the transaction would be missing from the new file.
QSqlQuery TConnection::Exec(const QString &sql, const QVariantList &params) {
  if (!Connected()) {
    const QString message = QStringLiteral("%1: a kapcsolat zárva").arg(name_);
    NoticeLoss(message);
    throw EDatabaseError(message);
  }
  try {
    return ExecOn(Database(), sql, params, true);
  } catch (const EDatabaseError &e) {
    // A statement outside a transaction changed nothing in a file another station replaced: it
    // runs once more on the new file.
    if (!IsFileMovedError(e) || InSqliteTransaction(Database()) || !ReopenIfFileReplaced()) {
      NoticeLoss(e.Message());
      throw;
    }
  }
  return ExecOn(Database(), sql, params, true);
}

// Unlike Exec it does not throw: the error text is returned, empty on success. It does not follow
// a replaced file either.
QString TConnection::ExecPrepared(const QString &sql, const QVariantList &params) {
  const QSqlDatabase db = Database();
  if (!db.isValid() || !db.isOpen()) {
    const QString message = QStringLiteral("%1: a kapcsolat zárva").arg(name_);
    NoticeLoss(message);
    return message;
  }
  const QString error = prepared_->Exec(db, sql, params);
  if (!error.isEmpty())
    NoticeLoss(error);
  return error;
}

bool TConnection::BeginTrans() {
  try {
    // The last moment to follow a replaced file: once the transaction runs, Exec no longer
    // reopens.
    ReopenIfFileReplaced();
  } catch (const EDatabaseError &e) {
    NoticeLoss(e.Message()); // the new file did not open: the connection is closed
    return false;
  }
  if (Connected() && Database().transaction()) {
    inTransaction_ = true;
    return true;
  }
  NoticeLoss(Database().lastError().text());
  return false;
}
bool TConnection::CommitTrans() {
  // A server's transaction ends with a COMMIT that fails too.
  inTransaction_ = false;
  if (Connected() && Database().commit())
    return true;
  NoticeLoss(Database().lastError().text());
  return false;
}
bool TConnection::RollbackTrans() {
  inTransaction_ = false;
  if (Connected() && Database().rollback())
    return true;
  NoticeLoss(Database().lastError().text());
  return false;
}

// A SQLite file replaced under the open connection: see the header.
bool TConnection::FileReplaced() const {
  sqlite3 *db = SqliteHandle(Database());
  int moved = 0;
  // Without a SQLite handle, or when the file control is refused, the file counts as not replaced.
  return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool TConnection::ReopenIfFileReplaced() {
  // A file that is gone (moved aside as damaged) is not followed: opening would create an empty one.
  if (!FileReplaced() || !QFileInfo::exists(Param(connectionString_, QStringLiteral("Data Source"))))
    return false;
  // Open starts a new session, which makes tables prepare their statements again. It may throw,
  // leaving the connection closed; BeginTrans catches that, while Exec passes it on.
  Close();
  Open();
  return true;
}

// ---------------------------------------------------------------- TSqlTable

TSqlTable::TSqlTable(TTableDef def, TConnection *connection, QObject *parent)
    : TDataSet(std::move(def), parent), connection_(connection) {}

TSqlTable::~TSqlTable() = default;

void TSqlTable::SetConnection(TConnection *c) {
  // An open table holds statements and rows of its present connection. The pointer is only
  // borrowed: the connection must outlive its use here.
  if (Active())
    throw EDatabaseError(
        QStringLiteral("%1: nyitott adathalmazon ez a művelet nem végezhető el").arg(Name()));
  connection_ = c;
}

void TSqlTable::SetTableName(const QString &name) {
  if (!IsSafeTableName(name))
    throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + name);
  TTableDef d = TableDef();
  d.name = name;
  SetTableDef(std::move(d));
}

TSqlDialect TSqlTable::Dialect() const {
  // Without a connection SQLite is assumed, so that SQL text can still be built.
  return connection_ ? connection_->Dialect() : TSqlDialect::SQLite;
}

QString TSqlTable::Col(int field) const {
  return QuoteIdent(TableDef().fields[field].name, Dialect());
}

QString TSqlTable::FilterSql(const TFilterNode &n, QVariantList &params) const {
  if (n.kind != TFilterNode::Compare) {
    // Left before right, in statements of their own: each call appends its values to 'params', and
    // they must stand in the order of the "?" marks. As arguments of one call the two would run in
    // an unspecified order.
    const QString a = FilterSql(n.children[0], params);
    const QString b = FilterSql(n.children[1], params);
    return QStringLiteral("(%1 %2 %3)")
        .arg(a, n.kind == TFilterNode::And ? QLatin1String("AND") : QLatin1String("OR"), b);
  }
  const TFieldDef &d = TableDef().fields[n.field];
  const QString c = Col(n.field);
  // SQL comparisons with NULL are never true, so equality becomes IS NULL and inequality IS NOT
  // NULL. The other operators, LIKE included, match no row.
  if (n.value.isNull()) {
    if (n.op == foEqual)
      return c + QStringLiteral(" IS NULL");
    if (n.op == foNotEqual)
      return c + QStringLiteral(" IS NOT NULL");
    return QStringLiteral("1=0");
  }
  // Texts compare folded, as a memory table compares them.
  const bool text = IsText(d.type);
  const QString folded = text ? FoldedSql(c, Dialect()) : c;
  const QString value = text ? FoldedSql(QStringLiteral("?"), Dialect()) : QStringLiteral("?");
  if (n.op == foLike) {
    QString pattern = n.value.toString();
    // The mask's wildcards are translated to those of LIKE: "a*b?" becomes "a%b_".
    pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    params.append(pattern);
    // No escape character: a backslash is an ordinary character of the mask, as in SQLite.
    return FoldedSql(c, Dialect()) + QStringLiteral(" LIKE ") + FoldedSql(QStringLiteral("?"), Dialect()) +
           (Dialect() == TSqlDialect::PostgreSQL ? QStringLiteral(" ESCAPE ''") : QString());
  }
  params.append(StorageValue(d.type, n.value, Dialect()));
  // In SQL "<>" drops rows whose column is NULL; they differ from the value, so they are added
  // back.
  if (n.op == foNotEqual)
    return QStringLiteral("(%1 <> %2 OR %3 IS NULL)").arg(folded, value, c);
  return folded + QLatin1Char(' ') + FilterOpText(n.op) + QLatin1Char(' ') + value;
}

// Builds the pieces that the table's SELECT statements share. The values in 'whereParams_' follow
// the marks in 'where_', master values first and then the filter's; each statement places them
// before its own values.
void TSqlTable::BuildStatementParts() {
  const TTableDef &def = TableDef();
  prepared_.clear();
  if (!IsSafeTableName(def.name))
    throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + def.name);
  dataFields_.clear();
  QStringList cols;
  for (int i = 0; i < def.fields.size(); ++i)
    if (def.fields[i].kind == TFieldKind::Data) {
      // Column c of the select list belongs to field dataFields_[c]. The row readers rely on both
      // lists having the same order.
      dataFields_.append(i);
      cols.append(Col(i));
    }
  selectList_ = cols.join(QStringLiteral(", "));
  QStringList conds;
  whereParams_.clear();
  if (masterActive_) {
    // A detail table whose master has no values, or a null in one of them, shows no rows at all
    // rather than all of them.
    if (masterValues_.isEmpty())
      conds.append(QStringLiteral("1=0"));
    for (int i = 0; i < masterValues_.size(); ++i) {
      const int f = masterFieldsOfDetail_[i];
      if (masterValues_[i].isNull()) {
        conds.append(QStringLiteral("1=0"));
        continue;
      }
      conds.append(Col(f) + QStringLiteral(" = ?"));
      whereParams_.append(StorageValue(def.fields[f].type, masterValues_[i], Dialect()));
    }
  }
  if (filterTreeActive())
    conds.append(FilterSql(*filterTree_, whereParams_));
  where_ = conds.join(QStringLiteral(" AND "));
  order_ = sort_;
  // Field 0 is the key: updates and deletions find their row by it, and as the last sort term it
  // makes the order of the rows definite.
  bool keyInSort = false;
  for (const TSortKey &s : sort_)
    keyInSort |= s.field == 0;
  // Rows of equal sort values follow the key, in the direction of the last sort field, so that
  // one index on (sort fields, key) serves the whole order.
  if (!keyInSort)
    order_.append({0, !sort_.isEmpty() && sort_.last().descending});
  // Two exact opposites, null placement included. Sorted by name descending, the order is name
  // DESC NULLS LAST, key DESC, and its reverse is name ASC NULLS FIRST, key ASC. Steps backwards
  // read with the reverse, so any difference between the two would skip or repeat rows.
  QStringList ob, rob;
  for (const TSortKey &s : order_) {
    if (s.field == 0) { // the key is never null: no null placement that would keep an index out
      ob.append(Col(0) + (s.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
      rob.append(Col(0) + (s.descending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
      continue;
    }
    ob.append(Col(s.field) +
              (s.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST")));
    rob.append(Col(s.field) +
               (s.descending ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" DESC NULLS LAST")));
  }
  orderBy_ = ob.join(QStringLiteral(", "));
  reverseOrderBy_ = rob.join(QStringLiteral(", "));
}

// Describes the rows after or before 'r' as conditions that do not overlap, one or two per sort
// field. With the order name, id ascending and r = ('b', 7), the rows after it are "name = 'b' AND
// id > 7" and then "name > 'b'". The nearest rows come first, so a reader may stop as soon as it
// has enough.
QVector<TSqlTable::TKeysetTerm> TSqlTable::KeysetTerms(const TRecord &r, bool after) const {
  const TTableDef &def = TableDef();
  QVector<QVector<TKeysetTerm>> levels;
  QStringList eqs;
  QVariantList eqParams;
  for (const TSortKey &s : order_) {
    const QString c = Col(s.field);
    const QVariant v = NormalizeValue(def.fields[s.field].type, r[s.field]);
    // Nulls are the smallest values in both directions (ASC NULLS FIRST, DESC NULLS LAST).
    const bool wantGreater = after != s.descending;
    QVector<TKeysetTerm> level;
    auto add = [&](const QString &cmp, const QVariantList &cmpParams) {
      QStringList parts = eqs;
      parts.append(cmp);
      level.append({parts.join(QStringLiteral(" AND ")), eqParams + cmpParams});
    };
    // Every non-null value is greater than a null and nothing is smaller, so in the smaller
    // direction this level has no condition.
    if (v.isNull()) {
      if (wantGreater)
        add(c + QStringLiteral(" IS NOT NULL"), {});
    } else {
      const QVariant sv = StorageValue(def.fields[s.field].type, v, Dialect());
      if (wantGreater) {
        add(c + QStringLiteral(" > ?"), {sv});
      } else {
        add(c + QStringLiteral(" < ?"), {sv}); // the non-null values are nearer than the nulls
        add(c + QStringLiteral(" IS NULL"), {});
      }
    }
    levels.append(level);
    // The levels that follow apply only to rows equal in this field, and equality with a null has
    // to be written as IS NULL.
    if (v.isNull()) {
      eqs.append(c + QStringLiteral(" IS NULL"));
    } else {
      eqs.append(c + QStringLiteral(" = ?"));
      eqParams.append(StorageValue(def.fields[s.field].type, v, Dialect()));
    }
  }
  // The rows sharing the longest prefix with 'r' are its nearest neighbours.
  QVector<TKeysetTerm> terms;
  for (auto it = levels.crbegin(); it != levels.crend(); ++it)
    terms += *it;
  return terms;
}

// Reads up to 'limit' neighbours of 'r', nearest first, with one statement per condition. Going
// back, the rows therefore arrive in reverse order and the caller turns them round.
size_t TSqlTable::FetchKeyset(const TRecord &r, bool after, int limit, std::vector<TRecord> &out) {
  const QString table = QuoteIdent(TableName(), Dialect());
  size_t n = 0;
  for (const TKeysetTerm &t : KeysetTerms(r, after)) {
    if (int(n) >= limit)
      break;
    QVariantList params = whereParams_ + t.params;
    // Only what is still missing: with 64 wanted and 10 found under the first condition, the next
    // one runs with LIMIT 54.
    params.append(limit - int(n));
    n = SelectRows(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ?")
                       .arg(selectList_, table, WhereWith(t.sql), after ? orderBy_ : reverseOrderBy_),
                   params, out, n, true);
  }
  // Cuts off records left in the reused buffer from an earlier window.
  out.resize(n);
  return n;
}

// Runs a statement that is kept prepared between calls, found by its exact text. The reference
// returned is good only until the next call, which may clear or grow the list.
QSqlQuery &TSqlTable::ExecPrepared(const QString &sql, const QVariantList &params) {
  if (preparedSession_ != connection_->Session() || !connection_->Connected()) {
    // Prepared on a connection since closed: such a statement must not run again (Qt's
    // PostgreSQL driver crashes on it).
    prepared_.clear();
    preparedSession_ = connection_->Session();
  }
  auto it =
      std::find_if(prepared_.begin(), prepared_.end(), [&](const TPrepared &p) { return p.sql == sql; });
  if (it != prepared_.end()) {
    for (int i = 0; i < params.size(); ++i)
      it->query.bindValue(i, params[i]);
    if (it->query.exec())
      return it->query;
    // Refused after a change of the table: prepared anew, which reports a lasting error with its
    // statement.
    prepared_.erase(it);
  }
  // The texts vary with the sort level and with nulls in the edge row, so their number is bounded;
  // dropping them all costs only a new preparation.
  if (prepared_.size() >= 8)
    prepared_.clear();
  prepared_.push_back({sql, connection_->Exec(sql, params)});
  return prepared_.back().query;
}

// Puts the shared condition before the extra one, which is why 'whereParams_' go first in the list
// of values.
QString TSqlTable::WhereWith(const QString &extra) const {
  QStringList conds;
  if (!where_.isEmpty())
    conds.append(where_);
  if (!extra.isEmpty())
    conds.append(extra);
  return conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

// Writes rows into 'out' from index 'n' on and returns the new count. Records beyond that count
// may be left from an earlier use, so the caller must cut the vector. SQLite rows are read
// straight from the handle; for other drivers 'again' selects a statement that is kept prepared.
size_t TSqlTable::SelectRows(const QString &sql, const QVariantList &params, std::vector<TRecord> &out,
                             size_t n, bool again) {
  if (sqlite3 *db = SqliteHandle(connection_->Database())) {
    try {
      return ReadSqliteRows(db, sql, params, dataFields_, TableDef().fields.size(), out, n);
    } catch (const EDatabaseError &e) {
      // This path does not go through TConnection::Exec, so it has to report a loss itself.
      connection_->NoticeLoss(e.Message());
      throw;
    }
  }
  if (!again) {
    QSqlQuery q = connection_->Exec(sql, params);
    return ReadRows(q, out, n);
  }
  QSqlQuery &q = ExecPrepared(sql, params);
  n = ReadRows(q, out, n);
  q.finish(); // a statement kept prepared holds no read lock between windows
  return n;
}

size_t TSqlTable::ReadRows(QSqlQuery &q, std::vector<TRecord> &out, size_t n) const {
  // 'out' keeps the records of an earlier window: they are overwritten rather than allocated anew.
  const int nFields = TableDef().fields.size();
  const int nCols = dataFields_.size();
  while (q.next()) {
    if (n == out.size())
      out.emplace_back(nFields);
    TRecord &r = out[n++];
    // A reused record may come from a definition with another number of fields.
    if (r.size() != nFields)
      r = TRecord(nFields);
    QVariant *values = r.data(); // detaches once, not per column
    for (int c = 0; c < nCols; ++c)
      values[dataFields_[c]] = q.value(c);
  }
  return n;
}

// Forgets the rows and the count (-1 means not known) and goes back to small windows. The spare
// buffer stays, since only its memory is reused.
void TSqlTable::ResetCache() {
  win_.clear();
  winStart_ = 0;
  count_ = -1;
  windowSize_ = 64;
}

// Fills the window so that it covers 'pos', in one of three ways: a step on from its last row, a
// step back from its first, or a jump with OFFSET, which makes the database pass over all rows
// before it. The steps are tried first because their cost does not grow with the position.
void TSqlTable::FetchWindow(int pos) {
  const QString table = QuoteIdent(TableName(), Dialect());
  std::vector<TRecord> rows;
  // The window before last lends its memory; the swaps below make the present one the next spare.
  rows.swap(spare_);
  QVariantList params = whereParams_;
  if (!win_.empty() && pos == winStart_ + int(win_.size())) {
    // The next rows after the window: keyset steps, as cheap deep in the table as at its top.
    // At most 1,024 rows: a step per thousand rows costs nothing that shows, while windows of
    // 4,096 rows read straight from SQLite made a walk of 10,000 rows twice as slow (the C library
    // gave the freed windows' memory back to the system and took it again, page by page).
    windowSize_ = std::min(windowSize_ * 2, 1024);
    const size_t n = FetchKeyset(win_.back(), true, windowSize_, rows);
    // Fewer rows than asked for means the end was reached: 40 rows read from position 64 make a
    // count of 104 without a COUNT statement.
    if (int(n) < windowSize_)
      count_ = pos + int(n);
    win_.swap(rows);
    spare_.swap(rows);
    winStart_ = pos;
    return;
  }
  if (!win_.empty() && pos == winStart_ - 1) {
    // No more than pos + 1 rows are asked for, as no more can lie there. They come nearest first
    // and are reversed; 64 rows read back from position 99 then start at 99 - 64 + 1 = 36.
    const size_t n = FetchKeyset(win_.front(), false, std::min(windowSize_, pos + 1), rows);
    std::reverse(rows.begin(), rows.end());
    winStart_ = pos - int(n) + 1;
    win_.swap(rows);
    spare_.swap(rows);
    return;
  }
  int start = pos;
  // At the known end the window is laid so that it finishes with the row asked for: with 1,000
  // rows and a size of 64, position 999 starts it at 936. Walking back from there is then served
  // from memory.
  if (count_ >= 0 && pos >= count_ - 1)
    start = std::max(0, pos - windowSize_ + 1);
  params.append(windowSize_);
  params.append(start);
  rows.resize(SelectRows(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ? OFFSET ?")
                             .arg(selectList_, table, WhereWith(QString()), orderBy_),
                         params, rows, 0, false));
  if (int(rows.size()) < windowSize_)
    count_ = start + int(rows.size());
  win_.swap(rows);
  spare_.swap(rows);
  winStart_ = start;
}

// Returns null outside the rows. The pointer is into the window and holds only until the window is
// moved, reset or replaced.
const TRecord *TSqlTable::RowAt(int pos) {
  if (pos < 0 || (count_ >= 0 && pos >= count_))
    return nullptr;
  if (pos >= winStart_ && pos < winStart_ + int(win_.size()))
    return &win_[pos - winStart_];
  FetchWindow(pos);
  if (pos >= winStart_ && pos < winStart_ + int(win_.size()))
    return &win_[pos - winStart_];
  return nullptr;
}

// Counts only when the number is not known; it then stays until the cache is reset or DoLocate
// marks it unknown. Rows added by others meanwhile are not seen.
int TSqlTable::SourceRowCount() {
  if (count_ < 0) {
    QSqlQuery q = connection_->Exec(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                        .arg(QuoteIdent(TableName(), Dialect()), WhereWith(QString())),
                                    whereParams_);
    count_ = q.next() ? q.value(0).toInt() : 0;
  }
  return count_;
}

void TSqlTable::DoOpen() {
  if (!connection_ || !connection_->Connected())
    throw EDatabaseError(QStringLiteral("%1: a kapcsolat zárva").arg(Name()));
  // Parts first, then the empty cache, then the fetch, which uses both.
  BuildStatementParts();
  ResetCache();
  FetchWindow(0); // reports a missing table or column now, before the dataset counts as open
}

void TSqlTable::DoClose() {
  ResetCache();
  prepared_.clear();
}

// Reads nothing by itself: the next RowAt or SourceRowCount queries with the new parts.
void TSqlTable::DoRefresh() {
  BuildStatementParts();
  ResetCache();
}

void TSqlTable::SourceChanged() {
  DoRefresh();
}

// The position is zero-based, so it equals the number of rows before 'r': 3 rows with the same
// name and a smaller key plus 40 with smaller names give 43. The row itself need not exist or pass
// the filter.
int TSqlTable::PositionOf(const TRecord &r) {
  // Rows before 'r': a sum of counts over disjoint conditions, so each count can use an index
  // (an OR of them would read the whole table).
  const auto terms = KeysetTerms(r, false);
  if (terms.isEmpty())
    return 0;
  const QString table = QuoteIdent(TableName(), Dialect());
  QStringList counts;
  QVariantList params;
  for (const auto &t : terms) {
    counts.append(QStringLiteral("(SELECT COUNT(*) FROM %1%2)").arg(table, WhereWith(t.sql)));
    // Repeated for each subselect, because each has the shared condition, and its marks, in a
    // WHERE of its own.
    params += whereParams_;
    params += t.params;
  }
  QSqlQuery q = connection_->Exec(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), params);
  return q.next() ? q.value(0).toInt() : 0;
}

// Inserts the record, fills in the key the database gave it and returns the position of the new
// row.
int TSqlTable::DoInsertRecord(TRecord &rec) {
  const TTableDef &def = TableDef();
  const TSqlDialect dialect = Dialect();
  QStringList cols, marks;
  QVariantList params;
  bool explicitKey = false;
  for (int i : dataFields_) {
    const TFieldDef &d = def.fields[i];
    // An automatic key without a value is left out, so that the database assigns it.
    if (d.type == TFieldType::AutoInc && rec[i].isNull())
      continue;
    explicitKey |= d.type == TFieldType::AutoInc;
    cols.append(Col(i));
    marks.append(QStringLiteral("?"));
    params.append(StorageValue(d.type, rec[i], dialect));
  }
  QString sql = cols.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdent(def.name, dialect))
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QuoteIdent(def.name, dialect), cols.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", ")));
  // The key comes back with the insertion itself, so no second query is needed to learn it.
  if (dialect == TSqlDialect::PostgreSQL)
    sql += QStringLiteral(" RETURNING ") + Col(0);
  QSqlQuery q = connection_->Exec(sql, params);
  if (dialect == TSqlDialect::PostgreSQL) {
    if (q.next())
      rec[0] = q.value(0);
    // pg_get_serial_sequence reads the table name as an identifier, hence the quotes, but takes
    // the column name literally, hence only lower case. GREATEST keeps the value at 1 or more:
    // with -5 as the largest id the sequence is set to 1, because setval refuses values below its
    // minimum.
    if (explicitKey && def.fields[0].type == TFieldType::AutoInc)
      // Rows with explicit ids must not collide with the ids the identity hands out next.
      connection_->Exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                       "GREATEST((SELECT MAX(%1) FROM %2), 1))")
                            .arg(Col(0), QuoteIdent(def.name, dialect)),
                        {QuoteIdent(def.name, dialect), def.fields[0].name.toLower()});
  } else if (rec[0].isNull()) {
    rec[0] = q.lastInsertId();
  }
  // The key must be in 'rec' by now, since PositionOf compares by it.
  ResetCache();
  return PositionOf(rec);
}

// Writes only the changed columns, so changes others made to the rest of the row are kept. Returns
// the row's position after the update.
int TSqlTable::DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) {
  const TTableDef &def = TableDef();
  const TSqlDialect dialect = Dialect();
  QStringList sets;
  QVariantList params;
  for (int i : dataFields_) {
    // A change between null and a value counts on its own, whatever CompareValues makes of the
    // pair.
    const bool changed =
        old[i].isNull() != rec[i].isNull() || CompareValues(NormalizeValue(def.fields[i].type, old[i]),
                                                            NormalizeValue(def.fields[i].type, rec[i])) != 0;
    if (!changed)
      continue;
    sets.append(Col(i) + QStringLiteral(" = ?"));
    params.append(StorageValue(def.fields[i].type, rec[i], dialect));
  }
  if (sets.isEmpty())
    return pos;
  // The old key finds the row, as the key itself may be among the changed columns. Its mark stands
  // last in the statement, and so does its value.
  params.append(StorageValue(def.fields[0].type, old[0], dialect));
  QSqlQuery q =
      connection_->Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(QuoteIdent(def.name, dialect), sets.join(QStringLiteral(", ")), Col(0)),
                        params);
  // No row has that key any more, for instance because another station deleted it.
  if (q.numRowsAffected() == 0)
    throw ERowChanged(QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                     "since it was last read."));
  // The row can change its place when a sort field or a master field changed. Under a filter that
  // is assumed without a test, because any column may decide whether the row still passes.
  bool moved = false;
  for (const TSortKey &s : order_)
    moved |= CompareValues(NormalizeValue(def.fields[s.field].type, old[s.field]),
                           NormalizeValue(def.fields[s.field].type, rec[s.field])) != 0;
  for (int f : masterFieldsOfDetail_)
    moved |= CompareValues(NormalizeValue(def.fields[f].type, old[f]),
                           NormalizeValue(def.fields[f].type, rec[f])) != 0;
  if (filterTreeActive())
    moved = true;
  if (!moved && pos >= winStart_ && pos < winStart_ + int(win_.size())) {
    // The order is unchanged, so the window and the count stay valid and only this row is renewed,
    // in the stored form that rows read from the database have.
    TRecord &cached = win_[pos - winStart_];
    for (int i : dataFields_)
      cached[i] = StorageValue(def.fields[i].type, rec[i], dialect);
    return pos;
  }
  ResetCache();
  return moved ? PositionOf(rec) : pos;
}

// The row is found by its key alone; the position is not needed. Every later row moves up by one,
// hence the reset of the cache.
void TSqlTable::DoDeleteRecord(int, const TRecord &rec) {
  const TTableDef &def = TableDef();
  QSqlQuery q = connection_->Exec(
      QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuoteIdent(def.name, Dialect()), Col(0)),
      {StorageValue(def.fields[0].type, rec[0], Dialect())});
  if (q.numRowsAffected() == 0)
    throw ERowChanged(QStringLiteral("Row cannot be located for deletion. Some values may have been changed "
                                     "since it was last read."));
  ResetCache();
}

// Finds the first match in the table's order with a single query and returns its position, or -1.
// A search that starts further down is left to the base class.
int TSqlTable::DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from) {
  if (from > 0)
    return TDataSet::DoLocate(fields, values, options, from);
  const TTableDef &def = TableDef();
  QStringList conds;
  QVariantList params = whereParams_;
  for (int i = 0; i < fields.size(); ++i) {
    const TFieldDef &d = def.fields[fields[i]];
    const QString c = Col(fields[i]);
    const QVariant v = NormalizeValue(d.type, values[i]);
    if (v.isNull()) {
      conds.append(c + QStringLiteral(" IS NULL"));
      continue;
    }
    const bool ci = (options & loCaseInsensitive) && IsText(d.type);
    if ((options & loPartialKey) && d.IsString()) {
      // A prefix is compared with SUBSTR rather than LIKE, so "%" and "_" in it are ordinary
      // characters.
      const QString prefix = v.toString();
      if (ci) {
        // The folded prefix may be longer than the prefix itself.
        const QString value = FoldedSql(QStringLiteral("?"), Dialect());
        conds.append(QStringLiteral("SUBSTR(%1, 1, LENGTH(%2)) = %2").arg(FoldedSql(c, Dialect()), value));
        // Bound twice, because the mark stands in the statement twice: once for the length and
        // once for the comparison.
        params << prefix << prefix;
      } else {
        conds.append(QStringLiteral("SUBSTR(%1, 1, %2) = ?").arg(c).arg(prefix.size()));
        params.append(prefix);
      }
      continue;
    }
    // Case is ignored only for text columns; the others are compared directly, where an index on
    // the column can serve.
    conds.append(ci ? FoldedSql(c, Dialect()) + QStringLiteral(" = ") +
                          FoldedSql(QStringLiteral("?"), Dialect())
                    : c + QStringLiteral(" = ?"));
    params.append(StorageValue(d.type, v, Dialect()));
  }
  std::vector<TRecord> rows;
  rows.resize(SelectRows(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                             .arg(selectList_, QuoteIdent(def.name, Dialect()),
                                  WhereWith(conds.join(QStringLiteral(" AND "))), orderBy_),
                         params, rows, 0, false));
  if (rows.empty())
    return -1;
  const int pos = PositionOf(rows.front());
  // Start a window at the row found, so that walking on from it is a keyset step. The row and its
  // position were read now; the count read before may miss rows others added since (the row
  // found among them), so it is counted again when asked.
  win_ = std::move(rows);
  winStart_ = pos;
  windowSize_ = 64;
  count_ = -1;
  return pos;
}

// ---------------------------------------------------------------- TSqlQuery

TSqlQuery::TSqlQuery(TConnection *connection, QObject *parent)
    : TDataSet(TTableDef{}, parent), connection_(connection) {}

TSqlQuery::~TSqlQuery() = default;

// Closes first, since the rows held belong to the old statement. Parameters set before are kept.
void TSqlQuery::SetSql(const QString &sql) {
  Close();
  sql_ = sql;
}

void TSqlQuery::SetParam(const QString &name, const QVariant &value) {
  // Names are kept with their colon, so "id" and ":id" mean the same parameter, and setting it
  // again replaces its value.
  const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
  for (auto &p : params_)
    if (p.first == key) {
      p.second = value;
      return;
    }
  params_.append({key, value});
}

// Prepares the statement and binds the parameters by name, but does not run it. Dates are bound in
// the text form that tables store, and booleans as 0 or 1 for SQLite, so that they compare equal
// to stored values.
QSqlQuery TSqlQuery::Prepare() {
  if (!connection_ || !connection_->Connected())
    throw EDatabaseError(QStringLiteral("%1: a kapcsolat zárva").arg(Name()));
  QSqlQuery q(connection_->Database());
  q.setForwardOnly(true);
  if (!q.prepare(sql_))
    Fail(q);
  for (const auto &p : params_) {
    QVariant v = p.second;
    if (v.metaType().id() == QMetaType::QDateTime)
      v = DateTimeStorageText(v.toDateTime());
    else if (v.metaType().id() == QMetaType::Bool && connection_->Dialect() == TSqlDialect::SQLite)
      v = v.toBool() ? 1 : 0;
    q.bindValue(p.first, v);
  }
  return q;
}

// Always throws, so the callers go on only after a success. The loss is reported first, while the
// connection still holds its error.
void TSqlQuery::Fail(const QSqlQuery &q) const {
  const QSqlError error = q.lastError();
  const QString message = error.text() + QStringLiteral("\r") + sql_;
  connection_->NoticeLoss(message);
  throw EDatabaseError(message, error.nativeErrorCode());
}

int TSqlQuery::ExecSql() {
  QSqlQuery q = Prepare();
  if (!q.exec())
    Fail(q);
  return q.numRowsAffected();
}

// Runs the statement and derives the fields from the result's columns. No row is read here unless
// a sort is set.
void TSqlQuery::DoOpen() {
  auto q = std::make_unique<QSqlQuery>(Prepare());
  if (!q->exec())
    Fail(*q);
  if (!q->isSelect())
    throw EDatabaseError(QStringLiteral("A lekérdezés nem ad vissza sorokat: ") + sql_);
  const QSqlRecord rec = q->record();
  columnCount_ = rec.count();
  TTableDef def;
  def.name = QString();
  for (int i = 0; i < rec.count(); ++i) {
    TFieldDef f;
    f.name = rec.fieldName(i);
    switch (rec.field(i).metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      f.type = TFieldType::Integer;
      break;
    case QMetaType::Double:
      f.type = TFieldType::Float;
      break;
    case QMetaType::Bool:
      f.type = TFieldType::Boolean;
      break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      f.type = TFieldType::DateTime;
      break;
    case QMetaType::QByteArray:
      f.type = TFieldType::Blob;
      break;
    // Column types with no case of their own are treated as text without a length.
    default:
      f.type = TFieldType::Memo;
      break;
    }
    def.fields.append(f);
  }
  // Keep a field list given before (typed fields, calculated ones) when it names every column.
  bool keep = !TableDef().fields.isEmpty();
  for (const TFieldDef &f : def.fields)
    keep = keep && TableDef().Find(f.name) != nullptr;
  if (!keep)
    SetTableDef(def);
  // Maps each result column to its field by name, because a field list that was kept may have
  // another order or more fields. Columns that are not found are skipped in FetchMore.
  colMap_.clear();
  for (int c = 0; c < columnCount_; ++c)
    colMap_.append(TableDef().IndexOf(rec.fieldName(c)));
  query_ = std::move(q);
  atEnd_ = false;
  rows_.clear();
  if (!sort_.isEmpty())
    Resort();
}

void TSqlQuery::DoClose() {
  query_.reset();
  rows_.clear();
  atEnd_ = true;
}

// Appends the next row to those in memory; false at the end. Fields without a column, such as
// calculated ones, keep the empty value of a new record.
bool TSqlQuery::FetchMore() {
  if (atEnd_ || !query_)
    return false;
  if (!query_->next()) {
    // A row that cannot be read ends the rows as well: it is a failure, not their end.
    const std::unique_ptr<QSqlQuery> q = std::move(query_);
    atEnd_ = true;
    if (q->lastError().isValid())
      Fail(*q);
    return false;
  }
  const TTableDef &def = TableDef();
  TRecord r(def.fields.size());
  for (int c = 0; c < columnCount_; ++c)
    if (colMap_[c] >= 0)
      r[colMap_[c]] = query_->value(c);
  rows_.push_back(std::move(r));
  return true;
}

const TRecord *TSqlQuery::RowAt(int pos) {
  if (pos < 0)
    return nullptr;
  // Reads on only as far as the row asked for; earlier rows come from memory, as the query cannot
  // go back.
  while (pos >= int(rows_.size()))
    if (!FetchMore())
      return nullptr;
  return &rows_[pos];
}

int TSqlQuery::SourceRowCount() {
  // The number is known only after the last row, so this reads the whole result into memory.
  while (FetchMore()) {
  }
  return int(rows_.size());
}

void TSqlQuery::Resort() {
  // Sorting needs all rows, so the rest is fetched first.
  while (FetchMore()) {
  }
  const TTableDef &def = TableDef();
  // A stable sort: rows equal in all sort fields keep the order they had. The first field that
  // differs decides, and "descending" only turns its result round.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const TRecord &a, const TRecord &b) {
    for (const TSortKey &s : sort_) {
      const int c = CompareValues(NormalizeValue(def.fields[s.field].type, a[s.field]),
                                  NormalizeValue(def.fields[s.field].type, b[s.field]));
      if (c != 0)
        return s.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

void TSqlQuery::SourceChanged() {
  // Clearing the sort leaves the rows in their present order.
  if (!sort_.isEmpty())
    Resort();
}

// The rows come from arbitrary SQL with no known table or key to write back to, so this and the
// two methods below refuse.
int TSqlQuery::DoInsertRecord(TRecord &) {
  throw EDatabaseError(Name() + QStringLiteral(": a lekérdezés csak olvasható"));
}

int TSqlQuery::DoUpdateRecord(int, const TRecord &, TRecord &) {
  throw EDatabaseError(Name() + QStringLiteral(": a lekérdezés csak olvasható"));
}

void TSqlQuery::DoDeleteRecord(int, const TRecord &) {
  throw EDatabaseError(Name() + QStringLiteral(": a lekérdezés csak olvasható"));
}

} // namespace tarvindo
