// The HTTPS client of the SMS gateway: the address of a send request, a GET through Qt Network
// with the chain and host name verified, and the address as it may be shown (without its key).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

namespace tarvindo {

// The TLS configuration of the gateway's requests: the system's CAs unless replaced (the tests
// give theirs here).
QSslConfiguration GatewayTlsConfiguration();
void SetGatewayTlsConfiguration(const QSslConfiguration &configuration);

// 'endpoint' with the query "key", "message" and "number", each value percent-encoded on its own,
// so that "&", "=", "#" and "+" inside a value stay in it. Invalid when 'endpoint' is not https.
QUrl GatewayUrl(const QString &endpoint, const QString &key, const QString &message, const QString &number);

// 'url' as it may be shown: the value of its "key" left out.
QString GatewayUrlForLog(const QUrl &url);

struct TGatewayReply {
  // 0 when the request completed; else Qt's network error code.
  int Error = 0;
  // The reason of an error, the address in it without its query.
  QString ErrorText;
  int Status = 0;
  QList<QPair<QByteArray, QByteArray>> Headers;
  QByteArray Document;
  qint64 ElapsedMs = 0;
};

// GET 'url' with the agent "Mozilla/4.0", at most 5 redirections and none from https to http,
// waited for with the message loop running; a request that takes more than 'timeoutSec' seconds
// without progress is aborted.
TGatewayReply GatewayGet(const QUrl &url, int timeoutSec);

} // namespace tarvindo
