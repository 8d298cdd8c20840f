// The mail sender program as the station starts it, against an SMTP server (aiosmtpd, under
// tests/peers) that requires STARTTLS with a certificate of a test CA made with openssl, on a
// project whose data store is SQLite or on the PostgreSQL test cluster.
#include "BackupRepair.h"
#include "DmData.h"
#include "SettingSecret.h"
#include "StartedProject.h"
#include "TestCa.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QString kUser = QStringLiteral("tarvindo");
// The accented letter makes the login depend on both sides encoding the password alike, which a
// plain ASCII one would not show.
const QString kPassword = QStringLiteral("Tit0k-Jelszó");
const QString kFrom = QStringLiteral("allomas@example.com");

// The SMTP peer serving one of the test CA's certificates.
struct TSmtpPeer : TTestCa {
  // Runs before the members and the TTestCa base are destroyed, so the peer has ended while its
  // working folder and its QProcess still exist.
  ~TSmtpPeer() { Stop(); }
  // 'cert' is the base name of a pair in the CA folder: "good" gives good.pem and good.key, found
  // through the working directory. True means the peer has printed its port, so a sender started
  // afterwards has something to connect to.
  bool Start(const QString &cert) {
    peer.setWorkingDirectory(dir.path());
    peer.start(QStringLiteral("/usr/bin/python3"),
               {qEnvironmentVariable("TARVINDO_SOURCE_DIR") + QStringLiteral("/tests/peers/smtp_peer.py"),
                QStringLiteral("--cert"), cert + QStringLiteral(".pem"), QStringLiteral("--key"),
                cert + QStringLiteral(".key"), QStringLiteral("--user"), kUser, QStringLiteral("--password"),
                kPassword, QStringLiteral("--log"), dir.filePath(QStringLiteral("messages"))});
    // No port is passed to the peer; it reports its own on its first line. An empty or non-numeric
    // line, as when python fails at once, converts to 0 and makes Start fail.
    port = ReadLine().toUShort();
    return port != 0;
  }
  // Closing the peer's standard input is the request to end; it is killed only if it is still
  // there after 5 s. A second call returns at once, so a test may stop the peer itself and leave
  // the destructor to call this again.
  void Stop() {
    if (peer.state() == QProcess::NotRunning)
      return;
    peer.closeWriteChannel();
    if (!peer.waitForFinished(5000)) {
      peer.kill();
      peer.waitForFinished(5000);
    }
  }
  // Waiting also ends when the process has died, so a peer that failed to start does not cost the
  // full 20 s. The result is then normally empty, which both callers take as failure: port 0 in
  // Start, not "ok" in Steer.
  QByteArray ReadLine() {
    WaitUntil([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, 20000);
    return peer.readLine().trimmed();
  }
  // One command, one reply. Waiting for the "ok" means the peer has taken the new behaviour before
  // the sender is run; without it the first row could still meet the old one.
  bool Steer(const QString &line) {
    peer.write(line.toUtf8() + '\n');
    return ReadLine() == "ok";
  }
  // The messages accepted, as the peer parsed them.
  QList<QJsonObject> Messages() {
    // The file holds one JSON object per line and is read from its start each time, so the list
    // covers every run since the peer started. A file that cannot be opened gives an empty list,
    // the same as no message accepted.
    QList<QJsonObject> out;
    QFile f(dir.filePath(QStringLiteral("messages")));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
          out << QJsonDocument::fromJson(line).object();
    return out;
  }

  QProcess peer;
  // 0 until Start has read it.
  quint16 port = 0;
};

// A started project with the sender beside it in the program folder, where it finds the ini file.
struct TSenderProject {
  explicit TSenderProject(const QString &kind) : project({}, kind) {
    const QString exe = Exe();
    // A constructor cannot return failure, so the result is kept in 'copied' for the test to
    // check. QFile::copy does not overwrite, so a program already there also counts as a failure.
    copied = QFile::copy(QStringLiteral(MAIL_SENDER), exe) &&
             QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  }
  QString Exe() const { return project.dir.filePath(QStringLiteral("tarvindo-mailsender")); }
  TDataSet &Sent() { return project.dm->DataSet(QStringLiteral("SentEmailT")); }
  TDataSet &Settings() { return project.dm->DataSet(QStringLiteral("SettingsT")); }

