// Help by keyword and F1, the manual kept current from a web server, and the signed update check
// and installer, against a small HTTP server on 127.0.0.1 that the test starts.
#include <QtTest>

#include "ArtFormula.h"
#include "CalcValue.h"
#include "ErrorLog.h"
#include "HelpServices.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "ShellServices.h"
#include "UpdateWizard.h"
#include "Vars.h"
#include "WebUpdate.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <map>
#include <memory>

using namespace tarvindo;

namespace {

// One answer of the server: the status and body; a GET may be answered with 'getStatus' instead
// (0: the same), and 'cut' closes the connection after half of the body although the header
// announced all of it.
struct TRoute {
  int status = 200;
  QByteArray body;
  bool cut = false;
  // A separate status for GET lets the size query succeed while the transfer fails: with status
  // 200 and getStatus 500 a HEAD is answered 200 and the GET after it 500.
  int getStatus = 0;
};

// HTTP/1.0 server enough for HEAD and GET, one request per connection; what was asked is kept as
// "METHOD path" lines.
class THttpServer : public QObject {
 public:
  THttpServer() {
    // Port 0 asks the system for a free port, so test programs running side by side do not
    // collide. Url() reads the chosen number back, which is why addresses are built only after
    // construction.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, this, [this] {
      // Several connections may be waiting by the time the slot runs, so the loop takes them until
      // nextPendingConnection() returns null.
      while (QTcpSocket *socket = server.nextPendingConnection()) {
        // As a child of this object the socket lives as long as the server helper. No other socket
        // can therefore take over its address, which serves as the key in 'pending'.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
      }
    });
  }
  QString Url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
  }
  std::map<QByteArray, TRoute> routes; // by the encoded path
  QStringList asked;

 private:
  void Serve(QTcpSocket *socket) {
    // A request may arrive in pieces, so each socket collects its own bytes. Nothing is answered
    // or recorded until the blank line that ends the header has come, which keeps one request from
    // being listed twice.
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
      return;
    // value() yields an empty array for a missing part, so a malformed request line ends in the
    // 404 branch below instead of an index out of range.
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QByteArray method = first.value(0), path = first.value(1);
    asked.append(QString::fromLatin1(method + ' ' + path));
    const auto found = routes.find(path);
    // A path without a route gets a 404. Tests use this on purpose: leaving out the route of the
    // version file is how they play a server that has none.
    const TRoute route = found != routes.end() ? found->second : TRoute{404, "nincs"};
    const int status = method == "GET" && route.getStatus ? route.getStatus : route.status;
    // Content-Length gives the full size for a HEAD and for a cut body too. With the 17-byte
    // manual a HEAD announces 17 and sends no body, and a cut GET announces 17 but sends 17 / 2 =
    // 8 bytes, so the client can notice the loss.
    QByteArray reply = "HTTP/1.0 " + QByteArray::number(status) +
                       " X\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                       "\r\nConnection: close\r\n\r\n";
    if (method == "GET")
      reply += route.cut ? route.body.left(route.body.size() / 2) : route.body;
    socket->write(reply);
    // disconnectFromHost() closes only after the bytes queued by write() have gone out, so the
    // short reply of a cut route is still delivered up to its cut.
    socket->disconnectFromHost();
  }
  QTcpServer server;
  std::map<QTcpSocket *, QByteArray> pending;
};

// A file that cannot be opened reads as empty, so a comparison with expected contents fails for a
// missing file as well. An absent file and an empty one look the same here.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  // The parent folders are made first, so a test can name "Help/index.html" or "bin/tarvindo" in a
  // fresh temporary folder. A failed QVERIFY leaves just this helper; the calling test is marked
  // failed but runs on.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The publisher's key pair, made for the test.
