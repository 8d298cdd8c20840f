// The web page object of map pages: a page fetched over the network and shown as rich text. It
// runs no script and loads none of a page's pictures or style sheets; a clicked link is fetched
// the same way as the first address.
#pragma once

#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvindo {

class TWebBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TWebBrowser(QWidget *parent = nullptr);

  // Fetches 'address' and shows it once it has arrived; a relative address is taken from the page
  // shown.
  void Navigate(const QString &address);
  void Navigate(const QUrl &url);

  // The address of the page shown (or being fetched).
  QUrl Address() const { return address; }

 signals:
  // A fetch has ended, shown or failed.
  void NavigateComplete();

 private:
  void Arrived(QNetworkReply *reply);

  QNetworkAccessManager *network;
  QNetworkReply *pending = nullptr;
  QUrl address;
};

// The text of an HTML page from its bytes: by the charset of the Content-Type header, else by the
// page's own meta declaration, else UTF-8.
QString DecodePage(const QByteArray &body, const QByteArray &contentType);

} // namespace tarvindo
