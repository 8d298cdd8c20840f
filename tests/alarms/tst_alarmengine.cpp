// The event and alarm engine on a real data store, SQLite and PostgreSQL: conditions run by run
// with the Events and Alarms rows they leave, the PLCs' communication alarms, the alarm word, the
// lines of the two lists and when the views get them, the texts in braces, the acknowledgement, the
// e-mails, and the steps that a failure must not take down with it.
#include "AlarmFixture.h"
#include "BackupRepair.h"
#include "DataStoreLink.h"
#include "SqliteLock.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

// A condition of alarm and release with end rows, switched on by V1 and, with "ExpOff", off by V2.
QVariantMap AlarmCondition(const QVariantMap &more = {}) {
  QVariantMap c{{"ExpOn", "V1>0"},  {"StrOn", "Magas szint"}, {"AlarmOn", true},  {"AlarmOff", true},
                {"EventOff", true}, {"AlarmOnScan", 0},       {"AlarmOffScan", 0}};
  for (auto it = more.cbegin(); it != more.cend(); ++it)
    c.insert(it.key(), it.value());
  return c;
}

// 'runs', one character a run: 'N' the switch-on expression holds, 'F' the switch-off one, '-'
// neither; 'm' and 'h' let 2 and 61 minutes pass without a run. Returns whether any run showed a
// line of the condition.
bool Play(TAlarmFixture &f, const QString &runs) {
  bool shown = false;
  for (const QChar step : runs) {
    if (step == u'm') {
      f.now = f.now.addSecs(120);
      continue;
    }
    if (step == u'h') {
      f.now = f.now.addSecs(61 * 60);
      continue;
    }
    f.SetVar(1, step == u'N' ? 1 : 0);
    f.SetVar(2, step == u'F' ? 1 : 0);
    f.Run();
    shown = shown || !f.Engine().AlarmLines().empty() || !f.Engine().EventLines().empty();
  }
  return shown;
}

QString Active(TAlarmFixture &f, int id) {
  QString out;
  if (f.ConditionColumn(id, "AlarmStarted").toBool())
    out += QLatin1Char('A');
  if (f.ConditionColumn(id, "EventStarted").toBool())
    out += QLatin1Char('E');
  return out;
}

QStringList AlarmFlags(TAlarmFixture &f) {
  QStringList out;
  for (const QString &row : f.AlarmRows())
    out << row.section(QLatin1Char(' '), -3, -3);
  return out;
}

} // namespace

class TestAlarmEngine : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void conditions_data();
  void conditions();
  void refusedStartRow_data() { kindColumn(); }
  void refusedStartRow();
  void rowsWaitForTheDataStore_data();
  void rowsWaitForTheDataStore();
  void afterPassStepsGoOn_data();
  void afterPassStepsGoOn();
  void afterPassError();
  void plcTimeOut_data() { kindColumn(); }
  void plcTimeOut();
  void ring();
  void acknowledgement_data();
  void acknowledgement();
  void lineColours_data();
  void lineColours();
  void okLines();
  void copyRules();
  void expandAlarmText_data();
  void expandAlarmText();
  void expandAlarmTextFollowsValues();
  void getEventText();
  void emails_data();
  void emails();
  void popupAndMinusz();
  void conditionEdited();

 private:
  void kindColumn() {
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kKinds)
      QTest::newRow(qPrintable(kind)) << kind;
  }
};

