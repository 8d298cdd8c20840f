#include "AlarmEngine.h"

#include "CalcValue.h"
#include "DataSet.h"
#include "DataStoreLink.h"
#include "DisplayFormat.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MailQueue.h"
#include "Messages.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "ScanCycle.h"
#include "UserEvent.h"

#include <algorithm>
#include <bit>

namespace tarvindo {

namespace {

// The field name the evaluations of the conditions give.
const QString kDash = QStringLiteral("-");
const QString kBraceOwner = QStringLiteral("Riasztás szöveg ");
const QString kCrLf = QStringLiteral("\r\n");
const QString kFixed = QStringLiteral(" hiba rendben!");

constexpr qint64 kOkLineMs = 600 * 1000;   // an ended condition's white line
constexpr qint64 kPlcOkLineMs = 60 * 1000; // a PLC that answers again
constexpr qint64 kMailAfterDesignerSecs = 900;
constexpr int kDefaultReAlarmMinutes = 60;
// The texts whose expansion is kept at most: texts made of values that keep changing (a text
// passed through once more) could add without end.
constexpr qsizetype kMaxExpansions = 4096;

// The text of an ended condition's line: the end text, else the switch-off expression, else the
// start text or expression marked as fixed.
QString OkText(const TEventCondition &c) {
  if (!c.StrOff.isEmpty())
    return c.StrOff;
  if (!c.ExpOff.isEmpty())
    return c.ExpOff;
  return (c.StrOn.isEmpty() ? c.ExpOn : c.StrOn) + kFixed;
}

// The logged-in user's ID; null when nobody is logged in.
QVariant LoggedInUser(IDmData *data) {
  TDataSet *now = data ? data->UserNowT() : nullptr;
  if (!now || !now->Active() || now->IsEmpty())
    return QVariant();
  return now->FieldByName("ID").AsVariant();
}

QString JoinLineTexts(const TAlarmLines &lines) {
  QString out;
  for (const TAlarmLine &line : lines) {
    if (!out.isEmpty())
      out += kCrLf;
    out += line.Text;
  }
  return out;
}

// The text of 'lines' is not the one of the last run's, whose line texts were 'previous'.
bool TextChanged(const TAlarmLines &lines, const QStringList &previous) {
  if (std::size_t(previous.size()) == lines.size() &&
      std::equal(lines.begin(), lines.end(), previous.begin(),
                 [](const TAlarmLine &line, const QString &text) { return line.Text == text; }))
    return false;
  return JoinLineTexts(lines) != previous.join(kCrLf);
}

// The font of a line written over: mostly the one it has already, with the very name.
bool SameFont(const TLineFont &a, const TLineFont &b) {
  return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
         (a.Name.isSharedWith(b.Name) || a.Name == b.Name);
}

void KeepTexts(const TAlarmLines &lines, QStringList &texts) {
  texts.resize(qsizetype(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!texts[qsizetype(i)].isSharedWith(lines[i].Text))
      texts[qsizetype(i)] = lines[i].Text;
}

TDm &DmOrThrow(TRuntimeContext &context) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    throw EDatabaseError(QStringLiteral("nincs megnyitott adatbázis"));
  return *dm;
}

} // namespace

TAlarmEngine::TAlarmEngine(TRuntimeContext &context, const TAlarmsHosts &hosts)
    : context(context), hosts(hosts), sounds(std::make_unique<TAlarmSoundsStandIn>()),
      views(std::make_unique<TAlarmViewsStandIn>()), queue(std::make_unique<TCallQueueStandIn>()),
      plcs(std::make_unique<TPlcListAlarmView>(context)), conditions(context),
      clock([] { return QDateTime::currentDateTime(); }) {}

TAlarmEngine::~TAlarmEngine() = default;

void TAlarmEngine::SetSounds(std::unique_ptr<IAlarmSounds> s) {
  sounds = std::move(s);
}
void TAlarmEngine::SetViews(std::unique_ptr<IAlarmViews> v) {
  views = std::move(v);
}
void TAlarmEngine::SetCallQueue(std::unique_ptr<ICallQueue> q) {
  queue = std::move(q);
}
void TAlarmEngine::SetPlcView(std::unique_ptr<IPlcAlarmView> p) {
  plcs = std::move(p);
}
void TAlarmEngine::SetClock(std::function<QDateTime()> c) {
  clock = std::move(c);
}

QDateTime TAlarmEngine::Now() const {
  return clock();
}

void TAlarmEngine::Report(const QString &text) {
  context.Errors.WErrorInfo(text);
}

void TAlarmEngine::Post(TEventCondition &c, std::initializer_list<TEventColumn> columns,
                        const char *message) {
  try {
    conditions.Store(c, columns);
  } catch (...) {
    Report(QString::fromUtf8(message) + CurrentExceptionText());
  }
}

// --- One run -------------------------------------------------------------------------------------------

QString TAlarmEngine::AlarmText() const {
  return JoinLineTexts(alarmLines);
}

QString TAlarmEngine::EventText() const {
  return JoinLineTexts(eventLines);
}

bool TAlarmEngine::HandleAlarms() {
  Prepare();
  try {
    PlcPass();
    ConditionPass();
  } catch (...) {
    alarmLines.resize(alarmCount);
    eventLines.resize(eventCount);
    throw;
  }
  alarmLines.resize(alarmCount);
  eventLines.resize(eventCount);
  return AfterPass();
}

void TAlarmEngine::Prepare() {
  alarmCount = eventCount = 0;
  unknown.clear();
  newAlarm = alarmReleased = newEvent = eventEnded = false;
  runTime = Now();
  runMs = runTime.toMSecsSinceEpoch();
  alarmFont = views->AlarmFont();
  saving = ThisPcSavesData(context.Data);
  if (!waiting.empty() && !DataStoreDown())
    WriteWaitingRows();
}

void TAlarmEngine::PlcPass() {
  for (TPlcAlarm &p : plcs->PlcAlarms()) {
    if (p.UjRiasztas) {
      p.UjRiasztas = false;
      p.AlarmTime = runTime;
      newAlarm = true;
    } else if (p.RiasztasTorles) {
      p.RiasztasTorles = false;
      alarmReleased = true;
      p.AlarmTime = runTime;
    }
    if (p.ALarmOut <= 0)
      continue;
    const TStamp at(p.AlarmTime);
    if (p.PlcError) {
      AddLine(alarmLines, alarmCount, at, p.Name + QStringLiteral(" plc hiba!"), false, true);
      context.Run.JelzoW |= 1;
    } else if (!at.IsNull() && runMs < at.Ms() + kPlcOkLineMs) {
      AddLine(alarmLines, alarmCount, at, p.Name + QStringLiteral(" plc rendben!"), true, true);
    }
  }
}

void TAlarmEngine::ConditionPass() {
  std::vector<TEventCondition> &rows = conditions.Rows();
  for (TEventCondition &c : rows) {
    if (context.Run.FInFormClose)
      break;
    try {
      ConditionRow(c);
    } catch (...) {
      Report(QStringLiteral("Hiba esemény feltétel kezelésekor. ID: ") + QString::number(c.ID) +
             QStringLiteral(" Felt:") + c.ExpOn + QLatin1Char(' ') + CurrentExceptionText());
    }
  }
}

void TAlarmEngine::ConditionRow(TEventCondition &c) {
  TCalcValue &calc = context.CalcValue;
  const bool on = calc.CalcValueOf(c.On, c.OnName, kDash, unknown) != 0;
  bool off = !on;
  if (!c.Off.Text().isEmpty()) {
    const bool offHolds = calc.CalcValueOf(c.Off, c.OffName, kDash, unknown) != 0;
    off = offHolds && !on;
  }
  if (on) {
    if (c.EventXOff != 0) {
      c.EventXOff = 0;
      Post(c, {TEventColumn::EventXOff}, "EventXT EventXOFF save error$ ");
    }
    const bool pastStart = c.EventXOn >= c.AlarmOnScan && (c.AlarmOnScan != 0 || c.EventXOn != 0);
    if (!pastStart) {
      ++c.EventXOn;
      Post(c, {TEventColumn::EventXOn}, "EventXT Inc XOn error: ");
      if (c.EventXOn >= c.AlarmOnScan)
        StartEvent(c);
    }
  } else if (off) {
    if (c.EventXOn != 0) {
      c.EventXOn = 0;
      Post(c, {TEventColumn::EventXOn}, "EventXT ExpOff post error$ ");
    }
    const bool pastEnd = c.EventXOff >= c.AlarmOffScan && c.AlarmOffScan != 0;
    if (c.EventID && !pastEnd) {
      ++c.EventXOff;
      Post(c, {TEventColumn::EventXOff}, "EventXT inc error$ ");
      if (c.EventXOff >= c.AlarmOffScan)
        EndEvent(c);
    }
  }
  // Neither: with a switch-off expression given, both counts keep their values.
  if (!c.Inactive && (c.AlarmStarted || c.EventStarted || !c.AlarmTime.IsNull() || !c.EventTime.IsNull()))
    RowLines(c);
}

// A start also while the event is active (the switch-on expression held again before the end
// count was reached): a new start row, and EventID keeps the first one's.
void TAlarmEngine::StartEvent(TEventCondition &c) {
  const QString text = ExpandAlarmText(c.StrOn);
  std::optional<int> startRow;
  std::optional<qint64> waitingKey;
  const auto waitStart = [&] {
    TWaitingRow row;
    row.time = runTime;
    row.text = text;
    row.group = c.EventGroupID ? QVariant(*c.EventGroupID) : QVariant();
    row.conditionId = c.ID;
    row.alarm = c.AlarmOn;
    row.on = true;
    row.key = nextWaitingKey++;
    waitingKey = row.key;
    Wait(std::move(row));
  };
  if (saving && (!waiting.empty() || DataStoreDown())) {
    waitStart();
    views->RestartEventRefreshTimer();
  } else if (saving) {
    try {
      TDataSet &events = Events();
      events.Append();
      try {
        events.FieldByName("ATime").SetAsDateTime(runTime);
        events.FieldByName("EventStr").SetAsString(text);
        events.FieldByName("EventGroupID").SetValue(c.EventGroupID ? QVariant(*c.EventGroupID) : QVariant());
        events.FieldByName("EventExpID").SetAsInteger(c.ID);
        events.FieldByName("Alarm").SetAsBoolean(c.AlarmOn);
        events.FieldByName("ItIsOn").SetAsBoolean(true);
        events.Post();
      } catch (...) {
        events.Cancel();
        throw;
      }
      startRow = events.FieldByName("ID").AsInteger();
    } catch (...) {
      if (DataStoreUnavailable())
        waitStart();
      else
        Report(QStringLiteral("EventXT EventsT post error$ ") + CurrentExceptionText());
    }
    views->RestartEventRefreshTimer();
  }
  if (!c.EventID) {
    // Without a row of its own the event is marked active by a value that no row has, so that its
    // end never links to another event's row; a start row that waits gives its ID once written.
    c.EventID = startRow ? *startRow : NotSavedEventID;
    if (waitingKey)
      waitingStartOf.insert(c.ID, *waitingKey);
    Post(c, {TEventColumn::EventID}, "EventXT ID save error$ ");
  }
  c.LastMsg = text;
  const int guardMinutes = c.ReCanAlarmMin ? *c.ReCanAlarmMin : kDefaultReAlarmMinutes;
  const QDateTime now = Now();
  if (c.AlarmOn && (!c.LastAlarm.isValid() || now > c.LastAlarm.addSecs(qint64(guardMinutes) * 60))) {
    newAlarm = true;
    c.LastAlarm = now;
    c.AlarmStarted = true;
    c.AlarmTime.Set(runTime);
    context.Run.JelzoW |= 1;
  } else {
    newEvent = true;
    postMessage(context.MessageTarget, WM_EventStarted, c.ID, 0);
    c.EventStarted = true;
    c.EventTime.Set(runTime);
  }
  Post(c,
       {TEventColumn::LastMsg, TEventColumn::LastAlarm, TEventColumn::AlarmStarted, TEventColumn::AlarmTime,
        TEventColumn::EventStarted, TEventColumn::EventTime},
       "EventXT Alarmstarted post error: ");
  if (c.MapID)
    hosts.Popups.PopupMap(*c.MapID);
}

void TAlarmEngine::EndEvent(TEventCondition &c) {
  // A start inside the re-alarm guard was an event only: there is no alarm to release.
  if (c.AlarmOff && c.AlarmStarted)
    alarmReleased = true;
  eventEnded = true;
  const QString text = !c.StrOff.isEmpty() ? ExpandAlarmText(c.StrOff) : ExpandAlarmText(c.StrOn) + kFixed;
  const bool hasStartRow = c.EventID && *c.EventID != NotSavedEventID;
  const qint64 startKey = hasStartRow ? 0 : waitingStartOf.value(c.ID);
  waitingStartOf.remove(c.ID);
  const auto waitEnd = [&] {
    TWaitingRow row;
    row.time = runTime;
    row.text = text;
    row.group = c.EventGroupID ? QVariant(*c.EventGroupID) : QVariant();
    row.conditionId = c.ID;
    row.linkId = hasStartRow ? *c.EventID : 0;
    row.startKey = startKey;
    Wait(std::move(row));
  };
  if (c.EventOff && saving && (!waiting.empty() || DataStoreDown())) {
    waitEnd();
    views->RestartEventRefreshTimer();
  } else if (c.EventOff && saving) {
    std::optional<int> endRow;
    TDataSet *events = nullptr;
    bool waits = false;
    try {
      events = &Events();
      events->Append();
      events->FieldByName("ATime").SetAsDateTime(runTime);
      events->FieldByName("EventStr").SetAsString(text);
      events->FieldByName("EventGroupID").SetValue(c.EventGroupID ? QVariant(*c.EventGroupID) : QVariant());
      events->FieldByName("EventExpID").SetAsInteger(c.ID);
      if (hasStartRow)
        events->FieldByName("LinkID").SetAsInteger(*c.EventID);
      events->FieldByName("ItIsOn").SetAsBoolean(false);
    } catch (...) {
      if (events)
        events->Cancel();
      events = nullptr;
      if (DataStoreUnavailable())
        waits = true;
      else
        Report(QStringLiteral("EventsT EventOff append error: ") + CurrentExceptionText());
    }
    if (events) {
      try {
        events->Post();
        endRow = events->FieldByName("ID").AsInteger();
      } catch (...) {
        events->Cancel();
        if (DataStoreUnavailable())
          waits = true;
        else
          Report(QStringLiteral("EventXT no alarm release post error$ ") + CurrentExceptionText());
      }
    }
    views->RestartEventRefreshTimer();
    if (waits)
      waitEnd();
    else if (hasStartRow)
      SetLinkID(*c.EventID, *c.EventID);
    else if (endRow)
      // No start row to pair with: the end row's link is its own.
      SetLinkID(*endRow, *endRow);
  }
  c.EventID.reset();
  c.LastMsg = text;
  // An alarm that started again inside its guard is active as an event too: both end here.
  if (c.AlarmStarted) {
    c.AlarmStarted = false;
    c.AlarmTime.Set(runTime);
  }
  if (c.EventStarted) {
    c.EventStarted = false;
    c.EventTime.Set(runTime);
  }
  Post(c,
       {TEventColumn::EventID, TEventColumn::LastMsg, TEventColumn::AlarmStarted, TEventColumn::AlarmTime,
        TEventColumn::EventStarted, TEventColumn::EventTime},
       "EventXT AlarmTime off save error$ ");
}

void TAlarmEngine::SetLinkID(int rowId, int linkId) {
  TDataSet *events = nullptr;
  bool found = false;
  try {
    events = &DmOrThrow(context).DataSet(QStringLiteral("EventsT"));
    found = events->Locate(QStringLiteral("ID"), rowId);
  } catch (...) {
    const QString first = CurrentExceptionText();
    // Opened again by the data store's link once its connection is back, not here while it is
    // away, which would leave the table closed.
    if (!events || DataStoreDown()) {
      Report(QStringLiteral("EventsT Locate 2 error$ ") + first);
      return;
    }
    try {
      events->Close();
      events->Open();
      found = events->Locate(QStringLiteral("ID"), rowId);
    } catch (...) {
      Report(QStringLiteral("EventsT Locate 2 error$ ") + first);
      return;
    }
  }
  if (!found)
    return;
  try {
    events->Edit();
    events->FieldByName("LinkID").SetAsInteger(linkId);
    events->Post();
  } catch (...) {
    events->Cancel();
    Report(QStringLiteral("EventsT Save LinkID post error$ ") + CurrentExceptionText());
  }
}

void TAlarmEngine::RowLines(const TEventCondition &c) {
  // The start text is passed as it is, not copied: a run passes it for every active condition.
  const auto active = [&](TAlarmLines &lines, std::size_t &count, const TStamp &time, bool alarm) {
    if (c.StrOn.isEmpty())
      AddLine(lines, count, time, c.ExpOn + QStringLiteral(" hiba."), false, alarm);
    else
      AddLine(lines, count, time, c.StrOn, false, alarm);
  };
  if (c.AlarmStarted)
    active(alarmLines, alarmCount, c.AlarmTime, true);
  else if (!c.AlarmTime.IsNull() && runMs < c.AlarmTime.Ms() + kOkLineMs)
    AddLine(alarmLines, alarmCount, c.AlarmTime, OkText(c), true, true);
  if (c.EventStarted)
    active(eventLines, eventCount, c.EventTime, false);
  else if (!c.EventTime.IsNull() && runMs < c.EventTime.Ms() + kOkLineMs)
    AddLine(eventLines, eventCount, c.EventTime, OkText(c), true, false);
}

void TAlarmEngine::AddLine(TAlarmLines &lines, std::size_t &count, const TStamp &time, const QString &text,
                           bool ok, bool alarm) {
  // An ended event shows its time in the station's date and time form.
  static const QString eventOkFormat = QtDateTimeFormat(QStringLiteral("c"));
  if (count == lines.size())
    lines.emplace_back();
  TAlarmLine &line = lines[count++];
  line.Time = time.Time();
  line.Ok = ok;
  ColourLine(line, runMs - time.Ms(), alarm ? LineTimeFormat : eventOkFormat);
  // Written over last run's line: what it shares already is not assigned again.
  const QString &expanded = Expand(text);
  if (!line.Text.isSharedWith(expanded))
    line.Text = expanded;
  if (!alarm)
    line.Font.reset();
  else if (!line.Font || !SameFont(*line.Font, alarmFont))
    line.Font = alarmFont;
}

// --- After the condition pass --------------------------------------------------------------------------

bool TAlarmEngine::AfterPass() {
  TRunState &run = context.Run;
  try {
    // The steps a failure should not keep the new alarm's row, window, calls and e-mail from each
    // report their own failure and the run goes on.
    const auto guarded = [this](const std::function<void()> &step) {
      try {
        step();
      } catch (...) {
        Report(QStringLiteral("Hiba új riasztás felvételekor!\r") + CurrentExceptionText());
      }
    };
    if (run.JelzoW & 8)
      guarded([this] { Acknowledgement(); });
    if (newEvent)
      guarded([this] { sounds->StartEventSound(); });
    QString mailText;
    const QString alarmText = newAlarm || alarmReleased ? JoinLineTexts(alarmLines) : QString();
    if (newAlarm || alarmReleased) {
      if (newAlarm) {
        run.JelzoW |= 6;
        clearRing = TScanCycle::MainTimerIntervalMs + RingMs;
        guarded([this] { sounds->StartAlarmSound(); });
      }
      if (alarmText.isEmpty()) {
        try {
          sounds->StopAlarmSound();
        } catch (...) {
          // A player that will not stop has nothing left to play.
        }
      }
      // What is stored and sent is read aloud in calls: speech says the word for "-".
      mailText = ExpandAlarmText(alarmText).replace(QLatin1Char('-'), QStringLiteral("minusz "));
      if (saving) {
        try {
          AlarmsRowOrWait(runTime, mailText, newAlarm, false);
        } catch (...) {
          Report(QStringLiteral("Hiba a riasztási esemény tárolásakor.\r") + CurrentExceptionText());
        }
      }
      views->ShowAlarmLines(alarmLines, true);
      if (newAlarm) {
        if (SettingOf(context.Data, "NotAlarmWindow", false).toBool())
          views->HideAlarmWindow();
        else
          views->ShowAlarmWindow(SettingOf(context.Data, "AlarmWindowStayOnTop", false).toBool());
      }
      if (hosts.Phone.CallsEnabled())
        queue->RebuildCallQueue();
    } else if (TextChanged(alarmLines, previousAlarmTexts)) {
      views->ShowAlarmLines(alarmLines, false);
    }
    if (newEvent || eventEnded || TextChanged(eventLines, previousEventTexts))
      views->ShowEventLines(eventLines);
    if (newAlarm || alarmReleased) {
      try {
        QueueEmails(mailText.isEmpty() ? QStringLiteral("Riasztások törölve.") : mailText);
      } catch (...) {
        Report(QStringLiteral("Hiba riasztás vagy riasztás törlés email felvételekor!\r") +
               CurrentExceptionText());
      }
    }
    KeepTexts(alarmLines, previousAlarmTexts);
    KeepTexts(eventLines, previousEventTexts);
    if (clearRing > 0) {
      clearRing -= TScanCycle::MainTimerIntervalMs;
      if (clearRing < 1)
        run.JelzoW &= quint16(~6u);
    }
    return true;
  } catch (...) {
    Report(QStringLiteral("Hiba új riasztás felvételekor!\r") + CurrentExceptionText());
    return false;
  }
}

void TAlarmEngine::Acknowledgement() {
  const QString expression = SettingOf(context.Data, "AcknoledgeEvent").toString();
  if (expression != acknowledge.Text()) {
    acknowledge = TCalcHandle(expression);
    acknowledgeName = QStringLiteral("Nyugtázás feltétel:") + expression;
  }
  if (context.CalcValue.CalcValueOf(acknowledge, acknowledgeName, kDash, unknown) != 0)
    Nyugtazas(true);
}

void TAlarmEngine::QueueEmails(const QString &text) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("EmailTimeT")))
    return;
  TDataSet &schedules = dm->DataSet(QStringLiteral("EmailTimeT"));
  if (!schedules.Active())
    return;
  TRunState &run = context.Run;
  const bool noMailInAdmin = SettingOf(context.Data, "NoMailInAdmin", false).toBool();
  const QDateTime now = Now();
  for (schedules.First(); !schedules.Eof(); schedules.Next()) {
    // Made on alarms: "Riasztáskor is" (1) and "Csak riasztáskor" (2); not "Inaktív" (empty).
    const TField &sendAlarms = schedules.FieldByName("SendAlarms");
    if (sendAlarms.IsNull() || (sendAlarms.AsInteger() != 1 && sendAlarms.AsInteger() != 2))
      continue;
    if (noMailInAdmin && run.Admin100)
      continue;
    if (run.TervezoModLastTime.isValid() && !(now > run.TervezoModLastTime.addSecs(kMailAfterDesignerSecs)))
      continue;
    const QVariant id = schedules.FieldByName("ID").AsVariant();
    hosts.Mail.MailQueue().MakeEmail(text);
    ++run.UnSentMails;
    // Making a mail may let other work run and move the schedules.
    if (!schedules.Locate(QStringLiteral("ID"), id))
      break;
  }
}

