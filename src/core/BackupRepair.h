// Backup and repair of the project database, as the main form's life cycle calls them.
#pragma once

#include <QString>

namespace tarvindo {

class IBackupRepair {
 public:
  virtual ~IBackupRepair() = default;
  // The database repair of the start-up asked for a restart.
  virtual bool RepairRestartPending() = 0;
  // Numbered copy of 'fileName' in the BACKUP folder beside it; 'backupPath' gets its path.
  virtual bool BackupFile(const QString &fileName, QString &backupPath) = 0;
};

// Until backup and repair are built: no repair ever asks for a restart and no copy is made.
class TBackupRepairStandIn : public IBackupRepair {
 public:
  bool RepairRestartPending() override { return false; }
  bool BackupFile(const QString &, QString &backupPath) override {
    backupPath.clear();
    return false;
  }
};

} // namespace tarvindo
