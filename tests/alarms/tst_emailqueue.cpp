// The e-mail queue on a real data store, SQLite and PostgreSQL: the SentEmail row of a definition
// with its attachments (screenshots through a recording window, a form export, a data monitor's
// file) and their failures, the row found again after the pages ran messages, the count of the
// unsent rows, the start of a recording mail sender, re-sending and deleting the unsent rows.
#include "DataMonitor.h"
#include "DataStoreFixture.h"
#include "DmVars.h"
#include "EmailQueue.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The main window's side of the screenshots: it records what it was asked and writes a stand-in
// picture; 'fail' names the call that throws.
struct TRecordingPages : IEmailPages {
  QStringList calls;
  QString fail;
  std::function<void()> onMessages;

  void Check(const QString &call) {
    calls << call;
    if (call.startsWith(fail) && !fail.isEmpty())
      throw EDatabaseError(QStringLiteral("nem sikerült"));
  }
  QString ShowMapPage(int mapId) override {
    Check(QStringLiteral("map ") + QString::number(mapId));
    return QStringLiteral("Kazán/1");
  }
  void ShowTrendTab() override { Check(QStringLiteral("trend tab")); }
  void EnableTrendTab() override { Check(QStringLiteral("enable trend tab")); }
  void SelectTrend(const QString &name, bool trendel) override {
    Check(QStringLiteral("select ") + name + (trendel ? QStringLiteral(" trendel") : QString()));
  }
  QString TrendTabCaption() override { return QStringLiteral("Hő\\fok"); }
  void ProcessMessages() override {
    if (onMessages)
      onMessages();
  }
  void ScreenShotActiveWindow(const QString &fileName) override {
    Check(QStringLiteral("shot ") + QFileInfo(fileName).fileName());
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
  }
  QString DbNameLabel() override { return QStringLiteral("Projekt"); }
};

// A form export that writes 'pages' files, as a picture export writes one per page; none fails.
struct TPagedExport : IFormExport {
  int pages = 0;
  void ExportUrlap(int, int, const QString &fileName) override {
    if (pages == 0)
      throw EDatabaseError(QStringLiteral("nincs sablon"));
    const QFileInfo fi(fileName);
    for (int i = 1; i <= pages; ++i) {
      QFile f(i == 1 ? fileName
                     : fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_") +
                           QString::number(i) + QLatin1Char('.') + fi.suffix());
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
  }
};

struct TMailFixture : TDataStoreFixture {
  explicit TMailFixture(const QString &kind) : TDataStoreFixture(kind) {
    DmVars().SqlServerMode = IsPg();
    for (const char *t : {"SentEmailT", "MonitorT", "MonitorLineT", "GrafikonT", "UrLapT"})
      OpenTable(dm.Table(QString::fromLatin1(t)));
    dm.DataSet(QStringLiteral("EmailTimeT")).Open();
    monitors.SetClock([this] { return now; });
    queue.SetClock([this] { return now; });
    run.NewEmail = false;
  }
  ~TMailFixture() { DmVars().SqlServerMode = false; }

  // A definition appended to EmailTimeT and made its current row.
  void Definition(int id, const QString &toAddr, const QVariantMap &ids = {}) {
    TDataSet &e = dm.DataSet(QStringLiteral("EmailTimeT"));
    e.Append();
    e.FieldByName("ID").SetAsInteger(id);
    e.FieldByName("ToAddr").SetAsString(toAddr);
    e.FieldByName("Uzenet").SetAsString(QStringLiteral("Szint: {x} 'idéző'"));
    e.FieldByName("Subject").SetAsString(QStringLiteral("Napi 'jelentés'"));
    for (auto it = ids.begin(); it != ids.end(); ++it)
      e.FieldByName(it.key()).SetValue(it.value());
    e.Post();
  }

