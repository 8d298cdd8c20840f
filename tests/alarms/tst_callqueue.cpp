// The call and SMS queue: rebuilt by the real engine from phone numbers, groups and links of a
// project database, worked off by HandlePhone one item at a time, every attempt logged in CallDone
// on SQLite and PostgreSQL; a new alarm during a call through a modem played on a pseudo-terminal.
#include "AlarmFixture.h"
#include "CallQueue.h"
#include "FakeModem.h"
#include "IniFile.h"
#include "MemTable.h"
#include "RuntimeEngine.h"
#include "ScanCycle.h"
#include "SpVoice.h"
#include "WavRecorder.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

// A station with phone groups, numbers and links, and event conditions its engine runs.
struct TQueueRig {
  explicit TQueueRig(const QString &kind = QStringLiteral("sqlite"), bool ownSounds = false)
      : f(kind, ownSounds) {
    for (const char *t : {"Telefon2T", "TelefonGroup2T", "TelEventLinkT", "CallDoneT"})
      OpenTable(f.dm.Table(QString::fromLatin1(t)));
    // As the start-up leaves it: shown by time, which is not the order it is worked in.
    Hivas().Open();
    Hivas().SetIndexFieldNames(QStringLiteral("Idopont;SMS DESC"));
    f.SetSetting("GsmModem", true);
    f.SetSetting("SmsLength", 70);
    f.run.TelefonSzabad = 1;
  }
  TMemTable &Hivas() { return f.dm.MemTable(QStringLiteral("HivasT")); }
  TDataSet &T(const char *component) { return f.dm.DataSet(QString::fromLatin1(component)); }

  int Group(bool sms, bool calls, bool smsAll = false) {
    TDataSet &g = T("TelefonGroup2T");
    g.Append();
    g.FieldByName("TelefonGroup").SetAsString(QStringLiteral("Csoport"));
    g.FieldByName("SMS").SetAsBoolean(sms);
    g.FieldByName("Hivas").SetAsBoolean(calls);
    g.FieldByName("SMSAll").SetAsBoolean(smsAll);
    g.Post();
    return g.FieldByName("ID").AsInteger();
  }
  void Number(int group, int prioritas, const QString &szam, int kiserlet = 3, int varakozas = 30) {
    TDataSet &n = T("Telefon2T");
    n.Append();
    n.FieldByName("TelefonGroupID").SetAsInteger(group);
    n.FieldByName("Prioritas").SetAsInteger(prioritas);
    n.FieldByName("Szam").SetAsString(szam);
    n.FieldByName("Kiserlet").SetAsInteger(kiserlet);
    n.FieldByName("Varakozas").SetAsInteger(varakozas);
    n.Post();
  }
  void Link(int eventGroup, int phoneGroup, bool active = true) {
    TDataSet &l = T("TelEventLinkT");
    l.Append();
    l.FieldByName("EventGroupID").SetAsInteger(eventGroup);
    l.FieldByName("TelefonGroupID").SetAsInteger(phoneGroup);
    l.FieldByName("Active").SetAsBoolean(active);
    l.Post();
  }
  // An alarm of event group 'eventGroup' on "V" + id, announced by phone at its start and end.
  void Alarm(int id, int eventGroup, const QString &strOn, const QString &strOff = QString()) {
    f.Condition(id, {{"ExpOn", QStringLiteral("V%1>0").arg(id)},
                     {"StrOn", strOn},
                     {"StrOff", strOff},
                     {"EventGroupID", eventGroup},
                     {"AlarmOn", true},
                     {"AlarmOff", true},
                     {"AlarmOnPhone", true},
                     {"AlarmOffPhone", true},
                     {"AlarmOnScan", 0},
                     {"AlarmOffScan", 0}});
  }

