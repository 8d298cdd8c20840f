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
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql =
            QByteArrayLiteral("PRAGMA quick_check(") + QByteArray::number(kMaxFindings) + ')';
        rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        QStringList findings;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
          rc = sqlite3_step(stmt);
          if (rc == SQLITE_ROW)
            findings << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE) {
          v.Damaged = findings != QStringList{QStringLiteral("ok")};
          v.Words = findings.join(QStringLiteral("; "));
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
