// The periodic duties of the main timer under a set clock, on a real SQLite project and data
// store with the station's PLC objects: per second the clocks and the modem's keep-alive, per
// minute the labels, statistics and gates, the schedule copies' reloads on the first run and
// hourly, the update check, the daily compaction check and the restart rules, the schedules and
// the sending of mails, and the logout.
#include "DataStoreLink.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "Modem.h"
#include "PeriodicDuties.h"
#include "Schema.h"
#include "StationFixture.h"

#include <QtTest>

#include <stdexcept>

using namespace tarvindo;
using namespace fixture;

namespace {

// Records what the duties ask, by the time of the tick.
struct TRecordingHost : IDutiesHost {
  TRunState &run;
  QStringList log;
  int clocks = 0;
  bool loginOpen = false;
  bool internet = false;
  bool published = false;
  bool nudgeThrows = false;
  QString memLabel, statLabel, hourLabel;

  explicit TRecordingHost(TRunState &run) : run(run) {}
  void RefresClocks() override { ++clocks; }
  void NudgeMouse(int dx) override {
    if (nudgeThrows)
      throw std::runtime_error("nincs egér");
    log << QStringLiteral("nudge %1").arg(dx);
  }
  void SetMemLabel(const QString &text) override { memLabel = text; }
  void SetStatAllLabel(const QString &text) override { statLabel = text; }
  void SetPcRebootHourLabel(const QString &text) override { hourLabel = text; }
  bool IsInternetConnected() override { return internet; }
  bool NewVersionPublished() override { return published; }
  void CompactDat() override { log << QStringLiteral("CompactDat"); }
  void ShowRebootWindow() override { log << QStringLiteral("RebootWindow"); }
  bool LoginDialogOpen() override { return loginOpen; }
  void LogUserEvent(const QString &text) override { log << QStringLiteral("event ") + text; }
  void BeallitasokEngedelyezese() override { log << QStringLiteral("rights"); }
};

// The station's mail queue, recording each send in the host's log.
struct TRecordingMail : TMailQueueStandIn {
  TRecordingMail(TCoreContext &context, QStringList &log) : TMailQueueStandIn(context), log(log) {}
  void SendEmail() override { log << QStringLiteral("SendEmail"); }
  QStringList &log;
};

// Counts the modem's keep-alives.
struct TCountingModem : IModem {
  void KeepAlive() override { ++keepAlives; }
  int keepAlives = 0;
};

struct TDutiesStation : TRuntimeStation {
  TRecordingHost recorder{run};
  TRecordingMail mailQueue{runtime, recorder.log};
  TCountingModem modem;
  TPeriodicDuties duties{runtime, recorder, engine.Schedules()};
  QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
  QStringList reports;

  TDutiesStation() {
    duties.SetClock([this] { return now; });
    engine.SetClock([this] { return now; });
    mailQueue.SetClock([this] { return now; });
    runtime.Modem = &modem;
    errors.SetClock([this] { return now; });
    errors.SetErrorLineHook([this](const QString &text) { reports << text; });
    for (const char *t : {"SettingsT", "EmailT", "UrLapT", "UrLapListT"})
      OpenTable(dm.Table(QLatin1String(t)));
    for (const char *t : {"UserNowT", "EmailTimeT", "UrlapTimeT"})
      dm.MemTable(QLatin1String(t)).Open();
    TDataSet &settings = T("SettingsT");
    settings.Append();
    settings.Post();
    run.SkipSave = 0;
    run.TelefonSzabad = 6;
    run.StartUpTime = now;
    run.TervezoModLastTime = now.addSecs(-900);
  }
  void Set(const char *field, const QVariant &value) {
    TDataSet &settings = T("SettingsT");
    settings.Edit();
    settings.FieldByName(field).SetValue(value);
    settings.Post();
  }
  // A tick at 'at' (time of today, "HH:mm:ss") or at 'now' moved by 'seconds'.
  void TickAt(const QString &at) {
    now = QDateTime(now.date(), QTime::fromString(at, QStringLiteral("HH:mm:ss")));
    duties.PeriodicDuties();
  }
  void TickAfter(int seconds) {
    now = now.addSecs(seconds);
    duties.PeriodicDuties();
  }
  QStringList Log(const QString &head) const {
    QStringList out;
    for (const QString &line : recorder.log)
      if (line.startsWith(head))
        out << line;
    return out;
  }
  IMailQueue &MailQueue() override { return mailQueue; }
};

} // namespace

