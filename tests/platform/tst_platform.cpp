#include <QtTest>

#include <csignal>

#include "DisplayFormat.h"
#include "IniFile.h"
#include "Messages.h"
#include "NetworkState.h"
#include "ProgramDir.h"
#include "SignalWatcher.h"
#include "Wait.h"

using namespace tarvindo;

class Receiver : public QObject {
 public:
  QList<int> got;
  QList<qintptr> params;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e)) {
      got.append(m->Msg);
      params.append(m->WParam);
      params.append(m->LParam);
    }
  }
};

class TestPlatform : public QObject {
  Q_OBJECT

 private slots:
  void iniReadsWindowsStyleFile();
  void iniWriteKeepsUnrelatedLines();
  void iniMissingFileIsCreatedOnWrite();
  void iniOldEncodingKeptAsBackup_data();
  void iniOldEncodingKeptAsBackup();
  void iniBinaryFileNeverWritten_data();
  void iniBinaryFileNeverWritten();
  void messagesArriveInOrderThroughTheLoop();
  void terminationSignalsArriveThroughTheLoop_data();
  void terminationSignalsArriveThroughTheLoop();
  void messageNumbers_data();
  void messageNumbers();
  void dateTimeDisplayFormats_data();
  void dateTimeDisplayFormats();
  void numberDisplayFormats_data();
  void numberDisplayFormats();
  void waitUntilReturnsOnConditionOrTimeout();
  void programDirOverride();
  void defaultRoute_data();
  void defaultRoute();
};

static QString WriteFile(const QTemporaryDir &dir, const QByteArray &data) {
  const QString p = dir.filePath(QStringLiteral("t.ini"));
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return p;
}

void TestPlatform::iniReadsWindowsStyleFile() {
  QTemporaryDir dir;
  const QString p = WriteFile(dir, "; comment\r\n[APPLICATION]\r\nTITLE=Gyár 1\r\n\r\n"
                                   "[Database]\r\nMaximum size = 4GB\r\nName=Tarvindo\r\n"
                                   "ConnectionStr=host=db port=5432\r\n[Empty]\r\n");
  TIniFile ini(p);
  QCOMPARE(ini.ReadString("application", "title", "x"), QString("Gyár 1"));
  QCOMPARE(ini.ReadString("DATABASE", "maximum SIZE", ""), QString("4GB"));
  QCOMPARE(ini.ReadString("Database", "ConnectionStr", ""), QString("host=db port=5432"));
  QCOMPARE(ini.ReadString("Database", "Missing", "def"), QString("def"));
  QCOMPARE(ini.ReadString("Nope", "Name", "def"), QString("def"));
  QCOMPARE(ini.ReadSection("Database"), QStringList({"Maximum size", "Name", "ConnectionStr"}));
  QVERIFY(ini.SectionExists("empty"));
  QVERIFY(!ini.ValueExists("empty", "x"));
  QCOMPARE(ini.ReadInteger("Database", "Name", 7), 7);
  QCOMPARE(ini.ReadSections(), QStringList({"APPLICATION", "Database", "Empty"}));
}

void TestPlatform::iniWriteKeepsUnrelatedLines() {
  QTemporaryDir dir;
  const QString p = WriteFile(dir, "[B]\r\nz=1\r\n; keep me\r\na=2\r\n\r\n[A]\r\nKey With Blank=v\r\n");
  TIniFile ini(p);
  QVERIFY(ini.WriteString("b", "A", "3"));
  QVERIFY(ini.WriteString("B", "new key", "x=y"));
  QVERIFY(ini.WriteString("C", "k", "v"));
  QVERIFY(ini.WriteBool("A", "flag", true));
  QFile f(p);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("[B]\r\nz=1\r\n; keep me\r\na=3\r\nnew key=x=y\r\n\r\n"
                                   "[A]\r\nKey With Blank=v\r\nflag=1\r\n[C]\r\nk=v\r\n"));
  TIniFile again(p);
  QCOMPARE(again.ReadString("b", "NEW KEY", ""), QString("x=y"));
  QVERIFY(again.ReadBool("a", "Flag", false));
  QVERIFY(again.DeleteKey("B", "z"));
  QVERIFY(again.EraseSection("A"));
  QCOMPARE(TIniFile(p).ReadSections(), QStringList({"B", "C"}));
}

