#include "Compaction.h"

#include "BackupRepair.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "MailQueue.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

namespace tarvindo {

QString CompactTimeColumn(const QStringList &columns) {
  for (const char *name : {"SendTime", "Idopont", "ATime"})
    for (const QString &c : columns)
      if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return c;
  return QString();
}

namespace {

QString Ident(const QString &name) {
  return QuoteIdent(name, TSqlDialect::SQLite);
}

// Clears a flag when the scope ends, however it ends.
struct TFlagScope {
  bool &flag;
  explicit TFlagScope(bool &f) : flag(f) { flag = true; }
  ~TFlagScope() { flag = false; }
};

// One table of the live file as the copy sees it.
struct TCopyTable {
  QString name;
  QString timeColumn;
  bool hasId = false;
  QVariant copiedUpToId; // the highest ID of the first pass; null: none copied yet
};

QStringList Column(TConnection &c, const QString &sql, const QVariantList &params = {}) {
  QStringList out;
  QSqlQuery q = c.Exec(sql, params);
  while (q.next())
    out.append(q.value(0).toString());
  return out;
}

// The new data store in the making: the work file, the live file attached as "src".
class TCompactBuild {
 public:
  TCompactBuild(const QString &live, const QString &work, const QDateTime &limit)
      : work(work), limit(DateTimeStorageText(limit)), conn(QStringLiteral("CompactConnection")) {
    QFile::remove(work);
    RemoveCompanionFiles(work);
    conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + work);
    conn.Open();
    // A file name is a value, never part of the statement.
    conn.Exec(QStringLiteral("ATTACH DATABASE ? AS src"), {live});
  }
  ~TCompactBuild() {
    conn.Close();
    if (!kept) {
      QFile::remove(work);
      RemoveCompanionFiles(work);
    }
  }