void TestAlarmEngine::conditions_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QVariantMap>("condition");
  QTest::addColumn<bool>("saving");
  QTest::addColumn<QString>("runs");
  QTest::addColumn<QStringList>("events");    // "ID on|off Alarm LinkID"
  QTest::addColumn<QStringList>("alarms");    // the Alarm column of the Alarms rows
  QTest::addColumn<QString>("active");        // A: AlarmStarted, E: EventStarted, after the runs
  QTest::addColumn<int>("eventStarted");      // WM_EventStarted posted
  QTest::addColumn<QStringList>("sounds");    // the sound unit's calls
  QTest::addColumn<int>("mails");             // SentEmail rows of the alarm schedule
  QTest::addColumn<QVariant>("firstEventID"); // EventXT's EventID after the first run
  QTest::addColumn<bool>("shown");            // any line of the condition in the lists

  const QStringList none;
  const QStringList alarmSound{"StartAlarmSound"};
  const QStringList startEnd{"1 on 1 1", "2 off NULL 1"};
  for (const QString &kind : kKinds) {
    auto row = [&](const char *name) -> QTestData & {
      return QTest::newRow(qPrintable(kind + ": " + name)) << kind;
    };
    row("AlarmOnScan 0") << AlarmCondition() << true << "NNFF" << startEnd << QStringList{"1", "0"} << "" << 0
                         << alarmSound << 2 << QVariant(1) << true;
    row("AlarmOnScan 1") << AlarmCondition({{"AlarmOnScan", 1}, {"AlarmOffScan", 1}}) << true << "NNFF"
                         << startEnd << QStringList{"1", "0"} << "" << 0 << alarmSound << 2 << QVariant(1)
                         << true;
    row("AlarmOnScan 3 in the third run after an off")
        << AlarmCondition({{"AlarmOnScan", 3}}) << true << "NNFNNN" << QStringList{"1 on 1 NULL"}
        << QStringList{"1"} << "A" << 0 << alarmSound << 1 << QVariant() << true;
    row("AlarmOnScan 3 one run short") << AlarmCondition({{"AlarmOnScan", 3}}) << true << "NNFNN" << none
                                       << none << "" << 0 << none << 0 << QVariant() << false;
    // With a switch-off expression, runs in which neither holds keep both counts.
    row("ExpOff: neither keeps the counts")
        << AlarmCondition({{"ExpOff", "V2>0"}, {"AlarmOnScan", 3}, {"AlarmOffScan", 2}}) << true << "N-N-NF-F"
        << startEnd << QStringList{"1", "0"} << "" << 0 << alarmSound << 2 << QVariant() << true;
    row("ExpOff: neither never ends")
        << AlarmCondition({{"ExpOff", "V2>0"}}) << true << "N---F" << startEnd << QStringList{"1", "0"} << ""
        << 0 << alarmSound << 2 << QVariant(1) << true;
    // Started again inside the re-alarm guard: an event, whose row still says Alarm; its end
    // releases no alarm, so it leaves no Alarms row and sends no mail.
    row("restart inside the default guard")
        << AlarmCondition() << true << "NFmNF"
        << QStringList{"1 on 1 1", "2 off NULL 1", "3 on 1 3", "4 off NULL 3"} << QStringList{"1", "0"} << ""
        << 1 << QStringList{"StartAlarmSound", "StartEventSound"} << 2 << QVariant(1) << true;
    row("restart inside a set guard")
        << AlarmCondition({{"ReCanAlarmMin", 5}}) << true << "NFmNF"
        << QStringList{"1 on 1 1", "2 off NULL 1", "3 on 1 3", "4 off NULL 3"} << QStringList{"1", "0"} << ""
        << 1 << QStringList{"StartAlarmSound", "StartEventSound"} << 2 << QVariant(1) << true;
    row("restart after a set guard") << AlarmCondition({{"ReCanAlarmMin", 1}}) << true << "NFmNF"
                                     << QStringList{"1 on 1 1", "2 off NULL 1", "3 on 1 3", "4 off NULL 3"}
                                     << QStringList{"1", "0", "1", "0"} << "" << 0
                                     << QStringList{"StartAlarmSound", "StartAlarmSound"} << 4 << QVariant(1)
                                     << true;
    // Back on before the end count: a second start row, the end links to the first; the alarm
    // and the event it became both end.
    row("flicker") << AlarmCondition({{"AlarmOffScan", 3}}) << true << "NFNFFF"
                   << QStringList{"1 on 1 1", "2 on 1 NULL", "3 off NULL 1"} << QStringList{"1", "0"} << ""
                   << 1 << QStringList{"StartAlarmSound", "StartEventSound"} << 2 << QVariant(1) << true;
    row("EventOff off") << AlarmCondition({{"EventOff", false}}) << true << "NF" << QStringList{"1 on 1 NULL"}
                        << QStringList{"1", "0"} << "" << 0 << alarmSound << 2 << QVariant(1) << true;
    row("plain event") << AlarmCondition({{"AlarmOn", false}, {"AlarmOff", false}}) << true << "NF"
                       << QStringList{"1 on 0 1", "2 off NULL 1"} << none << "" << 1
                       << QStringList{"StartEventSound"} << 0 << QVariant(1) << true;
    // No line, so no alarm text: the alarm sound stops at once.
    row("Inactive acts but shows nothing")
        << AlarmCondition({{"Inactive", true}}) << true << "NF" << startEnd << QStringList{"1", "0"} << ""
        << 0 << QStringList{"StartAlarmSound", "StopAlarmSound", "StopAlarmSound"} << 2 << QVariant(1)
        << false;
    row("a PC that does not save") << AlarmCondition() << false << "NNF" << none << none << "" << 0
                                   << alarmSound << 2 << QVariant(TAlarmEngine::NotSavedEventID) << true;
  }
}

