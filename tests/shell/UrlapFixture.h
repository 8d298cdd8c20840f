// What the form tests start from: a project file with the forms' tables made, and a data store open.
#pragma once

#include "Dm.h"
#include "Schema.h"
#include "TestDb.h"

#include <QDir>
#include <QString>

namespace tarvindo::test {

// The project file "p.db" in 'dir' with `UrLapT` and `UrLapListT` made, and the data store of 'db'
// open; false when a table could not be made.
inline bool OpenFormProject(TDm &dm, const QString &dir, const TTestDb &db) {
  dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + QDir(dir).filePath("p.db"));
  dm.Connection.Open();
  for (const char *t : {"UrLapT", "UrLapListT"})
    if (!SyncTableStructure(dm.Table(QString::fromLatin1(t))))
      return false;
  dm.ConnectData.SetConnectionString(db.ConnectionString());
  dm.ConnectData.Open();
  return true;
}

} // namespace tarvindo::test
