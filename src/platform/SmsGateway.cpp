/*
 * Builds the gateway's request address and carries a GET through as a chain of socket signals. A
 * request starts its time limit, connects from the event loop, writes the GET once encryption is
 * up, gathers bytes in 'answer' and has JudgeAnswer decide, on new data and at the close, whether
 * the answer is whole. A redirection leads back to Connect with a new socket under the same time
 * limit; the other outcomes end in Finish, which the flag 'finished' lets run only once. The TLS
 * settings are one process-wide value, copied into a request when it is made.
 */
#include "SmsGateway.h"

#include <QNetworkReply>
#include <QSslCertificate>
#include <QUrlQuery>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace tarvindo {

namespace {

QSslConfiguration &TlsConfiguration() {
  // Built at the first call, not at program start; a later change of Qt's default configuration
  // does not reach this copy.
  static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  return configuration;
}

} // namespace

QSslConfiguration GatewayTlsConfiguration() {
  return TlsConfiguration();
}

// Reaches only requests whose configuration is fetched after this call: each request holds its own
// copy.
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
  // Steps through the "name=value" pairs. Only a pair that begins with "key=" is emptied, so
  // "?key=ab&message=x" becomes "?key=&message=x" while a name that merely ends in "key" is kept.
  for (qsizetype at = query + 1; at < text.size();) {
    qsizetype end = text.indexOf('&', at);
    if (end < 0)
      end = text.size();
    if (text.mid(at, end - at).startsWith("key=")) {
      text.remove(at + 4, end - at - 4);
      // The text has just become shorter: 'end' moves back to the separator after the emptied
      // value, or the next pair would be skipped.
      end = at + 4;
    }
    at = end + 1;
  }
  return QString::fromLatin1(text);
}