struct TPublisherKey {
  // Each object generates a new pair, so two of them in one test stand for two unrelated
  // publishers. The unique_ptr frees the key with the OpenSSL function that matches it.
  TPublisherKey() : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}
  QByteArray PublicKey() const {
    QByteArray raw(32, Qt::Uninitialized);
    // The length goes in as the room in the buffer and comes back as the bytes written; a raw
    // Ed25519 public key has 32.
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length);
    return raw;
  }
  QByteArray Sign(const QByteArray &message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = 64;
    // Ed25519 takes no separate digest, hence the null digest argument, and it signs the whole
    // message in one EVP_DigestSign call instead of in updates. The signature has 64 bytes.
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                   reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
    return signature;
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key;
};

QByteArray Sha256Hex(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A version file of 'version' listing 'files' (name -> contents) under "files/<name>".
QByteArray VersionBody(const QString &version, const std::map<QString, QByteArray> &files,
                       const QByteArray &hashOverride = {}) {
  QByteArray list;
  // std::map walks in key order, so the list has a fixed order whatever order the test wrote:
  // "History.txt" comes before "bin/tarvindo", as capitals sort first. An empty map gives an empty
  // "files" array.
  for (const auto &[name, bytes] : files) {
    if (!list.isEmpty())
      list += ',';
    // The names go into the JSON unescaped, so they must hold no quotes or backslashes. The
    // address is relative to the version file: from /up/v.txt it leads to /up/files/<name>. The
    // size is the real one even when the hash is overridden, so that such a file is wrong in its
    // hash alone.
    list += "{\"name\":\"" + name.toUtf8() + "\",\"url\":\"files/" + name.toUtf8() +
            "\",\"size\":" + QByteArray::number(bytes.size()) + ",\"sha256\":\"" +
            (hashOverride.isEmpty() ? Sha256Hex(bytes) : hashOverride) + "\"}";
  }
  return "{\"version\":\"" + version.toUtf8() +
         "\",\"whatsNew\":\"Gyorsabb.\",\"terms\":\"Feltételek.\",\"files\":[" + list + "]}";
}

QByteArray Signed(const TPublisherKey &key, const QByteArray &body) {
  // The first line is the signature in Base64, 88 characters for its 64 bytes, and everything
  // after the line break is the signed message. Changing a single byte of the body afterwards
  // makes the signature fail.
  return key.Sign(body).toBase64() + '\n' + body;
}

// A program folder of its own with the ini file's installation settings.
struct TProgramFolder {
  // 'dir' is a member and so exists before this body runs. At the end the destructor body puts the
  // program folder back first, and only then is the temporary folder deleted.
  TProgramFolder() { SetProgramDir(dir.path()); }
  ~TProgramFolder() { SetProgramDir(QString()); }
  void Set(const char *key, const QString &value) {
    QVERIFY(TIniFile(ProgramIniPath())
                .WriteString(QStringLiteral("Installation"), QString::fromLatin1(key), value));
  }
  QTemporaryDir dir;
};

// The shell services with the connection test set by the test.
class TTestShell : public TBasicShellServices {
 public:
  using TBasicShellServices::TBasicShellServices;
  // The answer comes from the test and not from the machine's network, so the offline and online
  // paths can both be run anywhere.
  bool IsInternetConnected() override { return online; }
  bool online = true;
};

// Members are built in the order of declaration and each uses those above it: the calculator takes
// the variables and the formula, the context takes the run state and the calculator, the shell
// takes the context and the window. Reordering them would hand out objects not yet built.
struct TShellFixture {
  TVars vars;
  TRunState run;
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext context{{run, ErrorChannel(), nullptr, nullptr}, vars, calc};
  QWidget window;
  TTestShell shell{context, window};
};

const QString kManual = QStringLiteral("/tarvindo/Help/Felhasználói leírás.pdf");
// The server looks routes up by the path as it travels, in percent-encoded UTF-8: "á" is sent as
// %C3%A1 and a space as %20. This must stay the encoded form of kManual, or the manual's requests
// end in a 404.
const QByteArray kManualPath = "/tarvindo/Help/Felhaszn%C3%A1l%C3%B3i%20le%C3%ADr%C3%A1s.pdf";

} // namespace

