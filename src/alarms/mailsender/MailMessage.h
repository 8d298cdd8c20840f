// An e-mail of the queue as it goes out: its envelope's addresses and its text in Internet
// message format (RFC 5322 headers, MIME parts: the UTF-8 body and the attached files).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvindo {

struct TOutgoingMail {
  QString From;
  QStringList To;
  QString Subject;
  QString Body;
  // Full paths of the files to attach.
  QStringList Files;
};

// The recipients of a ToAddr text: split at ";" and ",", trimmed, empty ones dropped.
QStringList SplitRecipients(const QString &toAddr);

// The files of a SentFiles text: one path per line, blank lines dropped.
QStringList SplitSentFiles(const QString &sentFiles);

// Whether 'address' can go into the SMTP envelope as it is: a local part, "@" and a domain, with
// no blank, control character, angle bracket, quote or second "@" that could change the command
// it is written into.
bool IsMailAddress(const QString &address);

// The message text of 'mail' sent at 'date': the body as UTF-8 text, each file attached byte for
// byte under its own name. Throws std::runtime_error naming a file that cannot be read.
QByteArray MimeMessage(const TOutgoingMail &mail, const QDateTime &date);

} // namespace tarvindo
