// The schema machinery: turns a dataset's field list into a table and keeps an existing table in
// step with it, in the SQLite and the PostgreSQL dialect; and the small data utilities every
// subsystem uses.
#pragma once

#include "SqlDataSet.h"

#include <QDateTime>

#include <functional>

namespace tarvindo {

// Repairs a database file that will not open or read. Built by the backup and repair
// features; until then a stand-in repairs nothing and returns false.
class IDatabaseRepair {
 public:
  virtual ~IDatabaseRepair() = default;
  // True when the database was repaired.
  virtual bool RepairDatabase(TConnection &connection) = 0;
};
// Installs the repair implementation (nullptr: the stand-in).
void SetDatabaseRepair(IDatabaseRepair *repair);
IDatabaseRepair &DatabaseRepair();

// Shows "Tábla megnyitása : <table>" on the start-up splash box while it exists.
void SetOpenTableProgress(std::function<void(const QString &)> progress);

// The column type of a field, with one blank before and after.
QString SqlColumnType(const TFieldDef &field, TSqlDialect dialect);
// The CREATE TABLE statement of a field list, for the table 'tableName' (default: the list's own).
QString CreateTableSql(const TTableDef &def, TSqlDialect dialect, const QString &tableName = QString());

// The CREATE INDEX IF NOT EXISTS statements of the indexes 'def' declares, on 'tableName', each
// with the index's name.
struct TIndexStatement {
  QString name;
  QString sql;
};
QVector<TIndexStatement> IndexStatements(const TTableDef &def, TSqlDialect dialect, const QString &tableName);

// The ORDER BY list (without the keywords) of a history table's rows by time, ties by Id:
// "Idopont NULLS FIRST, Id" rising, "Idopont DESC NULLS LAST, Id DESC" falling. The null order is
// the time index's (IndexStatements): PostgreSQL reads that index for the order only when the
// query spells it, and SQLite takes the same text.
QString HistoryTimeOrder(TSqlDialect dialect, bool descending);

// Creates the table of 'table' from its data fields (and its declared indexes); false when the
// connection is closed or the statement failed (reported).
bool CreateTableFromFields(TSqlTable &table);
// Makes the database table match the data fields of 'table': creates it, adds missing columns,
// changes types and sizes (SQLite: by rebuilding the table in one transaction, keeping every ID),
// rebuilds a table without its key through "tmp_table". False when the connection is closed or a
// step failed (each failure reported).
bool SyncTableStructure(TSqlTable &table);
// The table names of the connection, system tables excluded. Throws EDatabaseError.
void GetDataTableNames(TConnection &connection, QStringList &names);

// Stations that start together on a new data store create the same tables, columns and indexes at
// the same moment, and the one that comes second finds its statement refused ("already exists",
// or a duplicate key in the server's catalogue). Runs the schema statement 'sql'; when it fails and
// 'inPlace' then finds its change made, by the other computer, that is no failure. Inside a
// PostgreSQL transaction ('inTransaction') the statement runs under a savepoint, so that its failure
// does not abort the statements after it. Throws the statement's EDatabaseError otherwise.
void ExecSchemaStep(TConnection &connection, const QString &sql, const std::function<bool()> &inPlace,
                    bool inTransaction = false);
// Whether the table, its column or the index exists now (names compared without regard to case).
bool TableExists(TConnection &connection, const QString &table);
bool ColumnExists(TConnection &connection, const QString &table, const QString &column);
bool IndexExists(TConnection &connection, const QString &index);
// SyncTableStructure, then open; whether the table is open (failures reported).
bool OpenTable(TSqlTable &table);

// Copies the current record of 'source' into the same-named fields of the record 'dest' is
// editing or inserting; skips missing, calculated, lookup and auto-increment fields and ignores a
// failure on any one field. Neither posts nor cancels.
void CopyRecordFields(TDataSet &dest, TDataSet &source);

// A date-time literal of the data store's dialect.
QString SqlDateLiteral(const QDateTime &dt);

// Closes 'connection' and replaces the value of parameter 'name' (first occurrence, case-sensitive)
// in its connection string; nothing else happens when the parameter is absent.
void SetConnectionParam(const QString &name, TConnection &connection, const QString &value);
QString ReplaceConnectionParam(const QString &connectionString, const QString &name, const QString &value);

// Upper case, every character other than 0-9 and A-Z replaced by '_'.
QString SanitizeIdentifier(const QString &text);

// The computer name; also kept in PcName().
QString GetPcName();
const QString &PcName();

// "v%d.%d.%d build %d" of the program's version; empty without version information.
QString GetVersionText();
// Last-write time of a file in UTC, not converted; invalid when the file is missing.
QDateTime GetFileDate(const QString &fileName);
// GetFileDate of the executable, "yyyy.MM.dd HH:mm".
QString GetExeDateText();

} // namespace tarvindo