void TestPlatform::iniMissingFileIsCreatedOnWrite() {
  QTemporaryDir dir;
  const QString p = dir.filePath("sub.ini");
  TIniFile ini(p);
  QCOMPARE(ini.ReadString("S", "K", "d"), QString("d"));
  QVERIFY(!QFile::exists(p));
  QVERIFY(ini.WriteFloat("S", "K", 1.5));
  QCOMPARE(TIniFile(p).ReadFloat("s", "k", 0), 1.5);

  TIniFile bad(dir.filePath("no/such/folder/x.ini"));
  QVERIFY(!bad.WriteString("S", "K", "v"));
  QVERIFY(!bad.ErrorString().isEmpty());
}

static QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestPlatform::iniOldEncodingKeptAsBackup_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("backup");
  // "Öntöző" in the Windows code page of Hungarian systems: Ö D6, ö F6, ő F5.
  QTest::newRow("Windows-1250") << QByteArray("[Database]\r\nName=\xD6nt\xF6z\xF5\r\n") << "Öntöző" << true;
  QTest::newRow("UTF-8") << QByteArray("[Database]\r\nName=Öntöző\r\n") << "Öntöző" << false;
  QTest::newRow("UTF-8 with byte order mark")
      << QByteArray("\xEF\xBB\xBF[Database]\r\nName=Öntöző\r\n") << "Öntöző" << false;
  QTest::newRow("plain ASCII") << QByteArray("[Database]\r\nName=Ontozo\r\n") << "Ontozo" << false;
}

// An ini of earlier versions keeps its accents, and its original is kept before the first write.
void TestPlatform::iniOldEncodingKeptAsBackup() {
  QFETCH(QByteArray, file);
  QFETCH(QString, name);
  QFETCH(bool, backup);
  QTemporaryDir dir;
  const QString p = WriteFile(dir, file);
  TIniFile ini(p);
  QCOMPARE(ini.ReadString("Database", "Name", ""), name);
  QCOMPARE(ini.ReadAsWindows1250(), backup);
  QVERIFY(!QFile::exists(ini.BackupFileName()));
  QVERIFY2(ini.WriteString("Version", "Number", "0.1.0"), qPrintable(ini.ErrorString()));
  QCOMPARE(QFile::exists(ini.BackupFileName()), backup);
  if (backup)
    QCOMPARE(ReadAll(ini.BackupFileName()), file);
  // From now on the file is UTF-8, and a second write keeps the backup as it was.
  QCOMPARE(TIniFile(p).ReadString("Database", "Name", ""), name);
  QVERIFY(!TIniFile(p).ReadAsWindows1250());
  QVERIFY(QString::fromUtf8(ReadAll(p)).contains("Name=" + name));
  QVERIFY(TIniFile(p).WriteString("Version", "Number", "0.2.0"));
  if (backup)
    QCOMPARE(ReadAll(ini.BackupFileName()), file);
}

void TestPlatform::iniBinaryFileNeverWritten_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("zero bytes inside") << QByteArray("[A]\r\nk=v\0\0\0\x01\x02", 12);
  QTest::newRow("SQLite file") << QByteArray("SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20", 24);
  QTest::newRow("control characters") << QByteArray("\x1b[31m\x07\x08garbage");
}

void TestPlatform::iniBinaryFileNeverWritten() {
  QFETCH(QByteArray, file);
  QTemporaryDir dir;
  const QString p = WriteFile(dir, file);
  TIniFile ini(p);
  QVERIFY(ini.NotAnIni());
  QCOMPARE(ini.ReadSections(), QStringList());
  QCOMPARE(ini.ReadString("A", "k", "def"), QString("def"));
  QVERIFY(!ini.WriteString("A", "k", "w"));
  QVERIFY(ini.ErrorString().contains(p));
  QCOMPARE(ReadAll(p), file);
}

