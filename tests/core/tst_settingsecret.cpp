// Secrets of the settings row sealed under the installation's key: the seal and its refusals, the
// key file, and the settings row on SQLite and PostgreSQL, also in a project whose key column had
// 50 characters.
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "SettingSecret.h"
#include "TableColumns.h"
#include "TestDb.h"

#include <QtTest>

using namespace tarvindo;

namespace {

const QString kLong =
    QStringLiteral("k").repeated(60) + QStringLiteral("&=#+ é\"'; --").repeated(3) + QStringLiteral("0123");

// A program folder of its own, so that each test has its own installation key.
struct TInstallation {
  TInstallation() { SetProgramDir(dir.path()); }
  ~TInstallation() { SetProgramDir(QString()); }
  QTemporaryDir dir;
};

QString Refusal(const QString &stored) {
  try {
    OpenSecret(stored);
  } catch (const std::runtime_error &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

} // namespace

class TestSettingSecret : public QObject {
  Q_OBJECT

 private slots:
  void seal_data();
  void seal();
  void refused_data();
  void refused();
  void settingsRow_data();
  void settingsRow();
};

void TestSettingSecret::seal_data() {
  QTest::addColumn<QString>("plain");
  QTest::newRow("usual key") << QStringLiteral("a1b2c3d4e5f6a7b8c9d0");
  QTest::newRow("100 characters, separators and accents") << kLong;
}

// A sealed value shows nothing of the plain one, differs at each sealing, opens to it again; the key
// file is made once, owner-only.
void TestSettingSecret::seal() {
  QFETCH(QString, plain);
  QCOMPARE(plain.size() > 50, plain == kLong);
  TInstallation inst;
  QVERIFY(!QFile::exists(SecretKeyFilePath()));
  const QString sealed = SealSecret(plain);
  QVERIFY(IsSealedSecret(sealed));
  QVERIFY(!sealed.contains(plain.left(8)));
  QVERIFY(sealed.size() <= 255);
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  QCOMPARE(QFile::permissions(SecretKeyFilePath()) & others, QFileDevice::Permissions());
  const QByteArray key = [] {
    QFile f(SecretKeyFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const QString again = SealSecret(plain);
  QVERIFY(again != sealed);
  QCOMPARE(OpenSecret(sealed), plain);
  QCOMPARE(OpenSecret(again), plain);
  QFile f(SecretKeyFilePath());
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), key);
  // A plain value of an old project is taken as it is; empty stays empty.
  QCOMPARE(OpenSecret(plain), plain);
  QCOMPARE(SealSecret(QString()), QString());
}

void TestSettingSecret::refused_data() {
  QTest::addColumn<QString>("damage");
  QTest::newRow("a changed character") << QStringLiteral("change");
  QTest::newRow("cut short") << QStringLiteral("cut");
  QTest::newRow("mark only") << QStringLiteral("mark");
  QTest::newRow("another installation's key") << QStringLiteral("key");
  QTest::newRow("a damaged key file") << QStringLiteral("keyfile");
}

// A value that does not open is refused with a message that names no part of the secret.
void TestSettingSecret::refused() {
  QFETCH(QString, damage);
  TInstallation inst;
  QString sealed = SealSecret(kLong);
  if (damage == QLatin1String("change"))
    sealed[20] = sealed[20] == u'A' ? u'B' : u'A';
  else if (damage == QLatin1String("cut"))
    sealed.chop(8);
  else if (damage == QLatin1String("mark"))
    sealed = QStringLiteral("tvsec1:");
  else if (damage == QLatin1String("key"))
    QVERIFY(QFile::remove(SecretKeyFilePath()));
  else {
    QFile f(SecretKeyFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("rövid\n");
  }
  const QString refusal = Refusal(sealed);
  QVERIFY2(!refusal.isEmpty(), qPrintable(damage));
  QVERIFY(!refusal.contains(kLong.left(8)));
}

void TestSettingSecret::settingsRow_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

// An old project's settings row, its key columns of 50 characters and the key in them plain: the
// columns are widened with the row and its ID kept, the plain key is used and stored sealed, and a
// key of 100 characters survives a reopen.
void TestSettingSecret::settingsRow() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TInstallation inst;
  test::TTestDb db(kind);
  db.Conn().Exec(QStringLiteral("CREATE TABLE %1 (%2 integer PRIMARY KEY, %3 varchar(50), %4 varchar(50))")
                     .arg(QuoteIdent(QStringLiteral("Settings"), db.Dialect()),
                          QuoteIdent(QStringLiteral("ID"), db.Dialect()),
                          QuoteIdent(QStringLiteral("SeeMeKey"), db.Dialect()),
                          QuoteIdent(QStringLiteral("SmtpPwd"), db.Dialect())));
  db.Conn().Exec(QStringLiteral("INSERT INTO %1 VALUES (7, ?, ?)")
                     .arg(QuoteIdent(QStringLiteral("Settings"), db.Dialect())),
                 {QStringLiteral("regi-kulcs-50"), QStringLiteral("smtp jelszó")});
  const auto stored = [&] {
    QSqlQuery q = db.Conn().Exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                     .arg(QuoteIdent(QStringLiteral("ID"), db.Dialect()),
                                          QuoteIdent(QStringLiteral("SeeMeKey"), db.Dialect()),
                                          QuoteIdent(QStringLiteral("Settings"), db.Dialect())));
    QStringList out;
    while (q.next())
      out << q.value(0).toString() << q.value(1).toString();
    return out;
  };
  {
    TDm dm;
    dm.Connection.SetConnectionString(db.ConnectionString());
    dm.Connection.Open();
    TDmData data(dm);
    TSqlTable &settings = dm.Table(QStringLiteral("SettingsT"));
    QVERIFY(OpenTable(settings));
    for (const test::TColumn &c : test::TableColumns(db.Conn(), QStringLiteral("Settings")))
      if (c.name == QLatin1String("seemekey") || c.name == QLatin1String("smtppwd"))
        QCOMPARE(c.type, QStringLiteral("varchar(255)"));
    QCOMPARE(SettingSecret(&data, "SeeMeKey"), QStringLiteral("regi-kulcs-50"));
    QStringList row = stored();
    QCOMPARE(row.size(), 2);
    QCOMPARE(row[0], QStringLiteral("7"));
    QVERIFY(IsSealedSecret(row[1]));
    QCOMPARE(OpenSecret(row[1]), QStringLiteral("regi-kulcs-50"));
    QCOMPARE(SettingSecret(&data, "SmtpPwd"), QStringLiteral("smtp jelszó"));

    settings.Edit();
    SetSettingSecret(&data, "SeeMeKey", kLong);
    settings.Post();
    QVERIFY(!stored()[1].contains(kLong.left(8)));
  }
  TDm dm;
  dm.Connection.SetConnectionString(db.ConnectionString());
  dm.Connection.Open();
  TDmData data(dm);
  QVERIFY(OpenTable(dm.Table(QStringLiteral("SettingsT"))));
  QCOMPARE(SettingSecret(&data, "SeeMeKey"), kLong);
}

QTEST_MAIN(TestSettingSecret)
#include "tst_settingsecret.moc"