  // The settings go to two places: the map into the current SettingsT row, its keys being field
  // names, and the CA file into the ini file. The data set is not opened here, so it must already
  // be open on its row.
  void SetSettings(const QVariantMap &values, const QString &caFile) {
    TDataSet &s = Settings();
    s.Edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
      s.FieldByName(it.key().toLatin1().constData()).SetValue(it.value());
    s.Post();
    TIniFile(ProgramIniPath()).WriteString(QStringLiteral("Email"), QStringLiteral("SmtpCaFile"), caFile);
  }
  // A queue row; a null 'processed' leaves the column empty.
  void Queue(const QString &to, const QString &subject, const QString &body, const QStringList &files = {},
             const QVariant &processed = false) {
    // No ID is set here. The tests count on the rows getting 1, 2, 3 in the order of the calls, as
    // the expected log texts and the Processed() strings do.
    TDataSet &q = Sent();
    q.Open();
    q.Append();
    q.FieldByName("ToAddr").SetAsString(to);
    q.FieldByName("Subject").SetAsString(subject);
    q.FieldByName("Uzenet").SetAsString(body);
    q.FieldByName("SendTime").SetAsDateTime(QDateTime::currentDateTime());
    // Each name ends with a line break, the last one too: two files give "a\r\nb\r\n". An empty
    // list gives an empty string, not a lone line break that would read as a file without a name.
    q.FieldByName("SentFiles")
        .SetAsString(files.isEmpty() ? QString()
                                     : files.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    q.FieldByName("Processed").SetValue(processed);
    q.Post();
  }
  // One start, to its end: its exit code, -1 when it did not end by itself.
  int Run() {
    // Blocking here does not hold up the SMTP peer, which is a process of its own.
    QProcess p;
    p.setWorkingDirectory(project.dir.path());
    p.start(Exe(), {});
    // Also false, without the long wait, when the program could not be started at all; that too
    // ends as -1.
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    // After a crash exitCode() means nothing, so it must not be returned as if the program had
    // chosen it.
    if (p.exitStatus() != QProcess::NormalExit)
      return -1;
    if (p.exitCode() != 0)
      qWarning() << "sender" << p.exitCode() << p.readAllStandardError();
    return p.exitCode();
  }
  // Processed of every row by ID: "1", "0" or "-" for empty.
  QString Processed() {
    TDataSet &q = Sent();
    // The rows were changed by another process; reopening reads them from the database again
    // instead of showing what this data set already holds.
    q.Close();
    q.Open();
    QString out;
    for (q.First(); !q.Eof(); q.Next()) {
      TField &f = q.FieldByName("Processed");
      // Empty is tested before the value, so that a row never marked stays distinct from one
      // marked false.
      out += f.IsNull() ? QLatin1Char('-') : f.AsBoolean() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
  }
  // Joins all files of the LOG folder in name order. Callers note the size before a run and cut it
  // off with mid(), which holds as long as new text lands at the end of the last file. The size
  // counts QString characters, not bytes.
  QString Log() const {
    QString out;
    const QDir logDir(project.dir.filePath(QStringLiteral("LOG")));
    for (const QString &name : logDir.entryList(QDir::Files)) {
      QFile f(logDir.filePath(name));
      if (f.open(QIODevice::ReadOnly))
        out += QString::fromUtf8(f.readAll());
    }
    return out;
  }

  TStartedProject project;
  bool copied = false;
};

// A file that cannot be read gives the same empty result as an empty one.
QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the folder as well. The path comes back even if writing failed; there is only a warning
// then, and the test fails later on what it compares.
QString WriteFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
    qWarning() << "not written" << path;
  return path;
}

} // namespace

class TestMailSender : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once after the last test function, even when some failed, so the test
  // database does not stay on the cluster.
  void cleanupTestCase() { TPgTestDatabase::Drop(); }

