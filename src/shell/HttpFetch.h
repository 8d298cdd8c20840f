// One HTTP request answered on the calling thread, which keeps processing events while it waits:
// what the manual download and the update check need of the web server.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarvindo {

struct THttpAnswer {
  bool ok = false;   // a 2xx answer that arrived whole
  QString errorText; // why not, readable by a user
  QByteArray body;   // the whole body of a GET
  std::optional<qint64> contentLength;
};

enum class THttpMethod { Head, Get };

// The address as the user wrote it, its spaces and accented letters percent-encoded; an address
// already encoded stays as it is.
QUrl EncodedAddress(const QString &address);

// 'timeoutMs' bounds the wait for each stretch of silence of the server.
THttpAnswer HttpRequest(THttpMethod method, const QUrl &url, int timeoutMs);

} // namespace tarvindo