  // The SentEmail rows as "ToAddr|Uzenet|Subject|SendTime|Processed|SentFiles", the files relative
  // to the program folder.
  QStringList SentRows() {
    const TSqlDialect d = Data().Dialect();
    QSqlQuery q = Data().Exec(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 ORDER BY %8")
            .arg(QuoteIdent(QStringLiteral("ToAddr"), d), QuoteIdent(QStringLiteral("Uzenet"), d),
                 QuoteIdent(QStringLiteral("Subject"), d), QuoteIdent(QStringLiteral("SendTime"), d),
                 QuoteIdent(QStringLiteral("Processed"), d), QuoteIdent(QStringLiteral("SentFiles"), d),
                 QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("ID"), d)));
    QStringList out;
    while (q.next()) {
      QString files = q.value(5).toString();
      files.replace(dir.path() + QLatin1Char('/'), QString());
      out << QStringList{q.value(0).toString(),
                         q.value(1).toString(),
                         q.value(2).toString(),
                         q.value(3).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         q.value(4).isNull() ? QStringLiteral("NULL") : QString::number(q.value(4).toBool()),
                         files}
                 .join(QLatin1Char('|'));
    }
    return out;
  }

  // A SentEmail row with 'processed' (null: left empty).
  void SentRow(const QVariant &processed) {
    const TSqlDialect d = Data().Dialect();
    Data().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("ToAddr"), d),
                         QuoteIdent(QStringLiteral("Processed"), d)),
                {QStringLiteral("a@b.hu"),
                 processed.isNull() ? QVariant() : StorageValue(TFieldType::Boolean, processed, d)});
  }

  // The processed states of the SentEmail rows in order: "0", "1" or "NULL".
  QStringList Processed() {
    QStringList out;
    for (const QString &row : SentRows())
      out << row.section(QLatin1Char('|'), 4, 4);
    return out;
  }

  void MailSender(const QString &file) {
    QFile ini(ProgramIniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Email]\nMailSenderFile=%1\n").arg(file).toUtf8());
  }

  TRecordingPages pages;
  TPagedExport forms;
  TDataMonitors monitors{context};
  TEmailQueue queue{context, pages, forms, monitors, [](const QString &text) {
                      return QString(text).replace(QStringLiteral("{x}"), QStringLiteral("1"));
                    }};
};

void AddKinds(const char *name) {
  for (const char *kind : {"sqlite", "pg"})
    QTest::addRow("%s %s", name, kind) << QString::fromLatin1(kind);
}

} // namespace

class TestEmailQueue : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void attachments_data();
  void attachments();
  void rowFoundAgain_data() { QTest::addColumn<QString>("kind"), AddKinds("row"); }
  void rowFoundAgain();
  void failures_data() { QTest::addColumn<QString>("kind"), AddKinds("failures"); }
  void failures();
  void countAndSend_data();
  void countAndSend();
  void senderMissing();
  void resend_data() { QTest::addColumn<QString>("kind"), AddKinds("resend"); }
  void resend();
  void resendMessage_data();
  void resendMessage();
  void copyInStep();
};