void TestAlarmEngine::conditions() {
  QFETCH(QString, kind);
  QFETCH(QVariantMap, condition);
  QFETCH(bool, saving);
  QFETCH(QString, runs);
  QFETCH(QStringList, events);
  QFETCH(QStringList, alarms);
  QFETCH(QString, active);
  QFETCH(int, eventStarted);
  QFETCH(QStringList, sounds);
  QFETCH(int, mails);
  QFETCH(QVariant, firstEventID);
  QFETCH(bool, shown);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  f.SetSaving(saving);
  f.Email(1, 2);
  f.Condition(1, condition);
  QVariant eventIdAfterFirst;
  bool first = true;
  bool anyShown = false;
  for (const QChar step : runs) {
    anyShown = Play(f, QString(step)) || anyShown;
    if (first && step != u'm' && step != u'h') {
      eventIdAfterFirst = f.ConditionColumn(1, "EventID");
      first = false;
    }
  }
  QCOMPARE(f.EventRows(), events);
  QCOMPARE(AlarmFlags(f), alarms);
  QCOMPARE(Active(f, 1), active);
  QCOMPARE(f.eventTarget.started.size(), eventStarted);
  QCOMPARE(f.Sounds().Calls, sounds);
  QCOMPARE(f.Count(QStringLiteral("SentEmail")), mails);
  QCOMPARE(f.run.UnSentMails, mails - 1); // counted from -1, "not counted yet"
  if (firstEventID.isValid())
    QCOMPARE(eventIdAfterFirst.toInt(), firstEventID.toInt());
  QCOMPARE(anyShown, shown);
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join(QLatin1Char('|'))));
}

// A start row the data store refuses: the event is marked active by the marker, not by whatever
// Events row was current (here another condition's open start row), and its end row links to
// itself.
void TestAlarmEngine::refusedStartRow() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  f.Condition(2, AlarmCondition({{"ExpOn", "V3>0"}, {"StrOn", "Másik"}}));
  f.Condition(1, AlarmCondition({{"StrOn", "Tiltott"}, {"StrOff", "Vége"}}));
  f.Refuse(QStringLiteral("Events"), QStringLiteral("EventStr"), QStringLiteral("Tiltott%"));
  f.SetVar(3, 1);
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(f.ConditionColumn(1, "EventID").toInt(), TAlarmEngine::NotSavedEventID);
  QCOMPARE(f.Errors(QStringLiteral("EventXT EventsT post error$ ")).size(), 1);
  f.SetVar(1, 0);
  f.Run();
  // The other condition's open start row keeps its empty link; the end row links to itself (the
  // server may have spent an ID on the refused row).
  const QStringList rows = f.EventRows();
  QCOMPARE(rows.size(), 2);
  QCOMPARE(rows[0], QStringLiteral("1 on 1 NULL"));
  const QString endId = rows[1].section(QLatin1Char(' '), 0, 0);
  QCOMPARE(rows[1], endId + QStringLiteral(" off NULL ") + endId);
  QVERIFY(f.ConditionColumn(1, "EventID").isNull());
  QCOMPARE(Active(f, 2), QStringLiteral("A"));
}

void TestAlarmEngine::rowsWaitForTheDataStore_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("reader"); // a reader holds the file; else the connection is lost
  QTest::newRow("sqlite: a reader holds the file") << "sqlite" << true;
  for (const QString &kind : kKinds)
    QTest::newRow(qPrintable(kind + ": connection lost")) << kind << false;
}

// While the data store cannot take rows (a reader holds the SQLite file, or the connection is away)
// the events' and alarms' rows wait, and once it is back they are written in their order with
// their links: a start and end while away, and a start while away whose end comes after.
void TestAlarmEngine::rowsWaitForTheDataStore() {
  QFETCH(QString, kind);
  QFETCH(bool, reader);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  f.Condition(1, AlarmCondition({{"ReCanAlarmMin", 1}}));
  std::unique_ptr<test::TSqliteLock> lock;
  if (reader) {
    lock = std::make_unique<test::TSqliteLock>(DatabasePathOf(f.dm.ConnectData.ConnectionString()),
                                               QStringLiteral("SELECT count(*) FROM Events"), "BEGIN");
    QVERIFY(lock->Held());
  } else {
    f.dm.ConnectData.Close();
    f.dm.DataStoreLink().Lost(QStringLiteral("ConnectData: a kapcsolat zárva"));
    f.errors.clear();
  }
  Play(f, "NFhN");
  QCOMPARE(Active(f, 1), QStringLiteral("A"));
  if (reader) {
    lock.reset();
  } else {
    QVERIFY(!f.dm.Table(QStringLiteral("EventsT")).Active() || f.dm.DataStoreLink().Reopening());
    f.dm.DataStoreLink().OnReopenTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!f.dm.DataStoreLink().Reopening(), 30000);
  }
  Play(f, "F");
  QCOMPARE(f.EventRows(), (QStringList{"1 on 1 1", "2 off NULL 1", "3 on 1 3", "4 off NULL 3"}));
  QCOMPARE(AlarmFlags(f), (QStringList{"1", "0", "1", "0"}));
  QStringList errors = f.Errors();
  errors.removeIf([](const QString &e) { return e.startsWith(QStringLiteral("A mentett adatokat")); });
  QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('|'))));
  // The store takes the rows of the next event at once.
  Play(f, "hNF");
  QCOMPARE(f.EventRows().size(), 6);
}