  // "+seconds number SMS|call clear|- text" of every item, in the order of their IDs; seconds
  // after 'from'.
  QStringList Queue(const QDateTime &from) {
    QStringList out;
    QMap<int, QString> byId;
    TMemTable &h = Hivas();
    TRecord rec;
    const TTableDef &def = h.TableDef();
    const auto col = [&](const char *name) { return rec[def.IndexOf(QString::fromLatin1(name))]; };
    for (int row = 0; row < h.VisibleRowCount(); ++row) {
      h.VisibleRow(row, rec);
      byId.insert(col("ID").toInt(),
                  QStringLiteral("+%1 %2 %3 %4 %5")
                      .arg(from.secsTo(col("Idopont").toDateTime()))
                      .arg(col("Szam").toString(),
                           col("SMS").toBool() ? QStringLiteral("SMS") : QStringLiteral("call"),
                           col("ClearIfDone").toBool() ? QStringLiteral("clear") : QStringLiteral("-"),
                           col("Alarm").toString()));
    }
    for (const QString &line : byId)
      out << line;
    return out;
  }
  // "number SMS|call Done text" of every CallDone row in ID order.
  QStringList CallDone() {
    const TSqlDialect d = f.Data().Dialect();
    QSqlQuery q = f.Data().Exec(
        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
            .arg(QuoteIdent(QStringLiteral("Szam"), d), QuoteIdent(QStringLiteral("SMS"), d),
                 QuoteIdent(QStringLiteral("Done"), d), QuoteIdent(QStringLiteral("Alarm"), d),
                 QuoteIdent(QStringLiteral("CallDone"), d), QuoteIdent(QStringLiteral("ID"), d)));
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1 %2 %3 %4")
                 .arg(q.value(0).toString(),
                      q.value(1).toBool() ? QStringLiteral("SMS") : QStringLiteral("call"),
                      q.value(2).toBool() ? QStringLiteral("done") : QStringLiteral("failed"),
                      q.value(3).toString());
    return out;
  }

  TAlarmFixture f;
};

// A queue of its own over the rig's HivasT whose sending the test scripts: the SMS sending is
// not built yet, and a script shows the order and the outcome of each attempt. A sender, as a real
// one, holds the modem while it sends and frees it after.
struct TScriptedQueue {
  explicit TScriptedQueue(TQueueRig &r) : r(r) {
    TCallQueueLinks links;
    links.RunTime = [&r] { return r.f.Engine().RunTime(); };
    links.Now = [&r] { return r.f.now; };
    links.Expand = [&r](const QString &text) { return r.f.alarms.ExpandAlarmText(text); };
    links.Send = [this](bool sms, const QString &text, const QString &number,
                        std::function<void(bool)> done) {
      this->r.f.run.TelefonSzabad = 0;
      sent << number + (sms ? QStringLiteral(" SMS ") : QStringLiteral(" call ")) + text;
      if (during)
        during();
      this->r.f.run.TelefonSzabad = 1;
      done(outcomes.isEmpty() ? true : outcomes.takeFirst());
    };
    queue = std::make_unique<TCallQueue>(r.f.context, r.f.host, std::move(links));
  }
  // 'n' cycles of HandlePhone, a second apart.
  void Cycles(int n) {
    for (int i = 0; i < n; ++i) {
      r.f.now = r.f.now.addSecs(1);
      queue->HandlePhone();
    }
  }
  // Cycles until something is sent or 'n' cycles have passed; the cycles it took.
  int CyclesToSend(int n = 20) {
    const qsizetype before = sent.size();
    for (int i = 1; i <= n; ++i) {
      Cycles(1);
      if (sent.size() > before)
        return i;
    }
    return -1;
  }

  TQueueRig &r;
  std::unique_ptr<TCallQueue> queue;
  QStringList sent;
  QList<bool> outcomes;
  std::function<void()> during;
};

// The steps above the runtime: the alarm handling and the phone queue are the real ones.
struct TCycleHost : IScanHost {
  explicit TCycleHost(IAlarms &alarms) : alarms(alarms) {}
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override { return alarms.HandleAlarms(); }
  void TerkepFrissites() override {}
  void HandlePhone() override { alarms.HandlePhone(); }
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override {}
  IAlarms &alarms;
};

} // namespace

class TestCallQueue : public QObject {
  Q_OBJECT

 private slots:
  void smsPieces_data();
  void smsPieces();
  void schedule();
  void texts_data();
  void texts();
  void releaseAfterTenMinutes();
  void enablingBoxes();
  void lowerIdFirst();
  void outcome_data();
  void outcome();
  void failureMovesBehindGroup();
  void noModemNoGateway();
  void sendingError();
  void callDone_data();
  void callDone();
  void callDoneRefused();
  void rebuildDuringAttempt_data();
  void rebuildDuringAttempt();
  void newAlarmDuringCall();
  void scanGoesOnWhileTheModemWaits();
};

