// A station's alarm subsystem without windows over a real data store (SQLite or PostgreSQL): the
// tables the engine reads and writes, variables "V" + id whose values the test sets, event
// conditions appended to EventXT, PLCs whose alarm flags the test sets, the main window's answers
// recorded, and a clock the test steps.
#pragma once

#include "AlarmEngine.h"
#include "Alarms.h"
#include "CallQueue.h"
#include "DataStoreFixture.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "Messages.h"

#include <QtTest>

#include <deque>

namespace tarvindo::test {

// What the main window answers the alarm subsystem, recorded.
struct TAlarmsTestHost : IAlarmPopups, IAlarmMail, IAlarmPhone, IAlarmExpressions {
  explicit TAlarmsTestHost(IMailQueue &mail) : mail(mail) {}
  void PopupMap(int mapId) override { popups << mapId; }
  IMailQueue &MailQueue() override { return mail; }
  bool CallsEnabled() override { return callsEnabled; }
  bool PhoneBoxChecked(TPhoneBox box) override {
    return box == TPhoneBox::SMStKuldhet ? smsChecked : callsChecked;
  }
  void SetPhoneBoxChecked(TPhoneBox, bool) override {}
  bool ConfirmPhoneBox(const QString &) override { return true; }
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override {
    builderCalls << dataSet.Name() + QLatin1Char('.') + fieldName;
  }

  IMailQueue &mail;
  QList<int> popups;
  bool callsEnabled = true;
  bool smsChecked = true;
  bool callsChecked = true;
  QStringList builderCalls;
};

// PLCs of the test: their flags as the PLC objects keep them.
struct TTestPlc {
  TTestPlc(QString name, int alarmOut) : Name(std::move(name)), ALarmOut(alarmOut) {}
  QString Name;
  int ALarmOut = 10;
  bool UjRiasztas = false;
  bool RiasztasTorles = false;
  bool PlcError = false;
  QDateTime AlarmTime;
};

struct TTestPlcView : IPlcAlarmView {
  std::vector<TPlcAlarm> PlcAlarms() override {
    std::vector<TPlcAlarm> out;
    for (TTestPlc &p : *plcs)
      out.push_back({p.UjRiasztas, p.RiasztasTorles, p.PlcError, p.AlarmTime, p.ALarmOut, p.Name});
    return out;
  }
  std::deque<TTestPlc> *plcs = nullptr;
};

// Counts the WM_EventStarted messages with their condition IDs.
class TEventStartedTarget : public QObject {
 public:
  QList<qintptr> started;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EventStarted)
      started << m->WParam;
  }
};

// The engine's rebuilds of the call queue counted on their way to the real queue.
struct TCountingCallQueue : ICallQueue {
  explicit TCountingCallQueue(ICallQueue &queue) : queue(queue) {}
  void RebuildCallQueue() override {
    ++Rebuilds;
    queue.RebuildCallQueue();
  }
  ICallQueue &queue;
  int Rebuilds = 0;
};

struct TAlarmFixture : TDataStoreFixture {
  // 'ownSounds': the engine sounds through TAlarms's own sounds; else through a stand-in that
  // records the calls (Sounds()).
  explicit TAlarmFixture(const QString &kind, bool ownSounds = false) : TDataStoreFixture(kind) {
    if (!ownSounds)
      Engine().SetSounds(std::make_unique<TAlarmSoundsStandIn>());
    context.MessageTarget = &eventTarget;
    OpenTable(dm.Table(QStringLiteral("SettingsT")));
    TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
    settings.Append();
    settings.Post();
    for (const char *t : {"EventsT", "AlarmsT", "UserEventT", "SentEmailT"})
      OpenTable(dm.Table(QString::fromLatin1(t)));
    for (const char *t : {"EventXT", "UserNowT", "EmailTimeT"})
      dm.MemTable(QString::fromLatin1(t)).Open();
    mail.SetClock([this] { return now; });
    Engine().SetClock([this] { return now; });
    auto view = std::make_unique<TTestPlcView>();
    view->plcs = &plcs;
    Engine().SetPlcView(std::move(view));
    Engine().SetCallQueue(std::make_unique<TCountingCallQueue>(alarms.Calls()));
    for (int id = 1; id <= 9; ++id)
      AddVar(id, -1).Value = TVarValue(0.0);
    // Without a designer mode ever left, e-mails wait for nothing.
    run.TervezoModLastTime = now.addSecs(-3600);
  }

  TAlarmEngine &Engine() { return alarms.Engine(); }
  TAlarmSoundsStandIn &Sounds() { return static_cast<TAlarmSoundsStandIn &>(Engine().Sounds()); }
  TAlarmViewsStandIn &Views() { return static_cast<TAlarmViewsStandIn &>(Engine().Views()); }
  TCountingCallQueue &Queue() { return static_cast<TCountingCallQueue &>(Engine().CallQueue()); }

