// The call queue's pages on the phone page and the modem's test buttons, offscreen: the queue as
// it is worked, the outgoing calls of the last 30 days on SQLite and PostgreSQL, and the three
// tests on the number selected in the phone list, one of them against a modem played on a
// pseudo-terminal.
#include "AlarmFixture.h"
#include "AudioOutput.h"
#include "CallPages.h"
#include "CallQueue.h"
#include "FakeModem.h"
#include "GsmPage.h"
#include "IniFile.h"
#include "MemTable.h"
#include "ModalHelper.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

struct TPagesRig {
  explicit TPagesRig(const QString &kind = QStringLiteral("sqlite")) : f(kind) {
    for (const char *t : {"TelefonT", "CallDoneT"})
      OpenTable(f.dm.Table(QString::fromLatin1(t)));
    f.dm.MemTable(QStringLiteral("HivasT")).Open();
  }
  void AddNumber(const QString &szam) {
    TDataSet &n = f.dm.DataSet(QStringLiteral("TelefonT"));
    n.Append();
    n.FieldByName("Szam").SetAsString(szam);
    n.Post();
  }
  void AddAlarm(const QString &text, const QString &when) {
    TDataSet &a = f.dm.DataSet(QStringLiteral("AlarmsT"));
    a.Append();
    a.FieldByName("Message2").SetAsString(text);
    a.FieldByName("Idopont").SetValue(TDataStoreFixture::At(when));
    a.Post();
  }
  // "TelefonID TelefonGroupID number SMS|call text" of every queued item.
  QStringList Queued() {
    QStringList out;
    TMemTable &h = f.dm.MemTable(QStringLiteral("HivasT"));
    for (h.First(); !h.Eof(); h.Next()) {
      const auto id = [&](const char *field) {
        return h.FieldByName(field).IsNull() ? QStringLiteral("NULL") : h.FieldByName(field).AsString();
      };
      out << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(id("TelefonID"), id("TelefonGroupID"), h.FieldByName("Szam").AsString(),
                      h.FieldByName("SMS").AsBoolean() ? QStringLiteral("SMS") : QStringLiteral("call"),
                      h.FieldByName("Alarm").AsString());
    }
    return out;
  }
  // A modem page over the rig's settings whose tests are the alarm subsystem's.
  std::unique_ptr<TGsmPage> Page() {
    auto page =
        std::make_unique<TGsmPage>(f.dm.DataSet(QStringLiteral("SettingsT")),
                                   f.dm.MemTable(QStringLiteral("AudChT")), f.alarms.Modem(), [](bool) {});
    page->ModemTest = [this] { return f.alarms.ModemTestBtnClick(); };
    page->ModemCallTest = [this] { return f.alarms.ModemCallTestBtnClick(); };
    page->ModemSMSTest = [this] { return f.alarms.ModemSMSTestBtnClick(); };
    return page;
  }

  TAlarmFixture f;
};

// Clicks 'button' and returns the text of the message box it shows ("" when none). A helper
// left waiting when no box came touches no later one.
QString Click(QPushButton *button) {
  auto active = std::make_shared<bool>(true);
  auto shown = std::make_shared<QString>();
  fixture::WhenModal<QMessageBox>([active, shown](QMessageBox &box) {
    if (!*active)
      return;
    *shown = box.text();
    box.accept();
  });
  button->click();
  *active = false;
  return *shown;
}

} // namespace

class TestCallPages : public QObject {
  Q_OBJECT

 private slots:
  void queueShown();
  void outgoingCalls_data();
  void outgoingCalls();
  void testButtons_data();
  void testButtons();
  void buttonsDisabledWhileRunning();
  void testCallDialsTheSelectedNumber();
};

