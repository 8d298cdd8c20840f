#include "SmtpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace tarvindo {

namespace {

// libcurl's connect time-out covers TCP, TLS and the whole login, whose replies have their own wait.
constexpr long kConnectTimeoutSeconds = 30;

struct TUpload {
  const QByteArray *data = nullptr;
  qsizetype pos = 0;
};

size_t ReadUpload(char *buffer, size_t size, size_t count, void *user) {
  auto *u = static_cast<TUpload *>(user);
  const size_t n = std::min<size_t>(size * count, size_t(u->data->size() - u->pos));
  std::memcpy(buffer, u->data->constData() + u->pos, n);
  u->pos += qsizetype(n);
  return n;
}

} // namespace

struct TSmtpClient::TImpl {
  TSmtpSettings settings;
  CURL *curl = nullptr;
};

TSmtpClient::TSmtpClient(const TSmtpSettings &settings) : impl(std::make_unique<TImpl>()) {
  impl->settings = settings;
  impl->curl = curl_easy_init();
}

TSmtpClient::~TSmtpClient() {
  if (impl->curl)
    curl_easy_cleanup(impl->curl);
}

long TSmtpClient::TimeOutSeconds(int ms) {
  return ms <= 1000 ? 1 : (long(ms) + 999) / 1000;
}

QString TSmtpClient::Send(const QString &from, const QStringList &to, const QByteArray &message) {
  CURL *curl = impl->curl;
  if (!curl)
    return QStringLiteral("a libcurl nem indítható");
  const TSmtpSettings &s = impl->settings;
  QUrl url;
  url.setScheme(s.Port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"));
  url.setHost(s.Server, QUrl::StrictMode);
  url.setPort(s.Port);
  if (!url.isValid() || url.host().isEmpty())
    return QStringLiteral("hibás SMTP szerver név: \"%1\"").arg(s.Server);
  const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
  const QByteArray fromText = '<' + from.toUtf8() + '>';
  QByteArray user = s.User.toUtf8();
  QByteArray pwd = s.Pwd.toUtf8();
  const QByteArray caFile = s.CaFile.toLocal8Bit();
  curl_slist *recipients = nullptr;
  for (const QString &r : to)
    recipients = curl_slist_append(recipients, ('<' + r.toUtf8() + '>').constData());
  TUpload upload{&message, 0};
  char error[CURL_ERROR_SIZE] = {};
  const long idle = TimeOutSeconds(s.TimeOutMs);

  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
  if (!user.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pwd.constData());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, idle);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromText.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

  const CURLcode code = curl_easy_perform(curl);
  long reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  // The handle keeps no pointer to what goes out of scope here.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(recipients);
  pwd.fill('\0');
  user.fill('\0');
  if (code == CURLE_OK)
    return QString();
  QString why = QString::fromUtf8(curl_easy_strerror(code));
  if (error[0])
    why += QStringLiteral(": ") + QString::fromUtf8(error).trimmed();
  if (reply > 0)
    why += QStringLiteral(" (a szerver utolsó válaszkódja %1)").arg(reply);
  return why;
}

} // namespace tarvindo