namespace {

// The code QNetworkReply gives an HTTP error status.
int StatusError(int status) {
  switch (status) {
  case 400:
  case 418:
    return QNetworkReply::ProtocolInvalidOperationError;
  case 401:
    return QNetworkReply::AuthenticationRequiredError;
  case 403:
    return QNetworkReply::ContentAccessDenied;
  case 404:
    return QNetworkReply::ContentNotFoundError;
  case 405:
    return QNetworkReply::ContentOperationNotPermittedError;
  case 407:
    return QNetworkReply::ProxyAuthenticationRequiredError;
  case 409:
    return QNetworkReply::ContentConflictError;
  case 410:
    return QNetworkReply::ContentGoneError;
  case 500:
    return QNetworkReply::InternalServerError;
  case 501:
    return QNetworkReply::OperationNotImplementedError;
  case 503:
    return QNetworkReply::ServiceUnavailableError;
  default:
    // 500 has its own case, so "> 500" is enough here: 502 gives UnknownServerError, 402 gives
    // UnknownContentError.
    return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
  }
}

bool IsRedirect(int status) {
  // 300 and 304 are not followed; JudgeAnswer finishes them as completed replies with that status.
  return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

QSslConfiguration GatewayTlsConfiguration(const QString &caFile) {
  // A copy is changed, so the process-wide configuration keeps its own CAs.
  QSslConfiguration c = GatewayTlsConfiguration();
  if (caFile.isEmpty())
    return c;
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
  if (certificates.isEmpty())
    throw std::runtime_error(
        QStringLiteral("a CA fájl nem olvasható vagy nincs benne tanúsítvány: %1").arg(caFile).toStdString());
  c.setCaCertificates(certificates);
  return c;
}

TGatewayRequest::TGatewayRequest(const QUrl &u, int timeoutSec, const QSslConfiguration &t,
                                 std::function<void(const TGatewayReply &)> d)
    : url(u), original(u), tls(t), done(std::move(d)) {
  elapsed.start();
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, this, &TGatewayRequest::HandleTimeOut);
  // Multiplied in 64 bits and then clamped: zero or a negative time-out becomes 1 ms, and
  // 3,000,000 s stops at INT_MAX ms instead of overflowing. The limit covers the whole request,
  // redirections included.
  limit.start(int(std::clamp<qint64>(qint64(timeoutSec) * 1000, 1, INT_MAX)));
  // From the event loop, as every later outcome: the caller's state is set before 'done' runs.
  QTimer::singleShot(0, this, &TGatewayRequest::Connect);
}

TGatewayRequest::~TGatewayRequest() {
  finished = true;
  if (socket) {
    // Disconnected before the abort, because abort() emits signals that would otherwise reach the
    // handlers of an object being destroyed. The socket itself is a child and is deleted by
    // QObject.
    socket->disconnect(this);
    socket->abort();
  }
}

void TGatewayRequest::Connect() {
  // The time limit may have ended the request between the scheduling of this call and its turn.
  if (finished)
    return;
  if (socket) {
    // After a redirection the former socket is cut off first, so that its late signals are not
    // taken for those of the new connection.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  answer.clear();
  tlsErrors.clear();
  socket = new QSslSocket(this);
  socket->setSslConfiguration(tls);
  socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Taken from the current address, so after a redirection the certificate must match the new
  // host.
  socket->setPeerVerifyName(url.host());
  connect(socket, &QSslSocket::encrypted, this, &TGatewayRequest::HandleEncrypted);
  connect(socket, &QSslSocket::readyRead, this, &TGatewayRequest::HandleReadyRead);
  connect(socket, &QSslSocket::disconnected, this, &TGatewayRequest::HandleDisconnected);
  connect(socket, &QSslSocket::errorOccurred, this, &TGatewayRequest::HandleSocketError);
  connect(socket, &QSslSocket::sslErrors, this, &TGatewayRequest::HandleSslErrors);
  socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

void TGatewayRequest::HandleEncrypted() {
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty() || target[0] != '/')
    target.prepend('/');
  // What remains is "//host:port"; the slashes are stripped below. User info is left out, and a
  // port given in the address stays in the Host header.
  QByteArray host = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath |
                                  QUrl::RemoveQuery | QUrl::RemoveFragment);
  while (host.startsWith('/'))
    host.remove(0, 1);
  // HTTP/1.0: the server ends the answer by closing, and nothing is kept open between requests.
  socket->write("GET " + target + " HTTP/1.0\r\nHost: " + host +
                "\r\nUser-Agent: Mozilla/4.0\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

void TGatewayRequest::HandleReadyRead() {
  answer += socket->readAll();
  JudgeAnswer(false);
}

void TGatewayRequest::HandleDisconnected() {
  if (finished)
    return;
  answer += socket->readAll();
  // With the connection closed, JudgeAnswer returns false only when no byte arrived at all.
  if (!JudgeAnswer(true))
    Fail(QNetworkReply::RemoteHostClosedError,
         QStringLiteral("a szerver válasz nélkül bontotta a kapcsolatot"));
}

void TGatewayRequest::HandleSslErrors(const QList<QSslError> &errors) {
  QStringList texts;
  for (const QSslError &e : errors)
    texts << e.errorString();
  // Nothing here ignores the errors, so the handshake fails afterwards; the texts are kept for
  // HandleSocketError, which prefers them to the socket's general message.
  tlsErrors = texts.join(QStringLiteral("; "));
}

void TGatewayRequest::HandleSocketError(QAbstractSocket::SocketError error) {
  if (finished)
    return;
  switch (error) {
  case QAbstractSocket::RemoteHostClosedError:
    // The answer may be whole: judged where the close is handled.
    if (socket->state() != QAbstractSocket::UnconnectedState)
      return;
    HandleDisconnected();
    return;
  case QAbstractSocket::ConnectionRefusedError:
    Fail(QNetworkReply::ConnectionRefusedError, QStringLiteral("a kapcsolatot a szerver elutasította"));
    return;
  case QAbstractSocket::HostNotFoundError:
    Fail(QNetworkReply::HostNotFoundError, QStringLiteral("a szerver nem található: ") + url.host());
    return;
  case QAbstractSocket::SocketTimeoutError:
    Fail(QNetworkReply::TimeoutError, QStringLiteral("a kapcsolat ideje lejárt"));
    return;
  case QAbstractSocket::SslHandshakeFailedError:
    Fail(QNetworkReply::SslHandshakeFailedError,
         QStringLiteral("Az SSL kézfogás sikertelen: ") +
             (tlsErrors.isEmpty() ? socket->errorString() : tlsErrors));
    return;
  default:
    Fail(QNetworkReply::UnknownNetworkError, socket->errorString());
    return;
  }
}

void TGatewayRequest::HandleTimeOut() {
  Fail(QNetworkReply::OperationCanceledError,
       QStringLiteral("a SeeMe átjáró nem válaszolt %1 ms alatt").arg(elapsed.elapsed()));
}

bool TGatewayRequest::JudgeAnswer(bool closed) {
  if (finished)
    return true;
  // The blank line ends the headers. Until it arrives nothing can be judged; if the connection
  // closes first, the bytes received are a malformed answer.
  const qsizetype headEnd = answer.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    if (closed && !answer.isEmpty()) {
      Fail(QNetworkReply::ProtocolFailure, QStringLiteral("hibás válasz a szervertől"));
      return true;
    }
    return false;
  }
  const QList<QByteArray> lines = answer.left(headEnd).split('\n');
  // Status line: HTTP/1.x SP code SP reason
  const QList<QByteArray> status = lines.front().trimmed().split(' ');
  bool ok = false;
  const int code = status.size() >= 2 && status[0].startsWith("HTTP/") ? status[1].toInt(&ok) : 0;
  if (!ok || code < 100 || code > 999) {
    Fail(QNetworkReply::ProtocolFailure, QStringLiteral("hibás válasz a szervertől"));
    return true;
  }
  QList<QPair<QByteArray, QByteArray>> headers;
  qint64 length = -1;
  QByteArray location;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    headers << qMakePair(name, value);
    // The left operand runs first and sets 'ok' before it is read. A value that is negative or no
    // number counts as no length (-1).
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
      length = value.toLongLong(&ok) >= 0 && ok ? value.toLongLong() : -1;
    else if (name.compare("Location", Qt::CaseInsensitive) == 0)
      location = value;
  }
  const QByteArray body = answer.mid(headEnd + 4);
  // On an open connection only Content-Length can tell that the body is whole; without it the
  // answer waits for the close.
  if (!closed && (length < 0 || body.size() < length))
    return false;
  reply.Status = code;
  reply.Headers = headers;
  reply.Document = length >= 0 ? body.left(length) : body;
  if (IsRedirect(code) && !location.isEmpty()) {
    const QUrl next = url.resolved(QUrl::fromEncoded(location));
    if (next.scheme() != QLatin1String("https")) {
      Fail(QNetworkReply::InsecureRedirectError, QStringLiteral("átirányítás titkosítatlan címre"));
      return true;
    }
    if (++redirects > MaxRedirects) {
      Fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("túl sok átirányítás"));
      return true;
    }
    url = next;
    // The redirecting answer's status, headers and body must not show in the final reply.
    reply = {};
    // On a later turn, because this code may run inside a signal of the very socket that Connect
    // aborts.
    QTimer::singleShot(0, this, &TGatewayRequest::Connect);
    return true;
  }
  if (code >= 400) {
    Fail(StatusError(code), QStringLiteral("a szerver válasza: HTTP %1").arg(code));
    return true;
  }
  Finish();
  return true;
}

