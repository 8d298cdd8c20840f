// Backup and repair for the tests that must not touch files: no repair ever asks for a restart and
// no copy is made.
#pragma once

#include "BackupRepair.h"

namespace tarvindo {

class TBackupRepairStandIn : public IBackupRepair {
 public:
  bool RepairRestartPending() override { return false; }
  bool BackupFile(const QString &, QString &backupPath) override {
    backupPath.clear();
    return false;
  }
};

} // namespace tarvindo