  // Every waiting e-mail in one start, oldest first, with what the row holds, accents and
  // attachments whole; a row with Processed empty goes too; nothing goes once every row is
  // processed. The plain password of an old project logs in and is stored sealed.
  void sendsEveryWaitingRow_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
  void sendsEveryWaitingRow() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TSmtpPeer peer;
    QVERIFY(peer.ready);
    QVERIFY(peer.Start(QStringLiteral("good")));
    TSenderProject s(kind);
    QVERIFY(s.copied);
    // The password goes in as plain text here, whereas serverBehaviour stores it already sealed.
    s.SetSettings({{"SmtpServer", "127.0.0.1"},
                   {"SmtpPort", QString::number(peer.port)},
                   {"SmtpHdrFrom", kFrom},
                   {"SmtpUser", kUser},
                   {"SmtpPwd", kPassword},
                   {"SmtpTimeOut", 500}},
                  peer.CaFile());
    QByteArray binary;
    // 10240 bytes with each byte value 40 times, zero, CR and LF among them, so any handling of
    // the attachment as text would change it.
    for (int i = 0; i < 256 * 40; ++i)
      binary += char(i % 256);
    const QString dir = s.project.dir.path();
    const QString picture = WriteFile(dir + QStringLiteral("/ScreenShots/Map_Kazánház ő_20261218_101500.jpg"),
                                      QByteArray("\xff\xd8\xff\xe0") + binary);
    const QString data = WriteFile(dir + QStringLiteral("/Monitor/adatok.csv"), "a;b\r\n.\r\n1;2\r\n");
    // In SMTP a line with a single dot ends the message. The sender has to escape the one in this
    // text, or the last line would be missing at the peer.
    const QString body = QStringLiteral("Árvíztűrő tükörfúrógép\r\nKazán: 82,5 °C\r\n.\r\nvége");
    s.Queue(QStringLiteral("elso@example.com"), QStringLiteral("Riasztás: ŐŰ öt perce, kazán túlmelegedés"),
            body, {picture, data});
    // Mixes both separators, with and without a space. The row must give one message with three
    // recipients, not three messages.
    s.Queue(QStringLiteral("masodik@example.com; harmadik@example.com,negyedik@example.com"),
            QStringLiteral("Második"), QStringLiteral("szöveg"), {}, QVariant());
    // Already processed at the start, so it must not reach the peer: three rows, but two messages.
    s.Queue(QStringLiteral("regi@example.com"), QStringLiteral("Már elment"), QString(), {}, true);

    // Starting the project may have logged something itself; only text after this point comes from
    // the sender.
    const qsizetype logBefore = s.Log().size();
    QCOMPARE(s.Run(), 0);
    const QList<QJsonObject> m = peer.Messages();
    QCOMPARE(m.size(), 2);
    QCOMPARE(s.Processed(), QStringLiteral("111"));
    QCOMPARE(m[0][QStringLiteral("from")].toString(), kFrom);
    QCOMPARE(m[0][QStringLiteral("rcpt")].toArray(), QJsonArray{QStringLiteral("elso@example.com")});
    QCOMPARE(m[0][QStringLiteral("subject")].toString(),
             QStringLiteral("Riasztás: ŐŰ öt perce, kazán túlmelegedés"));
    // Line ends and outer blanks may differ after the transfer and the peer's parsing, so both
    // sides are brought to plain line feeds. The copy of 'body' is needed because replace()
    // changes the string it is called on.
    QCOMPARE(m[0][QStringLiteral("body")]
                 .toString()
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                 .trimmed(),
             QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QJsonArray files = m[0][QStringLiteral("attachments")].toArray();
    QCOMPARE(files.size(), 2);
    // The message carries the bare file name, without the folder stored in the row.
    QCOMPARE(files[0][QStringLiteral("name")].toString(), QFileInfo(picture).fileName());
    QCOMPARE(QByteArray::fromBase64(files[0][QStringLiteral("data")].toString().toLatin1()),
             FileBytes(picture));
    QCOMPARE(files[1][QStringLiteral("name")].toString(), QStringLiteral("adatok.csv"));
    QCOMPARE(QByteArray::fromBase64(files[1][QStringLiteral("data")].toString().toLatin1()), FileBytes(data));
    // Logged in with the plain password, which is now stored sealed.
    s.Settings().Refresh();
    const QString stored = s.Settings().FieldByName("SmtpPwd").AsString();
    // The two checks belong together: the first fails if the plain text was left, the second if
    // what was sealed is not the same password.
    QVERIFY(IsSealedSecret(stored));
    QCOMPARE(OpenSecret(stored), kPassword);

    QCOMPARE(m[1][QStringLiteral("rcpt")].toArray(),
             (QJsonArray{QStringLiteral("masodik@example.com"), QStringLiteral("harmadik@example.com"),
                         QStringLiteral("negyedik@example.com")}));
    QCOMPARE(m[1][QStringLiteral("body")].toString().trimmed(), QStringLiteral("szöveg"));
    QCOMPARE(m[1][QStringLiteral("attachments")].toArray().size(), 0);

    // The peer's list is cumulative, so still 2 means that the second start sent nothing.
    QCOMPARE(s.Run(), 0);
    QCOMPARE(peer.Messages().size(), 2);
    QCOMPARE(s.Log().mid(logBefore), QString());
  }

