// Unit variables of the data module: set by the connections phase of the start-up, read by the
// schema machinery, backup and compaction, undo, save-as and history saving.
#pragma once

#include <QString>

namespace tarvindo {

struct TDmVars {
  QString DataDir; // folder of the project database and data store, with '/'
  QString ProjectDbName = QStringLiteral("Tarvindo.db"); // file name only
  QString DataDbName = QStringLiteral("TarvindoData.db");
  QString UndoDbName;
  qint64 MaxDataSize = 536870912; // bytes: above this the periodic duties compact the data store
  int MonthsAfterCompact = 3;
  bool SqlServerMode = false; // the data store is a PostgreSQL database
  QString SqlDbName = QStringLiteral("KelScadaData");
  QString SqlServerName; // host, or host:port
  QString SqlUser;       // the role standing for "sa"
  QString SaPwd;         // never logged or shown
  bool VersionChanged = false;
};

// The one instance of the run.
TDmVars &DmVars();

} // namespace tarvindo
