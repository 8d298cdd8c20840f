/*
 * Copies the pictures of a web directory listing into a local folder. DownloadPictures asks for
 * the folder and starts ParseHTMLDirectory, which fetches a listing with Get, takes its links from
 * HtmlLinks, saves the matching files and calls itself for subfolders. Addresses and local paths
 * run in parallel: LocalPath exchanges the MainUrl beginning for savepath. Errors are caught
 * separately for each folder, so a failure ends that folder's loop while the caller's loop
 * continues. Progress and messages leave through the two callbacks.
 */
#include "PictureDownload.h"

#include "ExceptionText.h"
#include "MessageBoxes.h"
#include "ProgramDir.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <stdexcept>

namespace tarvindo {

namespace {

// A request that did not bring its file whole.
class EGetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks the siblings in a loop and the children by recursion, taking an element's own link before
// those inside it, which gives document order. A null node ends the walk, so an empty document or
// a leaf needs no test.
void CollectLinks(xmlNode *node, QStringList &links) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && node->name &&
        xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>("a")) == 0) {
      if (xmlChar *href = xmlGetProp(node, reinterpret_cast<const xmlChar *>("href"))) {
        links.append(QString::fromUtf8(reinterpret_cast<const char *>(href)));
        // xmlGetProp returns a copy that the caller must free; the QString has its own by now.
        xmlFree(href);
      }
    }
    CollectLinks(node->children, links);
  }
}

// 'path' lies inside 'folder' (both cleaned), not at it.
bool LiesBelow(const QString &path, const QString &folder) {
  // Both paths are cleaned first, so that "." and ".." steps are resolved before the beginnings
  // are compared.
  const QString inner = QDir::cleanPath(path);
  QString outer = QDir::cleanPath(folder);
  // Without the separator, "/kep2/a.bmp" would pass as lying below "/kep".
  if (!outer.endsWith(QLatin1Char('/')))
    outer += QLatin1Char('/');
  // The size test is for a root folder: "/" begins with "/" but does not lie below it.
  return inner.startsWith(outer) && inner.size() > outer.size();
}

} // namespace

QStringList HtmlLinks(const QByteArray &page) {
  QStringList links;
  if (page.isEmpty())
    return links;
  // A page that does not name its character set is read as UTF-8, not as the parser's Latin-1.
  const char *encoding = page.contains("charset") || page.contains("CHARSET") ? nullptr : "UTF-8";
  // No network, no scripts: the parser only builds the tree.
  htmlDocPtr doc =
      htmlReadMemory(page.constData(), int(page.size()), nullptr, encoding,
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc)
    throw std::runtime_error("A lap nem olvasható HTML-ként.");
  CollectLinks(xmlDocGetRootElement(doc), links);
  // The links are QString copies by now and do not depend on the tree.
  xmlFreeDoc(doc);
  return links;
}

TDownloadKepekForm::TDownloadKepekForm(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("DownloadKepekForm"));
  setWindowTitle(QStringLiteral("Képek letöltése..."));
  Items = new QListWidget(this);
  Items->setObjectName(QStringLiteral("Items"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Items);
  resize(700, 400);
}

// The repaint is immediate because lines for files that already exist follow one another without a
// Get, whose event loop would otherwise let a queued repaint through.
void TDownloadKepekForm::ItemsAdd(const QString &line) {
  Items->addItem(line);
  Items->setCurrentRow(Items->count() - 1);
  Items->repaint();
}

