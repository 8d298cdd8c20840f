/*
 * Checks the error channel from the outside: reports go in through WErrorInfo, WriteLog and the
 * channel's own methods, and the results are read back from the log file, the message box hook and
 * the error line hook. The channel outlives a single test, so init() clears it and hangs it on
 * this object's clock and lists, and cleanup() detaches it again. Time moves only when a test
 * changes now_, which makes the 15-minute and month limits exact to the second. The crash test
 * differs: it starts this same program as a child process, and main() turns that child into one
 * that throws.
 */
#include <QtTest>

#include "ErrorLog.h"
#include "MemStatus.h"
#include "ProgramDir.h"

#include <stdexcept>

using namespace tarvindo;

// Qt Test runs init() and cleanup() around each test, and around each row where a _data slot of
// the same name supplies rows, so no row sees the log of the row before it.
class TestErrorLog : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void logLineFormatAndMonthFile();
  void newMonthStartsNewFile();
  void reportStaysOneLogLine_data();
  void reportStaysOneLogLine();
  void sameTextLoggedOncePer15Minutes_data();
  void sameTextLoggedOncePer15Minutes();
  void keyIsFirst254Characters_data();
  void keyIsFirst254Characters();
  void tenDifferentTextsAllLogged();
  void damageToldOnceItsRepeatsCovered();
  void graveReportHoldsTheLine();
  void missingLogFolderShowsCreateMessageEachAttempt();
  void noSecondBoxWhileOneIsOpen();
  void unopenableLogFileShowsOpenMessage();
  void fileSizeOf();
  void memoryInUseFollowsAllocation();
  void exceptionOutsideDispatchIsLoggedBeforeTheEnd();

 private:
  QByteArray LogBytes(const QDateTime &when) const;
  int LogLines(const QDateTime &when) const;

  // Replaced in init(); letting go of the old object deletes its folder with everything in it.
  std::unique_ptr<QTemporaryDir> dir_;
  // The clock hook reads this member at each call, so assigning to it is enough to move the
  // channel's time.
  QDateTime now_;
  // Texts given to the message box hook, oldest first. Tests use the count to tell how many boxes
  // would have opened.
  QStringList boxes_;
  // Texts that reached the error line, oldest first; a report that was held back or covered is
  // missing here even if it was logged.
  QStringList shown_;
};

void TestErrorLog::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  SetProgramDir(dir_->path());
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("LOG")));
  // Single-digit month, day, hour, minute and second, so that the expected name and line prove the
  // zero padding: LOG2308.TXT and 2023.08.05. 07:08:09.
  now_ = QDateTime(QDate(2023, 8, 5), QTime(7, 8, 9));
  boxes_.clear();
  shown_.clear();
  // Drops the table rows of the previous test and releases an error line still held by a grave
  // report; either would change what the next test sees.
  ErrorChannel().Clear();
  ErrorChannel().SetClock([this] { return now_; });
  ErrorChannel().SetMessageBoxHook([this](const QString &t) { boxes_.append(t); });
  ErrorChannel().SetErrorLineHook([this](const QString &t) { shown_.append(t); });
}

void TestErrorLog::cleanup() {
  // The hooks capture this, and the test object is a local of main(), so they must not stay in the
  // channel after the test.
  ErrorChannel().SetClock({});
  ErrorChannel().SetMessageBoxHook({});
  ErrorChannel().SetErrorLineHook({});
  ErrorChannel().Clear();
  SetProgramDir(QString());
}

QByteArray TestErrorLog::LogBytes(const QDateTime &when) const {
  QFile f(TErrorChannel::LogFileName(when));
  // A file that cannot be opened reads as empty, so a missing log shows up as zero lines in the
  // comparison.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestErrorLog::LogLines(const QDateTime &when) const {
  // Counts only CR LF pairs. A lone CR or LF left inside a report would go unnoticed here, which
  // is why the format tests compare the whole bytes as well.
  return int(LogBytes(when).count("\r\n"));
}

void TestErrorLog::logLineFormatAndMonthFile() {
  QCOMPARE(TErrorChannel::LogFileName(now_), dir_->path() + QStringLiteral("/LOG/LOG2308.TXT"));
  WriteLog(QStringLiteral("első sor"));
  // Five hours and one second turn 07:08:09 into 12:08:10, still in the same month, so the second
  // line must be appended to the first file.
  now_ = now_.addSecs(3600 * 5 + 1);
  WriteLog(QStringLiteral("két\rsoros"));
  const QByteArray expected =
      (QSysInfo::machineHostName() + QStringLiteral(" 2023.08.05. 07:08:09 első sor\r\n") +
       QSysInfo::machineHostName() + QStringLiteral(" 2023.08.05. 12:08:10 két | soros\r\n"))
          .toUtf8();
  QCOMPARE(LogBytes(now_), expected);
  QVERIFY(boxes_.isEmpty());
}

