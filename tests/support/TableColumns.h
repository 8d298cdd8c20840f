// The columns of a table as the schema tests compare them, read back from SQLite or PostgreSQL
// with their types in one vocabulary.
#pragma once

#include "SqlDataSet.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace tarvindo::test {

struct TColumn {
  QString name;
  QString type; // normalised: "varchar(n)", "integer", "float", "boolean", "datetime", "text", "blob", "key"
  bool operator==(const TColumn &o) const { return name == o.name && type == o.type; }
};

// The columns of 'table' on 'c' in their order, names in lower case. An integer primary key and a
// PostgreSQL identity column are "key"; PostgreSQL's types are named as SQLite's declarations name them.
inline QList<TColumn> TableColumns(TConnection &c, const QString &table) {
  QList<TColumn> out;
  if (c.Dialect() == TSqlDialect::SQLite) {
    QSqlQuery q = c.Exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next()) {
      QString t = q.value(2).toString().toLower();
      if (q.value(5).toInt() == 1 && t == QLatin1String("integer"))
        t = QStringLiteral("key");
      out.append({q.value(1).toString().toLower(), t});
    }
    return out;
  }
  QSqlQuery q = c.Exec(QStringLiteral("SELECT column_name, data_type, character_maximum_length, is_identity "
                                      "FROM information_schema.columns WHERE table_name = ? "
                                      "AND table_schema = current_schema() ORDER BY ordinal_position"),
                       {table.toLower()});
  while (q.next()) {
    const QString t = q.value(1).toString();
    QString n = t;
    if (q.value(3).toString() == QLatin1String("YES"))
      n = QStringLiteral("key");
    else if (t == QLatin1String("character varying"))
      n = QStringLiteral("varchar(%1)").arg(q.value(2).toInt());
    else if (t == QLatin1String("double precision"))
      n = QStringLiteral("float");
    else if (t.startsWith(QLatin1String("timestamp")))
      n = QStringLiteral("datetime");
    else if (t == QLatin1String("bytea"))
      n = QStringLiteral("blob");
    out.append({q.value(0).toString(), n});
  }
  return out;
}

} // namespace tarvindo::test