void TAlarmEngine::AppendAlarmsRow(const QDateTime &at, const QString &message, const QVariant &alarm,
                                   bool acknowledge) {
  TDataSet &alarms = DmOrThrow(context).DataSet(QStringLiteral("AlarmsT"));
  alarms.Append();
  try {
    alarms.FieldByName("Idopont").SetAsDateTime(at);
    alarms.FieldByName("Message2").SetAsString(message);
    alarms.FieldByName("Alarm").SetValue(alarm);
    if (acknowledge)
      alarms.FieldByName("Acknowledge").SetAsBoolean(true);
    alarms.FieldByName("UserId").SetValue(LoggedInUser(context.Data));
    alarms.Post();
  } catch (...) {
    alarms.Cancel();
    throw;
  }
}

// --- Texts and acknowledgement -------------------------------------------------------------------------

struct TAlarmEngine::TExpansion {
  // The text split at its brace expressions as an expansion without a failure reads it: literal
  // k before brace k, the last one after the last brace; where each brace's "{" stands.
  QStringList literals;
  std::vector<TCalcHandle> braces;
  std::vector<qsizetype> opens;
  // The last expansion without a failure: each brace's value, whether its text is written from
  // the value, the texts, and the text they made.
  std::vector<double> values;
  std::vector<char> fromNumber;
  std::vector<QString> texts;
  QString result;
  bool valid = false;
  // The text of the last expansion that failed.
  QString failed;
};