void TestCallQueue::smsPieces_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("length");
  QTest::addColumn<QStringList>("pieces");
  const QString words = QStringLiteral("Kazán hiba a második emeleten. Nyomás alacsony a primer körben, "
                                       "szivattyú leállt. Hőmérséklet magas a kazánházban, ellenőrizze "
                                       "a szelepeket!");
  QTest::newRow("150 characters at 70: three pieces at blanks and full stops")
      << words.left(150) << 70
      << QStringList{"Kazán hiba a második emeleten. Nyomás alacsony a primer körben, ",
                     "szivattyú leállt. Hőmérséklet magas a kazánházban, ellenőrizze a ", "szelepeket!"};
  QTest::newRow("a piece with neither blank nor full stop keeps its length")
      << QStringLiteral("abcdefghij klm") << 4 << QStringList{"abcd", "efgh", "ij ", "klm"};
  QTest::newRow("a full stop after the last blank")
      << QStringLiteral("ab cd.ef gh") << 8 << QStringList{"ab cd.", "ef gh"};
  QTest::newRow("as long as a piece: one piece") << QStringLiteral("abc de") << 6 << QStringList{"abc de"};
  QTest::newRow("0 counts as 70") << QString(100, u'x') << 0
                                  << QStringList{QString(70, u'x'), QString(30, u'x')};
  QTest::newRow("negative counts as 70") << QString(71, u'x') << -5 << QStringList{QString(70, u'x'), "x"};
  QTest::newRow("empty: no piece") << QString() << 70 << QStringList{};
}

// The pieces, and QueueCall queuing them all due at once in their order with the setting's length.
void TestCallQueue::smsPieces() {
  QFETCH(QString, text);
  QFETCH(int, length);
  QFETCH(QStringList, pieces);
  QCOMPARE(TCallQueue::SmsPieces(text, length), pieces);
  QCOMPARE(pieces.join(QString()), text);
  TQueueRig r;
  r.f.SetSetting("SmsLength", length);
  r.f.alarms.Calls().QueueCall(r.f.now, 4, 2, true, QStringLiteral("36301"), text, true);
  QStringList expected;
  for (const QString &p : pieces)
    expected << QStringLiteral("+0 36301 SMS clear ") + p;
  QCOMPARE(r.Queue(r.f.now), expected);
}

// A group that sends SMS and calls with two numbers (3 attempts 30 s apart): the first number's
// SMS and calls from T, the second's from T+90 s; the SMS clears its group unless SMSAll.
void TestCallQueue::schedule() {
  for (bool smsAll : {false, true}) {
    TQueueRig r;
    const int g = r.Group(true, true, smsAll);
    r.Number(g, 2, QStringLiteral("36302"));
    r.Number(g, 1, QStringLiteral("36301"));
    r.Link(1, g);
    r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
    r.f.SetVar(1, 1);
    QVERIFY(r.f.Run());
    const QDateTime t = r.f.now;
    const QString sms = smsAll ? QStringLiteral("-") : QStringLiteral("clear");
    QCOMPARE(r.Queue(t),
             (QStringList{"+0 36301 SMS " + sms + " Kazán hiba", "+0 36301 call clear Kazán hiba",
                          "+30 36301 call clear Kazán hiba", "+60 36301 call clear Kazán hiba",
                          "+90 36302 SMS " + sms + " Kazán hiba", "+90 36302 call clear Kazán hiba",
                          "+120 36302 call clear Kazán hiba", "+150 36302 call clear Kazán hiba"}));
    QCOMPARE(r.f.Queue().Rebuilds, 1);
    QCOMPARE(r.f.errors, QStringList());
  }
}

void TestCallQueue::texts_data() {
  QTest::addColumn<bool>("linkActive");
  QTest::addColumn<bool>("linkOfGroup2");
  QTest::addColumn<QString>("strOff");
  QTest::addColumn<QStringList>("queued"); // after the start of both alarms, then after the release of 1
  // Alarm 1 of event group 1 "Kazán hiba {V9*2}", alarm 2 of event group 2 "Szivattyú".
  QTest::newRow("both linked and active")
      << true << true << QString()
      << QStringList{"Kazán hiba 14. Szivattyú", "Kazán hiba 14 rendben.. Szivattyú"};
  QTest::newRow("end text") << true << true << QStringLiteral("Kazán rendben {V9}")
                            << QStringList{"Kazán hiba 14. Szivattyú", "Kazán rendben 7. Szivattyú"};
  QTest::newRow("inactive link: no start text, the release is told")
      << false << true << QString() << QStringList{"Szivattyú", "Kazán hiba 14 rendben.. Szivattyú"};
  QTest::newRow("no link row for group 2")
      << true << false << QString() << QStringList{"Kazán hiba 14", "Kazán hiba 14 rendben."};
}