// Each attachment of a definition, alone: the pages shown and shot, the files listed in the row,
// the failures reported and noted in the body (but the form's). Every row checks the whole
// SentEmail row: quotes stored as written, braces expanded, the subject with the project label.
void TestEmailQueue::attachments_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QString>("files");
  QTest::addColumn<QStringList>("errors");
  QTest::addColumn<QString>("notes");
  const QString stamp = QStringLiteral("20240506_100000");
  const QString map = QStringLiteral("ScreenShots/Map_Kazán_1_") + stamp + QStringLiteral(".jpg\r\n");
  const QString trend = QStringLiteral("ScreenShots/Grafikon_Hő_fok_") + stamp + QStringLiteral(".jpg\r\n");
  const QString monitorFail =
      QStringLiteral("Email készítés monitor fájl hiba: A mappa nem hozható létre: DIR/blocker/out");
  struct Row {
    const char *name;
    QString setup;
    QStringList calls;
    QString files;
    QStringList errors;
    QString notes;
  };
  const QList<Row> rows{
      {"nothing to attach", QString(), {}, QString(), {}, QString()},
      {"map page",
       QStringLiteral("map"),
       {QStringLiteral("map 7"), QStringLiteral("shot Map_Kazán_1_") + stamp + ".jpg"},
       map,
       {},
       QString()},
      {"map shot fails",
       QStringLiteral("map fail:shot"),
       {QStringLiteral("map 7"), QStringLiteral("shot Map_Kazán_1_") + stamp + ".jpg"},
       QString(),
       {QStringLiteral("Hiba térkép oldal mentéskor. nem sikerült")},
       QStringLiteral("\r\nHiba térkép oldal mentéskor. nem sikerült")},
      {"trend with its row",
       QStringLiteral("trend"),
       {QStringLiteral("trend tab"), QStringLiteral("select Hőfok trendel"),
        QStringLiteral("shot Grafikon_Hő_fok_") + stamp + ".jpg"},
       trend,
       {},
       QString()},
      {"trend without its row",
       QStringLiteral("trend norow"),
       {QStringLiteral("trend tab"), QStringLiteral("shot Grafikon_Hő_fok_") + stamp + ".jpg"},
       trend,
       {},
       QString()},
      {"trend tab twice refused",
       QStringLiteral("trend norow fail:trend tab"),
       {QStringLiteral("trend tab"), QStringLiteral("enable trend tab"), QStringLiteral("trend tab"),
        QStringLiteral("shot Grafikon_Hő_fok_") + stamp + ".jpg"},
       trend,
       {QStringLiteral("Hiba grafikon kép mentéskor. Pages.ActivePage:= nem sikerült"),
        QStringLiteral("Hiba grafikon kép mentéskor. 2.Pages.ActivePage:= nem sikerült")},
       QStringLiteral("\r\nHiba grafikon kép mentéskor. Pages.ActivePage:= nem sikerült"
                      "\r\nHiba grafikon kép mentéskor. 2.Pages.ActivePage:= nem sikerült")},
      {"form export fails: not in the body",
       QStringLiteral("form"),
       {},
       QString(),
       {QStringLiteral("Hiba az űrlap mentésekor. nincs sablon")},
       QString()},
      {"form of two pages",
       QStringLiteral("form pages"),
       {},
       QStringLiteral("Urlapok/Urlap_Napi_terv_") + stamp +
           QStringLiteral(".jpg\r\nUrlapok/Urlap_Napi_terv_") + stamp + QStringLiteral("_2.jpg\r\n"),
       {},
       QString()},
      {"monitor without its row", QStringLiteral("monitor norow"), {}, QString(), {}, QString()},
      {"monitor",
       QStringLiteral("monitor"),
       {},
       QStringLiteral("out/M_1_") + stamp + QStringLiteral(".csv\r\n"),
       {},
       QString()},
      {"monitor file fails",
       QStringLiteral("monitor fail:file"),
       {},
       QString(),
       {monitorFail},
       QStringLiteral("\r\n") + monitorFail},
  };
  for (const Row &r : rows)
    for (const char *kind : {"sqlite", "pg"})
      QTest::addRow("%s %s", r.name, kind)
          << QString::fromLatin1(kind) << r.setup << r.calls << r.files << r.errors << r.notes;
}