void TestErrorLog::newMonthStartsNewFile() {
  now_ = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
  WriteLog(QStringLiteral("december"));
  const QDateTime december = now_;
  // One second after 2023.12.31. 23:59:59 is 2024.01.01. 00:00:00: the name goes from LOG2312 to
  // LOG2401, and the December file must keep its single line.
  now_ = now_.addSecs(1);
  WriteLog(QStringLiteral("január"));
  QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("LOG/LOG2312.TXT"))));
  QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("LOG/LOG2401.TXT"))));
  QCOMPARE(LogLines(december), 1);
  QVERIFY(LogBytes(now_).endsWith(" 2024.01.01. 00:00:00 január\r\n"));
}

void TestErrorLog::reportStaysOneLogLine_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line");
  QTest::newRow("paragraphs") << "Hibás képlet: 1+\r\rLekérdezés: x"
                              << "Hibás képlet: 1+ | Lekérdezés: x";
  // The break between the lines becomes one separator and the final CR LF vanishes, while the
  // double spaces after the colons stay as they are.
  QTest::newRow("server message lines") << "ERROR:  hiba\nDETAIL:  kulcs\r\n"
                                        << "ERROR:  hiba | DETAIL:  kulcs";
  QTest::newRow("unhandled, empty stack") << "NEM KEZELT KIVÉTEL!!! x\r\r"
                                          << "NEM KEZELT KIVÉTEL!!! x";
  QTest::newRow("one line") << "egy sor"
                            << "egy sor";
}

// A report is one line of the log, whatever line breaks it holds: they become a visible
// separator, and none is left at its ends.
void TestErrorLog::reportStaysOneLogLine() {
  QFETCH(QString, text);
  QFETCH(QString, line);
  WErrorInfo(text);
  QCOMPARE(LogLines(now_), 1);
  // LogLine with an empty text gives just the host name and time prefix, so the expected line
  // doesn't repeat that format here.
  QCOMPARE(LogBytes(now_),
           (TErrorChannel::LogLine(now_, QString()) + line + QStringLiteral("\r\n")).toUtf8());
  // The error line keeps the text as it came.
  QCOMPARE(shown_.last(), text);
}

void TestErrorLog::sameTextLoggedOncePer15Minutes_data() {
  QTest::addColumn<int>("laterSecs");
  QTest::addColumn<int>("lines");
  QTest::newRow("after a minute") << 60 << 1;
  // The limit itself still counts as a repeat: 900 seconds gives one line, 901 gives two.
  QTest::newRow("at exactly 15 minutes") << 900 << 1;
  QTest::newRow("one second past 15 minutes") << 901 << 2;
  QTest::newRow("after 16 minutes") << 960 << 2;
}

void TestErrorLog::sameTextLoggedOncePer15Minutes() {
  QFETCH(int, laterSecs);
  QFETCH(int, lines);
  WErrorInfo(QStringLiteral("PLC1 kommunikációs hiba"));
  now_ = now_.addSecs(laterSecs);
  WErrorInfo(QStringLiteral("PLC1 kommunikációs hiba"));
  QCOMPARE(LogLines(now_), lines);
  // Shown in the error line every time, logged or not.
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(ErrorChannel().WErrorT().size(), 1);
  // A suppressed repeat doesn't move the row's time. After 60 seconds Ido is still 07:08:09; after
  // 901 it becomes 07:23:10. The waiting time therefore runs from the last logged report, and a
  // steady stream of repeats cannot keep an error out of the log for good.
  QCOMPARE(ErrorChannel().WErrorT().first().Ido, lines == 1 ? now_.addSecs(-laterSecs) : now_);
}

void TestErrorLog::keyIsFirst254Characters_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<int>("lines");
  const QString head(254, u'x');
  QTest::newRow("differ after 254") << head + QStringLiteral("A") << head + QStringLiteral("B") << 1;
  QTest::newRow("one is exactly 254") << head << head + QStringLiteral("tail") << 1;
  // Both texts are exactly 254 long and differ in the last character that still belongs to the
  // key, so they are two errors. One more x in front would make them the same.
  QTest::newRow("differ at 254th") << QString(253, u'x') + QStringLiteral("A")
                                   << QString(253, u'x') + QStringLiteral("B") << 2;
  QTest::newRow("case matters") << QStringLiteral("Hiba") << QStringLiteral("hiba") << 2;
}

