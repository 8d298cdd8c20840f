// A project started by the data module in a temporary program folder: SQLite project and data
// files (or the data store on the PostgreSQL test server), the program's error channel collected.
#pragma once

#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace tarvindo::test {

struct TStartedProject {
  // What runs on the data module before its start-up: the handlers the main window attaches.
  using TAttach = std::function<void(TDm &, TStartUpHooks &)>;

  QTemporaryDir dir;
  std::unique_ptr<TDm> dm;
  QStringList errors;
  // The project's name when its data store is on the test server.
  QString pgProject;

  // 'kind' "pg": the data store on the PostgreSQL test server (the caller checks that one runs).
  explicit TStartedProject(TAttach attach = {}, const QString &kind = QStringLiteral("sqlite")) {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    if (kind.startsWith(QLatin1String("pg"))) {
      pgProject = UniquePgName("proj");
      UsePgDataStore(pgProject);
    }
    ErrorChannel().SetErrorLineHook([this](const QString &t) { errors.append(t); });
    Start(attach);
  }
  ~TStartedProject() {
    dm.reset();
    if (!pgProject.isEmpty()) {
      try {
        DropPgDataStore(pgProject);
      } catch (const std::exception &e) {
        qWarning("data store of %s not dropped: %s", qPrintable(pgProject), e.what());
      }
    }
    ErrorChannel().SetErrorLineHook({});
    SetProgramDir(QString());
  }
  // Ends the data module and starts a new one on the same files.
  void Restart(TAttach attach = {}) {
    dm.reset();
    Start(attach);
  }
  void Start(const TAttach &attach) {
    DmVars() = TDmVars();
    dm = std::make_unique<TDm>();
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    if (attach)
      attach(*dm, hooks);
    if (!DataModuleCreate(*dm, hooks))
      qFatal("the data module did not start");
    errors.clear();
  }
  TStartedProject(const TStartedProject &) = delete;
  TStartedProject &operator=(const TStartedProject &) = delete;

  QString Errors() const { return errors.join(QLatin1Char('\n')); }
  QVariant Scalar(TConnection &c, const QString &sql, const QVariantList &params = {}) {
    QSqlQuery q = c.Exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
  }
  // A row of the project's Controls with exactly 'columns'; its ID.
  int InsertControl(const QVariantMap &columns) {
    QStringList names, marks;
    QVariantList values;
    for (auto c = columns.begin(); c != columns.end(); ++c) {
      names << c.key();
      marks << QStringLiteral("?");
      values << c.value();
    }
    dm->Connection.Exec(QStringLiteral("INSERT INTO Controls (%1) VALUES (%2)")
                            .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                        values);
    return Scalar(dm->Connection, QStringLiteral("SELECT max(ID) FROM Controls")).toInt();
  }
  // The first column of a query's rows, as texts.
  QStringList Texts(TConnection &c, const QString &sql) {
    QStringList out;
    QSqlQuery q = c.Exec(sql);
    while (q.next())
      out.append(q.value(0).toString());
    return out;
  }
};

} // namespace tarvindo::test