void TestEmailQueue::attachments() {
  QFETCH(QString, kind);
  QFETCH(QString, setup);
  QFETCH(QStringList, calls);
  QFETCH(QString, files);
  QFETCH(QStringList, errors);
  QFETCH(QString, notes);
  TARVINDO_NEED_BACKEND(kind);
  TMailFixture f(kind);
  const QString failing = setup.section(QStringLiteral("fail:"), 1);
  QVariantMap ids;
  if (setup.startsWith(QStringLiteral("map")))
    ids[QStringLiteral("MapID")] = 7;
  if (setup.startsWith(QStringLiteral("trend"))) {
    TDataSet &g = f.dm.DataSet(QStringLiteral("GrafikonT"));
    g.Append();
    g.FieldByName("Grafikon").SetAsString(QStringLiteral("Hőfok"));
    g.FieldByName("Trend").SetAsBoolean(true);
    g.Post();
    ids[QStringLiteral("GrafikonID")] =
        setup.contains(QStringLiteral("norow")) ? 999 : g.FieldByName("ID").AsInteger();
    f.pages.fail = failing;
  }
  f.pages.fail = failing == QStringLiteral("file") ? QString() : failing;
  if (setup.startsWith(QStringLiteral("form"))) {
    TDataSet &u = f.dm.DataSet(QStringLiteral("UrLapT"));
    u.Append();
    u.FieldByName("UrlapName").SetAsString(QStringLiteral("Napi/terv"));
    u.FieldByName("DocFormat").SetAsInteger(2);
    u.Post();
    ids[QStringLiteral("UrlapID")] = u.FieldByName("ID").AsInteger();
    f.forms.pages = setup.contains(QStringLiteral("pages")) ? 2 : 0;
  }
  if (setup.startsWith(QStringLiteral("monitor"))) {
    TDataSet &m = f.dm.DataSet(QStringLiteral("MonitorT"));
    m.Append();
    m.FieldByName("MonitorName").SetAsString(QStringLiteral("M/1"));
    // A folder below a file cannot be made.
    QFile blocker(f.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    m.FieldByName("Mappa").SetAsString(f.dir.filePath(
        failing == QStringLiteral("file") ? QStringLiteral("blocker/out") : QStringLiteral("out")));
    m.Post();
    ids[QStringLiteral("MonitorID")] =
        setup.contains(QStringLiteral("norow")) ? 999 : m.FieldByName("ID").AsInteger();
    // Another monitor is the current one: the definition's is found.
    m.Append();
    m.FieldByName("MonitorName").SetAsString(QStringLiteral("Másik"));
    m.Post();
  }
  f.Definition(1, QStringLiteral("a@b.hu; 'c'@d.hu"), ids);

  f.queue.MakeEmail(QStringLiteral("extra"));

  QCOMPARE(f.pages.calls, calls);
  QStringList reported;
  for (const QString &e : std::as_const(f.errors))
    reported << QString(e).replace(f.dir.path(), QStringLiteral("DIR"));
  QCOMPARE(reported, errors);
  QCOMPARE(f.SentRows().replaceInStrings(f.dir.path(), QStringLiteral("DIR")),
           QStringList{QStringLiteral("a@b.hu; 'c'@d.hu|Szint: 1 'idéző'\r\nextra") + notes +
                       QStringLiteral("|Napi 'jelentés' Projekt 2024.05.06 10:00|2024-05-06 10:00:00|0|") +
                       files});
  QVERIFY(f.run.NewEmail);
}

// The pages' messages move EmailTimeT's cursor: the mail is still the definition's.
void TestEmailQueue::rowFoundAgain() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TMailFixture f(kind);
  f.Definition(2, QStringLiteral("masik@b.hu"));
  f.Definition(1, QStringLiteral("a@b.hu"), {{QStringLiteral("MapID"), 7}});
  TDataSet &e = f.dm.DataSet(QStringLiteral("EmailTimeT"));
  f.pages.onMessages = [&e] { e.First(); };
  f.queue.MakeEmail(QString());
  QCOMPARE(f.SentRows().size(), 1);
  QVERIFY(f.SentRows().first().startsWith(QStringLiteral("a@b.hu|")));
  QCOMPARE(e.FieldByName("ID").AsInteger(), 1);
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// A failed insert is reported with its statement and still sets NewEmail; a failure before it
// leaves NewEmail as it was. Neither raises.
void TestEmailQueue::failures() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TMailFixture f(kind);
  f.Definition(1, QStringLiteral("a@b.hu"));
  f.Data().Exec(QStringLiteral("DROP TABLE ") + QuoteIdent(QStringLiteral("SentEmail"), f.Data().Dialect()));
  f.queue.MakeEmail(QString());
  QCOMPARE(f.errors.size(), 1);
  QVERIFY(f.errors[0].startsWith(QStringLiteral("Email készítés SentEmailT post hiba: ")));
  QVERIFY2(f.errors[0].contains(QStringLiteral("\r\n\r\nINSERT INTO ")) &&
               f.errors[0].endsWith(QStringLiteral("VALUES (?, ?, ?, ?, ?, ?)")),
           qPrintable(f.errors[0]));
  QVERIFY(f.run.NewEmail);

  f.errors.clear();
  f.run.NewEmail = false;
  f.dm.DataSet(QStringLiteral("EmailTimeT")).Close();
  f.queue.MakeEmail(QString());
  QCOMPARE(f.errors.size(), 1);
  QVERIFY(f.errors[0].startsWith(QStringLiteral("Email készítéskor hiba: ")));
  QVERIFY(!f.run.NewEmail);

  // The count without its table: the open failure among the status lines, the count's report.
  f.errors.clear();
  f.queue.QueryUnsentMails();
  QCOMPARE(f.queue.EmailStatus().size(), 1);
  QVERIFY(f.queue.EmailStatus()[0].startsWith(QStringLiteral("Error On SendMail Q.Open> ")));
  QCOMPARE(f.errors.size(), 1);
  QVERIFY(f.errors[0].startsWith(QStringLiteral(" Error On unSentMail Calculation > ")));
  QVERIFY(!f.queue.EmailStatusVisible());
  // A failure that lasts a day of minutes keeps the latest lines only.
  for (int i = 0; i < 150; ++i)
    f.queue.QueryUnsentMails();
  QCOMPARE(f.queue.EmailStatus().size(), 100);
}

