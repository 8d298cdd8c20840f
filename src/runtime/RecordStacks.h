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
  // key value that its table does not hold yet. All rows of a call go in one transaction; a
  // failed commit is reported and the hour is tried again at the next call. Skipped, without
  // counting the hour as done, while the run state pauses the saving.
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

  TRuntimeContext &context;
  std::function<QDateTime()> clock;
  // The hour of the last pass; -1 before the first.
  int lastHour = -1;
};

} // namespace tarvindo
