#include "SmsGateway.h"

#include "Wait.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <memory>

namespace tarvindo {

namespace {

QSslConfiguration &TlsConfiguration() {
  static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  return configuration;
}

} // namespace

QSslConfiguration GatewayTlsConfiguration() {
  return TlsConfiguration();
}

void SetGatewayTlsConfiguration(const QSslConfiguration &configuration) {
  TlsConfiguration() = configuration;
}

QUrl GatewayUrl(const QString &endpoint, const QString &key, const QString &message, const QString &number) {
  const QUrl base(endpoint.trimmed(), QUrl::StrictMode);
  if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty())
    return {};
  QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
  text += "?key=" + QUrl::toPercentEncoding(key) + "&message=" + QUrl::toPercentEncoding(message) +
          "&number=" + QUrl::toPercentEncoding(number);
  return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QString GatewayUrlForLog(const QUrl &url) {
  QByteArray text = url.toEncoded();
  const qsizetype query = text.indexOf('?');
  if (query < 0)
    return QString::fromLatin1(text);
  for (qsizetype at = query + 1; at < text.size();) {
    qsizetype end = text.indexOf('&', at);
    if (end < 0)
      end = text.size();
    if (text.mid(at, end - at).startsWith("key=")) {
      text.remove(at + 4, end - at - 4);
      end = at + 4;
    }
    at = end + 1;
  }
  return QString::fromLatin1(text);
}

TGatewayReply GatewayGet(const QUrl &url, int timeoutSec) {
  TGatewayReply out;
  QElapsedTimer elapsed;
  elapsed.start();
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setSslConfiguration(GatewayTlsConfiguration());
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0"));
  request.setRawHeader("Accept", "*/*");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(timeoutSec * 1000);
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  // The transfer time-out ends a silent request; this one only guards against a reply that never
  // finishes at all.
  if (!WaitUntil([&] { return reply->isFinished(); }, timeoutSec * 1000 + 5000))
    reply->abort();
  out.ElapsedMs = elapsed.elapsed();
  out.Error = int(reply->error());
  out.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  for (const auto &header : reply->rawHeaderPairs())
    out.Headers << header;
  if (reply->isOpen())
    out.Document = reply->readAll();
  if (out.Error != 0) {
    // Qt's texts carry the whole address, the key in its query among it.
    QString text = reply->errorString();
    const QString bare = url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded);
    for (const QUrl &u : {url, reply->url()})
      for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
        text.replace(u.toString(format), bare);
    // And the key itself wherever else it may stand.
    const QString key = QUrlQuery(url).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (!key.isEmpty()) {
      text.replace(key, QStringLiteral("***"));
      text.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
    }
    out.ErrorText = text;
  }
  return out;
}

} // namespace tarvindo