void TestAlarmEngine::afterPassStepsGoOn_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("failing");
  for (const QString &kind : kKinds) {
    QTest::newRow(qPrintable(kind + ": acknowledgement row refused")) << kind << "acknowledgement";
    QTest::newRow(qPrintable(kind + ": alarm sound cannot start")) << kind << "sound";
  }
}

// A failure of the acknowledgement's Alarms row or of the alarm sound is reported, and the new
// alarm of the same run still gets its Alarms row, window, call queue and e-mail.
void TestAlarmEngine::afterPassStepsGoOn() {
  QFETCH(QString, kind);
  QFETCH(QString, failing);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  struct TFailingSounds : TAlarmSoundsStandIn {
    void StartAlarmSound() override {
      TAlarmSoundsStandIn::StartAlarmSound();
      throw std::runtime_error("nincs hangkimenet");
    }
  };
  if (failing == QLatin1String("sound")) {
    f.Engine().SetSounds(std::make_unique<TFailingSounds>());
  } else {
    f.Refuse(QStringLiteral("Alarms"), QStringLiteral("Message2"), QStringLiteral("Nyugt%"));
    f.SetSetting("AcknoledgeEvent", QStringLiteral("V9>0"));
    f.SetVar(9, 1);
    f.run.JelzoW = 8;
  }
  f.Email(1, 1);
  f.Condition(1, AlarmCondition());
  f.SetVar(1, 1);
  QVERIFY(f.Run());
  QCOMPARE(f.Errors(QStringLiteral("Hiba új riasztás felvételekor!\r")).size(), 1);
  QCOMPARE(f.AlarmRows(), QStringList{"Magas szint 1 NULL NULL"});
  QVERIFY(f.Views().Calls.contains(QStringLiteral("ShowAlarmWindow")));
  QCOMPARE(f.Queue().Rebuilds, 1);
  QCOMPARE(f.Count(QStringLiteral("SentEmail")), 1);
  QCOMPARE(f.run.JelzoW & 6, 6);
}

// An error in the steps after the condition pass is reported and the run says it did not
// complete; the next run works again.
void TestAlarmEngine::afterPassError() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  struct TFailingViews : TAlarmViewsStandIn {
    void ShowAlarmLines(const TAlarmLines &, bool) override { throw std::runtime_error("nincs ablak"); }
  };
  f.Engine().SetViews(std::make_unique<TFailingViews>());
  f.Condition(1, AlarmCondition());
  f.SetVar(1, 1);
  QVERIFY(!f.Run());
  QCOMPARE(f.Errors(), QStringList{"Hiba új riasztás felvételekor!\rnincs ablak"});
  // The lines were not handed over: the next run hands them over.
  f.Engine().SetViews(std::make_unique<TAlarmViewsStandIn>());
  QVERIFY(f.Run());
  QCOMPARE(f.Views().Calls, QStringList{"ShowAlarmLines"});
}

// A PLC with an alarm time-out that stops answering: one alarm, its line and bit 1 in every run;
// answering again: a release and a white line for 60 s.
void TestAlarmEngine::plcTimeOut() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  f.plcs.push_back({QStringLiteral("Kazán"), 10});
  f.plcs.push_back({QStringLiteral("Csendes"), 0}); // no alarm time-out: never a line
  TTestPlc &plc = f.plcs.front();
  f.plcs.back().PlcError = true;
  plc.UjRiasztas = plc.PlcError = true;
  QVERIFY(f.Run());
  const QDateTime failedAt = f.now;
  QVERIFY(!plc.UjRiasztas);
  QCOMPARE(plc.AlarmTime, failedAt);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(f.run.JelzoW & 1, 1);
    QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Kazán plc hiba!"));
    QVERIFY(!f.Engine().AlarmLines().front().Ok);
    QCOMPARE(f.Engine().AlarmLines().front().Time, failedAt);
    f.Run();
  }
  QCOMPARE(f.AlarmRows(), QStringList{"Kazán plc hiba! 1 NULL NULL"});
  QCOMPARE(f.Sounds().Calls, QStringList{"StartAlarmSound"});

  plc.PlcError = false;
  plc.RiasztasTorles = true;
  f.Run();
  const QDateTime backAt = f.now;
  QCOMPARE(f.run.JelzoW & 1, 0);
  QCOMPARE(f.AlarmRows(), (QStringList{"Kazán plc hiba! 1 NULL NULL", "Kazán plc rendben! 0 NULL NULL"}));
  QVERIFY(f.Engine().AlarmLines().front().Ok);
  f.Run(58);
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Kazán plc rendben!"));
  f.Run(2);
  QCOMPARE(backAt.secsTo(f.now), 60);
  QVERIFY(f.Engine().AlarmLines().empty());
}