class TestHelpUpdate : public QObject {
  Q_OBJECT

 private slots:
  void helpTopics_data();
  void helpTopics();
  void f1FindsTheNearestKeyword();
  void manualDownload_data();
  void manualDownload();
  void failedSizeQueryOpensNothing();
  void publicKeySetting();
  void versionFile_data();
  void versionFile();
  void newVersionAvailableAsksOnceAndOnlyOnline();
  void wizardAnswers_data();
  void wizardAnswers();
  void wizardInstalls_data();
  void wizardInstalls();
};

void TestHelpUpdate::helpTopics_data() {
  QTest::addColumn<QString>("keyword");
  QTest::addColumn<QString>("page");
  QTest::newRow("form data topic") << QStringLiteral("űrlapadatok")
                                   << QStringLiteral("Help/űrlapadatok.html");
  QTest::newRow("no page: the index") << QStringLiteral("nincsilyen") << QStringLiteral("Help/index.html");
  QTest::newRow("a path is no keyword") << QStringLiteral("../tarvindo") << QStringLiteral("Help/index.html");
}

void TestHelpUpdate::helpTopics() {
  QFETCH(QString, keyword);
  QFETCH(QString, page);
  TProgramFolder folder;
  WriteFile(ProgramPath(QStringLiteral("Help/index.html")), "<h1>Tartalom</h1>");
  WriteFile(ProgramPath(QStringLiteral("Help/űrlapadatok.html")), "<h1>Űrlapadatok</h1>");
  // This page really exists one level above Help, so the keyword "../tarvindo" would find it if it
  // were simply joined to the folder name. Without the file the index would come up for the wrong
  // reason, as for a missing page.
  WriteFile(ProgramPath(QStringLiteral("tarvindo.html")), "<h1>kívül</h1>");
  TShellFixture f;
  f.shell.HH(keyword);
  QTextBrowser *help = f.shell.HelpWindow();
  QVERIFY(help);
  QCOMPARE(help->source().toLocalFile(), ProgramPath(page));
}

void TestHelpUpdate::f1FindsTheNearestKeyword() {
  QStringList opened;
  THelpKeyFilter filter([&opened](const QString &keyword) { opened.append(keyword); });
  // Installed on the application, the filter sees the key events before the widget they are sent
  // to does.
  qApp->installEventFilter(&filter);

  QWidget main;
  main.setObjectName(QStringLiteral("MainForm"));
  auto *pages = new QTabWidget(&main);
  pages->setObjectName(QStringLiteral("Pages"));
  auto *settings = new QWidget;
  pages->addTab(settings, QStringLiteral("Beállítások"));
  // The PLC page sits on a tab widget inside the settings page, so its edit field has two pages
  // with a topic above it. The nearer one must win, while 'generalEdit' lies directly on the
  // settings page and gets that page's topic.
  auto *setPages = new QTabWidget(settings);
  auto *plc = new QWidget;
  plc->setObjectName(QStringLiteral("PLCTab"));
  setPages->addTab(plc, QStringLiteral("PLC"));
  auto *plcEdit = new QLineEdit(plc);
  auto *generalEdit = new QLineEdit(settings);
  SetMainFormHelpKeywords(main);

  // A dialog with its keyword, and one owned by the main window without any: its own F1
  // handling (here: none) answers, not the main window's topic.
  auto *dialog = new QDialog(&main);
  SetHelpKeyword(dialog, QStringLiteral("űrlapadatok"));
  auto *dialogEdit = new QLineEdit(dialog);
  auto *plain = new QDialog(&main);
  auto *plainEdit = new QLineEdit(plain);

  QTest::keyClick(plcEdit, Qt::Key_F1);
  QTest::keyClick(generalEdit, Qt::Key_F1);
  QTest::keyClick(dialogEdit, Qt::Key_F1);
  QTest::keyClick(plainEdit, Qt::Key_F1);
  // This field has a keyword and plain F1 just worked on it, so only the Shift modifier can keep
  // this press from opening help. Five presses therefore leave three entries in 'opened'.
  QTest::keyClick(dialogEdit, Qt::Key_F1, Qt::ShiftModifier);
  QCOMPARE(opened, (QStringList{QStringLiteral("plc"), QStringLiteral("általánosleírás"),
                                QStringLiteral("űrlapadatok")}));
  qApp->removeEventFilter(&filter);
}

