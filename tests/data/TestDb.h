// Test databases: a SQLite file in a temporary folder, or a PostgreSQL database of its own on
// the server the test command starts (dropped again at the end).
#pragma once

#include "SqlDataSet.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace tarvindo::test {

inline bool PgAvailable() {
  return !qEnvironmentVariableIsEmpty("TARVINDO_TEST_PG_HOST");
}

// "Data Source" (host:port) and "User ID" of the test server.
inline QString PgServerParams() {
  return QStringLiteral("Data Source=%1:%2;User ID=%3")
      .arg(qEnvironmentVariable("TARVINDO_TEST_PG_HOST"), qEnvironmentVariable("TARVINDO_TEST_PG_PORT"),
           qEnvironmentVariable("TARVINDO_TEST_PG_USER", QStringLiteral("postgres")));
}

// Runs statements on the server's maintenance database.
inline void PgAdmin(const QString &sql) {
  TConnection admin(QStringLiteral("admin"));
  admin.SetConnectionString(QStringLiteral("Driver=QPSQL;") + PgServerParams() +
                            QStringLiteral(";Initial Catalog=postgres;Connect Timeout=3"));
  admin.Open();
  admin.Exec(sql);
}

inline QString UniquePgName(const char *what) {
  static QAtomicInt serial;
  return QStringLiteral("tarvindo_%1_%2_%3")
      .arg(QLatin1String(what))
      .arg(QCoreApplication::applicationPid())
      .arg(serial.fetchAndAddRelaxed(1));
}

// One database for one test: kind "sqlite" or "pg".
class TTestDb {
 public:
  explicit TTestDb(const QString &kind)
      : kind_(kind), conn_(std::make_unique<TConnection>(QStringLiteral("Test"))) {
    if (kind == QLatin1String("pg")) {
      pgName_ = UniquePgName("data");
      PgAdmin(QStringLiteral("CREATE DATABASE ") + pgName_);
      conn_->SetConnectionString(QStringLiteral("Driver=QPSQL;") + PgServerParams() +
                                 QStringLiteral(";Initial Catalog=") + pgName_ +
                                 QStringLiteral(";Connect Timeout=3"));
    } else {
      conn_->SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                 dir_.filePath(QStringLiteral("t.db")));
    }
    conn_->Open();
  }
  ~TTestDb() {
    conn_.reset();
    if (!pgName_.isEmpty()) {
      try {
        PgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_ + QStringLiteral(" WITH (FORCE)"));
      } catch (...) {
      }
    }
  }
  TConnection &Conn() { return *conn_; }
  TSqlDialect Dialect() const { return conn_->Dialect(); }
  bool IsPg() const { return kind_ == QLatin1String("pg"); }
  QString Dir() const { return dir_.path(); }

 private:
  QString kind_;
  QTemporaryDir dir_;
  QString pgName_;
  std::unique_ptr<TConnection> conn_;
};

} // namespace tarvindo::test

// In a test function with a "kind" column: skips (or fails under CI) a PostgreSQL row without a server.
#define TARVINDO_NEED_BACKEND(kind)                                                                          \
  do {                                                                                                       \
    if ((kind) == QLatin1String("pg") && !tarvindo::test::PgAvailable()) {                                   \
      if (qEnvironmentVariableIsSet("CI"))                                                                   \
        QFAIL("TARVINDO_TEST_PG_HOST is not set");                                                           \
      QSKIP("no PostgreSQL test server (TARVINDO_TEST_PG_HOST)");                                            \
    }                                                                                                        \
  } while (0)