TAlarmEngine::TExpansion &TAlarmEngine::ExpansionOf(const QString &text) {
  TRecent &r = recent[(reinterpret_cast<quintptr>(text.constData()) >> 4) & (kRecentSize - 1)];
  if (r.text == text.constData() && r.size == text.size() && r.expansion)
    return *r.expansion;
  auto it = expansions.constFind(text);
  if (it != expansions.cend()) {
    r = {it.key().constData(), it.key().size(), it->get()};
    return **it;
  }
  if (expansions.size() >= kMaxExpansions) {
    expansions.clear();
    std::fill(recent.begin(), recent.end(), TRecent{});
  }
  auto x = std::make_shared<TExpansion>();
  // A value goes in where its braces were and the search goes on after it, so the braces are
  // those of the text as it stands.
  qsizetype from = 0;
  qsizetype literalStart = 0;
  for (;;) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), from);
    if (open < 0)
      break;
    const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0)
      break;
    x->literals << text.mid(literalStart, open - literalStart);
    x->braces.emplace_back(text.mid(open + 1, close - open - 1));
    x->opens.push_back(open);
    literalStart = from = close + 1;
  }
  x->literals << text.mid(literalStart);
  const std::size_t n = x->braces.size();
  x->values.assign(n, 0);
  x->fromNumber.assign(n, 0);
  x->texts.assign(n, QString());
  it = expansions.insert(text, std::move(x));
  r = {it.key().constData(), it.key().size(), it->get()};
  return **it;
}