// The unsent rows by their Processed: the count, the sender's start from the program folder with
// no arguments (an empty Processed waits only on PostgreSQL), and what "Elküldetlenek törlése"
// leaves.
void TestEmailQueue::countAndSend_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QVariantList>("processed");
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("started");
  QTest::addColumn<QStringList>("kept");
  const QVariant no(false), yes(true), empty;
  QTest::newRow("none unsent sqlite") << "sqlite" << QVariantList{yes} << 0 << false << QStringList{"1"};
  QTest::newRow("none unsent pg") << "pg" << QVariantList{yes} << 0 << false << QStringList{"1"};
  QTest::newRow("unsent sqlite") << "sqlite" << QVariantList{yes, no, no} << 2 << true << QStringList{"1"};
  QTest::newRow("unsent pg") << "pg" << QVariantList{yes, no, no} << 2 << true << QStringList{"1"};
  QTest::newRow("empty sqlite") << "sqlite" << QVariantList{empty, yes} << 0 << false
                                << QStringList{"NULL", "1"};
  QTest::newRow("empty pg") << "pg" << QVariantList{empty, yes} << 0 << true << QStringList{"NULL", "1"};
}

void TestEmailQueue::countAndSend() {
  QFETCH(QString, kind);
  QFETCH(QVariantList, processed);
  QFETCH(int, count);
  QFETCH(bool, started);
  QFETCH(QStringList, kept);
  TARVINDO_NEED_BACKEND(kind);
  TMailFixture f(kind);
  f.MailSender(QStringLiteral(RECORD_START));
  for (const QVariant &p : processed)
    f.SentRow(p);
  f.queue.QueryUnsentMails();
  QCOMPARE(f.run.UnSentMails, count);

  f.run.NewEmail = true;
  f.queue.SendEmail();
  QCOMPARE(f.run.NewEmail, started);
  const QString record = f.dir.filePath(QStringLiteral("started.txt"));
  if (started) {
    // The sender runs on its own: its line is there once it has ended.
    const auto recorded = [&record] {
      QFile r(record);
      return r.open(QIODevice::ReadOnly) ? QString::fromUtf8(r.readAll()) : QString();
    };
    QTRY_VERIFY(recorded().endsWith(QLatin1Char('\n')));
    QCOMPARE(recorded(), QDir(f.dir.path()).canonicalPath() + QStringLiteral(" 0\n"));
  } else {
    QVERIFY(!QFileInfo::exists(record));
  }

  DeleteUnsentMails(f.Data());
  QCOMPARE(f.Processed(), kept);
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// A sender that cannot be started: said with its file's name, once an hour while it stays so;
// NewEmail stays, so the next minute tries again. A start in between begins the hour anew.
void TestEmailQueue::senderMissing() {
  TMailFixture f(QStringLiteral("sqlite"));
  const QString missing = f.dir.filePath(QStringLiteral("nincs-kuldo"));
  f.MailSender(missing);
  f.SentRow(false);
  const QString report = QStringLiteral("Az email küldő program nem indítható: ") + missing;
  const auto minute = [&f] {
    f.run.NewEmail = true;
    f.queue.SendEmail();
    f.now = f.now.addSecs(60);
  };
  for (int i = 0; i < 60; ++i)
    minute();
  QVERIFY(f.run.NewEmail);
  QCOMPARE(f.errors, QStringList{report});
  minute();
  QCOMPARE(f.errors, (QStringList{report, report}));
  // It starts again, then fails again: said at once.
  f.MailSender(QStringLiteral(RECORD_START));
  minute();
  f.MailSender(missing);
  minute();
  QCOMPARE(f.errors, (QStringList{report, report, report}));
}

// "Újra küldés" makes the row unsent.
void TestEmailQueue::resend() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TMailFixture f(kind);
  f.SentRow(true);
  f.SentRow(true);
  const TSqlDialect d = f.Data().Dialect();
  QSqlQuery q = f.Data().Exec(
      QStringLiteral("SELECT MAX(%1) FROM %2")
          .arg(QuoteIdent(QStringLiteral("ID"), d), QuoteIdent(QStringLiteral("SentEmail"), d)));
  QVERIFY(q.next());
  ResendMail(f.Data(), q.value(0));
  QCOMPARE(f.Processed(), (QStringList{"1", "0"}));
}