class TestDuties : public QObject {
  Q_OBJECT

 private slots:
  void clocksEveryTickMinuteDutiesOncePerMinute();
  void minuteDutiesWait_data();
  void minuteDutiesWait();
  void statisticsAndRestartWindow();
  void hourlyReloadUpdateCheckAndDailyCompaction();
  void compactionOnlyOnTheSavingComputer_data();
  void compactionOnlyOnTheSavingComputer();
  void schedulesRunBeforeTheFirstFullHour();
  void dataStoreReopeningIsWaitedFor();
  void errorSkipsTheRestOfTheTick();
  void logoutWaitsForTheLoginDialog();
};

// A scan period of 2 s: the clocks and the modem's keep-alive follow every tick, the minute's
// duties run once a minute.
void TestDuties::clocksEveryTickMinuteDutiesOncePerMinute() {
  TDutiesStation s;
  s.now = s.now.addSecs(1);
  for (int i = 0; i < 90; ++i)
    s.TickAfter(2);
  QCOMPARE(s.recorder.clocks, 90);
  QCOMPARE(s.modem.keepAlives, 90);
  QCOMPARE(s.Log("nudge"), (QStringList{"nudge -1", "nudge 1", "nudge -1", "nudge 1"})); // 10:00 to 10:03
  QVERIFY2(s.recorder.memLabel.startsWith("memory used: "), qPrintable(s.recorder.memLabel));
  QCOMPARE(s.recorder.hourLabel, QStringLiteral("0")); // no restart hours: now against the start
}

void TestDuties::minuteDutiesWait_data() {
  QTest::addColumn<int>("skipSave");
  QTest::addColumn<int>("designerLeftSecondsAgo");
  QTest::addColumn<QStringList>("minutes"); // of the per-minute runs between 10:00 and 10:20
  QTest::newRow("free") << 0 << 901 << QStringList{"10:00", "10:01", "10:02"};
  QTest::newRow("first cycles of the run") << 2 << 901 << QStringList{};
  QTest::newRow("designer mode left at 10:00") << 0 << 0 << QStringList{"10:16", "10:17", "10:18"};
}

void TestDuties::minuteDutiesWait() {
  QFETCH(int, skipSave);
  QFETCH(int, designerLeftSecondsAgo);
  QFETCH(QStringList, minutes);
  TDutiesStation s;
  s.run.SkipSave = skipSave;
  s.run.TervezoModLastTime = s.now.addSecs(-designerLeftSecondsAgo);
  QStringList ran;
  for (int minute = 0; minute <= 20; ++minute) {
    s.recorder.log.clear();
    s.TickAt(QStringLiteral("10:%1:00").arg(minute, 2, 10, QLatin1Char('0')));
    if (!s.Log("nudge").isEmpty())
      ran << s.now.toString("HH:mm");
  }
  QCOMPARE(ran.mid(0, 3), minutes);
}