  QStringList LiveTables() {
    return Column(conn, QStringLiteral("SELECT name FROM src.sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
  }

  // Creates 'name' in the work file as the live file declares it.
  TCopyTable Create(const QString &name) {
    const QStringList sql = Column(
        conn, QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = 'table' AND name = ?"), {name});
    if (sql.isEmpty())
      throw EDatabaseError(QStringLiteral("A tábla eltűnt: ") + name);
    conn.Exec(sql.first());
    TCopyTable t;
    t.name = name;
    const QStringList columns =
        Column(conn, QStringLiteral("SELECT name FROM pragma_table_info(?, 'src')"), {name});
    t.timeColumn = CompactTimeColumn(columns);
    t.hasId = columns.contains(QStringLiteral("ID"), Qt::CaseInsensitive);
    return t;
  }

  // First pass, for the tables that grow (a time column and an ID): the rows after the limit up
  // to the highest ID at this moment. Whole tables are small and wait for the last pass, with
  // every change made to them meanwhile.
  void Copy(TCopyTable &t) {
    if (t.timeColumn.isEmpty() || !t.hasId)
      return;
    {
      QSqlQuery q = conn.Exec(QStringLiteral("SELECT max(ID) FROM src.") + Ident(t.name));
      t.copiedUpToId = q.next() ? q.value(0) : QVariant();
    }
    if (t.copiedUpToId.isNull())
      return;
    conn.Exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1 WHERE %2 > ? AND ID <= ?")
                  .arg(Ident(t.name), Ident(t.timeColumn)),
              {limit, t.copiedUpToId});
  }

  // Last pass, with nothing else running: what the first pass left.
  void Finish(const TCopyTable &t) {
    QString sql = QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1").arg(Ident(t.name));
    QVariantList params;
    QStringList where;
    if (!t.timeColumn.isEmpty()) {
      where.append(Ident(t.timeColumn) + QStringLiteral(" > ?"));
      params.append(limit);
    }
    if (!t.copiedUpToId.isNull()) {
      where.append(QStringLiteral("ID > ?"));
      params.append(t.copiedUpToId);
    }
    if (!where.isEmpty())
      sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    conn.Exec(sql, params);
  }

  // The indexes and the counters of the keys: ids of dropped rows are not handed out again.
  void FinishSchema() {
    for (const QString &sql : Column(conn, QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = "
                                                          "'index' AND sql IS NOT NULL")))
      conn.Exec(sql);
    if (!Column(conn, QStringLiteral("SELECT name FROM src.sqlite_master WHERE name = 'sqlite_sequence'"))
             .isEmpty() &&
        !Column(conn, QStringLiteral("SELECT name FROM main.sqlite_master WHERE name = 'sqlite_sequence'"))
             .isEmpty()) {
      conn.Exec(QStringLiteral("DELETE FROM main.sqlite_sequence"));
      conn.Exec(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM src.sqlite_sequence"));
    }
    conn.Exec(QStringLiteral("DETACH DATABASE src"));
    conn.Close();
  }

  void Keep() { kept = true; }
  TConnection &Connection() { return conn; }

 private:
  QString work;
  QString limit;
  TConnection conn;
  bool kept = false;
};

} // namespace

void TDataCompaction::CompactDat() {
  if (running)
    return;
  TFlagScope runningScope(running);
  const TDmVars &v = DmVars();
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (v.SqlServerMode || !dm)
    return;
  const QString live = v.DataDir + v.DataDbName;
  QString backup;
  if (!BackupFile(live, backup)) {
    DiskFullWarning();
    return;
  }
  const QDate today = (clock ? clock() : QDateTime::currentDateTime()).date();
  const QDateTime limit(today.addMonths(-v.MonthsAfterCompact), QTime(0, 0));
  const QString work = v.DataDir + QStringLiteral("TEMP") + v.DataDbName;
  TFlagScope pause(context.Run.HistorySavingPaused);
  QString tableInHand;
  try {
    TCompactBuild build(live, work, limit);
    QList<TCopyTable> tables;
    const QStringList names = build.LiveTables();
    for (int i = 0; i < names.size(); ++i) {
      tableInHand = names[i];
      context.Errors.WErrorInfo(QStringLiteral("Compact database. Table:") + tableInHand +
                                QStringLiteral(" - ") + QString::number(qRound(i * 100.0 / names.size())) +
                                QLatin1Char('%'));
      TCopyTable t = build.Create(tableInHand);
      build.Copy(t);
      tables.append(t);
      // The station goes on running; a second call meanwhile returns at once.
      QCoreApplication::processEvents();
    }
    // From here on nothing else runs until the swap.
    for (const QString &name : build.LiveTables()) {
      tableInHand = name;
      auto it =
          std::find_if(tables.begin(), tables.end(), [&](const TCopyTable &t) { return t.name == name; });
      if (it == tables.end())
        build.Finish(build.Create(name));
      else
        build.Finish(*it);
    }
    tableInHand.clear();
    build.FinishSchema();
    int count = 0;
    QString failure;
    if (!CheckDatabaseFile(work, count, failure))
      throw EDatabaseError(failure);
    dm->ConnectData.Close();
    RemoveCompanionFiles(live);
    if (!ReplaceFile(work, live)) {
      dm->ConnectData.Open();
      throw EDatabaseError(QStringLiteral("Az új adatfájl nem tehető a helyére: ") + work);
    }
    build.Keep();
    // Whatever is saved until the restart goes into the new file.
    dm->ConnectData.Open();
  } catch (const EDatabaseError &e) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba compact adatbázis létrehozásakor. ") + e.Message() +
                              QStringLiteral("  TableName: ") + tableInHand);
    return;
  }
  context.Errors.WErrorInfo(QStringLiteral("Adatbázis tömörítve, a régi adatok mentése: ") + backup);
  if (restart)
    restart();
}

void TDataCompaction::DiskFullWarning() {
  try {
    TDm &dm = *context.Data->Dm();
    TDataSet &email = dm.DataSet(QStringLiteral("EmailT"));
    if (!email.Active())
      email.Open();
    const QString recipient =
        TIniFile(ProgramIniPath())
            .ReadString(QStringLiteral("Database"), QLatin1String(DiskFullEmailKey), QString());
    if (email.IsEmpty() && !recipient.isEmpty()) {
      email.Append();
      email.FieldByName("Uzenet").SetAsString(QStringLiteral("A lemez megtelt ! ") + DmVars().ProjectDbName);
      email.FieldByName("ToAddr").SetAsString(recipient);
      email.Post();
    } else {
      email.First();
    }
    if (email.IsEmpty()) {
      context.Errors.WErrorInfo(QStringLiteral("A lemez megtelt, de nincs kinek szólni: a \"") +
                                QLatin1String(DiskFullEmailKey) + QStringLiteral("\" beállítás üres."));
      return;
    }
    // The mail is composed from the row in hand, not from whatever row the schedules were at.
    TDataSet &row = dm.DataSet(QStringLiteral("EmailTimeT"));
    if (!row.Active())
      row.Open();
    row.Append();
    CopyRecordFields(row, email);
    row.Post();
    mail.MakeEmail(
        QString(42, QLatin1Char('*')) +
        QStringLiteral(" \r\nA lemez megtelt. Vagy egyéb probléma miatt nem lehetett elészíteni az "
                       "adatok karbantartását.") +
        QString(58, QLatin1Char('*')));
    row.Delete();
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba compact adatbázis létrehozásakor. ") +
                              CurrentExceptionText());
  }
}

} // namespace tarvindo