void TestErrorLog::keyIsFirst254Characters() {
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(int, lines);
  WErrorInfo(first);
  // Ten seconds is well inside the 15 minutes, so only the key decides whether the second text is
  // logged.
  now_ = now_.addSecs(10);
  WErrorInfo(second);
  QCOMPARE(LogLines(now_), lines);
  for (const TWErrorRow &row : ErrorChannel().WErrorT())
    QVERIFY(row.ErrorStr.size() <= TErrorChannel::ErrorStrSize);
  // The whole text goes to the log, not only its key.
  QVERIFY(LogBytes(now_).contains(first.toUtf8() + "\r\n"));
}

void TestErrorLog::tenDifferentTextsAllLogged() {
  for (int i = 0; i < 10; ++i)
    DmErrorInfo(QStringLiteral("hiba %1").arg(i));
  QCOMPARE(LogLines(now_), 10);
  QCOMPARE(shown_.last(), QStringLiteral("hiba 9"));
  // Rows older than 15 minutes leave the table at the next report.
  now_ = now_.addSecs(901);
  WErrorInfo(QStringLiteral("hiba 10"));
  QCOMPARE(ErrorChannel().WErrorT().size(), 1);
  QCOMPARE(ErrorChannel().WErrorT().first().ErrorStr, QStringLiteral("hiba 10"));
}

// A damaged file told once: the reports that only quote SQLite's words for it are neither shown
// nor logged while any of its covers stands; other reports go on as ever.
void TestErrorLog::damageToldOnceItsRepeatsCovered() {
  const QString words = QStringLiteral("database disk image is malformed");
  const QString told =
      QStringLiteral("A projekt adatbázisa sérült: /adat/Tarvindo.db\r\rAz SQLite hibája: ") + words;
  const QString repeat = QStringLiteral("Error in timer1> ") + words + QStringLiteral(" Unable to fetch row");
  ErrorChannel().CoverDamage(words);
  // The text quotes the covered words itself, yet it is shown and logged: a cover holds back
  // ordinary reports, not the damage report.
  ErrorChannel().ReportDamage(told);
  ErrorChannel().CoverDamage(words); // the same words of the other file
  WErrorInfo(repeat);
  WErrorInfo(QStringLiteral("Más hiba"));
  // Covers are counted. Two were set for the same words, so one still stands after this call and
  // the next repeat is dropped; the second call below lifts the last one.
  ErrorChannel().UncoverDamage(words);
  WErrorInfo(repeat);
  // The damage holds the line: the lesser report after it is logged only.
  QCOMPARE(shown_, QStringList{told});
  // The two lines are the damage report and the unrelated error; both repeats so far left no
  // trace.
  QCOMPARE(LogLines(now_), 2);
  QCOMPARE(ErrorChannel().LastDamageReport(), told);
  ErrorChannel().UncoverDamage(words);
  WErrorInfo(repeat);
  QCOMPARE(shown_, QStringList{told});
  QCOMPARE(LogLines(now_), 3);
}

// A damaged or lost store stays in the error line until the next report of its weight, however
// many lesser ones come meanwhile; each of them is still logged.
void TestErrorLog::graveReportHoldsTheLine() {
  const QString lost = QStringLiteral("A mentett adatokat tartalmazó adatbázis kapcsolata megszakadt");
  const QString back = QStringLiteral("A mentett adatokat tartalmazó adatbázis kapcsolata helyreállt.");
  WErrorInfo(QStringLiteral("előtte"));
  QVERIFY(!ErrorChannel().LineHeld());
  ErrorChannel().ReportGrave(lost);
  QVERIFY(ErrorChannel().LineHeld());
  WErrorInfo(QStringLiteral("Szint nincs értéke."));
  now_ = now_.addSecs(60);
  WErrorInfo(QStringLiteral("Más hiba"));
  QCOMPARE(shown_, (QStringList{QStringLiteral("előtte"), lost}));
  // One line before the loss, the loss itself and the two lesser reports make four, though only
  // two texts reached the error line.
  QCOMPARE(LogLines(now_), 4);
  // The good news has the same weight, so it replaces the loss and then holds the line in its
  // turn: the report after it is logged but not shown.
  ErrorChannel().ReportGrave(back);
  WErrorInfo(QStringLiteral("utána"));
  QCOMPARE(shown_, (QStringList{QStringLiteral("előtte"), lost, back}));
  QCOMPARE(LogLines(now_), 6);
  ErrorChannel().Clear();
  WErrorInfo(QStringLiteral("új futás"));
  QCOMPARE(shown_.last(), QStringLiteral("új futás"));
}

void TestErrorLog::missingLogFolderShowsCreateMessageEachAttempt() {
  QVERIFY(QDir(dir_->filePath(QStringLiteral("LOG"))).removeRecursively());
  WErrorInfo(QStringLiteral("elveszik"));
  QCOMPARE(boxes_.size(), 1);
  QVERIFY2(boxes_[0].startsWith(QStringLiteral("A log fájlt nem lehet létrehozni!\r\r")),
           qPrintable(boxes_[0]));
  QVERIFY(boxes_[0].size() > QStringLiteral("A log fájlt nem lehet létrehozni!\r\r").size());
  WriteLog(QStringLiteral("megint"));
  QCOMPARE(boxes_.size(), 2);
  // The writer never creates the folder itself.
  QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("LOG"))));
}

