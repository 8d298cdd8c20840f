// Rows of a SQLite connection read straight from the library under Qt's driver: the values land in
// the dataset's records without passing through the driver's own row of variants, and texts are
// read in the file's UTF-8 rather than converted to UTF-16 by SQLite first. The values are those
// Qt's driver gives: integers as 64-bit, reals as double, texts as QString, blobs as QByteArray and
// a null as a null QString variant.
#pragma once

#include "DataSet.h"

#include <QSqlDatabase>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvindo {

// The SQLite handle of an open Qt connection; nullptr for any other driver or a closed connection.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

// Binds one value to parameter 'at' (from 1) the way Qt's driver binds it, so that a statement
// matches the same rows by either road. Texts and blobs are bound without a copy: 'v' must outlive
// the statement's run. SQLite's result code.
int BindSqliteValue(sqlite3_stmt *stmt, int at, const QVariant &v);

// Registers the SQL function FoldCase(x) on 'db': a text folded as the case-insensitive lookups of
// the data layer fold it (CaseFold.h), any other value unchanged. False when SQLite refused.
bool RegisterFoldCase(sqlite3 *db);

// Runs the query 'sql' on 'db' with 'params' bound in order (bound as Qt's driver binds them) and
// stores column c of each row into field fieldOfColumn[c] of out[n], out[n+1], ... (records of
// 'nFields' fields, created when 'out' is too short, otherwise overwritten). Returns the new count.
// The statement is finished before the call returns, so it holds no lock and no reference into the
// connection. Throws EDatabaseError with SQLite's message and the statement.
size_t ReadSqliteRows(sqlite3 *db, const QString &sql, const QVariantList &params,
                      const QVector<int> &fieldOfColumn, int nFields, std::vector<TRecord> &out, size_t n);

} // namespace tarvindo
