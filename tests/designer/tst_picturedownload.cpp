// The picture download against a web folder listing served on 127.0.0.1: the pictures of the
// listing and its subfolder fetched, the sort, parent and escaping links passed over, nothing
// fetched twice, and a dropped connection leaving no partial file.
#include <QtTest>

#include "PictureDownload.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>

using namespace tarvindo;

namespace {

// A route's answer; 'cut' closes the connection after half of the body although the header
// announced all of it.
struct TRoute {
  QByteArray body;
  bool cut = false;
};

// HTTP/1.0 server for GET, one request per connection; the paths asked are kept.
class THttpServer : public QObject {
 public:
  // Port 0 lets the system pick a free port, which Url() reads back. The server lives in the
  // test's own thread, so it answers only while the code under test runs an event loop.
  THttpServer() {
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = server.nextPendingConnection()) {
        // No socket is deleted before this object goes, so an address used as a key in pending
        // cannot return for a new connection with old bytes behind it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
      }
    });
  }
  // The path is filled in last, so a percent escape in it is not taken for a place marker.
  QString Url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
  }
  // Looked up at each request, so a test may change a route between two runs.
  std::map<QByteArray, TRoute> routes; // by the encoded path
  QStringList asked;

 private:
  // Runs at each arrival of data. A request may come in pieces, so the bytes are gathered per
  // socket and nothing is answered before the blank line that ends the header.
  void Serve(QTcpSocket *socket) {
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
      return;
    // "GET /kepek/ HTTP/1.0" gives "/kepek/". Percent escapes stay as sent, which is why the route
    // keys are written encoded.
    const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    // Noted before the lookup, so paths without a route are kept too.
    asked.append(QString::fromLatin1(path));
    const auto found = routes.find(path);
    const bool known = found != routes.end();
    const TRoute route = known ? found->second : TRoute{"nincs"};
    // The length is that of the whole body even for a cut route: 4000 bytes announced, 2000 sent.
    QByteArray reply = QByteArray(known ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found") +
                       "\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                       "\r\nConnection: close\r\n\r\n";
    reply += route.cut ? route.body.left(route.body.size() / 2) : route.body;
    socket->write(reply);
    // Closes only after the written bytes have gone out, so the client does receive the half body
    // before the drop.
    socket->disconnectFromHost();
  }
  QTcpServer server;
  std::map<QTcpSocket *, QByteArray> pending;
};

QByteArray Png(QColor color) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A file that does not open reads as empty, which fails the caller's comparison.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below 'root', relative to it, sorted.
QStringList FilesBelow(const QString &root) {
  QStringList files;
  // Hidden files count as well, so a leftover under a dot name would show up.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(root).relativeFilePath(it.next());
  // The iterator promises no order. The sort is by case, so "Szelep nagy.JPG" comes before
  // "al/motor.gif".
  files.sort();
  return files;
}

} // namespace

// The slots share no state; each makes the server and temporary folder it needs.
class TestPictureDownload : public QObject {
  Q_OBJECT

 private slots:
  void listingWithSubfolder();
  void droppedConnectionLeavesNothing();
  void noAddressOrFolder();
  void linksOfAPage();
};

void TestPictureDownload::listingWithSubfolder() {
  THttpServer http;
  // Only pumpa.png, Szelep nagy.JPG and the subfolder al/ are to be followed. The script's link is
  // text inside a script, .jpeg and .txt are not among the endings asked for, and the two "kint"
  // links climb out of the folder through an encoded dot or slash.
  http.routes["/kepek/"] = {
      QByteArray("<html><head><script>document.write('<a href=\"script.png\">x</a>')</script></head><body>"
                 "<a href=\"?C=N;O=D\">Name</a> <a href=\"?C=M;O=A\">Last modified</a>\n"
                 "<a href=\"/\">Parent Directory</a> <a href=\"../\">Up</a>\n"
                 "<a href=\"pumpa.png\">pumpa.png</a>\n"
                 "<a href=\"Szelep%20nagy.JPG\">Szelep nagy.JPG</a>\n"
                 "<a href=\"foto.jpeg\">foto.jpeg</a>\n"
                 "<a href=\"leiras.txt\">leiras.txt</a>\n"
                 "<a href=\"%2e%2e/kint.png\">kint</a> <a href=\"..%2fkint2.png\">kint2</a>\n"
                 "<a href=\"./\">itt</a>\n"
                 "<a href=\"al/\">al/</a>\n"
                 "</body></html>")};
  http.routes["/kepek/pumpa.png"] = {Png(Qt::red)};
  http.routes["/kepek/Szelep%20nagy.JPG"] = {"jpeg bájtok"};
  // Served although unwanted, as is /kint.png below, so a wrong fetch would succeed and be seen
  // instead of ending in a 404.
  http.routes["/kepek/foto.jpeg"] = {"nem kell"};
  http.routes["/kepek/al/"] = {"<a href=\"?C=S\">Size</a><a href=\"motor.gif\">motor.gif</a>"};
  http.routes["/kepek/al/motor.gif"] = {"gif bájtok"};
  http.routes["/kint.png"] = {"kint"};
  QTemporaryDir dir;
  // Neither folder level exists yet; the download has to make both.
  const QString savepath = dir.filePath(QStringLiteral("Képek/letöltött"));
  QStringList lines, messages;
  // Each run makes a new download object, so the second can know what is already there only from
  // the files on disk.
  auto run = [&] {
    TPictureDownload download(
        http.Url(QStringLiteral("/kepek/")), savepath, [&](const QString &line) { lines << line; },
        [&](const QString &text) { messages << text; });
    download.ParseHTMLDirectory(http.Url(QStringLiteral("/kepek/")), QStringLiteral(".png.jpg.bmp.gif"));
  };
  run();
  QCOMPARE(messages, QStringList());
  // The escape %20 has become a space in the saved name, and .JPG matched .jpg.
  QCOMPARE(FilesBelow(dir.path()),
           (QStringList{"Képek/letöltött/Szelep nagy.JPG", "Képek/letöltött/al/motor.gif",
                        "Képek/letöltött/pumpa.png"}));
  QCOMPARE(ReadFile(savepath + QStringLiteral("/pumpa.png")), Png(Qt::red));
  QCOMPARE(ReadFile(savepath + QStringLiteral("/al/motor.gif")), QByteArray("gif bájtok"));
  QVERIFY(!http.asked.contains(QStringLiteral("/kepek/foto.jpeg")));
  QVERIFY(!http.asked.contains(QStringLiteral("/kint.png")));
  QCOMPARE(lines.value(0),
           http.Url(QStringLiteral("/kepek/pumpa.png -> ")) + savepath + QStringLiteral("/pumpa.png"));
  QVERIFY(lines.contains(QStringLiteral("------------------------------")));
  QVERIFY(lines.contains(http.Url(QStringLiteral("/kepek/al/"))));

  // A second run lists the folders again and fetches no file.
  http.asked.clear();
  lines.clear();
  run();
  QCOMPARE(messages, QStringList());
  // Exact and in order: one request per folder, none for a picture.
  QCOMPARE(http.asked, (QStringList{"/kepek/", "/kepek/al/"}));
  QCOMPARE(FilesBelow(dir.path()).size(), 3);
}