void TestHelpUpdate::manualDownload_data() {
  QTest::addColumn<QByteArray>("local"); // empty: no local file
  QTest::addColumn<int>("getStatus");
  QTest::addColumn<bool>("cut");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QByteArray>("after");
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<QStringList>("reports");
  // manualDownload() serves the same 17 bytes. The texts and sizes expected below rest on that, so
  // the two literals must change together.
  const QByteArray server = "%PDF-uj-kezikonyv";
  const QString head = QStringLiteral("HEAD ") + QString::fromLatin1(kManualPath);
  const QString get = QStringLiteral("GET ") + QString::fromLatin1(kManualPath);
  const QString fetching = QStringLiteral("Help fájl letöltése...");
  // The local size comes first and the server's second: "%PDF-rg" has 7 bytes, the new manual 17.
  const QString sizes = QStringLiteral("Help fájl size nem egyforma. 7<>17");
  // The local copy differs from the server's in its text but also has 17 bytes. Size alone
  // decides, so it counts as up to date and no GET follows the HEAD.
  QTest::newRow("same size: not fetched again")
      << QByteArray("%PDF-regi-eleje..").left(17) << 200 << false
      << int(THelpFileDownload::TOutcome::UpToDate) << QByteArray("%PDF-regi-eleje..").left(17)
      << QStringList{head} << QStringList{};
  QTest::newRow("another size: replaced")
      << QByteArray("%PDF-rg") << 200 << false << int(THelpFileDownload::TOutcome::Downloaded) << server
      << QStringList{head, get} << QStringList{sizes, fetching};
  // With no local file there is no size to compare, so the HEAD is left out and the GET comes at
  // once.
  QTest::newRow("no local file: downloaded")
      << QByteArray() << 200 << false << int(THelpFileDownload::TOutcome::Downloaded) << server
      << QStringList{get} << QStringList{fetching};
  QTest::newRow("server error on GET: old copy kept")
      << QByteArray("%PDF-rg") << 500 << false << int(THelpFileDownload::TOutcome::DownloadFailed)
      << QByteArray("%PDF-rg") << QStringList{head, get} << QStringList{sizes, fetching};
  QTest::newRow("connection closed mid-body: old copy kept")
      << QByteArray("%PDF-rg") << 200 << true << int(THelpFileDownload::TOutcome::DownloadFailed)
      << QByteArray("%PDF-rg") << QStringList{head, get} << QStringList{sizes, fetching};
}

void TestHelpUpdate::manualDownload() {
  QFETCH(QByteArray, local);
  QFETCH(int, getStatus);
  QFETCH(bool, cut);
  QFETCH(int, outcome);
  QFETCH(QByteArray, after);
  QFETCH(QStringList, asked);
  QFETCH(QStringList, reports);
  TProgramFolder folder;
  THttpServer server;
  const QByteArray body = "%PDF-uj-kezikonyv";
  // The HEAD answers the size; the GET may fail.
  server.routes[kManualPath] = TRoute{200, body, cut, getStatus};
  const QString file = HelpFilePath();
  if (!local.isEmpty())
    WriteFile(file, local);
  QStringList reported;
  THelpFileDownload download(server.Url(kManual), file,
                             [&reported](const QString &t) { reported.append(t); });
  const int result = int(download.Run());
  QCOMPARE(result, outcome);
  QCOMPARE(server.asked, asked);
  QCOMPARE(ReadFile(file), after);
  // A failed download adds one more report at the end. Its start is checked, with the address in
  // it, but the text after the two line breaks is left open. It is then removed so that the
  // reports before it can be compared as in the other rows.
  if (outcome == int(THelpFileDownload::TOutcome::DownloadFailed)) {
    QCOMPARE(reported.size(), reports.size() + 1);
    QVERIFY2(reported.last().startsWith(QStringLiteral("Get. A fájlt nem sikerült letölteni. ") +
                                        server.Url(kManual) + QStringLiteral("\r\r")),
             qPrintable(reported.last()));
    reported.removeLast();
  }
  QCOMPARE(reported, reports);
  // No half-written copy is left beside the manual.
  QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 1);
}