// The queue's grid shows every column, the due time as hours, minutes and seconds, and follows the
// queue as it changes.
void TestCallPages::queueShown() {
  TPagesRig r;
  TCallPages pages(r.f.dm);
  r.f.alarms.Calls().QueueCall(TDataStoreFixture::At(QStringLiteral("2024-05-06 09:08:07")), 3, 1, false,
                               QStringLiteral("36301"), QStringLiteral("Kazán hiba"), true);
  QAbstractItemModel *m = pages.HivasView->model();
  QCOMPARE(m->columnCount(), 8);
  QCOMPARE(m->rowCount(), 1);
  QStringList cells;
  for (int c = 0; c < m->columnCount(); ++c)
    cells << m->index(0, c).data().toString();
  QVERIFY2(cells.contains(QStringLiteral("09:08:07")), qPrintable(cells.join(QLatin1Char('|'))));
  QVERIFY(cells.contains(QStringLiteral("Kazán hiba")));
  QCOMPARE(pages.tabText(0), QStringLiteral("Aktuális hívások"));
  QCOMPARE(pages.tabText(1), QStringLiteral("Kimenő hívások"));
  r.f.dm.MemTable(QStringLiteral("HivasT")).EmptyTable();
  QCOMPARE(m->rowCount(), 0);
}

void TestCallPages::outgoingCalls_data() {
  QTest::addColumn<QString>("kind");
  for (const QString &kind : kKinds)
    QTest::newRow(qPrintable(kind)) << kind;
}

// The outgoing calls from midnight 30 days back, queried when their page is chosen and closed when
// it is left.
void TestCallPages::outgoingCalls() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TPagesRig r(kind);
  TDataSet &log = r.f.dm.DataSet(QStringLiteral("CallDoneT"));
  const QStringList times{"2024-04-06 00:00:00", "2024-04-05 23:59:59", "2024-05-06 09:00:00",
                          "2024-03-01 12:00:00"};
  for (const QString &t : times) {
    log.Append();
    log.FieldByName("Idopont").SetValue(TDataStoreFixture::At(t));
    log.FieldByName("Szam").SetAsString(t);
    log.FieldByName("Alarm").SetAsString(QStringLiteral("O'Brien \"árvíztűrő\""));
    log.Post();
  }
  TCallPages pages(r.f.dm);
  pages.Now = [] { return TDataStoreFixture::At(QStringLiteral("2024-05-06 10:00:00")); };
  QVERIFY(!pages.CallDoneQ->Active());
  pages.setCurrentWidget(pages.CallDoneTab);
  QVERIFY(pages.CallDoneQ->Active());
  QStringList numbers;
  for (pages.CallDoneQ->First(); !pages.CallDoneQ->Eof(); pages.CallDoneQ->Next())
    numbers << pages.CallDoneQ->Fields(4).AsString();
  QCOMPARE(numbers, (QStringList{"2024-04-06 00:00:00", "2024-05-06 09:00:00"}));
  QCOMPARE(pages.CallDoneView->model()->rowCount(), 2);
  pages.setCurrentIndex(0);
  QVERIFY(!pages.CallDoneQ->Active());
  QCOMPARE(r.f.errors, QStringList());
}

void TestCallPages::testButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("numbers");
  QTest::addColumn<bool>("alarms");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("queued");
  QTest::newRow("call test, empty list")
      << "ModemTestBtn" << false << true << "Adjon hozzá a listához egy telefonszámot." << QStringList{};
  QTest::newRow("last alarm by call, empty list")
      << "ModemCallTestBtn" << false << true << "Nem adott meg telefonszámot!" << QStringList{};
  QTest::newRow("last alarm by SMS, empty list")
      << "ModemSMSTestBtn" << false << true << "Nem adott meg telefonszámot!" << QStringList{};
  QTest::newRow("last alarm by call")
      << "ModemCallTestBtn" << true << true << "" << QStringList{"NULL -1 36302 call Kazán hiba."};
  QTest::newRow("last alarm by SMS") << "ModemSMSTestBtn" << true << true << ""
                                     << QStringList{"-1 -1 36302 SMS Kazán hiba."};
  QTest::newRow("no alarm yet") << "ModemCallTestBtn" << true << false << ""
                                << QStringList{
                                       "NULL -1 36302 call Még nem volt riasztás! Ez egy riasztás teszt."};
}