  // Two rows queued; what one start makes of them when the server, the settings or the rows
  // misbehave. A row that fails stays unsent with a log line, which never holds the password, and
  // the next row is still tried.
  void serverBehaviour_data() {
    // 'setup' names the one thing serverBehaviour does differently, 'expected' is what Processed()
    // must return afterwards, and 'logged' is a text the new log must contain. An empty 'logged'
    // is strict: the sender must then have logged nothing.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged");
    QTest::newRow("delivers") << QString() << QStringLiteral("11") << QString();
    QTest::newRow("refused recipient")
        << QStringLiteral("refuse") << QStringLiteral("01") << QStringLiteral("SentEmail ID 1) nem ment el");
    // Both rows fail here. Asking for the line of ID 2 proves that the sender went on after the
    // first failure.
    QTest::newRow("wrong password") << QStringLiteral("wrong-password") << QStringLiteral("00")
                                    << QStringLiteral("SentEmail ID 2) nem ment el");
    QTest::newRow("certificate of another host") << QStringLiteral("other-cert") << QStringLiteral("00")
                                                 << QStringLiteral("SentEmail ID 2) nem ment el");
    // With SmtpTimeOut at 500 a reply after 300 is in time, but two of them already add up to 600.
    // The row passes only if the wait is counted per reply and not for the whole session.
    QTest::newRow("each reply after 300 ms") << QStringLiteral("slow") << QStringLiteral("11") << QString();
    QTest::newRow("server stops answering")
        << QStringLiteral("stall") << QStringLiteral("00") << QStringLiteral("SentEmail ID 2) nem ment el");
    QTest::newRow("server stopped") << QStringLiteral("stopped") << QStringLiteral("00")
                                    << QStringLiteral("SentEmail ID 2) nem ment el");
    QTest::newRow("unreadable attachment") << QStringLiteral("missing-file") << QStringLiteral("01")
                                           << QStringLiteral("a csatolt fájl nem olvasható");
    QTest::newRow("no server set") << QStringLiteral("no-server") << QStringLiteral("00")
                                   << QStringLiteral("nincs megadva az SMTP szerver");
    QTest::newRow("bad recipient") << QStringLiteral("bad-recipient") << QStringLiteral("01")
                                   << QStringLiteral("hibás címzett");
    // Finding the lock taken is no error: the start ends with 0, sends nothing and logs nothing.
    QTest::newRow("another sender runs") << QStringLiteral("locked") << QStringLiteral("00") << QString();
    // The station's own start-up repairs a file marked damaged and makes a missing project; the
    // sender, which runs beside the station, does neither.
    QTest::newRow("project marked for repair")
        << QStringLiteral("repair-mark") << QStringLiteral("11") << QString();
    QTest::newRow("project missing") << QStringLiteral("missing-project") << QStringLiteral("00")
                                     << QStringLiteral("A projekt adatbázisa nem létezik");
  }
  void serverBehaviour() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QFETCH(QString, logged);
    TSmtpPeer peer;
    QVERIFY(peer.ready);
    // The other certificate comes from the same test CA, so it is the host name that has to make
    // the connection fail, not an unknown issuer.
    QVERIFY(
        peer.Start(setup == QLatin1String("other-cert") ? QStringLiteral("other") : QStringLiteral("good")));
    TSenderProject s(QStringLiteral("sqlite"));
    QVERIFY(s.copied);
    s.SetSettings(
        {{"SmtpServer", setup == QLatin1String("no-server") ? QString() : QStringLiteral("127.0.0.1")},
         {"SmtpPort", QString::number(peer.port)},
         {"SmtpLocalPort", QStringLiteral("2001")},
         {"SmtpHdrFrom", kFrom},
         {"SmtpUser", kUser},
         {"SmtpPwd",
          SealSecret(setup == QLatin1String("wrong-password") ? QStringLiteral("rossz-jelszó") : kPassword)},
         {"SmtpTimeOut", 500}},
        peer.CaFile());
    // Sent as it stands, the line break would turn the rest of the address into an SMTP command of
    // its own. The row has to fail as a bad recipient while the next one still goes.
    const QString first = setup == QLatin1String("bad-recipient") ? QStringLiteral("elso@example.com\r\nRSET")
                                                                  : QStringLiteral("elso@example.com");
    // This file is never created. The e-mail must then stay unsent rather than go without its
    // attachment.
    const QStringList files =
        setup == QLatin1String("missing-file")
            ? QStringList{s.project.dir.filePath(QStringLiteral("ScreenShots/nincs.jpg"))}
            : QStringList();
    s.Queue(first, QStringLiteral("Első"), QStringLiteral("egy"), files);
    s.Queue(QStringLiteral("masodik@example.com"), QStringLiteral("Második"), QStringLiteral("kettő"));
    if (setup == QLatin1String("refuse"))
      QVERIFY(peer.Steer(QStringLiteral("refuse elso@example.com")));
    if (setup == QLatin1String("slow"))
      QVERIFY(peer.Steer(QStringLiteral("delay 300")));
    if (setup == QLatin1String("stall"))
      QVERIFY(peer.Steer(QStringLiteral("stall")));
    // The port is already in the settings, so the sender tries one where the server no longer
    // listens.
    if (setup == QLatin1String("stopped"))
      peer.Stop();
    // Creating the object locks nothing; tryLock does, and the lock is held until the function
    // ends, thus all through Run(). The name must be the one the sender uses in its program
    // folder.
    QLockFile other(s.project.dir.filePath(QStringLiteral("tarvindo-mailsender.lock")));
    if (setup == QLatin1String("locked"))
      QVERIFY(other.tryLock(0));