void TestHelpUpdate::failedSizeQueryOpensNothing() {
  TProgramFolder folder;
  THttpServer server;
  server.routes[kManualPath] = TRoute{500, "hiba"};
  folder.Set("HelpFileUrl", server.Url(kManual));
  WriteFile(HelpFilePath(), "%PDF-regi");
  TShellFixture f;
  // The program's error handler is where the throw ends; the manual is not opened meanwhile.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.shell.DownloadHelpFile());
  // The request list holds the HEAD alone: the failed size query ends the work before a GET, and
  // the manual on disk keeps its old bytes.
  QCOMPARE(server.asked, QStringList{QStringLiteral("HEAD ") + QString::fromLatin1(kManualPath)});
  QCOMPARE(ReadFile(HelpFilePath()), QByteArray("%PDF-regi"));
}

QString PemOf(EVP_PKEY *key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PUBKEY(bio.get(), key);
  char *data = nullptr;
  // 'data' points into the memory of the BIO, which is freed on return, so the text is copied into
  // the QString while 'bio' still lives.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return QString::fromLatin1(data, size);
}

// The setting takes the raw key in Base64 or a PEM block, and nothing that is not an Ed25519 key.
void TestHelpUpdate::publicKeySetting() {
  TPublisherKey key;
  // The line break at the end stands for a value pasted with its newline; it must not spoil the
  // Base64 key.
  QCOMPARE(ReadEd25519PublicKey(QString::fromLatin1(key.PublicKey().toBase64()) + QStringLiteral("\n")),
           key.PublicKey());
  QCOMPARE(ReadEd25519PublicKey(PemOf(key.key.get())), key.PublicKey());
  // This is a well-formed PEM public key of another kind, so it has to be refused for its type and
  // not for its syntax.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                         EVP_PKEY_free);
  QVERIFY(ReadEd25519PublicKey(PemOf(ec.get())).isEmpty());
  // The text is valid Base64, but it decodes to 31 bytes, one short of an Ed25519 key.
  QVERIFY(ReadEd25519PublicKey(QString::fromLatin1(key.PublicKey().left(31).toBase64())).isEmpty());
  QVERIFY(ReadEd25519PublicKey(QStringLiteral("nem kulcs!")).isEmpty());
  QVERIFY(ReadEd25519PublicKey(QString()).isEmpty());
}

void TestHelpUpdate::versionFile_data() {
  QTest::addColumn<QString>("version");
  QTest::addColumn<QString>("change"); // what is done to the signed file
  QTest::addColumn<int>("check");
  QTest::newRow("newer version") << QStringLiteral("99.1") << QString()
                                 << int(TWebUpdate::TCheck::NewVersion);
  QTest::newRow("same version") << QStringLiteral(TARVINDO_VERSION) << QString()
                                << int(TWebUpdate::TCheck::NoNewVersion);
  QTest::newRow("tampered body") << QStringLiteral("99.1") << QStringLiteral("tamper")
                                 << int(TWebUpdate::TCheck::BadVersionFile);
  QTest::newRow("signed by another key")
      << QStringLiteral("99.1") << QStringLiteral("otherkey") << int(TWebUpdate::TCheck::BadVersionFile);
  QTest::newRow("unsigned") << QStringLiteral("99.1") << QStringLiteral("unsigned")
                            << int(TWebUpdate::TCheck::BadVersionFile);
  QTest::newRow("no key set") << QStringLiteral("99.1") << QStringLiteral("nokey")
                              << int(TWebUpdate::TCheck::BadVersionFile);
  QTest::newRow("no address set") << QStringLiteral("99.1") << QStringLiteral("noaddress")
                                  << int(TWebUpdate::TCheck::NotConfigured);
  QTest::newRow("server down") << QStringLiteral("99.1") << QStringLiteral("missing")
                               << int(TWebUpdate::TCheck::ConnectFailed);
  QTest::newRow("file name leaving the folder")
      << QStringLiteral("99.1") << QStringLiteral("escape") << int(TWebUpdate::TCheck::BadVersionFile);
}