// The tests on the number selected in the phone list; with an empty list their messages.
void TestCallPages::testButtons() {
  QFETCH(QString, button);
  QFETCH(bool, numbers);
  QFETCH(bool, alarms);
  QFETCH(QString, message);
  QFETCH(QStringList, queued);
  TPagesRig r;
  if (numbers) {
    r.AddNumber(QStringLiteral("36301"));
    r.AddNumber(QStringLiteral("36302"));
  }
  if (alarms) {
    r.AddAlarm(QStringLiteral("Szivattyú leállt."), QStringLiteral("2024-05-06 09:00:00"));
    r.AddAlarm(QStringLiteral("Kazán hiba."), QStringLiteral("2024-05-06 09:30:00"));
  }
  auto page = r.Page();
  QCOMPARE(Click(page->findChild<QPushButton *>(button)), message);
  QCOMPARE(r.Queued(), queued);
  // Due now.
  if (!queued.isEmpty())
    QCOMPARE(r.f.dm.MemTable(QStringLiteral("HivasT")).FieldByName("Idopont").AsDateTime(), r.f.now);
}

// While a test runs the three tests and the two port buttons are disabled; they are enabled again
// after it, also when it failed.
void TestCallPages::buttonsDisabledWhileRunning() {
  TPagesRig r;
  auto page = r.Page();
  const QList<QPushButton *> buttons{page->ModemTestBtn, page->ModemCallTestBtn, page->ModemSMSTestBtn,
                                     page->ModemSerialPortBtn, page->GsmResetPortBtn};
  QList<bool> enabledDuring;
  page->ModemCallTest = [&]() -> QString {
    for (QPushButton *b : buttons)
      enabledDuring << b->isEnabled();
    throw std::runtime_error("nincs modem");
  };
  QCOMPARE(Click(page->ModemCallTestBtn), QStringLiteral("nincs modem"));
  QCOMPARE(enabledDuring, (QList<bool>{false, false, false, false, false}));
  for (QPushButton *b : buttons)
    QVERIFY(b->isEnabled());
}

// "Teszt hívás": the selected number is called at once with the test text.
void TestCallPages::testCallDialsTheSelectedNumber() {
  TPagesRig r;
  r.AddNumber(QStringLiteral("36301"));
  r.AddNumber(QStringLiteral("36302"));
  r.f.dm.DataSet(QStringLiteral("TelefonT")).First();
  TFakeModem fake;
  QVERIFY(fake.Start());
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
  r.f.SetSetting("GsmModemAudCh", -1);
  // A voice and an output to speak on: without them no call is dialled.
  struct TSilentSink : IAudioSink {
    bool Start(QIODevice &, QString &) override { return true; }
    void Stop() override {}
  };
  r.f.alarms.Audio().SetSinkFactory([](const QString &, QString &) -> std::unique_ptr<IAudioSink> {
    return std::make_unique<TSilentSink>();
  });
  r.f.SetSetting("SpeechEngine", QStringLiteral("eSpeak-HU+F3"));
  r.f.alarms.CreateSpeechEngine();
  fake.Answer(QStringLiteral("ATD36301;"), {{20, "\r\nNO CARRIER\r\n"}});
  fake.AnswerAllOk();
  auto page = r.Page();
  QCOMPARE(Click(page->ModemTestBtn), QString());
  QVERIFY(fake.WaitForCommands(4));
  QCOMPARE(fake.Commands(), (QStringList{"AT", "AT+COLP=1", "ATD36301;", "ATH"}));
  QCOMPARE(r.Queued(), QStringList());
  QVERIFY(page->ModemTestBtn->isEnabled());
}

QTEST_MAIN(TestCallPages)
#include "tst_callpages.moc"