// Two PLCs at 100 % and 50 %: "75.0", and with 80 % asked the restart window at the full hour;
// 24 restart hours: the figure counts down to 0 and up again, the window past 48 hours.
void TestDuties::statisticsAndRestartWindow() {
  TDutiesStation s;
  s.NewPlc(QStringLiteral("P1"), 0);
  s.NewPlc(QStringLiteral("P2"), 0);
  s.lists.CreatePLCList();
  const std::vector<TPlcForm *> &plcs = s.lists.PlcList();
  s.Set("PlcStatError", 80.0);
  s.Set("RestartHours", 24);
  const auto scanned = [&](double a, double b) {
    plcs[0]->Stat_Percent = a;
    plcs[1]->Stat_Percent = b;
  };
  scanned(100, 50);
  s.TickAt("10:59:00");
  QCOMPARE(s.recorder.statLabel, QStringLiteral("75.0"));
  QCOMPARE(s.duties.PlcAverage(), 75.0);
  QCOMPARE(plcs[1]->Stat_Percent, 100.0);
  QCOMPARE(s.recorder.hourLabel, QStringLiteral("23"));
  QCOMPARE(s.Log("RebootWindow"), QStringList());
  scanned(100, 50);
  s.TickAt("11:00:00");
  QCOMPARE(s.Log("RebootWindow"), QStringList{"RebootWindow"});

  s.recorder.log.clear();
  scanned(100, 100);
  s.now = s.now.addDays(2);
  s.TickAt("09:59:00");
  QCOMPARE(s.recorder.hourLabel, QStringLiteral("23"));
  s.TickAt("10:00:00"); // 48 hours after the start
  QCOMPARE(s.recorder.hourLabel, QStringLiteral("24"));
  QCOMPARE(s.Log("RebootWindow"), QStringList());
  s.TickAt("10:59:00");
  s.TickAt("11:00:00");
  QCOMPARE(s.recorder.hourLabel, QStringLiteral("25"));
  QCOMPARE(s.Log("RebootWindow"), QStringList{"RebootWindow"});
}

// At minute 0 the schedule copies are reloaded before the schedules run; at 01:00 the update
// check; the compaction check once a day, for a data file over its size.
void TestDuties::hourlyReloadUpdateCheckAndDailyCompaction() {
  TDutiesStation s;
  s.SetSavingPc(true);
  QVERIFY(SyncTableStructure(s.dm.Table(QStringLiteral("SentEmailT"))));
  TDataSet &email = s.T("EmailT");
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
  email.FieldByName("Subject").SetAsString(QStringLiteral("Óránként"));
  email.FieldByName("SendTime").SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(8, 0)));
  email.FieldByName("EveryHour").SetAsBoolean(true);
  email.FieldByName("SendAlarms").SetAsInteger(0);
  email.Post();
  DmVars().DataDir = s.dir.path() + QLatin1Char('/');
  DmVars().DataDbName = QStringLiteral("TarvindoData.db");
  DmVars().MaxDataSize = 1;
  s.run.NewIs = QStringLiteral("0");
  s.recorder.internet = true;
  s.recorder.published = true;

  s.now = QDateTime(QDate(2024, 5, 7), QTime(0, 59, 0));
  for (int i = 0; i < 3; ++i) // 00:59, 01:00, 01:01
    s.TickAfter(i ? 60 : 0);
  QCOMPARE(s.T("EmailTimeT").RecordCount(), 1);
  QCOMPARE(s.run.NewIs, QStringLiteral("1"));
  const auto queued = [&] {
    QSqlQuery q = s.dm.ConnectData.Exec(QStringLiteral("SELECT COUNT(*) FROM SentEmail"));
    return q.next() ? q.value(0).toInt() : -1;
  };
  QCOMPARE(queued(), 1); // 01:00, from the copy reloaded in the same minute
  s.TickAt("02:00:00");
  s.now = s.now.addDays(1);
  s.TickAt("00:59:00");
  s.TickAt("01:00:00");
  QCOMPARE(s.Log("CompactDat"), (QStringList{"CompactDat", "CompactDat"})); // 01:00, the next day
  QCOMPARE(s.Log("SendEmail").size(), 6); // every minute's run, the internet being up
  QCOMPARE(queued(), 3);
  DmVars() = TDmVars();
}

void TestDuties::compactionOnlyOnTheSavingComputer_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<int>("compactions");
  QTest::newRow("saving computer") << "saves" << 1;
  QTest::newRow("another computer saves") << "does not save" << 0;
  QTest::newRow("no row of this computer") << "none" << 0;
}