// Bits 2 and 4 of a new alarm stay for 1001 runs whatever the time; bit 1 only in the run of the
// start.
void TestAlarmEngine::ring() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Condition(1, AlarmCondition());
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(f.run.JelzoW, quint16(7));
  for (int i = 2; i <= 1000; ++i)
    f.Run(i % 2 ? 60 : 0);
  QCOMPARE(f.run.JelzoW, quint16(6));
  f.Run();
  QCOMPARE(f.run.JelzoW, quint16(0));
  QCOMPARE(f.Engine().ClearRing(), 0);
}

void TestAlarmEngine::acknowledgement_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("saving");
  QTest::addColumn<int>("user"); // 0: nobody logged in
  for (const QString &kind : kKinds) {
    QTest::newRow(qPrintable(kind + ": saving PC")) << kind << true << 0;
    QTest::newRow(qPrintable(kind + ": PC that does not save, logged in")) << kind << false << 7;
  }
}

// The condition is evaluated only while bit 8 is set and acknowledges once; the map button
// acknowledges with no sound playing. Both write their rows on any PC.
void TestAlarmEngine::acknowledgement() {
  QFETCH(QString, kind);
  QFETCH(bool, saving);
  QFETCH(int, user);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  f.SetSaving(saving);
  if (user)
    f.Login(user);
  f.SetSetting("AcknoledgeEvent", QStringLiteral("V9>0"));
  f.SetVar(9, 1);
  f.Run();
  QCOMPARE(f.Count(QStringLiteral("Alarms")), 0);
  f.run.JelzoW = 8 | 4;
  f.Run();
  QCOMPARE(f.run.JelzoW, quint16(4));
  QCOMPARE(f.Sounds().Calls, QStringList{"SilenceAlarm"});
  f.Run();
  f.alarms.Nyugtazas(false);
  const QString id = user ? QString::number(user) : QStringLiteral("NULL");
  QCOMPARE(f.AlarmRows(),
           (QStringList{"Nyugtázás esemény feltétel. NULL 1 " + id, "Nyugtázás térképen. NULL 1 " + id}));
  const QString userEvent = QString::number(user) + QLatin1Char(' ');
  QCOMPARE(f.UserEvents(),
           (QStringList{userEvent + "Nyugtázás esemény feltétel.", userEvent + "Nyugtázás térképen."}));
  QVERIFY(f.Errors().isEmpty());
}

void TestAlarmEngine::lineColours_data() {
  QTest::addColumn<int>("ageSecs");
  QTest::addColumn<quint32>("background");
  QTest::addColumn<QString>("time");
  QTest::newRow("10 min") << 600 << LineRed << "09:50";
  QTest::newRow("just below 1 h") << 3599 << LineRed << "09:00";
  QTest::newRow("2 h") << 7200 << LinePurple << "08:00";
  QTest::newRow("just below 24 h") << 86399 << LinePurple << "10:00";
  QTest::newRow("30 h") << 30 * 3600 << LineMaroon << "2024.05.05.";
}

// An active alarm's line by its age: white text on red, purple and maroon, with the time or the
// date; the alarm window's font; the event list the same without the font.
void TestAlarmEngine::lineColours() {
  QFETCH(int, ageSecs);
  QFETCH(quint32, background);
  QFETCH(QString, time);
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.now = f.now.addSecs(-ageSecs - 1);
  f.Condition(1, AlarmCondition());
  f.SetVar(1, 1);
  f.Run();
  f.Run(ageSecs);
  QCOMPARE(f.Engine().AlarmLines().size(), std::size_t(1));
  const TAlarmLine &line = f.Engine().AlarmLines().front();
  QCOMPARE(line.Background, background);
  QCOMPARE(line.Foreground, LineWhite);
  QCOMPARE(line.Line(), time + QStringLiteral(" Magas szint"));
  QVERIFY(line.Font == std::optional<TLineFont>(f.Views().Font));
  // Ended and started again as an event inside the guard: its line in the event list.
  f.SetVar(1, 0);
  f.Run(0);
  f.SetVar(1, 1);
  f.now = f.now.addSecs(-ageSecs);
  f.Run(0);
  f.Run(ageSecs);
  QCOMPARE(f.Engine().EventLines().size(), std::size_t(1));
  const TAlarmLine &event = f.Engine().EventLines().front();
  QCOMPARE(event.Background, background);
  QCOMPARE(event.Line().left(time.size()), time);
  QVERIFY(!event.Font);
}