  void SetVar(int id, double value) { vars.GetVarByID(id)->Value = TVarValue(value); }
  void SetSetting(const char *field, const QVariant &value) {
    TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
    settings.Edit();
    settings.FieldByName(field).SetValue(value);
    settings.Post();
  }
  void SetSaving(bool saving) {
    TDataSet &pc = dm.DataSet(QStringLiteral("SetByPCT"));
    pc.Edit();
    pc.FieldByName("SaveData").SetAsBoolean(saving);
    pc.Post();
  }
  void Login(int userId) {
    TDataSet &user = dm.DataSet(QStringLiteral("UserNowT"));
    user.Append();
    user.FieldByName("ID").SetAsInteger(userId);
    user.Post();
  }
  // An e-mail schedule with its SendAlarms (null: "Inaktív").
  void Email(int id, const QVariant &sendAlarms) {
    TDataSet &e = dm.DataSet(QStringLiteral("EmailTimeT"));
    e.Append();
    e.FieldByName("ID").SetAsInteger(id);
    e.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
    e.FieldByName("Uzenet").SetAsString(QStringLiteral("Levél %1").arg(id));
    e.FieldByName("SendAlarms").SetValue(sendAlarms);
    e.Post();
  }

  // A condition of event group 1 in EventXT: ID 'id' and the given columns.
  void Condition(int id, const QVariantMap &columns) {
    TDataSet &x = dm.DataSet(QStringLiteral("EventXT"));
    x.Append();
    x.FieldByName("ID").SetAsInteger(id);
    x.FieldByName("EventGroupID").SetAsInteger(1);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
      x.FieldByName(it.key()).SetValue(it.value());
    x.Post();
  }
  // A column of the condition's EventXT row.
  QVariant ConditionColumn(int id, const char *column) {
    TDataSet &x = dm.DataSet(QStringLiteral("EventXT"));
    return x.Lookup(QStringLiteral("ID"), {id}, QString::fromLatin1(column));
  }

  // One run of the alarm handling 'secs' seconds after the last, the alarm word's bit 1 cleared
  // before it as the decoding of every cycle clears it.
  bool Run(int secs = 1) {
    now = now.addSecs(secs);
    run.JelzoW &= quint16(~1u);
    const bool complete = alarms.HandleAlarms();
    QCoreApplication::sendPostedEvents(&eventTarget);
    return complete;
  }

  // "ID on|off Alarm LinkID" per Events row in ID order; NULL for an empty column.
  QStringList EventRows() {
    const TSqlDialect d = Data().Dialect();
    QSqlQuery q = Data().Exec(
        QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %1")
            .arg(QuoteIdent(QStringLiteral("ID"), d), QuoteIdent(QStringLiteral("ItIsOn"), d),
                 QuoteIdent(QStringLiteral("Alarm"), d), QuoteIdent(QStringLiteral("LinkID"), d),
                 QuoteIdent(QStringLiteral("EventStr"), d), QuoteIdent(QStringLiteral("Events"), d)));
    QStringList out;
    auto text = [](const QVariant &v) {
      return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toInt());
    };
    while (q.next())
      out << QStringLiteral("%1 %2 %3 %4")
                 .arg(text(q.value(0)), q.value(1).toInt() ? QStringLiteral("on") : QStringLiteral("off"),
                      text(q.value(2)), text(q.value(3)));
    return out;
  }
  // "Message2 Alarm Acknowledge UserId" per Alarms row in ID order.
  QStringList AlarmRows() {
    const TSqlDialect d = Data().Dialect();
    QSqlQuery q = Data().Exec(
        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
            .arg(QuoteIdent(QStringLiteral("Message2"), d), QuoteIdent(QStringLiteral("Alarm"), d),
                 QuoteIdent(QStringLiteral("Acknowledge"), d), QuoteIdent(QStringLiteral("UserId"), d),
                 QuoteIdent(QStringLiteral("Alarms"), d), QuoteIdent(QStringLiteral("ID"), d)));
    QStringList out;
    auto text = [](const QVariant &v) {
      return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toInt());
    };
    while (q.next())
      out << q.value(0).toString() + QLatin1Char(' ') + text(q.value(1)) + QLatin1Char(' ') +
                 text(q.value(2)) + QLatin1Char(' ') + text(q.value(3));
    return out;
  }
  int Count(const QString &table) {
    QSqlQuery q = Data().Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdent(table, Data().Dialect()));
    q.next();
    return q.value(0).toInt();
  }
  QStringList UserEvents() {
    const TSqlDialect d = Data().Dialect();
    QSqlQuery q = Data().Exec(
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
            .arg(QuoteIdent(QStringLiteral("UserID"), d), QuoteIdent(QStringLiteral("UserEvent"), d),
                 QuoteIdent(QStringLiteral("UserEvent"), d), QuoteIdent(QStringLiteral("ID"), d)));
    QStringList out;
    while (q.next())
      out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return out;
  }

  // Inserts into 'table' whose 'column' is LIKE 'pattern' are refused by a trigger.
  void Refuse(const QString &table, const QString &column, const QString &pattern) {
    TConnection &c = Data();
    if (IsPg()) {
      c.Exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN "
                            "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
      c.Exec(
          QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 FOR EACH ROW WHEN (NEW.%2 LIKE '%3') "
                         "EXECUTE FUNCTION refuse_row()")
              .arg(table.toLower(), column.toLower(), pattern));
    } else {
      c.Exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 LIKE '%3' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(table, column, pattern));
    }
  }

  TMailQueueStandIn mail{context};
  TAlarmsTestHost host{mail};
  TAlarms alarms{context, {host, host, host, host}};
  std::deque<TTestPlc> plcs;
  TEventStartedTarget eventTarget;
};

} // namespace tarvindo::test