QString TAlarmEngine::ExpandAlarmText(const QString &text) {
  return Expand(text);
}

const QString &TAlarmEngine::Expand(const QString &text) {
  if (!text.contains(QLatin1Char('{')))
    return text;
  TExpansion &x = ExpansionOf(text);
  if (x.braces.empty())
    return text;
  TCalcValue &calc = context.CalcValue;
  QString error; // one for the call: after a failure every later brace stays
  bool changed = !x.valid;
  for (std::size_t k = 0; k < x.braces.size(); ++k) {
    TCalcHandle &h = x.braces[k];
    // An empty expression is not evaluated and has an empty value, not the last result of
    // another expression.
    if (h.Text().isEmpty())
      continue;
    const double v = calc.CalcValueOf(h, kBraceOwner, h.Text(), error);
    if (!error.isEmpty()) {
      x.valid = false;
      QString out;
      for (std::size_t j = 0; j < k; ++j)
        out += x.literals[qsizetype(j)] + x.texts[j];
      // The text from the end of the last replaced brace on, as it stands.
      const qsizetype tail = x.opens[k] - x.literals[qsizetype(k)].size();
      const qsizetype at = out.size() + x.literals[qsizetype(k)].size();
      out += QStringView(text).mid(tail);
      x.failed = FinishAfterFailure(std::move(out), at + 1, error);
      return x.failed;
    }
    const bool fromNumber = calc.StrCalcResultFromNumber();
    if (x.valid && fromNumber && x.fromNumber[k] &&
        std::bit_cast<quint64>(v) == std::bit_cast<quint64>(x.values[k]))
      continue;
    x.values[k] = v;
    x.fromNumber[k] = fromNumber;
    QString value = calc.StrCalcResult();
    if (value != x.texts[k]) {
      x.texts[k] = std::move(value);
      changed = true;
    }
  }
  if (changed) {
    QString out = x.literals.front();
    for (std::size_t k = 0; k < x.braces.size(); ++k)
      out += x.texts[k] + x.literals[qsizetype(k + 1)];
    x.result = std::move(out);
  }
  x.valid = true;
  return x.result;
}

