// The keys of the tables whose names are built from ids (history "Saved", stacks "stackt", forms
// "Urlap" and "UrlapFilter" + id) count on from the largest id. Older versions made them with
// SQLite's AUTOINCREMENT, whose counter every insert looks up among the counters of all such
// tables: a pass of thousands of history rows cost in proportion to the number of tables for each
// row. Each such table is made again once, at the first start after the update, with every row
// and id. (A compaction copies every table too, but it comes only when the file has grown large,
// while a small file with many tables pays the same per row.)
//
// PostgreSQL keeps its identity columns: each draws on a sequence of its own, whose cost does not
// grow with the number of tables, and its ids rise as SQLite's do; a rolled back or deleted id is
// not handed out again, which no reader of these tables minds.
#include "DmStartUp.h"

#include "Dm.h"
#include "Schema.h"

#include <QRegularExpression>

namespace tarvindo {

namespace {

struct TOldTable {
  QString name;
  QString sql;
  QStringList indexes; // their CREATE statements
};

QList<TOldTable> TablesWithCounters(TConnection &data) {
  static const QRegularExpression numbered(QStringLiteral("^(saved|stackt|urlap|urlapfilter)[0-9]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
  QList<TOldTable> out;
  QSqlQuery q = data.Exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql "
                                         "LIKE '%AUTOINCREMENT%' ORDER BY name"));
  while (q.next()) {
    const QString name = q.value(0).toString();
    if (numbered.match(name).hasMatch())
      out.append({name, q.value(1).toString(), {}});
  }
  if (out.isEmpty())
    return out;
  // One read for all: a query per table would read the whole schema each time.
  QHash<QString, QStringList> indexes;
  QSqlQuery ix = data.Exec(
      QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
  while (ix.next())
    indexes[ix.value(0).toString().toLower()].append(ix.value(1).toString());
  for (TOldTable &t : out)
    t.indexes = indexes.value(t.name.toLower());
  return out;
}

// The table made again under its own name without the counter, with the same columns, rows, ids
// and indexes; the rows wait in a temporary table meanwhile. (Renaming the new table into place
// instead would make SQLite read every table's statement at each rename.) The counter's row in
// sqlite_sequence goes with the old table.
void Rebuild(TConnection &data, const TOldTable &t) {
  static const QRegularExpression counter(QStringLiteral("PRIMARY\\s+KEY\\s+AUTOINCREMENT"),
                                          QRegularExpression::CaseInsensitiveOption);
  QString create = t.sql;
  create.replace(counter, QStringLiteral("PRIMARY KEY"));
  const QString table = QStringLiteral("main.") + QuoteIdent(t.name, TSqlDialect::SQLite);
  const QString rows = QStringLiteral("temp.\"key_upgrade_rows\"");
  data.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + rows);
  data.Exec(QStringLiteral("CREATE TEMP TABLE \"key_upgrade_rows\" AS SELECT * FROM ") + table);
  data.Exec(QStringLiteral("DROP TABLE ") + table);
  data.Exec(create);
  data.Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, rows));
  data.Exec(QStringLiteral("DROP TABLE ") + rows);
  for (const QString &index : t.indexes)
    data.Exec(index);
}

} // namespace

void UpgradeNumberedTableKeys(TDm &dm, const TStartUpHooks &hooks) {
  TConnection &data = dm.ConnectData;
  if (!data.Connected() || data.Dialect() != TSqlDialect::SQLite)
    return;
  if (TablesWithCounters(data).isEmpty())
    return;
  // The write lock first: another station that holds the file leaves the whole step to the next
  // start, rather than failing table by table.
  try {
    data.Exec(QStringLiteral("BEGIN IMMEDIATE"));
  } catch (const EDatabaseError &e) {
    StartUpError(hooks, QStringLiteral("A számozott táblák kulcsának átalakítása a következő indításkor "
                                       "folytatódik: ") +
                            e.Message());
    return;
  }
  try {
    // Read again under the lock: another station may have done it meanwhile.
    for (const TOldTable &t : TablesWithCounters(data)) {
      data.Exec(QStringLiteral("SAVEPOINT key_upgrade"));
      try {
        Rebuild(data, t);
        data.Exec(QStringLiteral("RELEASE key_upgrade"));
      } catch (const EDatabaseError &e) {
        // This table keeps its counter and works as before; the others go on.
        data.Exec(QStringLiteral("ROLLBACK TO key_upgrade"));
        data.Exec(QStringLiteral("RELEASE key_upgrade"));
        StartUpError(hooks, QStringLiteral("A tábla kulcsa nem alakítható át: ") + t.name +
                                QStringLiteral("\r\n") + e.Message());
      }
    }
    data.Exec(QStringLiteral("COMMIT"));
  } catch (const EDatabaseError &e) {
    if (data.InTransaction()) {
      try {
        data.Exec(QStringLiteral("ROLLBACK"));
      } catch (const EDatabaseError &) {
        // The connection went: nothing of the step was committed.
      }
    }
    StartUpError(hooks, QStringLiteral("A számozott táblák kulcsának átalakítása a következő indításkor "
                                       "folytatódik: ") +
                            e.Message());
  }
}

} // namespace tarvindo