// An ended condition shows a black on white line for 600 s: its end text, else its switch-off
// expression, else its start text or expression with " hiba rendben!"; an event's with its date.
void TestAlarmEngine::okLines() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Condition(1, AlarmCondition({{"StrOff", "Szint rendben"}}));
  f.Condition(2, AlarmCondition({{"ExpOn", "V3>0"}, {"StrOn", ""}, {"ExpOff", "V4>0"}}));
  f.Condition(3, AlarmCondition({{"ExpOn", "V5>0"}, {"StrOn", ""}}));
  f.Condition(4, AlarmCondition({{"ExpOn", "V6>0"}, {"StrOn", "Ajtó nyitva"}, {"AlarmOn", false}}));
  for (int v : {1, 3, 5, 6})
    f.SetVar(v, 1);
  f.Run();
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Magas szint\r\nV3>0 hiba.\r\nV5>0 hiba."));
  for (int v : {1, 3, 5, 6})
    f.SetVar(v, 0);
  f.SetVar(4, 1);
  f.Run();
  const QDateTime end = f.now;
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Szint rendben\r\nV4>0\r\nV5>0 hiba rendben!"));
  for (const TAlarmLine &line : f.Engine().AlarmLines()) {
    QVERIFY(line.Ok);
    QCOMPARE(line.Background, LineWhite);
    QCOMPARE(line.Foreground, LineBlack);
    QCOMPARE(line.Line().left(6), end.toString(QStringLiteral("HH:mm ")));
  }
  QCOMPARE(f.Engine().EventLines().size(), std::size_t(1));
  QCOMPARE(f.Engine().EventLines().front().Line(), end.toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss")) +
                                                       QStringLiteral(" Ajtó nyitva hiba rendben!"));
  f.Run(599);
  QCOMPARE(f.Engine().AlarmLines().size(), std::size_t(3));
  f.Run(1);
  QVERIFY(f.Engine().AlarmLines().empty());
  QVERIFY(f.Engine().EventLines().empty());
}

// The alarm list is handed over with a repaint at a new alarm or a release; the event list at a new
// or ended event; otherwise either only when its text changed.
void TestAlarmEngine::copyRules() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Condition(1, AlarmCondition({{"StrOn", "Szint {V7} cm"}}));
  f.Condition(
      2, AlarmCondition({{"ExpOn", "V3>0"}, {"StrOn", "Ajtó"}, {"AlarmOn", false}, {"AlarmOff", false}}));
  auto calls = [&] {
    const QStringList out = f.Views().Calls;
    f.Views().Calls.clear();
    return out;
  };
  f.SetVar(7, 80);
  f.Run();
  QCOMPARE(calls(), QStringList{});
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(calls(), (QStringList{"RestartEventRefreshTimer", "ShowAlarmLines repaint", "ShowAlarmWindow"}));
  QCOMPARE(f.Views().AlarmLines.front().Text, QStringLiteral("Szint 80 cm"));
  f.Run();
  QCOMPARE(calls(), QStringList{});
  f.SetVar(7, 81);
  f.Run();
  QCOMPARE(calls(), QStringList{"ShowAlarmLines"});
  QCOMPARE(f.Views().AlarmLines.front().Text, QStringLiteral("Szint 81 cm"));
  f.SetVar(3, 1);
  f.Run();
  QCOMPARE(calls(), (QStringList{"RestartEventRefreshTimer", "ShowEventLines"}));
  f.Run();
  QCOMPARE(calls(), QStringList{});
  f.SetVar(3, 0);
  f.Run();
  QCOMPARE(calls(), (QStringList{"RestartEventRefreshTimer", "ShowEventLines"}));
  // An ended alarm is an ended event too: both lists are handed over.
  f.SetVar(1, 0);
  f.Run();
  QCOMPARE(calls(), (QStringList{"RestartEventRefreshTimer", "ShowAlarmLines repaint", "ShowEventLines"}));
  // The window follows the settings at a new alarm.
  f.SetSetting("AlarmWindowStayOnTop", true);
  f.SetVar(1, 1);
  f.Run(3600 + 1);
  QStringList c = calls();
  QVERIFY(c.contains(QStringLiteral("ShowAlarmWindow top")));
  f.SetSetting("NotAlarmWindow", true);
  f.SetVar(1, 0);
  f.Run();
  f.SetVar(1, 1);
  f.Run(3600 + 1);
  c = calls();
  QVERIFY(c.contains(QStringLiteral("HideAlarmWindow")));
  QVERIFY(!c.contains(QStringLiteral("ShowAlarmWindow top")));
}

