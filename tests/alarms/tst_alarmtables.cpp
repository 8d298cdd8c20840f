// The data module's handlers of the phone and event tables on a started project, attached as the
// main window attaches them: the numbers' defaults and priorities, the moves, the links between the
// two kinds of groups, a group deleted with its numbers, the renumbering at start-up; and the event
// conditions reaching the running engine through EventXT, on SQLite and PostgreSQL data stores.
#include "AlarmFixture.h"
#include "EventTables.h"
#include "PhoneTables.h"
#include "StartedProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

// As TMainForm::ConnectDataModule attaches them.
void AttachAlarmTables(TDm &dm, TStartUpHooks &hooks) {
  AttachPhoneHandlers(dm);
  AttachEventHandlers(dm);
  hooks.TelefonPrioritas = [&dm] { TelefonPrioritas(dm); };
}

struct TPhoneProject : TStartedProject {
  explicit TPhoneProject(const QString &kind = QStringLiteral("sqlite"))
      : TStartedProject(AttachAlarmTables, kind) {}

  TDataSet &T(const char *component) { return dm->DataSet(QString::fromLatin1(component)); }

  int Append(const char *component, const char *field, const QString &name) {
    TDataSet &t = T(component);
    t.Append();
    t.FieldByName(field).SetAsString(name);
    t.Post();
    return t.FieldByName("ID").AsInteger();
  }
  int Group(const QString &name) { return Append("TelefonGroupT", "TelefonGroup", name); }
  int EventGroup(const QString &name) { return Append("EventGroupT", "EventGroup", name); }
  // A new number of 'group', which is selected in the group grid first.
  int Number(int group, const QString &szam) {
    T("TelefonGroupT").Locate(QStringLiteral("ID"), group);
    return Append("TelefonT", "Szam", szam);
  }
  // "Szam:Prioritas" of the group's numbers as stored, in priority order.
  QStringList Numbers(int group) {
    QStringList out;
    QSqlQuery q = dm->Connection.Exec(
        QStringLiteral(
            "SELECT Szam, Prioritas FROM Telefon2 WHERE TelefonGroupID = ? ORDER BY Prioritas, ID"),
        {group});
    while (q.next())
      out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return out;
  }
  // "event group:phone group:active" of every link.
  QStringList Links() {
    return Texts(dm->Connection,
                 QStringLiteral("SELECT EventGroupID || ':' || TelefonGroupID || ':' || Active "
                                "FROM TelEventLink ORDER BY TelefonGroupID, EventGroupID"));
  }
  // The numbers as the queue reads them, through Telefon2T.
  QStringList Queue() {
    TDataSet &t = T("Telefon2T");
    QStringList out;
    if (!t.Active())
      return out;
    for (t.First(); !t.Eof(); t.Next())
      out << t.FieldByName("Szam").AsString() + QLatin1Char(':') + t.FieldByName("Prioritas").AsString();
    return out;
  }
  void Current(const char *component, int id) { QVERIFY(T(component).Locate(QStringLiteral("ID"), id)); }
};

// A condition of alarm and release switched on by V1, of event group 1, as the dialog posts it.
int PostCondition(TDataSet &exp, const QString &text) {
  exp.Append();
  exp.FieldByName("EventGroupID").SetAsInteger(1);
  exp.FieldByName("ExpOn").SetAsString(QStringLiteral("V1>0"));
  exp.FieldByName("StrOn").SetAsString(text);
  exp.FieldByName("AlarmOn").SetAsBoolean(true);
  exp.FieldByName("AlarmOnScan").SetAsInteger(0);
  exp.FieldByName("AlarmOffScan").SetAsInteger(0);
  exp.FieldByName("EventOff").SetAsBoolean(true);
  exp.Post();
  return exp.FieldByName("ID").AsInteger();
}

} // namespace

class TestAlarmTables : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void newNumber();
  void deleteNumber();
  void moves_data();
  void moves();
  void groupLinks();
  void deleteGroup();
  void smsBoxes_data();
  void smsBoxes();
  void startUpRenumbers_data() { kindColumn(); }
  void startUpRenumbers();
  void conditionsReachTheEngine_data() { kindColumn(); }
  void conditionsReachTheEngine();
  void eventGroupHasEvents_data() { kindColumn(); }
  void eventGroupHasEvents();

 private:
  void kindColumn() {
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kKinds)
      QTest::newRow(qPrintable(kind)) << kind;
  }
};