void TestPlatform::terminationSignalsArriveThroughTheLoop_data() {
  QTest::addColumn<int>("signo");
  QTest::addColumn<QString>("name");
  QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
  QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
  QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
}

// The signal does not end the process: it arrives, once, as an event of the loop.
void TestPlatform::terminationSignalsArriveThroughTheLoop() {
  QFETCH(int, signo);
  QFETCH(QString, name);
  TSignalWatcher watcher;
  QSignalSpy spy(&watcher, &TSignalWatcher::Received);
  QCOMPARE(::raise(signo), 0);
  QCOMPARE(spy.count(), 0); // nothing happens inside the handler
  QTRY_COMPARE(spy.count(), 1);
  QCOMPARE(spy[0][0].toInt(), signo);
  QCOMPARE(TSignalWatcher::SignalName(signo), name);
  ::raise(signo);
  ::raise(signo);
  QTRY_COMPARE(spy.count(), 3);
}

void TestPlatform::messagesArriveInOrderThroughTheLoop() {
  Receiver r;
  QVERIFY(postMessage(&r, WM_StartScan, 1, HandleOf(&r)));
  QVERIFY(postMessage(&r, WM_ScanDone));
  QVERIFY(!postMessage(nullptr, WM_ScanDone));
  QVERIFY(r.got.isEmpty()); // posted, not sent
  QVERIFY(WaitUntil([&] { return r.got.size() == 2; }, 1000));
  QCOMPARE(r.got, QList<int>({0x401, 0x40B}));
  QCOMPARE(r.params[1], HandleOf(&r));
}

void TestPlatform::messageNumbers_data() {
  QTest::addColumn<int>("msg");
  QTest::addColumn<int>("number");
  QTest::newRow("WM_StartScan") << WM_StartScan << 0x401;
  QTest::newRow("WM_IncomingCall") << WM_IncomingCall << 0x405;
  QTest::newRow("WM_SmsRequest") << WM_SmsRequest << 0x406;
  QTest::newRow("WM_HideMain") << WM_HideMain << 0x407;
  QTest::newRow("WM_ChartTabsChanged") << WM_ChartTabsChanged << 0x408;
  QTest::newRow("WM_ChartRefresh") << WM_ChartRefresh << 0x409;
  QTest::newRow("WM_ScanDone") << WM_ScanDone << 0x40B;
  QTest::newRow("WM_NextBlock") << WM_NextBlock << 0x40F;
}

void TestPlatform::messageNumbers() {
  QFETCH(int, msg);
  QFETCH(int, number);
  QCOMPARE(msg, number);
}

void TestPlatform::dateTimeDisplayFormats_data() {
  QTest::addColumn<QString>("declared");
  QTest::addColumn<QString>("qt");
  QTest::addColumn<QString>("shown"); // 2026-03-21 14:05:09.007
  QTest::newRow("time") << "HH:NN:SS"
                        << "HH:mm:ss"
                        << "14:05:09";
  QTest::newRow("date and time") << "yyyy.mm.dd hh:nn"
                                 << "yyyy.MM.dd HH:mm"
                                 << "2026.03.21 14:05";
  QTest::newRow("m after an hour is the minute") << "h:m"
                                                 << "H:m"
                                                 << "14:5";
  QTest::newRow("two-digit year, month") << "dd/mm/yy"
                                         << "dd/MM/yy"
                                         << "21/03/26";
  QTest::newRow("12-hour clock") << "hh:nn AM/PM"
                                 << "hh:mm AP"
                                 << "02:05 PM";
  QTest::newRow("milliseconds") << "ss.zzz"
                                << "ss.zzz"
                                << "09.007";
  QTest::newRow("quoted text") << "yyyy 'év' \"at\" t"
                               << "yyyy 'év' 'at' HH:mm"
                               << "2026 év at 14:05";
  QTest::newRow("other letters") << "hh\u00f3ra nn"
                                 << "HH'óra' mm"
                                 << "14óra 05";
  QTest::newRow("date and long time") << "c"
                                      << "yyyy.MM.dd. HH:mm:ss"
                                      << "2026.03.21. 14:05:09";
  QTest::newRow("empty") << ""
                         << ""
                         << "";
}