void TestAlarmEngine::expandAlarmText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expanded");
  QTest::newRow("doubled value") << "Szint {V1*2} cm"
                                 << "Szint 42 cm";
  QTest::newRow("two values") << "{V1}/{V1+1}"
                              << "21/22";
  QTest::newRow("no closing brace") << "Nyitott { V1 szint"
                                    << "Nyitott { V1 szint";
  QTest::newRow("first fails: both stay") << "{V1*(} és {V1}"
                                          << "{V1*(} és {V1}";
  QTest::newRow("second fails: first replaced") << "{V1} és {V1*(}"
                                                << "21 és {V1*(}";
  QTest::newRow("third fails: text between kept") << "{V1} a {V1+1} b {V1*(} c {V1}"
                                                  << "21 a 22 b {V1*(} c {V1}";
  QTest::newRow("empty value before a brace") << "{}{V1}"
                                              << "21";
  QTest::newRow("brace right after a value") << "{V1}{V1+1}"
                                             << "2122";
  QTest::newRow("no braces") << "Szivattyú hiba"
                             << "Szivattyú hiba";
}

void TestAlarmEngine::expandAlarmText() {
  QFETCH(QString, text);
  QFETCH(QString, expanded);
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.SetVar(1, 21);
  QCOMPARE(f.alarms.ExpandAlarmText(text), expanded);
  QCOMPARE(f.alarms.ExpandAlarmText(text), expanded); // through the kept handles
  f.SetVar(1, 4);
  QCOMPARE(f.alarms.ExpandAlarmText(QStringLiteral("Szint {V1*2} cm")), QStringLiteral("Szint 8 cm"));
}

// A text expanded again shows the values of the moment: a number written the same, a text
// variable whose text changed but not its number, a value that fails after one that did not.
void TestAlarmEngine::expandAlarmTextFollowsValues() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  // A text the formula gives itself, whose number stays 5 when the text changes.
  const QString source = QStringLiteral("Tétel {IFF(V1>3, '05', '5')}, szint {V2}");
  f.SetVar(1, 3);
  f.SetVar(2, 7);
  QCOMPARE(f.alarms.ExpandAlarmText(source), QStringLiteral("Tétel 5, szint 7"));
  f.SetVar(1, 4);
  QCOMPARE(f.alarms.ExpandAlarmText(source), QStringLiteral("Tétel 05, szint 7"));
  f.SetVar(2, 7.5);
  QCOMPARE(f.alarms.ExpandAlarmText(source), QStringLiteral("Tétel 05, szint 7.5"));
  f.SetVar(2, 7);
  QCOMPARE(f.alarms.ExpandAlarmText(source), QStringLiteral("Tétel 05, szint 7"));
  QCOMPARE(f.alarms.ExpandAlarmText(QStringLiteral("{V2/0} {V2}")), QStringLiteral("{V2/0} {V2}"));
  QCOMPARE(f.alarms.ExpandAlarmText(QStringLiteral("{V2} {V2}")), QStringLiteral("7 7"));
}

// The active alarms and events of a group or of all, the alarm before the event of one condition,
// with the time of the start and the text expanded then.
void TestAlarmEngine::getEventText() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Condition(1, AlarmCondition({{"StrOn", "Szint {V7}"}, {"AlarmOffScan", 3}}));
  f.Condition(2, AlarmCondition({{"ExpOn", "V3>0"}, {"StrOn", "Ajtó"}, {"EventGroupID", 2}}));
  f.SetVar(7, 5);
  f.SetVar(1, 1);
  f.SetVar(3, 1);
  f.Run();
  const QString first = f.now.toString(QStringLiteral("HH:mm  "));
  f.SetVar(1, 0);
  f.Run();
  f.SetVar(1, 1);
  f.SetVar(7, 6);
  f.Run(120);
  const QString second = f.now.toString(QStringLiteral("HH:mm  "));
  // Both lines of a condition show its last start's text.
  QCOMPARE(f.alarms.GetEventText(0), (QStringList{first + "Szint 6", second + "Szint 6", first + "Ajtó"}));
  QCOMPARE(f.alarms.GetEventText(2), QStringList{first + "Ajtó"});
  QCOMPARE(f.alarms.GetEventText(3), QStringList{});
}