void TGatewayRequest::Fail(int error, const QString &text) {
  if (finished)
    return;
  reply.Error = error;
  reply.ErrorText = text;
  Finish();
}

void TGatewayRequest::Finish() {
  if (finished)
    return;
  // Set before the abort below, so that whatever still arrives finds the request over.
  finished = true;
  limit.stop();
  reply.ElapsedMs = elapsed.elapsed();
  if (socket) {
    socket->disconnect(this);
    socket->abort();
  }
  // The key is read from 'original', since the address may have lost it in a redirection. It is
  // masked both plain and percent-encoded: "a&b" as well as "a%26b".
  if (reply.Error != 0) {
    // A text taken from the socket may hold an address; the key is never shown.
    const QString key = QUrlQuery(original).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (!key.isEmpty()) {
      reply.ErrorText.replace(key, QStringLiteral("***"));
      reply.ErrorText.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
    }
  }
  // From the event loop, apart from the socket's signal that ended the request: the handler may
  // destroy this request and its socket.
  QTimer::singleShot(0, this, [this] {
    // Moved and copied into locals, so that the handler and its reply stay alive when the handler
    // deletes this request.
    const auto handler = std::move(done);
    const TGatewayReply out = reply;
    if (handler)
      handler(out);
  });
}

} // namespace tarvindo
