/*
 * Fetches one page at a time over the network and shows it as rich or plain text. Navigate starts
 * a request and keeps its reply in 'pending'; Arrived accepts only that reply, has DecodePage turn
 * the bytes into text and displays it. A newer navigation therefore replaces an older one without
 * a NavigateComplete for the older.
 */
#include "WebBrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

namespace tarvindo {

namespace {

// Nothing a page refers to is loaded: a page from the network reads no file of the station (the
// document would read a file address itself when its browser gave nothing).
class TPageDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent) : QTextBrowser(parent), network(new QNetworkAccessManager(this)) {
  // QTextBrowser itself would load only local files: every address goes through the network.
  setDocument(new TPageDocument(this));
  // Otherwise QTextBrowser would follow a click by itself; anchorClicked is still emitted and
  // leads to Navigate.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { Navigate(url); });
  connect(network, &QNetworkAccessManager::finished, this, &TWebBrowser::Arrived);
}

void TWebBrowser::Navigate(const QString &address) {
  Navigate(QUrl::fromUserInput(address.trimmed()));
}

void TWebBrowser::Navigate(const QUrl &url) {
  const QUrl target = address.isValid() ? address.resolved(url) : url;
  if (pending) {
    QNetworkReply *old = pending;
    // Cleared before abort(), which emits finished at once: Arrived would otherwise take the
    // aborted reply for the current one and show it as a failed page.
    pending = nullptr;
    old->abort();
    old->deleteLater();
  }
  address = target;
  if (!target.isValid() || target.isEmpty()) {
    setPlainText(QStringLiteral("Hibás cím: ") + url.toString());
    emit NavigateComplete();
    return;
  }
  QNetworkRequest request(target);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  pending = network->get(request);
}

void TWebBrowser::Arrived(QNetworkReply *reply) {
  reply->deleteLater();
  // A reply overtaken by a newer navigation shows nothing.
  if (reply != pending)
    return;
  pending = nullptr;
  if (reply->error() != QNetworkReply::NoError) {
    setPlainText(QStringLiteral("Az oldal nem tölthető be: ") + address.toString() + QStringLiteral("\n") +
                 reply->errorString());
  } else {
    // After redirects this is the final address, and later relative links are resolved against it.
    address = reply->url();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QString text = DecodePage(reply->readAll(), contentType);
    // A missing content type counts as HTML; a body of another type is still shown as rich text
    // when it looks like it.
    if (contentType.isEmpty() || contentType.toLower().contains("html") || Qt::mightBeRichText(text))
      setHtml(text);
    else
      setPlainText(text);
  }
  emit NavigateComplete();
}

QString DecodePage(const QByteArray &body, const QByteArray &contentType) {
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = charset.match(QString::fromLatin1(contentType));
  if (m.hasMatch()) {
    // 'text/html; charset="iso-8859-2"' gives iso-8859-2; a name the decoder does not know falls
    // through to the page's own declaration.
    QStringDecoder decoder(m.captured(1).toLatin1().constData());
    if (decoder.isValid())
      return decoder.decode(body);
  }
  QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
  if (decoder.isValid())
    return decoder.decode(body);
  return QString::fromUtf8(body);
}

} // namespace tarvindo
