// The HTTPS client of the SMS gateway: the address of a send request, an HTTP/1.0 GET over a TLS
// socket with the chain and host name verified, and the address as it may be shown (without its
// key). The request runs on the event loop and answers when it ends; it is sent once, never again
// on its own after the server closes without an answer, so a gateway that misbehaves costs one
// time-out and no second message.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace tarvindo {

// The TLS configuration of the gateway's requests: the system's CAs unless replaced (the tests
// give theirs here).
QSslConfiguration GatewayTlsConfiguration();
void SetGatewayTlsConfiguration(const QSslConfiguration &configuration);

// GatewayTlsConfiguration trusting only the CA certificates of the PEM file 'caFile' instead of the
// system's; empty 'caFile': unchanged. Throws std::runtime_error naming the file when it holds no
// certificate that can be read.
QSslConfiguration GatewayTlsConfiguration(const QString &caFile);

// 'endpoint' with the query "key", "message" and "number", each value percent-encoded on its own,
// so that "&", "=", "#" and "+" inside a value stay in it. Invalid when 'endpoint' is not https.
QUrl GatewayUrl(const QString &endpoint, const QString &key, const QString &message, const QString &number);

// 'url' as it may be shown: the value of its "key" left out.
QString GatewayUrlForLog(const QUrl &url);

struct TGatewayReply {
  // 0 when the request completed; else the code QNetworkReply::NetworkError gives the same failure
  // (6 a TLS failure, 11 a redirect to plain http, 401 an HTTP 500, ...).
  int Error = 0;
  // The reason of an error, in words a user can read; never the address's query.
  QString ErrorText;
  int Status = 0;
  QList<QPair<QByteArray, QByteArray>> Headers;
  QByteArray Document;
  qint64 ElapsedMs = 0;
};

// One GET with the agent "Mozilla/4.0", at most 5 redirections and none from https to http. A
// request not answered whole within its time-out is ended with an error.
class TGatewayRequest : public QObject {
 public:
  static constexpr int MaxRedirects = 5;

  // Starts GET 'url' under 'tls'; 'done' is called once, from the event loop, with the outcome,
  // unless the request is destroyed before it ends.
  TGatewayRequest(const QUrl &url, int timeoutSec, const QSslConfiguration &tls,
                  std::function<void(const TGatewayReply &)> done);
  ~TGatewayRequest() override;

 private:
  void Connect();
  void HandleEncrypted();
  void HandleReadyRead();
  void HandleDisconnected();
  void HandleSocketError(QAbstractSocket::SocketError error);
  void HandleSslErrors(const QList<QSslError> &errors);
  void HandleTimeOut();
  // The answer read so far judged, when it is whole: the request ends or is redirected. True when
  // it has ended or gone on elsewhere.
  bool JudgeAnswer(bool closed);
  void Fail(int error, const QString &text);
  void Finish();

  QUrl url;
  QUrl original;
  QSslConfiguration tls;
  std::function<void(const TGatewayReply &)> done;
  QSslSocket *socket = nullptr;
  QTimer limit;
  QElapsedTimer elapsed;
  QByteArray answer;
  TGatewayReply reply;
  QString tlsErrors;
  int redirects = 0;
  bool finished = false;
};

} // namespace tarvindo