void TestHelpUpdate::versionFile() {
  QFETCH(QString, version);
  QFETCH(QString, change);
  QFETCH(int, check);
  THttpServer server;
  TPublisherKey key, other;
  std::map<QString, QByteArray> files{{QStringLiteral("bin/tarvindo"), "uj program"}};
  if (change == QLatin1String("escape"))
    files = {{QStringLiteral("../kivul"), "rossz"}};
  // The file is signed first and altered afterwards. For "otherkey" the signature is sound in
  // itself but was made with a key other than the one in the settings.
  QByteArray file = Signed(change == QLatin1String("otherkey") ? other : key, VersionBody(version, files));
  // Base64 has no point among its characters, so the replacement cannot touch the signature line.
  // Only the version in the body changes, from 99.1 to 99.2, and the signature no longer fits it.
  if (change == QLatin1String("tamper"))
    file.replace("99.1", "99.2");
  if (change == QLatin1String("unsigned"))
    file = VersionBody(version, files);
  if (change != QLatin1String("missing"))
    server.routes["/frissites/verzio.txt"] = TRoute{200, file};
  TUpdateSettings settings;
  settings.infoUrl =
      change == QLatin1String("noaddress") ? QString() : server.Url(QStringLiteral("/frissites/verzio.txt"));
  // In the "nokey" case the file is correctly signed, yet an empty key must lead to BadVersionFile
  // and not to skipping the check.
  settings.publicKey = change == QLatin1String("nokey") ? QByteArray() : key.PublicKey();
  TWebUpdate update(settings, QVersionNumber::fromString(QStringLiteral(TARVINDO_VERSION)));
  QCOMPARE(int(update.Check()), check);
  if (check == int(TWebUpdate::TCheck::NewVersion))
    QCOMPARE(update.Info().versionText, version);
  // Without an address the check has to end before it sends a request.
  if (check == int(TWebUpdate::TCheck::NotConfigured))
    QVERIFY(server.asked.isEmpty());
}

void TestHelpUpdate::newVersionAvailableAsksOnceAndOnlyOnline() {
  TProgramFolder folder;
  THttpServer server;
  TPublisherKey key;
  server.routes["/v.txt"] = TRoute{200, Signed(key, VersionBody(QStringLiteral("99.1"), {}))};
  folder.Set("UpdateInfoUrl", server.Url(QStringLiteral("/v.txt")));
  folder.Set("UpdatePublicKey", QString::fromLatin1(key.PublicKey().toBase64()));
  TShellFixture f;

  // An offline question is answered no without filling NewIs. Were "0" stored here, the first
  // question after the connection came back would not reach the server.
  f.shell.online = false;
  QVERIFY(!f.shell.NewVersionAvailable());
  QVERIFY(f.run.NewIs.isEmpty());
  QVERIFY(server.asked.isEmpty());

  f.shell.online = true;
  QVERIFY(f.shell.NewVersionAvailable());
  QCOMPARE(f.run.NewIs, QStringLiteral("1"));
  QCOMPARE(server.asked.size(), 1);

  // The cached "1" answers false while offline, true again once back, without a new question.
  f.shell.online = false;
  QVERIFY(!f.shell.NewVersionAvailable());
  f.shell.online = true;
  QVERIFY(f.shell.NewVersionAvailable());
  QCOMPARE(f.run.NewIs, QStringLiteral("1"));
  QCOMPARE(server.asked.size(), 1);

  // Without the public key nothing is verified: the answer is no.
  folder.Set("UpdatePublicKey", QString());
  // NewIs still holds "1" from before; without clearing it the cached answer would be given and
  // the missing key would never come into play.
  f.run.NewIs.clear();
  QVERIFY(!f.shell.NewVersionAvailable());
  QCOMPARE(f.run.NewIs, QStringLiteral("0"));
}