TPictureDownload::TPictureDownload(QString MainUrl, QString savepath,
                                   std::function<void(const QString &)> itemsAdd,
                                   std::function<void(const QString &)> showMessage)
    : MainUrl(std::move(MainUrl)), savepath(std::move(savepath)), itemsAdd(std::move(itemsAdd)),
      showMessage(std::move(showMessage)), network(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because the header only declares QNetworkAccessManager, which unique_ptr must know
// completely to delete.
TPictureDownload::~TPictureDownload() = default;

QByteArray TPictureDownload::Get(const QString &address) {
  // ParseHTMLDirectory passes decoded names; tolerant parsing encodes characters such as the space
  // in "a b.png" again.
  const QUrl url(address, QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty())
    throw EGetError(QStringLiteral("Hibás cím: %1").arg(address).toStdString());
  QNetworkRequest request(url);
  request.setTransferTimeout(TimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // The reply is owned here, so each throw below also deletes it.
  std::unique_ptr<QNetworkReply> reply(network->get(request));
  // The window keeps answering while the server is waited for; the user cannot start another
  // command meanwhile.
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished will not emit finished again, and the loop would then wait
  // for ever.
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError)
    throw EGetError(reply->errorString().toStdString());
  // A reply without an HTTP status gives 0 here and is refused like a status outside 200 to 299.
  if (status < 200 || status > 299)
    throw EGetError(QStringLiteral("HTTP %1").arg(status).toStdString());
  QByteArray body = reply->readAll();
  // A connection that closed early may still look like a finished answer.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && body.size() != length.toLongLong())
    throw EGetError(QStringLiteral("Csonka válasz: %1 bájt a %2 helyett")
                        .arg(body.size())
                        .arg(length.toLongLong())
                        .toStdString());
  return body;
}

// The address must begin with MainUrl, since just its length is cut off. ParseHTMLDirectory keeps
// to this by appending links to Url. With savepath "/k/", the remainder "a/b.png" gives
// "/k/a/b.png".
QString TPictureDownload::LocalPath(const QString &address) const {
  return savepath + address.mid(MainUrl.size());
}

void TPictureDownload::ParseHTMLDirectory(const QString &Url, const QString &Ext) {
  if (!QFileInfo(savepath).isDir())
    QDir().mkpath(savepath);
  // The result of mkpath is not used; this second look at the folder decides.
  if (!QFileInfo(savepath).isDir()) {
    showMessage(QStringLiteral("A mentés útvonal nem hozható létre."));
    return;
  }
  // LocalPath joins without adding a separator, so savepath must end with one before the first
  // link is handled. The member itself is changed, and nested calls find it complete.
  if (!savepath.endsWith(QLatin1Char('/')))
    savepath += QLatin1Char('/');
  if (Url.isEmpty()) {
    showMessage(QStringLiteral("Az url nincs megadva."));
    return;
  }
  try {
    for (const QString &written : HtmlLinks(Get(Url))) {
      if (written.contains(QLatin1Char('?')))
        continue;
      // Decoded before the tests below, so that a parent step written as "%2e%2e/" is recognised
      // as well.
      const QString link = QUrl::fromPercentEncoding(written.toUtf8());
      if (link.contains(QLatin1String("../")))
        continue;
      const QString address = Url + link;
      const QString target = LocalPath(address);
      if (!LiesBelow(target, savepath))
        continue;
      // "A.PNG" gives ".png", which occurs in ".png.jpg.bmp.gif"; "a.jpeg" gives "jpeg", which
      // does not, and is passed over.
      if (Ext.contains(link.right(4).toLower())) {
        // QSaveFile does not create folders, so the target's folder has to exist before the file
        // is opened.
        QDir().mkpath(QFileInfo(target).absolutePath());
        itemsAdd(Url + link + QStringLiteral(" -> ") + target);
        if (QFileInfo::exists(target))
          continue;
        const QByteArray bytes = Get(address);
        QSaveFile file(target);
        // commit is reached only after every byte was written. On a failure the file object goes
        // away uncommitted and nothing appears under the target name.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
          throw std::runtime_error(QStringLiteral("%1: %2").arg(target, file.errorString()).toStdString());
      } else if (link.count(QLatin1Char('/')) == 1 && link.endsWith(QLatin1Char('/'))) {
        // Only a folder below this one: "./" or "/" would list this folder again without end.
        if (!LiesBelow(target, LocalPath(Url)))
          continue;
        itemsAdd(QStringLiteral("------------------------------"));
        itemsAdd(address);
        // The nested call catches its own errors and returns normally, so the next link here still
        // gets its turn.
        ParseHTMLDirectory(address, Ext);
      }
    }
  } catch (const EGetError &e) {
    // The failed request may be the listing's or a single picture's; either way the remaining
    // links of this folder are dropped.
    showMessage(QStringLiteral("Get error. A fájlt nem sikerült letölteni. ") + Url + QStringLiteral("\r\r") +
                QString::fromStdString(e.what()));
  } catch (...) {
    showMessage(QStringLiteral("Main error. A fájlt nem sikerült letölteni. ") + Url +
                QStringLiteral("\r\r") + CurrentExceptionText());
  }
}

void DownloadPictures(const QString &MainUrl, QWidget *parent) {
  auto progress = std::make_unique<TDownloadKepekForm>(parent);
  progress->show();
  QFileDialog dialog(parent, QStringLiteral("Képek mentése"), ProgramPath(QStringLiteral("Képek/")));
  dialog.setObjectName(QStringLiteral("SavePictDlg"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The name merely gives the save dialog something to accept; below, absolutePath keeps the
  // folder and drops the name.
  dialog.selectFile(ProgramPath(QStringLiteral("Képek/x.bmp")));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  // Links are appended directly to the base, so it must end with "/". An empty address stays
  // empty, so that ParseHTMLDirectory reports it instead of requesting "/".
  QString base = MainUrl;
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
    base += QLatin1Char('/');
  // The callback holds a bare pointer to the form, which is declared earlier and so outlives
  // 'download'.
  TPictureDownload download(
      base, QFileInfo(dialog.selectedFiles().first()).absolutePath(),
      [form = progress.get()](const QString &line) { form->ItemsAdd(line); }, ShowMessageBox);
  download.ParseHTMLDirectory(base, QStringLiteral(".png.jpg.bmp.gif"));
  progress->hide();
}

} // namespace tarvindo