// The text of a number: the conditions linked to its group in their order, joined with ". ",
// each expanded; start texts only through an active link, releases through any.
void TestCallQueue::texts() {
  QFETCH(bool, linkActive);
  QFETCH(bool, linkOfGroup2);
  QFETCH(QString, strOff);
  QFETCH(QStringList, queued);
  TQueueRig r;
  const int g = r.Group(false, true);
  r.Number(g, 1, QStringLiteral("36301"), 1, 30);
  r.Link(1, g, linkActive);
  if (linkOfGroup2)
    r.Link(2, g);
  r.f.SetVar(9, 7);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba {V9*2}"), strOff);
  r.Alarm(2, 2, QStringLiteral("Szivattyú"));
  r.f.SetVar(1, 1);
  r.f.SetVar(2, 1);
  QVERIFY(r.f.Run());
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 call clear " + queued[0]});
  r.f.SetVar(1, 0);
  QVERIFY(r.f.Run());
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 call clear " + queued[1]});
  QCOMPARE(r.f.errors, QStringList());
}

// A release is told within 10 minutes of it, not after.
void TestCallQueue::releaseAfterTenMinutes() {
  TQueueRig r;
  const int g = r.Group(false, true);
  r.Number(g, 1, QStringLiteral("36301"), 1, 30);
  r.Link(1, g);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.Alarm(2, 1, QStringLiteral("Szivattyú"));
  r.f.SetVar(1, 1);
  QVERIFY(r.f.Run());
  r.f.SetVar(1, 0);
  QVERIFY(r.f.Run());
  r.f.SetVar(2, 1);
  QVERIFY(r.f.Run(9 * 60 + 59));
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 call clear Kazán hiba rendben.. Szivattyú"});
  r.f.SetVar(2, 0);
  QVERIFY(r.f.Run(2));
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 call clear Szivattyú rendben."});
}

// Each box lets its kind be queued; with both unticked the engine rebuilds nothing, and what was
// queued before is still worked.
void TestCallQueue::enablingBoxes() {
  TQueueRig r;
  const int g = r.Group(true, true);
  r.Number(g, 1, QStringLiteral("36301"), 1, 30);
  r.Link(1, g);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.Alarm(2, 1, QStringLiteral("Szivattyú"));
  r.f.host.smsChecked = false;
  r.f.SetVar(1, 1);
  QVERIFY(r.f.Run());
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 call clear Kazán hiba"});
  r.f.host.smsChecked = true;
  r.f.host.callsChecked = false;
  r.f.SetVar(1, 0);
  QVERIFY(r.f.Run());
  QCOMPARE(r.Queue(r.f.now), QStringList{"+0 36301 SMS clear Kazán hiba rendben."});
  r.f.host.smsChecked = false;
  r.f.host.callsEnabled = false;
  r.f.SetVar(2, 1);
  QVERIFY(r.f.Run());
  QCOMPARE(r.f.Queue().Rebuilds, 2);
  TScriptedQueue s(r);
  s.Cycles(6);
  QCOMPARE(s.sent, QStringList{"36301 SMS Kazán hiba rendben."});
  QCOMPARE(r.Queue(r.f.now), QStringList());
}

// Of two due items the lower ID goes first, whatever their times and the index shown; the modem
// gets five cycles at least between two items.
void TestCallQueue::lowerIdFirst() {
  TQueueRig r;
  TScriptedQueue s(r);
  const QDateTime t = r.f.now;
  s.queue->QueueCall(t.addSecs(-10), 1, 1, false, QStringLiteral("36301"), QStringLiteral("első"), false);
  s.queue->QueueCall(t.addSecs(-50), 2, 2, true, QStringLiteral("36302"), QStringLiteral("második"), false);
  s.queue->QueueCall(t.addSecs(-90), 3, 3, false, QStringLiteral("36303"), QStringLiteral("harmadik"), false);
  s.queue->QueueCall(t.addSecs(3600), 4, 4, false, QStringLiteral("36304"), QStringLiteral("később"), false);
  // The index shows the third first.
  r.Hivas().First();
  QCOMPARE(r.Hivas().FieldByName("Szam").AsString(), QStringLiteral("36303"));
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(s.CyclesToSend(), -1);
  QCOMPARE(s.sent, (QStringList{"36301 call első", "36302 SMS második", "36303 call harmadik"}));
  QCOMPARE(r.Queue(t), QStringList{"+3600 36304 call - később"});
}

