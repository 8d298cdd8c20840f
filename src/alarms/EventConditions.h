// The event conditions as the alarm handling works them each run: the rows of the memory table
// EventXT held as plain values with their bound expressions, so that a run over a thousand
// conditions costs little more than their evaluation. Every change the engine makes is posted to
// EventXT at once; a change made to EventXT by anyone else (the condition editor copies its posts
// there) makes the next run read the table again.
#pragma once

#include "CalcHandle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace tarvindo {

class TDataSet;
struct TRuntimeContext;

// A time with its milliseconds since the epoch, which the lines compare each run; null until set.
class TStamp {
 public:
  TStamp() = default;
  explicit TStamp(const QDateTime &t) { Set(t); }
  void Set(const QDateTime &t) {
    time = t;
    valid = t.isValid();
    ms = valid ? t.toMSecsSinceEpoch() : 0;
  }
  bool IsNull() const { return !valid; }
  const QDateTime &Time() const { return time; }
  qint64 Ms() const { return ms; }

 private:
  QDateTime time;
  qint64 ms = 0;
  bool valid = false;
};

// One row of EventXT: the copy of the condition (EventExp) and the state the engine keeps in it.
// What every run reads comes first, so that a run over many conditions reads little memory.
struct TEventCondition {
  // ExpOn and ExpOff bound for evaluation.
  TCalcHandle On;
  TCalcHandle Off;
  int ID = 0;
  int EventXOn = 0;
  int EventXOff = 0;
  int AlarmOnScan = 0;
  int AlarmOffScan = 0;
  bool AlarmStarted = false;
  bool EventStarted = false;
  bool Inactive = false;
  bool AlarmOn = false;
  bool AlarmOff = false;
  bool EventOff = false;
  bool AlarmOnPhone = false;
  bool AlarmOffPhone = false;
  std::optional<int> EventID; // set while the event is active
  TStamp AlarmTime;
  TStamp EventTime;

  std::optional<int> EventGroupID;
  std::optional<int> MapID;
  std::optional<int> ReCanAlarmMin;
  QString ExpOn;
  QString StrOn;
  QString ExpOff;
  QString StrOff;
  QDateTime LastAlarm;
  QString LastMsg;
  // The object names the messages of the evaluations give ("EseményID:" + ID + " On:" + ExpOn).
  QString OnName;
  QString OffName;
};

// The columns of the state the engine posts.
enum class TEventColumn {
  EventXOn,
  EventXOff,
  AlarmStarted,
  EventID,
  AlarmTime,
  EventStarted,
  EventTime,
  LastAlarm,
  LastMsg
};

class TEventConditions {
 public:
  explicit TEventConditions(TRuntimeContext &context);
  ~TEventConditions();
  TEventConditions(const TEventConditions &) = delete;
  TEventConditions &operator=(const TEventConditions &) = delete;

  // The conditions in the order of EventXT, read again when the table changed since the last
  // call; none without a data module or while EventXT is closed.
  std::vector<TEventCondition> &Rows();
  // Posts the 'columns' of 'c' to its EventXT row; throws when the row is gone or the post fails.
  void Store(const TEventCondition &c, std::initializer_list<TEventColumn> columns);

 private:
  TDataSet *EventXT() const;
  void Load(TDataSet &eventX);

  TRuntimeContext &context;
  QPointer<TDataSet> watched;
  // The data module 'watched' was found in: the same one is not searched again.
  const void *watchedDm = nullptr;
  // The context of the connections to the table's signals: they end with this object.
  QObject receiver;
  std::vector<TEventCondition> rows;
  bool dirty = true;
  bool storing = false;
};

} // namespace tarvindo
