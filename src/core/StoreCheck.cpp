#include "StoreCheck.h"

#include "ErrorLog.h"

#include <QFile>

#include <mutex>

#include <sqlite3.h>

namespace tarvindo {

// The worker's handle, so that the object's end can interrupt a long check of a large store.
struct TStoreCheck::TShared {
  std::mutex mutex;
  sqlite3 *db = nullptr;
  bool cancelled = false;
};

namespace {

// How long the check waits for a writer's lock before it leaves the file to the next check.
constexpr int kBusyTimeoutMs = 10000;
// At most this many findings of a damaged file are quoted.
constexpr int kMaxFindings = 5;

bool DamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool BusyCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// What the check of every table found: SQLITE_DONE and the findings other than "ok" (at most
// kMaxFindings), or the code of the statement that failed.
struct TFindings {
  int Code = SQLITE_DONE;
  QStringList Lines;
};

// Runs 'sql' and adds its rows other than "ok" to 'f'; false when it failed ('f.Code' says how).
bool Collect(sqlite3 *db, const QByteArray &sql, TFindings &f, QStringList *rows = nullptr) {
  sqlite3_stmt *stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
      break;
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    if (rows)
      rows->append(line);
    else if (line != QLatin1String("ok") && f.Lines.size() < kMaxFindings)
      f.Lines.append(line);
  }
  sqlite3_finalize(stmt);
  f.Code = rc;
  return rc == SQLITE_DONE;
}

// The quick check one table at a time, each in a read of its own: a writer of the station (the
// files use a rollback journal, where a reader keeps writers out) waits for one table at most,
// never for the whole file.
TFindings CheckTables(sqlite3 *db) {
  TFindings f;
  QStringList tables;
  if (!Collect(db, QByteArrayLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), f, &tables))
    return f;
  for (const QString &table : std::as_const(tables)) {
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!Collect(db, "PRAGMA quick_check('" + quoted.toUtf8() + "')", f))
      return f;
  }
  return f;
}

} // namespace

TStoreCheck::TStoreCheck(TFiles files, TDamaged damaged, TErrorChannel &errors, QObject *parent)
    : QObject(parent), files(std::move(files)), damaged(std::move(damaged)), errors(errors) {
  connect(&timer, &QTimer::timeout, this, &TStoreCheck::CheckNow);
}

TStoreCheck::~TStoreCheck() {
  if (shared) {
    std::lock_guard lock(shared->mutex);
    shared->cancelled = true;
    if (shared->db)
      sqlite3_interrupt(shared->db);
  }
  Join();
}

void TStoreCheck::Join() {
  if (worker.joinable())
    worker.join();
}

void TStoreCheck::Start(int intervalMs) {
  timer.start(intervalMs);
  CheckNow();
}

void TStoreCheck::CheckNow() {
  if (Running())
    return;
  Join();
  std::vector<TStoreFile> list = files ? files() : std::vector<TStoreFile>();
  if (list.empty()) {
    emit Checked();
    return;
  }
  finished = false;
  shared = std::make_shared<TShared>();
  worker = std::thread([this, list = std::move(list), state = shared] {
    std::vector<TVerdict> verdicts;
    for (const TStoreFile &file : list) {
      TVerdict v{file, QString(), false, false};
      sqlite3 *db = nullptr;
      const QByteArray path = QFile::encodeName(file.Path);
      int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
      {
        std::lock_guard lock(state->mutex);
        if (state->cancelled) {
          sqlite3_close(db);
          return;
        }
        state->db = db;
      }
      if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        const TFindings f = CheckTables(db);
        rc = f.Code;
        if (rc == SQLITE_DONE) {
          v.Damaged = !f.Lines.isEmpty();
          v.Words = v.Damaged ? f.Lines.join(QStringLiteral("; ")) : QStringLiteral("ok");
        } else {
          v.Damaged = DamageCode(rc) || DamageCode(sqlite3_extended_errcode(db));
          v.Busy = BusyCode(rc);
          v.Words = QString::fromUtf8(sqlite3_errmsg(db));
        }
      } else {
        v.Damaged = DamageCode(rc);
        v.Busy = BusyCode(rc);
        v.Words = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
      }
      {
        std::lock_guard lock(state->mutex);
        state->db = nullptr;
        if (state->cancelled) {
          sqlite3_close(db);
          return;
        }
      }
      sqlite3_close(db);
      verdicts.push_back(std::move(v));
    }
    QMetaObject::invokeMethod(
        this, [this, verdicts] { Deliver(verdicts); }, Qt::QueuedConnection);
  });
}

void TStoreCheck::Deliver(const std::vector<TVerdict> &verdicts) {
  finished = true;
  Join();
  for (const TVerdict &v : verdicts) {
    if (v.Damaged) {
      if (damaged)
        damaged(v.File, v.Words);
    } else if (!v.Busy && !v.Words.isEmpty() && v.Words != QLatin1String("ok")) {
      errors.ReportGrave(QStringLiteral("Az adatbázis ellenőrzése nem sikerült: ") + v.File.Path +
                         QStringLiteral("\r\r") + v.Words);
    }
  }
  emit Checked();
}

} // namespace tarvindo