void TestCallQueue::outcome_data() {
  QTest::addColumn<bool>("smsAll");
  QTest::addColumn<QList<bool>>("outcomes");
  QTest::addColumn<QStringList>("sent");
  QTest::addColumn<QStringList>("left"); // of the group's first number, then the other group's
  // Group 1: one number, an SMS and 2 calls 30 s apart; group 2: one number with one call at T.
  QTest::newRow("the SMS clears its group, calls included")
      << false << QList<bool>{true} << QStringList{"36301 SMS Kazán hiba"}
      << QStringList{"+0 36309 call clear Kazán hiba"};
  QTest::newRow("with SMSAll only the SMS leaves")
      << true << QList<bool>{true, true} << QStringList{"36301 SMS Kazán hiba", "36301 call Kazán hiba"}
      << QStringList{"+0 36309 call clear Kazán hiba"};
  QTest::newRow("an answered call clears its group")
      << true << QList<bool>{false, true} << QStringList{"36301 SMS Kazán hiba", "36301 call Kazán hiba"}
      << QStringList{"+0 36309 call clear Kazán hiba"};
}

// Success takes the item, or with clear-if-done its whole group, out of the queue.
void TestCallQueue::outcome() {
  QFETCH(bool, smsAll);
  QFETCH(QList<bool>, outcomes);
  QFETCH(QStringList, sent);
  QFETCH(QStringList, left);
  TQueueRig r;
  const int g1 = r.Group(true, true, smsAll);
  const int g2 = r.Group(false, true);
  r.Number(g1, 1, QStringLiteral("36301"), 2, 30);
  r.Number(g2, 1, QStringLiteral("36309"), 1, 30);
  r.Link(1, g1);
  r.Link(1, g2);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.f.SetVar(1, 1);
  QVERIFY(r.f.Run());
  const QDateTime t = r.f.now;
  TScriptedQueue s(r);
  s.outcomes = outcomes;
  for (qsizetype i = 0; i < outcomes.size(); ++i)
    QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(s.sent, sent);
  QCOMPARE(r.Queue(t), left);
}

// A failed item moves 30 s behind the last item of its group, as often as it fails.
void TestCallQueue::failureMovesBehindGroup() {
  TQueueRig r;
  const int g1 = r.Group(false, true);
  const int g2 = r.Group(false, true);
  r.Number(g1, 1, QStringLiteral("36301"), 2, 30);
  r.Number(g1, 2, QStringLiteral("36302"), 1, 30);
  r.Number(g2, 1, QStringLiteral("36309"), 1, 600);
  r.Link(1, g1);
  r.Link(1, g2);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.f.SetVar(1, 1);
  QVERIFY(r.f.Run());
  const QDateTime t = r.f.now;
  TScriptedQueue s(r);
  s.outcomes = {false, false, false};
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(r.Queue(t), (QStringList{"+90 36301 call clear Kazán hiba", "+30 36301 call clear Kazán hiba",
                                    "+60 36302 call clear Kazán hiba", "+0 36309 call clear Kazán hiba"}));
  // The last of its group is itself.
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(r.Queue(t), (QStringList{"+90 36301 call clear Kazán hiba", "+30 36301 call clear Kazán hiba",
                                    "+60 36302 call clear Kazán hiba", "+30 36309 call clear Kazán hiba"}));
  // At +30 two items are due: the lower ID goes, and fails again behind its group.
  QCOMPARE(s.CyclesToSend(30), 20);
  QCOMPARE(r.Queue(t), (QStringList{"+90 36301 call clear Kazán hiba", "+90 36301 call clear Kazán hiba",
                                    "+60 36302 call clear Kazán hiba", "+30 36309 call clear Kazán hiba"}));
  QCOMPARE(s.sent, (QStringList{"36301 call Kazán hiba", "36309 call Kazán hiba", "36301 call Kazán hiba"}));
  QCOMPARE(r.CallDone(), (QStringList{"36301 call failed Kazán hiba", "36309 call failed Kazán hiba",
                                      "36301 call failed Kazán hiba"}));
}

