// The embedded objects of kind '1': web pages fetched from a local server, PDF documents and the
// text that takes a viewer's place.
#include "ScreensRig.h"
#include "WindowWait.h"

#include "BlinkText.h"
#include "EmbeddedBuilders.h"
#include "MxCalendarX.h"
#include "ProgramDir.h"
#include "WebBrowser.h"
#ifdef TARVINDO_HAVE_WEBENGINE
#include "WebEnginePage.h"
#endif

#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Serves one fixed HTTP response to every request on 127.0.0.1, on a port of its own.
class THttpServer : public QTcpServer {
 public:
  explicit THttpServer(QByteArray response) : response(std::move(response)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request += socket->readAll();
          if (!request.contains("\r\n\r\n"))
            return;
          ++requests;
          socket->write(this->response);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    if (!listen(QHostAddress::LocalHost, 0))
      qFatal("the test server does not listen");
  }
  QString Url(const QString &path = QStringLiteral("/")) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }

  QByteArray response;
  QByteArray request;
  int requests = 0;
};

QByteArray HttpResponse(const QByteArray &contentType, const QByteArray &body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A one-page PDF whose page is black from its top left corner to its middle.
QString WritePdf(const QString &path) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  const QRect page = painter.viewport();
  painter.fillRect(page, Qt::white);
  painter.fillRect(QRect(0, 0, page.width() / 2, page.height() / 2), Qt::black);
  painter.end();
  return path;
}

} // namespace

class TestEmbedded : public QObject {
  Q_OBJECT

 private slots:
  void webPageWithoutSize();
  void webPageCharset_data();
  void webPageCharset();
  void webPageLinkFetched();
  void webPageReadsNoLocalFile();
  void webEngineRunsScript();
  void webEngineRemotePageReadsNoFile();
  void webEngineFailedPage();
  void webEngineMissingFallsBack();

  void pdfShowsPage();
  void pdfMissingFile();
  void pdfViewerFails();

  void calendarMarksHoliDaysWhenEntered();
};

// --- Web page ------------------------------------------------------------------------------------------

// The row is completed with 320 × 240 and the page is that size whatever the zoom.
void TestEmbedded::webPageWithoutSize() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 3},
                                      {"Caption", "http://127.0.0.1:1/"},
                                      {"Width", QVariant()},
                                      {"Height", QVariant()}});
  rig.screens.SetZoom(200);
  auto *web = rig.Object<QWidget>(map, id);
  QVERIFY(web);
  QCOMPARE(web->geometry(), QRect(20, 40, 320, 240));
  QCOMPARE(web->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(rig.Column(id, QStringLiteral("Width")).toInt(), 320);
  QCOMPARE(rig.Column(id, QStringLiteral("Height")).toInt(), 240);
  QVERIFY(rig.mapControls.FindID(id));
  QCOMPARE(rig.reports, QStringList());
}

void TestEmbedded::webPageCharset_data() {
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("encoding");
  QTest::newRow("ISO-8859-2 by the header")
      << QByteArray("text/html; charset=ISO-8859-2") << QByteArray() << QByteArray("ISO-8859-2");
  QTest::newRow("ISO-8859-2 by the page")
      << QByteArray("text/html")
      << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                    "charset=iso-8859-2\">")
      << QByteArray("ISO-8859-2");
  QTest::newRow("UTF-8 by default") << QByteArray("text/html") << QByteArray() << QByteArray("UTF-8");
}

// The simple viewer (without the browser engine): the page's text with its accents, whichever way
// its charset is told.
void TestEmbedded::webPageCharset() {
  QFETCH(QByteArray, contentType);
  QFETCH(QByteArray, head);
  QFETCH(QByteArray, encoding);
  const QString text = QStringLiteral("Őszi kazán: hőfok ű");
  QStringEncoder encoder(encoding.constData());
  QVERIFY(encoder.isValid());
  const QByteArray body =
      "<html><head>" + head + "</head><body><p>" + QByteArray(encoder.encode(text)) + "</p></body></html>";
  THttpServer server(HttpResponse(contentType, body));
  TWebBrowser web;
  QSignalSpy done(&web, &TWebBrowser::NavigateComplete);
  web.Navigate(server.Url());
  QVERIFY(done.wait());
  QCOMPARE(web.toPlainText().trimmed(), text);
  QCOMPARE(server.requests, 1);
}

