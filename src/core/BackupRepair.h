// Backup and repair of the database files: numbered copies in a "BACKUP" folder beside a file,
// and the repair of a damaged SQLite file with the sqlite3 command-line tool, which ends with a
// restart of the program.
#pragma once

#include "Schema.h"

#include <QString>

namespace tarvindo {

class IBackupRepair {
 public:
  virtual ~IBackupRepair() = default;
  // The database repair of the start-up asked for a restart.
  virtual bool RepairRestartPending() = 0;
  // Numbered copy of 'fileName' in the BACKUP folder beside it; 'backupPath' gets its path.
  virtual bool BackupFile(const QString &fileName, QString &backupPath) = 0;
  // What the repairs of the start before the restart did (one line), once; empty when nothing is
  // to be told, or while this start's own repair waits for its restart.
  virtual QString TakeRepairReport() { return QString(); }
};

// Copies 'fileName' to the folder "BACKUP" beside it (created with its parents when missing), as
// the name without its extension, the first number from 1 without a file, and the extension:
// Kazan.db becomes BACKUP/Kazan1.db, then BACKUP/Kazan2.db. 'backupPath' holds the copy's path
// whatever the result; false when the copy failed (nothing is left under that name then).
bool BackupFile(const QString &fileName, QString &backupPath);

// The database file a connection string names: the text after "Source=" up to the next ';', or
// to the end when none follows; empty when the string has no "Source=".
QString DatabasePathOf(const QString &connectionString);

// The rollback journal and the write-ahead files of a database file: a journal left beside a file
// is played into whatever file bears that name at the next open.
void RemoveCompanionFiles(const QString &database);
// Replaces 'target' by 'source' in one step; false when the rename failed.
bool ReplaceFile(const QString &source, const QString &target);
// Whether 'file' is a SQLite database that passes PRAGMA integrity_check; 'tables' gets the count
// of its tables, 'failure' the reason when it does not pass.
bool CheckDatabaseFile(const QString &file, int &tables, QString &failure);

// SQLite says the file is damaged: the failure's result code is SQLITE_CORRUPT or SQLITE_NOTADB. Only
// such a file is repaired; a busy file or one that cannot be opened is kept as it is.
bool IsDamagedDatabaseError(const EDatabaseError &e);
// Another connection holds the SQLite file: SQLITE_BUSY or SQLITE_LOCKED.
bool IsBusyDatabaseError(const EDatabaseError &e);

// Puts a damaged file out of the way beside itself, with its journal: the name without its
// extension, "_serult", the first number from 1 without a file, and the extension (TarvindoData.db
// becomes TarvindoData_serult1.db). 'aside' gets the new path; false when the rename failed.
bool MoveAside(const QString &file, QString &aside);

// The ini key (section "Database") that counts the repairs since the last start that needed none.
inline const char *const RepairAttemptsKey = "RepairAttempts";
// The ini keys (section "Database") that mark the project file and the data store file that SQLite
// found damaged while the program ran: each holds the file's path, and the next start checks and
// repairs that file before it opens it.
inline const char *const DamagedProjectKey = "DamagedProjectDb";
inline const char *const DamagedDataKey = "DamagedDataDb";
// What the repairs of a start did, kept (section "Database") for the start after the restart they
// ask for, which shows it once more.
inline const char *const RepairReportKey = "RepairReport";

class TBackupRepair : public IBackupRepair, public IDatabaseRepair {
 public:
  // A file that is still damaged after this many repairs, each followed by a restart, is not
  // repaired again: the program reports it and stops restarting.
  static constexpr int MaxRepairAttempts = 3;

  // True once a repair has run in this process; the main form then restarts the program. When no
  // repair was asked for in this process, the count of repairs in a row starts again at 0.
  bool RepairRestartPending() override;
  bool BackupFile(const QString &fileName, QString &backupPath) override;
  QString TakeRepairReport() override;

  // Repairs the SQLite file of 'connection' (left closed) when SQLite finds it damaged: backs it
  // up, dumps what the tool can still read (forwards and backwards through a damaged table) into a
  // script, reads the script into the work file "TEMP" + file name beside it, and when that passes
  // the integrity check puts it in the file's place. A file that is sound, busy or cannot be opened
  // is left as it is (the last two reported). A data store that could not be repaired is moved
  // aside (MoveAside), so that the next start creates an empty one; the report names where it went
  // and its copy in BACKUP. True when the file is usable: repaired, or sound.
  bool RepairDatabase(TConnection &connection) override;

  // The command-line tool: "sqlite3" from the search path unless set.
  void SetTool(const QString &program) { tool = program; }

 private:
  enum class TToolResult { NotStarted, Interrupted, Failed, Made };
  // Runs the tool's dump of 'database' and its load into 'work'; Failed with 'failure' set when
  // no sound work file came out, Interrupted when the program quit while the tool ran.
  TToolResult RunTool(const QString &database, const QString &work, QString &failure);

  QString tool = QStringLiteral("sqlite3");
  bool pending = false;
  bool askedThisRun = false;
  bool countReset = false;
};

} // namespace tarvindo