// A connection that drops before the file is whole leaves no file (so the next run fetches it), says
// why, and ends that folder's listing only.
void TestPictureDownload::droppedConnectionLeavesNothing() {
  THttpServer http;
  // The subfolder stands before utana.png, so that file arrives only if the outer listing goes on
  // after the failure inside.
  http.routes["/k/"] = {"<a href=\"al/\">al</a><a href=\"utana.png\">utana</a>"};
  http.routes["/k/al/"] = {"<a href=\"fel.png\">fel</a><a href=\"masik.png\">masik</a>"};
  http.routes["/k/al/fel.png"] = {QByteArray(4000, 'x'), true};
  // Follows the cut file in the same listing; its absence after the first run shows that the
  // folder was given up there.
  http.routes["/k/al/masik.png"] = {"masik"};
  http.routes["/k/utana.png"] = {"utana"};
  QTemporaryDir dir;
  QStringList messages;
  TPictureDownload download(
      http.Url(QStringLiteral("/k/")), dir.path(), [](const QString &) {},
      [&](const QString &text) { messages << text; });
  download.ParseHTMLDirectory(http.Url(QStringLiteral("/k/")), QStringLiteral(".png.jpg.bmp.gif"));
  QCOMPARE(messages.size(), 1);
  // The message names the folder's address, not the file's.
  QVERIFY2(messages.first().startsWith(QStringLiteral("Get error. A fájlt nem sikerült letölteni. ") +
                                       http.Url(QStringLiteral("/k/al/")) + QStringLiteral("\r\r")),
           qPrintable(messages.first()));
  QCOMPARE(FilesBelow(dir.path()), QStringList{"utana.png"});

  // Served whole, it comes on the next run.
  http.routes["/k/al/fel.png"].cut = false;
  messages.clear();
  download.ParseHTMLDirectory(http.Url(QStringLiteral("/k/")), QStringLiteral(".png.jpg.bmp.gif"));
  QCOMPARE(messages, QStringList());
  QCOMPARE(FilesBelow(dir.path()), (QStringList{"al/fel.png", "al/masik.png", "utana.png"}));
  // The full 4000 bytes, not the 2000 of the cut answer.
  QCOMPARE(ReadFile(dir.filePath(QStringLiteral("al/fel.png"))).size(), 4000);
}

void TestPictureDownload::noAddressOrFolder() {
  QTemporaryDir dir;
  QStringList messages;
  auto report = [&](const QString &text) { messages << text; };
  TPictureDownload noUrl(
      QString(), dir.path(), [](const QString &) {}, report);
  noUrl.ParseHTMLDirectory(QString(), QStringLiteral(".png"));
  QCOMPARE(messages, QStringList{"Az url nincs megadva."});

  // A plain file stands where a folder is needed, so "fájl/al" cannot be made.
  QFile file(dir.filePath(QStringLiteral("fájl")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  messages.clear();
  TPictureDownload noFolder(
      QStringLiteral("http://127.0.0.1:9/"), dir.filePath(QStringLiteral("fájl/al")), [](const QString &) {},
      report);
  noFolder.ParseHTMLDirectory(QStringLiteral("http://127.0.0.1:9/"), QStringLiteral(".png"));
  // The only message: the folder fails before the address is tried, or a connection error would be
  // listed too.
  QCOMPARE(messages, QStringList{"A mentés útvonal nem hozható létre."});
}

void TestPictureDownload::linksOfAPage() {
  // Tag and attribute names match in either case and both quote styles count. An anchor without
  // href and a link in a comment are skipped, an unclosed anchor still counts, and escapes are
  // returned undecoded.
  QCOMPARE(HtmlLinks("<A HREF='egy.png'>1</A><p><a name=x>no</a><a href=\"k%C3%A9p.png\">2</a>"
                     "<!-- <a href=\"rejtett.png\"> --><a href=\"három.gif\">3"),
           (QStringList{"egy.png", "k%C3%A9p.png", "három.gif"}));
  QCOMPARE(HtmlLinks(QByteArray()), QStringList());
}

QTEST_MAIN(TestPictureDownload)
#include "tst_picturedownload.moc"