// A clicked link is fetched from the server the page came from, not opened by the text browser.
void TestEmbedded::webPageLinkFetched() {
  THttpServer server(HttpResponse("text/html", "<p><a href=\"/masik\">tovább</a></p>"));
  TWebBrowser web;
  QSignalSpy done(&web, &TWebBrowser::NavigateComplete);
  web.Navigate(server.Url());
  QVERIFY(done.wait());
  QCOMPARE(web.toPlainText().trimmed(), QStringLiteral("tovább"));
  server.response = HttpResponse("text/html", "<p>második oldal</p>");
  server.request.clear();
  emit web.anchorClicked(QUrl(QStringLiteral("/masik")));
  QVERIFY(done.wait());
  QVERIFY(server.request.startsWith("GET /masik "));
  QCOMPARE(web.toPlainText().trimmed(), QStringLiteral("második oldal"));
  QCOMPARE(web.Address(), QUrl(server.Url(QStringLiteral("/masik"))));
}

// A page names a file of the station as its picture and style sheet: neither is read.
void TestEmbedded::webPageReadsNoLocalFile() {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("titok.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(picture));
  const QUrl url = QUrl::fromLocalFile(picture);
  THttpServer server(HttpResponse("text/html", "<html><head><link rel=\"stylesheet\" href=\"" +
                                                   url.toEncoded() + "\"></head><body><img src=\"" +
                                                   url.toEncoded() + "\"><p>kép</p></body></html>"));
  TWebBrowser web;
  QSignalSpy done(&web, &TWebBrowser::NavigateComplete);
  web.Navigate(server.Url());
  QVERIFY(done.wait());
  QCOMPARE(web.toPlainText().trimmed().right(3), QStringLiteral("kép"));
  QVERIFY(!web.document()->resource(QTextDocument::ImageResource, url).isValid());
  QVERIFY(!web.document()->resource(QTextDocument::ImageResource, QUrl(picture)).isValid());
}

#ifdef TARVINDO_HAVE_WEBENGINE
namespace {

// The text of the page shown, read by a script in it.
QString InnerText(TWebPage *page) {
  auto text = std::make_shared<std::optional<QString>>();
  page->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                              [text](const QVariant &v) { *text = v.toString(); });
  if (!QTest::qWaitFor([text] { return text->has_value(); }, 20000))
    return QStringLiteral("(no answer)");
  return (*text)->trimmed();
}

} // namespace
#endif

// On the browser engine the page's script runs: its text is the one the script wrote.
void TestEmbedded::webEngineRunsScript() {
#ifndef TARVINDO_HAVE_WEBENGINE
  QSKIP("built without Qt WebEngine");
#else
  THttpServer server(HttpResponse("text/html; charset=utf-8",
                                  "<html><body><p id=\"x\">statikus</p><script>document.getElementById('x')"
                                  ".textContent = 'Szkript írta: ' + (6 * 7);</script></body></html>"));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 3},
                                      {"Caption", server.Url()},
                                      {"Width", 300},
                                      {"Height", 200}});
  rig.screens.InsertMapControls(1, true);
  auto *web = rig.Object<TWebPage>(map, id);
  QVERIFY(web);
  QCOMPARE(web->size(), QSize(300, 200));
  QSignalSpy done(web, &TWebPage::NavigateComplete);
  QVERIFY(done.wait(30000));
  QCOMPARE(InnerText(web), QStringLiteral("Szkript írta: 42"));
  QCOMPARE(web->Address(), QUrl(server.Url()));
  QCOMPARE(rig.reports, QStringList());
#endif
}

// A page from the network names a file of the station as its picture: the engine does not load
// it (the picture's error handler runs, its load handler does not).
void TestEmbedded::webEngineRemotePageReadsNoFile() {
#ifndef TARVINDO_HAVE_WEBENGINE
  QSKIP("built without Qt WebEngine");
#else
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("titok.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(picture));
  const QByteArray url = QUrl::fromLocalFile(picture).toEncoded();
  THttpServer server(HttpResponse(
      "text/html",
      "<html><body><img src=\"" + url +
          "\" onload=\"document.title='betoltve'\" onerror=\"document.title='tiltva'\"></body></html>"));
  TWebPage web;
  web.resize(200, 100);
  QSignalSpy done(&web, &TWebPage::NavigateComplete);
  web.Navigate(server.Url());
  QVERIFY(done.wait(30000));
  QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("tiltva"), 20000);
#endif
}