void TestEmailQueue::resendMessage_data() {
  QTest::addColumn<QString>("at");
  QTest::addColumn<QString>("next");
  QTest::newRow("before the hour") << "2024-05-06 10:59:30"
                                   << "11:00:00";
  QTest::newRow("whole minute") << "2024-05-06 10:15:00"
                                << "10:16:00";
  QTest::newRow("before midnight") << "2024-05-06 23:59:59"
                                   << "00:00:00";
}

void TestEmailQueue::resendMessage() {
  QFETCH(QString, at);
  QFETCH(QString, next);
  QCOMPARE(ResendMessage(TDataStoreFixture::At(at)),
           QStringLiteral("Az email ") + next +
               QStringLiteral("-kor lesz újraküldve.\r\nPercenként egy emailt küldünk."));
}

// EmailTimeT follows EmailT: filled when it opens, a posted row copied by its ID (edited or
// appended), a deleted row's copy gone, closed with it.
void TestEmailQueue::copyInStep() {
  TMailFixture f(QStringLiteral("sqlite"));
  AttachEmailHandlers(f.dm);
  TDataSet &email = f.dm.DataSet(QStringLiteral("EmailT"));
  OpenTable(f.dm.Table(QStringLiteral("EmailT")));
  email.Close();
  for (const char *to : {"a@b.hu", "c@d.hu"})
    f.dm.Connection.Exec(QStringLiteral("INSERT INTO Email (ToAddr, SendAlarms) VALUES (?, 1)"),
                         {QString::fromLatin1(to)});
  TDataSet &copy = f.dm.DataSet(QStringLiteral("EmailTimeT"));
  const auto rows = [&copy] {
    QStringList out;
    if (!copy.Active())
      return QStringList{QStringLiteral("closed")};
    for (copy.First(); !copy.Eof(); copy.Next())
      out << copy.FieldByName("ID").AsString() + QLatin1Char(' ') + copy.FieldByName("ToAddr").AsString() +
                 QLatin1Char(' ') + copy.FieldByName("SendAlarms").AsString();
    return out;
  };
  // A row left from an earlier open goes.
  copy.Open();
  f.Definition(9, QStringLiteral("régi@b.hu"));
  email.Open();
  QCOMPARE(rows(), (QStringList{"1 a@b.hu 1", "2 c@d.hu 1"}));
  QCOMPARE(email.FieldByName("ID").AsInteger(), 1);

  email.Locate(QStringLiteral("ID"), 2);
  email.Edit();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("e@f.hu"));
  email.FieldByName("SendAlarms").SetAsInteger(2);
  email.Post();
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("g@h.hu"));
  email.Post();
  QCOMPARE(rows(), (QStringList{"1 a@b.hu 1", "2 e@f.hu 2", "3 g@h.hu "}));

  email.Locate(QStringLiteral("ID"), 1);
  email.Delete();
  QCOMPARE(rows(), (QStringList{"2 e@f.hu 2", "3 g@h.hu "}));
  email.Close();
  QCOMPARE(rows(), QStringList{QStringLiteral("closed")});
}

QTEST_GUILESS_MAIN(TestEmailQueue)
#include "tst_emailqueue.moc"