QString TAlarmEngine::FinishAfterFailure(QString out, qsizetype from, QString &error) {
  for (;;) {
    const qsizetype open = out.indexOf(QLatin1Char('{'), from);
    if (open < 0)
      break;
    from = open + 1;
    const qsizetype close = out.indexOf(QLatin1Char('}'), from);
    if (close < 0)
      break;
    const QString inner = out.mid(open + 1, close - open - 1);
    context.CalcValue.CalcValueOf(kBraceOwner, inner, inner, error);
  }
  return out;
}

QStringList TAlarmEngine::GetEventText(int eventGroupID) {
  QStringList out;
  for (const TEventCondition &c : conditions.Rows()) {
    if (eventGroupID != 0 && c.EventGroupID != eventGroupID)
      continue;
    if (c.AlarmStarted)
      out << c.AlarmTime.Time().toString(LineTimeFormat) + QStringLiteral("  ") + c.LastMsg;
    if (c.EventStarted)
      out << c.EventTime.Time().toString(LineTimeFormat) + QStringLiteral("  ") + c.LastMsg;
  }
  return out;
}

void TAlarmEngine::Nyugtazas(bool plc) {
  context.Run.JelzoW &= quint16(~8u);
  try {
    sounds->SilenceAlarm();
  } catch (...) {
    // A player that will not stop or close is left as it is; the acknowledgement is recorded.
  }
  const QString text =
      plc ? QStringLiteral("Nyugtázás esemény feltétel.") : QStringLiteral("Nyugtázás térképen.");
  const QDateTime now = Now();
  LogUserEvent(context, text, now);
  AlarmsRowOrWait(now, text, QVariant(), true);
}