// The shared data store is compacted only by the computer whose SetByPC row saves history; the
// others leave the file under their connections alone.
void TestDuties::compactionOnlyOnTheSavingComputer() {
  QFETCH(QString, row);
  QFETCH(int, compactions);
  TDutiesStation s;
  if (row != "none")
    s.SetSavingPc(row == "saves");
  DmVars().DataDir = s.dir.path() + QLatin1Char('/');
  DmVars().DataDbName = QStringLiteral("TarvindoData.db");
  DmVars().MaxDataSize = 1;
  QVERIFY(SyncTableStructure(s.dm.Table(QStringLiteral("SentEmailT")))); // a data file over the limit
  s.now = QDateTime(QDate(2024, 5, 7), QTime(0, 59, 0));
  s.TickAfter(0);
  s.TickAt("01:00:00");
  s.TickAt("02:00:00");
  QCOMPARE(s.Log("CompactDat").size(), compactions);
  DmVars() = TDmVars();
}

// Started at 10:05: the first per-minute run fills the copies, so a form and a mail due at 10:30
// are done at 10:30, not only after 11:00.
void TestDuties::schedulesRunBeforeTheFirstFullHour() {
  TDutiesStation s;
  QVERIFY(SyncTableStructure(s.dm.Table(QStringLiteral("SentEmailT"))));
  const QDateTime halfPast(QDate(1899, 12, 30), QTime(10, 30));
  TDataSet &email = s.T("EmailT");
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
  email.FieldByName("Subject").SetAsString(QStringLiteral("Fél"));
  email.FieldByName("SendTime").SetAsDateTime(halfPast);
  email.FieldByName("EveryHour").SetAsBoolean(false);
  email.FieldByName("SendAlarms").SetAsInteger(0);
  email.Post();
  TDataSet &form = s.T("UrLapT");
  form.Append();
  form.FieldByName("ID").SetAsInteger(1);
  form.FieldByName("UrlapName").SetAsString(QStringLiteral("Műszak"));
  form.FieldByName("FrequencyOf").SetAsInteger(1);
  form.FieldByName("Idopont").SetAsDateTime(halfPast);
  form.Post();
  s.dm.ConnectData.Exec(CreateTableSql(TDm::UrlapTableDef(1, {}, false), s.dm.ConnectData.Dialect()));
  const auto count = [&](const char *table) {
    QSqlQuery q = s.dm.ConnectData.Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toInt() : -1;
  };

  s.run.StartUpTime = s.now = QDateTime(s.now.date(), QTime(10, 5));
  for (int minute = 5; minute <= 31; ++minute)
    s.TickAt(QStringLiteral("10:%1:00").arg(minute, 2, 10, QLatin1Char('0')));
  QCOMPARE(count("Urlap1"), 1);
  QCOMPARE(count("SentEmail"), 1);
  QCOMPARE(s.reports, QStringList());
}