void TestErrorLog::noSecondBoxWhileOneIsOpen() {
  QVERIFY(QDir(dir_->filePath(QStringLiteral("LOG"))).removeRecursively());
  int nested = 0;
  // A box's own event loop lets timers report again while it is open.
  ErrorChannel().SetMessageBoxHook([&](const QString &t) {
    boxes_.append(t);
    // The limit of three only stops endless recursion should the channel ever open a box within a
    // box; the test then fails on the counts.
    if (nested++ < 3)
      WErrorInfo(QStringLiteral("jelentés a nyitott ablak alatt %1").arg(nested));
  });
  WriteLog(QStringLiteral("első"));
  QCOMPARE(nested, 1);
  QCOMPARE(boxes_.size(), 1);
  // Once the box is closed the next failure shows one again.
  WriteLog(QStringLiteral("második"));
  QCOMPARE(boxes_.size(), 2);
}

void TestErrorLog::unopenableLogFileShowsOpenMessage() {
  // The month's file exists but cannot be opened for writing (it is a folder).
  QVERIFY(QDir().mkpath(TErrorChannel::LogFileName(now_)));
  WriteLog(QStringLiteral("x"));
  QCOMPARE(boxes_.size(), 1);
  QVERIFY2(boxes_[0].startsWith(QStringLiteral("A log fájlt nem lehet megnyitni!\r\r")),
           qPrintable(boxes_[0]));
}

void TestErrorLog::fileSizeOf() {
  // A missing file gives -1, which keeps it apart from an existing empty one with 0.
  QCOMPARE(FileSizeOf(dir_->filePath(QStringLiteral("nincs.db"))), qint64(-1));
  QCOMPARE(FileSizeOf(QString()), qint64(-1));
  QFile empty(dir_->filePath(QStringLiteral("ures.db")));
  QVERIFY(empty.open(QIODevice::WriteOnly));
  empty.close();
  QCOMPARE(FileSizeOf(empty.fileName()), qint64(0));

  // Sparse: the size needs all 64 bits, the disk holds next to nothing.
  const qint64 big = 5LL * 1024 * 1024 * 1024 + 7;
  QFile f(dir_->filePath(QStringLiteral("nagy.db")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  QVERIFY(f.resize(big));
  f.close();
  // The size is 5368709127; cut to 32 bits it would come back as 1073741831.
  QCOMPARE(FileSizeOf(f.fileName()), big);
  // A name with a wildcard gives the size of the file it matches, and -1 when nothing matches.
  QCOMPARE(FileSizeOf(dir_->filePath(QStringLiteral("nagy.*"))), big);
  QCOMPARE(FileSizeOf(dir_->filePath(QStringLiteral("nincs*.db"))), qint64(-1));
}

void TestErrorLog::memoryInUseFollowsAllocation() {
  const qint64 before = MemoryInUse();
  QVERIFY(before > 0);
  const size_t size = 64 * 1024 * 1024;
  std::vector<char> block(size);
  // Writes into every 4096-byte step, so that the block is really occupied and not merely
  // reserved.
  for (size_t i = 0; i < size; i += 4096)
    block[i] = char(i);
  const qint64 after = MemoryInUse();
  // Nine tenths of the 64 MiB is enough, which leaves room for memory the process gives back
  // meanwhile.
  QVERIFY2(after - before >= qint64(size) * 9 / 10,
           qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void TestErrorLog::exceptionOutsideDispatchIsLoggedBeforeTheEnd() {
  // This test program run again, throwing where nothing catches (see main below).
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TST_ERRORLOG_THROW_IN"), dir_->path());
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(p.waitForFinished(10000));
  // Logging must not rescue the process: it still has to end as a crash.
  QCOMPARE(p.exitStatus(), QProcess::CrashExit);
  // The child has no clock hook and stamps real time, so the file is looked up by the current
  // month, not by now_.
  const QByteArray log = LogBytes(QDateTime::currentDateTime());
  QVERIFY2(log.contains(" NEM KEZELT KIVÉTEL!!! elszállt\r\n"), log.constData());
}

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  // Must come before qExec, which would run the tests in the child too. The throw below is outside
  // any try block, so it ends in the terminate handler.
  if (const QString dir = qEnvironmentVariable("TST_ERRORLOG_THROW_IN"); !dir.isEmpty()) {
    SetProgramDir(dir);
    InstallTerminateHandler();
    throw std::runtime_error("elszállt");
  }
  TestErrorLog test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_errorlog.moc"
