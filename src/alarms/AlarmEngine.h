// The event and alarm engine: after every completed scan cycle it evaluates each event condition,
// counts the runs in which its switch-on and switch-off expressions hold, starts and ends events
// and alarms, records them on the computer that saves the data, builds the alarm and event lists,
// keeps the alarm word and announces what happened through the sounds, the views, the call queue,
// popup maps and e-mails. Also the expansion of alarm texts, the list of active alarms and events
// that the screens show, and the acknowledgement.
#pragma once

#include "AlarmHosts.h"
#include "AlarmLines.h"
#include "CalcHandle.h"
#include "EventConditions.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace tarvindo {

struct TRuntimeContext;

class TAlarmEngine {
 public:
  // The EventID of an active event whose start row was not written (a computer that does not
  // save, or a start row that failed): never the ID of an Events row, whose IDs count from 1.
  static constexpr int NotSavedEventID = -1;
  // A new alarm keeps bits 2 and 4 of the alarm word for this long, counted down by the main
  // timer's interval once per run, not by the clock.
  static constexpr int RingMs = 20000;

  // The units that come later start as their stand-ins; the PLCs are those of the context's list.
  TAlarmEngine(TRuntimeContext &context, const TAlarmsHosts &hosts);
  ~TAlarmEngine();
  TAlarmEngine(const TAlarmEngine &) = delete;
  TAlarmEngine &operator=(const TAlarmEngine &) = delete;

  // One run after a completed scan cycle: the lists prepared, the PLC pass, the condition pass and
  // the steps after it. An error of the preparation or the PLC pass leaves it; each condition row
  // reports its own errors and the pass goes on. False when the steps after the condition pass
  // failed (reported as "Hiba új riasztás felvételekor!"); steps with a report of their own (the
  // acknowledgement, each sound, the Alarms row, the e-mails) go on after it.
  bool HandleAlarms();

  // 'text' with each expression in braces replaced by its value; once one expression fails, it
  // and every later brace of the text stay as written. Never raises.
  QString ExpandAlarmText(const QString &text);
  // One line per active alarm and per active event of the event group 'eventGroupID' (0: of every
  // group), in the order of the conditions, the alarm before the event of one condition: the
  // start's time "HH:mm", two blanks and the text expanded at the start.
  QStringList GetEventText(int eventGroupID);
  // Acknowledgement: clears bit 8 of the alarm word, silences the alarm sounds, logs the user event
  // and writes the Alarms row on any computer. 'plc': the acknowledgement condition caused it, not
  // the map button. A failure to write the Alarms row reaches the caller; a row the data store
  // cannot take now (its connection away, its file locked) waits with the other waiting rows.
  void Nyugtazas(bool plc);

  // Put other implementations in place of the stand-ins.
  void SetSounds(std::unique_ptr<IAlarmSounds> sounds);
  void SetViews(std::unique_ptr<IAlarmViews> views);
  void SetCallQueue(std::unique_ptr<ICallQueue> queue);
  void SetPlcView(std::unique_ptr<IPlcAlarmView> plcs);
  IAlarmSounds &Sounds() { return *sounds; }
  IAlarmViews &Views() { return *views; }
  ICallQueue &CallQueue() { return *queue; }

  // The time of the runs, rows and acknowledgements; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock);
  QDateTime Now() const;
  // The time stamp of the current (or last) run.
  const QDateTime &RunTime() const { return runTime; }

  // The countdown of bits 2 and 4 of the alarm word.
  int ClearRing() const { return clearRing; }
  // The lists as the last run built them, and their texts: the texts of the lines joined by
  // carriage return and line feed.
  const TAlarmLines &AlarmLines() const { return alarmLines; }
  const TAlarmLines &EventLines() const { return eventLines; }
  QString AlarmText() const;
  QString EventText() const;

 private:
  void Report(const QString &text);
  // Posts 'columns' of 'c' to EventXT; a failure is reported as 'message' and the message caught.
  void Post(TEventCondition &c, std::initializer_list<TEventColumn> columns, const char *message);