// --- Rows that wait for the data store -------------------------------------------------------------------

bool TAlarmEngine::DataStoreDown() const {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  return dm && (!dm->ConnectData.Connected() || dm->DataStoreLink().Reopening());
}

bool TAlarmEngine::DataStoreUnavailable() const {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  return dm && (DataStoreDown() || dm->ConnectData.FailedOnLock());
}

TDataSet &TAlarmEngine::Events() {
  TDataSet &events = DmOrThrow(context).DataSet(QStringLiteral("EventsT"));
  if (!events.Active() && !DataStoreDown())
    events.Open();
  return events;
}

void TAlarmEngine::Wait(TWaitingRow row) {
  if (waiting.size() >= kMaxWaitingRows) {
    if (!waitingFullReported)
      Report(
          QStringLiteral("A mentett adatokat tartalmazó adatbázis nem érhető el; már %1 esemény és riasztás "
                         "sor vár a beírásra, az újabbak elvesznek.")
              .arg(kMaxWaitingRows));
    waitingFullReported = true;
    return;
  }
  waiting.push_back(std::move(row));
}

void TAlarmEngine::AlarmsRowOrWait(const QDateTime &at, const QString &message, const QVariant &alarm,
                                   bool acknowledge) {
  const auto wait = [&] {
    TWaitingRow row;
    row.alarmsRow = true;
    row.time = at;
    row.text = message;
    row.alarmFlag = alarm;
    row.acknowledge = acknowledge;
    row.user = LoggedInUser(context.Data);
    Wait(std::move(row));
  };
  if (!waiting.empty() || DataStoreDown()) {
    wait();
    return;
  }
  try {
    AppendAlarmsRow(at, message, alarm, acknowledge);
  } catch (...) {
    if (!DataStoreUnavailable())
      throw;
    wait();
  }
}