void TestAlarmEngine::emails_data() {
  QTest::addColumn<QVariant>("sendAlarms");
  QTest::addColumn<bool>("noMailInAdmin");
  QTest::addColumn<bool>("admin100");
  QTest::addColumn<int>("designerLeftSecs");
  QTest::addColumn<int>("mails");
  QTest::newRow("Inaktív") << QVariant() << false << false << 3600 << 0;
  QTest::newRow("only at the set time") << QVariant(0) << false << false << 3600 << 0;
  QTest::newRow("on alarms too") << QVariant(1) << false << false << 3600 << 1;
  QTest::newRow("only on alarms") << QVariant(2) << false << false << 3600 << 1;
  QTest::newRow("designer left 900 s ago") << QVariant(2) << false << false << 900 << 0;
  QTest::newRow("designer left 901 s ago") << QVariant(2) << false << false << 901 << 1;
  QTest::newRow("top rights logged in") << QVariant(2) << true << true << 3600 << 0;
  QTest::newRow("top rights without the setting") << QVariant(2) << false << true << 3600 << 1;
}

void TestAlarmEngine::emails() {
  QFETCH(QVariant, sendAlarms);
  QFETCH(bool, noMailInAdmin);
  QFETCH(bool, admin100);
  QFETCH(int, designerLeftSecs);
  QFETCH(int, mails);
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Email(1, sendAlarms);
  f.SetSetting("NoMailInAdmin", noMailInAdmin);
  f.run.Admin100 = admin100;
  f.run.TervezoModLastTime = f.now.addSecs(1 - designerLeftSecs); // the run is 1 s later
  f.Condition(1, AlarmCondition());
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(f.Count(QStringLiteral("SentEmail")), mails);
  QCOMPARE(f.run.UnSentMails, mails - 1);
  if (mails) {
    QSqlQuery q = f.Data().Exec(QStringLiteral("SELECT Uzenet FROM SentEmail"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Levél 1\r\nMagas szint"));
  }
}

// A start opens the condition's popup map; the Alarms row and the e-mail say "minusz " for "-",
// the lists keep it; a new alarm or a release that leaves no alarm line mails "Riasztások
// törölve.".
void TestAlarmEngine::popupAndMinusz() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Email(1, 2);
  f.Condition(1, AlarmCondition({{"StrOn", "Nyomás {V7} bar"}, {"MapID", 12}}));
  f.Condition(2, AlarmCondition({{"ExpOn", "V3>0"}, {"Inactive", true}}));
  f.SetVar(7, -1);
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(f.host.popups, QList<int>{12});
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Nyomás -1 bar"));
  QCOMPARE(f.AlarmRows(), QStringList{"Nyomás minusz 1 bar 1 NULL NULL"});
  f.SetVar(1, 0);
  f.Run();
  f.Run(601);
  f.SetVar(3, 1);
  f.Run();
  f.SetVar(3, 0);
  f.Run();
  QSqlQuery q = f.Data().Exec(QStringLiteral("SELECT Uzenet FROM SentEmail ORDER BY ID"));
  QStringList texts;
  while (q.next())
    texts << q.value(0).toString().section(QStringLiteral("\r\n"), 1);
  QCOMPARE(texts, (QStringList{"Nyomás minusz 1 bar", "Nyomás minusz 1 bar hiba rendben!",
                               "Riasztások törölve.", "Riasztások törölve."}));
  QCOMPARE(f.host.popups, QList<int>{12});
}

// A condition edited while it runs keeps its run-time columns; a new one is taken up at the next
// run.
void TestAlarmEngine::conditionEdited() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  f.Condition(1, AlarmCondition({{"AlarmOffScan", 2}}));
  f.SetVar(1, 1);
  f.Run();
  TDataSet &x = f.dm.DataSet(QStringLiteral("EventXT"));
  QVERIFY(x.Locate(QStringLiteral("ID"), 1));
  x.Edit();
  x.FieldByName("StrOn").SetAsString(QStringLiteral("Új szöveg"));
  x.Post();
  f.Condition(2, AlarmCondition({{"ExpOn", "V3>0"}, {"StrOn", "Második"}}));
  f.SetVar(3, 1);
  f.Run();
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Új szöveg\r\nMásodik"));
  QCOMPARE(f.ConditionColumn(1, "EventID").toInt(), 1);
  QCOMPARE(f.EventRows(), (QStringList{"1 on 1 NULL", "2 on 1 NULL"}));
}

QTEST_GUILESS_MAIN(TestAlarmEngine)
#include "tst_alarmengine.moc"
