#include "Compaction.h"

#include "BackupRepair.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "IniFile.h"
#include "MailQueue.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace tarvindo {

QString CompactTimeColumn(const QStringList &columns) {
  for (const char *name : {"SendTime", "Idopont", "ATime"})
    for (const QString &c : columns)
      if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return c;
  return QString();
}

QString CompactWorkFile(const QString &pcName) {
  // The computer's name as a part of a file name.
  QString pc = pcName;
  for (QChar &c : pc)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
      c = QLatin1Char('_');
  const TDmVars &v = DmVars();
  return v.DataDir + QStringLiteral("TEMP") + pc + QLatin1Char('_') + v.DataDbName;
}

namespace {

QString Ident(const QString &name) {
  return QuoteIdent(name, TSqlDialect::SQLite);
}

// The first pass copies ranges of IDs sized so that each takes about this long: the station's
// events run between them, and a table of any size never holds the main thread for long.
constexpr qint64 SliceTargetMs = 100;
constexpr qint64 FirstSliceIds = 10000;
constexpr qint64 MinSliceIds = 1000;
constexpr qint64 MaxSliceIds = 1 << 24;

qint64 NextSliceIds(qint64 ids, qint64 elapsedMs) {
  if (elapsedMs < SliceTargetMs / 2)
    return std::min(ids * 2, MaxSliceIds);
  if (elapsedMs > SliceTargetMs * 2)
    return std::max(ids / 2, MinSliceIds);
  return ids;
}

// One table of the live file as the copy sees it.
struct TCopyTable {
  QString name;
  QString timeColumn;
  bool hasId = false;
  QVariant copiedUpToId; // the highest ID when the first pass began; null: none copied yet
  QVariant nextId;       // the lowest ID the first pass has still to copy; null: done
};

QStringList Column(TConnection &c, const QString &sql, const QVariantList &params = {}) {
  QStringList out;
  QSqlQuery q = c.Exec(sql, params);
  while (q.next())
    out.append(q.value(0).toString());
  return out;
}

QVariant Scalar(TConnection &c, const QString &sql, const QVariantList &params = {}) {
  QSqlQuery q = c.Exec(sql, params);
  return q.next() ? q.value(0) : QVariant();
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

  // Creates 'name' in the work file as the live file declares it, with its indexes: the copy fills
  // them as it goes, so no long index build is left for the end.
  TCopyTable Create(const QString &name) {
    const QStringList sql = Column(
        conn, QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = 'table' AND name = ?"), {name});
    if (sql.isEmpty())
      throw EDatabaseError(QStringLiteral("A tábla eltűnt: ") + name);
    conn.Exec(sql.first());
    for (const QString &index :
         Column(conn,
                QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                               "sql IS NOT NULL"),
                {name}))
      conn.Exec(index);
    TCopyTable t;
    t.name = name;
    const QStringList columns =
        Column(conn, QStringLiteral("SELECT name FROM pragma_table_info(?, 'src')"), {name});
    t.timeColumn = CompactTimeColumn(columns);
    t.hasId = columns.contains(QStringLiteral("ID"), Qt::CaseInsensitive);
    return t;
  }

  // First pass, for the tables that grow (a time column and an ID): the rows after the limit up to
  // the highest ID at this moment, slice by slice. Whole tables are small and wait for the last
  // pass, with every change made to them meanwhile.
  void BeginCopy(TCopyTable &t) {
    if (t.timeColumn.isEmpty() || !t.hasId)
      return;
    t.copiedUpToId = Scalar(conn, QStringLiteral("SELECT max(ID) FROM src.") + Ident(t.name));
    t.nextId = Scalar(conn, QStringLiteral("SELECT min(ID) FROM src.") + Ident(t.name));
  }
  // One slice: the rows after the limit among the next 'ids' IDs from t.nextId, which moves on (to
  // null once the first pass of the table is done).
  void CopySlice(TCopyTable &t, qint64 ids) {
    const qint64 from = t.nextId.toLongLong();
    const qint64 upTo = t.copiedUpToId.toLongLong();
    const qint64 to = upTo - from < ids ? upTo : from + ids - 1;
    conn.Exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1 WHERE ID >= ? AND ID <= ? AND %2 > ?")
                  .arg(Ident(t.name), Ident(t.timeColumn)),
              {from, to, limit});
    // Gaps in the IDs cost no empty slices.
    t.nextId =
        to >= upTo
            ? QVariant()
            : Scalar(conn,
                     QStringLiteral("SELECT min(ID) FROM src.%1 WHERE ID > ? AND ID <= ?").arg(Ident(t.name)),
                     {to, upTo});
  }