void TAlarmEngine::WriteWaitingRows() {
  while (!waiting.empty()) {
    const TWaitingRow &row = waiting.front();
    try {
      if (row.alarmsRow) {
        TDataSet &alarms = DmOrThrow(context).DataSet(QStringLiteral("AlarmsT"));
        if (!alarms.Active())
          alarms.Open();
        alarms.Append();
        try {
          alarms.FieldByName("Idopont").SetAsDateTime(row.time);
          alarms.FieldByName("Message2").SetAsString(row.text);
          alarms.FieldByName("Alarm").SetValue(row.alarmFlag);
          if (row.acknowledge)
            alarms.FieldByName("Acknowledge").SetAsBoolean(true);
          alarms.FieldByName("UserId").SetValue(row.user);
          alarms.Post();
        } catch (...) {
          alarms.Cancel();
          throw;
        }
      } else {
        WriteWaitingEvent(row);
      }
    } catch (...) {
      // Still unavailable: the row and those after it wait for the next run.
      if (DataStoreUnavailable())
        return;
      Report((row.alarmsRow ? QStringLiteral("Hiba a riasztási esemény tárolásakor.\r")
                            : QStringLiteral("EventXT EventsT post error$ ")) +
             CurrentExceptionText());
    }
    waiting.pop_front();
  }
  waitingFullReported = false;
  writtenStarts.clear();
  views->RestartEventRefreshTimer();
}