// Without a modem and without the gateway the queue is never worked and the count does not climb;
// either one alone works it.
void TestCallQueue::noModemNoGateway() {
  for (const char *setting : {"", "GsmModem", "SeeMeSms"}) {
    TQueueRig r;
    r.f.SetSetting("GsmModem", false);
    if (*setting)
      r.f.SetSetting(setting, true);
    TScriptedQueue s(r);
    s.queue->QueueCall(r.f.now, 1, 1, false, QStringLiteral("36301"), QStringLiteral("Kazán hiba"), true);
    s.Cycles(10);
    QCOMPARE(s.sent.size(), *setting ? 1 : 0);
    QCOMPARE(r.f.run.TelefonSzabad, *setting ? 6 : 1);
  }
  // The alarm subsystem's own queue is that one.
  TQueueRig r;
  r.f.SetSetting("GsmModem", false);
  for (int i = 0; i < 10; ++i)
    r.f.alarms.HandlePhone();
  QCOMPARE(r.f.run.TelefonSzabad, 1);
}

// An error while sending is reported; the item stays queued as it was.
void TestCallQueue::sendingError() {
  TQueueRig r;
  TScriptedQueue s(r);
  s.queue->QueueCall(r.f.now, 1, 1, false, QStringLiteral("36301"), QStringLiteral("Kazán hiba"), true);
  s.during = [] { throw std::runtime_error("a port eltűnt"); };
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(r.f.Errors(), QStringList{"Hiba beszédhíváskor! a port eltűnt"});
  QCOMPARE(r.Queue(r.f.now.addSecs(-5)), QStringList{"+0 36301 call clear Kazán hiba"});
}

void TestCallQueue::callDone_data() {
  QTest::addColumn<QString>("kind");
  for (const QString &kind : kKinds)
    QTest::newRow(qPrintable(kind)) << kind;
}

// Every attempt is a CallDone row whose text and number arrive unchanged, quotes and accents
// included; the SMS, not sent yet, is reported and stays queued.
void TestCallQueue::callDone() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TQueueRig r(kind);
  TScriptedQueue s(r);
  const QString text = QStringLiteral("Árvíztűrő 'tükörfúrógép' \"idézet\"; --");
  s.queue->QueueCall(r.f.now, QVariant(), -1, false, QStringLiteral("+36'301"), text, false);
  s.queue->QueueCall(r.f.now, 7, 2, false, QStringLiteral("36302"), QStringLiteral("második"), false);
  s.outcomes = {true, false};
  s.Cycles(10);
  QCOMPARE(r.CallDone(), (QStringList{"+36'301 call done " + text, "36302 call failed második"}));
  QSqlQuery q = r.f.Data().Exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
                                    .arg(QuoteIdent(QStringLiteral("TelefonID"), r.f.Data().Dialect()),
                                         QuoteIdent(QStringLiteral("TelefonGroupID"), r.f.Data().Dialect()),
                                         QuoteIdent(QStringLiteral("Idopont"), r.f.Data().Dialect()),
                                         QuoteIdent(QStringLiteral("CallDone"), r.f.Data().Dialect()),
                                         QuoteIdent(QStringLiteral("ID"), r.f.Data().Dialect())));
  QVERIFY(q.next());
  QVERIFY(q.value(0).isNull());
  QCOMPARE(q.value(1).toInt(), -1);
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 7);

  // The alarm subsystem's SMS: reported, logged as failed, still queued.
  r.f.alarms.Calls().QueueCall(r.f.now, 8, 3, true, QStringLiteral("36303"), QStringLiteral("SMS szöveg"),
                               true);
  r.f.run.TelefonSzabad = 1;
  for (int i = 0; i < 5; ++i)
    r.f.alarms.HandlePhone();
  QCOMPARE(r.CallDone().last(), QStringLiteral("36303 SMS failed SMS szöveg"));
  QCOMPARE(r.f.Errors(QStringLiteral("Nincs kapcsolat a GSM modemmel a ")).size(), 1);
  QCOMPARE(r.Queue(r.f.now).size(), 2);
}

// A log row the data store refuses is reported with the statement; the queue goes on.
void TestCallQueue::callDoneRefused() {
  TQueueRig r;
  r.f.Refuse(QStringLiteral("CallDone"), QStringLiteral("Alarm"), QStringLiteral("tilos%"));
  TScriptedQueue s(r);
  s.queue->QueueCall(r.f.now, 1, 1, false, QStringLiteral("36301"), QStringLiteral("tilos szöveg"), true);
  s.queue->QueueCall(r.f.now, 2, 2, false, QStringLiteral("36302"), QStringLiteral("szabad"), true);
  s.Cycles(10);
  QCOMPARE(s.sent.size(), 2);
  const QStringList reports = r.f.Errors(QStringLiteral("A kimenő hívás tárolása nem sikerült. "));
  QCOMPARE(reports.size(), 1);
  QVERIFY2(reports.front().contains(QStringLiteral("refused")) &&
               reports.front().endsWith(QStringLiteral("?)")),
           qPrintable(reports.front()));
  QCOMPARE(r.CallDone(), QStringList{"36302 call done szabad"});
  QCOMPARE(r.Queue(r.f.now), QStringList());
}

