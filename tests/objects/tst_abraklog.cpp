// The object log: the monthly file and its exact lines, and a log that cannot be written, which
// must stop neither the operation that logs nor the paint it happens in.
#include "ErrorLog.h"
#include "ObjectHarness.h"
#include "ProgramDir.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace objtest;

namespace {

QStringList Lines(const QString &fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
}

} // namespace

class TestAbrakLog : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void monthlyFile();
  void blockedLog();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QDateTime now_;
};

void TestAbrakLog::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  SetProgramDir(dir_->path());
  now_ = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1, 7));
  ErrorChannel().SetClock([this] { return now_; });
  ErrorChannel().Clear();
}

void TestAbrakLog::cleanup() {
  ErrorChannel().SetErrorLineHook({});
  ErrorChannel().SetClock({});
  SetProgramDir(QString());
}

void TestAbrakLog::monthlyFile() {
  const QString march = dir_->filePath(QStringLiteral("Log2403.txt"));
  QCOMPARE(AbrakLogFileName(now_), march);
  QVERIFY(!QFile::exists(march));

  QWidget page;
  TTestKind o(&page);
  o.setObjectName(QStringLiteral("Lampa_2_15"));
  o.OnSizeEvent = [] { throw std::runtime_error("nincs hely"); };
  o.SetBounds(1, 1, 10, 10); // the month's first error makes the file
  now_ = now_.addSecs(3600).addMSecs(123);
  WriteAbrakLog(QStringLiteral(" proc: Lighting   msg: próba"));
  QCOMPARE(Lines(march),
           (QStringList{QStringLiteral("abrak ERROR 2024.03.01 00:00:01:007 proc: TAbra.SetBounds   name: "
                                       "Lampa_2_15  msg: nincs hely"),
                        QStringLiteral("abrak ERROR 2024.03.01 01:00:01:130 proc: Lighting   msg: próba"),
                        QString()}));

  now_ = QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59, 999));
  WriteAbrakLog(QStringLiteral("x"));
  QCOMPARE(Lines(dir_->filePath(QStringLiteral("Log2404.txt"))),
           (QStringList{QStringLiteral("abrak ERROR 2024.04.30 23:59:59:999x"), QString()}));
  QCOMPARE(Lines(march).size(), 3);
}

void TestAbrakLog::blockedLog() {
  // A folder in the file's place: root, whom a read-only folder does not stop, cannot write there
  // either.
  QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("Log2403.txt")));
  QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("LOG")));
  QStringList errorLine;
  ErrorChannel().SetErrorLineHook([&errorLine](const QString &text) { errorLine.append(text); });

  TTestKind o;
  o.setObjectName(QStringLiteral("Alak_1_3"));
  o.SetBounds(0, 0, 20, 20);
  o.Draw = [](QPainter &) { throw std::runtime_error("rajz hiba"); };
  o.show();
  QVERIFY(QTest::qWaitForWindowExposed(&o));
  const int before = o.Renders;
  o.repaint(); // a paint event whose logging fails
  o.grab();
  o.SetFrameWidth(4);
  o.repaint();
  QCOMPARE(o.Renders, before + 3);
  QVERIFY(!o.BitmapsOk);
  // Nothing is reported inside the failing operations.
  QVERIFY(errorLine.isEmpty());

  // The posted report comes once, however many lines were lost, and the channel logs it.
  QTRY_COMPARE(errorLine.size(), 1);
  QCoreApplication::processEvents();
  QCOMPARE(errorLine.size(), 1);
  QVERIFY2(errorLine[0].startsWith(QStringLiteral("Az objektumnapló nem írható (") +
                                   dir_->filePath(QStringLiteral("Log2403.txt"))),
           qPrintable(errorLine[0]));
  const QString channelLog = TErrorChannel::LogFileName(now_);
  QCOMPARE(Lines(channelLog).size(), 2);

  // Later failures of the same episode: shown, but logged by the channel once per 15 minutes.
  o.repaint();
  QTRY_COMPARE(errorLine.size(), 2);
  QCOMPARE(Lines(channelLog).size(), 2);
  now_ = now_.addSecs(TErrorChannel::RepeatSeconds + 1);
  o.repaint();
  QTRY_COMPARE(errorLine.size(), 3);
  QCOMPARE(Lines(channelLog).size(), 3);
}

QTEST_MAIN(TestAbrakLog)
#include "tst_abraklog.moc"