void TAlarmEngine::WriteWaitingEvent(const TWaitingRow &row) {
  TDataSet &events = Events();
  const int link = row.linkId ? row.linkId : writtenStarts.value(row.startKey);
  events.Append();
  try {
    events.FieldByName("ATime").SetAsDateTime(row.time);
    events.FieldByName("EventStr").SetAsString(row.text);
    events.FieldByName("EventGroupID").SetValue(row.group);
    events.FieldByName("EventExpID").SetAsInteger(row.conditionId);
    if (row.on)
      events.FieldByName("Alarm").SetAsBoolean(row.alarm);
    else if (link)
      events.FieldByName("LinkID").SetAsInteger(link);
    events.FieldByName("ItIsOn").SetAsBoolean(row.on);
    events.Post();
  } catch (...) {
    events.Cancel();
    throw;
  }
  const int id = events.FieldByName("ID").AsInteger();
  if (row.on) {
    // The event still active with this start row takes its ID; else its end row, which waits.
    if (waitingStartOf.value(row.conditionId) == row.key) {
      waitingStartOf.remove(row.conditionId);
      for (TEventCondition &c : conditions.Rows())
        if (c.ID == row.conditionId && c.EventID == NotSavedEventID) {
          c.EventID = id;
          Post(c, {TEventColumn::EventID}, "EventXT ID save error$ ");
        }
    } else {
      writtenStarts.insert(row.key, id);
    }
    return;
  }
  writtenStarts.remove(row.startKey);
  if (link)
    SetLinkID(link, link);
  else
    SetLinkID(id, id);
}

} // namespace tarvindo