// A new number: 3 attempts 30 s apart in the selected group, after its last number (1 in an empty
// group); the queue's Telefon2T has it at once.
void TestAlarmTables::newNumber() {
  TPhoneProject p;
  const int a = p.Group(QStringLiteral("Ügyelet"));
  const int b = p.Group(QStringLiteral("Vezetők"));
  p.Number(a, QStringLiteral("36301111111"));
  p.Number(a, QStringLiteral("36302222222"));
  QVERIFY(p.T("Telefon2T").Active());
  p.Current("TelefonGroupT", a);
  TDataSet &t = p.T("TelefonT");
  t.Append();
  QCOMPARE(t.FieldByName("Kiserlet").AsInteger(), 3);
  QCOMPARE(t.FieldByName("Varakozas").AsInteger(), 30);
  QCOMPARE(t.FieldByName("TelefonGroupID").AsInteger(), a);
  QVERIFY(t.FieldByName("Prioritas").IsNull());
  t.FieldByName("Szam").SetAsString(QStringLiteral("36303333333"));
  t.Post();
  QCOMPARE(p.Numbers(a), (QStringList{"36301111111:1", "36302222222:2", "36303333333:3"}));
  p.Number(b, QStringLiteral("36304444444"));
  QCOMPARE(p.Numbers(b), QStringList{"36304444444:1"});
  QCOMPARE(p.Queue(), (QStringList{"36301111111:1", "36302222222:2", "36303333333:3", "36304444444:1"}));
  // A priority given is kept.
  p.Current("TelefonGroupT", b);
  t.Append();
  t.FieldByName("Prioritas").SetAsInteger(7);
  t.Post();
  QCOMPARE(t.FieldByName("Prioritas").AsInteger(), 7);
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// Deleting the second of three numbers leaves 1 and 2, in the queue's table too; the other group
// keeps its numbers.
void TestAlarmTables::deleteNumber() {
  TPhoneProject p;
  const int a = p.Group(QStringLiteral("A"));
  const int b = p.Group(QStringLiteral("B"));
  p.Number(a, QStringLiteral("1"));
  const int second = p.Number(a, QStringLiteral("2"));
  p.Number(a, QStringLiteral("3"));
  p.Number(b, QStringLiteral("9"));
  p.Current("TelefonT", second);
  p.T("TelefonT").Delete();
  QCOMPARE(p.Numbers(a), (QStringList{"1:1", "3:2"}));
  QCOMPARE(p.Numbers(b), QStringList{"9:1"});
  QCOMPARE(p.Queue(), (QStringList{"1:1", "3:2", "9:1"}));
}

void TestAlarmTables::moves_data() {
  QTest::addColumn<int>("which"); // the index of the current number in its group
  QTest::addColumn<bool>("up");
  QTest::addColumn<bool>("moved");
  QTest::addColumn<QStringList>("numbers");
  QTest::newRow("Feljebb on the first") << 0 << true << false << QStringList{"a:1", "b:2", "c:3"};
  QTest::newRow("Lejjebb on the last") << 2 << false << false << QStringList{"a:1", "b:2", "c:3"};
  QTest::newRow("Feljebb on the second") << 1 << true << true << QStringList{"b:1", "a:2", "c:3"};
  QTest::newRow("Lejjebb on the second") << 1 << false << true << QStringList{"a:1", "c:2", "b:3"};
  QTest::newRow("Feljebb on the last") << 2 << true << true << QStringList{"a:1", "c:2", "b:3"};
}

// "Feljebb" and "Lejjebb" swap with the neighbour within the group only, and TelefonT stays on the
// moved number.
void TestAlarmTables::moves() {
  QFETCH(int, which);
  QFETCH(bool, up);
  QFETCH(bool, moved);
  QFETCH(QStringList, numbers);
  TPhoneProject p;
  const int a = p.Group(QStringLiteral("A"));
  const int b = p.Group(QStringLiteral("B"));
  // The other group's numbers have the same priorities.
  p.Number(b, QStringLiteral("x"));
  p.Number(b, QStringLiteral("y"));
  p.Number(b, QStringLiteral("z"));
  QList<int> ids;
  for (const char *szam : {"a", "b", "c"})
    ids << p.Number(a, QString::fromLatin1(szam));
  p.Current("TelefonT", ids[which]);
  QCOMPARE(up ? TelefonUp(*p.dm) : TelefonDown(*p.dm), moved);
  QCOMPARE(p.Numbers(a), numbers);
  QCOMPARE(p.Numbers(b), (QStringList{"x:1", "y:2", "z:3"}));
  QCOMPARE(p.T("TelefonT").FieldByName("ID").AsInteger(), ids[which]);
  QVERIFY(p.T("Telefon2T").Active());
  QCOMPARE(p.Queue().size(), 6);
}

// Every pair of a phone group and an event group gets one active link, whichever kind is posted;
// posting again adds none.
void TestAlarmTables::groupLinks() {
  TPhoneProject p;
  const int e1 = p.EventGroup(QStringLiteral("Kazán"));
  const int e2 = p.EventGroup(QStringLiteral("Szivattyú"));
  QCOMPARE(p.Links(), QStringList());
  const int t1 = p.Group(QStringLiteral("Ügyelet"));
  QCOMPARE(p.Links(), (QStringList{QStringLiteral("%1:%2:1").arg(e1).arg(t1),
                                   QStringLiteral("%1:%2:1").arg(e2).arg(t1)}));
  const int t2 = p.Group(QStringLiteral("Vezetők"));
  const int e3 = p.EventGroup(QStringLiteral("Tűz"));
  const QStringList all{QStringLiteral("%1:%2:1").arg(e1).arg(t1), QStringLiteral("%1:%2:1").arg(e2).arg(t1),
                        QStringLiteral("%1:%2:1").arg(e3).arg(t1), QStringLiteral("%1:%2:1").arg(e1).arg(t2),
                        QStringLiteral("%1:%2:1").arg(e2).arg(t2), QStringLiteral("%1:%2:1").arg(e3).arg(t2)};
  QCOMPARE(p.Links(), all);
  // The link grid shows the links of the selected phone group.
  p.Current("TelefonGroupT", t2);
  QCOMPARE(p.T("TelEventLinkT").RecordCount(), 3);
  // An inactive link stays inactive when a group is posted again.
  p.dm->Connection.Exec(QStringLiteral("UPDATE TelEventLink SET Active = 0 WHERE TelefonGroupID = ? AND "
                                       "EventGroupID = ?"),
                        {t1, e1});
  p.Current("TelefonGroupT", t1);
  p.T("TelefonGroupT").Edit();
  p.T("TelefonGroupT").FieldByName("Hivas").SetAsBoolean(true);
  p.T("TelefonGroupT").Post();
  QCOMPARE(p.Links().size(), 6);
  QCOMPARE(p.Links().front(), QStringLiteral("%1:%2:0").arg(e1).arg(t1));
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// A deleted group takes its numbers and no others; its links stay.
void TestAlarmTables::deleteGroup() {
  TPhoneProject p;
  p.EventGroup(QStringLiteral("Kazán"));
  const int a = p.Group(QStringLiteral("A"));
  const int b = p.Group(QStringLiteral("B"));
  p.Number(a, QStringLiteral("1"));
  p.Number(a, QStringLiteral("2"));
  p.Number(b, QStringLiteral("3"));
  p.Current("TelefonGroupT", a);
  p.T("TelefonGroupT").Delete();
  QCOMPARE(p.Numbers(a), QStringList());
  QCOMPARE(p.Numbers(b), QStringList{"3:1"});
  QCOMPARE(p.T("TelefonT").RecordCount(), 1);
  QCOMPARE(p.Queue(), QStringList{"3:1"});
  QCOMPARE(p.Links().size(), 2);
}

void TestAlarmTables::smsBoxes_data() {
  QTest::addColumn<bool>("sms");
  QTest::addColumn<bool>("smsAll");
  QTest::addColumn<QString>("changed");
  QTest::addColumn<bool>("expectedSms");
  QTest::addColumn<bool>("expectedSmsAll");
  QTest::newRow("SMSAll ticked ticks SMS") << false << true << "SMSAll" << true << true;
  QTest::newRow("SMS unticked unticks SMSAll") << false << true << "SMS" << false << false;
  QTest::newRow("SMSAll unticked keeps SMS") << true << false << "SMSAll" << true << false;
  QTest::newRow("SMS ticked leaves SMSAll") << true << false << "SMS" << true << false;
}

void TestAlarmTables::smsBoxes() {
  QFETCH(bool, sms);
  QFETCH(bool, smsAll);
  QFETCH(QString, changed);
  TPhoneProject p;
  p.Group(QStringLiteral("A"));
  TDataSet &g = p.T("TelefonGroupT");
  g.Edit();
  g.FieldByName("SMS").SetAsBoolean(sms);
  g.FieldByName("SMSAll").SetAsBoolean(smsAll);
  TelefonGroupSmsChanged(g, changed);
  QTEST(g.FieldByName("SMS").AsBoolean(), "expectedSms");
  QTEST(g.FieldByName("SMSAll").AsBoolean(), "expectedSmsAll");
}

// The start-up numbers the priorities of each group 1, 2, 3 ..., whatever gaps, repeats or empty
// values it finds.
void TestAlarmTables::startUpRenumbers() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TPhoneProject p(kind);
  const int a = p.Group(QStringLiteral("A"));
  const int b = p.Group(QStringLiteral("B"));
  for (const auto &[group, szam, priority] : std::initializer_list<std::tuple<int, const char *, QVariant>>{
           {a, "a3", 30}, {a, "a1", 2}, {a, "a2", 7}, {b, "b2", 5}, {b, "b3", 5}, {b, "b1", QVariant()}})
    p.dm->Connection.Exec(
        QStringLiteral("INSERT INTO Telefon2 (TelefonGroupID, Szam, Prioritas) VALUES (?, ?, ?)"),
        {group, QString::fromLatin1(szam), priority});
  p.Restart(AttachAlarmTables);
  QCOMPARE(p.Numbers(a), (QStringList{"a1:1", "a2:2", "a3:3"}));
  QCOMPARE(p.Numbers(b), (QStringList{"b1:1", "b2:2", "b3:3"}));
  QCOMPARE(p.Queue(), (QStringList{"a1:1", "a2:2", "a3:3", "b1:1", "b2:2", "b3:3"}));
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
}

// A condition posted from the dialog or the grid works from the next run: an edit of a condition
// whose alarm is active keeps the alarm (no end row, no second start), a deleted one is dropped at
// once without an end row.
void TestAlarmTables::conditionsReachTheEngine() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TAlarmFixture f(kind);
  for (const char *t : {"EventGroupT", "EventExpT", "TelefonGroupT", "TelEventLinkT"})
    QVERIFY(OpenTable(f.dm.Table(QString::fromLatin1(t))));
  AttachEventHandlers(f.dm);
  TDataSet &exp = f.dm.DataSet(QStringLiteral("EventExpT"));
  const int id = PostCondition(exp, QStringLiteral("Magas szint"));
  QCOMPARE(f.ConditionColumn(id, "StrOn").toString(), QStringLiteral("Magas szint"));
  f.SetVar(1, 1);
  f.Run();
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Magas szint"));
  QVERIFY(f.ConditionColumn(id, "AlarmStarted").toBool());

  // Changed in the grid: through the dataset's own edit and post.
  QVERIFY(exp.Locate(QStringLiteral("ID"), id));
  exp.Edit();
  exp.FieldByName("StrOn").SetAsString(QStringLiteral("Nagyon magas szint"));
  exp.FieldByName("EventGroupID").SetAsInteger(2);
  exp.Post();
  QCOMPARE(f.dm.DataSet(QStringLiteral("EventXT")).RecordCount(), 1);
  QCOMPARE(f.ConditionColumn(id, "EventGroupID").toInt(), 2);
  QVERIFY(f.ConditionColumn(id, "AlarmStarted").toBool());
  f.Run();
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Nagyon magas szint"));
  QCOMPARE(f.EventRows(), QStringList{"1 on 1 NULL"});

  // A second condition, then the first one deleted while its alarm is on.
  const int second = PostCondition(exp, QStringLiteral("Második"));
  QVERIFY(second != id);
  QVERIFY(exp.Locate(QStringLiteral("ID"), id));
  exp.Delete();
  QVERIFY(f.ConditionColumn(id, "ID").isNull());
  f.Run();
  QCOMPARE(f.Engine().AlarmText(), QStringLiteral("Második"));
  QCOMPARE(f.EventRows(), (QStringList{"1 on 1 NULL", "2 on 1 NULL"}));
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// The question before an event group is deleted looks for its rows in the data store.
void TestAlarmTables::eventGroupHasEvents() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TPhoneProject p(kind);
  const int used = p.EventGroup(QStringLiteral("Kazán"));
  const int unused = p.EventGroup(QStringLiteral("Szivattyú"));
  TDataSet &events = p.T("EventsT");
  events.Append();
  events.FieldByName("EventGroupID").SetAsInteger(used);
  events.FieldByName("EventStr").SetAsString(QStringLiteral("Kazán hiba"));
  events.Post();
  QVERIFY(EventGroupHasEvents(*p.dm, used));
  QVERIFY(!EventGroupHasEvents(*p.dm, unused));
}

QTEST_GUILESS_MAIN(TestAlarmTables)
#include "tst_alarmtables.moc"