// A page that does not load shows the object's substitute text with its address.
void TestEmbedded::webEngineFailedPage() {
#ifndef TARVINDO_HAVE_WEBENGINE
  QSKIP("built without Qt WebEngine");
#else
  QTcpServer closed;
  QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
  const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
  closed.close();
  TWebPage web;
  web.resize(300, 100);
  QSignalSpy done(&web, &TWebPage::NavigateComplete);
  web.Navigate(address);
  QVERIFY(done.wait(30000));
  QCOMPARE(InnerText(&web), QStringLiteral("Az oldal nem tölthető be: ") + address);
#endif
}

// Without the engine the simple viewer stands in for every page, told once.
void TestEmbedded::webEngineMissingFallsBack() {
#ifdef TARVINDO_HAVE_WEBENGINE
  SetWebEngineUsable(false);
#endif
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  QList<int> ids;
  for (int i = 0; i < 2; ++i)
    ids << rig.AddControl(map, {{"ControlType", "1"},
                                {"ControlType2", 3},
                                {"Caption", "http://127.0.0.1:1/"},
                                {"Width", 100},
                                {"Height", 50}});
  rig.screens.InsertMapControls(1, true);
#ifdef TARVINDO_HAVE_WEBENGINE
  SetWebEngineUsable(std::nullopt);
#endif
  for (const int id : ids)
    QVERIFY(rig.Object<TWebBrowser>(map, id));
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY2(rig.reports[0].startsWith(QStringLiteral("A böngészőmotor nem használható (")),
           qPrintable(rig.reports[0]));
}

// --- PDF document --------------------------------------------------------------------------------------

// The file's page is drawn: its black quarter shows in the viewer once it has been rendered.
void TestEmbedded::pdfShowsPage() {
  QTemporaryDir dir;
  const QString file = WritePdf(dir.filePath(QStringLiteral("leírás.pdf")));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(
      map, {{"ControlType", "1"}, {"ControlType2", 5}, {"Caption", file}, {"Width", 300}, {"Height", 400}});
  rig.screens.InsertMapControls(1, true);
  auto *view = rig.Object<QPdfView>(map, id);
  QVERIFY(view);
  QCOMPARE(view->size(), QSize(300, 400));
  QCOMPARE(view->document()->pageCount(), 1);
  QVERIFY(rig.mapControls.FindID(id));
  QCOMPARE(rig.reports, QStringList());
  // The page's top left quarter, a little inside its margin.
  const auto dark = [view] {
    const QImage shot = view->viewport()->grab().toImage();
    const QColor probe = shot.pixelColor(shot.width() / 5, shot.height() / 10);
    return probe.lightness() < 60;
  };
  QTRY_VERIFY_WITH_TIMEOUT(dark(), 10000);
}

// A file that cannot be opened counts as a viewer that cannot be made: reported once, and the
// file's name shows in its place.
void TestEmbedded::pdfMissingFile() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("nincs.pdf"));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(
      map, {{"ControlType", "1"}, {"ControlType2", 5}, {"Caption", file}, {"Width", 300}, {"Height", 40}});
  rig.screens.InsertMapControls(1, true);
  auto *text = rig.Object<TBlinkText>(map, id);
  QVERIFY(text);
  QCOMPARE(text->Caption(), file);
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY(rig.reports.at(0).startsWith(QStringLiteral("Hiba a pdf megjelenítő inicializálásakor. ")));
  QVERIFY(rig.reports.at(0).contains(file));
}

