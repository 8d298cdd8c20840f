// A project started by the data module in a temporary program folder: SQLite project and data
// files, the program's error channel collected.
#pragma once

#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace tarvindo::test {

struct TStartedProject {
  QTemporaryDir dir;
  std::unique_ptr<TDm> dm;
  QStringList errors;

  TStartedProject() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    DmVars() = TDmVars();
    ErrorChannel().SetErrorLineHook([this](const QString &t) { errors.append(t); });
    dm = std::make_unique<TDm>();
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    if (!DataModuleCreate(*dm, hooks))
      qFatal("the data module did not start");
    errors.clear();
  }
  ~TStartedProject() {
    dm.reset();
    ErrorChannel().SetErrorLineHook({});
    SetProgramDir(QString());
  }
  TStartedProject(const TStartedProject &) = delete;
  TStartedProject &operator=(const TStartedProject &) = delete;

  QString Errors() const { return errors.join(QLatin1Char('\n')); }
  QVariant Scalar(TConnection &c, const QString &sql, const QVariantList &params = {}) {
    QSqlQuery q = c.Exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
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
