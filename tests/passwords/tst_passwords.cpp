#include <QtTest>

#include "PasswordHash.h"

using namespace tarvindo;

class TestPasswords : public QObject {
  Q_OBJECT

 private slots:
  void hashRoundTrip();
  void hashesAreSaltedAndSelfDescribing();
  void check_data();
  void check();
};

void TestPasswords::hashRoundTrip() {
  const QString h = HashPassword(QStringLiteral("Jelszó-ő1"), 2000);
  QVERIFY(IsPasswordHash(h));
  QCOMPARE(CheckPassword(QStringLiteral("Jelszó-ő1"), h), TPasswordCheck::Match);
  QCOMPARE(CheckPassword(QStringLiteral("jelszó-ő1"), h), TPasswordCheck::Mismatch);
  QCOMPARE(CheckPassword(QString(), h), TPasswordCheck::Mismatch);
  // Empty passwords are still hashed, not stored as nothing.
  const QString empty = HashPassword(QString(), 2000);
  QVERIFY(IsPasswordHash(empty));
  QCOMPARE(CheckPassword(QString(), empty), TPasswordCheck::Match);
}

void TestPasswords::hashesAreSaltedAndSelfDescribing() {
  const QString a = HashPassword("x", 2000);
  const QString b = HashPassword("x", 2000);
  QVERIFY(a != b);
  QVERIFY(a.startsWith("pbkdf2-sha256$2000$"));
  QVERIFY(!a.contains("x$") && a.size() < 255); // fits a widened PassNev column
  QVERIFY(HashPassword("x").startsWith(QString("pbkdf2-sha256$%1$").arg(kPasswordIterations)));
}

void TestPasswords::check_data() {
  QTest::addColumn<QString>("plain");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("expected");
  const int mismatch = int(TPasswordCheck::Mismatch), rehash = int(TPasswordCheck::MatchNeedsRehash);
  QTest::newRow("legacy plain matches") << "titok"
                                        << "titok" << rehash;
  QTest::newRow("legacy plain differs") << "titok"
                                        << "Titok" << mismatch;
  QTest::newRow("legacy empty") << ""
                                << "" << rehash;
  QTest::newRow("damaged hash is no plain password") << "pbkdf2-sha256$2000$abc"
                                                     << "pbkdf2-sha256$2000$abc" << mismatch;
  QTest::newRow("iterations out of range") << "p"
                                           << "pbkdf2-sha256$5$AAAA$AAAA" << mismatch;
  QTest::newRow("bad base64") << "p"
                              << "pbkdf2-sha256$2000$!!$??" << mismatch;
}

void TestPasswords::check() {
  QFETCH(QString, plain);
  QFETCH(QString, stored);
  QFETCH(int, expected);
  QCOMPARE(int(CheckPassword(plain, stored)), expected);
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
