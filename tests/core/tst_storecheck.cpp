// The quick check of the station's SQLite files on a thread of its own: a damaged index page that
// no statement reads is found, a file that is no database too; a file that cannot be opened is
// reported as an outage that holds the error line; the checks repeat at their interval, and an
// object ended during a check waits for it without delivering.
#include "ErrorLog.h"
#include "ProgramDir.h"
#include "StoreCheck.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tarvindo;

namespace {

// A history-like table with an index over its time column, large enough for a multi-level index.
void MakeStore(const QString &path) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(
        q.exec(QStringLiteral("CREATE TABLE Saved10 (ID INTEGER PRIMARY KEY, Idopont TEXT, AValue REAL)")));
    QVERIFY(q.exec(QStringLiteral("CREATE INDEX ix_Saved10_Idopont ON Saved10 (Idopont)")));
    db.transaction();
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Saved10 (Idopont, AValue) VALUES (?, ?)")));
    for (int i = 0; i < 20000; ++i) {
      q.addBindValue(QStringLiteral("2026.12.18. %1 időpont").arg(i, 8, 10, QLatin1Char('0')));
      q.addBindValue(i * 0.5);
      QVERIFY(q.exec());
    }
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// The page number of the index's root: an interior page that only the index's readers touch.
int IndexRootPage(const QString &path) {
  int page = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("root"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_Saved10_Idopont'"));
    page = q.next() ? q.value(0).toInt() : 0;
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("root"));
  return page;
}

void Overwrite(const QString &path, qint64 offset, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.seek(offset));
  QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// 'store' with its index's root page overwritten: its table still reads.
void DamageIndex(const QString &store) {
  const int root = IndexRootPage(store);
  QVERIFY(root > 1);
  Overwrite(store, qint64(root - 1) * 4096, QByteArray(4096, '\x5A'));
}

} // namespace

class TestStoreCheck : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void verdicts_data();
  void verdicts();
  void repeatsAtItsInterval();
  void endedDuringACheck();

 private:
  struct TFound {
    QString Path;
    bool DataStore = false;
    QString Words;
    bool OnObjectThread = false;
  };
  std::unique_ptr<TStoreCheck> MakeCheck(const std::vector<TStoreFile> &files);

  std::unique_ptr<QTemporaryDir> dir;
  QList<TFound> found;
  QStringList shown;
  TErrorChannel errors;
};

void TestStoreCheck::init() {
  dir = std::make_unique<QTemporaryDir>();
  QVERIFY(dir->isValid());
  SetProgramDir(dir->path());
  QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("LOG")));
  found.clear();
  shown.clear();
  errors.Clear();
  errors.SetErrorLineHook([this](const QString &t) { shown << t; });
}

void TestStoreCheck::cleanup() {
  errors.SetErrorLineHook({});
  SetProgramDir(QString());
}

std::unique_ptr<TStoreCheck> TestStoreCheck::MakeCheck(const std::vector<TStoreFile> &files) {
  return std::make_unique<TStoreCheck>(
      [files] { return files; },
      [this](const TStoreFile &file, const QString &words) {
        found.append({file.Path, file.DataStore, words, QThread::currentThread() == thread()});
      },
      errors);
}

void TestStoreCheck::verdicts_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<bool>("damaged");
  QTest::addColumn<QString>("shownWords");
  QTest::newRow("sound") << "" << false << "";
  QTest::newRow("index page overwritten") << "index" << true << "";
  QTest::newRow("no database at all") << "header" << true << "";
  QTest::newRow("missing file") << "missing" << false << "nem sikerült";
}

void TestStoreCheck::verdicts() {
  QFETCH(QString, damage);
  QFETCH(bool, damaged);
  QFETCH(QString, shownWords);
  const QString project = dir->filePath(QStringLiteral("Tarvindo.db"));
  const QString store = dir->filePath(QStringLiteral("TarvindoData.db"));
  MakeStore(project);
  MakeStore(store);
  if (damage == QLatin1String("index")) {
    DamageIndex(store);
    // The statements that do not use the index see nothing wrong.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
    db.setDatabaseName(store);
    QVERIFY(db.open());
    QSqlQuery q(QStringLiteral("SELECT count(AValue) FROM Saved10 NOT INDEXED"), db);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 20000);
    q.finish();
    db.close();
  } else if (damage == QLatin1String("header")) {
    Overwrite(store, 0, QByteArray(100, '\x11'));
  } else if (damage == QLatin1String("missing")) {
    QVERIFY(QFile::remove(store));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("read"));

  auto check = MakeCheck({{project, false}, {store, true}});
  QSignalSpy checked(check.get(), &TStoreCheck::Checked);
  check->CheckNow();
  // The findings come back through the event loop, never inside the call.
  QVERIFY(found.isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 60000);
  QCOMPARE(found.size(), damaged ? 1 : 0);
  if (damaged) {
    QCOMPARE(found[0].Path, store);
    QVERIFY(found[0].DataStore);
    QVERIFY(!found[0].Words.isEmpty());
    QVERIFY(found[0].OnObjectThread);
  }
  if (shownWords.isEmpty()) {
    QCOMPARE(shown, QStringList());
  } else {
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(shownWords) && shown[0].contains(store), qPrintable(shown[0]));
    QVERIFY(errors.LineHeld());
    QVERIFY(!errors.WErrorT().isEmpty());
  }
}

// A file damaged after one check is found by the next.
void TestStoreCheck::repeatsAtItsInterval() {
  const QString store = dir->filePath(QStringLiteral("TarvindoData.db"));
  MakeStore(store);
  auto check = MakeCheck({{store, true}});
  QSignalSpy checked(check.get(), &TStoreCheck::Checked);
  check->Start(200);
  QTRY_VERIFY_WITH_TIMEOUT(checked.size() >= 1, 60000);
  QVERIFY(found.isEmpty());
  DamageIndex(store);
  QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), 60000);
  QCOMPARE(found[0].Path, store);
}

void TestStoreCheck::endedDuringACheck() {
  const QString store = dir->filePath(QStringLiteral("TarvindoData.db"));
  MakeStore(store);
  DamageIndex(store);
  for (int i = 0; i < 5; ++i) {
    auto check = MakeCheck({{store, true}, {store, true}, {store, true}});
    check->CheckNow();
    QVERIFY(check->Running());
    check.reset();
  }
  // Nothing that was under way is delivered to an object that has ended.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QVERIFY(found.isEmpty());
}

QTEST_GUILESS_MAIN(TestStoreCheck)
#include "tst_storecheck.moc"
