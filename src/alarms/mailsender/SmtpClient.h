// The SMTP client of the mail sender, over libcurl: TLS always (implicit on port 465, STARTTLS
// required on any other), the server's certificate and host name verified, login when an account
// is set.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvindo {

struct TSmtpSettings {
  QString Server;
  int Port = 587;
  // The local port the connection is bound to; 0: any the system picks.
  QString User;
  // Opened from its sealed form for the send only; never written anywhere.
  QString Pwd;
  // Idle time-out in ms: the wait for each reply and the longest stall of the message's upload.
  int TimeOutMs = 500;
  // CA certificates to trust instead of the system's; empty: the system's.
  QString CaFile;
};

class TSmtpClient {
 public:
  explicit TSmtpClient(const TSmtpSettings &settings);
  ~TSmtpClient();
  TSmtpClient(const TSmtpClient &) = delete;
  TSmtpClient &operator=(const TSmtpClient &) = delete;

  // Sends 'message' from 'from' to 'to'. Empty when the server accepted it, otherwise why not, in
  // words a user can read (never the password).
  QString Send(const QString &from, const QStringList &to, const QByteArray &message);

  // The time-out as libcurl takes it: whole seconds, rounded up, at least one.
  static long TimeOutSeconds(int ms);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl;
};

} // namespace tarvindo