void TestPlatform::dateTimeDisplayFormats() {
  QFETCH(QString, declared);
  QFETCH(QString, qt);
  QFETCH(QString, shown);
  QCOMPARE(QtDateTimeFormat(declared), qt);
  QCOMPARE(QDateTime(QDate(2026, 3, 21), QTime(14, 5, 9, 7)).toString(qt), shown);
}

void TestPlatform::numberDisplayFormats_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("shown");
  QTest::newRow("one to four decimals, whole") << "#0.0###" << 1.0 << "1.0";
  QTest::newRow("one to four decimals, two") << "#0.0###" << 1.25 << "1.25";
  QTest::newRow("one to four decimals, four") << "#0.0###" << 20.13924 << "20.1392";
  QTest::newRow("one to four decimals, large") << "#0.0###" << 58160.0 << "58160.0";
  QTest::newRow("one to four decimals, negative") << "#0.0###" << -0.75 << "-0.75";
  QTest::newRow("up to three decimals, whole") << "#0.###" << 10.0 << "10";
  QTest::newRow("up to three decimals, rounded") << "#0.###" << 2.0004 << "2";
  QTest::newRow("up to three decimals, one") << "#0.###" << 2.5 << "2.5";
  QTest::newRow("fixed two decimals") << "0.00" << 3.0 << "3.00";
  QTest::newRow("no decimals") << "#0" << 2.6 << "3";
}

void TestPlatform::numberDisplayFormats() {
  QFETCH(QString, format);
  QFETCH(double, value);
  QFETCH(QString, shown);
  QCOMPARE(FormatNumber(value, format), shown);
}

void TestPlatform::waitUntilReturnsOnConditionOrTimeout() {
  bool fired = false;
  QTimer::singleShot(30, [&] { fired = true; });
  QElapsedTimer t;
  t.start();
  QVERIFY(WaitUntil([&] { return fired; }, 5000));
  QVERIFY(t.elapsed() < 4000);
  t.restart();
  QVERIFY(!WaitUntil([] { return false; }, 50));
  QVERIFY(t.elapsed() >= 50);
}

void TestPlatform::programDirOverride() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QCOMPARE(ProgramDir(), QDir::cleanPath(dir.path()));
  QCOMPARE(ProgramIniPath(), QDir::cleanPath(dir.path()) + "/tarvindo.ini");
  QCOMPARE(ProgramPath("LOG/LOG2308.TXT"), QDir::cleanPath(dir.path()) + "/LOG/LOG2308.TXT");
  SetProgramDir(QString());
  QCOMPARE(ProgramDir(), QCoreApplication::applicationDirPath());
}

// The default route of either table counts only when it is up, not rejecting and not on "lo".
void TestPlatform::defaultRoute_data() {
  QTest::addColumn<QByteArray>("ipv4");
  QTest::addColumn<QByteArray>("ipv6");
  QTest::addColumn<bool>("connected");
  const QByteArray head =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const QByteArray local = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const QByteArray v6Reject =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  QTest::newRow("ipv4 default via gateway")
      << head + local + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      << v6Reject << true;
  QTest::newRow("ipv4 default down") << head + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                                     << QByteArray() << false;
  QTest::newRow("local network only") << head + local << v6Reject << false;
  QTest::newRow("ipv6 default")
      << head
      << QByteArray("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                    "fd000000000000000000000000000001 00000400 00000003 00000000 00000003     eth0\n")
      << true;
  QTest::newRow("ipv6 rejecting default on lo") << head << v6Reject << false;
  QTest::newRow("no tables") << QByteArray() << QByteArray() << false;
}

void TestPlatform::defaultRoute() {
  QFETCH(QByteArray, ipv4);
  QFETCH(QByteArray, ipv6);
  QFETCH(bool, connected);
  QCOMPARE(HasDefaultRoute(ipv4, ipv6), connected);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