// The wizard's answers before anything is downloaded; refusing the terms downloads nothing.
void TestHelpUpdate::wizardAnswers_data() {
  QTest::addColumn<QString>("serverVersion"); // empty: no version file on the server
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("found");
  QTest::newRow("server has no version file")
      << QString() << QStringLiteral("Nem tudok kapcsolódni a frissítõ kiszolgálóhoz") << false;
  QTest::newRow("same version") << QStringLiteral(TARVINDO_VERSION)
                                << QStringLiteral("Nem található újabb verzió.") << false;
  QTest::newRow("newer version, terms refused")
      << QStringLiteral("99.1") << QStringLiteral("Új verziót találtam") << true;
}

void TestHelpUpdate::wizardAnswers() {
  QFETCH(QString, serverVersion);
  QFETCH(QString, message);
  QFETCH(bool, found);
  THttpServer server;
  TPublisherKey key;
  if (!serverVersion.isEmpty())
    server.routes["/v.txt"] =
        TRoute{200, Signed(key, VersionBody(serverVersion, {{QStringLiteral("bin/tarvindo"), "uj"}}))};
  TUpdateWizard wizard({server.Url(QStringLiteral("/v.txt")), key.PublicKey()},
                       QVersionNumber::fromString(QStringLiteral(TARVINDO_VERSION)), QString(), QString());
  // With AutoStart off the wizard stays on its first text until the test presses the start button,
  // so that text can be compared.
  wizard.AutoStart = false;
  QCOMPARE(wizard.Message->text(),
           QStringLiteral("Kattints az indít gombra és elindul a frissítések keresése ..."));
  wizard.StartBtn->click();
  QVERIFY2(wizard.Message->text().startsWith(message), qPrintable(wizard.Message->text()));
  // isVisibleTo() tells whether the button would show if the wizard were shown; the wizard is
  // never shown here, so isVisible() would be false throughout.
  QCOMPARE(wizard.ExitBtn->isVisibleTo(&wizard), !found);
  if (found) {
    // The first step leads from the found version to its news and the second to the terms, where
    // the refuse button appears.
    wizard.NextBtn->click();
    wizard.NextBtn->click();
    QVERIFY(wizard.RefuseBtn->isVisibleTo(&wizard));
    wizard.RefuseBtn->click();
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
  }
  QCOMPARE(server.asked, QStringList{QStringLiteral("GET /v.txt")});
}

void TestHelpUpdate::wizardInstalls_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<bool>("writable");
  QTest::addColumn<bool>("installed");
  QTest::addColumn<bool>("kept");
  QTest::addColumn<QString>("message");
  QTest::newRow("verified and writable: replaced")
      << QString() << true << true << false << QStringLiteral("Frissítés kész ...");
  QTest::newRow("folder not writable: package kept")
      << QString() << false << false << true << QStringLiteral("A program fájljai nem változtak.");
  QTest::newRow("wrong hash: nothing installed")
      << QStringLiteral("hash") << true << false << false << QStringLiteral("Failed to download updates");
  QTest::newRow("file changed on the server: nothing installed")
      << QStringLiteral("body") << true << false << false << QStringLiteral("Failed to download updates");
}