  // Last pass, with the live file held: what the first pass left.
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

  // The counters of the keys: ids of dropped rows are not handed out again.
  void FinishSchema() {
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

// Runs 'work' on a thread of its own while the station's events go on: copying or checking a
// file of hundreds of megabytes (on a shared folder, perhaps) would hold the main thread for
// minutes. False when the program began to quit meanwhile; the work has ended either way.
bool RunBesideEvents(const std::function<void()> &work) {
  std::atomic<bool> done = false;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    work();
    done = true;
  }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  // The loop also ends when the program quits.
  const bool finished = done;
  thread->wait();
  return finished;
}

const QString kQuitting = QStringLiteral("A tömörítés megszakadt: a program kilép.");

} // namespace

void TDataCompaction::CompactDat() {
  if (running)
    return;
  TFlagGuard runningGuard(running);
  const TDmVars &v = DmVars();
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (v.SqlServerMode || !dm)
    return;
  const QString live = v.DataDir + v.DataDbName;
  QString backup;
  bool copied = false;
  if (!RunBesideEvents([&] { copied = BackupFile(live, backup); })) {
    context.Errors.WErrorInfo(kQuitting);
    return;
  }
  if (!copied) {
    DiskFullWarning();
    return;
  }
  const QDate today = (clock ? clock() : QDateTime::currentDateTime()).date();
  const QDateTime limit(today.addMonths(-v.MonthsAfterCompact), QTime(0, 0));
  // Named after the computer: a work file is never another station's.
  const QString work = CompactWorkFile(PcName());
  TFlagGuard pause(context.Run.HistorySavingPaused);
  QString tableInHand;
  try {
    TCompactBuild build(live, work, limit);
    QList<TCopyTable> tables;
    const QStringList names = build.LiveTables();
    qint64 sliceIds = FirstSliceIds;
    QElapsedTimer sliceTime;
    for (int i = 0; i < names.size(); ++i) {
      tableInHand = names[i];
      context.Errors.WErrorInfo(QStringLiteral("Compact database. Table:") + tableInHand +
                                QStringLiteral(" - ") + QString::number(qRound(i * 100.0 / names.size())) +
                                QLatin1Char('%'));
      TCopyTable t = build.Create(tableInHand);
      build.BeginCopy(t);
      while (!t.nextId.isNull()) {
        sliceTime.start();
        build.CopySlice(t, sliceIds);
        sliceIds = NextSliceIds(sliceIds, sliceTime.elapsed());
        QCoreApplication::processEvents();
      }
      tables.append(t);
      // The station goes on running; a second call meanwhile returns at once.
      QCoreApplication::processEvents();
    }
    tableInHand.clear();
    // The new file is checked before the last pass, which holds the live file against the other
    // stations: they should not wait for the check.
    bool sound = false;
    int count = 0;
    QString failure;
    if (!RunBesideEvents([&] { sound = CheckDatabaseFile(work, count, failure); }))
      throw EDatabaseError(kQuitting);
    if (!sound)
      throw EDatabaseError(failure);
    // From here until the swap the live file is held: this station runs nothing else, another one
    // that writes waits, or fails and writes again into the new file; no row stays behind in the
    // old one.
    TConnection hold(QStringLiteral("CompactHold"));
    hold.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + live);
    hold.Open();
    hold.Exec(QStringLiteral("BEGIN IMMEDIATE"));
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
    dm->ConnectData.Close();
    RemoveCompanionFiles(live);
    if (!ReplaceFile(work, live)) {
      hold.Close();
      dm->ConnectData.Open();
      throw EDatabaseError(QStringLiteral("Az új adatfájl nem tehető a helyére: ") + work);
    }
    build.Keep();
    hold.Close();
    // Whatever is saved until the restart goes into the new file; the restart opens it otherwise.
    try {
      dm->ConnectData.Open();
    } catch (const EDatabaseError &) {
    }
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
