// Record stacks: once an hour, one row per distinct value of a stack level's key variable, with up
// to ten values beside it, in the data store's table "stackt" + the stack's id. Every computer of
// a project saves them; the key check keeps a key from being written twice.
#pragma once

#include "RuntimeContext.h"

#include <QDateTime>
#include <QVariant>

#include <functional>

namespace tarvindo {

class TConnection;

class TRecordStacks {
 public:
  explicit TRecordStacks(TRuntimeContext &context) : context(context) {}

  // SaveStack: the first call of each hour writes, for every level of every stack, the row of a
  // key value that its table does not hold yet (nor gets from another station meanwhile). All
  // rows of a call go in one transaction; a failed commit is reported (a lock once for its
  // episode) and the hour is tried again at the next call. Skipped, without counting the hour as
  // done, while the run state pauses the saving or the data store is being opened again.
  void SaveStack();

  // The clock of the passes; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  // One level: its key and values; reports its own failures.
  // 'level' holds KeyField and ValueField0 to ValueField9; 'trans': a transaction is open.
  void SaveLevel(TConnection &data, int stackId, const QVariantList &level, const QDateTime &now, bool trans);
  // The value of the variable with that id for a column: none (NULL) when the id is empty or not
  // above 0, when there is no such variable or its value is missing.
  QVariant VarColumn(const QVariant &id, bool &missing) const;
  // After a failed statement of a pass in a transaction: the pass stops when it cannot save any
  // more (a lock, told to the link once; a lost connection; a transaction SQLite ended by itself).
  // True when the failure is reported for its episode already and needs no report of its own.
  bool StopIfUnsaved(TConnection &data, bool trans, const QString &message);

  TRuntimeContext &context;
  std::function<QDateTime()> clock;
  // The hour of the last pass; -1 before the first.
  int lastHour = -1;
  // The pass in hand cannot save any more.
  bool stopped = false;
};

} // namespace tarvindo
