// Compaction of the SQLite data store: a new file beside the live one receives the rows of the last
// months, is checked, and then takes the live file's place; the program restarts on it.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarvindo {

struct TCoreContext;
class IMailQueue;

// The ini key (section "Database") with the recipients of the disk-full warning.
inline const char *const DiskFullEmailKey = "Disk Full Email";

class TDataCompaction {
 public:
  TDataCompaction(TCoreContext &context, IMailQueue &mail) : context(context), mail(mail) {}

  // CompactDat: backs the data store up, then builds CompactWorkFile(PcName()) beside it: every
  // table with the rows whose time column ("SendTime", else "Idopont", else "ATime") is after
  // midnight MonthsAfterCompact months ago, tables without one whole. History saving pauses
  // meanwhile; the rows are copied in short slices with the events processed between them, and the
  // new file is checked on a thread of its own, so the station runs on. Rows added to the live file
  // meanwhile are carried over at the end, while the live file is held against other writers until
  // the new file has taken its place. Only a new file that passes the integrity check replaces the
  // live one; any failure leaves the live file as it was, reported, and no restart. Without room
  // for the backup nothing is touched and the disk-full warning is queued. Returns at once while a
  // compaction runs, and in PostgreSQL mode.
  void CompactDat();
  bool Running() const { return running; }

  // The program's restart after the swap (TMainForm.Restart).
  void SetRestart(std::function<void()> restart) { this->restart = std::move(restart); }
  // Today's date for the limit; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  void DiskFullWarning();

  TCoreContext &context;
  IMailQueue &mail;
  std::function<void()> restart;
  std::function<QDateTime()> clock;
  bool running = false;
};

// The work file of the compaction on the computer 'pcName': "TEMP" + the name (characters other than
// letters, digits and '-' as '_') + "_" + the data store's file name, beside the data store.
QString CompactWorkFile(const QString &pcName);

// The time column of a table with the columns 'columns' (compared without regard to case):
// "SendTime" before "Idopont" before "ATime"; empty when it has none.
QString CompactTimeColumn(const QStringList &columns);

} // namespace tarvindo