// The data store is lost at 10:29:30 and opened again by its link at 10:31:30. The link reports
// the loss once; the duties that need the data store (the mails, their queue and sending, the
// forms) say nothing meanwhile. The mail due at 10:30 is made once the data store is back; the
// form due then is not written, as for any disconnected data store.
void TestDuties::dataStoreReopeningIsWaitedFor() {
  TDutiesStation s;
  QVERIFY(SyncTableStructure(s.dm.Table(QStringLiteral("SentEmailT"))));
  const QDateTime halfPast(QDate(1899, 12, 30), QTime(10, 30));
  TDataSet &email = s.T("EmailT");
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
  email.FieldByName("Subject").SetAsString(QStringLiteral("Fél"));
  email.FieldByName("SendTime").SetAsDateTime(halfPast);
  email.FieldByName("EveryHour").SetAsBoolean(true);
  email.FieldByName("SendAlarms").SetAsInteger(0);
  email.Post();
  TDataSet &form = s.T("UrLapT");
  form.Append();
  form.FieldByName("ID").SetAsInteger(1);
  form.FieldByName("UrlapName").SetAsString(QStringLiteral("Műszak"));
  form.FieldByName("FrequencyOf").SetAsInteger(0);
  form.FieldByName("Idopont").SetAsDateTime(halfPast);
  form.Post();
  s.dm.ConnectData.Exec(CreateTableSql(TDm::UrlapTableDef(1, {}, false), s.dm.ConnectData.Dialect()));
  const auto count = [&](const char *table) {
    QSqlQuery q = s.dm.ConnectData.Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toInt() : -1;
  };
  TDataStoreLink &link = s.dm.DataStoreLink();
  link.SetErrorChannel(&s.errors);
  s.recorder.internet = true;
  s.run.NewEmail = true;

  s.TickAt("10:29:00");
  QCOMPARE(s.Log("SendEmail").size(), 1);
  s.now = s.now.addSecs(30);
  s.dm.ConnectData.Close();
  link.Lost(QStringLiteral("ConnectData: a kapcsolat zárva"));
  QCOMPARE(s.reports.size(), 1);
  s.TickAt("10:30:00");
  s.TickAt("10:31:00");
  QCOMPARE(s.reports.size(), 1);
  QCOMPARE(s.Log("SendEmail").size(), 1);

  s.now = s.now.addSecs(30);
  link.OnReopenTimer();
  QVERIFY(!link.Reopening());
  QCOMPARE(count("SentEmail"), 0);
  s.TickAt("10:32:00");
  QCOMPARE(count("SentEmail"), 1);
  QCOMPARE(s.run.UnSentMails, 1);
  QCOMPARE(s.Log("SendEmail").size(), 2);
  QCOMPARE(count("Urlap1"), 0);
  // Made once: the next minutes find nothing due. The connection back is shown in the line that
  // held its loss.
  s.TickAt("10:33:00");
  QCOMPARE(count("SentEmail"), 1);
  QVERIFY2(s.reports.size() == 2 && s.reports.last().contains(QStringLiteral("kapcsolata helyreállt")),
           qPrintable(s.reports.join('\n')));
}

void TestDuties::errorSkipsTheRestOfTheTick() {
  TDutiesStation s;
  TDataSet &user = s.T("UserNowT");
  user.Append();
  user.FieldByName("ID").SetAsInteger(3);
  user.FieldByName("ExpiredTime").SetAsDateTime(s.now.addSecs(-1));
  user.Post();
  s.recorder.nudgeThrows = true;
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.TickAt("10:00:05"));
  QCOMPARE(s.Log("event"), QStringList());
  QVERIFY(s.recorder.memLabel.isEmpty());
  s.recorder.nudgeThrows = false;
  s.TickAt("10:00:06");
  QCOMPARE(s.Log("nudge"), QStringList{"nudge -1"});
  QCOMPARE(s.Log("event"), QStringList{"event Kiléptetés"});
}

void TestDuties::logoutWaitsForTheLoginDialog() {
  TDutiesStation s;
  TDataSet &user = s.T("UserNowT");
  user.Append();
  user.FieldByName("ID").SetAsInteger(3);
  user.FieldByName("UserNev").SetAsString(QStringLiteral("kezelo"));
  user.FieldByName("Rights").SetAsInteger(100);
  user.FieldByName("ExpiredTime").SetAsDateTime(s.now.addSecs(5 * 60));
  user.Post();
  s.TickAt("10:05:00"); // not later than the time yet
  s.recorder.loginOpen = true;
  s.TickAt("10:06:00");
  QCOMPARE(s.Log("event"), QStringList());
  s.recorder.loginOpen = false;
  s.TickAt("10:06:01");
  QCOMPARE(s.Log("event"), QStringList{"event Kiléptetés"});
  QCOMPARE(s.Log("rights"), QStringList{"rights"});
  QVERIFY(user.FieldByName("ID").IsNull());
  QVERIFY(user.FieldByName("UserNev").IsNull());
  QVERIFY(user.FieldByName("ExpiredTime").IsNull());
  s.TickAt("10:06:02");
  QCOMPARE(s.Log("event").size(), 1);
}

QTEST_GUILESS_MAIN(TestDuties)
#include "tst_duties.moc"
