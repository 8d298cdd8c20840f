#include "HttpFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarvindo {

QUrl EncodedAddress(const QString &address) {
  return QUrl(address.trimmed(), QUrl::TolerantMode);
}

THttpAnswer HttpRequest(THttpMethod method, const QUrl &url, int timeoutMs) {
  THttpAnswer answer;
  if (!url.isValid() || url.scheme().isEmpty()) {
    answer.errorText = QStringLiteral("Hibás cím: ") + url.toString();
    return answer;
  }
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  // The bytes as the server keeps them: sizes are compared with the announced length, and a
  // compressed answer would be unpacked to another size.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply *reply = method == THttpMethod::Head ? manager.head(request) : manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid())
    answer.contentLength = length.toLongLong();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError) {
    answer.errorText = reply->errorString();
  } else if (status < 200 || status > 299) {
    answer.errorText = QStringLiteral("HTTP %1").arg(status);
  } else {
    if (method == THttpMethod::Get)
      answer.body = reply->readAll();
    // A connection that closed early may still look like a finished answer.
    if (method == THttpMethod::Get && answer.contentLength && answer.body.size() != *answer.contentLength)
      answer.errorText = QStringLiteral("Csonka válasz: %1 bájt a %2 helyett")
                             .arg(answer.body.size())
                             .arg(*answer.contentLength);
    else
      answer.ok = true;
  }
  delete reply;
  return answer;
}

} // namespace tarvindo