void TestHelpUpdate::wizardInstalls() {
  QFETCH(QString, fault);
  QFETCH(bool, writable);
  QFETCH(bool, installed);
  QFETCH(bool, kept);
  QFETCH(QString, message);
  THttpServer server;
  TPublisherKey key;
  QTemporaryDir program;
  WriteFile(program.filePath(QStringLiteral("bin/tarvindo")), "regi program");
  WriteFile(program.filePath(QStringLiteral("History.txt")), "regi tortenet");
  const std::map<QString, QByteArray> files{{QStringLiteral("bin/tarvindo"), "uj program"},
                                            {QStringLiteral("History.txt"), "uj tortenet"}};
  // The false hash is a real SHA-256 of other bytes, so it has the right form and fails only when
  // compared with the download.
  const QByteArray badHash = fault == QLatin1String("hash") ? Sha256Hex("valami mas") : QByteArray();
  server.routes["/up/v.txt"] = TRoute{200, Signed(key, VersionBody(QStringLiteral("99.1"), files, badHash))};
  // In the "body" case one file of the two differs: "uj tortenet!" has 12 bytes where the signed
  // list says 11. The program file still matches, yet it must not be replaced either, since an
  // update goes in whole or not at all.
  for (const auto &[name, bytes] : files)
    server.routes["/up/files/" + name.toUtf8()] = TRoute{
        200, fault == QLatin1String("body") && name == QLatin1String("History.txt") ? "uj tortenet!" : bytes};
  TUpdateSettings settings{server.Url(QStringLiteral("/up/v.txt")), key.PublicKey()};
  const QString log = program.filePath(QStringLiteral("WUPDATE.LOG"));
  TUpdateWizard wizard(settings, QVersionNumber::fromString(QStringLiteral(TARVINDO_VERSION)), program.path(),
                       log);
  wizard.AutoStart = false;
  // The writable test and the restart are replaced by the test's own functions, so the result does
  // not depend on the rights of the account running it, and pressing the restart button only sets
  // a flag.
  wizard.FolderWritable = [writable](const QString &) { return writable; };
  bool restarted = false;
  wizard.Restart = [&restarted] { restarted = true; };

  wizard.StartBtnClick();
  QVERIFY2(wizard.NextBtn->isVisibleTo(&wizard), qPrintable(wizard.Message->text()));
  QVERIFY(wizard.Message->text().startsWith(QStringLiteral("Új verziót találtam")));
  wizard.NextBtnClick();
  QCOMPARE(wizard.TextBox->toPlainText(), QStringLiteral("Gyorsabb."));
  wizard.NextBtnClick();
  QCOMPARE(wizard.Message->text(), QStringLiteral("Szerzõdési feltétel"));
  QVERIFY(wizard.AcceptBtn->isVisibleTo(&wizard));
  // Download, check and installation are finished when this call returns, so the files can be
  // compared right after it.
  wizard.AcceptBtnClick();

  QVERIFY2(wizard.Message->text().contains(message), qPrintable(wizard.Message->text()));
  QCOMPARE(ReadFile(program.filePath(QStringLiteral("bin/tarvindo"))),
           installed ? QByteArray("uj program") : QByteArray("regi program"));
  QCOMPARE(ReadFile(program.filePath(QStringLiteral("History.txt"))),
           installed ? QByteArray("uj tortenet") : QByteArray("regi tortenet"));
  QCOMPARE(wizard.RestartBtn->isVisibleTo(&wizard), installed);
  QCOMPARE(!wizard.KeptFolder().isEmpty(), kept);
  if (kept) {
    QVERIFY(wizard.Message->text().contains(QDir::toNativeSeparators(wizard.KeptFolder())));
    QCOMPARE(ReadFile(QDir(wizard.KeptFolder()).filePath(QStringLiteral("bin/tarvindo"))),
             QByteArray("uj program"));
    // The kept package is no part of the test's temporary program folder checks, so the test
    // deletes it itself once its contents are compared.
    QDir(wizard.KeptFolder()).removeRecursively();
  }
  if (installed) {
    wizard.RestartBtn->click();
    QVERIFY(restarted);
  }
  // The log names the version in each row, whether the update was installed, kept or refused.
  QVERIFY(ReadFile(log).contains("99.1"));
}

QTEST_MAIN(TestHelpUpdate)
#include "tst_helpupdate.moc"