// A viewer that cannot be made: one report, and the substitute text in Arial 12 (not zoomed),
// centred, at least 64 × 23, with its origin and the jump click, registered in the viewer's place.
void TestEmbedded::pdfViewerFails() {
  const TViewerFactory saved = SetPdfViewerFactory(
      [](const QString &) -> std::unique_ptr<QWidget> { throw std::runtime_error("nincs pdf megjelenítő"); });
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 5},
                                      {"Caption", "kezelési utasítás.pdf"},
                                      {"ClickOperation", 1},
                                      {"Width", QVariant()},
                                      {"Height", QVariant()}});
  rig.screens.SetZoom(200);
  SetPdfViewerFactory(saved);
  QCOMPARE(rig.reports,
           QStringList{QStringLiteral("Hiba a pdf megjelenítő inicializálásakor. nincs pdf megjelenítő")});
  auto *text = rig.Object<TBlinkText>(map, id);
  QVERIFY(text);
  QCOMPARE(text->Caption(), QStringLiteral("kezelési utasítás.pdf"));
  QCOMPARE(text->Font().Name, QStringLiteral("Arial"));
  QCOMPARE(text->Font().Size, 12);
  QCOMPARE(text->CaptionAlignment(), taCenter);
  QVERIFY(text->width() >= 64 && text->height() >= 23);
  QCOMPARE(text->pos(), QPoint(20, 40));
  QVERIFY(text->OriginOk);
  QCOMPARE(text->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(rig.mapControls.FindID(id)->Name, text->objectName());
  QCOMPARE(rig.Objects(map), QStringList{text->objectName()});
  QTest::mouseClick(text, Qt::LeftButton);
  QTRY_COMPARE(rig.screens.handled, QStringList{QStringLiteral("JumpClick ") + text->objectName()});
}

// --- Calendar ------------------------------------------------------------------------------------------

// The holidays are read anew when the calendar is entered: a file written after it was built marks
// its days then. A row without a size takes the calendar's own size, not divided by the zoom.
void TestEmbedded::calendarMarksHoliDaysWhenEntered() {
  const int year = QDate::currentDate().year();
  // The rig's program folder is a temporary one of its own.
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(
      map, {{"ControlType", "1"}, {"ControlType2", 9}, {"Width", QVariant()}, {"Height", QVariant()}});
  rig.screens.SetZoom(200);
  auto *calendar = rig.Object<TmxCalendarX>(map, id);
  QVERIFY(calendar);
  QCOMPARE(rig.Column(id, QStringLiteral("Width")).toInt(), calendar->width());
  QCOMPARE(rig.Column(id, QStringLiteral("Height")).toInt(), calendar->height());
  QCOMPARE(calendar->pos(), QPoint(20, 40));
  QVERIFY(calendar->Options().testFlag(coOnlyActYear));
  QCOMPARE(calendar->Year(), year);
  QVERIFY(calendar->FooterPanel()->isVisibleTo(calendar) && calendar->TodayButton()->isVisibleTo(calendar));
  QVERIFY(calendar->Cell(1, 0)->isVisibleTo(calendar));
  // No file yet: the built-in list, with 15 March a holiday and 10 March a working day.
  const auto mark = [calendar](QDate date) {
    calendar->SetDate(date);
    for (int row = 1; row < 7; ++row)
      for (int column = 1; column < 8; ++column) {
        const TmxPanel *cell = calendar->Cell(row, column);
        if (cell->Tag == date.month() && cell->Caption() == QString::number(date.day()))
          return cell->Color() == 0x0000FF   ? QStringLiteral("holiday")
                 : cell->Color() == 0x808080 ? QStringLiteral("workday")
                                             : QString();
      }
    return QStringLiteral("not shown");
  };
  QCOMPARE(mark(QDate(year, 3, 15)), QStringLiteral("holiday"));
  QCOMPARE(mark(QDate(year, 3, 10)), QStringLiteral("workday"));

  QFile file(ProgramPath(QStringLiteral("HoliDays.txt")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("SaturdayIsWeekDay=0\r\nH06.10\r\nW03.15\r\n");
  file.close();
  QCOMPARE(mark(QDate(year, 6, 10)), QString());

  rig.mapPages.show();
  rig.mapPages.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.mapPages, tarvindo::test::kWindowActiveMs));
  rig.mapPages.setCurrentWidget(rig.Sheet(map));
  calendar->setFocus();
  QTRY_COMPARE(mark(QDate(year, 6, 10)), QStringLiteral("holiday"));
  QCOMPARE(mark(QDate(year, 3, 15)), QStringLiteral("workday"));
  QCOMPARE(mark(QDate(year, 3, 10)), QString());
  QCOMPARE(calendar->HoliDays().SaturDayIsWeekDay, false);
  // The station's own answer follows the same lists.
  QCOMPARE(TodayIsHoliday(QDate(year, 6, 10)), true);
  QCOMPARE(rig.reports, QStringList());
}

QTEST_MAIN(TestEmbedded)
#include "tst_embedded.moc"