  void Prepare();
  void PlcPass();
  void ConditionPass();
  void ConditionRow(TEventCondition &c);
  void StartEvent(TEventCondition &c);
  void EndEvent(TEventCondition &c);
  void RowLines(const TEventCondition &c);
  // Adds a line to 'lines', whose first 'count' lines this run has built (the ones after them are
  // last run's, written over to save their allocations).
  void AddLine(TAlarmLines &lines, std::size_t &count, const TStamp &time, const QString &text, bool ok,
               bool alarm);
  bool AfterPass();
  void Acknowledgement();
  void QueueEmails(const QString &text);
  // An Alarms row at 'at': the message, the Alarm column ('alarm', null for an acknowledgement),
  // Acknowledge set for an acknowledgement, and the logged-in user. Throws when it fails.
  void AppendAlarmsRow(const QDateTime &at, const QString &message, const QVariant &alarm, bool acknowledge);
  // The same, or, while the data store cannot take it (its connection is away, another connection
  // holds its lock), put among the waiting rows. Throws when the data store refused it.
  void AlarmsRowOrWait(const QDateTime &at, const QString &message, const QVariant &alarm, bool acknowledge);

  // --- Rows the data store could not take when they fell due ---------------------------------------
  // Written in their order, oldest first, at the first run the data store takes them; a start row
  // written so gives its ID to the event still active and to its end row.
  struct TWaitingRow {
    bool alarmsRow = false; // an Alarms row, else an Events row
    QDateTime time;
    QString text;
    // Events
    QVariant group;
    int conditionId = 0;
    bool alarm = false;
    bool on = false;
    qint64 key = 0;      // a start row's own
    qint64 startKey = 0; // an end row whose start row waited
    int linkId = 0;      // an end row whose start row was written: its ID
    // Alarms
    QVariant alarmFlag;
    bool acknowledge = false;
    QVariant user;
  };
  static constexpr std::size_t kMaxWaitingRows = 10000;
  // The data store's connection is away or being opened again.
  bool DataStoreDown() const;
  // After a failed write: the data store could not take it (rather than refused it).
  bool DataStoreUnavailable() const;
  // Keeps 'row' among the waiting ones; a full list keeps its older rows, and says so once.
  void Wait(TWaitingRow row);
  void WriteWaitingRows();
  void WriteWaitingEvent(const TWaitingRow &row);
  // EventsT, opened when a loss of the data store left it closed.
  TDataSet &Events();
  // Puts 'linkId' into the LinkID of the Events row 'rowId', searching once more after reopening
  // the table when the search fails. Reports its failures.
  void SetLinkID(int rowId, int linkId);
  // ExpandAlarmText: 'text' itself when it has no brace expression, else the kept expansion.
  const QString &Expand(const QString &text);
  // A text with its brace expressions, split once; the values and the text of its last expansion.
  struct TExpansion;
  TExpansion &ExpansionOf(const QString &text);
  // The rest of an expansion after a brace failed: 'out' up to that brace and the text after it;
  // the later braces are evaluated, none replaced.
  QString FinishAfterFailure(QString out, qsizetype from, QString &error);

  TRuntimeContext &context;
  TAlarmsHosts hosts;
  std::unique_ptr<IAlarmSounds> sounds;
  std::unique_ptr<IAlarmViews> views;
  std::unique_ptr<ICallQueue> queue;
  std::unique_ptr<IPlcAlarmView> plcs;
  TEventConditions conditions;
  std::function<QDateTime()> clock;

  // --- One run -------------------------------------------------------------------------------------
  QDateTime runTime;
  qint64 runMs = 0;
  bool saving = false;
  bool newAlarm = false;
  bool alarmReleased = false;
  bool newEvent = false;
  bool eventEnded = false;
  TLineFont alarmFont;
  // The evaluation messages of the run, each once.
  QString unknown;
  TAlarmLines alarmLines;
  TAlarmLines eventLines;
  std::size_t alarmCount = 0;
  std::size_t eventCount = 0;

  // --- Between runs --------------------------------------------------------------------------------
  // The texts of the last run's lines.
  QStringList previousAlarmTexts;
  QStringList previousEventTexts;
  int clearRing = 0;
  TCalcHandle acknowledge;
  QString acknowledgeName;
  QHash<QString, std::shared_ptr<TExpansion>> expansions;
  // The expansions found lately, by the address of their text: the lines pass the same texts
  // every run, so most lookups need no hash of the text. A kept expansion keeps its text (and with
  // it that address) alive.
  struct TRecent {
    const QChar *text = nullptr;
    qsizetype size = 0;
    TExpansion *expansion = nullptr;
  };
  static constexpr std::size_t kRecentSize = 256; // a power of two
  std::vector<TRecent> recent = std::vector<TRecent>(kRecentSize);

  std::deque<TWaitingRow> waiting;
  qint64 nextWaitingKey = 1;
  bool waitingFullReported = false;
  // The condition whose event is active with its start row waiting: the row's key.
  QHash<int, qint64> waitingStartOf;
  // Start rows written from the waiting ones whose end row waits too: their IDs by key.
  QHash<qint64, int> writtenStarts;
};

} // namespace tarvindo