void TestCallQueue::rebuildDuringAttempt_data() {
  QTest::addColumn<bool>("success");
  QTest::newRow("answered, clear-if-done") << true;
  QTest::newRow("failed") << false;
}

// A new alarm during an attempt rebuilds the queue: the rebuilt queue keeps every item and the
// finished attempt is logged.
void TestCallQueue::rebuildDuringAttempt() {
  QFETCH(bool, success);
  TQueueRig r;
  const int g = r.Group(false, true);
  r.Number(g, 1, QStringLiteral("36301"), 2, 30);
  r.Link(1, g);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.Alarm(2, 1, QStringLiteral("Szivattyú"));
  r.f.SetVar(1, 1);
  QVERIFY(r.f.Run());
  TScriptedQueue s(r);
  s.outcomes = {success};
  QDateTime rebuiltAt;
  s.during = [&] {
    r.f.SetVar(2, 1);
    QVERIFY(r.f.Run());
    rebuiltAt = r.f.now;
  };
  QCOMPARE(s.CyclesToSend(), 5);
  QCOMPARE(r.Queue(rebuiltAt), (QStringList{"+0 36301 call clear Kazán hiba. Szivattyú",
                                            "+30 36301 call clear Kazán hiba. Szivattyú"}));
  QCOMPARE(r.CallDone(), QStringList{QStringLiteral("36301 call %1 Kazán hiba")
                                         .arg(success ? QStringLiteral("done") : QStringLiteral("failed"))});
}

// The scan cycles of a station run the engine and the queue; a new alarm comes while the modem
// dials the first number: the finished call is logged, and the queue rebuilt meanwhile keeps both
// its items with the new text.
void TestCallQueue::newAlarmDuringCall() {
  QTemporaryDir dir;
  TWavRecorder recorder(dir.path());
  TQueueRig r(QStringLiteral("sqlite"), true);
  r.f.alarms.Audio().SetSinkFactory(recorder.Factory());
  r.f.SetSetting("SpeechEngine", QStringLiteral("eSpeak-HU+F3"));
  r.f.SetSetting("SpeechSpeed", 5);
  r.f.SetSetting("SpeechVolume", 100);
  r.f.SetSetting("SpeechPitch", 0);
  r.f.SetSetting("GsmModemAudCh", 1);
  const int g = r.Group(false, true);
  r.Number(g, 1, QStringLiteral("36301"), 2, 30);
  r.Link(1, g);
  r.Alarm(1, 1, QStringLiteral("Kazán hiba"));
  r.Alarm(2, 1, QStringLiteral("Szivattyú"));
  TFakeModem fake;
  QVERIFY(fake.Start());
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
  r.f.alarms.CreateSpeechEngine();
  fake.Answer(QStringLiteral("ATD36301;"), {{1500, "\r\nOK\r\n"}});
  fake.AnswerAllOk();

  TCycleHost host(r.f.alarms);
  TRuntimeEngineStandIn engine;
  r.f.run.StartUpTime = r.f.now;
  TScanCycle cycle(host, r.f.context, engine);
  cycle.SetClock([&r] { return r.f.now; });
  cycle.SetErrorReporter([&r](const QString &t) { r.f.errors << t; });
  r.f.SetVar(1, 1);
  QDateTime rebuiltAt;
  bool stop = false;
  // Each cycle is armed anew before it runs, so that cycles also come while a call waits in the
  // event loop, as the scan thread's messages come.
  QObject context;
  std::function<void()> tick = [&] {
    if (stop)
      return;
    QTimer::singleShot(50, &context, tick);
    if (fake.Received.contains(QStringLiteral("ATD36301;")))
      r.f.SetVar(2, 1);
    r.f.now = r.f.now.addSecs(1);
    cycle.WMScanDone(1);
    QCoreApplication::sendPostedEvents(&r.f.eventTarget);
    if (r.f.Queue().Rebuilds == 2 && !rebuiltAt.isValid())
      rebuiltAt = r.f.Engine().RunTime();
    stop = stop || !r.CallDone().isEmpty();
  };
  tick();
  QVERIFY(WaitUntil([&] { return stop; }, 30000));
  QCOMPARE(fake.Commands().mid(fake.Commands().indexOf(QStringLiteral("ATD36301;"))),
           (QStringList{"ATD36301;", "ATH"}));
  QCOMPARE(r.CallDone(), QStringList{"36301 call done Kazán hiba"});
  QVERIFY(rebuiltAt.isValid());
  QCOMPARE(r.Queue(rebuiltAt), (QStringList{"+0 36301 call clear Kazán hiba. Szivattyú",
                                            "+30 36301 call clear Kazán hiba. Szivattyú"}));
  recorder.Finish();
  QVERIFY(recorder.HasChannel(TSpVoice::Channel));
  QCOMPARE(r.f.errors, QStringList());
}

