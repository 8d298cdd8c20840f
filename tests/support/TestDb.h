// Test databases: a SQLite file in a temporary folder, or a PostgreSQL database of its own on
// the server the test command starts (dropped again at the end).
#pragma once

#include "IniFile.h"
#include "ProgramDir.h"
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

// "host:port" of the test server, as the ini key SqlServerName takes it.
inline QString PgHostPort() {
  return qEnvironmentVariable("TARVINDO_TEST_PG_HOST") + QLatin1Char(':') +
         qEnvironmentVariable("TARVINDO_TEST_PG_PORT");
}

// The role the tests connect as.
inline QString PgUser() {
  return qEnvironmentVariable("TARVINDO_TEST_PG_USER", QStringLiteral("postgres"));
}

// "Data Source" (host:port) and "User ID" of the test server.
inline QString PgServerParams() {
  return QStringLiteral("Data Source=%1;User ID=%2").arg(PgHostPort(), PgUser());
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

// The data store the program makes for 'project' on a PostgreSQL server.
inline QString PgDataStoreName(const QString &project) {
  return QStringLiteral("kelscadadata_") + project.toLower();
}

inline void DropPgDataStore(const QString &project) {
  PgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDataStoreName(project) +
          QStringLiteral(" WITH (FORCE)"));
}

// Points the program's ini file at a data store on the test server for 'project' ("Name",
// "MsSql adat szerver", "SqlServerName", "SqlUser" of the section "Database") and drops the
// data store an earlier run may have left. Returns the data store's database name.
inline QString UsePgDataStore(const QString &project) {
  TIniFile ini(ProgramIniPath());
  const QString section = QStringLiteral("Database");
  ini.WriteString(section, QStringLiteral("Name"), project);
  ini.WriteString(section, QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
  ini.WriteString(section, QStringLiteral("SqlServerName"), PgHostPort());
  ini.WriteString(section, QStringLiteral("SqlUser"), PgUser());
  DropPgDataStore(project);
  return PgDataStoreName(project);
}

// The PostgreSQL database of this test program: created at first use; the test case's
// cleanupTestCase drops it with Drop(). With 'cLocale' a second one whose character classes are
// those of the "C" locale, as a production server may have them (the test cluster's own is
// C.UTF-8).
class TPgTestDatabase {
 public:
  static QString Name(bool cLocale = false) {
    QString &slot = Slot(cLocale);
    if (slot.isEmpty()) {
      const QString name = UniquePgName(cLocale ? "datac" : "data");
      PgAdmin(QStringLiteral("CREATE DATABASE ") + name +
              (cLocale ? QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                       : QString()));
      slot = name;
    }
    return slot;
  }
  static void Drop() {
    for (const bool cLocale : {false, true}) {
      QString &slot = Slot(cLocale);
      if (slot.isEmpty())
        continue;
      try {
        PgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + slot + QStringLiteral(" WITH (FORCE)"));
      } catch (const std::exception &e) {
        qWarning("test database %s not dropped: %s", qPrintable(slot), e.what());
      }
      slot.clear();
    }
  }

 private:
  static QString &Slot(bool cLocale) {
    static QString names[2];
    return names[cLocale ? 1 : 0];
  }
};

// One database for one test: kind "sqlite" (a file), "pg" (a schema of its own in the test
// program's database, dropped at the end) or "pg-c" (the same in the database of the "C" locale).
class TTestDb {
 public:
  explicit TTestDb(const QString &kind)
      : kind_(kind), conn_(std::make_unique<TConnection>(QStringLiteral("Test"))) {
    if (IsPg()) {
      schema_ = UniquePgName("s");
      conn_->SetConnectionString(
          QStringLiteral("Driver=QPSQL;") + PgServerParams() + QStringLiteral(";Initial Catalog=") +
          TPgTestDatabase::Name(kind == QLatin1String("pg-c")) + QStringLiteral(";Connect Timeout=3"));
      conn_->Open();
      conn_->Exec(QStringLiteral("CREATE SCHEMA ") + schema_);
      conn_->Exec(QStringLiteral("SET search_path TO ") + schema_);
      connectionString_ =
          conn_->ConnectionString() + QStringLiteral(";Options=options=-csearch_path=") + schema_;
    } else {
      connectionString_ =
          QStringLiteral("Driver=QSQLITE;Data Source=") + dir_.filePath(QStringLiteral("t.db"));
      conn_->SetConnectionString(connectionString_);
      conn_->Open();
    }
  }
  ~TTestDb() {
    if (!schema_.isEmpty()) {
      try {
        conn_->Exec(QStringLiteral("DROP SCHEMA ") + schema_ + QStringLiteral(" CASCADE"));
      } catch (...) {
      }
    }
  }
  TConnection &Conn() { return *conn_; }
  // A connection string that reaches the same database (and schema) from another connection.
  QString ConnectionString() const { return connectionString_; }
  TSqlDialect Dialect() const { return conn_->Dialect(); }
  bool IsPg() const { return kind_.startsWith(QLatin1String("pg")); }
  QString Dir() const { return dir_.path(); }

 private:
  QString kind_;
  QTemporaryDir dir_;
  QString schema_;
  QString connectionString_;
  std::unique_ptr<TConnection> conn_;
};

} // namespace tarvindo::test

// In a test function with a "kind" column: skips (or fails under CI) a PostgreSQL row without a server.
#define TARVINDO_NEED_BACKEND(kind)                                                                          \
  do {                                                                                                       \
    if ((kind).startsWith(QLatin1String("pg")) && !tarvindo::test::PgAvailable()) {                          \
      if (qEnvironmentVariableIsSet("CI"))                                                                   \
        QFAIL("TARVINDO_TEST_PG_HOST is not set");                                                           \
      QSKIP("no PostgreSQL test server (TARVINDO_TEST_PG_HOST)");                                            \
    }                                                                                                        \
  } while (0)