    TIniFile ini(ProgramIniPath());
    // Path of the project file in use, taken before the ini file is changed below.
    const QString project = DmVars().DataDir + DmVars().ProjectDbName;
    if (setup == QLatin1String("repair-mark"))
      ini.WriteString(QStringLiteral("Database"), QLatin1String(DamagedProjectKey), project);
    // Only the sender reads this new name. The data module here keeps the project it opened, so
    // Processed() can still read the two queued rows.
    if (setup == QLatin1String("missing-project"))
      ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("Nincs.db"));
    const qsizetype logBefore = s.Log().size();
    QElapsedTimer t;
    t.start();
    // A project that cannot be opened is the one start that ends with 1.
    QCOMPARE(s.Run(), setup == QLatin1String("missing-project") ? 1 : 0);
    // Not a QCOMPARE, so that a failure prints what the sender logged.
    QVERIFY2(s.Processed() == expected, qPrintable(s.Log().mid(logBefore)));
    if (setup == QLatin1String("stall")) {
      // Each row gave up after the wait for one reply, long before the 30 s connect time-out.
      QVERIFY2(t.elapsed() < 25000, qPrintable(QString::number(t.elapsed())));
    }
    const QList<QJsonObject> m = peer.Messages();
    // Ties the marks to what really arrived: "01" needs exactly one message, so a row marked
    // without being sent fails here, and so does one sent without being marked.
    QCOMPARE(m.size(), int(expected.count(QLatin1Char('1'))));
    if (!m.isEmpty() && expected == QLatin1String("01"))
      QCOMPARE(m[0][QStringLiteral("rcpt")].toArray(), QJsonArray{QStringLiteral("masodik@example.com")});
    const QString log = s.Log().mid(logBefore);
    if (logged.isEmpty())
      QCOMPARE(log, QString());
    else
      QVERIFY2(log.contains(logged), qPrintable(log));
    // The sender may have written the ini file meanwhile, so the values are read again. The damage
    // mark must still be there, which shows that no repair took place.
    ini.Reload();
    if (setup == QLatin1String("repair-mark"))
      QCOMPARE(ini.ReadString(QStringLiteral("Database"), QLatin1String(DamagedProjectKey), QString()),
               project);
    if (setup == QLatin1String("missing-project"))
      QVERIFY(!QFile::exists(DmVars().DataDir + QStringLiteral("Nincs.db")));
    // Both passwords are looked for whatever the setup, also in base64, the form in which an SMTP
    // login can carry them and in which a logged dialogue would show them.
    for (const QString &secret : {kPassword, QStringLiteral("rossz-jelszó")}) {
      QVERIFY(!log.contains(secret));
      QVERIFY(!log.contains(QString::fromLatin1(secret.toUtf8().toBase64())));
    }
  }
};

// Gives the test a QCoreApplication, so it runs without a display.
QTEST_GUILESS_MAIN(TestMailSender)
#include "tst_mailsender.moc"