// A call whose "ATD" the modem leaves unanswered for the whole 40 s: the after-scan chain that
// started it returns at once and runs every cycle meanwhile, never inside itself; the call then
// ends unanswered with its "ATH" and is logged as failed.
void TestCallQueue::scanGoesOnWhileTheModemWaits() {
  QTemporaryDir dir;
  TWavRecorder recorder(dir.path());
  TQueueRig r(QStringLiteral("sqlite"), true);
  r.f.alarms.Audio().SetSinkFactory(recorder.Factory());
  r.f.SetSetting("SpeechEngine", QStringLiteral("eSpeak-HU+F3"));
  r.f.SetSetting("GsmModemAudCh", -1);
  TFakeModem fake;
  QVERIFY(fake.Start());
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
  r.f.alarms.CreateSpeechEngine();
  fake.Answer(QStringLiteral("ATD36301;"), {});
  fake.AnswerAllOk();
  r.f.alarms.Calls().QueueCall(r.f.now, 1, 1, false, QStringLiteral("36301"), QStringLiteral("Kazán hiba"),
                               true);

  // The chain's last step counted, with how deep it runs inside itself.
  struct TDepthHost : TCycleHost {
    using TCycleHost::TCycleHost;
    void HandlePhone() override {
      ++depth;
      deepest = std::max(deepest, depth);
      TCycleHost::HandlePhone();
      --depth;
      ++chains;
    }
    int depth = 0;
    int deepest = 0;
    int chains = 0;
  } host(r.f.alarms);
  TRuntimeEngineStandIn engine;
  r.f.run.StartUpTime = r.f.now;
  TScanCycle cycle(host, r.f.context, engine);
  cycle.SetClock([&r] { return r.f.now; });
  cycle.SetErrorReporter([&r](const QString &t) { r.f.errors << t; });
  bool stop = false;
  QElapsedTimer clock;
  clock.start();
  qint64 lastChain = -1;
  qint64 longestGap = 0;
  int chainsAtDial = -1;
  int chainsWhileWaiting = 0;
  QObject context;
  std::function<void()> tick = [&] {
    if (stop)
      return;
    QTimer::singleShot(100, &context, tick);
    r.f.now = r.f.now.addMSecs(100);
    cycle.WMScanDone(1);
    const qint64 at = clock.elapsed();
    if (lastChain >= 0)
      longestGap = std::max(longestGap, at - lastChain);
    lastChain = at;
    const bool dialled = fake.Received.contains(QStringLiteral("ATD36301;"));
    if (dialled && chainsAtDial < 0)
      chainsAtDial = host.chains;
    if (dialled && !fake.Received.contains(QStringLiteral("ATH")))
      chainsWhileWaiting = host.chains - chainsAtDial;
    stop = !r.CallDone().isEmpty();
  };
  tick();
  // While the modem waits for the answer, the chain goes on.
  QVERIFY(WaitUntil([&] { return chainsWhileWaiting >= 50 || stop; }, 60000));
  QVERIFY(!fake.Received.contains(QStringLiteral("ATH")));
  QVERIFY(WaitUntil([&] { return stop; }, 90000));
  qInfo("chains while the modem waited: %d, longest gap between chains: %lld ms", chainsWhileWaiting,
        longestGap);
  QCOMPARE(host.deepest, 1);
  QCOMPARE(fake.Commands().mid(fake.Commands().indexOf(QStringLiteral("ATD36301;"))),
           (QStringList{"ATD36301;", "ATH"}));
  QCOMPARE(r.CallDone(), QStringList{"36301 call failed Kazán hiba"});
  QVERIFY(r.f.alarms.Modem().Log().Lines().contains(QStringLiteral("A telefont nem vették fel.")));
}

QTEST_MAIN(TestCallQueue)
#include "tst_callqueue.moc"
